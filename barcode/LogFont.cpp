#include "barcode/LogFont.h"

#include <algorithm>

namespace vantrix {

namespace {

void putInt32(uint8_t* out, int32_t value) {
    auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(v >> (8 * i));
}

int32_t getInt32(const uint8_t* in) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace

std::u16string LogFontW::faceName() const {
    const char16_t* end = std::find(lfFaceName, lfFaceName + kFaceNameLength, u'\0');
    return std::u16string(lfFaceName, end);
}

void LogFontW::setFaceName(const std::u16string& name) {
    std::fill(std::begin(lfFaceName), std::end(lfFaceName), u'\0');
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kFaceNameLength - 1), lfFaceName);
}

void LogFontW::toBytes(uint8_t out[92]) const {
    putInt32(out + 0, lfHeight);
    putInt32(out + 4, lfWidth);
    putInt32(out + 8, lfEscapement);
    putInt32(out + 12, lfOrientation);
    putInt32(out + 16, lfWeight);
    const uint8_t bytes[8] = {lfItalic,       lfUnderline,     lfStrikeOut, lfCharSet,
                              lfOutPrecision, lfClipPrecision, lfQuality,   lfPitchAndFamily};
    std::copy_n(bytes, 8, out + 20);
    for (int i = 0; i < kFaceNameLength; ++i) {
        out[28 + 2 * i] = static_cast<uint8_t>(lfFaceName[i] & 0xFF);
        out[29 + 2 * i] = static_cast<uint8_t>(lfFaceName[i] >> 8);
    }
}

LogFontW LogFontW::fromBytes(const uint8_t in[92]) {
    LogFontW f;
    f.lfHeight = getInt32(in + 0);
    f.lfWidth = getInt32(in + 4);
    f.lfEscapement = getInt32(in + 8);
    f.lfOrientation = getInt32(in + 12);
    f.lfWeight = getInt32(in + 16);
    f.lfItalic = in[20];
    f.lfUnderline = in[21];
    f.lfStrikeOut = in[22];
    f.lfCharSet = in[23];
    f.lfOutPrecision = in[24];
    f.lfClipPrecision = in[25];
    f.lfQuality = in[26];
    f.lfPitchAndFamily = in[27];
    for (int i = 0; i < kFaceNameLength; ++i)
        f.lfFaceName[i] = static_cast<char16_t>(in[28 + 2 * i] | (in[29 + 2 * i] << 8));
    return f;
}

} // namespace vantrix
