#include "barcode/LinearCodes.h"

namespace vantrix::LinearCodes {

EncodeError::EncodeError(std::u16string_view message) : message_(message) {
    // The refusal texts are ASCII; anything else is shown as '?'.
    narrow_.reserve(message_.size());
    for (char16_t c : message_)
        narrow_.push_back(c < 0x80 ? static_cast<char>(c) : '?');
}

void BarcodeEncoder::CalcCheckDigit(const std::u16string&, std::u16string&) {}

} // namespace vantrix::LinearCodes
