#pragma once

#include <cstdint>
#include <string>

namespace vantrix {

// The 92-byte font record as stored on disk (Windows LOGFONTW layout, little-endian).
struct LogFontW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[32] = {};

    static constexpr int kFaceNameLength = 32;

    // Face name up to its terminating zero (or all 32 units when none).
    std::u16string faceName() const;
    // Stores at most 31 UTF-16 units and a terminating zero.
    void setFaceName(const std::u16string& name);

    // 92 bytes, little-endian, as on disk.
    void toBytes(uint8_t out[92]) const;
    static LogFontW fromBytes(const uint8_t in[92]);
};

static_assert(sizeof(LogFontW) == 92, "LogFontW must keep the 92-byte on-disk layout");

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;

} // namespace vantrix
