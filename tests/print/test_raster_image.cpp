/*
 * Tests for the raster helpers that turn pictures into one-bit bitmaps. They cover luma weights
 * and histograms, an Otsu threshold over a smoothed histogram, conversion to Format_Mono in either
 * polarity, rotation with the origin's offset, scaling, PNG decoding and the size limit on new
 * bitmaps. A RasterBitmap is made from std::make_unique and handed on by std::move, so a test
 * keeps a copy first when it needs the source again. Two checks run python3 scripts through
 * testsupport and are skipped when python3 is absent.
 */
#include "print/RasterImage.h"

#include "tests/common/TestSupport.h"

#include <QBuffer>
#include <QPainter>
#include <array>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// Returns a w × h image of one colour, in RGB888 unless told otherwise.
RasterBitmap Filled(int w, int h, QColor color, QImage::Format format = QImage::Format_RGB888) {
    auto image = std::make_unique<QImage>(w, h, format);
    image->fill(color);
    return image;
}

// Format_Mono keeps the leftmost pixel in the most significant bit, so pixel x is bit 7 − x % 8 of
// byte x / 8. darkIsOne says which bit value means printed.
bool IsDarkBit(const QImage& mono, int x, int y, bool darkIsOne) {
    const bool bit = (mono.constScanLine(y)[x / 8] >> (7 - x % 8)) & 1;
    return bit == darkIsOne;
}

// Counts printed pixels over the visible width only, so the padding at the end of each scan line
// never adds to it.
int CountDark(const QImage& mono, bool darkIsOne) {
    int n = 0;
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            n += IsDarkBit(mono, x, y, darkIsOne);
    return n;
}

} // namespace

TEST(RasterLuma, WeightsChannelsByName) {
    // The weights add up to 255 (red 76, green 150, blue 29), so white maps to 255 and pure red to
    // bin 76.
    EXPECT_EQ(PixelLuma(255, 255, 255), 255);
    EXPECT_EQ(PixelLuma(0, 0, 0), 0);
    EXPECT_EQ(PixelLuma(255, 0, 0), 76);
    EXPECT_EQ(PixelLuma(0, 0, 255), 29);
    EXPECT_EQ(PixelLuma(0, 255, 0), 150);
    // The same red pixel lands in the red bin whatever the memory layout of the format.
    for (QImage::Format format :
         {QImage::Format_RGB888, QImage::Format_ARGB32, QImage::Format_RGB32, QImage::Format_BGR888,
          QImage::Format_ARGB32_Premultiplied, QImage::Format_Indexed8}) {
        // Indexed8 is among the formats, so the histogram must resolve each pixel's colour rather
        // than read its raw byte.
        QImage red = Filled(3, 2, QColor(255, 0, 0))->convertToFormat(format);
        const auto bins = LumaHistogram(red);
        EXPECT_EQ(bins[76], 6) << format;
    }
    // Alpha is not looked at: a transparent red still counts as red.
    QImage transparent(2, 2, QImage::Format_ARGB32);
    transparent.fill(qRgba(255, 0, 0, 0));
    EXPECT_EQ(LumaHistogram(transparent)[76], 4);
}

// Text edges are grey among runs of white and black: every value lands in its own bin, also
// where greys share a block of sixteen with white and black, and in a row's last few pixels.
TEST(RasterLuma, GreysAmongWhiteAndBlackCountedExactly) {
    QImage gray(37, 3, QImage::Format_Grayscale8);
    std::array<int, 256> expected{};
    for (int y = 0; y < gray.height(); ++y)
        for (int x = 0; x < gray.width(); ++x) {
            // Where (x·7 + y) % 5 is 0 the pixel gets a grey from 1 to 254, never white or black;
            // elsewhere (x + y) % 3 picks white or black. A row of 37 is two blocks of sixteen
            // plus five left over.
            const int v = (x * 7 + y) % 5 == 0 ? (x * 37 + y * 11) % 254 + 1
                          : (x + y) % 3        ? 255
                                               : 0;
            gray.scanLine(y)[x] = static_cast<uchar>(v);
            ++expected[static_cast<size_t>(v)];
        }
    EXPECT_EQ(LumaHistogram(gray), expected);
}

TEST(RasterOtsu, ThresholdsOfUniformAndSparseImages) {
    struct Case {
        const char* name;
        QColor background;
        int darkPixels;
        int threshold;
        int printed; // dark pixels after conversion
    };
    // The cases agree with a pixel printing exactly when its luma is below the threshold. Black at
    // 0 prints under 2, mid grey at 128 does not print under 128, and white at 255 does not print
    // under 254. One or two black pixels give threshold 0, which prints nothing, while three give
    // 2 and all three print.
    const Case cases[] = {
        {"white", Qt::white, 0, 254, 0},
        {"black", Qt::black, 0, 2, 100 * 100},
        {"level 1", QColor(1, 1, 1), 0, 2, 100 * 100},
        {"grey 128", QColor(128, 128, 128), 0, 128, 0},
        {"one black pixel", Qt::white, 1, 0, 0},
        {"two black pixels", Qt::white, 2, 0, 0},
        {"three black pixels", Qt::white, 3, 2, 3},
    };
    for (const Case& c : cases) {
        RasterBitmap image = Filled(100, 100, c.background);
        for (int i = 0; i < c.darkPixels; ++i)
            image->setPixelColor(10 + 17 * i, 20 + 13 * i, Qt::black);
        EXPECT_EQ(ComputeOtsuThreshold(*image), c.threshold) << c.name;
        // The threshold is read before the image is moved into the conversion.
        RasterBitmap mono = ConvertToMonochrome(std::move(image), true);
        ASSERT_TRUE(mono) << c.name;
        EXPECT_EQ(CountDark(*mono, true), c.printed) << c.name;
    }
}

TEST(RasterOtsu, BlackAndWhiteDrawingKeepsItsLinesAndDropsGreyEdges) {
    RasterBitmap image = Filled(60, 40, Qt::white);
    for (int x = 5; x < 55; ++x)
        image->setPixelColor(x, 10, Qt::black); // one-pixel line
    // With 50 black pixels among 2400 white ones, the threshold falls just above the black
    // cluster, so the line prints and anything lighter does not.
    const int threshold = ComputeOtsuThreshold(*image);
    EXPECT_GE(threshold, 1);
    EXPECT_LE(threshold, 8); // upper end of the smoothed black cluster
    for (int x = 5; x < 55; x += 10)
        image->setPixelColor(x, 11, QColor(100, 100, 100)); // a few grey edge pixels
    RasterBitmap mono = ConvertToMonochrome(std::move(image), true);
    for (int x = 5; x < 55; ++x) {
        EXPECT_TRUE(IsDarkBit(*mono, x, 10, true));
        EXPECT_FALSE(IsDarkBit(*mono, x, 11, true));
    }
    EXPECT_EQ(CountDark(*mono, true), 50);
}

// The smoothing goes through single precision: with counts above 2^24 the rounding shows.
// A plain Python transcription of the rules is the reference.
TEST(RasterOtsu, MatchesReferenceOnLargeHistograms) {
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 missing";
    // Each bin is replaced in place and in order by the rounded fifth of the five bins around it.
    // Indices clamp at the ends, and later bins read bins already replaced. For one black pixel,
    // bin 0 sums itself three times: int(3 / 5 + 0.5) = 1. Otsu then takes the k with the largest
    // wb·wf·(mb − mf)², the first on a tie, or 1 when no split has both classes filled.
    const char* script = R"(
import struct, sys
def f32(v): return struct.unpack('f', struct.pack('f', float(v)))[0]
for line in sys.stdin:
    bins = [int(t) for t in line.split()]
    for i in range(256):
        s = sum(bins[min(max(j, 0), 255)] for j in range(i - 2, i + 3))
        bins[i] = int(f32(s) / 5.0 + 0.5)
    n = sum(bins); S = float(sum(k * b for k, b in enumerate(bins)))
    wb = 0; sb = 0.0; best = -1.0; th = 1
    for k in range(256):
        wb += bins[k]
        if wb == 0: continue
        wf = n - wb
        if wf == 0: break
        sb += k * bins[k]
        mb = sb / wb; mf = (S - sb) / wf
        v = float(wb) * float(wf) * (mb - mf) * (mb - mf)
        if v > best: best = v; th = k
    print(th)
)";
    std::vector<std::array<int, 256>> histograms;
    // A fixed linear congruential sequence makes the 24 histograms the same on every run.
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int h = 0; h < 24; ++h) {
        std::array<int, 256> bins{};
        const int scale = h < 12 ? 1 : 20000000; // the second half crosses 2^24 per sum
        // About one bin in four is filled. In the scaled half a bin reaches up to 999 × 20001 + 6,
        // roughly 2 × 10^7, already above 2^24 = 16777216, where single precision no longer holds
        // every integer.
        for (int k = 0; k < 256; ++k)
            if (next() % 4 == 0)
                bins[k] = static_cast<int>(next() % 1000) * (scale / 1000 + 1) + (next() % 7);
        histograms.push_back(bins);
    }
    QByteArray input;
    // Each histogram goes to the script as one line of 256 space-separated counts, and the script
    // prints one threshold per line in the same order.
    for (const auto& bins : histograms) {
        for (int b : bins)
            input += QByteArray::number(b) + ' ';
        input += '\n';
    }
    const auto result = testsupport::runProcess("python3", {"-c", script}, input);
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    const QList<QByteArray> lines = result.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(histograms.size()));
    for (size_t i = 0; i < histograms.size(); ++i)
        EXPECT_EQ(OtsuThresholdFromHistogram(histograms[i]), lines[i].toInt()) << "histogram " << i;
}

TEST(RasterMonochrome, PolarityBitOrderAndBackground) {
    RasterBitmap image = Filled(10, 2, Qt::white);
    for (int i = 0; i < 3; ++i)
        image->setPixelColor(i == 2 ? 9 : i, 0, Qt::black); // (0,0), (1,0), (9,0)
    auto copy = std::make_unique<QImage>(*image);

    // Pixels (0,0) and (1,0) are the top two bits of byte 0, giving 0xC0; pixel (9,0) is bit 6 of
    // byte 1, giving 0x40. A 10-pixel row takes 4 bytes because Format_Mono lines are padded to 32
    // bits.
    RasterBitmap ones = ConvertToMonochrome(std::move(image), true);
    ASSERT_TRUE(ones);
    EXPECT_EQ(ones->format(), QImage::Format_Mono);
    EXPECT_EQ(ones->size(), QSize(10, 2));
    EXPECT_EQ(ones->bytesPerLine(), 4);
    EXPECT_EQ(ones->constScanLine(0)[0], 0xC0);
    EXPECT_EQ(ones->constScanLine(0)[1], 0x40);
    EXPECT_EQ(ones->constScanLine(1)[0], 0x00);

    // With dark as 0 the bits flip: byte 0 is 0x3F. Byte 1 is 0xBF because pixel 8 is white and
    // the six bits beyond the width are set to the background value, like the padding bytes.
    RasterBitmap zeros = ConvertToMonochrome(std::move(copy), false);
    ASSERT_TRUE(zeros);
    EXPECT_EQ(zeros->constScanLine(0)[0], 0x3F);
    EXPECT_EQ(zeros->constScanLine(0)[1], 0xBF);
    EXPECT_EQ(zeros->constScanLine(1)[3], 0xFF); // background fills the whole row
    EXPECT_FALSE(ConvertToMonochrome(nullptr, true));
}

TEST(RasterRotate, SizesAndOffsetsOfQuarterTurns) {
    struct Case {
        int degrees;
        QSize size;
        QPoint offset;
    };
    // A 100 × 40 bitmap turned a quarter turn becomes 40 × 100. Minus the offset is where the
    // source origin lands in the turned bitmap, and the preset (7, 7) is overwritten even for 360.
    // Minus 90 matches 270, and 45 gives 99 × 99.
    const Case cases[] = {
        {90, {40, 100}, {-40, 0}},   {180, {100, 40}, {-100, -40}}, {270, {40, 100}, {0, -100}},
        {-90, {40, 100}, {0, -100}}, {360, {100, 40}, {0, 0}},      {45, {99, 99}, {-28, 0}},
    };
    for (const Case& c : cases) {
        RasterBitmap source = Filled(100, 40, Qt::white);
        // Mark the source's top-left pixel: it must end up where the offset says.
        source->setPixelColor(0, 0, Qt::black);
        QPoint offset(7, 7);
        RasterBitmap turned = RotateBitmap(std::move(source), c.degrees, &offset);
        ASSERT_TRUE(turned) << c.degrees;
        EXPECT_EQ(turned->size(), c.size) << c.degrees;
        EXPECT_EQ(offset, c.offset) << c.degrees;
        EXPECT_EQ(turned->format(), QImage::Format_RGB888);
        if (c.degrees % 90 == 0) {
            // The corner pixel covering (-offset) after the turn.
            const int d = ((c.degrees % 360) + 360) % 360;
            // The source pixel reaches one unit right and down from its origin, so after the turn
            // it ends at −offset on the flipped axes. For 90°, −offset (40, 0) less (1, 0) gives
            // (39, 0).
            const QPoint corner = -c.offset - QPoint(d == 90 || d == 180, d == 180 || d == 270);
            EXPECT_EQ(turned->pixelColor(corner), QColor(Qt::black)) << c.degrees;
            // Exactly one dark pixel after the turn shows the quarter turn moves pixels without
            // blending them.
            int dark = 0;
            for (int y = 0; y < turned->height(); ++y)
                for (int x = 0; x < turned->width(); ++x)
                    dark += turned->pixelColor(x, y) != QColor(Qt::white);
            EXPECT_EQ(dark, 1) << c.degrees;
        }
    }
    EXPECT_FALSE(RotateBitmap(nullptr, 90, nullptr));
}

TEST(RasterScale, SameSizeIsTheSameBitmapOthersAreStretched) {
    RasterBitmap source = Filled(20, 10, Qt::white);
    QImage* original = source.get();
    RasterBitmap same = ScaleBitmap(std::move(source), 20, 10);
    // A same-size scale hands back the very same QImage, checked by pointer.
    EXPECT_EQ(same.get(), original);

    // Left half black: stays the left half at twice the size.
    QPainter(same.get()).fillRect(0, 0, 10, 10, Qt::black);
    RasterBitmap doubled = ScaleBitmap(std::move(same), 40, 20);
    ASSERT_TRUE(doubled);
    EXPECT_EQ(doubled->size(), QSize(40, 20));
    EXPECT_EQ(doubled->format(), QImage::Format_RGB888);
    // Columns 5 and 35 sit well inside the two halves, away from any blending at the seam.
    EXPECT_EQ(doubled->pixelColor(5, 10), QColor(Qt::black));
    EXPECT_EQ(doubled->pixelColor(35, 10), QColor(Qt::white));

    // A zero width or height, or a null bitmap, yields an empty result.
    EXPECT_FALSE(ScaleBitmap(Filled(5, 5, Qt::white), 0, 5));
    EXPECT_FALSE(ScaleBitmap(Filled(5, 5, Qt::white), 5, 0));
    EXPECT_FALSE(ScaleBitmap(nullptr, 5, 5));
}

TEST(RasterBitmapFromBytes, DecodesPngAndRefusesBadData) {
    QImage picture(7, 5, QImage::Format_RGB888);
    picture.fill(Qt::white);
    picture.setPixelColor(3, 2, QColor(10, 200, 30));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));

    RasterBitmap decoded = BitmapFromBytes(png.constData(), png.size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(7, 5));
    // PNG is lossless, so the marked pixel keeps its exact colour.
    EXPECT_EQ(decoded->pixelColor(3, 2), QColor(10, 200, 30));

    // Half a PNG, text that is not an image, zero or negative lengths and a null pointer are all
    // refused.
    EXPECT_FALSE(BitmapFromBytes(png.constData(), png.size() / 2));
    EXPECT_FALSE(BitmapFromBytes("not an image", 12));
    EXPECT_FALSE(BitmapFromBytes(png.constData(), 0));
    EXPECT_FALSE(BitmapFromBytes(png.constData(), -5));
    EXPECT_FALSE(BitmapFromBytes(nullptr, 100));
}

// A PNG that claims 60000 x 60000 pixels must be refused by the allocation limit.
TEST(RasterBitmapFromBytes, HugeDeclaredSizeIsRefused) {
    if (!testsupport::haveProgram("python3"))
        GTEST_SKIP() << "python3 missing";
    // The script builds the PNG by hand. An IHDR chunk declares 60000 × 60000 eight-bit RGB, one
    // compressed white row is the only data, and IEND follows; each chunk carries its CRC.
    // Decoding it in full would need 60000 × 60000 × 3 bytes, about 10.8 GB.
    const char* script = R"(
import struct, sys, zlib
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
w = h = 60000
raw = zlib.compress(b'\x00' + b'\xff' * (w * 3))
sys.stdout.buffer.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', raw) + chunk(b'IEND', b''))
)";
    const auto result = testsupport::runProcess("python3", {"-c", script});
    ASSERT_EQ(result.exitCode, 0) << result.err.toStdString();
    EXPECT_FALSE(BitmapFromBytes(result.out.constData(), result.out.size()));
}

TEST(RasterAllocation, SizesBeyondTheLimitOrBelowOneAreRefused) {
    // Sizes below one in either direction are refused, and so are totals of 10^10 and 4 × 10^9
    // pixels, while 800 × 1200 is allowed.
    EXPECT_FALSE(NewRasterBitmap(0, 10));
    EXPECT_FALSE(NewRasterBitmap(10, -1));
    EXPECT_FALSE(NewRasterBitmap(100000, 100000));
    EXPECT_FALSE(NewRasterBitmap(2000000000, 2));
    EXPECT_TRUE(NewRasterBitmap(800, 1200));
}
