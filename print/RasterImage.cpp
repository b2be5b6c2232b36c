#include "print/RasterImage.h"

#include "model/ImageHelpers.h"

#include <QImageReader>
#include <QPainter>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace vantrix {

namespace {

constexpr uint64_t kAllSet = ~uint64_t{0};

uint64_t Load64(const uchar* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// PixelLuma of one row of an RGB888, (A)RGB32 or Grayscale8 line. Runs of eight white pixels
// (most of a label) are written as 255 straight away; a grey pixel's luma is its value.
void RowLuma(const uchar* line, QImage::Format format, int width, uint8_t* out) {
    auto luma = [](uint32_t r, uint32_t g, uint32_t b) {
        if (r == g && g == b)
            return static_cast<uint8_t>(r); // (1000 * v + 500) / 1000
        const uint32_t sum = b * 114 + g * 587 + r * 299 + 500;
        return static_cast<uint8_t>(sum / 1000);
    };
    if (format == QImage::Format_Grayscale8) {
        std::memcpy(out, line, static_cast<size_t>(width));
        return;
    }
    int x = 0;
    if (format == QImage::Format_RGB888) {
        for (; x + 8 <= width; x += 8) {
            const uchar* p = line + 3 * x;
            if ((Load64(p) & Load64(p + 8) & Load64(p + 16)) == kAllSet) {
                std::memset(out + x, 0xFF, 8);
                continue;
            }
            for (int k = 0; k < 8; ++k) // red, green, blue in memory
                out[x + k] = luma(p[3 * k], p[3 * k + 1], p[3 * k + 2]);
        }
        for (; x < width; ++x)
            out[x] = luma(line[3 * x], line[3 * x + 1], line[3 * x + 2]);
        return;
    }
    // Alpha is never looked at: its bytes are set before the test for white.
    constexpr uint64_t kAlpha = 0xFF000000FF000000ull;
    const QRgb* pixels = reinterpret_cast<const QRgb*>(line);
    for (; x + 8 <= width; x += 8) {
        const uchar* p = line + 4 * static_cast<size_t>(x);
        if (((Load64(p) & Load64(p + 8) & Load64(p + 16) & Load64(p + 24)) | kAlpha) == kAllSet) {
            std::memset(out + x, 0xFF, 8);
            continue;
        }
        for (int k = x; k < x + 8; ++k)
            out[k] = luma((pixels[k] >> 16) & 0xFF, (pixels[k] >> 8) & 0xFF, pixels[k] & 0xFF);
    }
    for (; x < width; ++x)
        out[x] = luma((pixels[x] >> 16) & 0xFF, (pixels[x] >> 8) & 0xFF, pixels[x] & 0xFF);
}

// The image in a format RowLuma reads.
QImage LumaReadable(const QImage& image) {
    if (image.format() != QImage::Format_RGB888 && image.format() != QImage::Format_RGB32 &&
        image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_Grayscale8)
        return image.convertToFormat(QImage::Format_ARGB32);
    return image;
}

// Luma of every pixel by rows: a Grayscale8 bitmap's own rows, otherwise a plane of rows
// worked out once.
class LumaRows {
public:
    explicit LumaRows(const QImage& source) : image_(LumaReadable(source)) {
        if (image_.format() == QImage::Format_Grayscale8)
            return;
        const size_t width = static_cast<size_t>(image_.width());
        plane_.resize(width * static_cast<size_t>(image_.height()));
        for (int y = 0; y < image_.height(); ++y)
            RowLuma(image_.constScanLine(y), image_.format(), image_.width(),
                    plane_.data() + static_cast<size_t>(y) * width);
    }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }
    const uint8_t* Row(int y) const {
        if (plane_.empty())
            return image_.constScanLine(y);
        return plane_.data() + static_cast<size_t>(y) * static_cast<size_t>(image_.width());
    }

private:
    QImage image_; // shares the source's pixels
    std::vector<uint8_t> plane_;
};

// 256-bin histogram of every luma. White and black, most of a label, are counted sixteen at a
// time; only the grey values between are counted one by one, into four tables in turn so that
// runs of one value do not wait on each other.
std::array<int, 256> Histogram(const LumaRows& rows) {
    std::array<std::array<int, 256>, 4> part{};
    int64_t white = 0;
    int64_t black = 0;
    const size_t count = static_cast<size_t>(rows.width());
    for (int y = 0; y < rows.height(); ++y) {
        const uint8_t* values = rows.Row(y);
        size_t i = 0;
#if defined(__SSE2__)
        // Per-byte counters of white and black (at most 255 steps between sums, so a row is
        // summed in parts); grey values are counted one by one.
        const __m128i allSet = _mm_set1_epi8(static_cast<char>(0xFF));
        const __m128i zero = _mm_setzero_si128();
        while (i + 16 <= count) {
            __m128i whites = zero;
            __m128i blacks = zero;
            const size_t end = std::min(count - 15, i + 255 * 16);
            for (; i < end; i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i));
                const __m128i isWhite = _mm_cmpeq_epi8(v, allSet);
                const __m128i isBlack = _mm_cmpeq_epi8(v, zero);
                // Grey edges of text: only the grey bytes are counted one by one.
                for (unsigned grey =
                         ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(isWhite, isBlack))) &
                         0xFFFFu;
                     grey != 0; grey &= grey - 1) {
                    const int k = std::countr_zero(grey);
                    ++part[static_cast<size_t>(k) & 3][values[i + static_cast<size_t>(k)]];
                }
                whites = _mm_sub_epi8(whites, isWhite);
                blacks = _mm_sub_epi8(blacks, isBlack);
            }
            const __m128i sums = _mm_sad_epu8(whites, zero);
            const __m128i blackSums = _mm_sad_epu8(blacks, zero);
            white += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
            black += _mm_cvtsi128_si32(blackSums) + _mm_cvtsi128_si32(_mm_srli_si128(blackSums, 8));
        }
#else
        for (; i + 16 <= count; i += 16) {
            if ((Load64(values + i) & Load64(values + i + 8)) == kAllSet) {
                white += 16;
                continue;
            }
            for (size_t k = 0; k < 16; ++k)
                ++part[k & 3][values[i + k]];
        }
#endif
        for (; i < count; ++i)
            ++part[0][values[i]];
    }
    std::array<int, 256> bins{};
    for (int k = 0; k < 256; ++k)
        bins[k] = part[0][k] + part[1][k] + part[2][k] + part[3][k];
    bins[255] += static_cast<int>(white);
    bins[0] += static_cast<int>(black);
    return bins;
}

#if defined(__SSE2__)
// The bits of a byte in the opposite order.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
    std::array<uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        int r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> b) & 1) << (7 - b);
        table[static_cast<size_t>(v)] = static_cast<uint8_t>(r);
    }
    return table;
}();
#endif

// Packs the lumas of a row, sixteen at a time, as bits (1 = below `threshold`; the leftmost
// pixel in the most significant bit) xor `invert`. Returns how many pixels it packed, a
// multiple of 16; the caller packs the rest.
int PackDark(const uint8_t* row, int width, int threshold, uint8_t invert, uchar* line) {
    int x = 0;
#if defined(__SSE2__)
    if (threshold < 1 || threshold > 256)
        return 0; // outside 1..256 no byte compare says it; rare, left to the caller
    // luma < threshold  <=>  min(luma, threshold - 1) == luma
    const __m128i below = _mm_set1_epi8(static_cast<char>(threshold - 1));
    for (; x + 16 <= width; x += 16) {
        const __m128i lumas = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const int mask =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(lumas, below), lumas)); // bit k: pixel k
        line[x / 8] = kReversedBits[static_cast<size_t>(mask & 0xFF)] ^ invert;
        line[x / 8 + 1] = kReversedBits[static_cast<size_t>(mask >> 8)] ^ invert;
    }
#else
    (void)row;
    (void)width;
    (void)threshold;
    (void)invert;
    (void)line;
#endif
    return x;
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

namespace {

// Fills row by row, which keeps large fills off Qt's thread pool; false for a format not
// handled here. Black and white are whole bytes in every format handled.
bool FillRows(QImage& image, bool white) {
    const QImage::Format format = image.format();
    const size_t width = static_cast<size_t>(image.width());
    if (format == QImage::Format_RGB888 || format == QImage::Format_BGR888 ||
        format == QImage::Format_Grayscale8) {
        const size_t rowBytes = width * static_cast<size_t>(image.depth() / 8);
        for (int y = 0; y < image.height(); ++y)
            std::memset(image.scanLine(y), white ? 0xFF : 0x00, rowBytes);
        return true;
    }
    if (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
        format == QImage::Format_ARGB32_Premultiplied) {
        const QRgb value = white ? 0xFFFFFFFFu : 0xFF000000u; // opaque
        for (int y = 0; y < image.height(); ++y)
            std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), width, value);
        return true;
    }
    return false;
}

} // namespace

void FillWhite(QImage& image) {
    if (!FillRows(image, true))
        image.fill(Qt::white);
}

void FillBlack(QImage& image) {
    if (!FillRows(image, false))
        image.fill(Qt::black);
}

std::array<int, 256> LumaHistogram(const QImage& bitmap) {
    if (bitmap.isNull())
        return {};
    return Histogram(LumaRows(bitmap));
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
    const LumaRows lumas(*source);
    source.reset();
    const int threshold = OtsuThresholdFromHistogram(Histogram(lumas));

    // Bits beyond the width keep the background a new bitmap gets.
    std::memset(mono->bits(), darkIsOne ? 0x00 : 0xFF, static_cast<size_t>(mono->sizeInBytes()));
    const uint8_t invert = darkIsOne ? 0x00 : 0xFF;
    for (int y = 0; y < height; ++y) {
        uchar* line = mono->scanLine(y);
        const uint8_t* row = lumas.Row(y);
        int x = PackDark(row, width, threshold, invert, line);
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
