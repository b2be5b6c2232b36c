#pragma once

#include <QString>
#include <cstdint>

namespace vantrix {

// The label paper of a document: label stock, page layout and the element id counter.
// Lengths are in hundredths of a millimetre.
class DPaper {
public:
    static constexpr int32_t kDefaultDpi = 203;

    DPaper() = default;
    DPaper(const DPaper&) = default;
    DPaper& operator=(const DPaper&) = default;
    virtual ~DPaper() = default;

    // Copies every setting except the element id counter.
    void CopyFrom(const DPaper& other);

    // The id for a new element: the counter is incremented first, so ids start at 1.
    int32_t TakeNextElementId() { return ++nextElementId; }

    // The resolution every computation divides by: the stored DPI, or the default 203 when
    // the stored value is 0 or negative (a broken file). The stored value is kept as it is.
    int32_t EffectiveDpi() const { return dpi > 0 ? dpi : kDefaultDpi; }

    // Canvas scale: pixels per model unit = DPI / 2540 x zoom.
    float PixelsPerUnit(float zoom) const {
        return static_cast<float>(EffectiveDpi()) / 2540.0f * zoom;
    }

    int32_t nextElementId = 0;
    int32_t leftMargin = 0;
    int32_t topMargin = 0;
    int32_t rightMargin = 0;
    int32_t bottomMargin = 0;
    int32_t labelWidth = 0;
    int32_t labelHeight = 0;
    int32_t rows = 1;
    int32_t columns = 1;
    int32_t rowGap = 0;
    int32_t columnGap = 0;
    int32_t dpi = kDefaultDpi;
    int32_t backgroundColor = 0;   // COLORREF
    int32_t backgroundPattern = 0; // 0 none, 1 "箱纹", 2 "布纹", 3 "墙纹"
    int32_t cornerRadius = 0;
    int16_t horizontalOffset = 0;
    int16_t verticalOffset = 0;
    QString labelId;         // GUID text, also the key of the print log
    QString printerLanguage; // "ZPLII", "PPLA" or "PPLB"
};

} // namespace vantrix
