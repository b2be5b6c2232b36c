#include "barcode/LinearCodes.h"

#include <array>

namespace vantrix::LinearCodes {

namespace {

constexpr std::u16string_view kUnsupported = u"[Code93] The text contains unsuported chars.";

// Shift characters ($) (%) (/) (+) as written in texts.
constexpr char16_t kShiftDollar = u'\u00B9';
constexpr char16_t kShiftPercent = u'\u00B2';
constexpr char16_t kShiftSlash = u'\u00B3';
constexpr char16_t kShiftPlus = u'\u00A3';

// Characters by value 0-46.
constexpr std::u16string_view kCode93Chars =
    u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%\u00B9\u00B2\u00B3\u00A3";

// Nine modules (three bars, three spaces); indexed by value.
constexpr std::array<std::u16string_view, 47> kCode93Patterns = {
    u"100010100", u"101001000", u"101000100", u"101000010", u"100101000", // 0-4
    u"100100100", u"100100010", u"101010000", u"100010010", u"100001010", // 5-9
    u"110101000", u"110100100", u"110100010", u"110010100", u"110010010", // A-E
    u"110001010", u"101101000", u"101100100", u"101100010", u"100110100", // F-J
    u"100011010", u"101011000", u"101001100", u"101000110", u"100101100", // K-O
    u"100010110", u"110110100", u"110110010", u"110101100", u"110100110", // P-T
    u"110010110", u"110011010", u"101101100", u"101100110", u"100110110", // U-Y
    u"100111010", u"100101110", u"111010100", u"111010010", u"111001010", // Z - . sp $
    u"101101110", u"101110110", u"110101110", u"100100110", u"111011010", // / + % ($) (%)
    u"111010110", u"100110010",                                           // (/) (+)
};

// Full ASCII for code points 0-127: a shift character (or 0) and a Code 93 character.
struct ExtEntry {
    char16_t shift;
    char16_t ch;
};

constexpr std::array<ExtEntry, 128> MakeCode93Ascii() {
    std::array<ExtEntry, 128> t{};
    t[0] = {kShiftPercent, u'U'};
    for (int c = 1; c <= 26; ++c)
        t[c] = {kShiftDollar, static_cast<char16_t>(u'A' + c - 1)};
    for (int c = 27; c <= 31; ++c)
        t[c] = {kShiftPercent, static_cast<char16_t>(u'A' + c - 27)};
    t[32] = {0, u' '};
    for (int c = 33; c <= 44; ++c)
        t[c] = {kShiftSlash, static_cast<char16_t>(u'A' + c - 33)};
    t[45] = {0, u'-'};
    t[46] = {0, u'.'};
    t[47] = {kShiftSlash, u'O'};
    for (int c = 48; c <= 57; ++c)
        t[c] = {0, static_cast<char16_t>(c)};
    t[58] = {kShiftSlash, u'Z'};
    for (int c = 59; c <= 63; ++c)
        t[c] = {kShiftPercent, static_cast<char16_t>(u'F' + c - 59)};
    t[64] = {kShiftPercent, u'V'};
    for (int c = 65; c <= 90; ++c)
        t[c] = {0, static_cast<char16_t>(c)};
    for (int c = 91; c <= 95; ++c)
        t[c] = {kShiftPercent, static_cast<char16_t>(u'K' + c - 91)};
    t[96] = {kShiftPercent, u'W'};
    for (int c = 97; c <= 122; ++c)
        t[c] = {kShiftPlus, static_cast<char16_t>(u'A' + c - 97)};
    for (int c = 123; c <= 127; ++c)
        t[c] = {kShiftPercent, static_cast<char16_t>(u'P' + c - 123)};
    return t;
}

constexpr std::array<ExtEntry, 128> kCode93Ascii = MakeCode93Ascii();

// Weighted sum modulo 47, weights 1..maxWeight from the rightmost character.
int Code93Check(const std::u16string& text, int maxWeight) {
    int sum = 0;
    int weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum = (sum + Code93CharValue(*it) * weight) % 47;
        weight = weight == maxWeight ? 1 : weight + 1;
    }
    return sum;
}

} // namespace

int Code93CharValue(char16_t c) {
    const auto pos = kCode93Chars.find(c);
    if (pos == std::u16string_view::npos)
        throw EncodeError(kUnsupported);
    return static_cast<int>(pos);
}

char16_t Code93ValueChar(int value) {
    if (value < 0 || value >= static_cast<int>(kCode93Chars.size()))
        throw EncodeError(kUnsupported);
    return kCode93Chars[value];
}

std::u16string MapCode93Extended(const std::u16string& text) {
    std::u16string mapped;
    mapped.reserve(text.size() * 2);
    for (char16_t c : text) {
        if (c == kShiftDollar || c == kShiftPercent || c == kShiftSlash || c == kShiftPlus) {
            mapped += c;
            continue;
        }
        if (c >= kCode93Ascii.size())
            throw EncodeError(kUnsupported);
        const ExtEntry& e = kCode93Ascii[c];
        if (e.shift)
            mapped += e.shift;
        mapped += e.ch;
    }
    return mapped;
}

Code93Encoder::Code93Encoder() : startStop_(u"101011110"), termination_(u"1") {}

void Code93Encoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    std::u16string withC = text;
    withC += Code93ValueChar(Code93Check(text, 20));
    const char16_t k = Code93ValueChar(Code93Check(withC, 15));
    check.clear();
    check += withC.back();
    check += k;
}

void Code93Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[Code93] Invalid text length 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += startStop_;
    for (char16_t c : text)
        pattern += kCode93Patterns[Code93CharValue(c)];
    pattern += startStop_;
    pattern += termination_;
}

void Code93ExtEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    std::u16string mapped = MapCode93Extended(text);
    Code93Encoder::Encode(mapped, pattern, addCheck);
}

} // namespace vantrix::LinearCodes
