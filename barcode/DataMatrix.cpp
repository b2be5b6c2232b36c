#include "barcode/DataMatrix.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace vantrix {

const std::array<DataMatrixSize, 30> kDataMatrixSizes = {{
    {10, 10, 1, 1, 3, 3, 5},         {12, 12, 1, 1, 5, 5, 7},
    {14, 14, 1, 1, 8, 8, 10},        {16, 16, 1, 1, 12, 12, 12},
    {18, 18, 1, 1, 18, 18, 14},      {20, 20, 1, 1, 22, 22, 18},
    {22, 22, 1, 1, 30, 30, 20},      {24, 24, 1, 1, 36, 36, 24},
    {26, 26, 1, 1, 44, 44, 28},      {32, 32, 2, 2, 62, 62, 36},
    {36, 36, 2, 2, 86, 86, 42},      {40, 40, 2, 2, 114, 114, 48},
    {44, 44, 2, 2, 144, 144, 56},    {48, 48, 2, 2, 174, 174, 68},
    {52, 52, 2, 2, 204, 102, 42},    {64, 64, 4, 4, 280, 140, 56},
    {72, 72, 4, 4, 368, 92, 36},     {80, 80, 4, 4, 456, 114, 48},
    {88, 88, 4, 4, 576, 144, 56},    {96, 96, 4, 4, 696, 174, 68},
    {104, 104, 4, 4, 816, 136, 56},  {120, 120, 6, 6, 1050, 175, 68},
    {132, 132, 6, 6, 1304, 163, 62}, {144, 144, 6, 6, 1558, 156, 62},
    {8, 18, 1, 1, 5, 5, 7},          {8, 32, 1, 2, 10, 10, 11},
    {12, 26, 1, 1, 16, 16, 14},      {12, 36, 1, 2, 22, 22, 18},
    {16, 36, 1, 2, 32, 32, 24},      {16, 48, 1, 2, 49, 49, 28},
}};

namespace {

enum Mode { kAscii, kC40, kText, kX12, kEdifact, kBase256, kModeCount };

constexpr char kModeLetters[] = "ACTXEB";
constexpr int kMaxPlanLength = 3116;
constexpr int kMaxBase256Field = 1555; // largest length the two-codeword field can state

// Switch costs in codewords, [from][to].
constexpr int kSwitchCost[kModeCount][kModeCount] = {
    {0, 1, 1, 1, 1, 2}, {1, 0, 2, 2, 2, 3}, {1, 2, 0, 2, 2, 3},
    {1, 2, 2, 0, 2, 3}, {1, 2, 2, 2, 0, 3}, {0, 1, 1, 1, 1, 0},
};

constexpr unsigned char kPad = 129;
constexpr unsigned char kUpperShift = 235;
constexpr unsigned char kUnlatch = 254;
constexpr unsigned char kLatchC40 = 230;
constexpr unsigned char kLatchBase256 = 231;
constexpr unsigned char kLatchX12 = 238;
constexpr unsigned char kLatchText = 239;
constexpr unsigned char kLatchEdifact = 240;
constexpr int kEdifactUnlatch = 31;

int ModeOfLetter(char c) {
    switch (c) {
    case 'A':
    case 'a':
        return kAscii;
    case 'C':
    case 'c':
        return kC40;
    case 'T':
    case 't':
        return kText;
    case 'X':
    case 'x':
        return kX12;
    case 'E':
    case 'e':
        return kEdifact;
    case 'B':
    case 'b':
        return kBase256;
    default:
        return -1;
    }
}

bool IsTripletMode(int mode) {
    return mode == kC40 || mode == kText || mode == kX12;
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsEdifact(unsigned char c) {
    return c >= 32 && c <= 94;
}

int X12Value(unsigned char c) {
    if (c == '\r')
        return 0;
    if (c == '*')
        return 1;
    if (c == '>')
        return 2;
    if (c == ' ')
        return 3;
    if (IsDigit(c))
        return c - '0' + 4;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 14;
    return -1;
}

bool IsC40TextBasic(unsigned char c, bool text) {
    if (c == ' ' || IsDigit(c))
        return true;
    return text ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z');
}

// Appends the C40 or Text values of one byte; false when no set holds it.
bool AppendC40TextValues(unsigned char c, bool text, std::vector<unsigned char>& values) {
    if (c >= 128) {
        values.push_back(1);  // Shift 2
        values.push_back(30); // Upper Shift
        c = static_cast<unsigned char>(c - 128);
    }
    const unsigned char basicFirst = text ? 'a' : 'A';
    const unsigned char otherFirst = text ? 'A' : 'a';
    if (c == ' ') {
        values.push_back(3);
    } else if (IsDigit(c)) {
        values.push_back(static_cast<unsigned char>(c - '0' + 4));
    } else if (c >= basicFirst && c <= basicFirst + 25) {
        values.push_back(static_cast<unsigned char>(c - basicFirst + 14));
    } else if (c < 32) {
        values.push_back(0);
        values.push_back(c);
    } else if (c >= 33 && c <= 47) {
        values.push_back(1);
        values.push_back(static_cast<unsigned char>(c - 33));
    } else if (c >= 58 && c <= 64) {
        values.push_back(1);
        values.push_back(static_cast<unsigned char>(c - 58 + 15));
    } else if (c >= 91 && c <= 95) {
        values.push_back(1);
        values.push_back(static_cast<unsigned char>(c - 91 + 22));
    } else if (c == 96) {
        values.push_back(2);
        values.push_back(0);
    } else if (c >= otherFirst && c <= otherFirst + 25) {
        values.push_back(2);
        values.push_back(static_cast<unsigned char>(c - otherFirst + 1));
    } else if (c >= 123 && c <= 127) {
        values.push_back(2);
        values.push_back(static_cast<unsigned char>(c - 123 + 27));
    } else {
        return false;
    }
    return true;
}

int C40TextValueCount(unsigned char c, bool text) {
    int count = 0;
    if (c >= 128) {
        count = 2;
        c = static_cast<unsigned char>(c - 128);
    }
    return count + (IsC40TextBasic(c, text) ? 1 : 2);
}

unsigned char Randomise255(int value, long position) {
    const int pseudo = static_cast<int>((149 * position) % 255) + 1;
    const int v = value + pseudo;
    return static_cast<unsigned char>(v <= 255 ? v : v - 256);
}

// A capacity no data reaches: the encoder then takes no end-of-symbol shortcut and stops
// before padding.
constexpr int kUnbounded = 1 << 30;

class CodewordEncoder {
public:
    CodewordEncoder(std::vector<unsigned char>& out, int capacity, std::string_view modes,
                    int length, const unsigned char* data, bool quiet = false)
        : out_(out), capacity_(capacity), modes_(modes), length_(length), data_(data),
          quiet_(quiet) {}

    DataMatrixFit Run(int* dataLength) {
        out_.clear();
        if (static_cast<long>(modes_.size()) < length_) {
            Report("Encoding string too short\n");
            return DataMatrixFit::Error;
        }
        while (pos_ < length_) {
            if (Remaining() < 0 || tooLong_)
                return DataMatrixFit::NoRoom;
            const int mode = pos_ < asciiUntil_ ? kAscii : ModeOfLetter(modes_[pos_]);
            bool ok = true;
            switch (mode) {
            case kAscii:
                AsciiStep();
                break;
            case kC40:
            case kText:
            case kX12:
                ok = TripletRun(mode);
                break;
            case kEdifact:
                ok = EdifactRun();
                break;
            case kBase256:
                Base256Run();
                break;
            default:
                Report("Unknown encoding %c\n", modes_[pos_]);
                return DataMatrixFit::Error;
            }
            if (!ok)
                return DataMatrixFit::Error;
        }
        if (Remaining() < 0 || tooLong_)
            return DataMatrixFit::NoRoom;
        if (dataLength)
            *dataLength = static_cast<int>(out_.size());
        if (capacity_ == kUnbounded)
            return DataMatrixFit::Fits;
        if (Remaining() > 0 && IsTripletMode(mode_))
            Put(kUnlatch);
        if (Remaining() > 0)
            Put(kPad);
        while (Remaining() > 0) {
            const long p = static_cast<long>(out_.size()) + 1;
            int v = kPad + static_cast<int>((149 * p) % 253) + 1;
            if (v > 254)
                v -= 254;
            Put(static_cast<unsigned char>(v));
        }
        return DataMatrixFit::Fits;
    }

private:
    // Error messages go to standard error unless quiet.
    template <typename... Args> void Report(const char* format, Args... args) const {
        if (!quiet_)
            std::fprintf(stderr, format, args...);
    }

    long Remaining() const { return static_cast<long>(capacity_) - static_cast<long>(out_.size()); }
    void Put(unsigned char c) { out_.push_back(c); }
    void PutRandomised(int value) {
        out_.push_back(Randomise255(value, static_cast<long>(out_.size()) + 1));
    }

    int RunEnd(int mode) const {
        int end = pos_;
        while (end < length_ && ModeOfLetter(modes_[end]) == mode)
            ++end;
        return end;
    }

    bool PairsDigits(int at) const {
        return at + 1 < length_ && IsDigit(data_[at]) && IsDigit(data_[at + 1]);
    }

    // The data from `from` on is a single ASCII codeword.
    bool IsOneAsciiCodeword(int from) const {
        const int rest = length_ - from;
        return (rest == 1 && data_[from] < 128) || (rest == 2 && PairsDigits(from));
    }

    void AsciiStep() {
        if (IsTripletMode(mode_)) {
            // A single last codeword is read as ASCII without the unlatch.
            if (!(Remaining() == 1 && IsOneAsciiCodeword(pos_)))
                Put(kUnlatch);
            mode_ = kAscii;
        }
        const unsigned char c = data_[pos_];
        if (PairsDigits(pos_)) {
            Put(static_cast<unsigned char>(130 + 10 * (c - '0') + (data_[pos_ + 1] - '0')));
            pos_ += 2;
            return;
        }
        if (c < 128) {
            Put(static_cast<unsigned char>(c + 1));
        } else {
            Put(kUpperShift);
            Put(static_cast<unsigned char>(c - 127));
        }
        ++pos_;
    }

    void LatchFromAscii(unsigned char latch) {
        if (IsTripletMode(mode_))
            Put(kUnlatch);
        Put(latch);
    }

    bool TripletRun(int mode) {
        const int end = RunEnd(mode);
        std::vector<unsigned char>& values = values_;
        std::vector<size_t>& charStart = charStart_;
        values.clear();
        charStart.clear();
        values.reserve(static_cast<size_t>(end - pos_) * 4);
        charStart.reserve(static_cast<size_t>(end - pos_));
        for (int j = pos_; j < end; ++j) {
            const unsigned char c = data_[j];
            charStart.push_back(values.size());
            if (mode == kX12) {
                const int v = X12Value(c);
                if (v < 0) {
                    Report("Cannot encode char 0x%02X in X12\n", c);
                    return false;
                }
                values.push_back(static_cast<unsigned char>(v));
            } else if (!AppendC40TextValues(c, mode == kText, values)) {
                Report("Could not encode 0x%02X, should not happen\n", c);
                return false;
            }
        }
        // A partial last triplet: two C40/Text values are completed with Shift 1; otherwise
        // the last characters go back to ASCII until only whole triplets remain.
        size_t chars = charStart.size();
        auto complete = [&] {
            const size_t r = values.size() % 3;
            return r == 0 || (r == 2 && mode != kX12);
        };
        while (!complete()) {
            --chars;
            values.resize(charStart[chars]);
        }
        if (values.size() % 3 == 2 && end == length_) {
            // When only one codeword would be left for the completed triplet, the characters
            // of the last two values may fit it as one ASCII codeword instead.
            size_t shortChars = chars;
            size_t shortValues = values.size();
            while (shortValues % 3 != 0)
                shortValues = charStart[--shortChars];
            long used = static_cast<long>(out_.size()) + static_cast<long>(shortValues / 3 * 2);
            if (shortValues > 0 && mode_ != mode)
                used += IsTripletMode(mode_) ? 2 : 1;
            if (capacity_ - used == 1 && IsOneAsciiCodeword(pos_ + static_cast<int>(shortChars))) {
                chars = shortChars;
                values.resize(shortValues);
            }
        }
        if (values.size() % 3 == 2)
            values.push_back(0);
        if (!values.empty()) {
            if (mode_ != mode) {
                LatchFromAscii(mode == kC40 ? kLatchC40 : mode == kText ? kLatchText : kLatchX12);
                mode_ = mode;
            }
            for (size_t i = 0; i < values.size(); i += 3) {
                const int v = 1600 * values[i] + 40 * values[i + 1] + values[i + 2] + 1;
                Put(static_cast<unsigned char>(v >> 8));
                Put(static_cast<unsigned char>(v & 0xFF));
            }
        }
        if (static_cast<int>(chars) < end - pos_)
            asciiUntil_ = end;
        pos_ += static_cast<int>(chars);
        return true;
    }

    bool EdifactRun() {
        const int end = RunEnd(kEdifact);
        for (int j = pos_; j < end; ++j) {
            if (!IsEdifact(data_[j])) {
                Report("Cannot encode 0x%02X in EDIFACT\n", data_[j]);
                return false;
            }
        }
        LatchFromAscii(kLatchEdifact);
        mode_ = kEdifact;
        auto putGroup = [&](const int* values, int count) {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = (bits << 6) | static_cast<uint32_t>(i < count ? values[i] & 0x3F : 0);
            const int bytes = (count * 6 + 7) / 8;
            for (int i = 0; i < bytes; ++i)
                Put(static_cast<unsigned char>(bits >> (16 - 8 * i)));
        };
        int values[4];
        for (; end - pos_ >= 4; pos_ += 4) {
            for (int i = 0; i < 4; ++i)
                values[i] = data_[pos_ + i];
            putGroup(values, 4);
        }
        mode_ = kAscii;
        if (Remaining() <= 2) {
            // With two codewords or fewer left, the symbol returns to ASCII by itself.
            asciiUntil_ = end;
            return true;
        }
        const int left = end - pos_;
        for (int i = 0; i < left; ++i)
            values[i] = data_[pos_ + i];
        values[left] = kEdifactUnlatch;
        putGroup(values, left + 1);
        pos_ = end;
        return true;
    }

    void Base256Run() {
        const int end = RunEnd(kBase256);
        const int count = end - pos_;
        if (count > kMaxBase256Field) {
            tooLong_ = true;
            pos_ = end;
            return;
        }
        LatchFromAscii(kLatchBase256);
        mode_ = kAscii;
        if (count < 250) {
            PutRandomised(count);
        } else {
            PutRandomised(249 + count / 250);
            PutRandomised(count % 250);
        }
        for (; pos_ < end; ++pos_)
            PutRandomised(data_[pos_]);
    }

    std::vector<unsigned char>& out_;
    int capacity_;
    std::string_view modes_;
    int length_;
    const unsigned char* data_;
    int pos_ = 0;
    int mode_ = kAscii;
    int asciiUntil_ = 0; // bytes before this index are encoded in ASCII whatever their letter
    bool tooLong_ = false;
    bool quiet_;
    std::vector<unsigned char> values_; // scratch of TripletRun
    std::vector<size_t> charStart_;     // scratch of TripletRun
};

// GF(256) with the field polynomial 0x12D.
struct GaloisField {
    unsigned char exp[512];
    int log[256];
    GaloisField() {
        int v = 1;
        for (int i = 0; i < 255; ++i) {
            exp[i] = static_cast<unsigned char>(v);
            log[v] = i;
            v <<= 1;
            if (v & 0x100)
                v ^= 0x12D;
        }
        for (int i = 255; i < 512; ++i)
            exp[i] = exp[i - 255];
        log[0] = 0;
    }
    unsigned char Mul(unsigned char a, unsigned char b) const {
        return (a == 0 || b == 0) ? 0 : exp[log[a] + log[b]];
    }
};

const GaloisField& Field() {
    static const GaloisField field;
    return field;
}

// Coefficients of (x + a^1)...(x + a^n), highest power first.
std::vector<unsigned char> Generator(int n) {
    const GaloisField& gf = Field();
    std::vector<unsigned char> g{1};
    for (int i = 1; i <= n; ++i) {
        const unsigned char root = gf.exp[i];
        std::vector<unsigned char> next(g.size() + 1, 0);
        for (size_t j = 0; j < g.size(); ++j) {
            next[j] ^= g[j];
            next[j + 1] ^= gf.Mul(root, g[j]);
        }
        g.swap(next);
    }
    return g;
}

// Every product f * g[i + 1] of the generator of degree n, n bytes per factor f, made once per
// error correction size.
struct GeneratorProducts {
    int degree = 0;
    std::vector<unsigned char> table; // 256 rows of `degree` products

    const unsigned char* Row(unsigned char factor) const {
        return table.data() + static_cast<size_t>(factor) * static_cast<size_t>(degree);
    }
};

const GeneratorProducts& GeneratorProductsOf(int n) {
    static std::mutex mutex;
    static std::map<int, GeneratorProducts> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(n);
    if (it == made.end()) {
        const GaloisField& gf = Field();
        const std::vector<unsigned char> g = Generator(n);
        GeneratorProducts products;
        products.degree = n;
        products.table.resize(256 * static_cast<size_t>(n));
        for (int f = 0; f < 256; ++f)
            for (int i = 0; i < n; ++i)
                products.table[static_cast<size_t>(f) * static_cast<size_t>(n) +
                               static_cast<size_t>(i)] =
                    gf.Mul(static_cast<unsigned char>(f), g[static_cast<size_t>(i) + 1]);
        it = made.emplace(n, std::move(products)).first;
    }
    return it->second;
}

// ISO/IEC 16022 symbol character placement. Each entry is 0 (unset), 1 (fixed dark),
// 2 (fixed light) or 10 * codeword number + bit number (1 = most significant).
class Placement {
public:
    Placement(int rows, int columns) : nrow_(rows), ncol_(columns), cells_(rows * columns, 0) {
        int chr = 1;
        int row = 4;
        int col = 0;
        do {
            if (row == nrow_ && col == 0)
                Corner1(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 4)
                Corner2(chr++);
            if (row == nrow_ - 2 && col == 0 && ncol_ % 8 == 4)
                Corner3(chr++);
            if (row == nrow_ + 4 && col == 2 && !(ncol_ % 8))
                Corner4(chr++);
            do {
                if (row < nrow_ && col >= 0 && !cells_[row * ncol_ + col])
                    Utah(row, col, chr++);
                row -= 2;
                col += 2;
            } while (row >= 0 && col < ncol_);
            row += 1;
            col += 3;
            do {
                if (row >= 0 && col < ncol_ && !cells_[row * ncol_ + col])
                    Utah(row, col, chr++);
                row += 2;
                col -= 2;
            } while (row < nrow_ && col >= 0);
            row += 3;
            col += 1;
        } while (row < nrow_ || col < ncol_);
        // Fixed pattern of the bottom-right corner when it is left unfilled.
        if (!cells_[nrow_ * ncol_ - 1]) {
            cells_[nrow_ * ncol_ - 1] = 1;
            cells_[nrow_ * ncol_ - ncol_ - 2] = 1;
            cells_[nrow_ * ncol_ - 2] = 2;
            cells_[nrow_ * ncol_ - ncol_ - 1] = 2;
        }
    }

    // 0 unset, 1 fixed dark, 2 fixed light, or 10 * codeword number + bit number.
    int Cell(int row, int col) const { return cells_[row * ncol_ + col]; }

private:
    void Module(int row, int col, int chr, int bit) {
        if (row < 0) {
            row += nrow_;
            col += 4 - ((nrow_ + 4) % 8);
        }
        if (col < 0) {
            col += ncol_;
            row += 4 - ((ncol_ + 4) % 8);
        }
        cells_[row * ncol_ + col] = 10 * chr + bit;
    }
    void Utah(int row, int col, int chr) {
        Module(row - 2, col - 2, chr, 1);
        Module(row - 2, col - 1, chr, 2);
        Module(row - 1, col - 2, chr, 3);
        Module(row - 1, col - 1, chr, 4);
        Module(row - 1, col, chr, 5);
        Module(row, col - 2, chr, 6);
        Module(row, col - 1, chr, 7);
        Module(row, col, chr, 8);
    }
    void Corner1(int chr) {
        Module(nrow_ - 1, 0, chr, 1);
        Module(nrow_ - 1, 1, chr, 2);
        Module(nrow_ - 1, 2, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 1, chr, 6);
        Module(2, ncol_ - 1, chr, 7);
        Module(3, ncol_ - 1, chr, 8);
    }
    void Corner2(int chr) {
        Module(nrow_ - 3, 0, chr, 1);
        Module(nrow_ - 2, 0, chr, 2);
        Module(nrow_ - 1, 0, chr, 3);
        Module(0, ncol_ - 4, chr, 4);
        Module(0, ncol_ - 3, chr, 5);
        Module(0, ncol_ - 2, chr, 6);
        Module(0, ncol_ - 1, chr, 7);
        Module(1, ncol_ - 1, chr, 8);
    }
    void Corner3(int chr) {
        Module(nrow_ - 3, 0, chr, 1);
        Module(nrow_ - 2, 0, chr, 2);
        Module(nrow_ - 1, 0, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 1, chr, 6);
        Module(2, ncol_ - 1, chr, 7);
        Module(3, ncol_ - 1, chr, 8);
    }
    void Corner4(int chr) {
        Module(nrow_ - 1, 0, chr, 1);
        Module(nrow_ - 1, ncol_ - 1, chr, 2);
        Module(0, ncol_ - 3, chr, 3);
        Module(0, ncol_ - 2, chr, 4);
        Module(0, ncol_ - 1, chr, 5);
        Module(1, ncol_ - 3, chr, 6);
        Module(1, ncol_ - 2, chr, 7);
        Module(1, ncol_ - 1, chr, 8);
    }

    int nrow_;
    int ncol_;
    std::vector<int> cells_;
};

// A symbol size's fixed modules (finder patterns, the unfilled corner) and where each bit of
// each codeword goes, made once per size.
struct GridLayout {
    static constexpr uint32_t kNoModule = UINT32_MAX;
    std::vector<unsigned char> fixed; // the grid with only the fixed dark modules set
    // Per codeword, the grid index of its bits from the most significant on.
    std::vector<std::array<uint32_t, 8>> bits;
};

GridLayout MakeGridLayout(const DataMatrixSize& size) {
    const int w = size.columns;
    const int h = size.rows;
    const int regionH = (h - 2 * size.regionRows) / size.regionRows;
    const int regionW = (w - 2 * size.regionColumns) / size.regionColumns;
    GridLayout layout;
    layout.fixed.assign(static_cast<size_t>(w) * h, 0);
    // y counts from the top of the symbol; the grid stores the bottom row first.
    auto index = [&](int x, int y) { return static_cast<size_t>(h - 1 - y) * w + x; };
    auto set = [&](int x, int y) { layout.fixed[index(x, y)] = 1; };
    for (int ry = 0; ry < size.regionRows; ++ry) {
        for (int rx = 0; rx < size.regionColumns; ++rx) {
            const int top = ry * (regionH + 2);
            const int left = rx * (regionW + 2);
            for (int x = 0; x < regionW + 2; ++x) {
                set(left + x, top + regionH + 1);
                if (x % 2 == 0)
                    set(left + x, top);
            }
            for (int y = 0; y < regionH + 2; ++y) {
                set(left, top + y);
                if ((regionH + 1 - y) % 2 == 0)
                    set(left + regionW + 1, top + y);
            }
        }
    }
    const int mapRows = regionH * size.regionRows;
    const int mapCols = regionW * size.regionColumns;
    const Placement placement(mapRows, mapCols);
    for (int r = 0; r < mapRows; ++r) {
        for (int c = 0; c < mapCols; ++c) {
            const int x = c + 2 * (c / regionW) + 1;
            const int y = r + 2 * (r / regionH) + 1;
            const int v = placement.Cell(r, c);
            if (v == 1) {
                set(x, y);
            } else if (v >= 10) {
                const size_t codeword = static_cast<size_t>(v / 10 - 1);
                if (layout.bits.size() <= codeword) {
                    std::array<uint32_t, 8> none;
                    none.fill(GridLayout::kNoModule);
                    layout.bits.resize(codeword + 1, none);
                }
                layout.bits[codeword][static_cast<size_t>(v % 10 - 1)] =
                    static_cast<uint32_t>(index(x, y));
            }
        }
    }
    return layout;
}

const GridLayout& GridLayoutOf(const DataMatrixSize& size) {
    static std::mutex mutex;
    static std::map<const DataMatrixSize*, GridLayout> made;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = made.find(&size);
    if (it == made.end())
        it = made.emplace(&size, MakeGridLayout(size)).first;
    return it->second;
}

std::vector<unsigned char> BuildGrid(const DataMatrixSize& size,
                                     const std::vector<unsigned char>& codewords) {
    const GridLayout& layout = GridLayoutOf(size);
    std::vector<unsigned char> grid = layout.fixed;
    const size_t count = std::min(codewords.size(), layout.bits.size());
    for (size_t k = 0; k < count; ++k) {
        const std::array<uint32_t, 8>& cells = layout.bits[k];
        const unsigned value = codewords[k];
        for (int b = 0; b < 8; ++b)
            if (cells[static_cast<size_t>(b)] != GridLayout::kNoModule)
                grid[cells[static_cast<size_t>(b)]] =
                    static_cast<unsigned char>((value >> (7 - b)) & 1);
    }
    return grid;
}

const DataMatrixSize* FindSize(int columns, int rows) {
    for (const DataMatrixSize& s : kDataMatrixSizes)
        if (s.columns == columns && s.rows == rows)
            return &s;
    return nullptr;
}

} // namespace

DataMatrixFit EncodeDataMatrixCodewords(std::vector<unsigned char>& codewords, int capacity,
                                        std::string_view encoding, int length,
                                        const unsigned char* data, int* dataLength) {
    if (length < 0 || (length > 0 && !data) || capacity < 0)
        return DataMatrixFit::NoRoom;
    // A mode string ends at its first NUL, as the C string it stands for.
    encoding = encoding.substr(0, encoding.find('\0'));
    CodewordEncoder encoder(codewords, capacity, encoding, length, data);
    return encoder.Run(dataLength);
}

void ComputeDataMatrixEcc(std::vector<unsigned char>& codewords, const DataMatrixSize& size) {
    const int capacity = size.dataCodewords;
    const int blocks = (capacity + 2) / size.dataBlockSize;
    const int eccSize = size.eccBlockSize;
    codewords.resize(capacity);
    codewords.resize(static_cast<size_t>(capacity) + static_cast<size_t>(blocks) * eccSize, 0);
    const GeneratorProducts& g = GeneratorProductsOf(eccSize);
    // Two remainders in turn, so that the step reads one and writes the other.
    std::vector<unsigned char> buffers(2 * static_cast<size_t>(eccSize));
    for (int b = 0; b < blocks; ++b) {
        unsigned char* ecc = buffers.data();
        unsigned char* next = ecc + eccSize;
        std::fill(buffers.begin(), buffers.end(), 0);
        for (int k = b; k < capacity; k += blocks) {
            // Shift the remainder by one and add factor * generator (all zero for factor 0).
            const unsigned char* product = g.Row(codewords[k] ^ ecc[0]);
            for (int i = 0; i + 1 < eccSize; ++i)
                next[i] = ecc[i + 1] ^ product[i];
            next[eccSize - 1] = product[eccSize - 1];
            std::swap(ecc, next);
        }
        for (int j = 0; j < eccSize; ++j)
            codewords[capacity + j * blocks + b] = ecc[j];
    }
}

std::optional<std::string> PlanDataMatrixEncoding(int length, const unsigned char* data,
                                                  int* codewordCount, bool exactEnd) {
    if (length > kMaxPlanLength || length < 0 || (length > 0 && !data))
        return std::nullopt;
    if (codewordCount)
        *codewordCount = 0;
    if (length == 0)
        return std::string();
    const int n = length;
    // cost 0: the mode cannot start there; rows at or past the end stay 0.
    struct Continuation {
        int total = 0;
        int mode = -1;
    };
    std::vector<std::array<int, kModeCount>> cost(n + 5), run(n + 5);
    for (auto& row : cost)
        row.fill(0);
    for (auto& row : run)
        row.fill(0);

    // cost[q] with the modes that cannot start at q made too dear to be chosen; row q is
    // filled once cost[q] is final.
    constexpr int kUnreachable = 1 << 28;
    std::vector<std::array<int, kModeCount>> reach(n + 5);
    for (auto& row : reach)
        row.fill(kUnreachable);
    using Extras = std::array<int, kModeCount>;
    // Cheapest continuation at q; `extra[k]` is the switch cost to mode k. The first mode of
    // the lowest total wins.
    auto cheapest = [&](int q, const Extras& extra) {
        Continuation best;
        if (q >= n)
            return best;
        const std::array<int, kModeCount>& row = reach[q];
        int bestTotal = row[0] + extra[0];
        int bestMode = 0;
        for (int k = 1; k < kModeCount; ++k) {
            const int total = row[k] + extra[k];
            if (total < bestTotal) {
                bestTotal = total;
                bestMode = k;
            }
        }
        if (bestTotal < kUnreachable) {
            best.total = bestTotal;
            best.mode = bestMode;
        }
        return best;
    };
    auto tripletExtra = [&](int from, int q) {
        Extras extra;
        std::copy(std::begin(kSwitchCost[from]), std::end(kSwitchCost[from]), extra.begin());
        if (exactEnd && cost[q][kAscii] == 1)
            extra[kAscii] = 0; // one last ASCII codeword needs no unlatch
        return extra;
    };
    static constexpr Extras kAsciiExtra = {0, 1, 1, 1, 1, 2};
    static constexpr Extras kEdifactOneExtra = {2, 3, 3, 3, 1 << 20, 4};
    static constexpr Extras kEdifactFewExtra = {3, 4, 4, 4, 1 << 20, 5};

    for (int p = n - 1; p >= 0; --p) {
        const unsigned char c = data[p];
        // ASCII
        {
            const bool pair = p + 1 < n && IsDigit(c) && IsDigit(data[p + 1]);
            const int step = pair ? 2 : 1;
            const int own = pair ? 1 : (c >= 128 ? 2 : 1);
            const Continuation next = cheapest(p + step, kAsciiExtra);
            cost[p][kAscii] = own + next.total;
            run[p][kAscii] = step + (next.mode == kAscii ? run[p + step][kAscii] : 0);
        }
        // C40 and Text
        for (int mode : {kC40, kText}) {
            int values = 0;
            int j = p;
            while (j < n) {
                values += C40TextValueCount(data[j], mode == kText);
                ++j;
                if (values % 3 == 0)
                    break;
            }
            if (values % 3 != 0) {
                if (values % 3 == 2 && exactEnd) {
                    cost[p][mode] = values / 3 * 2 + 2;
                    run[p][mode] = j - p;
                }
                continue;
            }
            const Continuation next = cheapest(j, tripletExtra(mode, j));
            cost[p][mode] = values / 3 * 2 + next.total;
            run[p][mode] = (j - p) + (next.mode == mode ? run[j][mode] : 0);
        }
        // X12
        if (p + 3 <= n && X12Value(data[p]) >= 0 && X12Value(data[p + 1]) >= 0 &&
            X12Value(data[p + 2]) >= 0) {
            const Continuation next = cheapest(p + 3, tripletExtra(kX12, p + 3));
            cost[p][kX12] = 2 + next.total;
            run[p][kX12] = 3 + (next.mode == kX12 ? run[p + 3][kX12] : 0);
        }
        // EDIFACT
        if (IsEdifact(c)) {
            int bestCost = 0;
            int bestRun = 0;
            for (int step = 1; step <= 4; ++step) {
                const int q = p + step;
                if (q > n || !IsEdifact(data[q - 1]))
                    break;
                if (q == n) {
                    if (step == 1) {
                        bestCost = 2;
                        bestRun = 1;
                    } else if (step <= 3 && bestCost != 1 && bestCost != 2) {
                        bestCost = 3;
                        bestRun = step;
                    }
                    continue;
                }
                Continuation next;
                if (step == 1) {
                    next = cheapest(q, kEdifactOneExtra);
                } else if (step <= 3) {
                    next = cheapest(q, kEdifactFewExtra);
                } else {
                    Extras extra = {4, 5, 5, 5, 3, 6};
                    if (exactEnd && (cost[q][kAscii] == 1 || cost[q][kAscii] == 2))
                        extra[kAscii] = 3;
                    next = cheapest(q, extra);
                }
                if (next.mode < 0 || next.total >= (1 << 20))
                    continue;
                if (bestCost == 0 || next.total < bestCost) {
                    bestCost = next.total;
                    bestRun = step + (next.mode == kEdifact ? run[q][kEdifact] : 0);
                }
            }
            cost[p][kEdifact] = bestCost;
            run[p][kEdifact] = bestRun;
        }
        // Base 256
        {
            Extras extra = {0, 1, 1, 1, 1, 0};
            if (cost[p + 1][kBase256] == 249)
                extra[kBase256] = 1;
            const Continuation next = cheapest(p + 1, extra);
            cost[p][kBase256] = 1 + next.total;
            run[p][kBase256] = 1 + (next.mode == kBase256 ? run[p + 1][kBase256] : 0);
        }
        for (int k = 0; k < kModeCount; ++k)
            reach[p][k] = cost[p][k] == 0 ? kUnreachable : cost[p][k];
    }

    std::string modes(static_cast<size_t>(n), 'A');
    int current = kAscii;
    bool first = true;
    for (int p = 0; p < n;) {
        int best = -1;
        int bestTotal = 0;
        for (int k = 0; k < kModeCount; ++k) {
            if (cost[p][k] == 0)
                continue;
            const int total = cost[p][k] + kSwitchCost[current][k];
            if (best < 0 || total < bestTotal) {
                best = k;
                bestTotal = total;
            }
        }
        if (cost[p][current] != 0 && cost[p][current] == bestTotal)
            best = current;
        if (first && codewordCount)
            *codewordCount = cost[p][best];
        first = false;
        const int steps = std::clamp(run[p][best], 1, n - p);
        std::fill_n(modes.begin() + p, steps, kModeLetters[best]);
        p += steps;
        current = best;
    }
    return modes;
}

std::vector<unsigned char> EncodeDataMatrix(int* width, int* height,
                                            std::optional<std::string>* encoding, int length,
                                            const unsigned char* data, int* dataLength,
                                            int* capacity, int* eccLength) {
    if (length < 0 || (length > 0 && !data))
        return {};
    const int requestedW = width ? *width : 0;
    const int requestedH = height ? *height : 0;
    const DataMatrixSize* size = nullptr;
    if (requestedW != 0) {
        size = FindSize(requestedW, requestedH);
        if (!size) {
            std::fprintf(stderr, "Invalid size %dx%d\n", requestedW, requestedH);
            return {};
        }
    }

    const bool given = encoding && encoding->has_value();
    std::string planned;
    std::string_view modes;
    if (given) {
        modes = **encoding;
    } else {
        // The plan's count leaves out the latch into its first mode; the size check needs it.
        auto needed = [](const std::optional<std::string>& plan, int count) {
            return plan && !plan->empty() ? count + kSwitchCost[kAscii][ModeOfLetter((*plan)[0])]
                                          : count;
        };
        int count = 0;
        std::optional<std::string> plan = PlanDataMatrixEncoding(length, data, &count, true);
        if (plan && size && needed(plan, count) != size->dataCodewords)
            plan = PlanDataMatrixEncoding(length, data, &count, false);
        if (!plan) {
            std::fprintf(stderr, "Barcode too long, could not find encoding\n");
            return {};
        }
        if (size && needed(plan, count) > size->dataCodewords) {
            std::fprintf(stderr, "Cannot make barcode fit %dx%d\n", size->columns, size->rows);
            return {};
        }
        planned = std::move(*plan);
        modes = planned;
    }

    std::vector<unsigned char> codewords;
    int used = 0;
    if (!size) {
        // The end-of-symbol shortcuts save a few codewords at most, so a size with fewer than
        // the unshortened count minus that margin cannot hold the data: skip trying it.
        constexpr int kMostShortcutSaving = 8;
        int unshortened = 0;
        const std::string_view modeString = modes.substr(0, modes.find('\0'));
        if (CodewordEncoder(codewords, kUnbounded, modeString, length, data, true)
                .Run(&unshortened) != DataMatrixFit::Fits)
            unshortened = 0; // errors are reported by the size loop, as they come
        for (const DataMatrixSize& s : kDataMatrixSizes) {
            if (s.dataCodewords + kMostShortcutSaving < unshortened)
                continue;
            const DataMatrixFit fit =
                EncodeDataMatrixCodewords(codewords, s.dataCodewords, modes, length, data, &used);
            if (fit == DataMatrixFit::Error)
                return {};
            if (fit == DataMatrixFit::Fits) {
                size = &s;
                break;
            }
        }
        if (!size) {
            std::fprintf(stderr, "Cannot find suitable size, barcode too long\n");
            return {};
        }
    } else {
        const DataMatrixFit fit =
            EncodeDataMatrixCodewords(codewords, size->dataCodewords, modes, length, data, &used);
        if (fit == DataMatrixFit::Error)
            return {};
        if (fit == DataMatrixFit::NoRoom) {
            std::fprintf(stderr, "Barcode too long for %dx%d\n", size->columns, size->rows);
            return {};
        }
    }

    ComputeDataMatrixEcc(codewords, *size);
    std::vector<unsigned char> grid = BuildGrid(*size, codewords);

    if (width)
        *width = size->columns;
    if (height)
        *height = size->rows;
    if (encoding && !given)
        *encoding = std::move(planned);
    if (dataLength)
        *dataLength = used;
    if (capacity)
        *capacity = size->dataCodewords;
    if (eccLength)
        *eccLength = ((size->dataCodewords + 2) / size->dataBlockSize) * size->eccBlockSize;
    return grid;
}

} // namespace vantrix
