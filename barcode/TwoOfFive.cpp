#include "barcode/LinearCodes.h"

#include <array>
#include <utility>

namespace vantrix::LinearCodes {

namespace {

// Five wide/narrow flags per digit, two of them wide.
constexpr std::array<std::u16string_view, 10> kTwoOfFive = {
    u"00110", u"10001", u"01001", u"11000", u"00101",
    u"10100", u"01100", u"00011", u"10010", u"01010",
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

Standard2of5Encoder::Standard2of5Encoder() : Standard2of5Encoder(u"101000", u"10001") {}

Standard2of5Encoder::Standard2of5Encoder(std::u16string start, std::u16string stop)
    : start_(std::move(start)), stop_(std::move(stop)) {}

void Standard2of5Encoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    int sum = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsDigit(text[i]))
            throw EncodeError(u"Invalid number");
        sum += (text[i] - u'0') * (i % 2 == 0 ? 3 : 1);
    }
    check.assign(1, static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

void Standard2of5Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[Standard2of5] Invalid text length 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += start_;
    for (char16_t c : text) {
        if (!IsDigit(c))
            throw EncodeError(u"[Standard2of5] Only numbers suported.");
        for (char16_t flag : kTwoOfFive[c - u'0']) {
            pattern += flag;
            pattern += u'0';
        }
    }
    pattern += stop_;
}

Interleaved2of5Encoder::Interleaved2of5Encoder() : Standard2of5Encoder(u"0000", u"100") {}

void Interleaved2of5Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[Interleaved2of5] Invalid text length 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    for (char16_t c : text)
        if (!IsDigit(c))
            throw EncodeError(u"[Interleaved2of5] Only numbers suported.");
    pattern.clear();
    pattern += start_;
    // Pairs only: with an odd count the last digit is left out.
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        const std::u16string_view bars = kTwoOfFive[text[i] - u'0'];
        const std::u16string_view spaces = kTwoOfFive[text[i + 1] - u'0'];
        for (std::size_t k = 0; k < 5; ++k) {
            pattern += bars[k];
            pattern += spaces[k];
        }
    }
    pattern += stop_;
}

} // namespace vantrix::LinearCodes
