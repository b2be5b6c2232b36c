#include "barcode/QrEncoder.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace vantrix {
namespace {

// Module flags of the working matrix.
constexpr unsigned char kFunction = 0x20;
constexpr unsigned char kFunctionDark = 0x10;
constexpr unsigned char kDataDark = 0x02;

// More bytes than the digits that fill version 40-L never fit, whatever their modes.
constexpr int kMaxTextLength = 7089;

constexpr int kGroupCount = 3;
constexpr int kGroupFirstVersion[kGroupCount] = {1, 10, 27};
constexpr int kGroupLastVersion[kGroupCount] = {9, 26, 40};

// Character count indicator lengths per version group.
constexpr int CountBits(int mode, int group) {
    constexpr int numeric[kGroupCount] = {10, 12, 14};
    constexpr int alphanumeric[kGroupCount] = {9, 11, 13};
    constexpr int byte[kGroupCount] = {8, 16, 16};
    switch (mode) {
    case QrEncoder::kModeNumeric:
        return numeric[group];
    case QrEncoder::kModeAlphanumeric:
        return alphanumeric[group];
    default:
        return byte[group];
    }
}

constexpr int SegmentCost(int mode, int n, int group) {
    int bits = 4 + CountBits(mode, group);
    switch (mode) {
    case QrEncoder::kModeNumeric:
        bits += 10 * (n / 3);
        if (n % 3 == 1)
            bits += 4;
        else if (n % 3 == 2)
            bits += 7;
        break;
    case QrEncoder::kModeAlphanumeric:
        bits += 11 * (n / 2) + 6 * (n % 2);
        break;
    default:
        bits += 8 * n;
        break;
    }
    return bits;
}

int SegmentCost(const QrEncoder::Segment& s, int group) {
    return SegmentCost(s.mode, s.length, group);
}

// Alphanumeric character values, -1 for bytes outside the set.
constexpr std::array<signed char, 256> MakeAlphanumericTable() {
    std::array<signed char, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 10; ++i)
        t['0' + i] = static_cast<signed char>(i);
    for (int i = 0; i < 26; ++i)
        t['A' + i] = static_cast<signed char>(10 + i);
    const char* rest = " $%*+-./:";
    for (int i = 0; rest[i]; ++i)
        t[static_cast<unsigned char>(rest[i])] = static_cast<signed char>(36 + i);
    return t;
}
constexpr std::array<signed char, 256> kAlphanumericValue = MakeAlphanumericTable();

int ClassifyByte(unsigned char c) {
    if (c >= '0' && c <= '9')
        return QrEncoder::kModeNumeric;
    if (kAlphanumericValue[c] >= 0)
        return QrEncoder::kModeAlphanumeric;
    return QrEncoder::kModeByte;
}

// Error correction codewords per block and number of blocks, ISO/IEC 18004 table 9,
// indexed [level L M Q H][version].
constexpr signed char kEcPerBlock[4][41] = {
    {-1, 7,  10, 15, 20, 26, 18, 20, 24, 30, 18, 20, 24, 26, 30, 22, 24, 28, 30, 28, 28,
     28, 28, 30, 30, 26, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
     26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28},
    {-1, 13, 22, 18, 26, 18, 24, 18, 22, 20, 24, 28, 26, 24, 20, 30, 24, 28, 28, 26, 30,
     28, 30, 30, 30, 30, 28, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
    {-1, 17, 28, 22, 16, 22, 28, 26, 26, 24, 28, 24, 28, 22, 24, 24, 30, 28, 28, 26, 28,
     30, 24, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30},
};
constexpr signed char kBlockCount[4][41] = {
    {-1, 1, 1, 1,  1,  1,  2,  2,  2,  2,  4,  4,  4,  4,  4,  6,  6,  6,  6,  7, 8,
     8,  9, 9, 10, 12, 12, 12, 13, 14, 15, 16, 17, 18, 19, 19, 20, 21, 22, 24, 25},
    {-1, 1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
     17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49},
    {-1, 1,  1,  2,  2,  4,  4,  6,  6,  8,  8,  8,  10, 12, 16, 12, 17, 16, 18, 21, 20,
     23, 23, 25, 27, 29, 34, 34, 35, 38, 40, 43, 45, 48, 51, 53, 56, 59, 62, 65, 68},
    {-1, 1,  1,  2,  4,  4,  4,  5,  6,  8,  8,  11, 11, 16, 16, 18, 16, 19, 21, 25, 25,
     25, 34, 30, 32, 35, 37, 40, 42, 45, 48, 51, 54, 57, 60, 63, 66, 70, 74, 77, 81},
};

// Codewords of a version: the modules left after the function patterns, in whole bytes.
constexpr int TotalCodewords(int version) {
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        const int align = version / 7 + 2;
        modules -= (25 * align - 10) * align - 55;
        if (version >= 7)
            modules -= 36; // two version information areas
    }
    return modules / 8;
}

constexpr int DataCodewords(int version, int level) {
    return TotalCodewords(version) - kEcPerBlock[level][version] * kBlockCount[level][version];
}

constexpr int LargestBlock() {
    int largest = 0;
    for (int version = 1; version <= QrEncoder::kMaxVersion; ++version)
        for (int level = 0; level < 4; ++level) {
            const int blocks = kBlockCount[level][version];
            const int total = TotalCodewords(version);
            largest = std::max(largest, total / blocks + (total % blocks ? 1 : 0));
        }
    return largest;
}

static_assert(TotalCodewords(QrEncoder::kMaxVersion) == QrEncoder::kMaxTotalCodewords);
static_assert(DataCodewords(QrEncoder::kMaxVersion, 0) == QrEncoder::kMaxDataCodewords);
static_assert(LargestBlock() == QrEncoder::kMaxBlockCodewords);
static_assert(SegmentCost(QrEncoder::kModeNumeric, kMaxTextLength, 2) == QrEncoder::kMaxDataBits);

// Centres of the alignment patterns along one axis (ISO/IEC 18004 annex E); returns the count.
int AlignmentPositions(int version, int out[7]) {
    if (version == 1)
        return 0;
    const int count = version / 7 + 2;
    const int size = 4 * version + 17;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    out[0] = 6;
    for (int i = count - 1, pos = size - 7; i >= 1; --i, pos -= step)
        out[i] = pos;
    return count;
}

// GF(256) with the QR field polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct Galois {
    std::array<unsigned char, 512> exp{};
    std::array<int, 256> log{};
};

constexpr Galois MakeGalois() {
    Galois g;
    int x = 1;
    for (int i = 0; i < 255; ++i) {
        g.exp[i] = static_cast<unsigned char>(x);
        g.log[x] = i;
        x <<= 1;
        if (x & 0x100)
            x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i)
        g.exp[i] = g.exp[i - 255];
    return g;
}
constexpr Galois kGf = MakeGalois();

constexpr int kMaxEcPerBlock = 30;

// Generator polynomials prod (x - a^i), i < degree, highest term first without its leading 1.
struct Generators {
    std::array<std::array<unsigned char, kMaxEcPerBlock>, kMaxEcPerBlock + 1> coef{};
};

constexpr Generators MakeGenerators() {
    Generators gens;
    for (int degree = 1; degree <= kMaxEcPerBlock; ++degree) {
        std::array<unsigned char, kMaxEcPerBlock + 1> poly{};
        poly[0] = 1;
        for (int i = 0; i < degree; ++i) {
            // poly *= (x + a^i); poly has degree i, coefficients poly[0..i]
            const unsigned char root = kGf.exp[i];
            for (int j = i + 1; j >= 1; --j) {
                unsigned char product = 0;
                if (poly[j - 1] != 0)
                    product = kGf.exp[kGf.log[poly[j - 1]] + kGf.log[root]];
                poly[j] = static_cast<unsigned char>(poly[j] ^ product);
            }
        }
        for (int j = 0; j < degree; ++j)
            gens.coef[degree][j] = poly[j + 1];
    }
    return gens;
}
constexpr Generators kGenerators = MakeGenerators();

// Remainder of data * x^ecCount divided by the generator.
void ReedSolomon(const unsigned char* data, int dataCount, int ecCount, unsigned char* out) {
    const auto& gen = kGenerators.coef[ecCount];
    std::array<int, kMaxEcPerBlock> genLog{};
    for (int j = 0; j < ecCount; ++j)
        genLog[j] = gen[j] ? kGf.log[gen[j]] : -1;
    std::fill(out, out + ecCount, 0);
    for (int i = 0; i < dataCount; ++i) {
        const unsigned char factor = data[i] ^ out[0];
        std::memmove(out, out + 1, static_cast<size_t>(ecCount - 1));
        out[ecCount - 1] = 0;
        if (factor == 0)
            continue;
        const int factorLog = kGf.log[factor];
        for (int j = 0; j < ecCount; ++j)
            if (genLog[j] >= 0)
                out[j] ^= kGf.exp[genLog[j] + factorLog];
    }
}

// BCH remainder of value << (degree of poly) divided by poly.
int BchRemainder(int value, int poly, int polyDegree) {
    int r = value << polyDegree;
    for (int bit = 30; bit >= polyDegree; --bit)
        if (r & (1 << bit))
            r ^= poly << (bit - polyDegree);
    return r;
}

int FormatBits(int level, int mask) {
    static constexpr int levelBits[4] = {1, 0, 3, 2}; // L 01, M 00, Q 11, H 10
    const int data = (levelBits[level] << 3) | mask;
    return ((data << 10) | BchRemainder(data, 0x537, 10)) ^ 0x5412;
}

int VersionBits(int version) {
    return (version << 12) | BchRemainder(version, 0x1F25, 12);
}

constexpr bool MaskBit(int mask, int x, int y) {
    switch (mask) {
    case 0:
        return (x + y) % 2 == 0;
    case 1:
        return y % 2 == 0;
    case 2:
        return x % 3 == 0;
    case 3:
        return (x + y) % 3 == 0;
    case 4:
        return (y / 2 + x / 3) % 2 == 0;
    case 5:
        return (x * y) % 2 + (x * y) % 3 == 0;
    case 6:
        return ((x * y) % 2 + (x * y) % 3) % 2 == 0;
    default:
        return ((x + y) % 2 + (x * y) % 3) % 2 == 0;
    }
}

// Bit count without relying on a popcnt instruction being enabled.
inline int PopCount(uint64_t v) {
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// A row or column of up to 64 * W modules, bit i = module i (1 dark). Bits past the symbol
// are 0, which the penalty rules read as light, like the outside of the symbol.
template <int W> struct Bits {
    uint64_t w[W];

    Bits operator&(const Bits& o) const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] & o.w[i];
        return r;
    }
    Bits operator|(const Bits& o) const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] | o.w[i];
        return r;
    }
    Bits operator^(const Bits& o) const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = w[i] ^ o.w[i];
        return r;
    }
    Bits operator~() const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = ~w[i];
        return r;
    }
    // Bit i of the result is bit i + k (k in 1..63).
    Bits Shr(int k) const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = (w[i] >> k) | (i + 1 < W ? w[i + 1] << (64 - k) : 0);
        return r;
    }
    // Bit i of the result is bit i - k (k in 1..63).
    Bits Shl(int k) const {
        Bits r;
        for (int i = 0; i < W; ++i)
            r.w[i] = (w[i] << k) | (i > 0 ? w[i - 1] >> (64 - k) : 0);
        return r;
    }
    bool Any() const {
        uint64_t a = 0;
        for (int i = 0; i < W; ++i)
            a |= w[i];
        return a != 0;
    }
    int Count() const {
        int c = 0;
        for (int i = 0; i < W; ++i)
            c += PopCount(w[i]);
        return c;
    }
};

// Runs of five or more (l - 2 each) and finder-like patterns (40 each) of one line;
// `inner` has the bits 0..n-2 set.
template <int W> int LinePenalty(const Bits<W>& line, const Bits<W>& inner) {
    const Bits<W> same = ~(line ^ line.Shr(1)) & inner; // module i equals module i + 1
    const Bits<W> run5 = same & same.Shr(1) & same.Shr(2) & same.Shr(3);
    int score = run5.Count() + 2 * (run5 & ~same.Shl(1)).Count();

    const Bits<W> core = line & ~line.Shr(1) & line.Shr(2) & line.Shr(3) & line.Shr(4) &
                         ~line.Shr(5) & line.Shr(6) & ~line.Shl(1) & ~line.Shr(7);
    if (core.Any()) {
        const Bits<W> before = ~(line.Shl(2) | line.Shl(3) | line.Shl(4));
        const Bits<W> after = ~(line.Shr(8) | line.Shr(9) | line.Shr(10));
        score += 40 * (core & (before | after)).Count();
    }
    return score;
}

// Penalty of a symbol given as its n rows and n columns.
template <int W> int SymbolPenalty(const Bits<W>* rows, const Bits<W>* columns, int n) {
    Bits<W> inner{};
    for (int i = 0; i + 1 < n; ++i)
        inner.w[i / 64] |= uint64_t{1} << (i % 64);
    int score = 0;
    int dark = 0;
    for (int i = 0; i < n; ++i) {
        score += LinePenalty(rows[i], inner) + LinePenalty(columns[i], inner);
        dark += rows[i].Count();
    }
    for (int y = 0; y + 1 < n; ++y) {
        const Bits<W> vertical = ~(rows[y] ^ rows[y + 1]);
        const Bits<W> horizontal = ~(rows[y] ^ rows[y].Shr(1));
        score += 3 * (vertical & vertical.Shr(1) & horizontal & inner).Count();
    }
    const int percent = (n * n - dark) * 100 / (n * n);
    const int deviation = percent > 50 ? percent - 50 : 50 - percent;
    return score + 10 * (deviation / 5);
}

constexpr int kMaxWords = (QrEncoder::kMaxSymbolSize + 63) / 64;

// Mask patterns as lines: [0][k][y % 12] is row y over x, [1][k][x % 12] is column x over y.
struct MaskLines {
    uint64_t bits[2][8][12][kMaxWords]{};
};

constexpr MaskLines MakeMaskLines() {
    MaskLines m;
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 12; ++r)
            for (int i = 0; i < kMaxWords * 64; ++i) {
                if (MaskBit(k, i, r))
                    m.bits[0][k][r][i / 64] |= uint64_t{1} << (i % 64);
                if (MaskBit(k, r, i))
                    m.bits[1][k][r][i / 64] |= uint64_t{1} << (i % 64);
            }
    return m;
}
constexpr MaskLines kMaskLines = MakeMaskLines();

// Format information positions (x, y) of bit i, both copies.
struct FormatPlace {
    int x;
    int y;
    int bit;
};

std::array<FormatPlace, 30> FormatPlaces(int n) {
    std::array<FormatPlace, 30> p{};
    int k = 0;
    for (int i = 0; i <= 5; ++i)
        p[k++] = {8, i, i};
    p[k++] = {8, 7, 6};
    p[k++] = {8, 8, 7};
    p[k++] = {7, 8, 8};
    for (int i = 9; i < 15; ++i)
        p[k++] = {14 - i, 8, i};
    for (int i = 0; i < 8; ++i)
        p[k++] = {n - 1 - i, 8, i};
    for (int i = 8; i < 15; ++i)
        p[k++] = {8, n - 15 + i, i};
    return p;
}

// Lines of an unmasked symbol: dark modules without mask and format, and the data modules.
struct SymbolLines {
    int n = 0;
    int words = 0;
    std::vector<uint64_t> baseRows, dataRows, baseColumns, dataColumns;
};

template <int W> Bits<W> LoadBits(const uint64_t* p) {
    Bits<W> b;
    for (int i = 0; i < W; ++i)
        b.w[i] = p[i];
    return b;
}

// Penalty of the symbol under mask k with its format information for `level`.
template <int W> int MaskedPenalty(const SymbolLines& s, int level, int k) {
    const int n = s.n;
    std::array<Bits<W>, QrEncoder::kMaxSymbolSize> rows;
    std::array<Bits<W>, QrEncoder::kMaxSymbolSize> columns;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i) * W;
        rows[i] = LoadBits<W>(&s.baseRows[at]) ^
                  (LoadBits<W>(&s.dataRows[at]) & LoadBits<W>(kMaskLines.bits[0][k][i % 12]));
        columns[i] = LoadBits<W>(&s.baseColumns[at]) ^
                     (LoadBits<W>(&s.dataColumns[at]) & LoadBits<W>(kMaskLines.bits[1][k][i % 12]));
    }
    const int format = FormatBits(level, k);
    for (const FormatPlace& f : FormatPlaces(n))
        if ((format >> f.bit) & 1) {
            rows[f.y].w[f.x / 64] |= uint64_t{1} << (f.x % 64);
            columns[f.x].w[f.y / 64] |= uint64_t{1} << (f.y % 64);
        }
    return SymbolPenalty<W>(rows.data(), columns.data(), n);
}

template <int W> int PlainPenalty(const SymbolLines& s) {
    std::array<Bits<W>, QrEncoder::kMaxSymbolSize> rows;
    std::array<Bits<W>, QrEncoder::kMaxSymbolSize> columns;
    for (int i = 0; i < s.n; ++i) {
        rows[i] = LoadBits<W>(&s.baseRows[static_cast<size_t>(i) * W]);
        columns[i] = LoadBits<W>(&s.baseColumns[static_cast<size_t>(i) * W]);
    }
    return SymbolPenalty<W>(rows.data(), columns.data(), s.n);
}

int MaskedPenalty(const SymbolLines& s, int level, int k) {
    switch (s.words) {
    case 1:
        return MaskedPenalty<1>(s, level, k);
    case 2:
        return MaskedPenalty<2>(s, level, k);
    default:
        return MaskedPenalty<3>(s, level, k);
    }
}

// Lines of an n x n symbol; dark(x, y) and data(x, y) say which modules are dark and which
// take the mask.
template <typename Dark, typename Data>
void FillSymbolLines(SymbolLines& s, int n, Dark dark, Data data) {
    s.n = n;
    s.words = (n + 63) / 64;
    const size_t size = static_cast<size_t>(n) * s.words;
    s.baseRows.assign(size, 0);
    s.dataRows.assign(size, 0);
    s.baseColumns.assign(size, 0);
    s.dataColumns.assign(size, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const size_t row = static_cast<size_t>(y) * s.words + x / 64;
            const size_t column = static_cast<size_t>(x) * s.words + y / 64;
            const uint64_t rowBit = uint64_t{1} << (x % 64);
            const uint64_t columnBit = uint64_t{1} << (y % 64);
            if (dark(x, y)) {
                s.baseRows[row] |= rowBit;
                s.baseColumns[column] |= columnBit;
            }
            if (data(x, y)) {
                s.dataRows[row] |= rowBit;
                s.dataColumns[column] |= columnBit;
            }
        }
}

// Appends bits most significant first within the data capacity of version 40-L.
class BitWriter {
public:
    BitWriter(std::vector<unsigned char>& bytes, int& count) : bytes_(bytes), count_(count) {}
    bool Append(unsigned value, int bits) {
        if (count_ + bits > QrEncoder::kMaxDataBits)
            return false;
        for (int i = bits - 1; i >= 0; --i) {
            if ((count_ & 7) == 0)
                bytes_.push_back(0);
            if ((value >> i) & 1)
                bytes_.back() = static_cast<unsigned char>(bytes_.back() | (0x80 >> (count_ & 7)));
            ++count_;
        }
        return true;
    }

private:
    std::vector<unsigned char>& bytes_;
    int& count_;
};

} // namespace

bool QrEncoder::BuildSegments(const unsigned char* text, int length, int group) {
    segments_.clear();
    for (int i = 0; i < length; ++i) {
        const int mode = ClassifyByte(text[i]);
        if (!segments_.empty() && segments_.back().mode == mode)
            ++segments_.back().length;
        else
            segments_.push_back({mode, 1});
    }
    auto& s = segments_;
    auto cost = [group](const Segment& seg) { return SegmentCost(seg, group); };
    auto costOf = [group](int mode, int n) { return SegmentCost(mode, n, group); };
    auto erase = [&s](size_t at) { s.erase(s.begin() + static_cast<std::ptrdiff_t>(at)); };

    // Numeric and alphanumeric neighbours.
    for (size_t i = 0; i + 1 < s.size();) {
        const bool pair = (s[i].mode == kModeNumeric && s[i + 1].mode == kModeAlphanumeric) ||
                          (s[i].mode == kModeAlphanumeric && s[i + 1].mode == kModeNumeric);
        if (!pair) {
            ++i;
            continue;
        }
        const int v = costOf(kModeAlphanumeric, s[i].length + s[i + 1].length);
        const int separate = cost(s[i]) + cost(s[i + 1]);
        if (separate <= v) {
            ++i;
            continue;
        }
        int front = 0;
        if (i > 0 && s[i - 1].mode == kModeByte) {
            front = costOf(kModeByte, s[i - 1].length + s[i].length) + cost(s[i + 1]);
            if (front > v + costOf(kModeByte, s[i - 1].length))
                front = 0;
        }
        int back = 0;
        if (i + 2 < s.size() && s[i + 2].mode == kModeByte) {
            back = cost(s[i]) + costOf(kModeByte, s[i + 1].length + s[i + 2].length);
            if (back > v + costOf(kModeByte, s[i + 2].length))
                back = 0;
        }
        const bool toFront = front != 0 && (back == 0 || front < back);
        if (toFront) {
            s[i - 1].length += s[i].length;
            erase(i);
        } else if (back != 0) {
            s[i + 1].mode = kModeByte;
            s[i + 1].length += s[i + 2].length;
            erase(i + 2);
        } else {
            if (i + 2 < s.size() && s[i + 2].mode == kModeAlphanumeric) {
                s[i + 1].length += s[i + 2].length;
                erase(i + 2);
            }
            s[i].mode = kModeAlphanumeric;
            s[i].length += s[i + 1].length;
            erase(i + 1);
            if (i > 0 && s[i - 1].mode == kModeAlphanumeric) {
                s[i - 1].length += s[i].length;
                erase(i);
            }
        }
    }

    // Short segments into 8-bit.
    const int byteHeader = 4 + CountBits(kModeByte, group);
    for (size_t i = 0; i + 1 < s.size();) {
        const int separate = cost(s[i]) + cost(s[i + 1]);
        int joined = costOf(kModeByte, s[i].length + s[i + 1].length);
        if (i > 0 && s[i - 1].mode == kModeByte)
            joined -= byteHeader;
        if (i + 2 < s.size() && s[i + 2].mode == kModeByte)
            joined -= byteHeader;
        if (separate <= joined) {
            ++i;
            continue;
        }
        if (i > 0 && s[i - 1].mode == kModeByte) {
            s[i - 1].length += s[i].length;
            erase(i);
            --i;
        }
        if (i + 2 < s.size() && s[i + 2].mode == kModeByte) {
            s[i + 1].length += s[i + 2].length;
            erase(i + 2);
        }
        s[i].mode = kModeByte;
        s[i].length += s[i + 1].length;
        erase(i + 1);
        if (i > 0)
            --i;
    }

    // A count that does not fit its indicator cannot be written for this group.
    for (const Segment& seg : s)
        if (seg.length >= (1 << CountBits(seg.mode, group)))
            return false;
    return true;
}

bool QrEncoder::BuildBitStream(const unsigned char* text, int group) {
    dataCodewords_.clear();
    bitCount_ = 0;
    BitWriter out(dataCodewords_, bitCount_);
    const unsigned char* p = text;
    for (const Segment& seg : segments_) {
        if (!out.Append(static_cast<unsigned>(seg.mode), 4) ||
            !out.Append(static_cast<unsigned>(seg.length), CountBits(seg.mode, group)))
            return false;
        const int n = seg.length;
        int i = 0;
        switch (seg.mode) {
        case kModeNumeric:
            for (; i + 3 <= n; i += 3)
                if (!out.Append(static_cast<unsigned>((p[i] - '0') * 100 + (p[i + 1] - '0') * 10 +
                                                      (p[i + 2] - '0')),
                                10))
                    return false;
            if (n - i == 2) {
                if (!out.Append(static_cast<unsigned>((p[i] - '0') * 10 + (p[i + 1] - '0')), 7))
                    return false;
            } else if (n - i == 1) {
                if (!out.Append(static_cast<unsigned>(p[i] - '0'), 4))
                    return false;
            }
            break;
        case kModeAlphanumeric:
            for (; i + 2 <= n; i += 2)
                if (!out.Append(static_cast<unsigned>(kAlphanumericValue[p[i]] * 45 +
                                                      kAlphanumericValue[p[i + 1]]),
                                11))
                    return false;
            if (i < n && !out.Append(static_cast<unsigned>(kAlphanumericValue[p[i]]), 6))
                return false;
            break;
        default:
            for (; i < n; ++i)
                if (!out.Append(p[i], 8))
                    return false;
            break;
        }
        p += n;
    }
    return true;
}

void QrEncoder::AddErrorCorrection(int ver, int lvl) {
    const int blocks = kBlockCount[lvl][ver];
    const int ecCount = kEcPerBlock[lvl][ver];
    const int total = TotalCodewords(ver);
    const int shortBlocks = blocks - total % blocks;
    const int shortData = total / blocks - ecCount;
    const int dataCount = static_cast<int>(dataCodewords_.size());

    codewords_.assign(static_cast<size_t>(total), 0);
    rsWork_.assign(static_cast<size_t>(blocks) * ecCount, 0);
    // Data codewords column by column over the blocks, then the EC codewords the same way.
    int blockStart = 0;
    for (int b = 0; b < blocks; ++b) {
        const int blockData = shortData + (b < shortBlocks ? 0 : 1);
        ReedSolomon(dataCodewords_.data() + blockStart, blockData, ecCount,
                    rsWork_.data() + static_cast<size_t>(b) * ecCount);
        for (int j = 0; j < blockData; ++j) {
            // Column j of the short blocks has `blocks` entries; the extra column only the long.
            const int at = j < shortData ? j * blocks + b : shortData * blocks + (b - shortBlocks);
            codewords_[static_cast<size_t>(at)] =
                dataCodewords_[static_cast<size_t>(blockStart + j)];
        }
        blockStart += blockData;
    }
    for (int j = 0; j < ecCount; ++j)
        for (int b = 0; b < blocks; ++b)
            codewords_[static_cast<size_t>(dataCount + j * blocks + b)] =
                rsWork_[static_cast<size_t>(b) * ecCount + static_cast<size_t>(j)];
}

void QrEncoder::BuildMatrix(int ver, int lvl, int mask) {
    const int n = 4 * ver + 17;
    grid_.assign(static_cast<size_t>(n) * n, 0);
    auto at = [&](int x, int y) -> unsigned char& { return grid_[static_cast<size_t>(y) * n + x]; };
    auto setFunction = [&](int x, int y, bool dark) {
        at(x, y) = static_cast<unsigned char>(kFunction | (dark ? kFunctionDark : 0));
    };

    // Finder patterns with their separators.
    const int finderCorners[3][2] = {{3, 3}, {n - 4, 3}, {3, n - 4}};
    for (const auto& c : finderCorners)
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                const int x = c[0] + dx;
                const int y = c[1] + dy;
                if (x < 0 || x >= n || y < 0 || y >= n)
                    continue;
                const int d = std::max(std::abs(dx), std::abs(dy));
                setFunction(x, y, d != 2 && d != 4);
            }

    // Alignment patterns (before the timing patterns, which some of them cross).
    int positions[7];
    const int count = AlignmentPositions(ver, positions);
    for (int i = 0; i < count; ++i)
        for (int j = 0; j < count; ++j) {
            const int cx = positions[i];
            const int cy = positions[j];
            if (at(cx, cy) & kFunction)
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    setFunction(cx + dx, cy + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
        }

    for (int i = 8; i < n - 8; ++i) {
        setFunction(i, 6, i % 2 == 0);
        setFunction(6, i, i % 2 == 0);
    }

    // Format information area (filled per mask below) and the dark module.
    for (int i = 0; i < 9; ++i) {
        if (i == 6)
            continue; // timing pattern
        setFunction(8, i, false);
        setFunction(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        setFunction(n - 1 - i, 8, false);
        setFunction(8, n - 1 - i, false);
    }
    setFunction(8, n - 8, true);

    if (ver >= 7) {
        const int bits = VersionBits(ver);
        for (int i = 0; i < 18; ++i) {
            const bool dark = (bits >> i) & 1;
            const int a = n - 11 + i % 3;
            const int b = i / 3;
            setFunction(a, b, dark);
            setFunction(b, a, dark);
        }
    }

    // Codeword bits in the two-column zig-zag from the bottom-right corner.
    const int totalBits = static_cast<int>(codewords_.size()) * 8;
    int bit = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6)
            right = 5;
        const bool upward = ((right + 1) & 2) == 0;
        for (int v = 0; v < n; ++v) {
            const int y = upward ? n - 1 - v : v;
            for (int k = 0; k < 2; ++k) {
                const int x = right - k;
                unsigned char& m = at(x, y);
                if (m & kFunction)
                    continue;
                if (bit < totalBits &&
                    ((codewords_[static_cast<size_t>(bit >> 3)] >> (7 - (bit & 7))) & 1))
                    m = kDataDark;
                ++bit;
            }
        }
    }

    int chosen = mask;
    if (mask < 0) {
        SymbolLines lines;
        FillSymbolLines(
            lines, n, [&](int x, int y) { return (at(x, y) & (kFunctionDark | kDataDark)) != 0; },
            [&](int x, int y) { return (at(x, y) & kFunction) == 0; });
        int best = 0;
        for (int k = 0; k < 8; ++k) {
            const int score = MaskedPenalty(lines, lvl, k);
            if (k == 0 || score < best) {
                best = score;
                chosen = k;
            }
        }
    }
    maskPattern = chosen;

    // Final pass: mask the data bits, write the format information, keep 1 for dark.
    for (int y = 0; y < n; ++y) {
        const uint64_t* maskRow = kMaskLines.bits[0][chosen][y % 12];
        for (int x = 0; x < n; ++x) {
            unsigned char& m = at(x, y);
            const bool inverted = (maskRow[x / 64] >> (x % 64)) & 1;
            if (!(m & kFunction) && (((m & kDataDark) != 0) != inverted))
                m |= 0x01;
        }
    }
    const int format = FormatBits(lvl, chosen);
    for (const FormatPlace& f : FormatPlaces(n))
        if ((format >> f.bit) & 1)
            at(f.x, f.y) |= kFunctionDark;

    modules.resize(static_cast<size_t>(n));
    for (int x = 0; x < n; ++x) {
        auto& column = modules[static_cast<size_t>(x)];
        column.resize(static_cast<size_t>(n));
        for (int y = 0; y < n; ++y)
            column[static_cast<size_t>(y)] = (at(x, y) & (kFunctionDark | 0x01)) ? 1 : 0;
    }
}

int QrEncoder::ChooseVersion(int lvl, int ver, bool autoExtent, const char* text) {
    if (text == nullptr || lvl < 0 || lvl > 3 || ver < 0 || ver > kMaxVersion)
        return 0;
    const size_t length = std::strlen(text);
    if (length == 0 || length > static_cast<size_t>(kMaxTextLength))
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);

    const int startGroup = ver <= 9 ? 0 : (ver <= 26 ? 1 : 2);
    int found = 0;
    for (int group = startGroup; group < kGroupCount && found == 0; ++group) {
        if (!BuildSegments(bytes, static_cast<int>(length), group) || !BuildBitStream(bytes, group))
            continue;
        const int needed = (bitCount_ + 7) / 8;
        for (int v = kGroupFirstVersion[group]; v <= kGroupLastVersion[group]; ++v)
            if (DataCodewords(v, lvl) >= needed) {
                found = v;
                break;
            }
    }
    if (found == 0)
        return 0;
    if (ver != 0) {
        if (ver >= found)
            return ver;
        if (!autoExtent)
            return 0;
    }
    return found;
}

int QrEncoder::EncodeData(int lvl, int ver, bool autoExtent, int mask, const char* text,
                          int /*reserved*/) {
    if (mask < -1 || mask > 7)
        return 0;
    const int chosen = ChooseVersion(lvl, ver, autoExtent, text);
    if (chosen == 0)
        return 0;

    // Terminator, byte alignment and pad codewords.
    const int capacity = DataCodewords(chosen, lvl);
    BitWriter out(dataCodewords_, bitCount_);
    const int room = capacity * 8 - bitCount_;
    out.Append(0, std::min(room, 4));
    if (bitCount_ % 8 != 0)
        out.Append(0, 8 - bitCount_ % 8);
    for (bool ec = true; static_cast<int>(dataCodewords_.size()) < capacity; ec = !ec)
        dataCodewords_.push_back(ec ? 0xEC : 0x11);

    AddErrorCorrection(chosen, lvl);
    level = lvl;
    version = chosen;
    symbolSize = 4 * chosen + 17;
    BuildMatrix(chosen, lvl, mask);
    return 1;
}

int QrEncoder::MaskPenalty() const {
    const int n = symbolSize;
    if (n <= 0 || n > kMaxSymbolSize || static_cast<int>(modules.size()) < n)
        return 0;
    SymbolLines lines;
    FillSymbolLines(
        lines, n, [&](int x, int y) { return modules[x].at(y) != 0; },
        [](int, int) { return false; });
    switch (lines.words) {
    case 1:
        return PlainPenalty<1>(lines);
    case 2:
        return PlainPenalty<2>(lines);
    default:
        return PlainPenalty<3>(lines);
    }
}

} // namespace vantrix
