#include "print/RasterImage.h"

#include "model/ImageHelpers.h"

#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vantrix {

namespace {

// PixelLuma of one row of an RGB888 or (A)RGB32 line. The division goes through float, which
// gives the same whole number for every sum up to 255,500 and lets the compiler vectorise.
void RowLuma(const uchar* line, bool rgb888, int width, uint8_t* out) {
    auto luma = [](uint32_t r, uint32_t g, uint32_t b) {
        const uint32_t sum = b * 114 + g * 587 + r * 299 + 500;
        return static_cast<uint8_t>(static_cast<int32_t>(static_cast<float>(sum) / 1000.0f));
    };
    if (rgb888) {
        for (int x = 0; x < width; ++x) // red, green, blue in memory
            out[x] = luma(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        return;
    }
    const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
    for (int x = 0; x < width; ++x)
        out[x] = luma((pixels[x] >> 16) & 0xFF, (pixels[x] >> 8) & 0xFF, pixels[x] & 0xFF);
}

// The image in a format RowLuma reads.
QImage LumaReadable(const QImage& image) {
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32)
        return image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// Luma of every pixel, rows one after the other.
std::vector<uint8_t> LumaPlane(const QImage& source) {
    const QImage image = LumaReadable(source);
    const int width = image.width(), height = image.height();
    std::vector<uint8_t> lumas(static_cast<size_t>(width) * static_cast<size_t>(height));
    const bool rgb888 = image.format() == QImage::Format_RGB888;
    for (int y = 0; y < height; ++y)
        RowLuma(image.constScanLine(y), rgb888, width,
                lumas.data() + static_cast<size_t>(y) * static_cast<size_t>(width));
    return lumas;
}

// Counts into four tables in turn, so that long runs of one value do not wait on each other.
std::array<int, 256> Histogram(const uint8_t* values, size_t count) {
    std::array<std::array<int, 256>, 4> part{};
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        ++part[0][values[i]];
        ++part[1][values[i + 1]];
        ++part[2][values[i + 2]];
        ++part[3][values[i + 3]];
    }
    for (; i < count; ++i)
        ++part[0][values[i]];
    std::array<int, 256> bins{};
    for (int k = 0; k < 256; ++k)
        bins[k] = part[0][k] + part[1][k] + part[2][k] + part[3][k];
    return bins;
}

int64_t AllocationLimitBytes() {
    return static_cast<int64_t>(QImageReader::allocationLimit()) * 1024 * 1024;
}

} // namespace

RasterBitmap NewRasterBitmap(int width, int height, QImage::Format format) {
    if (width < 1 || height < 1)
        return nullptr;
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    const int64_t stride = (static_cast<int64_t>(width) * depth + 31) / 32 * 4;
    const int64_t limit = AllocationLimitBytes();
    // Divided, not multiplied: stride * height can exceed 64 bits.
    if (stride > std::numeric_limits<int32_t>::max() / height ||
        (limit > 0 && stride > limit / height))
        return nullptr;
    auto bitmap = std::make_unique<QImage>(width, height, format);
    if (bitmap->isNull())
        return nullptr;
    return bitmap;
}

void FillWhite(QImage& image) {
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB888 && format != QImage::Format_BGR888 &&
        format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied) {
        image.fill(Qt::white);
        return;
    }
    // White is all bits set in every 24- and 32-bit working format; filling row by row keeps
    // large fills off Qt's thread pool.
    const size_t rowBytes =
        static_cast<size_t>(image.width()) * static_cast<size_t>(image.depth() / 8);
    for (int y = 0; y < image.height(); ++y)
        std::memset(image.scanLine(y), 0xFF, rowBytes);
}

std::array<int, 256> LumaHistogram(const QImage& bitmap) {
    if (bitmap.isNull())
        return {};
    const std::vector<uint8_t> lumas = LumaPlane(bitmap);
    return Histogram(lumas.data(), lumas.size());
}

int OtsuThresholdFromHistogram(std::array<int, 256> bins) {
    // Smoothing in place: bins below i already hold their smoothed values.
    for (int i = 0; i < 256; ++i) {
        int64_t sum = 0;
        for (int j = i - 2; j <= i + 2; ++j)
            sum += bins[std::clamp(j, 0, 255)];
        const double smoothed = static_cast<double>(static_cast<float>(sum));
        bins[i] = static_cast<int>(smoothed / 5.0 + 0.5);
    }
    int64_t total = 0;
    double weightedTotal = 0;
    for (int k = 0; k < 256; ++k) {
        total += bins[k];
        weightedTotal += static_cast<double>(k) * bins[k];
    }
    int64_t countBelow = 0;
    double sumBelow = 0;
    double best = -1.0;
    int threshold = 1;
    for (int k = 0; k < 256; ++k) {
        countBelow += bins[k];
        if (countBelow == 0)
            continue;
        const int64_t countAbove = total - countBelow;
        if (countAbove == 0)
            break;
        sumBelow += static_cast<double>(k) * bins[k];
        const double meanBelow = sumBelow / static_cast<double>(countBelow);
        const double meanAbove = (weightedTotal - sumBelow) / static_cast<double>(countAbove);
        const double variance = static_cast<double>(countBelow) * static_cast<double>(countAbove) *
                                (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (variance > best) {
            best = variance;
            threshold = k;
        }
    }
    return threshold;
}

int ComputeOtsuThreshold(const QImage& bitmap) {
    return OtsuThresholdFromHistogram(LumaHistogram(bitmap));
}

RasterBitmap BitmapFromBytes(const void* data, int64_t size) {
    if (size > std::numeric_limits<int32_t>::max())
        return nullptr;
    RasterBitmap bitmap = LoadBitmapFromMemory(data, static_cast<int>(size));
    if (!bitmap || bitmap->isNull())
        return nullptr;
    return bitmap;
}

RasterBitmap RotateBitmap(RasterBitmap source, int degrees, QPoint* offset) {
    if (!source || source->isNull())
        return nullptr;
    const int w = source->width();
    const int h = source->height();
    // Corners turned in single precision and rounded to whole points.
    const float radians = static_cast<float>(degrees) * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const float corners[4][2] = {{0, 0},
                                 {static_cast<float>(w), 0},
                                 {static_cast<float>(w), static_cast<float>(h)},
                                 {0, static_cast<float>(h)}};
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (const auto& p : corners) {
        const int64_t x = static_cast<int64_t>(std::floor(p[0] * c - p[1] * s + 0.5f));
        const int64_t y = static_cast<int64_t>(std::floor(p[0] * s + p[1] * c + 0.5f));
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    if (offset)
        *offset = QPoint(static_cast<int>(minX), static_cast<int>(minY));
    const int64_t newWidth = maxX - minX;
    const int64_t newHeight = maxY - minY;
    if (newWidth > std::numeric_limits<int32_t>::max() ||
        newHeight > std::numeric_limits<int32_t>::max())
        return nullptr;
    RasterBitmap rotated = NewRasterBitmap(static_cast<int>(newWidth), static_cast<int>(newHeight));
    if (!rotated)
        return nullptr;
    FillWhite(*rotated);
    QPainter painter(rotated.get());
    painter.translate(static_cast<qreal>(-minX), static_cast<qreal>(-minY));
    painter.rotate(degrees);
    painter.drawImage(QPointF(0, 0), *source);
    painter.end();
    return rotated;
}

RasterBitmap ScaleBitmap(RasterBitmap source, int width, int height) {
    if (!source || source->isNull())
        return nullptr;
    if (width <= 0 || height <= 0)
        return nullptr;
    if (source->width() == width && source->height() == height)
        return source;
    RasterBitmap scaled = NewRasterBitmap(width, height);
    if (!scaled)
        return nullptr;
    FillWhite(*scaled);
    QPainter painter(scaled.get());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, width, height), *source);
    painter.end();
    return scaled;
}

RasterBitmap ConvertToMonochrome(RasterBitmap source, bool darkIsOne) {
    if (!source || source->isNull())
        return nullptr;
    const int width = source->width();
    const int height = source->height();
    RasterBitmap mono = NewRasterBitmap(width, height, QImage::Format_Mono);
    if (!mono)
        return nullptr;
    // Index 0 black, 1 white, as a new one-bit bitmap has; the writers use only the bits.
    mono->setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});

    // Luma is computed once per pixel and serves both the histogram and the bits.
    const std::vector<uint8_t> lumas = LumaPlane(*source);
    source.reset();
    const int threshold = OtsuThresholdFromHistogram(Histogram(lumas.data(), lumas.size()));

    // Bits beyond the width keep the background a new bitmap gets.
    std::memset(mono->bits(), darkIsOne ? 0x00 : 0xFF, static_cast<size_t>(mono->sizeInBytes()));
    const uint8_t invert = darkIsOne ? 0x00 : 0xFF;
    for (int y = 0; y < height; ++y) {
        uchar* line = mono->scanLine(y);
        const uint8_t* row = lumas.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        for (; x + 8 <= width; x += 8) {
            uint8_t dark = 0;
            for (int k = 0; k < 8; ++k)
                dark = static_cast<uint8_t>((dark << 1) | (row[x + k] < threshold ? 1 : 0));
            line[x / 8] = dark ^ invert;
        }
        if (x < width) {
            uint8_t dark = 0;
            for (int k = 0; x + k < width; ++k)
                dark |= static_cast<uint8_t>((row[x + k] < threshold ? 0x80 : 0) >> k);
            line[x / 8] = darkIsOne ? dark : static_cast<uint8_t>(line[x / 8] & ~dark);
        }
    }
    return mono;
}

} // namespace vantrix
