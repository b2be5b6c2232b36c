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

// Reads the luma of every pixel row by row, whatever the bitmap's format.
class LumaRows {
public:
    explicit LumaRows(const QImage& image) : image_(image) {
        if (image_.format() != QImage::Format_RGB888 && image_.format() != QImage::Format_RGB32 &&
            image_.format() != QImage::Format_ARGB32)
            image_ = image_.convertToFormat(QImage::Format_ARGB32);
        row_.resize(static_cast<size_t>(std::max(image_.width(), 0)));
    }

    const std::vector<uint8_t>& Row(int y) {
        const int width = image_.width();
        const uchar* line = image_.constScanLine(y);
        if (image_.format() == QImage::Format_RGB888) {
            for (int x = 0; x < width; ++x) {
                const uchar* p = line + 3 * x; // red, green, blue in memory
                row_[x] = static_cast<uint8_t>(PixelLuma(p[0], p[1], p[2]));
            }
        } else {
            const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
            for (int x = 0; x < width; ++x)
                row_[x] = static_cast<uint8_t>(
                    PixelLuma(qRed(pixels[x]), qGreen(pixels[x]), qBlue(pixels[x])));
        }
        return row_;
    }

private:
    QImage image_;
    std::vector<uint8_t> row_;
};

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

std::array<int, 256> LumaHistogram(const QImage& bitmap) {
    std::array<int, 256> bins{};
    if (bitmap.isNull())
        return bins;
    LumaRows rows(bitmap);
    for (int y = 0; y < bitmap.height(); ++y)
        for (uint8_t luma : rows.Row(y))
            ++bins[luma];
    return bins;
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
    rotated->fill(Qt::white);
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
    scaled->fill(Qt::white);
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
    std::vector<uint8_t> lumas(static_cast<size_t>(width) * height);
    {
        LumaRows rows(*source);
        for (int y = 0; y < height; ++y) {
            const auto& row = rows.Row(y);
            std::memcpy(lumas.data() + static_cast<size_t>(y) * width, row.data(), width);
        }
    }
    source.reset();
    std::array<int, 256> bins{};
    for (uint8_t luma : lumas)
        ++bins[luma];
    const int threshold = OtsuThresholdFromHistogram(bins);

    std::memset(mono->bits(), darkIsOne ? 0x00 : 0xFF, static_cast<size_t>(mono->sizeInBytes()));
    for (int y = 0; y < height; ++y) {
        uchar* line = mono->scanLine(y);
        const uint8_t* row = lumas.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (row[x] >= threshold)
                continue;
            const uchar bit = static_cast<uchar>(0x80 >> (x % 8));
            if (darkIsOne)
                line[x / 8] |= bit;
            else
                line[x / 8] &= static_cast<uchar>(~bit);
        }
    }
    return mono;
}

} // namespace vantrix
