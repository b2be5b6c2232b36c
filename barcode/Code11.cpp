#include "barcode/LinearCodes.h"

namespace vantrix::LinearCodes {

namespace {

constexpr std::u16string_view kUnsupported = u"[Code11] The text contains not suported chars.";

int Code11Value(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c == u'-')
        return 10;
    throw EncodeError(kUnsupported);
}

// Module patterns: three bars and two spaces, narrow 1 module, wide 2.
constexpr std::u16string_view kCode11Patterns[11] = {
    u"101011",  // 0 nnnnw
    u"1101011", // 1 wnnnw
    u"1001011", // 2 nwnnw
    u"1100101", // 3 wwnnn
    u"1011011", // 4 nnwnw
    u"1101101", // 5 wnwnn
    u"1001101", // 6 nwwnn
    u"1010011", // 7 nnnww
    u"1101001", // 8 wnnwn
    u"110101",  // 9 wnnnn
    u"101101",  // - nnwnn
};

// Weighted sum, weights 1..10 from the rightmost character, modulo 11.
int Code11Check(const std::u16string& text) {
    int sum = 0;
    int weight = 1;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum = (sum + Code11Value(*it) * weight) % 11;
        weight = weight == 10 ? 1 : weight + 1;
    }
    return sum;
}

char16_t Code11Char(int value) {
    return value == 10 ? u'-' : static_cast<char16_t>(u'0' + value);
}

} // namespace

Code11Encoder::Code11Encoder() : gap_(u"0"), startStop_(u"1011001") {}

void Code11Encoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    std::u16string withC = text;
    withC += Code11Char(Code11Check(text));
    check.clear();
    check += withC.back();
    if (text.size() >= 9)
        check += Code11Char(Code11Check(withC));
}

void Code11Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    // An empty text is refused before the check characters would make it non-empty.
    if (text.empty())
        throw EncodeError(u"[Code11] Invalid text length 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += startStop_;
    pattern += gap_;
    for (char16_t c : text) {
        pattern += kCode11Patterns[Code11Value(c)];
        pattern += gap_;
    }
    pattern += startStop_;
}

} // namespace vantrix::LinearCodes
