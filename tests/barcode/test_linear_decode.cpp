// Linear encoders read back by zxing-cpp: each pattern is drawn as a bitmap (module notation
// one module per character, element notation narrow 1 / wide 3) and decoded.
#include "barcode/LinearCodes.h"
#include "tests/barcode/LinearTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace vantrix::LinearCodes;
using namespace lineartest;

namespace {

enum class Notation { Module, Element };

struct Encoded {
    std::u16string text;
    std::u16string pattern;
};

template <class Encoder> Encoded EncodeWith(const std::u16string& input) {
    Encoder encoder;
    Encoded e{input, {}};
    encoder.Encode(e.text, e.pattern, true);
    return e;
}

using EncodeFn = std::function<Encoded(const std::u16string&)>;

struct DecodeCase {
    const char* name;
    EncodeFn encode;
    Notation notation;
    const char* formats;
    std::u16string input;
    std::string expectedRead;         // what the reader returns
    std::u16string expectedText = {}; // the encoder's text afterwards (empty: not checked)
    std::string symbologyId = {};     // expected symbology identifier (empty: not checked)
};

// zxing names some formats with a hyphen ("EAN-13").
std::string FormatName(std::string name) {
    std::erase(name, '-');
    return name;
}

Reading ReadCase(const DecodeCase& c, const Encoded& e) {
    const std::string modules = c.notation == Notation::Module
                                    ? ModulesFromModulePattern(e.pattern)
                                    : ModulesFromElementPattern(e.pattern);
    const std::string formats = c.formats;
    const bool code39 = formats == "Code39";
    // Extended reading only where the text needs it: "/+" and the like are not pairs.
    const bool extended = std::string(c.name).starts_with("code39ext");
    return Read(ModulesToImage(modules), formats, extended, code39, formats == "Codabar");
}

class LinearDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(LinearDecode, ReaderReturnsTheContent) {
    const DecodeCase& c = GetParam();
    const Encoded e = c.encode(c.input);
    ASSERT_FALSE(e.pattern.empty());
    const Reading r = ReadCase(c, e);
    ASSERT_TRUE(r.ok) << c.name;
    EXPECT_EQ(FormatName(r.format), c.formats);
    EXPECT_EQ(r.text, c.expectedRead);
    if (!c.expectedText.empty()) {
        EXPECT_EQ(e.text, c.expectedText);
    }
    if (!c.symbologyId.empty()) {
        EXPECT_EQ(r.symbologyIdentifier, c.symbologyId);
    }
}

const std::u16string kFnc1(1, kCode128Fnc1Mark);
const std::u16string kOpen(1, kCode128OpenMark);
const std::u16string kClose(1, kCode128CloseMark);

// Expected values worked out by hand from the symbology rules.
const DecodeCase kCases[] = {
    {"codabar_digits", EncodeWith<CodabarEncoder>, Notation::Element, "Codabar", u"123", "A123B",
     u"123"},
    {"codabar_all_chars", EncodeWith<CodabarEncoder>, Notation::Element, "Codabar",
     u"0123456789-$:/.+", "A0123456789-$:/.+B"},
    {"codabar_plus", EncodeWith<CodabarEncoder>, Notation::Element, "Codabar", u"1+2+3", "A1+2+3B"},
    // (10 + 11 + 12) mod 43 = 33 -> 'X'
    {"code39_abc", EncodeWith<Code39Encoder>, Notation::Element, "Code39", u"ABC", "ABC", u"ABCX"},
    // 17+14+21+21+24+36+1+2+3 = 139, 139 mod 43 = 10 -> 'A'
    {"code39_mixed", EncodeWith<Code39Encoder>, Notation::Element, "Code39", u"HELLO-123",
     "HELLO-123", u"HELLO-123A"},
    // 0-9 sum 45, A-Z sum 585, then 36+37+38+39+40+41+42 = 273: 903 mod 43 = 0 -> '0'
    {"code39_all_chars", EncodeWith<Code39Encoder>, Notation::Element, "Code39",
     u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%",
     u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%0"},
    // "+A": 41 + 10 = 51 mod 43 = 8 -> '8'
    {"code39ext_a", EncodeWith<Code39ExtEncoder>, Notation::Element, "Code39", u"a", "a", u"a8"},
    // C: 3*1 + 9*2 + 29*3 + 28*4 + 14*5 + 29*6 = 464 mod 47 = 41 '+';
    // K: 41 + 6 + 27 + 116 + 140 + 84 + 203 = 617 mod 47 = 6
    {"code93_test93", EncodeWith<Code93Encoder>, Notation::Module, "Code93", u"TEST93", "TEST93",
     u"TEST93+6"},
    {"code93_all_chars", EncodeWith<Code93Encoder>, Notation::Module, "Code93",
     u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"},
    // U+00A3 is the (+) shift: (+)A reads as 'a'
    {"code93_shift_char", EncodeWith<Code93Encoder>, Notation::Module, "Code93", u"\u00A3AB", "aB"},
    {"code93ext_lower", EncodeWith<Code93ExtEncoder>, Notation::Module, "Code93", u"Hello, world!",
     "Hello, world!", u"Hello, world!"},
    {"code128_pair", EncodeWith<Code128Encoder>, Notation::Module, "Code128", u"12", "12"},
    {"code128_single_digit", EncodeWith<Code128Encoder>, Notation::Module, "Code128", u"1", "1"},
    {"code128_b_to_c", EncodeWith<Code128Encoder>, Notation::Module, "Code128", u"AB1234",
     "AB1234"},
    {"code128_stays_b", EncodeWith<Code128Encoder>, Notation::Module, "Code128", u"A123", "A123"},
    {"code128_a_b_c", EncodeWith<Code128Encoder>, Notation::Module, "Code128",
     u"\x01\x02"
     u"AB"
     u"cd"
     u"\x1f"
     u"123456"
     u"x",
     "\x01\x02"
     "ABcd\x1f"
     "123456x"},
    {"code128_c_odd_tail", EncodeWith<Code128Encoder>, Notation::Module, "Code128", u"12345",
     "12345"},
    {"code128_fnc1_middle", EncodeWith<Code128Encoder>, Notation::Module, "Code128",
     u"AB" + kFnc1 + u"12",
     "AB\x1d"
     "12",
     u"AB12"},
    {"code128_fnc1_from_a", EncodeWith<Code128Encoder>, Notation::Module, "Code128",
     u"\x01" + kFnc1 + u"Z", "\x01\x1dZ"},
    {"code128_gs1", EncodeWith<Code128Encoder>, Notation::Module, "Code128",
     kFnc1 + kOpen + u"01" + kClose + u"12345678901231", "0112345678901231", u"(01)12345678901231",
     "]C1"},
    {"code128_all_ascii_b", EncodeWith<Code128Encoder>, Notation::Module, "Code128",
     u" !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\x7f", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\x7f"},
    {"code128a", EncodeWith<Code128AEncoder>, Notation::Module, "Code128", u"ABC\x01\x1f 09_",
     "ABC\x01\x1f 09_", u"ABC\x01\x1f 09_"},
    {"code128a_fnc1", EncodeWith<Code128AEncoder>, Notation::Module, "Code128", u"AB\u0080CD",
     "AB\x1d"
     "CD"},
    {"code128b", EncodeWith<Code128BEncoder>, Notation::Module, "Code128", u"Hello~123",
     "Hello~123", u"Hello~123"},
    {"code128b_fnc1", EncodeWith<Code128BEncoder>, Notation::Module, "Code128", u"ab\u0080cd",
     "ab\x1d"
     "cd"},
    {"code128c_even", EncodeWith<Code128CEncoder>, Notation::Module, "Code128", u"123456",
     "123456"},
    {"code128c_odd", EncodeWith<Code128CEncoder>, Notation::Module, "Code128", u"12345", "12345"},
    {"code128c_letters", EncodeWith<Code128CEncoder>, Notation::Module, "Code128",
     u"A1234b\x01"
     u"99",
     "A1234b\x01"
     "99"},
    // 7*3+6+5*3+4+3*3+2+1*3 = 60 -> 0
    {"ean8", EncodeWith<EAN8Encoder>, Notation::Module, "EAN8", u"1234567", "12345670",
     u"12345670"},
    // 3 * (2+4+6+8+0+2) + (1+3+5+7+9+1) = 92 -> 8
    {"ean13", EncodeWith<EAN13Encoder>, Notation::Module, "EAN13", u"123456789012", "1234567890128",
     u"1234567890128"},
    // 3 * (0+2+4+6+8+0) + (1+3+5+7+9) = 85 -> 5
    {"upca", EncodeWith<UPCAEncoder>, Notation::Module, "UPCA", u"01234567890", "012345678905",
     u"012345678905"},
    // 0123456 -> 01234500006, check 5
    {"upce_ns0_rule_5_9", EncodeWith<UPCEEncoder>, Notation::Module, "UPCE", u"0123456", "01234565",
     u"01234565"},
    // 1123456 -> 11234500006: 3 * (1+2+4+0+0+6) + (1+3+5+0+0) = 48 -> 2
    {"upce_ns1_rule_5_9", EncodeWith<UPCEEncoder>, Notation::Module, "UPCE", u"1123456", "11234562",
     u"11234562"},
    // 0654320 -> 06500000432: 3 * (0+5+0+0+4+2) + (6+0+0+0+3) = 42 -> 8
    {"upce_ns0_rule_0_2", EncodeWith<UPCEEncoder>, Notation::Module, "UPCE", u"0654320", "06543208",
     u"06543208"},
    // 0123453 -> 01230000045: 3 * (0+2+0+0+0+5) + (1+3+0+0+4) = 29 -> 1
    {"upce_ns0_rule_3", EncodeWith<UPCEEncoder>, Notation::Module, "UPCE", u"0123453", "01234531",
     u"01234531"},
    // 1987654 -> 19876000005: 3 * (1+8+6+0+0+5) + (9+7+0+0+0) = 76 -> 4
    {"upce_ns1_rule_4", EncodeWith<UPCEEncoder>, Notation::Module, "UPCE", u"1987654", "19876544",
     u"19876544"},
    // 1*3+2+3*3+4+5*3 = 33 -> 7
    {"itf_odd_count", EncodeWith<Interleaved2of5Encoder>, Notation::Element, "ITF", u"12345",
     "123457", u"123457"},
    // 3+2+9+4+15+6+21+8+27+0 = 95 -> 5; eleven digits, the last one is not encoded
    {"itf_even_count_drops_check", EncodeWith<Interleaved2of5Encoder>, Notation::Element, "ITF",
     u"1234567890", "1234567890", u"12345678905"},
    // 3 * (9+7+5+3+1+1+3) + (8+6+4+2+0+2) = 109 -> 1
    {"itf_all_digits", EncodeWith<Interleaved2of5Encoder>, Notation::Element, "ITF",
     u"9876543210123", "98765432101231", u"98765432101231"},
};

INSTANTIATE_TEST_SUITE_P(Symbologies, LinearDecode, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Every first digit selects another parity set; the check digit is 9 - d for d23456789012.
TEST(LinearDecodeTables, Ean13EveryLeadingDigit) {
    for (int d = 0; d <= 9; ++d) {
        std::u16string text = u"x23456789012";
        text[0] = static_cast<char16_t>(u'0' + d);
        Encoded e = EncodeWith<EAN13Encoder>(text);
        ASSERT_EQ(e.pattern.size(), 95u);
        std::string expected = Narrow(text) + static_cast<char>('0' + (9 - d));
        const Reading r = Read(ModulesToImage(ModulesFromModulePattern(e.pattern)), "EAN13");
        ASSERT_TRUE(r.ok) << d;
        EXPECT_EQ(r.text, expected) << d;
    }
}

// Every check digit selects another UPC-E parity set, in both number systems.
// 0 12345 d6 for d6 = 5..9 expands to 0 12345 0000 d6 with check (10 - (d6 * 3 + 27) % 10) % 10
// (3 * (0+2+4+0+0) + (1+3+5+0+0) = 27); the values 5..9 cover five checks, and the
// texts 0 1234 d5 4 (0 1234 00000 d5, 3*(0+2+4+0+0+d5) + (1+3+0+0+0) = 22 + 3 d5)
// cover the others.
TEST(LinearDecodeTables, UpceEveryParity) {
    std::vector<std::u16string> texts;
    for (char16_t d = u'5'; d <= u'9'; ++d)
        texts.push_back(std::u16string(u"012345") + d);
    for (char16_t d = u'0'; d <= u'9'; ++d)
        texts.push_back(std::u16string(u"01234") + d + u'4');
    for (const std::u16string& base : texts) {
        for (char16_t ns : {u'0', u'1'}) {
            std::u16string text = base;
            text[0] = ns;
            Encoded e = EncodeWith<UPCEEncoder>(text);
            ASSERT_EQ(e.pattern.size(), 51u);
            const Reading r = Read(ModulesToImage(ModulesFromModulePattern(e.pattern)), "UPCE");
            ASSERT_TRUE(r.ok) << Narrow(text);
            EXPECT_EQ(r.text, Narrow(e.text));
            EXPECT_EQ(r.text.substr(0, 7), Narrow(text));
        }
    }
}

// The full-ASCII tables over code points 0-127, read in blocks of 32.
TEST(LinearDecodeTables, Code39ExtendedAllAscii) {
    for (int block = 0; block < 4; ++block) {
        std::u16string text;
        std::string expected;
        for (int c = block * 32; c < block * 32 + 32; ++c) {
            text += static_cast<char16_t>(c);
            expected += static_cast<char>(c);
        }
        Encoded e = EncodeWith<Code39ExtEncoder>(text);
        const Reading r =
            Read(ModulesToImage(ModulesFromElementPattern(e.pattern)), "Code39", true, true);
        ASSERT_TRUE(r.ok) << block;
        EXPECT_EQ(r.text, expected) << block;
        EXPECT_EQ(e.text.size(), 33u);
        EXPECT_EQ(e.text.substr(0, 32), text);
    }
}

TEST(LinearDecodeTables, Code93ExtendedAllAscii) {
    for (int block = 0; block < 4; ++block) {
        std::u16string text;
        std::string expected;
        for (int c = block * 32; c < block * 32 + 32; ++c) {
            text += static_cast<char16_t>(c);
            expected += static_cast<char>(c);
        }
        Encoded e = EncodeWith<Code93ExtEncoder>(text);
        const Reading r = Read(ModulesToImage(ModulesFromModulePattern(e.pattern)), "Code93");
        ASSERT_TRUE(r.ok) << block;
        EXPECT_EQ(r.text, expected) << block;
        EXPECT_EQ(e.text, text);
    }
}

// Code 128 set A and B over every code point each set holds.
TEST(LinearDecodeTables, Code128FixedSetsAllValues) {
    std::u16string a, b;
    std::string expectedA, expectedB;
    for (int c = 0; c < 96; ++c) {
        a += static_cast<char16_t>(c);
        expectedA += static_cast<char>(c);
    }
    for (int c = 32; c < 128; ++c) {
        b += static_cast<char16_t>(c);
        expectedB += static_cast<char>(c);
    }
    for (int half = 0; half < 2; ++half) {
        const Encoded ea = EncodeWith<Code128AEncoder>(a.substr(half * 48, 48));
        const Reading ra = Read(ModulesToImage(ModulesFromModulePattern(ea.pattern)), "Code128");
        ASSERT_TRUE(ra.ok);
        EXPECT_EQ(ra.text, expectedA.substr(half * 48, 48));
        const Encoded eb = EncodeWith<Code128BEncoder>(b.substr(half * 48, 48));
        const Reading rb = Read(ModulesToImage(ModulesFromModulePattern(eb.pattern)), "Code128");
        ASSERT_TRUE(rb.ok);
        EXPECT_EQ(rb.text, expectedB.substr(half * 48, 48));
    }
    // Set C: every pair value 00-99.
    std::u16string pairs;
    for (int v = 0; v < 100; ++v) {
        pairs += static_cast<char16_t>(u'0' + v / 10);
        pairs += static_cast<char16_t>(u'0' + v % 10);
    }
    const Encoded ec = EncodeWith<Code128CEncoder>(pairs);
    EXPECT_EQ(ec.pattern.size(), 11u * 102 + 13);
    const Reading rc = Read(ModulesToImage(ModulesFromModulePattern(ec.pattern)), "Code128");
    ASSERT_TRUE(rc.ok);
    EXPECT_EQ(rc.text, Narrow(pairs));
}

} // namespace
