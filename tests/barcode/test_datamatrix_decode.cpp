// Every size, drawn and read back by zxing-cpp; dmtxread as a second reader.
#include "tests/barcode/DataMatrixTestUtil.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <zint.h>

using dmtest::Decode;
using dmtest::Encode;
using vantrix::DataMatrixSize;
using vantrix::kDataMatrixSizes;

namespace {

// Text that the all-ASCII mode string encodes into exactly `codewords` codewords: letters
// and punctuation (one codeword each, no digit pairs) and, where room allows, one byte above
// 127 (two codewords).
std::string AsciiFill(int codewords, unsigned seed) {
    std::string s;
    int used = 0;
    if (codewords >= 4) {
        s.push_back(static_cast<char>(0xC0 + seed % 60));
        used = 2;
    }
    unsigned x = seed * 2654435761u + 1;
    while (used < codewords) {
        x = x * 1103515245u + 12345u;
        char c = static_cast<char>(33 + (x >> 16) % 94);
        if (c >= '0' && c <= '9')
            c = static_cast<char>('a' + (c - '0'));
        s.push_back(c);
        ++used;
    }
    return s;
}

std::string SizeName(const DataMatrixSize& s) {
    return std::to_string(s.rows) + "x" + std::to_string(s.columns);
}

const DataMatrixSize& SizeOf(int columns, int rows) {
    for (const auto& s : kDataMatrixSizes)
        if (s.columns == columns && s.rows == rows)
            return s;
    throw std::invalid_argument("no such size");
}

bool HaveDmtxread() {
    return testsupport::haveProgram("dmtxread");
}

} // namespace

// Each size requested explicitly, full and with several pad codewords, decodes to the bytes.
TEST(DataMatrixDecode, EverySizeExplicitAllAscii) {
    for (const DataMatrixSize& size : kDataMatrixSizes) {
        for (int spare : {0, 3}) {
            if (spare >= size.dataCodewords)
                continue;
            SCOPED_TRACE(SizeName(size) + " spare " + std::to_string(spare));
            const std::string text = AsciiFill(size.dataCodewords - spare, size.columns + spare);
            const auto s = Encode(text, size.columns, size.rows, std::string(text.size(), 'A'));
            ASSERT_FALSE(s.grid.empty());
            EXPECT_EQ(s.width, size.columns);
            EXPECT_EQ(s.height, size.rows);
            EXPECT_EQ(s.capacity, size.dataCodewords);
            EXPECT_EQ(s.dataLength, size.dataCodewords - spare);
            if (!dmtest::ZxingReadsSize(s) && !HaveDmtxread())
                continue;
            EXPECT_EQ(Decode(s), text);
        }
    }
}

// The codewords dmtxread reads from the symbol without correcting any are exactly the data,
// padding and interleaved error correction codewords; 144x144 has eight blocks of 156 data
// codewords and two of 155.
TEST(DataMatrixDecode, DmtxreadReadsTheCodewordsBack) {
    if (!HaveDmtxread())
        GTEST_SKIP() << "dmtxread not installed";
    const std::pair<int, int> sizes[] = {{144, 144}, {52, 52}, {48, 16}, {12, 12}};
    for (auto [columns, rows] : sizes) {
        const DataMatrixSize& size = SizeOf(columns, rows);
        SCOPED_TRACE(SizeName(size));
        const std::string text = AsciiFill(size.dataCodewords - 5, columns);
        const std::string modes(text.size(), 'A');
        std::vector<unsigned char> expected;
        ASSERT_EQ(vantrix::EncodeDataMatrixCodewords(
                      expected, size.dataCodewords, modes, static_cast<int>(text.size()),
                      reinterpret_cast<const unsigned char*>(text.data()), nullptr),
                  vantrix::DataMatrixFit::Fits);
        vantrix::ComputeDataMatrixEcc(expected, size);

        const auto s = Encode(text, columns, rows, modes);
        ASSERT_FALSE(s.grid.empty());
        const auto listing = dmtest::RunDmtxread(s, {"-c", "-C0"});
        ASSERT_TRUE(listing.has_value());
        std::istringstream lines(*listing);
        std::vector<unsigned char> read;
        int eccRead = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.size() < 3 || line[1] != ':')
                continue;
            eccRead += line[0] == 'e';
            read.push_back(static_cast<unsigned char>(std::stoi(line.substr(2))));
        }
        EXPECT_EQ(read, expected);
        const int ecc = static_cast<int>(expected.size()) - size.dataCodewords;
        EXPECT_EQ(s.eccLength, ecc);
        EXPECT_EQ(eccRead, ecc);
    }
}

// dmtxread decodes a few sizes, square and rectangular, to the same bytes.
TEST(DataMatrixDecode, DmtxreadReadsSeveralSizes) {
    if (!HaveDmtxread())
        GTEST_SKIP() << "dmtxread not installed";
    const std::pair<int, int> sizes[] = {{10, 10}, {36, 36}, {64, 64}, {120, 120},
                                         {18, 8},  {48, 16}, {26, 12}};
    for (auto [columns, rows] : sizes) {
        const DataMatrixSize& size = SizeOf(columns, rows);
        SCOPED_TRACE(SizeName(size));
        const std::string text = AsciiFill(size.dataCodewords - 1, columns);
        const auto s = Encode(text, columns, rows, std::string(text.size(), 'A'));
        ASSERT_FALSE(s.grid.empty());
        EXPECT_EQ(dmtest::RunDmtxread(s, {}), text);
    }
}

// Digits encode the same way in every writer (ASCII digit pairs), so zint's matrix must match
// ours module for module: data, padding, error correction and placement. zint rotates the
// error correction blocks of 144x144 (see ZxingReadsSize), so that size is left to the
// codeword check above.
TEST(DataMatrixDecode, MatchesZintModuleForModule) {
    for (size_t i = 0; i < kDataMatrixSizes.size(); ++i) {
        const DataMatrixSize& size = kDataMatrixSizes[i];
        if (size.columns == 144)
            continue;
        SCOPED_TRACE(SizeName(size));
        std::string digits;
        for (int k = 0; k < 2 * size.dataCodewords - 3; ++k)
            digits.push_back(static_cast<char>('0' + (k * 7 + size.columns) % 10));
        std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> z(ZBarcode_Create(),
                                                                   &ZBarcode_Delete);
        z->symbology = BARCODE_DATAMATRIX;
        z->option_2 = static_cast<int>(i) + 1; // zint numbers the sizes in the same order
        ASSERT_EQ(ZBarcode_Encode(z.get(), reinterpret_cast<const unsigned char*>(digits.data()),
                                  static_cast<int>(digits.size())),
                  0);
        ASSERT_EQ(z->rows, size.rows);
        ASSERT_EQ(z->width, size.columns);
        const auto s = Encode(digits, size.columns, size.rows, std::string(digits.size(), 'A'));
        ASSERT_FALSE(s.grid.empty());
        const auto ours = dmtest::TopDown(s);
        int differing = 0;
        for (int r = 0; r < size.rows; ++r)
            for (int c = 0; c < size.columns; ++c)
                differing += ours[r][c] != (((z->encoded_data[r][c >> 3] >> (c & 7)) & 1) != 0);
        EXPECT_EQ(differing, 0);
    }
}

// The symbol's fixed frame: solid left and bottom edges, alternating top and right edges,
// with the grid's row 0 at the bottom; in a two-region symbol the second region's frame too.
TEST(DataMatrixDecode, FinderPatternWithRowZeroAtTheBottom) {
    const auto s = Encode("A", 32, 8, std::string("A"));
    ASSERT_EQ(s.grid.size(), 32u * 8u);
    auto at = [&](int x, int y) { return s.grid[static_cast<size_t>(y) * 32 + x]; };
    for (int x = 0; x < 32; ++x) {
        EXPECT_EQ(at(x, 0), 1) << "bottom row, x " << x;
        EXPECT_EQ(at(x, 7), x % 2 == 0 ? 1 : 0) << "top row, x " << x;
    }
    for (int y = 0; y < 8; ++y) {
        for (int left : {0, 16}) {
            EXPECT_EQ(at(left, y), 1) << "left edge of a region, y " << y;
            EXPECT_EQ(at(left + 15, y), y % 2 == 0 ? 1 : 0) << "right edge of a region, y " << y;
        }
    }
}

// The front end's call: one 'A' per byte, automatic size, always square.
TEST(DataMatrixDecode, AutomaticSizeIsTheSmallestSquare) {
    struct Case {
        std::string text;
        int side;
    };
    const Case cases[] = {
        {"0123456789", 12},
        {std::string(44, 'x'), 26},
        {std::string(45, 'x'), 32},
        {"\xE4\xBD\xA0\xE5\xA5\xBD Data Matrix", 22},
        {std::string(1304 * 2, '7'), 132},
        {std::string(1304 * 2 + 1, '7'), 144},
        {std::string(1558 * 2, '7'), 144},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20) + " length " + std::to_string(c.text.size()));
        const auto s = Encode(c.text, 0, 0, std::string(c.text.size(), 'A'));
        ASSERT_FALSE(s.grid.empty());
        EXPECT_EQ(s.width, c.side);
        EXPECT_EQ(s.height, c.side);
        if (!dmtest::ZxingReadsSize(s) && !HaveDmtxread())
            continue;
        EXPECT_EQ(Decode(s), c.text);
    }
}
