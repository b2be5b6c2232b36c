// Symbologies without a reader here (Code 11, MSI Plessey, Standard 2 of 5, PostNet):
// worked examples from their published definitions, and zint's symbols as a second,
// independent encoder where both follow the same rule.
#include "barcode/LinearCodes.h"
#include "tests/barcode/LinearTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <zint.h>

using namespace vantrix::LinearCodes;
using namespace lineartest;

namespace {

template <class Encoder> std::u16string EncodeText(std::u16string& text, bool addCheck = true) {
    Encoder encoder;
    std::u16string pattern;
    encoder.Encode(text, pattern, addCheck);
    return pattern;
}

struct ZintSymbol {
    int rc = -1;
    std::vector<std::string> rows;
    std::string text;
};

ZintSymbol Zint(int symbology, const std::string& data, int option2) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = symbology;
    s->option_2 = option2;
    ZintSymbol out;
    out.rc = ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()),
                             static_cast<int>(data.size()));
    for (int r = 0; r < s->rows; ++r) {
        std::string row;
        for (int c = 0; c < s->width; ++c)
            row += ((s->encoded_data[r][c / 8] >> (c % 8)) & 1) ? '1' : '0';
        out.rows.push_back(row);
    }
    out.text = reinterpret_cast<const char*>(s->text);
    ZBarcode_Delete(s);
    return out;
}

// Elements written as the standards print them, 'n' narrow and 'w' wide, to modules.
std::string NarrowWide(const std::string& elements, int wide) {
    std::string m;
    bool bar = true;
    for (char c : elements) {
        if (c == ' ')
            continue;
        m.append(c == 'w' ? wide : 1, bar ? '1' : '0');
        bar = !bar;
    }
    return m;
}

// Two-of-five flags by element weights: the two flagged weights add up to the digit, and
// 0 is written as the pair that adds up to 11.
std::string TwoOfFiveFlags(int digit, const int (&weights)[5]) {
    const int target = digit == 0 ? 11 : digit;
    for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j)
            if (weights[i] + weights[j] == target) {
                std::string f(5, '0');
                f[i] = f[j] = '1';
                return f;
            }
    return {};
}

// ---- Code 11 ------------------------------------------------------------------------------

TEST(Code11Standard, WorkedExample) {
    // 123-45: C = 5*1 + 4*2 + 10*3 + 3*4 + 2*5 + 1*6 = 71, 71 mod 11 = 5.
    std::u16string text = u"123-45";
    const std::u16string pattern = EncodeText<Code11Encoder>(text);
    EXPECT_EQ(text, u"123-455");
    // start, 1, 2, 3, -, 4, 5, 5, stop; narrow element 1 module, wide 2; narrow gaps.
    const std::string expected = NarrowWide("nnwwn n wnnnw n nwnnw n wwnnn n nnwnn n nnwnw n "
                                            "wnwnn n wnwnn n nnwwn",
                                            2);
    EXPECT_EQ(ModulesFromModulePattern(pattern), expected);
}

TEST(Code11Standard, CheckCharacters) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        // 8*1+7*2+6*3+5*4+4*5+3*6+2*7+1*8 = 120, mod 11 = 10, written '-'; one check only.
        {u"12345678", u"12345678-"},
        // nine characters: C = 165 mod 11 = 0; K over "1234567890", weights 1..10:
        // 210 mod 11 = 1.
        {u"123456789", u"12345678901"},
        // ten characters: C = 210 mod 11 = 1; K over "12345678901" with weights 1..10, 1
        // (the tenth character from the right weighs 10): 246 mod 11 = 4.
        {u"1234567890", u"123456789014"},
        {u"0", u"00"},
        {u"-", u"--"},
    };
    for (Case& c : cases) {
        std::u16string text = c.text;
        EncodeText<Code11Encoder>(text);
        EXPECT_EQ(text, c.expected) << Narrow(c.text);
    }
}

// zint with one check character agrees for texts below nine characters.
TEST(Code11Standard, MatchesZintWithOneCheck) {
    for (const char* data : {"123-45", "0", "9-9-9", "87654321", "-0123456"}) {
        std::u16string text = U16(data);
        const std::u16string pattern = EncodeText<Code11Encoder>(text);
        const ZintSymbol z = Zint(BARCODE_CODE11, data, 1);
        ASSERT_EQ(z.rc, 0) << data;
        ASSERT_EQ(z.rows.size(), 1u);
        EXPECT_EQ(ModulesFromModulePattern(pattern), z.rows[0]) << data;
        EXPECT_EQ(Narrow(text), z.text) << data;
    }
}

// ---- MSI Plessey --------------------------------------------------------------------------

TEST(MsiPlesseyStandard, WorkedExample) {
    // 1234: odd positions from the right 2 and 4 -> 24, doubled 48; 4 + 8 + 1 + 3 = 16 -> 4.
    std::u16string text = u"1234";
    const std::u16string pattern = EncodeText<MSIPlesseyEncoder>(text);
    EXPECT_EQ(text, u"12344");
    // Start 110, each digit in four bits (1 = 110, 0 = 100) most significant first, stop 1001.
    EXPECT_EQ(ModulesFromModulePattern(pattern), "110"
                                                 "100100100110" // 1
                                                 "100100110100" // 2
                                                 "100100110110" // 3
                                                 "100110100100" // 4
                                                 "100110100100" // 4
                                                 "1001");
}

// The standard's modulo 10 is the Luhn rule: double every second digit from the rightmost,
// add the digits of the products and the other digits.
int Luhn(const std::string& digits) {
    int sum = 0;
    bool doubled = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
        int d = *it - '0';
        if (doubled)
            d = d * 2 > 9 ? d * 2 - 9 : d * 2;
        sum += d;
    }
    return (10 - sum % 10) % 10;
}

TEST(MsiPlesseyStandard, CheckDigitIsModulo10) {
    // 1234567: 1357 doubled 2714 -> 14, plus 2 + 4 + 6 = 26 -> 4.
    std::u16string text = u"1234567";
    EncodeText<MSIPlesseyEncoder>(text);
    EXPECT_EQ(text, u"12345674");
    // Long texts: the doubling works on the digit string, not on a machine integer.
    uint32_t seed = 12345;
    for (int n = 1; n <= 60; ++n) {
        std::string digits;
        for (int k = 0; k < n; ++k) {
            seed = seed * 1103515245u + 12345u;
            digits += static_cast<char>('0' + (seed >> 16) % 10);
        }
        std::u16string t = U16(digits);
        MSIPlesseyEncoder encoder;
        std::u16string check;
        encoder.CalcCheckDigit(t, check);
        EXPECT_EQ(check, std::u16string(1, static_cast<char16_t>(u'0' + Luhn(digits)))) << digits;
    }
}

TEST(MsiPlesseyStandard, MatchesZintModulo10) {
    for (const char* data : {"1234", "1234567", "80523", "0", "99999999999999999999"}) {
        std::u16string text = U16(data);
        const std::u16string pattern = EncodeText<MSIPlesseyEncoder>(text);
        const ZintSymbol z = Zint(BARCODE_MSI_PLESSEY, data, 1);
        ASSERT_EQ(z.rc, 0) << data;
        EXPECT_EQ(ModulesFromModulePattern(pattern), z.rows.at(0)) << data;
        EXPECT_EQ(Narrow(text), z.text) << data;
    }
}

// ---- Standard 2 of 5 ----------------------------------------------------------------------

constexpr int kTwoOfFiveWeights[5] = {1, 2, 4, 7, 0};

TEST(Standard2of5Standard, WorkedExample) {
    // 12345: 1*3 + 2 + 3*3 + 4 + 5*3 = 33 -> check 7.
    std::u16string text = u"12345";
    const std::u16string pattern = EncodeText<Standard2of5Encoder>(text);
    EXPECT_EQ(text, u"123457");
    // Start: wide bar, wide bar, narrow bar; each digit's flags on five bars with narrow
    // spaces (weights 1 2 4 7 0); stop: wide, narrow, wide bar.
    std::u16string expected = u"101000";
    for (char16_t c : text)
        for (char f : TwoOfFiveFlags(c - u'0', kTwoOfFiveWeights)) {
            expected += static_cast<char16_t>(f);
            expected += u'0';
        }
    expected += u"10001";
    EXPECT_EQ(pattern, expected);
    EXPECT_EQ(pattern.size(), 6u + 6 * 10 + 5);
}

TEST(Standard2of5Standard, CheckDigitCountsFromTheLeft) {
    // Weights 3, 1, 3 ... from the leftmost digit: 1*3 + 2 + 3*3 + 4 = 18 -> 2.
    std::u16string text = u"1234";
    EncodeText<Standard2of5Encoder>(text);
    EXPECT_EQ(text, u"12342");
}

// zint draws Industrial 2 of 5 with wide elements of three modules, as the test images do.
TEST(Standard2of5Standard, MatchesZint) {
    for (const char* data : {"12345", "0", "987", "1234567890123"}) {
        std::u16string text = U16(data);
        const std::u16string pattern = EncodeText<Standard2of5Encoder>(text);
        const ZintSymbol z = Zint(BARCODE_C25IND, data, 1);
        ASSERT_EQ(z.rc, 0) << data;
        EXPECT_EQ(ModulesFromElementPattern(pattern), z.rows.at(0)) << data;
        EXPECT_EQ(Narrow(text), z.text) << data;
    }
    for (const char* data : {"1234", "00", "5"}) {
        std::u16string text = U16(data);
        const std::u16string pattern = EncodeText<Standard2of5Encoder>(text, false);
        const ZintSymbol z = Zint(BARCODE_C25IND, data, 0);
        ASSERT_EQ(z.rc, 0) << data;
        EXPECT_EQ(ModulesFromElementPattern(pattern), z.rows.at(0)) << data;
    }
}

// ---- PostNet ------------------------------------------------------------------------------

constexpr int kPostNetWeights[5] = {7, 4, 2, 1, 0};

TEST(PostNetStandard, WorkedExample) {
    // ZIP 12345: digit sum 15 -> check 5. Frame bar, five bars a digit with two tall bars
    // (weights 7 4 2 1 0), frame bar.
    std::u16string text = u"12345";
    const std::u16string pattern = EncodeText<PostNetEncoder>(text);
    EXPECT_EQ(text, u"123455");
    std::u16string expected = u"1";
    for (char16_t c : text)
        for (char f : TwoOfFiveFlags(c - u'0', kPostNetWeights))
            expected += static_cast<char16_t>(f);
    expected += u"1";
    EXPECT_EQ(pattern, expected);
    EXPECT_EQ(pattern.size(), 32u);
}

TEST(PostNetStandard, CheckDigit) {
    struct Case {
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {u"55555", u"555555"},         // 25 -> 5
        {u"11112", u"111124"},         // 6 -> 4
        {u"9993", u"99930"},           // 30 -> 0, one digit
        {u"555551237", u"5555512372"}, // 38 -> 2
    };
    for (Case& c : cases) {
        std::u16string text = c.text;
        EncodeText<PostNetEncoder>(text);
        EXPECT_EQ(text, c.expected) << Narrow(c.text);
    }
}

// zint's two rows: the tall part of each bar above, the full bars below, one module apart.
TEST(PostNetStandard, MatchesZint) {
    for (const char* data : {"12345", "555551237", "00000", "98765432101"}) {
        std::u16string text = U16(data);
        const std::u16string pattern = EncodeText<PostNetEncoder>(text);
        const ZintSymbol z = Zint(BARCODE_POSTNET, data, 0);
        ASSERT_EQ(z.rc, 0) << data;
        ASSERT_EQ(z.rows.size(), 2u);
        ASSERT_EQ(z.rows[0].size(), pattern.size() * 2 - 1) << data;
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            EXPECT_EQ(z.rows[1][2 * k], '1');
            EXPECT_EQ(z.rows[0][2 * k], pattern[k] == u'1' ? '1' : '0') << data << " bar " << k;
        }
    }
}

} // namespace
