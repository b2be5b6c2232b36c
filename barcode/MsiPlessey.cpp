#include "barcode/LinearCodes.h"

namespace vantrix::LinearCodes {

namespace {

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

MSIPlesseyEncoder::MSIPlesseyEncoder() : start_(u"110"), stop_(u"1001") {}

void MSIPlesseyEncoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    // Odd positions from the right (rightmost = 1) form a number that is doubled as a digit
    // string; its digits and the even-position digits are summed.
    std::u16string odd;
    int sum = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!IsDigit(text[i]))
            throw EncodeError(u"Invalid number");
        if ((n - i) % 2 == 1)
            odd += text[i];
        else
            sum += text[i] - u'0';
    }
    int carry = 0;
    for (auto it = odd.rbegin(); it != odd.rend(); ++it) {
        const int doubled = (*it - u'0') * 2 + carry;
        sum += doubled % 10;
        carry = doubled / 10;
    }
    sum += carry;
    check.assign(1, static_cast<char16_t>(u'0' + (10 - sum % 10) % 10));
}

void MSIPlesseyEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[MSIPlessey] Invalid text length .");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += start_;
    for (char16_t c : text) {
        if (!IsDigit(c))
            throw EncodeError(u"[MSIPlessey] Only numbers suported.");
        // Four bits, most significant first: 1 is "110", 0 is "100".
        const int digit = c - u'0';
        for (int bit = 3; bit >= 0; --bit)
            pattern += (digit >> bit) & 1 ? u"110" : u"100";
    }
    pattern += stop_;
}

} // namespace vantrix::LinearCodes
