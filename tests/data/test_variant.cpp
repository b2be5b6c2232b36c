/*
 * Tests the conversion of Variant values to display text and the parsing of plain decimal text
 * back into VariantDecimal. One table covers each tag in the C locale, and another test covers
 * dates and currency that depend on the locale. A third checks wide decimal mantissas against
 * Python's decimal module, run as a child process, and then parses each result back.
 */
#include "data/db/Variant.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace vantrix;

namespace {

// Builds a decimal whose value is (hi·2^64 + lo) / 10^scale, negated when negative: Dec(false, 2,
// 0, 105) is 1.05 and Dec(false, 0, 1, 0) is 2^64, shown as 18446744073709551616.
VariantDecimal Dec(bool negative, uint8_t scale, uint32_t hi, uint64_t lo) {
    VariantDecimal d;
    d.negative = negative;
    d.scale = scale;
    d.hi32 = hi;
    d.lo64 = lo;
    return d;
}

struct TextCase {
    const char* name;
    Variant value;
    const char* text;
    // This is the return value FormatVariantText must give. Tags it does not handle give false and
    // still write a text that names the tag number.
    bool handled;
};

} // namespace

TEST(FormatVariantText, TableOfTags) {
    const QLocale c(QLocale::C);
    // Currency is stored scaled by 10000 and shown with trailing zeros dropped, so 125000 becomes
    // 12.5 and -10001 becomes -1.0001. Decimals instead keep their scale, so 150 at scale 2 shows
    // as 1.50.
    const TextCase cases[] = {
        {"empty", Variant(), "", true},
        {"null", Variant::Null(), "", true},
        {"i2", Variant::I2(-32768), "-32768", true},
        {"i4", Variant::I4(-7), "-7", true},
        {"int", Variant::Int(2147483647), "2147483647", true},
        {"i1", Variant::I1(-128), "-128", true},
        {"ui1", Variant::UI1(255), "255", true},
        {"ui2", Variant::UI2(65535), "65535", true},
        {"ui4", Variant::UI4(4294967295u), "4294967295", true},
        {"uint", Variant::UInt(7), "7", true},
        {"i8", Variant::I8(INT64_MIN), "-9223372036854775808", true},
        {"ui8", Variant::UI8(UINT64_MAX), "18446744073709551615", true},
        {"r8 whole", Variant::R8(2.0), "2", true},
        {"r8 fraction", Variant::R8(1.25), "1.25", true},
        {"r8 below six decimals", Variant::R8(0.0000001), "0", true},
        {"r8 negative", Variant::R8(-0.5), "-0.5", true},
        {"r8 hundred", Variant::R8(100.0), "100", true},
        {"r4 tenth", Variant::R4(0.1f), "0.1", true},
        {"bstr", Variant::String(QStringLiteral("中文 text")), "中文 text", true},
        {"bstr empty", Variant::String(QString()), "", true},
        {"bool true", Variant::Bool(true), "TRUE", true},
        {"bool false", Variant::Bool(false), "FALSE", true},
        {"decimal 1.05", Variant::Decimal(Dec(false, 2, 0, 105)), "1.05", true},
        {"decimal 1.50", Variant::Decimal(Dec(false, 2, 0, 150)), "1.50", true},
        {"decimal -123", Variant::Decimal(Dec(true, 0, 0, 123)), "-123", true},
        {"decimal 0.001", Variant::Decimal(Dec(false, 3, 0, 1)), "0.001", true},
        {"decimal 2^64", Variant::Decimal(Dec(false, 0, 1, 0)), "18446744073709551616", true},
        {"decimal -0.5", Variant::Decimal(Dec(true, 1, 0, 5)), "-0.5", true},
        {"decimal scale past 28", Variant::Decimal(Dec(false, 30, 0, 12)),
         "0.000000000000000000000000000012", true},
        {"blob", Variant::Tagged(VT_BLOB), "[BLOB]", true},
        {"stream", Variant::Tagged(VT_STREAM), "[STREAM]", true},
        {"bytes", Variant::Bytes(QByteArray("\x01\x02", 2)), "Unk type 8209/n", false},
        {"other tag", Variant::Tagged(9), "Unk type 9/n", false},
        {"currency", Variant::Currency(125000), "12.5", true},
        {"currency negative", Variant::Currency(-10001), "-1.0001", true},
        {"currency whole", Variant::Currency(30000), "3", true},
    };
    for (const TextCase& tc : cases) {
        // The text is prefilled so that each case expecting an empty result proves the formatter
        // overwrites the text rather than leaving it as it was.
        QString text = QStringLiteral("stale");
        EXPECT_EQ(FormatVariantText(tc.value, text, c), tc.handled) << tc.name;
        EXPECT_EQ(text, QString::fromUtf8(tc.text)) << tc.name;
    }
}

TEST(FormatVariantText, DatesFollowTheLocale) {
    const QLocale zh(QLocale::Chinese, QLocale::China);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QDate day(2024, 3, 7);
    // Midnight shows the date alone. Any other time adds the time in the locale's short format,
    // and the German case shows a two-digit year.
    EXPECT_EQ(VariantText(Variant::DateTime(day, QTime(0, 0)), zh), "2024/3/7");
    EXPECT_EQ(VariantText(Variant::DateTime(day, QTime(13, 4, 5)), zh), "2024/3/7 13:04:05");
    EXPECT_EQ(VariantText(Variant::DateTime(day, QTime(13, 4, 5)), de), "07.03.24 13:04:05");
    // A time of day alone (the zero day) shows only the time.
    EXPECT_EQ(VariantText(Variant::DateTime(QDate(1899, 12, 30), QTime(8, 30)), zh), "08:30:00");
    EXPECT_EQ(VariantText(Variant::Currency(-25000), de), "-2,5");
}

TEST(FormatVariantText, WideMantissasMatchPythonDecimal) {
    // A missing interpreter fails the test instead of skipping it, so the oracle comparison can
    // never pass unnoticed.
    if (!testsupport::haveProgram(QStringLiteral("python3")))
        GTEST_FAIL() << "python3 is needed as the oracle";
    std::mt19937_64 rng(20240307);
    std::vector<VariantDecimal> values;
    // 65- to 96-bit mantissas, every scale, both signs; plus the extremes.
    for (int bits = 65; bits <= 96; ++bits) {
        const int hiBits = bits - 64;
        // Setting the top bit of the hiBits-bit range makes the mantissa exactly bits long. For
        // bits 65, hiBits is 1 and hi is 1. For bits 96, bit 31 of hi is set and bits 0 to 30 are
        // random.
        const uint32_t hi =
            uint32_t((uint64_t(1) << (hiBits - 1)) | (rng() & ((uint64_t(1) << (hiBits - 1)) - 1)));
        // Even widths are negative, and the scale cycles through 0 to 28 as bits modulo 29.
        values.push_back(Dec(bits % 2 == 0, uint8_t(bits % 29), hi, rng()));
    }
    // The largest 96-bit mantissa appears at both ends of the scale range, and the smallest
    // nonzero value at scale 28.
    values.push_back(Dec(false, 28, 0xFFFFFFFFu, UINT64_MAX));
    values.push_back(Dec(true, 0, 0xFFFFFFFFu, UINT64_MAX));
    values.push_back(Dec(false, 28, 0, 1));

    QByteArray input;
    for (const VariantDecimal& d : values) {
        input += QByteArray::number(d.negative ? 1 : 0) + ' ' + QByteArray::number(d.scale) + ' ' +
                 QByteArray::number(d.hi32) + ' ' + QByteArray::number(quint64(d.lo64)) + '\n';
    }
    // Sixty digits of precision exceed the at most 29 digits of a 96-bit mantissa, so Python
    // prints each value exactly. The exponent -scale keeps trailing zeros, as the formatter does.
    const char* script = "import sys, decimal\n"
                         "decimal.getcontext().prec = 60\n"
                         "for line in sys.stdin:\n"
                         "    neg, scale, hi, lo = map(int, line.split())\n"
                         "    m = (hi << 64) | lo\n"
                         "    d = decimal.Decimal((neg, tuple(map(int, str(m))), -scale))\n"
                         "    print(format(d, 'f'))\n";
    const auto result = testsupport::runProcess(
        QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script)}, input);
    ASSERT_EQ(result.exitCode, 0) << result.err.constData();
    const QList<QByteArray> expected = result.out.trimmed().split('\n');
    ASSERT_EQ(expected.size(), qsizetype(values.size()));
    for (size_t i = 0; i < values.size(); ++i) {
        QString text;
        EXPECT_TRUE(FormatVariantText(Variant::Decimal(values[i]), text, QLocale::c()));
        EXPECT_EQ(text, QString::fromLatin1(expected[qsizetype(i)])) << i;
        // And the text parses back to the same decimal.
        VariantDecimal back;
        ASSERT_TRUE(ParseDecimalText(text, back)) << text.toStdString();
        // Equality with the original, scale included, needs the text to keep its trailing zeros
        // and the parser to count each fractional digit as scale.
        EXPECT_EQ(back, values[i]) << text.toStdString();
    }
}

// A sign is allowed, and so is a missing integer part or a missing fractional part. Exponents,
// empty text, a lone sign, two points and letters are rejected. The mantissa must fit in 96 bits,
// where 79228162514264337593543950335 is 2^96 - 1, and the scale must not exceed 28.
TEST(ParseDecimalText, AcceptsPlainDecimalsOnly) {
    struct Case {
        const char* text;
        bool ok;
        VariantDecimal d;
    } cases[] = {
        {"0", true, Dec(false, 0, 0, 0)},
        {"-1.50", true, Dec(true, 2, 0, 150)},
        {"+.5", true, Dec(false, 1, 0, 5)},
        {"12.", true, Dec(false, 0, 0, 12)},
        {"79228162514264337593543950335", true, Dec(false, 0, 0xFFFFFFFFu, UINT64_MAX)},
        {"79228162514264337593543950336", false, {}}, // 2^96
        {"0.0000000000000000000000000001", true, Dec(false, 28, 0, 1)},
        {"0.00000000000000000000000000001", false, {}}, // scale 29
        {"1e5", false, {}},
        {"", false, {}},
        {"-", false, {}},
        {"1.2.3", false, {}},
        {"abc", false, {}},
    };
    for (const Case& c : cases) {
        VariantDecimal d;
        EXPECT_EQ(ParseDecimalText(QString::fromLatin1(c.text), d), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.d) << c.text;
        }
    }
}
