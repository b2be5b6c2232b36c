#include "barcode/LinearCodes.h"

#include <array>

namespace vantrix::LinearCodes {

namespace {

constexpr std::u16string_view kOnlyNumbers = u"[PostNet] O padrao suporta apenas numeros.";

// Five bars per digit, two of them tall (weights 7 4 2 1 0).
constexpr std::array<std::u16string_view, 10> kPostNet = {
    u"11000", u"00011", u"00101", u"00110", u"01001",
    u"01010", u"01100", u"10001", u"10010", u"10100",
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

void PostNetEncoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    int sum = 0;
    for (char16_t c : text) {
        if (!IsDigit(c))
            throw EncodeError(kOnlyNumbers);
        sum += c - u'0';
    }
    check.assign(1, static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

void PostNetEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[PostNet] Tamanho de texto invalido 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += u'1';
    for (char16_t c : text) {
        if (!IsDigit(c))
            throw EncodeError(kOnlyNumbers);
        pattern += kPostNet[c - u'0'];
    }
    pattern += u'1';
}

} // namespace vantrix::LinearCodes
