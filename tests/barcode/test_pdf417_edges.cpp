// Segmentation, grid and level choice, limits and error codes, bitmap layout.
#include "barcode/Pdf417.h"
#include "tests/barcode/Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vantrix;
using namespace pdf417test;

namespace {

std::string SegmentsText(const std::string& text) {
    Pdf417SegmentList segments;
    SplitPdf417Segments(text, segments);
    std::string out;
    for (const Pdf417Segment& s : segments) {
        if (!out.empty())
            out += ' ';
        out += s.type + std::to_string(s.start) + "-" + std::to_string(s.end);
    }
    return out;
}

Pdf417Params RawParams(int count, int options) {
    Pdf417Params p{};
    p.codewords[0] = count;
    for (int i = 1; i < count; ++i)
        p.codewords[static_cast<size_t>(i)] = 1; // text "AB"
    p.codewordCount = count;
    p.options = kPdf417RawCodewords | options;
    return p;
}

} // namespace

TEST(Pdf417Edges, Segmentation) {
    const struct {
        std::string text;
        std::string segments;
    } cases[] = {
        {"123456789012AB", "T0-14"},                // 12 digits with letters stay text
        {"123456789012", "N0-12"},                  // 8..12 digits alone are numeric
        {"12345678", "N0-8"},                       //
        {"1234567", "T0-7"},                        // 7 digits stay text
        {"AB1234567890123CD", "T0-2 N2-15 T15-17"}, // 13 digits inside text
        {"1234567890123", "N0-13"},                 // a final run
        {"AB\xc3"
         "CD",
         "T0-5"}, // a single byte travels in the text
        {"A\xc3"
         "B",
         "B0-3"}, // short texts join the byte segment
        {"\x80"
         "ABCDEF",
         "T0-7"}, // long text takes in a single byte
        {"\x80\x81"
         "ABCDEF",
         "B0-2 T2-8"}, // but not two bytes
        {"AB\x80\x81"
         "CD",
         "B0-6"}, // bytes take in short texts
        {"ABCDE\x80\x81"
         "FGHIJ",
         "T0-5 B5-7 T7-12"}, // long texts stay apart
        {"ABC\x80"
         "1234567890123",
         "B0-4 N4-17"},        //
        {"\x01\x02", "B0-2"},  // control characters are bytes
        {"a\tb\r\nc", "T0-6"}, // tab, CR and LF are text
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SegmentsText(c.text), c.segments) << "text " << c.text;
}

TEST(Pdf417Edges, NumericCompactionOfTheStandardsExample) {
    const std::string text = "000213298174000";
    Pdf417Params p{};
    p.text = text.c_str();
    p.textLength = -1;
    PaintPdf417(p);
    ASSERT_EQ(p.errorCode, kPdf417Ok);
    const std::vector<int> expected = {902, 1, 624, 434, 632, 282, 200};
    EXPECT_EQ(std::vector<int>(p.codewords.begin() + 1, p.codewords.begin() + 8), expected);
}

TEST(Pdf417Edges, GridAndLevelChoice) {
    const struct {
        const char* name;
        int count;   // raw codewords
        int options; // besides raw mode
        int columns, rows, level;
        float aspect, rowHeight;
        int wantColumns, wantRows, wantLevel;
    } cases[] = {
        {"40 codewords start at level 2", 40, kPdf417FixedColumns, 1, 0, 0, 0, 0, 1, 48, 2},
        {"41 codewords start at level 3", 41, kPdf417FixedColumns, 1, 0, 0, 0, 0, 1, 57, 3},
        {"161 codewords start at level 4", 161, kPdf417FixedColumns, 3, 0, 0, 0, 0, 3, 65, 4},
        {"aspect formula, m = 10", 2, 0, 0, 0, 0, 0.5f, 3.0f, 1, 10, 2},
        {"aspect formula, m = 916", 900, kPdf417UseEccLevel, 0, 0, 8, 0.5f, 3.0f, 16, 58, 3},
        {"fixed 30 x 90 replaced", 10, kPdf417FixedRectangle, 30, 90, 0, 0, 0, 29, 32, 8},
        {"fixed 21 x 90 replaced", 10, kPdf417FixedRectangle, 21, 90, 0, 0, 0, 16, 58, 8},
        {"fixed rectangle kept", 10, kPdf417FixedRectangle, 5, 4, 0, 0, 0, 5, 4, 2},
        {"fixed rectangle too small", 10, kPdf417FixedRectangle, 2, 3, 0, 0, 0, 2, 9, 2},
        {"too small, rows fixed", 10, kPdf417FixedRectangle | kPdf417FixedRows, 2, 3, 0, 0, 0, 6, 3,
         2},
        {"fixed rows, columns over 30", 300, kPdf417FixedRows, 0, 3, 0, 0, 0, 30, 12, 4},
        {"fixed columns, at least 3 rows", 2, kPdf417FixedColumns, 30, 0, 0, 0, 0, 30, 3, 5},
        {"fixed columns, rows over 90", 100, kPdf417FixedColumns, 1, 0, 0, 0, 0, 2, 90, 5},
        {"negative level raised to 0", 10, kPdf417FixedColumns | kPdf417UseEccLevel, 1, 0, -3, 0, 0,
         1, 12, 0},
        {"level above the space lowered", 920, kPdf417FixedRectangle | kPdf417UseEccLevel, 29, 32,
         8, 0, 0, 29, 32, 2},
        {"zero grid clamped", 1, kPdf417FixedRectangle, 0, 0, 0, 0, 0, 1, 9, 2},
        {"926 codewords", 926, 0, 0, 0, 0, 0.5f, 3.0f, 16, 58, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pdf417Params p = RawParams(c.count, c.options);
        p.dataColumns = c.columns;
        p.rowCount = c.rows;
        p.eccLevel = c.level;
        p.aspectRatio = c.aspect;
        p.rowHeight = c.rowHeight;
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        EXPECT_EQ(p.dataColumns, c.wantColumns);
        EXPECT_EQ(p.rowCount, c.wantRows);
        EXPECT_EQ(p.eccLevel, c.wantLevel);
        const int total = p.dataColumns * p.rowCount;
        EXPECT_EQ(p.codewordCount, total);
        const int dataCount = total - (2 << p.eccLevel);
        EXPECT_EQ(p.codewords[0], dataCount);
        for (int i = c.count; i < dataCount; ++i)
            ASSERT_EQ(p.codewords[static_cast<size_t>(i)], 900) << "padding at " << i;
        std::string expected;
        for (int i = 1; i < c.count; ++i)
            expected += "AB";
        if (c.count > 1) { // a symbol without data does not read
            EXPECT_EQ(DecodeSymbol(p).bytes, expected);
        }
    }
}

TEST(Pdf417Edges, AspectRatioIsLimitedAndWrittenBack) {
    for (const auto& [given, limited] : {std::pair{5000.0f, 1000.0f}, std::pair{0.0f, 0.001f},
                                         std::pair{-2.0f, 0.001f}, std::pair{0.5f, 0.5f}}) {
        Pdf417Params p = RawParams(5, 0);
        p.aspectRatio = given;
        p.rowHeight = 3.0f;
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        EXPECT_FLOAT_EQ(p.aspectRatio, limited);
        EXPECT_GE(p.dataColumns, 1);
        EXPECT_LE(p.dataColumns, 30);
    }
}

TEST(Pdf417Edges, ErrorCodes) {
    auto text = [](size_t n, char c) { return std::string(n, c); };
    const struct {
        const char* name;
        std::string text;
        int rawCount; // > 0: raw mode with this codewordCount
        int rawFirst; // codewords[0] in raw mode
        int badValue; // >= 0 index of codeword set to `value`
        int value;
        int want;
    } cases[] = {
        {"5420 bytes of text", text(5420, 'A'), 0, 0, -1, 0, kPdf417DataTooLong},
        {"5421 bytes", text(5421, '1'), 0, 0, -1, 0, kPdf417DataTooLong},
        {"2711 digits", text(2711, '7'), 0, 0, -1, 0, kPdf417DataTooLong},
        {"2710 digits", text(2710, '3'), 0, 0, -1, 0, kPdf417Ok},
        {"1110 bytes", text(1110, '\x90'), 0, 0, -1, 0, kPdf417DataTooLong},
        {"1104 bytes", text(1104, '\x90'), 0, 0, -1, 0, kPdf417Ok},
        {"1848 letters", text(1848, 'a'), 0, 0, -1, 0, kPdf417Ok},
        {"1852 letters", text(1852, 'a'), 0, 0, -1, 0, kPdf417DataTooLong},
        {"raw count 0", "", 0 - 1, 0, -1, 0, kPdf417InvalidCodewords},
        {"raw count 927", "", 927, 927, -1, 0, kPdf417InvalidCodewords},
        {"raw count 926", "", 926, 926, -1, 0, kPdf417Ok},
        {"raw count differs from codeword 0", "", 5, 4, -1, 0, kPdf417InvalidCodewords},
        {"raw codeword 929", "", 5, 5, 3, 929, kPdf417InvalidCodewords},
        {"raw codeword -1", "", 5, 5, 2, -1, kPdf417InvalidCodewords},
        {"raw codeword 928", "", 5, 5, 2, 928, kPdf417Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Pdf417Params p{};
        if (c.rawCount != 0) {
            p.options = kPdf417RawCodewords;
            p.codewordCount = c.rawCount < 0 ? 0 : c.rawCount;
            p.codewords[0] = c.rawFirst;
            for (int i = 1; i < p.codewordCount; ++i)
                p.codewords[static_cast<size_t>(i)] = 900;
            if (c.badValue >= 0)
                p.codewords[static_cast<size_t>(c.badValue)] = c.value;
        } else {
            p.text = c.text.c_str();
            p.textLength = -1;
        }
        p.aspectRatio = 0.5f;
        p.rowHeight = 3.0f;
        PaintPdf417(p);
        EXPECT_EQ(p.errorCode, c.want);
        if (c.want != kPdf417Ok) {
            EXPECT_TRUE(p.bitmap.empty());
            EXPECT_EQ(p.bitmapSize, 0);
        } else {
            EXPECT_LE(p.dataColumns * p.rowCount, kPdf417MaxCodewords);
            EXPECT_EQ(p.bitmapSize, static_cast<int>(p.bitmap.size()));
        }
        EXPECT_TRUE(p.segments.empty());
    }
}

TEST(Pdf417Edges, InvertedBitmapIsTheComplementIncludingSpareBits) {
    const char* text = "Invert me 123";
    Pdf417Params plain{};
    plain.text = text;
    plain.textLength = -1;
    plain.aspectRatio = 0.5f;
    plain.rowHeight = 3.0f;
    Pdf417Params inverted = plain;
    inverted.options = kPdf417InvertBitmap;
    PaintPdf417(plain);
    PaintPdf417(inverted);
    ASSERT_EQ(plain.errorCode, kPdf417Ok);
    const int bytesPerRow = (plain.moduleColumns - 1) / 8 + 1;
    ASSERT_EQ(plain.bitmapSize, plain.rowCount * bytesPerRow);
    ASSERT_EQ(inverted.bitmap.size(), plain.bitmap.size());
    ASSERT_NE(plain.moduleColumns % 8, 0) << "the row must have spare bits";
    const unsigned spareMask = 0xffu >> (plain.moduleColumns % 8);
    for (size_t i = 0; i < plain.bitmap.size(); ++i) {
        EXPECT_EQ(inverted.bitmap[i], static_cast<unsigned char>(~plain.bitmap[i]));
        if ((i + 1) % static_cast<size_t>(bytesPerRow) == 0) {
            EXPECT_EQ(plain.bitmap[i] & spareMask, 0u) << "spare bits are light";
        }
    }
    // Every row: start pattern first, stop pattern last.
    const auto grid = SymbolGrid(plain, 1);
    for (const auto& row : grid) {
        for (int b = 0; b < 17; ++b)
            ASSERT_EQ(row[static_cast<size_t>(b)], ((kPdf417StartPattern >> (16 - b)) & 1) != 0);
        for (int b = 0; b < 18; ++b)
            ASSERT_EQ(row[row.size() - 18 + static_cast<size_t>(b)],
                      ((kPdf417StopPattern >> (17 - b)) & 1) != 0);
    }
}

TEST(Pdf417Edges, TextLengthAndNullText) {
    const char withNul[] = "ABC\0DEF";
    Pdf417Params toNul{};
    toNul.text = withNul;
    toNul.textLength = -1;
    PaintPdf417(toNul);
    ASSERT_EQ(toNul.errorCode, kPdf417Ok);
    EXPECT_EQ(toNul.textLength, 3);
    EXPECT_EQ(DecodeSymbol(toNul).bytes, "ABC");

    Pdf417Params whole{};
    whole.text = withNul;
    whole.textLength = 7;
    PaintPdf417(whole);
    ASSERT_EQ(whole.errorCode, kPdf417Ok);
    EXPECT_EQ(DecodeSymbol(whole).bytes, std::string(withNul, 7));

    Pdf417Params none{};
    none.textLength = -1;
    PaintPdf417(none);
    EXPECT_EQ(none.errorCode, kPdf417Ok);
    EXPECT_EQ(none.codewords[1], 900) << "an empty text gives padding only";
}

TEST(Pdf417Edges, ClearSegmentsEmptiesTheList) {
    Pdf417SegmentList segments;
    SplitPdf417Segments("AB\x80\x81\x82 1234567890123", segments);
    ASSERT_FALSE(segments.empty());
    ClearPdf417Segments(segments);
    EXPECT_TRUE(segments.empty());
    EXPECT_EQ(segments.capacity(), 0u);
}
