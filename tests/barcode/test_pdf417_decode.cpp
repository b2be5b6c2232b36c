// Symbols read back by zxing-cpp: every compaction path, every forced level, columns 1-30.
#include "barcode/Pdf417.h"
#include "tests/barcode/Pdf417TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace vantrix;
using namespace pdf417test;

namespace {

// The parameters the front end uses.
Pdf417Params FrontEndParams(const std::string& text) {
    Pdf417Params p{};
    p.text = text.data();
    p.textLength = static_cast<int>(text.size());
    p.options = kPdf417InvertBitmap;
    p.aspectRatio = 0.5f;
    p.rowHeight = 3.0f;
    return p;
}

bool HasCodeword(const Pdf417Params& p, int cw) {
    const int dataCount = p.codewords[0];
    return std::find(p.codewords.begin() + 1, p.codewords.begin() + dataCount, cw) !=
           p.codewords.begin() + dataCount;
}

std::string Digits(int count, int seed) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += static_cast<char>('0' + (i * 7 + seed) % 10);
    return s;
}

struct DecodeCase {
    const char* name;
    std::string text;
    std::vector<int> mustHave; // mode codewords the path must produce
    std::vector<int> mustNotHave;
};

std::vector<DecodeCase> DecodeCases() {
    std::string bytes256;
    for (int i = 0; i < 256; ++i)
        bytes256 += static_cast<char>(i);
    std::string longMixed;
    for (int i = 0; i < 40; ++i)
        longMixed += "Lot " + std::to_string(i * 37) + ": Qty=5, \"ok\"; ";
    return {
        {"upper", "HELLO WORLD", {}, {900, 901, 902, 913, 924}},
        {"mixed case and punctuation shifts", "Hello, World! How are you?", {}, {901, 913}},
        {"lower latch then upper shift", "abcDefgHIJklm", {}, {901, 913}},
        {"punctuation latch", "A@[\\]_`~!{}|B (x) 'q' \"z\"", {}, {901, 913}},
        {"mixed latch", "Price: $12.50 + 8% = #7 ^2 & more", {}, {901, 913}},
        {"control characters of text", "line1\r\nline2\ttab\n", {}, {901, 913}},
        {"13 digits inside text", "Order 1234567890123 shipped", {902}, {}},
        {"long digit run over one group", "ID:" + Digits(100, 3) + "end", {902}, {}},
        {"leading zeros", "0000000000000123", {902}, {}},
        {"12 digits alone", "123456789012", {902}, {900}},
        {"12 digits in text", "123456789012AB", {}, {902}},
        {"6 bytes", "\x80\x81\x82\x83\x84\xff", {924}, {901}},
        {"7 bytes", "\x80\x81\x82\x83\x84\x85\x86", {901}, {924}},
        {"bytes between texts", "ABCDEFG\x01\x02\x03\x04\x05\x06HIJKLMN", {924, 900}, {}},
        {"single byte between texts",
         "AB\xc3"
         "CD",
         {913},
         {901, 924}},
        {"single byte after odd text",
         "ABC\xc3"
         "D",
         {913},
         {901, 924}},
        {"single byte after punctuation latch",
         "A@@@\x80"
         "BC",
         {913},
         {}},
        {"byte then long text",
         "\x80"
         "ABCDEF",
         {913},
         {}},
        {"short texts join a byte",
         "A\xc3"
         "B",
         {901},
         {913}},
        {"chinese", "条码打印机标签", {}, {}},
        {"chinese with text and digits", "标签ABC 1234567890123456 名称", {902}, {}},
        {"all byte values", bytes256, {}, {}},
        {"long mixed text", longMixed, {}, {}},
    };
}

} // namespace

TEST(Pdf417Decode, CompactionPathsReadBack) {
    for (const DecodeCase& c : DecodeCases()) {
        SCOPED_TRACE(c.name);
        Pdf417Params p = FrontEndParams(c.text);
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        for (int cw : c.mustHave)
            EXPECT_TRUE(HasCodeword(p, cw)) << "missing codeword " << cw;
        for (int cw : c.mustNotHave)
            EXPECT_FALSE(HasCodeword(p, cw)) << "unexpected codeword " << cw;
        const testsupport::Decoded d = DecodeSymbol(p);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, c.text);
    }
}

TEST(Pdf417Decode, EveryForcedLevelReadsBack) {
    const std::string text = "Level test 0123456789 abc";
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        Pdf417Params p = FrontEndParams(text);
        p.options |= kPdf417UseEccLevel | kPdf417FixedColumns;
        p.eccLevel = level;
        // Columns small enough that rounding the rows up cannot lift the level.
        p.dataColumns = level <= 5 ? 1 : 1 << (level - 5);
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        EXPECT_EQ(p.eccLevel, level);
        const testsupport::Decoded d = DecodeSymbol(p);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, text);
    }
}

TEST(Pdf417Decode, ColumnsOneToThirtyReadBack) {
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += "Column check " + std::to_string(i) + "; ";
    for (int columns = 1; columns <= 30; ++columns) {
        SCOPED_TRACE("columns " + std::to_string(columns));
        Pdf417Params p = FrontEndParams(text);
        p.options |= kPdf417FixedColumns;
        p.dataColumns = columns;
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        EXPECT_EQ(p.dataColumns, columns);
        EXPECT_EQ(p.moduleColumns, 17 * columns + 69);
        const testsupport::Decoded d = DecodeSymbol(p);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, text);
    }
}

// The largest inputs: digits fill the symbol to the last codeword.
TEST(Pdf417Decode, LargestSymbolsReadBack) {
    const std::string digits = Digits(2700, 1);
    std::string bytes;
    for (int i = 0; i < 1100; ++i)
        bytes += static_cast<char>(0x80 + i % 128);
    for (const std::string& text : {digits, bytes}) {
        Pdf417Params p = FrontEndParams(text);
        PaintPdf417(p);
        ASSERT_EQ(p.errorCode, kPdf417Ok);
        EXPECT_LE(p.dataColumns * p.rowCount, kPdf417MaxCodewords);
        const testsupport::Decoded d = DecodeSymbol(p);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, text);
    }
}
