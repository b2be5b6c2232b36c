#include "barcode/Pdf417.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrix {

namespace {

constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
constexpr int kShiftByte = 913;
constexpr int kLatchByte6 = 924;
constexpr int kPositionLimit = 927; // no compaction may reach this codeword position

// Text compaction sub-modes and their latch/shift values.
enum SubMode { kUpper, kLower, kMixed, kPunct };
constexpr int kTcLatchLower = 27;       // upper/mixed: latch lower; lower: shift upper
constexpr int kTcLatchMixed = 28;       // upper/lower: latch mixed; mixed: latch upper
constexpr int kTcShiftPunct = 29;       // upper/lower/mixed: shift punct; punct: latch upper
constexpr int kTcLatchPunct = 25;       // mixed: latch punct
constexpr int kTcValueByteShift = 1000; // marks the pair 913 + byte in the value list

enum CharFlag : unsigned { kFlagUpper = 1, kFlagLower = 2, kFlagMixed = 4, kFlagPunct = 8 };

struct TextCharClass {
    unsigned flags = 0;
    int upper = -1, lower = -1, mixed = -1, punct = -1; // value in each sub-mode
};

// Mixed and punctuation sub-mode tables (values 0..24 and 0..28).
constexpr char kMixedChars[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char kPunctChars[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

struct TextClassTable {
    std::array<TextCharClass, 256> entries{};
    constexpr TextClassTable() {
        for (int c = 'A'; c <= 'Z'; ++c) {
            entries[c].flags |= kFlagUpper;
            entries[c].upper = c - 'A';
        }
        for (int c = 'a'; c <= 'z'; ++c) {
            entries[c].flags |= kFlagLower;
            entries[c].lower = c - 'a';
        }
        TextCharClass& space = entries[' '];
        space.flags |= kFlagUpper | kFlagLower | kFlagMixed;
        space.upper = space.lower = space.mixed = 26;
        for (int i = 0; kMixedChars[i]; ++i) {
            TextCharClass& e = entries[static_cast<unsigned char>(kMixedChars[i])];
            e.flags |= kFlagMixed;
            e.mixed = i;
        }
        for (int i = 0; kPunctChars[i]; ++i) {
            TextCharClass& e = entries[static_cast<unsigned char>(kPunctChars[i])];
            e.flags |= kFlagPunct;
            e.punct = i;
        }
    }
};

constexpr TextClassTable kTextClasses;

const TextCharClass& ClassOf(unsigned char c) {
    return kTextClasses.entries[c];
}

bool IsTextByte(unsigned char c) {
    return (c >= 0x20 && c <= 0x7e) || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// Appends [from, to) as alternating 'T' and 'B' segments, cut where the byte class changes.
void CutTextAndBytes(std::string_view text, int from, int to, Pdf417SegmentList& segments) {
    int start = from;
    while (start < to) {
        const bool isText = IsTextByte(static_cast<unsigned char>(text[start]));
        int end = start + 1;
        while (end < to && IsTextByte(static_cast<unsigned char>(text[end])) == isText)
            ++end;
        segments.push_back({isText ? 'T' : 'B', start, end});
        start = end;
    }
}

int Length(const Pdf417Segment& s) {
    return s.end - s.start;
}

// Step 2 of the segmentation: a single byte between two texts travels in the text.
bool AbsorbSingleBytes(Pdf417SegmentList& segs) {
    for (size_t i = 1; i + 1 < segs.size(); ++i) {
        if (segs[i].type == 'B' && Length(segs[i]) == 1 && segs[i - 1].type == 'T' &&
            segs[i + 1].type == 'T' && Length(segs[i - 1]) + Length(segs[i + 1]) > 2) {
            segs[i - 1].end = segs[i + 1].end;
            segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(i),
                       segs.begin() + static_cast<std::ptrdiff_t>(i + 2));
            return true;
        }
    }
    return false;
}

// Joins segs[i + 1] into segs[i]; the joined segment keeps the type `type`.
void JoinNext(Pdf417SegmentList& segs, size_t i, char type) {
    segs[i].end = segs[i + 1].end;
    segs[i].type = type;
    segs.erase(segs.begin() + static_cast<std::ptrdiff_t>(i + 1));
}

// Step 3: text longer than 4 takes in a neighbouring text or single byte.
bool JoinIntoLongText(Pdf417SegmentList& segs) {
    auto joinable = [](const Pdf417Segment& s) {
        return s.type == 'T' || (s.type == 'B' && Length(s) == 1);
    };
    for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].type != 'T' || Length(segs[i]) <= 4)
            continue;
        if (i > 0 && joinable(segs[i - 1])) {
            JoinNext(segs, i - 1, 'T');
            return true;
        }
        if (i + 1 < segs.size() && joinable(segs[i + 1])) {
            JoinNext(segs, i, 'T');
            return true;
        }
    }
    return false;
}

// Step 4: bytes take in neighbouring bytes and texts shorter than 5.
bool JoinIntoBytes(Pdf417SegmentList& segs) {
    auto joinable = [](const Pdf417Segment& s) {
        return s.type == 'B' || (s.type == 'T' && Length(s) < 5);
    };
    for (size_t i = 0; i < segs.size(); ++i) {
        if (segs[i].type != 'B')
            continue;
        if (i > 0 && joinable(segs[i - 1])) {
            JoinNext(segs, i - 1, 'B');
            return true;
        }
        if (i + 1 < segs.size() && joinable(segs[i + 1])) {
            JoinNext(segs, i, 'B');
            return true;
        }
    }
    return false;
}

// Writes `cw` at the next free position; positions are kept below kPositionLimit by the
// callers' checks, the bound here only guards the array.
bool Put(Pdf417Params& p, int cw) {
    if (p.codewordPosition < 0 || p.codewordPosition >= kPdf417MaxCodewords) {
        p.errorCode = kPdf417DataTooLong;
        return false;
    }
    p.codewords[static_cast<size_t>(p.codewordPosition++)] = cw;
    return true;
}

void TextCompaction(Pdf417Params& p, std::string_view text, const Pdf417Segment& seg) {
    std::vector<int> values;
    values.reserve(static_cast<size_t>(Length(seg)) * 2 + 2);
    int byteShifts = 0;
    SubMode mode = kUpper;
    auto has = [&](int index, unsigned flag) {
        return index < seg.end && (ClassOf(static_cast<unsigned char>(text[index])).flags & flag);
    };
    auto nextTwo = [&](int index, unsigned flag) {
        return has(index + 1, flag) && has(index + 2, flag);
    };
    for (int i = seg.start; i < seg.end; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const TextCharClass& cc = ClassOf(c);
        bool again = true;
        while (again) {
            again = false;
            const unsigned modeFlag = mode == kUpper   ? kFlagUpper
                                      : mode == kLower ? kFlagLower
                                      : mode == kMixed ? kFlagMixed
                                                       : kFlagPunct;
            if (cc.flags & modeFlag) {
                values.push_back(mode == kUpper   ? cc.upper
                                 : mode == kLower ? cc.lower
                                 : mode == kMixed ? cc.mixed
                                                  : cc.punct);
                break;
            }
            if (cc.flags == 0) {
                if (values.size() % 2 != 0) {
                    values.push_back(kTcShiftPunct);
                    if (mode == kPunct)
                        mode = kUpper;
                }
                values.push_back(kTcValueByteShift);
                values.push_back(c);
                ++byteShifts;
                break;
            }
            switch (mode) {
            case kUpper:
            case kLower:
                if (mode == kUpper && (cc.flags & kFlagLower)) {
                    values.insert(values.end(), {kTcLatchLower, cc.lower});
                    mode = kLower;
                } else if (mode == kLower && (cc.flags & kFlagUpper)) {
                    if (nextTwo(i, kFlagUpper)) {
                        values.insert(values.end(), {kTcLatchMixed, kTcLatchMixed, cc.upper});
                        mode = kUpper;
                    } else {
                        values.insert(values.end(), {kTcLatchLower, cc.upper});
                    }
                } else if (cc.flags & kFlagMixed) {
                    values.insert(values.end(), {kTcLatchMixed, cc.mixed});
                    mode = kMixed;
                } else if (nextTwo(i, kFlagPunct)) {
                    values.insert(values.end(), {kTcLatchMixed, kTcLatchPunct, cc.punct});
                    mode = kPunct;
                } else {
                    values.insert(values.end(), {kTcShiftPunct, cc.punct});
                }
                break;
            case kMixed:
                if (cc.flags & kFlagLower) {
                    values.insert(values.end(), {kTcLatchLower, cc.lower});
                    mode = kLower;
                } else if (cc.flags & kFlagUpper) {
                    values.insert(values.end(), {kTcLatchMixed, cc.upper});
                    mode = kUpper;
                } else if (nextTwo(i, kFlagPunct)) {
                    values.insert(values.end(), {kTcLatchPunct, cc.punct});
                    mode = kPunct;
                } else {
                    values.insert(values.end(), {kTcShiftPunct, cc.punct});
                }
                break;
            case kPunct:
                values.push_back(kTcShiftPunct);
                mode = kUpper;
                again = true;
                break;
            }
        }
    }
    if (values.size() % 2 != 0)
        values.push_back(kTcShiftPunct);

    const int64_t needed = static_cast<int64_t>(values.size() + 2 * byteShifts) / 2;
    if (p.codewordPosition + needed >= kPositionLimit) {
        p.errorCode = kPdf417DataTooLong;
        return;
    }
    for (size_t k = 0; k + 1 < values.size(); k += 2) {
        if (values[k] == kTcValueByteShift) {
            Put(p, kShiftByte);
            Put(p, values[k + 1]);
        } else {
            Put(p, values[k] * 30 + values[k + 1]);
        }
    }
}

void NumericCompaction(Pdf417Params& p, std::string_view text, const Pdf417Segment& seg) {
    const int64_t length = Length(seg);
    const int64_t needed =
        (length / 44) * 15 + (length % 44 > 0 ? (length % 44) / 3 + 1 : 0) + p.codewordPosition;
    if (needed >= kPositionLimit) {
        p.errorCode = kPdf417DataTooLong;
        return;
    }
    for (int groupStart = seg.start; groupStart < seg.end; groupStart += 44) {
        const int groupLength = std::min(44, seg.end - groupStart);
        // Decimal digits of "1" + group, most significant first; divided down by 900.
        std::vector<int> digits;
        digits.reserve(static_cast<size_t>(groupLength) + 1);
        digits.push_back(1);
        for (int i = 0; i < groupLength; ++i)
            digits.push_back(text[static_cast<size_t>(groupStart + i)] - '0');
        const int count = groupLength / 3 + 1;
        std::vector<int> out(static_cast<size_t>(count), 0);
        for (int k = count - 1; k >= 0; --k) {
            int remainder = 0;
            for (int& d : digits) {
                const int value = remainder * 10 + d;
                d = value / 900;
                remainder = value % 900;
            }
            out[static_cast<size_t>(k)] = remainder;
        }
        for (int cw : out)
            Put(p, cw);
    }
}

void ByteCompaction(Pdf417Params& p, std::string_view text, const Pdf417Segment& seg) {
    const int64_t length = Length(seg);
    if (length + p.codewordPosition - length / 6 >= kPositionLimit) {
        p.errorCode = kPdf417DataTooLong;
        return;
    }
    int i = seg.start;
    for (; seg.end - i >= 6; i += 6) {
        uint64_t value = 0;
        for (int k = 0; k < 6; ++k)
            value = (value << 8) | static_cast<unsigned char>(text[static_cast<size_t>(i + k)]);
        int group[5];
        for (int k = 4; k >= 0; --k) {
            group[k] = static_cast<int>(value % 900);
            value /= 900;
        }
        for (int cw : group)
            Put(p, cw);
    }
    for (; i < seg.end; ++i)
        Put(p, static_cast<unsigned char>(text[static_cast<size_t>(i)]));
}

// Largest level 0..8 whose 2^(level+1) codewords fit in `space`; 0 when none does.
int LargestLevelFor(int space) {
    int level = 0;
    for (int k = 0; k <= 8; ++k)
        if ((2 << k) <= space)
            level = k;
    return level;
}

void FitPdf417Grid(Pdf417Params& p) {
    if (p.dataColumns < 22) {
        p.dataColumns = 16;
        p.rowCount = 58;
    } else {
        p.dataColumns = 29;
        p.rowCount = 32;
    }
}

// Coefficients a[0..k-1] of g(x) = (x - 3)(x - 3^2)...(x - 3^k) mod 929, k = 2^(level+1).
const std::vector<int>& GeneratorCoefficients(int level) {
    static const std::array<std::vector<int>, 9> table = [] {
        std::array<std::vector<int>, 9> t;
        for (int lv = 0; lv <= 8; ++lv) {
            const int k = 2 << lv;
            std::vector<int> g(static_cast<size_t>(k) + 1, 0); // g[i]: coefficient of x^i
            g[0] = 1;
            int root = 1;
            for (int n = 1; n <= k; ++n) {
                root = root * 3 % 929;
                // multiply by (x - root)
                for (int i = n; i >= 0; --i) {
                    const int shifted = i > 0 ? g[static_cast<size_t>(i - 1)] : 0;
                    g[static_cast<size_t>(i)] =
                        (shifted + (929 - root) * g[static_cast<size_t>(i)]) % 929;
                }
            }
            t[static_cast<size_t>(lv)].assign(g.begin(), g.begin() + k);
        }
        return t;
    }();
    return table[static_cast<size_t>(level)];
}

// The generator's coefficients negated mod 929, so that each step takes one remainder.
const std::vector<uint32_t>& NegatedCoefficients(int level) {
    static const std::array<std::vector<uint32_t>, 9> table = [] {
        std::array<std::vector<uint32_t>, 9> t;
        for (int lv = 0; lv <= 8; ++lv)
            for (int c : GeneratorCoefficients(lv))
                t[static_cast<size_t>(lv)].push_back(static_cast<uint32_t>((929 - c) % 929));
        return t;
    }();
    return table[static_cast<size_t>(level)];
}

void AppendErrorCorrection(Pdf417Params& p) {
    const int level = p.eccLevel >= 0 && p.eccLevel <= 8 ? p.eccLevel : 0;
    const std::vector<uint32_t>& a = NegatedCoefficients(level);
    const size_t k = a.size();
    // e - t1 * a mod 929 as e + t1 * (929 - a), left unreduced: entry j adds at most j + 1
    // products below 929 * 929, under 2^32 for k <= 512. Only the entry feeding t1 and the
    // results are reduced. Two buffers in turn, so that each step reads one and writes the
    // other.
    std::vector<uint32_t> buffers(2 * k, 0);
    uint32_t* e = buffers.data();
    uint32_t* next = e + k;
    for (int i = 0; i < p.codewordCount; ++i) {
        const uint32_t t1 =
            (static_cast<uint32_t>(p.codewords[static_cast<size_t>(i)]) + e[k - 1] % 929) % 929;
        next[0] = t1 * a[0];
        for (size_t j = 1; j < k; ++j)
            next[j] = e[j - 1] + t1 * a[j];
        std::swap(e, next);
    }
    for (size_t j = k; j-- > 0;)
        p.codewords[static_cast<size_t>(p.codewordCount++)] =
            static_cast<int>((929 - e[j] % 929) % 929);
}

// Writes patterns into one row of the bitmap, highest bit first, a byte at a time.
class RowWriter {
public:
    explicit RowWriter(unsigned char* row) : out_(row) {}
    void Put(uint32_t pattern, int bits) {
        pending_ = (pending_ << bits) | (pattern & ((1u << bits) - 1u));
        count_ += bits;
        while (count_ >= 8) {
            count_ -= 8;
            *out_++ = static_cast<unsigned char>(pending_ >> count_);
        }
    }
    void Flush() {
        if (count_ > 0)
            *out_++ = static_cast<unsigned char>(pending_ << (8 - count_));
        count_ = 0;
    }

private:
    unsigned char* out_;
    uint64_t pending_ = 0;
    int count_ = 0; // bits of pending_ not yet written
};

void BuildPdf417Bitmap(Pdf417Params& p) {
    const Pdf417ClusterTable& patterns = Pdf417CodewordPatterns();
    p.moduleColumns = 17 * p.dataColumns + 69;
    const int bytesPerRow = (p.moduleColumns - 1) / 8 + 1;
    p.bitmapSize = bytesPerRow * p.rowCount;
    p.bitmap.assign(static_cast<size_t>(p.bitmapSize), 0);
    const int lastRow = p.rowCount - 1;
    for (int r = 0; r < p.rowCount; ++r) {
        const int cluster = r % 3;
        const int q = (r / 3) * 30;
        int left = 0, right = 0;
        switch (cluster) {
        case 0:
            left = q + lastRow / 3;
            right = q + p.dataColumns - 1;
            break;
        case 1:
            left = q + 3 * p.eccLevel + lastRow % 3;
            right = q + lastRow / 3;
            break;
        default:
            left = q + p.dataColumns - 1;
            right = q + 3 * p.eccLevel + lastRow % 3;
            break;
        }
        const auto& table = patterns[static_cast<size_t>(cluster)];
        RowWriter row(p.bitmap.data() + static_cast<size_t>(r) * static_cast<size_t>(bytesPerRow));
        row.Put(kPdf417StartPattern, 17);
        row.Put(table.at(static_cast<size_t>(left)), 17);
        for (int c = 0; c < p.dataColumns; ++c) {
            const int cw = p.codewords.at(static_cast<size_t>(r * p.dataColumns + c));
            row.Put(table.at(static_cast<size_t>(cw)), 17);
        }
        row.Put(table.at(static_cast<size_t>(right)), 17);
        row.Put(kPdf417StopPattern, 18);
        row.Flush();
    }
    if (p.rowCount > 0)
        p.bitPosition = (p.rowCount - 1) * bytesPerRow * 8 + p.moduleColumns;
    if (p.options & kPdf417InvertBitmap)
        for (unsigned char& byte : p.bitmap)
            byte = static_cast<unsigned char>(~byte);
}

bool EncodeText(Pdf417Params& p) {
    size_t length = 0;
    if (p.text != nullptr)
        length = p.textLength < 0 ? std::strlen(p.text) : static_cast<size_t>(p.textLength);
    if (length > static_cast<size_t>(kPdf417MaxTextLength)) {
        p.errorCode = kPdf417DataTooLong;
        return false;
    }
    p.textLength = static_cast<int>(length);
    const std::string_view text(p.text != nullptr ? p.text : "", length);
    SplitPdf417Segments(text, p.segments);
    p.codewordPosition = 1;
    for (size_t i = 0; i < p.segments.size() && p.errorCode == kPdf417Ok; ++i) {
        const Pdf417Segment& seg = p.segments[i];
        switch (seg.type) {
        case 'B':
            Put(p, Length(seg) % 6 == 0 ? kLatchByte6 : kLatchByte);
            ByteCompaction(p, text, seg);
            break;
        case 'N':
            Put(p, kLatchNumeric);
            NumericCompaction(p, text, seg);
            break;
        default:
            if (i != 0)
                Put(p, kLatchText);
            TextCompaction(p, text, seg);
            break;
        }
    }
    ClearPdf417Segments(p.segments);
    if (p.errorCode != kPdf417Ok)
        return false;
    p.codewordCount = p.codewords[0] = p.codewordPosition;
    return true;
}

bool CheckRawCodewords(Pdf417Params& p) {
    if (p.codewordCount < 1 || p.codewordCount > 926 || p.codewords[0] != p.codewordCount) {
        p.errorCode = kPdf417InvalidCodewords;
        return false;
    }
    for (int i = 0; i < p.codewordCount; ++i) {
        const int cw = p.codewords[static_cast<size_t>(i)];
        if (cw < 0 || cw > 928) {
            p.errorCode = kPdf417InvalidCodewords;
            return false;
        }
    }
    return true;
}

// Columns from the wanted aspect ratio for m codewords.
int ColumnsFromAspect(Pdf417Params& p, int m) {
    float t = p.aspectRatio;
    if (!(t >= 0.001f))
        t = 0.001f;
    else if (t > 1000.0f)
        t = 1000.0f;
    p.aspectRatio = t;
    const float u = 73.0f * t - 4.0f;
    const float radicand = 68.0f * t * static_cast<float>(m) * p.rowHeight + u * u;
    const double columns =
        (std::sqrt(static_cast<double>(radicand)) - u) / static_cast<double>(34.0f * t) + 0.5;
    if (!(columns >= kPdf417MinColumns)) // also NaN
        return kPdf417MinColumns;
    if (columns >= kPdf417MaxColumns)
        return kPdf417MaxColumns;
    return static_cast<int>(columns);
}

} // namespace

void ClearPdf417Segments(Pdf417SegmentList& segments) {
    Pdf417SegmentList().swap(segments);
}

void SplitPdf417Segments(std::string_view text, Pdf417SegmentList& segments) {
    segments.clear();
    const int length = static_cast<int>(text.size());
    int pos = 0;
    int i = 0;
    while (i < length) {
        if (!IsDigit(static_cast<unsigned char>(text[static_cast<size_t>(i)]))) {
            ++i;
            continue;
        }
        int runEnd = i;
        while (runEnd < length &&
               IsDigit(static_cast<unsigned char>(text[static_cast<size_t>(runEnd)])))
            ++runEnd;
        if (runEnd - i >= 13) {
            CutTextAndBytes(text, pos, i, segments);
            segments.push_back({'N', i, runEnd});
            pos = runEnd;
        }
        i = runEnd;
    }
    CutTextAndBytes(text, pos, length, segments);

    while (AbsorbSingleBytes(segments)) {
    }
    while (JoinIntoLongText(segments)) {
    }
    while (JoinIntoBytes(segments)) {
    }
    if (segments.size() == 1 && segments[0].type == 'T' && Length(segments[0]) >= 8) {
        bool allDigits = true;
        for (int k = segments[0].start; k < segments[0].end && allDigits; ++k)
            allDigits = IsDigit(static_cast<unsigned char>(text[static_cast<size_t>(k)]));
        if (allDigits)
            segments[0].type = 'N';
    }
}

void PaintPdf417(Pdf417Params& p) {
    p.errorCode = kPdf417Ok;
    p.bitmap.clear();
    p.bitmapSize = 0;
    p.bitPosition = 0;

    if (p.options & kPdf417RawCodewords) {
        if (!CheckRawCodewords(p))
            return;
    } else if (!EncodeText(p)) {
        return;
    }

    const int n = p.codewordCount;
    const int spaceLevel = LargestLevelFor(kPdf417MaxCodewords - n);
    if (!(p.options & kPdf417UseEccLevel))
        p.eccLevel = n <= 40 ? 2 : n <= 160 ? 3 : n <= 320 ? 4 : 5;
    if (p.eccLevel < 0)
        p.eccLevel = 0;
    if (p.eccLevel > spaceLevel)
        p.eccLevel = spaceLevel;
    p.dataColumns = std::clamp(p.dataColumns, kPdf417MinColumns, kPdf417MaxColumns);
    p.rowCount = std::clamp(p.rowCount, kPdf417MinRows, kPdf417MaxRows);
    const int m = (2 << p.eccLevel) + n;

    int total = 0;
    bool fixedFits = false;
    if (p.options & kPdf417FixedRectangle) {
        total = p.dataColumns * p.rowCount;
        if (total > kPdf417MaxCodewords) {
            FitPdf417Grid(p);
            total = kPdf417MaxCodewords;
        }
        fixedFits = total >= m;
    }
    if (!fixedFits) {
        if (!(p.options & (kPdf417FixedRectangle | kPdf417FixedColumns | kPdf417FixedRows)))
            p.dataColumns = ColumnsFromAspect(p, m);
        if (!(p.options & kPdf417FixedRows)) {
            p.rowCount = (m - 1) / p.dataColumns + 1;
            if (p.rowCount < kPdf417MinRows)
                p.rowCount = kPdf417MinRows;
            if (p.rowCount > kPdf417MaxRows) {
                p.rowCount = kPdf417MaxRows;
                p.dataColumns = (m - 1) / kPdf417MaxRows + 1;
            }
        } else {
            p.dataColumns = (m - 1) / p.rowCount + 1;
            if (p.dataColumns > kPdf417MaxColumns) {
                p.dataColumns = kPdf417MaxColumns;
                p.rowCount = (m - 1) / kPdf417MaxColumns + 1;
            }
        }
        total = p.dataColumns * p.rowCount;
    }
    if (total > kPdf417MaxCodewords) {
        FitPdf417Grid(p);
        total = kPdf417MaxCodewords;
    }

    p.eccLevel = LargestLevelFor(total - n);
    const int dataCount = total - (2 << p.eccLevel);
    for (int i = n; i < dataCount; ++i)
        p.codewords[static_cast<size_t>(i)] = kLatchText;
    p.codewordCount = p.codewords[0] = dataCount;
    AppendErrorCorrection(p);
    BuildPdf417Bitmap(p);
}

} // namespace vantrix
