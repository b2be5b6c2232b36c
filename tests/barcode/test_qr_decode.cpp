#include "barcode/QrEncoder.h"
#include "tests/barcode/test_qr_support.h"

#include <gtest/gtest.h>

using vantrix::QrEncoder;

namespace {

// Longest prefix of `content` that fits the given version and level (monotonic search).
size_t LongestFitting(const std::string& content, int level, int version) {
    size_t lo = 1;
    size_t hi = content.size() + 1;
    QrEncoder qr;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        const std::string text = content.substr(0, mid);
        if (qr.EncodeData(level, version, false, 0, text.c_str(), 0))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

} // namespace

// Every version at every level, filled with mixed data, read back by zxing.
TEST(QrDecode, EveryVersionAndLevel) {
    const std::string content = qrtest::MixedContent(7200);
    for (int version = 1; version <= 40; ++version)
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("version " + std::to_string(version) + " level " + std::to_string(level));
            const std::string text = content.substr(0, LongestFitting(content, level, version));
            QrEncoder qr;
            ASSERT_EQ(qr.EncodeData(level, version, false, -1, text.c_str(), 0), 1);
            EXPECT_EQ(qr.version, version);
            EXPECT_EQ(qr.level, level);
            EXPECT_EQ(qr.symbolSize, 4 * version + 17);
            const auto decoded = qrtest::Decode(qr);
            ASSERT_TRUE(decoded.ok);
            EXPECT_EQ(decoded.bytes, text);
        }
}

TEST(QrDecode, EveryFixedMask) {
    const struct {
        int version;
        int level;
    } shapes[] = {{1, 1}, {7, 3}, {15, 2}, {33, 0}};
    for (const auto& shape : shapes)
        for (int mask = 0; mask < 8; ++mask) {
            SCOPED_TRACE("version " + std::to_string(shape.version) + " mask " +
                         std::to_string(mask));
            const std::string text = qrtest::MixedContent(static_cast<size_t>(3 * shape.version));
            QrEncoder qr;
            ASSERT_EQ(qr.EncodeData(shape.level, shape.version, false, mask, text.c_str(), 0), 1);
            EXPECT_EQ(qr.maskPattern, mask);
            const auto decoded = qrtest::Decode(qr);
            ASSERT_TRUE(decoded.ok);
            EXPECT_EQ(decoded.bytes, text);
        }
}

TEST(QrDecode, Utf8ChineseAndHighBytes) {
    const std::string texts[] = {
        "\xE4\xB8\xAD\xE6\x96\x87\xE6\xA0\x87\xE7\xAD\xBE\xE6\x89\x93\xE5\x8D\xB0 QR 123",
        "\x80",
        "ABC\xFF"
        "123",
        "\xC3\xA9t\xC3\xA9 2024",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        QrEncoder qr;
        ASSERT_EQ(qr.EncodeData(1, 0, true, -1, text.c_str(), 0), 1);
        const auto decoded = qrtest::Decode(qr);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.bytes, text);
        for (const auto& segment : qr.Segments())
            EXPECT_NE(segment.mode, 8) << "no kanji segments";
    }
}
