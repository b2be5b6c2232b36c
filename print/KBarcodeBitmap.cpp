/*
 * Turns barcode elements into black-on-white bitmaps and finds where a 2D symbol sits on the
 * label. A linear code goes straight to RenderBarcodeBitmap. A 2D code is first built as a filled
 * path with its pixel size, then rasterised. Each entry point returns an empty result when the
 * content or symbology is empty or a module size is not positive, so callers test for a null image
 * or an empty rectangle rather than an error.
 */
#include "barcode/BarcodeFrontEnd.h"
#include "print/KElement.h"

#include <QPainterPath>

namespace vantrix {

namespace {

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;

} // namespace

QImage KBarcode::CreateBitmap() const {
    if (content.isEmpty() || symbology.isEmpty() || moduleWidth <= 0 || barHeight <= 0)
        return {};
    return RenderBarcodeBitmap(symbology, content, moduleWidth, barHeight, textAlign, showText,
                               textAbove, wideRatio, customFont ? &textFont : nullptr, kBlack,
                               kWhite);
}

QImage KBarcode2D::CreateBitmap() const {
    if (content.isEmpty() || symbology.isEmpty() || moduleWidth <= 0 || moduleHeight <= 0)
        return {};
    QPainterPath path;
    // With odd-even fill, any area that the path's subpaths cover an even number of times is left
    // unfilled.
    path.setFillRule(Qt::OddEvenFill);
    QSize size;
    if (!BuildBarcode2DPath(path, size, symbology, content, moduleWidth, moduleHeight, qrErrorLevel,
                            qrVersion, qrAutoExtent, qrMask))
        return {};
    return RenderPathToBitmap(path, size, 0, kBlack, kWhite);
}

Rect KBarcode2D::SymbolBounds() const {
    QSize size;
    if (content.isEmpty() || symbology.isEmpty() || moduleWidth <= 0 || moduleHeight <= 0 ||
        !Barcode2DSize(size, symbology, content, moduleWidth, moduleHeight, qrErrorLevel, qrVersion,
                       qrAutoExtent))
        return {};
    // Summed in 64 bits so the check below can see overflow. For example, x = 2147483000 with a
    // width of 1000 exceeds INT32_MAX and yields an empty rectangle instead of a wrapped one.
    const int64_t right = int64_t{x} + size.width(), bottom = int64_t{y} + size.height();
    if (right > INT32_MAX || bottom > INT32_MAX)
        return {};
    return Rect{x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
}

} // namespace vantrix
