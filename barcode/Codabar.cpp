#include "barcode/LinearCodes.h"

namespace vantrix::LinearCodes {

namespace {

// Seven elements (four bars, three spaces), '1' wide.
std::u16string_view CodabarPattern(char16_t c) {
    switch (c) {
    case u'0':
        return u"0000011";
    case u'1':
        return u"0000110";
    case u'2':
        return u"0001001";
    case u'3':
        return u"1100000";
    case u'4':
        return u"0010010";
    case u'5':
        return u"1000010";
    case u'6':
        return u"0100001";
    case u'7':
        return u"0100100";
    case u'8':
        return u"0110000";
    case u'9':
        return u"1001000";
    case u'-':
        return u"0001100";
    case u'$':
        return u"0011000";
    case u':':
        return u"1000101";
    case u'/':
        return u"1010001";
    case u'.':
        return u"1010100";
    case u'+':
        return u"0010101";
    default:
        throw EncodeError(u"[Codabar] The text contains not suported chars.");
    }
}

} // namespace

CodabarEncoder::CodabarEncoder() : gap_(u"0"), start_(u"0011010"), stop_(u"0101001") {}

void CodabarEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += start_;
    for (char16_t c : text) {
        pattern += gap_;
        pattern += CodabarPattern(c);
    }
    pattern += gap_;
    pattern += stop_;
}

} // namespace vantrix::LinearCodes
