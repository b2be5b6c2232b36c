#pragma once

#include <QImage>
#include <QPoint>
#include <array>
#include <cstdint>
#include <memory>

namespace vantrix {

// A bitmap handed along the raster pipeline. Every step that takes one takes ownership:
// it returns the same bitmap, a new one, or null (failure); the caller never keeps a
// bitmap it has passed on.
using RasterBitmap = std::unique_ptr<QImage>;

// Brightness 0..255 of 8-bit channels (alpha is never looked at).
constexpr int PixelLuma(int red, int green, int blue) {
    return (blue * 114 + green * 587 + red * 299 + 500) / 1000;
}

// A new bitmap of `format` (the working format is Format_RGB888), or null when the size is
// below 1 x 1 or the buffer would exceed Qt's image allocation limit. Not cleared.
RasterBitmap NewRasterBitmap(int width, int height, QImage::Format format = QImage::Format_RGB888);

// Fill the bitmap with white or black (the same as QImage::fill(Qt::white / Qt::black),
// without Qt's threads).
void FillWhite(QImage& image);
void FillBlack(QImage& image);

// 256-bin histogram of pixel luma.
std::array<int, 256> LumaHistogram(const QImage& bitmap);
// Smoothed-histogram Otsu threshold of a raw luma histogram.
int OtsuThresholdFromHistogram(std::array<int, 256> histogram);
// Threshold 0..255: a pixel is dark when its luma is strictly below it.
int ComputeOtsuThreshold(const QImage& bitmap);

// Decodes any image format Qt reads (labels store PNG). Qt's allocation limit applies.
RasterBitmap BitmapFromBytes(const void* data, int64_t size);

// Turns the bitmap clockwise by `degrees` about its top-left corner into a new 24-bit
// bitmap that just holds it; `offset` (may be null) receives where that corner went
// relative to the new bitmap's origin, negated: (minX, minY) of the turned corners.
RasterBitmap RotateBitmap(RasterBitmap source, int degrees, QPoint* offset);

// Stretches to width x height; a bitmap that already has that size comes back unchanged.
RasterBitmap ScaleBitmap(RasterBitmap source, int width, int height);

// Reduces to one bit per pixel (Format_Mono, leftmost pixel in the most significant bit)
// with the Otsu threshold. darkIsOne: dark pixels become 1 and the rest 0; otherwise dark
// pixels become 0 and the rest 1.
RasterBitmap ConvertToMonochrome(RasterBitmap source, bool darkIsOne);

} // namespace vantrix
