#include "barcode/QrEncoder.h"
#include "tests/barcode/test_qr_support.h"

#include <gtest/gtest.h>
#include <zint.h>

#include <memory>
#include <optional>

using vantrix::QrEncoder;

namespace {

struct ZintSymbol {
    int result = -1;
    int size = 0;
    std::vector<std::vector<bool>> grid; // [row][col]
};

// zint's QR Code for the bytes at a fixed version, level (0..3) and mask.
ZintSymbol ZintQr(const std::string& bytes, int level, int version, int mask) {
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    symbol->symbology = BARCODE_QRCODE;
    symbol->input_mode = DATA_MODE;
    symbol->option_1 = level + 1;
    symbol->option_2 = version;
    symbol->option_3 = (mask + 1) << 8;
    ZintSymbol out;
    out.result = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                 static_cast<int>(bytes.size()));
    if (out.result >= ZINT_ERROR)
        return out;
    out.size = symbol->width;
    out.grid.assign(static_cast<size_t>(symbol->rows), std::vector<bool>(symbol->width));
    for (int r = 0; r < symbol->rows; ++r)
        for (int c = 0; c < symbol->width; ++c)
            out.grid[r][c] = (symbol->encoded_data[r][c / 8] >> (c % 8)) & 1;
    return out;
}

// Longest prefix of `content` that fits the version and level (content of one mode only).
size_t LongestFitting(const std::string& content, int level, int version) {
    size_t lo = 0;
    size_t hi = content.size() + 1;
    QrEncoder qr;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (qr.EncodeData(level, version, false, 0, content.substr(0, mid).c_str(), 0))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void ExpectSameAsZint(const std::string& text, int level, int version, int mask) {
    QrEncoder qr;
    ASSERT_EQ(qr.EncodeData(level, version, false, mask, text.c_str(), 0), 1);
    ASSERT_EQ(qr.Segments().size(), 1u) << "one mode only, as zint must choose";
    const ZintSymbol z = ZintQr(text, level, version, mask);
    ASSERT_LT(z.result, ZINT_ERROR);
    ASSERT_EQ(z.size, qr.symbolSize);
    int differences = 0;
    for (int y = 0; y < qr.symbolSize; ++y)
        for (int x = 0; x < qr.symbolSize; ++x)
            differences += z.grid[y][x] != (qr.modules[x][y] != 0);
    EXPECT_EQ(differences, 0);
}

} // namespace

// Byte data filling each version and level to capacity; zint must also refuse one byte more.
TEST(QrZint, ByteDataEveryVersionAndLevel) {
    const std::string content = qrtest::ByteContent(3000);
    for (int version = 1; version <= 40; ++version)
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("version " + std::to_string(version) + " level " + std::to_string(level));
            const size_t length = LongestFitting(content, level, version);
            ASSERT_GT(length, 0u);
            ExpectSameAsZint(content.substr(0, length), level, version, (version * 3 + level) % 8);
            const ZintSymbol over = ZintQr(content.substr(0, length + 1), level, version, 0);
            EXPECT_TRUE(over.result >= ZINT_ERROR || over.size > 4 * version + 17)
                << "zint fits " << length + 1 << " bytes where we do not";
        }
}

// Numeric and alphanumeric data at the edges of the three version groups.
TEST(QrZint, NumericAndAlphanumericAtGroupEdges) {
    std::string digits;
    std::string letters;
    for (int i = 0; i < 7100; ++i) {
        digits += static_cast<char>('0' + (i * 7 + i / 10) % 10);
        letters += "QR CODE $%*+-./:ABXYZ"[i % 21];
    }
    for (int version : {1, 2, 9, 10, 26, 27, 40})
        for (int level = 0; level < 4; ++level)
            for (const std::string* content : {&digits, &letters}) {
                SCOPED_TRACE("version " + std::to_string(version) + " level " +
                             std::to_string(level) + (content == &digits ? " digits" : " letters"));
                const size_t length = LongestFitting(*content, level, version);
                ExpectSameAsZint(content->substr(0, length), level, version, (version + level) % 8);
                // A short text leaves most of the symbol to padding.
                ExpectSameAsZint(content->substr(0, 5), level, version, (version + 2 * level) % 8);
            }
}
