#include "barcode/QrEncoder.h"
#include "tests/barcode/test_qr_support.h"

#include <gtest/gtest.h>

using vantrix::QrEncoder;

namespace {

std::string Repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length)
        s += unit;
    s.resize(length);
    return s;
}

std::string SegmentsText(const QrEncoder& qr) {
    std::string s;
    for (const auto& seg : qr.Segments()) {
        if (!s.empty())
            s += ' ';
        s += seg.mode == QrEncoder::kModeNumeric        ? 'N'
             : seg.mode == QrEncoder::kModeAlphanumeric ? 'A'
             : seg.mode == QrEncoder::kModeByte         ? 'B'
                                                        : '?';
        s += std::to_string(seg.length);
    }
    return s;
}

enum Level { L = 0, M = 1, Q = 2, H = 3 };

struct Case {
    const char* name;
    std::string text;
    int level;
    int version; // requested
    bool autoExtent;
    int expectVersion;    // 0: EncodeData fails
    const char* segments; // expected mode segments, nullptr: not checked
};

} // namespace

TEST(QrSelection, VersionChoiceAndSegmentation) {
    const std::string bytes110 = Repeat("label", 110);
    const Case cases[] = {
        {"one alphanumeric segment", "HELLO WORLD", M, 0, true, 1, "A11"},
        {"digits and letters merge", "123ABC", M, 0, true, 1, "A6"},
        {"long digit run stays numeric", "12345678901234567890abc", M, 0, true, 1, "N20 B3"},
        {"digits between letters stay", "ABCDEF1234567890123XYZ", M, 0, true, 2, "A6 N13 A3"},
        {"letter joins the byte segment before", "aA123", M, 0, true, 1, "B2 N3"},
        {"letter joins the byte segment after", "123Aa", M, 0, true, 1, "N3 B2"},
        {"back option after a front join", "aA123Bb", M, 0, true, 1, "B7"},
        {"back option beside bytes", "ab123456Acd", M, 0, true, 1, "B2 N6 B3"},
        {"merge takes in the next letters", "A1A", M, 0, true, 1, "A3"},
        {"short digit between bytes", "a1b", M, 0, true, 1, "B3"},
        {"six digits kept in the first group", "ab123456cd", M, 0, true, 1, "B2 N6 B2"},
        {"six digits joined in the third group", "ab123456cd", M, 27, false, 27, "B10"},
        {"high byte is 8-bit", "ABCDEFGH\x80", M, 0, true, 1, "A8 B1"},
        {"short neighbours join a high byte",
         "AB\x80"
         "CD",
         M, 0, true, 1, "B5"},
        {"requested 5 extended to 7", bytes110, M, 5, true, 7, "B110"},
        {"requested 5 without extent fails", bytes110, M, 5, false, 0, nullptr},
        {"automatic version 7", bytes110, M, 0, false, 7, "B110"},
        {"larger requested version is kept", "HELLO WORLD", M, 12, false, 12, "A11"},
        {"requested 9 extended into the second group", Repeat("x", 181), M, 9, true, 10, "B181"},
        {"first group holds 180 bytes at 9-M", Repeat("x", 180), M, 9, false, 9, "B180"},
        {"40-L byte capacity", Repeat("qr", 2953), L, 0, false, 40, "B2953"},
        {"40-L one byte over", Repeat("qr", 2954), L, 0, true, 0, nullptr},
        {"40-L numeric capacity", Repeat("0123456789", 7089), L, 0, false, 40, "N7089"},
        {"40-L one digit over", Repeat("0123456789", 7090), L, 0, true, 0, nullptr},
        {"40-L alphanumeric capacity", Repeat("QR CODE", 4296), L, 0, false, 40, "A4296"},
        {"40-L one letter over", Repeat("QR CODE", 4297), L, 0, true, 0, nullptr},
        {"40-H byte capacity", Repeat("qr", 1273), H, 40, false, 40, "B1273"},
        {"40-H one byte over", Repeat("qr", 1274), H, 40, true, 0, nullptr},
        {"26-L holds 1990 letters", Repeat("QRCODE", 1990), L, 0, false, 26, "A1990"},
        {"one letter more needs the third group", Repeat("QRCODE", 1991), L, 0, false, 27, "A1991"},
        {"requested 26 without extent", Repeat("QRCODE", 1991), L, 26, false, 0, nullptr},
        {"empty text", "", M, 0, true, 0, nullptr},
        {"text longer than any symbol", Repeat("A1b", 30000), L, 0, true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QrEncoder qr;
        const int ok = qr.EncodeData(c.level, c.version, c.autoExtent, -1, c.text.c_str(), 0);
        if (c.expectVersion == 0) {
            EXPECT_EQ(ok, 0);
            continue;
        }
        ASSERT_EQ(ok, 1);
        EXPECT_EQ(qr.version, c.expectVersion);
        EXPECT_EQ(qr.symbolSize, 4 * c.expectVersion + 17);
        EXPECT_EQ(qr.level, c.level);
        ASSERT_EQ(static_cast<int>(qr.modules.size()), qr.symbolSize);
        if (c.segments) {
            EXPECT_EQ(SegmentsText(qr), c.segments);
        }
        const auto decoded = qrtest::Decode(qr);
        ASSERT_TRUE(decoded.ok);
        EXPECT_EQ(decoded.bytes, c.text);
    }
}

TEST(QrSelection, NullTextFails) {
    QrEncoder qr;
    EXPECT_EQ(qr.EncodeData(1, 0, true, -1, nullptr, 0), 0);
}
