#include "barcode/LinearCodes.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace vantrix::LinearCodes {

namespace {

constexpr std::u16string_view kInvalidNumber = u"Invalid number";

// R code of the digits 0-9; L is its inverse and G its mirror image.
constexpr std::array<std::u16string_view, 10> kRCode = {
    u"1110010", u"1100110", u"1101100", u"1000010", u"1011100",
    u"1001110", u"1010000", u"1000100", u"1001000", u"1110100",
};

// EAN 13: parity of digits 2-7 by the first digit; 'G' is the mirrored (even) set.
constexpr std::array<std::u16string_view, 10> kEan13Parity = {
    u"LLLLLL", u"LLGLGG", u"LLGGLG", u"LLGGGL", u"LGLLGG",
    u"LGGLLG", u"LGGGLL", u"LGLGLG", u"LGLGGL", u"LGGLGL",
};

// UPC-E, number system 0: parity of the six digits by the check digit ('G' even).
constexpr std::array<std::u16string_view, 10> kUpceParity = {
    u"GGGLLL", u"GGLGLL", u"GGLLGL", u"GGLLLG", u"GLGGLL",
    u"GLLGGL", u"GLLLGG", u"GLGLGL", u"GLGLLG", u"GLLGLG",
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

int DigitOrThrow(char16_t c, std::u16string_view message) {
    if (!IsDigit(c))
        throw EncodeError(message);
    return c - u'0';
}

void AppendDigit(std::u16string& pattern, int digit, char16_t parity) {
    if (parity == u'R')
        pattern += kRCode[digit];
    else if (parity == u'G')
        AppendReversedPattern(pattern, kRCode[digit]);
    else
        AppendInvertedPattern(pattern, kRCode[digit]);
}

void AddCheckDigit(BarcodeEncoder& encoder, std::u16string& text) {
    std::u16string check;
    encoder.CalcCheckDigit(text, check);
    text += check;
}

} // namespace

void AppendInvertedPattern(std::u16string& pattern, std::u16string_view code) {
    for (char16_t c : code)
        pattern += c == u'1' ? u'0' : u'1';
}

void AppendReversedPattern(std::u16string& pattern, std::u16string_view code) {
    pattern.append(code.rbegin(), code.rend());
}

int SubstringToInt(const std::u16string& text, std::size_t index, std::size_t count) {
    if (index >= text.size() || count == 0)
        return 0;
    const std::size_t end = index + std::min<std::size_t>({count, 49, text.size() - index});
    std::size_t i = index;
    while (i < end && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r')))
        ++i;
    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - u'0');
        if (value > static_cast<int64_t>(INT_MAX) + 1)
            value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(std::min<int64_t>(value, INT_MAX));
}

std::u16string ExpandUPCEToUPCA(const std::u16string& upce) {
    if (upce.size() != 7 && upce.size() != 8)
        throw EncodeError(u"[UPCE] Invalid text length.");
    const char16_t last = upce[6];
    if (!IsDigit(last))
        throw EncodeError(u"[UPCE] Invalid char.");
    const char16_t ns = upce[0];
    const char16_t d1 = upce[1], d2 = upce[2], d3 = upce[3], d4 = upce[4], d5 = upce[5];
    std::u16string upca;
    upca.reserve(12);
    upca += ns;
    switch (last) {
    case u'0':
    case u'1':
    case u'2':
        upca += {d1, d2, last, u'0', u'0', u'0', u'0', d3, d4, d5};
        break;
    case u'3':
        upca += {d1, d2, d3, u'0', u'0', u'0', u'0', u'0', d4, d5};
        break;
    case u'4':
        upca += {d1, d2, d3, d4, u'0', u'0', u'0', u'0', u'0', d5};
        break;
    default:
        upca += {d1, d2, d3, d4, d5, u'0', u'0', u'0', u'0', last};
        break;
    }
    if (upce.size() == 8)
        upca += upce[7];
    return upca;
}

void EANEncoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    int sum = 0;
    int weight = 3;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        sum += DigitOrThrow(*it, kInvalidNumber) * weight;
        weight = 4 - weight;
    }
    check.assign(1, static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

void EAN8Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (addCheck) {
        if (text.size() != 7)
            throw EncodeError(u"[EAN8] Invalid text length not equal 7.");
        AddCheckDigit(*this, text);
    } else if (text.size() != 8) {
        throw EncodeError(u"[EAN8] Invalid text length not equal 8.");
    }
    constexpr std::u16string_view kOnlyNumbers = u"[EAN8] Only numbers suported.";
    pattern.clear();
    pattern += u"101";
    for (std::size_t k = 0; k < 4; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), u'L');
    pattern += u"01010";
    for (std::size_t k = 4; k < 8; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), u'R');
    pattern += u"101";
}

void EAN13Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.size() != (addCheck ? 12u : 13u))
        throw EncodeError(u"[EAN13] Invalid text length .");
    if (addCheck)
        AddCheckDigit(*this, text);
    constexpr std::u16string_view kOnlyNumbers = u"[EAN13] Only numbers suported.";
    const std::u16string_view parity = kEan13Parity[DigitOrThrow(text[0], kOnlyNumbers)];
    pattern.clear();
    pattern += u"101";
    for (std::size_t k = 1; k < 7; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), parity[k - 1]);
    pattern += u"01010";
    for (std::size_t k = 7; k < 13; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), u'R');
    pattern += u"101";
}

void UPCAEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.size() != (addCheck ? 11u : 12u))
        throw EncodeError(u"[UPCA] Invalid text length.");
    if (addCheck)
        AddCheckDigit(*this, text);
    constexpr std::u16string_view kOnlyNumbers = u"[UPCA] Only numbers suported.";
    pattern.clear();
    pattern += u"101";
    for (std::size_t k = 0; k < 6; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), u'L');
    pattern += u"01010";
    for (std::size_t k = 6; k < 12; ++k)
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), u'R');
    pattern += u"101";
}

void UPCEEncoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    if (text.size() != 7)
        throw EncodeError(u"[UPCE] Invalid text length .");
    EANEncoder::CalcCheckDigit(ExpandUPCEToUPCA(text), check);
}

void UPCEEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.size() != (addCheck ? 7u : 8u))
        throw EncodeError(u"[UPCE] Invalid text length .");
    if (addCheck)
        AddCheckDigit(*this, text);
    constexpr std::u16string_view kOnlyNumbers = u"[UPCE] O padrao suporta apenas numeros.";
    const int numberSystem = DigitOrThrow(text[0], kOnlyNumbers);
    const int check = DigitOrThrow(text[7], kOnlyNumbers);
    // Only number systems 0 and 1 have a UPC-E parity; any other would misread.
    if (numberSystem > 1)
        throw EncodeError(kOnlyNumbers);
    const std::u16string_view parity = kUpceParity[check];
    pattern.clear();
    pattern += u"101";
    for (std::size_t k = 1; k < 7; ++k) {
        char16_t p = parity[k - 1];
        if (numberSystem == 1)
            p = p == u'G' ? u'L' : u'G';
        AppendDigit(pattern, DigitOrThrow(text[k], kOnlyNumbers), p);
    }
    pattern += u"010101";
}

} // namespace vantrix::LinearCodes
