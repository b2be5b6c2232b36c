// Encoder rules beside the symbology standards: check characters, text rewriting, set
// switching, lengths, and the exact refusal messages.
#include "barcode/LinearCodes.h"
#include "tests/barcode/LinearTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <random>

using namespace vantrix::LinearCodes;
using namespace lineartest;

namespace {

template <class Encoder> std::u16string EncodeWith(std::u16string& text, bool addCheck) {
    Encoder encoder;
    std::u16string pattern;
    encoder.Encode(text, pattern, addCheck);
    return pattern;
}

// The front end's call: check characters always added.
template <class Encoder> std::u16string Enc(std::u16string& text) {
    return EncodeWith<Encoder>(text, true);
}

// ---- Codabar, Code 39, Code 93 -------------------------------------------------------------

TEST(LinearRules, CodabarStartStopAndPlus) {
    std::u16string text = u"+";
    const std::u16string p = Enc<CodabarEncoder>(text);
    EXPECT_EQ(text, u"+"); // no check character
    // start A, gap, '+', gap, stop B
    EXPECT_EQ(p, u"0011010"
                 u"0"
                 u"0010101"
                 u"0"
                 u"0101001");
    EXPECT_EQ(std::count(p.begin() + 8, p.begin() + 15, u'1'), 3); // '+' has three wide elements
}

TEST(LinearRules, Code39Abc) {
    std::u16string text = u"ABC";
    const std::u16string p = Enc<Code39Encoder>(text);
    EXPECT_EQ(text, u"ABCX"); // (10 + 11 + 12) mod 43 = 33
    EXPECT_EQ(p.size(), 59u); // six characters of nine elements and five gaps
    EXPECT_EQ(p.substr(0, 9), u"010010100");
    EXPECT_EQ(p.substr(50), u"010010100");
}

TEST(LinearRules, Code39ExtendedAppendsCheckOfMappedText) {
    std::u16string text = u"a";
    Enc<Code39ExtEncoder>(text);
    EXPECT_EQ(text, u"a8"); // "+A": 41 + 10 = 51 mod 43 = 8
    std::u16string plain = u"+A";
    const std::u16string viaPlain = Enc<Code39Encoder>(plain);
    std::u16string ext = u"a";
    EXPECT_EQ(Enc<Code39ExtEncoder>(ext), viaPlain);
}

TEST(LinearRules, Code93ValuesAndExtendedMapping) {
    EXPECT_EQ(Code93CharValue(u'%'), 42);
    EXPECT_EQ(Code93CharValue(u'\u00B9'), 43);
    EXPECT_EQ(Code93CharValue(u'\u00B2'), 44);
    EXPECT_EQ(Code93CharValue(u'\u00B3'), 45);
    EXPECT_EQ(Code93CharValue(u'\u00A3'), 46);
    EXPECT_EQ(Code93ValueChar(46), u'\u00A3');
    EXPECT_EQ(Code93ValueChar(10), u'A');
    EXPECT_EQ(MapCode93Extended(u"a"), u"\u00A3A");
    EXPECT_EQ(MapCode93Extended(std::u16string(1, u'\0')), u"\u00B2U");
    EXPECT_EQ(MapCode93Extended(u"\u00B9\u00B2\u00B3\u00A3"), u"\u00B9\u00B2\u00B3\u00A3");
    EXPECT_EQ(MapCode93Extended(u"A-1 ."), u"A-1 .");

    std::u16string text = u"a";
    std::u16string shifted = u"\u00A3A";
    EXPECT_EQ(Enc<Code93ExtEncoder>(text), Enc<Code93Encoder>(shifted));
    EXPECT_EQ(text, u"a"); // the caller's text is left as it was
}

TEST(LinearRules, Code39CharValues) {
    EXPECT_EQ(Code39CharValue(u'0'), 0);
    EXPECT_EQ(Code39CharValue(u'Z'), 35);
    EXPECT_EQ(Code39CharValue(u' '), 38);
    EXPECT_EQ(Code39CharValue(u'%'), 42);
}

// ---- Code 128 symbol sequences --------------------------------------------------------------

// Symbols of the standard's table that mark the set structure; "" matches any symbol.
const std::u16string kStartA = u"11010000100";
const std::u16string kStartB = u"11010010000";
const std::u16string kStartC = u"11010011100";
const std::u16string kToC = u"10111011110";
const std::u16string kToB = u"10111101110";
const std::u16string kToA = u"11101011110";
const std::u16string kFnc1 = u"11110101110";
const std::u16string kAny;

struct SequenceCase {
    const char* name;
    std::function<std::u16string(std::u16string&)> encode;
    std::u16string text;
    std::vector<std::u16string> symbols; // start .. last data symbol, without check and stop
};

class Code128Sequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(Code128Sequence, SymbolsAndSwitches) {
    const SequenceCase& c = GetParam();
    std::u16string text = c.text;
    const std::u16string p = c.encode(text);
    ASSERT_EQ(p.size(), 11 * (c.symbols.size() + 1) + 13) << c.name;
    for (std::size_t k = 0; k < c.symbols.size(); ++k)
        if (!c.symbols[k].empty()) {
            EXPECT_EQ(p.substr(11 * k, 11), c.symbols[k]) << c.name << " symbol " << k;
        }
    EXPECT_EQ(p.substr(p.size() - 13), u"1100011101011");
}

const std::u16string kMarkFnc1(1, kCode128Fnc1Mark);

const SequenceCase kSequences[] = {
    {"pair", Enc<Code128Encoder>, u"12", {kStartC, kAny}},
    {"single_digit", Enc<Code128Encoder>, u"1", {kStartB, kAny}},
    {"four_digits_switch_to_c",
     Enc<Code128Encoder>,
     u"AB1234",
     {kStartB, kAny, kAny, kToC, kAny, kAny}},
    {"three_digits_stay_in_b", Enc<Code128Encoder>, u"A123", {kStartB, kAny, kAny, kAny, kAny}},
    {"odd_digits_leave_c", Enc<Code128Encoder>, u"12345", {kStartC, kAny, kAny, kToB, kAny}},
    {"control_starts_a",
     Enc<Code128Encoder>,
     u"\x01"
     u"A",
     {kStartA, kAny, kAny}},
    {"lower_case_leaves_a",
     Enc<Code128Encoder>,
     u"\x01"
     u"a",
     {kStartA, kAny, kToB, kAny}},
    {"control_leaves_b", Enc<Code128Encoder>, u"a\x01", {kStartB, kAny, kToA, kAny}},
    {"four_digits_from_a",
     Enc<Code128Encoder>,
     u"\x01"
     u"1234",
     {kStartA, kAny, kToC, kAny, kAny}},
    {"fnc1_in_a_goes_to_b", Enc<Code128Encoder>, u"\x01" + kMarkFnc1, {kStartA, kAny, kToB, kFnc1}},
    {"fnc1_in_b", Enc<Code128Encoder>, u"AB" + kMarkFnc1, {kStartB, kAny, kAny, kFnc1}},
    {"fnc1_stays_in_c",
     Enc<Code128Encoder>,
     u"12" + kMarkFnc1 + u"34",
     {kStartC, kAny, kFnc1, kAny}},
    {"fnc1_first", Enc<Code128Encoder>, kMarkFnc1 + u"12", {kStartB, kFnc1, kAny, kAny}},
    {"brackets_not_encoded", Enc<Code128Encoder>, u"\uFF0801\uFF0912", {kStartC, kAny, kAny}},
    {"set_a_only", Enc<Code128AEncoder>, u"AB", {kStartA, kAny, kAny}},
    {"set_a_fnc1", Enc<Code128AEncoder>, u"A\u0080", {kStartA, kAny, kFnc1}},
    {"set_b_only", Enc<Code128BEncoder>, u"12", {kStartB, kAny, kAny}},
    {"set_b_fnc1",
     Enc<Code128BEncoder>,
     u"\u0080"
     u"a",
     {kStartB, kFnc1, kAny}},
    {"c_eager_odd", Enc<Code128CEncoder>, u"12345", {kStartC, kAny, kAny, kToB, kAny}},
    {"c_eager_pair_after_letter", Enc<Code128CEncoder>, u"A12", {kStartB, kAny, kToC, kAny}},
    {"c_eager_back_to_b", Enc<Code128CEncoder>, u"12A34", {kStartC, kAny, kToB, kAny, kToC, kAny}},
    {"c_to_a", Enc<Code128CEncoder>, u"12\x01", {kStartC, kAny, kToA, kAny}},
    {"c_control_start",
     Enc<Code128CEncoder>,
     u"\x01"
     u"12",
     {kStartA, kAny, kToC, kAny}},
};

INSTANTIATE_TEST_SUITE_P(Sets, Code128Sequence, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearRules, Code128DisplayText) {
    std::u16string text = u"\uFF0801\uFF09" + kMarkFnc1 + u"123";
    Enc<Code128Encoder>(text);
    EXPECT_EQ(text, u"(01)123");
    std::u16string fixed = u"AB\u0080";
    Enc<Code128AEncoder>(fixed);
    EXPECT_EQ(fixed, u"AB\u0080"); // the fixed-set encoders leave the text alone
}

TEST(LinearRules, Code128SetValues) {
    Code128Encoder e;
    EXPECT_EQ(e.IsInSetA(0), 64);
    EXPECT_EQ(e.IsInSetA(31), 95);
    EXPECT_EQ(e.IsInSetA(u' '), 0);
    EXPECT_EQ(e.IsInSetA(95), 63);
    EXPECT_EQ(e.IsInSetA(kCode128Fnc1Mark), 102);
    EXPECT_EQ(e.IsInSetB(u' '), 0);
    EXPECT_EQ(e.IsInSetB(127), 95);
    EXPECT_EQ(e.IsInSetB(kCode128Fnc1Mark), 102);
}

// ---- EAN / UPC ------------------------------------------------------------------------------

TEST(LinearRules, EanUpcLengthsAndGuards) {
    struct Case {
        std::function<std::u16string(std::u16string&)> encode;
        std::u16string text;
        std::u16string expectedText;
        std::size_t modules;
        std::u16string centre; // centre guard
        std::size_t centreAt;
        std::u16string end;
    } cases[] = {
        {Enc<EAN8Encoder>, u"1234567", u"12345670", 67, u"01010", 31, u"101"},
        {Enc<EAN13Encoder>, u"123456789012", u"1234567890128", 95, u"01010", 45, u"101"},
        {Enc<UPCAEncoder>, u"01234567890", u"012345678905", 95, u"01010", 45, u"101"},
        {Enc<UPCEEncoder>, u"0123456", u"01234565", 51, u"", 0, u"010101"},
    };
    for (Case& c : cases) {
        std::u16string text = c.text;
        const std::u16string p = c.encode(text);
        EXPECT_EQ(text, c.expectedText);
        ASSERT_EQ(p.size(), c.modules);
        EXPECT_EQ(p.substr(0, 3), u"101");
        EXPECT_EQ(p.substr(p.size() - c.end.size()), c.end);
        if (!c.centre.empty()) {
            EXPECT_EQ(p.substr(c.centreAt, 5), c.centre);
        }
    }
}

TEST(LinearRules, EanWithoutCheckUsesGivenDigits) {
    std::u16string withCheck = u"1234567";
    std::u16string given = u"12345670";
    EXPECT_EQ(Enc<EAN8Encoder>(withCheck), EncodeWith<EAN8Encoder>(given, false));
    EXPECT_EQ(given, u"12345670");
}

TEST(LinearRules, PatternHelpers) {
    std::u16string p = u"x";
    AppendInvertedPattern(p, u"1110010");
    EXPECT_EQ(p, u"x0001101");
    p.clear();
    AppendReversedPattern(p, u"1110010");
    EXPECT_EQ(p, u"0100111");
}

TEST(LinearRules, UpceExpansion) {
    struct Case {
        std::u16string upce;
        std::u16string upca;
    } cases[] = {
        {u"0123456", u"01234500006"}, // 5-9: manufacturer 12345, product 0000d
        {u"0654320", u"06500000432"}, // 0-2: manufacturer d1 d2 d6 00, product 00 d3 d4 d5
        {u"0654321", u"06510000432"},   {u"0654322", u"06520000432"},
        {u"0123453", u"01230000045"},   // 3: manufacturer d1 d2 d3 00, product 000 d4 d5
        {u"1987654", u"19876000005"},   // 4: manufacturer d1-d4 0, product 0000 d5
        {u"01234565", u"012345000065"}, // an eighth character is kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandUPCEToUPCA(c.upce), c.upca) << Narrow(c.upce);
    UPCEEncoder e;
    std::u16string check;
    e.CalcCheckDigit(u"0123456", check);
    EXPECT_EQ(check, u"5");
}

TEST(LinearRules, SubstringToInt) {
    EXPECT_EQ(SubstringToInt(u"AB1234", 2, 2), 12);
    EXPECT_EQ(SubstringToInt(u"AB1234", 4, 2), 34);
    EXPECT_EQ(SubstringToInt(u"07", 0, 2), 7);
    EXPECT_EQ(SubstringToInt(u"1x", 0, 2), 1);
    EXPECT_EQ(SubstringToInt(u"x1", 0, 2), 0);
    EXPECT_EQ(SubstringToInt(u" -42", 0, 4), -42);
    EXPECT_EQ(SubstringToInt(u"12", 1, 49), 2); // stops at the end of the text
    EXPECT_EQ(SubstringToInt(u"12", 5, 2), 0);  // index past the end
    EXPECT_EQ(SubstringToInt(std::u16string(60, u'9'), 0, 60), 2147483647);
}

// ---- 2 of 5, MSI, PostNet -------------------------------------------------------------------

TEST(LinearRules, Interleaved2of5OddAndEvenCounts) {
    std::u16string odd = u"12345";
    const std::u16string p5 = Enc<Interleaved2of5Encoder>(odd);
    EXPECT_EQ(odd, u"123457");
    EXPECT_EQ(p5.size(), 4u + 3 * 10 + 3); // three pairs
    std::u16string even = u"1234";
    const std::u16string p4 = Enc<Interleaved2of5Encoder>(even);
    EXPECT_EQ(even, u"12342");             // 3 + 2 + 9 + 4 = 18 -> 2, counted from the left
    EXPECT_EQ(p4.size(), 4u + 2 * 10 + 3); // the check digit is not encoded
    std::u16string plain = u"1234";
    EXPECT_EQ(EncodeWith<Interleaved2of5Encoder>(plain, false), p4);
    EXPECT_EQ(p4.substr(0, 4), u"0000");
    EXPECT_EQ(p4.substr(p4.size() - 3), u"100");
}

TEST(LinearRules, MsiAndPostNetChecks) {
    std::u16string msi = u"1234";
    Enc<MSIPlesseyEncoder>(msi);
    EXPECT_EQ(msi, u"12344");
    std::u16string zip = u"12345";
    const std::u16string bars = Enc<PostNetEncoder>(zip);
    EXPECT_EQ(bars.size(), 32u); // 6 digits: 30 bars and two frame bars
}

// ---- Refusals -------------------------------------------------------------------------------

struct RefusalCase {
    const char* name;
    std::function<std::u16string(std::u16string&, bool)> encode;
    std::u16string text;
    bool addCheck;
    std::u16string message;
};

class LinearRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(LinearRefusal, ThrowsTheExactMessage) {
    const RefusalCase& c = GetParam();
    std::u16string text = c.text;
    try {
        c.encode(text, c.addCheck);
        ADD_FAILURE() << c.name << ": accepted";
    } catch (const EncodeError& e) {
        EXPECT_EQ(e.message(), c.message) << c.name;
        EXPECT_EQ(std::string(e.what()), Narrow(c.message));
    }
}

const RefusalCase kRefusals[] = {
    {"codabar_letter", EncodeWith<CodabarEncoder>, u"12A3", true,
     u"[Codabar] The text contains not suported chars."},
    {"codabar_lower", EncodeWith<CodabarEncoder>, u"1a", true,
     u"[Codabar] The text contains not suported chars."},
    {"code11_empty", EncodeWith<Code11Encoder>, u"", true, u"[Code11] Invalid text length 0."},
    {"code11_empty_no_check", EncodeWith<Code11Encoder>, u"", false,
     u"[Code11] Invalid text length 0."},
    {"code11_letter", EncodeWith<Code11Encoder>, u"12A", true,
     u"[Code11] The text contains not suported chars."},
    {"code11_letter_no_check", EncodeWith<Code11Encoder>, u"12A", false,
     u"[Code11] The text contains not suported chars."},
    {"code39_empty", EncodeWith<Code39Encoder>, u"", true, u"[Code39] Invalid text length 0."},
    {"code39_lower", EncodeWith<Code39Encoder>, u"abc", true,
     u"[Code39] The text contains unsuported chars."},
    {"code39_star", EncodeWith<Code39Encoder>, u"A*B", false,
     u"[Code39] The text contains unsuported chars."},
    {"code39ext_empty", EncodeWith<Code39ExtEncoder>, u"", true,
     u"[Code39] Invalid text length 0."},
    {"code39ext_128", EncodeWith<Code39ExtEncoder>, u"A\u0080", true,
     u"[Code39] The text contains unsuported chars."},
    {"code39ext_wide", EncodeWith<Code39ExtEncoder>, u"\u4E2D", true,
     u"[Code39] The text contains unsuported chars."},
    {"code93_empty", EncodeWith<Code93Encoder>, u"", true, u"[Code93] Invalid text length 0."},
    {"code93_ampersand", EncodeWith<Code93Encoder>, u"A&B", true,
     u"[Code93] The text contains unsuported chars."},
    {"code93ext_empty", EncodeWith<Code93ExtEncoder>, u"", true,
     u"[Code93] Invalid text length 0."},
    {"code93ext_128", EncodeWith<Code93ExtEncoder>, u"\u0080", true,
     u"[Code93] The text contains unsuported chars."},
    {"code93ext_latin1", EncodeWith<Code93ExtEncoder>, u"\u00E9", true,
     u"[Code93] The text contains unsuported chars."},
    {"code128_empty", EncodeWith<Code128Encoder>, u"", true, u"[Code128] Invalid text length 0."},
    {"code128_only_brackets", EncodeWith<Code128Encoder>, u"\uFF08\uFF09", true,
     u"[Code128] Invalid text length 0."},
    {"code128_latin1", EncodeWith<Code128Encoder>, u"\u00E9", true,
     u"[Code128B] The text contains not suported chars."},
    {"code128_latin1_from_a", EncodeWith<Code128Encoder>, u"\x01\u00E9", true,
     u"[Code128B] The text contains not suported chars."},
    {"code128_surrogate_from_c", EncodeWith<Code128Encoder>, u"12\xD83D", true,
     u"[Code128B] The text contains not suported chars."},
    {"code128a_empty", EncodeWith<Code128AEncoder>, u"", true, u"[Code128A] Invalid text length."},
    {"code128a_lower", EncodeWith<Code128AEncoder>, u"Ab", true,
     u"[Code128A] The text contains not suported chars."},
    {"code128a_fullwidth_colon", EncodeWith<Code128AEncoder>, u"A\uFF1A", true,
     u"[Code128A] The text contains not suported chars."},
    {"code128b_empty", EncodeWith<Code128BEncoder>, u"", true, u"[Code128B] Invalid text length."},
    {"code128b_control", EncodeWith<Code128BEncoder>, u"A\x01", true,
     u"[Code128B] The text contains not suported chars."},
    {"code128c_empty", EncodeWith<Code128CEncoder>, u"", true, u"[Code128] Invalid text length 0."},
    {"code128c_latin1", EncodeWith<Code128CEncoder>, u"12\u00E9", true,
     u"[Code128B] The text contains not suported chars."},
    {"ean8_short", EncodeWith<EAN8Encoder>, u"123456", true,
     u"[EAN8] Invalid text length not equal 7."},
    {"ean8_eight_with_check", EncodeWith<EAN8Encoder>, u"12345670", true,
     u"[EAN8] Invalid text length not equal 7."},
    {"ean8_seven_no_check", EncodeWith<EAN8Encoder>, u"1234567", false,
     u"[EAN8] Invalid text length not equal 8."},
    {"ean8_letter_in_check", EncodeWith<EAN8Encoder>, u"123456A", true, u"Invalid number"},
    {"ean8_letter_in_pattern", EncodeWith<EAN8Encoder>, u"1234567A", false,
     u"[EAN8] Only numbers suported."},
    {"ean13_short", EncodeWith<EAN13Encoder>, u"12345", true, u"[EAN13] Invalid text length ."},
    {"ean13_thirteen_with_check", EncodeWith<EAN13Encoder>, u"1234567890128", true,
     u"[EAN13] Invalid text length ."},
    {"ean13_twelve_no_check", EncodeWith<EAN13Encoder>, u"123456789012", false,
     u"[EAN13] Invalid text length ."},
    {"ean13_letter_in_check", EncodeWith<EAN13Encoder>, u"12345678901X", true, u"Invalid number"},
    {"ean13_letter_in_pattern", EncodeWith<EAN13Encoder>, u"X234567890128", false,
     u"[EAN13] Only numbers suported."},
    {"upca_short", EncodeWith<UPCAEncoder>, u"0123456789", true, u"[UPCA] Invalid text length."},
    {"upca_eleven_no_check", EncodeWith<UPCAEncoder>, u"01234567890", false,
     u"[UPCA] Invalid text length."},
    {"upca_letter_in_check", EncodeWith<UPCAEncoder>, u"0123456789A", true, u"Invalid number"},
    {"upca_letter_in_pattern", EncodeWith<UPCAEncoder>, u"01234567890A", false,
     u"[UPCA] Only numbers suported."},
    {"upce_short", EncodeWith<UPCEEncoder>, u"012345", true, u"[UPCE] Invalid text length ."},
    {"upce_eight_with_check", EncodeWith<UPCEEncoder>, u"01234565", true,
     u"[UPCE] Invalid text length ."},
    {"upce_seven_no_check", EncodeWith<UPCEEncoder>, u"0123456", false,
     u"[UPCE] Invalid text length ."},
    {"upce_last_digit_letter", EncodeWith<UPCEEncoder>, u"012345X", true, u"[UPCE] Invalid char."},
    {"upce_letter_in_check", EncodeWith<UPCEEncoder>, u"0A23456", true, u"Invalid number"},
    {"upce_number_system_letter", EncodeWith<UPCEEncoder>, u"X1234565", false,
     u"[UPCE] O padrao suporta apenas numeros."},
    {"upce_check_letter", EncodeWith<UPCEEncoder>, u"0123456X", false,
     u"[UPCE] O padrao suporta apenas numeros."},
    {"upce_digit_letter", EncodeWith<UPCEEncoder>, u"01A34565", false,
     u"[UPCE] O padrao suporta apenas numeros."},
    // Only number systems 0 and 1 have a UPC-E parity; others would misread.
    {"upce_number_system_2", EncodeWith<UPCEEncoder>, u"2123456", true,
     u"[UPCE] O padrao suporta apenas numeros."},
    {"upce_number_system_9", EncodeWith<UPCEEncoder>, u"9123456", true,
     u"[UPCE] O padrao suporta apenas numeros."},
    {"upce_number_system_5_no_check", EncodeWith<UPCEEncoder>, u"51234565", false,
     u"[UPCE] O padrao suporta apenas numeros."},
    {"std25_empty", EncodeWith<Standard2of5Encoder>, u"", true,
     u"[Standard2of5] Invalid text length 0."},
    {"std25_letter_in_check", EncodeWith<Standard2of5Encoder>, u"12A", true, u"Invalid number"},
    {"std25_letter", EncodeWith<Standard2of5Encoder>, u"12A", false,
     u"[Standard2of5] Only numbers suported."},
    {"itf_empty", EncodeWith<Interleaved2of5Encoder>, u"", true,
     u"[Interleaved2of5] Invalid text length 0."},
    {"itf_letter_in_check", EncodeWith<Interleaved2of5Encoder>, u"12A", true, u"Invalid number"},
    {"itf_letter", EncodeWith<Interleaved2of5Encoder>, u"12A4", false,
     u"[Interleaved2of5] Only numbers suported."},
    {"itf_dropped_letter", EncodeWith<Interleaved2of5Encoder>, u"12A", false,
     u"[Interleaved2of5] Only numbers suported."},
    {"msi_empty", EncodeWith<MSIPlesseyEncoder>, u"", true, u"[MSIPlessey] Invalid text length ."},
    {"msi_letter_in_check", EncodeWith<MSIPlesseyEncoder>, u"12A", true, u"Invalid number"},
    {"msi_letter", EncodeWith<MSIPlesseyEncoder>, u"12A", false,
     u"[MSIPlessey] Only numbers suported."},
    {"postnet_empty", EncodeWith<PostNetEncoder>, u"", true,
     u"[PostNet] Tamanho de texto invalido 0."},
    {"postnet_dash", EncodeWith<PostNetEncoder>, u"12345-6789", true,
     u"[PostNet] O padrao suporta apenas numeros."},
    {"postnet_dash_no_check", EncodeWith<PostNetEncoder>, u"12345-6789", false,
     u"[PostNet] O padrao suporta apenas numeros."},
};

INSTANTIATE_TEST_SUITE_P(Messages, LinearRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinearRules, HelperRefusals) {
    EXPECT_THROW(Code39CharValue(u'a'), EncodeError);
    EXPECT_THROW(Code93CharValue(u'&'), EncodeError);
    EXPECT_THROW(Code93ValueChar(47), EncodeError);
    EXPECT_THROW(Code93ValueChar(-1), EncodeError);
    Code128Encoder e;
    EXPECT_THROW(e.IsInSetA(96), EncodeError);
    EXPECT_THROW(e.IsInSetB(31), EncodeError);
    try {
        ExpandUPCEToUPCA(u"012345");
        ADD_FAILURE();
    } catch (const EncodeError& err) {
        EXPECT_EQ(err.message(), u"[UPCE] Invalid text length.");
    }
    try {
        ExpandUPCEToUPCA(u"012345X");
        ADD_FAILURE();
    } catch (const EncodeError& err) {
        EXPECT_EQ(err.message(), u"[UPCE] Invalid char.");
    }
}

// Arbitrary texts (any UTF-16 unit, any length) either encode or throw EncodeError; nothing
// else leaves an encoder and nothing is read past a table (the sanitizer build checks that).
TEST(LinearRules, ArbitraryTextsOnlyRefuse) {
    const std::vector<std::function<std::u16string(std::u16string&, bool)>> encoders = {
        EncodeWith<CodabarEncoder>,
        EncodeWith<Code11Encoder>,
        EncodeWith<Code39Encoder>,
        EncodeWith<Code39ExtEncoder>,
        EncodeWith<Code93Encoder>,
        EncodeWith<Code93ExtEncoder>,
        EncodeWith<Code128Encoder>,
        EncodeWith<Code128AEncoder>,
        EncodeWith<Code128BEncoder>,
        EncodeWith<Code128CEncoder>,
        EncodeWith<EAN8Encoder>,
        EncodeWith<EAN13Encoder>,
        EncodeWith<UPCAEncoder>,
        EncodeWith<UPCEEncoder>,
        EncodeWith<Interleaved2of5Encoder>,
        EncodeWith<Standard2of5Encoder>,
        EncodeWith<MSIPlesseyEncoder>,
        EncodeWith<PostNetEncoder>,
    };
    const std::u16string alphabet = u"0123456789AZaz-$:/.+% *\x01\x1f\x7f\u0080\u00A3\u00B9"
                                    u"\u00E9\uFF08\uFF09\uFF1A\xD83D\uFFFF";
    std::mt19937 rng(20261213);
    for (int round = 0; round < 400; ++round) {
        const std::size_t length = rng() % 16;
        std::u16string text;
        for (std::size_t k = 0; k < length; ++k) {
            // mostly digits so that the numeric symbologies get past their first checks
            text += rng() % 2 ? static_cast<char16_t>(u'0' + rng() % 10)
                              : alphabet[rng() % alphabet.size()];
        }
        for (const auto& encode : encoders)
            for (bool addCheck : {true, false}) {
                std::u16string t = text;
                try {
                    const std::u16string p = encode(t, addCheck);
                    EXPECT_FALSE(p.empty());
                    EXPECT_EQ(p.find_first_not_of(u"01"), std::u16string::npos);
                } catch (const EncodeError&) {
                } catch (...) {
                    ADD_FAILURE() << "unexpected exception for " << Narrow(text);
                }
            }
    }
}

} // namespace
