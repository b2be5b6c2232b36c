#pragma once

#include "barcode/LogFont.h"
#include "barcode/Rounding.h"

#include <QColor>
#include <algorithm>
#include <cstdint>

namespace vantrix {

// Colour as stored: 0x00BBGGRR. Fill and background colours use a negative value for "none".
using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<ColorRef>(r) | (static_cast<ColorRef>(g) << 8) |
           (static_cast<ColorRef>(b) << 16);
}
constexpr uint8_t ColorRefRed(ColorRef c) {
    return static_cast<uint8_t>(c & 0xFF);
}
constexpr uint8_t ColorRefGreen(ColorRef c) {
    return static_cast<uint8_t>((c >> 8) & 0xFF);
}
constexpr uint8_t ColorRefBlue(ColorRef c) {
    return static_cast<uint8_t>((c >> 16) & 0xFF);
}

// Opaque colour from the three bytes of a COLORREF (the high byte is ignored).
inline QColor ColorRefToQColor(ColorRef c) {
    return QColor(ColorRefRed(c), ColorRefGreen(c), ColorRefBlue(c));
}

// Rectangle with Windows RECT rules: right and bottom are exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    constexpr void Offset(int32_t dx, int32_t dy) {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void Inflate(int32_t dx, int32_t dy) {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Swaps edges so that left <= right and top <= bottom.
    constexpr Rect Normalized() const {
        return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
    }
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// Windows UnionRect: an empty operand is ignored; both empty gives an empty rectangle.
constexpr Rect UnionRect(const Rect& a, const Rect& b) {
    if (a.IsEmpty())
        return b.IsEmpty() ? Rect{} : b;
    if (b.IsEmpty())
        return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Windows IntersectRect: no overlap gives an empty rectangle (all zero).
constexpr Rect IntersectRect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? Rect{} : r;
}

} // namespace vantrix
