/*
 * Tests for the printer output encoders and the wrappers that feed them. The encoders write the
 * compressed-ASCII hexadecimal of a ZPL "~DGR:" download with its repeat letters, and run-length
 * PCX. The wrappers render a shape, picture or bitmap, rotate it, reduce it to one bit and append
 * the result. Output is checked byte for byte against worked examples and also read back: pcxtoppm
 * decodes PCX, ParseZplDownload decodes ZPL, and zxing-cpp scans barcodes from both. The failure
 * tests check that a refused call leaves the caller's buffer as it was.
 */
#include "print/RasterOutput.h"

#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"

#include <QBuffer>
#include <QPainter>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <random>

using namespace vantrix;

namespace {

// A one-bit bitmap from rows of bytes (width a multiple of 32, so there is no padding).
RasterBitmap MonoFromBytes(int width, const std::vector<std::vector<uint8_t>>& rows) {
    // Each row vector is copied straight into a scan line, so it must hold exactly the width / 8
    // bytes of that line.
    auto image =
        std::make_unique<QImage>(width, static_cast<int>(rows.size()), QImage::Format_Mono);
    for (int y = 0; y < image->height(); ++y)
        std::memcpy(image->scanLine(y), rows[y].data(), rows[y].size());
    return image;
}

// Reads pixel x the Format_Mono way, most significant bit first.
bool Bit(const QImage& mono, int x, int y) {
    return (mono.constScanLine(y)[x / 8] >> (7 - x % 8)) & 1;
}

// PCX decoded by netpbm; a null image when pcxtoppm refuses it.
QImage DecodePcx(const std::vector<char>& pcx) {
    // The PCX bytes go to pcxtoppm on standard input, and its PPM output is loaded from standard
    // output.
    const auto result = testsupport::runProcess(
        "pcxtoppm", {}, QByteArray(pcx.data(), static_cast<qsizetype>(pcx.size())));
    if (result.exitCode != 0)
        return {};
    QImage image;
    image.loadFromData(result.out, "PPM");
    return image;
}

// Number of pixels where the decoded picture (black = printed) differs from the one-bit
// source, whose printing bit is `printingBit`.
int Mismatches(const QImage& decoded, const QImage& mono, bool printingBit) {
    // -1 marks a size mismatch, so a count of 0 can only come from images of the same size.
    if (decoded.size() != mono.size())
        return -1;
    int n = 0;
    for (int y = 0; y < mono.height(); ++y)
        for (int x = 0; x < mono.width(); ++x)
            n +=
                (decoded.pixelColor(x, y) == QColor(Qt::black)) != (Bit(mono, x, y) == printingBit);
    return n;
}

// The one-bit bitmap a wrapper makes of `source`.
QImage ExpectedOneBit(const QImage& source, int rotation, bool darkIsOne) {
    // Works on a copy so the caller's source stays usable; a rotation of 0 skips the turn, and no
    // offset is kept.
    RasterBitmap bitmap = std::make_unique<QImage>(source);
    if (rotation != 0)
        bitmap = RotateBitmap(std::move(bitmap), rotation, nullptr);
    return *ConvertToMonochrome(std::move(bitmap), darkIsOne);
}

// Reads back one "~DGR:" download (compressed-ASCII hexadecimal). Bit 1 is drawn black;
// the image is the full row width, padding included.
struct ZplDownload {
    std::string name;
    // Byte count declared in the header.
    int total = 0;
    // Bytes per row declared in the header, padding included.
    int perRow = 0;
    std::vector<uint8_t> bytes;
    QImage image;
    // Characters read, so a caller can check that nothing follows the data.
    size_t consumed = 0;
};

// The header is "~DGR:name,total,perRow," followed by the data. Letters G to Y add 1 to 19, and g
// to z add 20 to 400 in steps of 20, to a pending count. The next hex digit is written that many
// times, or once after no letters, and the count resets. Reading stops once 2 × total digits are
// out, and any other character fails: "zG0" gives 401 zeros.
bool ParseZplDownload(const std::string& text, ZplDownload& d) {
    if (text.rfind("~DGR:", 0) != 0)
        return false;
    size_t p = 5;
    const size_t nameEnd = text.find(',', p);
    if (nameEnd == std::string::npos)
        return false;
    d.name = text.substr(p, nameEnd - p);
    p = nameEnd + 1;
    const size_t totalEnd = text.find(',', p);
    d.total = std::stoi(text.substr(p, totalEnd - p));
    p = totalEnd + 1;
    const size_t rowEnd = text.find(',', p);
    d.perRow = std::stoi(text.substr(p, rowEnd - p));
    p = rowEnd + 1;
    std::string hex;
    int count = 0;
    while (p < text.size() && hex.size() < static_cast<size_t>(d.total) * 2) {
        const char c = text[p++];
        if (c >= 'G' && c <= 'Y')
            count += c - 'G' + 1;
        else if (c >= 'g' && c <= 'z')
            count += 20 * (c - 'g' + 1);
        else if (std::isxdigit(static_cast<unsigned char>(c))) {
            hex.append(count ? count : 1, c);
            count = 0;
        } else
            return false;
    }
    d.consumed = p;
    // The digits must come to exactly two per byte and split into whole rows.
    if (hex.size() != static_cast<size_t>(d.total) * 2 || d.perRow <= 0 || d.total % d.perRow)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2)
        d.bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    const int rows = d.total / d.perRow;
    // The image is perRow × 8 pixels wide, so padding columns show up as pixels too.
    d.image = QImage(d.perRow * 8, rows, QImage::Format_RGB888);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < d.perRow * 8; ++x) {
            const bool one = (d.bytes[y * d.perRow + x / 8] >> (7 - x % 8)) & 1;
            d.image.setPixelColor(x, y, one ? Qt::black : Qt::white);
        }
    return true;
}

// A barcode drawn by zxing-cpp's writer, `scale` pixels per module, black on white.
RasterBitmap ZxingBarcode(ZXing::BarcodeFormat format, const std::string& text, int scale,
                          int barHeight) {
    ZXing::MultiFormatWriter writer(format);
    writer.setMargin(0);
    // With margin 0 and a requested size of 0 × 0 the matrix is at its smallest, one cell per
    // module, which scale then enlarges.
    const ZXing::BitMatrix matrix = writer.encode(text, 0, 0);
    // A linear code is drawn as full-height bars from its first matrix row. Code128 counts as
    // linear by name as well as by a height of 1.
    const bool linear = matrix.height() == 1 || format == ZXing::BarcodeFormat::Code128;
    const int rows = linear ? barHeight : matrix.height() * scale;
    auto image = std::make_unique<QImage>(matrix.width() * scale, rows, QImage::Format_RGB888);
    image->fill(Qt::white);
    QPainter painter(image.get());
    for (int y = 0; y < (linear ? 1 : matrix.height()); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                painter.fillRect(x * scale, y * scale, scale, linear ? rows : scale, Qt::black);
    return image;
}

} // namespace

TEST(ZplRepeatCount, LettersAtTheirBoundaries) {
    // Letters go largest first: a z for each 400, then one of g to y for the remaining multiple of
    // 20, then G to Y for the rest. So 821 = 2 × 400 + 20 + 1 gives "zzgG"; a count of 1 needs no
    // letter, and 0 writes nothing.
    const std::pair<int, const char*> cases[] = {
        {1, ""},     {2, "H"},   {19, "Y"},   {20, "g"},   {21, "gG"},  {39, "gY"},    {40, "h"},
        {399, "yY"}, {400, "z"}, {401, "zG"}, {420, "zg"}, {800, "zz"}, {821, "zzgG"}, {0, ""},
    };
    for (const auto& [count, letters] : cases) {
        std::string out = "x";
        AppendZplRepeatCount(out, count);
        EXPECT_EQ(out, std::string("x") + letters) << count;
    }
}

TEST(ZplHex, EncodingAndCompression) {
    std::string hex;
    // Each byte becomes two uppercase digits, high nibble first.
    HexEncodeBytes(std::string_view("\x00\x1F\xA0\xFF", 4), hex);
    EXPECT_EQ(hex, "001FA0FF");

    // A run of two or more equal digits gets its count letters and a lone digit gets none: "00"
    // becomes "H0" and "001FA0FF" becomes "H01FA0HF". 401 zeros take "zG" before the digit.
    const std::pair<std::string, std::string> cases[] = {
        {"0", "0"},
        {"00", "H0"},
        {"001FA0FF", "H01FA0HF"},
        {std::string(20, 'F'), "gF"},
        {std::string(21, 'F') + "0", "gGF0"},
        {std::string(400, '0'), "z0"},
        {std::string(401, '0') + std::string(2, 'A'), "zG0HA"},
    };
    for (const auto& [in, expected] : cases) {
        std::string out;
        CompressZplHex(in, out);
        EXPECT_EQ(out, expected) << in;
    }
}

TEST(ZplGraphic, HeaderOfASmallImageAndPadding) {
    // 10 x 2, nothing dark: 4 bytes per row, 8 in all, sixteen digits 0.
    auto white = std::make_unique<QImage>(10, 2, QImage::Format_RGB888);
    white->fill(Qt::white);
    std::string out = "^XA";
    ASSERT_TRUE(AppendZplGraphic(ConvertToMonochrome(std::move(white), true), "TEMP.GRF", out));
    // "V" is the count 16 for the sixteen zeros; the total and the row width are zero-padded to
    // five and three digits.
    EXPECT_EQ(out, "^XA~DGR:TEMP.GRF,00008,004,V0");

    // Inverse polarity sets every pixel bit; the padding stays 0 so it never prints.
    auto inverse = std::make_unique<QImage>(10, 2, QImage::Format_RGB888);
    inverse->fill(Qt::white);
    out.clear();
    ASSERT_TRUE(AppendZplGraphic(ConvertToMonochrome(std::move(inverse), false), "A", out));
    // Each row is FF C0 00 00: ten set bits, six zero padding bits in byte 1, then two zero bytes.
    // That gives "HF", "C" and "K0" for the five zeros. The zeros end where the next row's F
    // digits begin, so the two rows compress alike.
    EXPECT_EQ(out, "~DGR:A,00008,004,HFCK0HFCK0");

    // A bitmap that is not one bit per pixel is refused and nothing is written.
    out.clear();
    EXPECT_FALSE(AppendZplGraphic(std::make_unique<QImage>(4, 4, QImage::Format_RGB888), "A", out));
    EXPECT_FALSE(AppendZplGraphic(nullptr, "A", out));
    EXPECT_TRUE(out.empty());
}

// The graphic's digits are the plain hex of all rows compressed as one stream: runs carry on
// across rows, long runs take several letters, and lone digits none.
TEST(ZplGraphic, DigitsAreTheCompressedHexOfAllRows) {
    std::mt19937 random(38);
    // The expected digits come from the two helpers tested above applied to all rows joined, so
    // the graphic must neither restart compression per row nor put separators between rows.
    const auto check = [](int width, const std::vector<std::vector<uint8_t>>& rows) {
        std::string plain;
        for (const auto& row : rows)
            HexEncodeBytes(std::string_view(reinterpret_cast<const char*>(row.data()), row.size()),
                           plain);
        std::string expected;
        CompressZplHex(plain, expected);
        std::string out;
        ASSERT_TRUE(AppendZplGraphic(MonoFromBytes(width, rows), "G", out));
        // Skips the header's three commas to reach the data.
        size_t body = 0; // after "~DGR:G,<total>,<stride>,"
        for (int comma = 0; comma < 3; ++comma)
            body = out.find(',', body) + 1;
        EXPECT_EQ(out.substr(body), expected) << width << " x " << rows.size();
    };
    // Widths are multiples of 32, so rows carry no padding and the plain hex covers every byte.
    // The kinds are all zeros, random bytes, sparse random bytes, 0F/F0 bytes and mostly FF with
    // some 11.
    for (int width : {32, 64, 96, 800, 4096}) {
        const size_t stride = static_cast<size_t>(width / 8);
        for (int kind = 0; kind < 5; ++kind) {
            std::vector<std::vector<uint8_t>> rows(7, std::vector<uint8_t>(stride));
            for (auto& row : rows)
                for (auto& byte : row) {
                    const uint32_t r = random();
                    switch (kind) {
                    case 0:
                        byte = 0;
                        break; // one run
                    case 1:
                        byte = static_cast<uint8_t>(r);
                        break; // mostly lone
                    case 2:
                        byte = r % 4 == 0 ? static_cast<uint8_t>(r >> 8) : 0;
                        break;
                    case 3:
                        byte = static_cast<uint8_t>(r % 3 == 0 ? 0x0F : 0xF0);
                        break;
                    default:
                        byte = static_cast<uint8_t>((r % 5 == 0 ? 0x11 : 0xFF));
                        break;
                    }
                }
            check(width, rows);
        }
    }
}

TEST(PcxImage, HeaderFields) {
    std::vector<char> out = {'x'};
    RasterBitmap mono = MonoFromBytes(64, {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}});
    // A 50-pixel Format_Mono row still takes 8 bytes though 7 would hold it, so the header must
    // report the stride rather than width / 8.
    mono = std::make_unique<QImage>(mono->copy(0, 0, 50, 2)); // width 50, stride 8
    ASSERT_EQ(mono->bytesPerLine(), 8);
    ASSERT_TRUE(AppendPcxImage(std::move(mono), out));
    ASSERT_GE(out.size(), 129u);
    // Offsets count from the header start, one byte past the 'x' already in the buffer, which must
    // be kept.
    auto u8 = [&](int i) { return static_cast<uint8_t>(out[1 + i]); };
    auto u16 = [&](int i) { return u8(i) | (u8(i + 1) << 8); };
    // Byte 0 is the PCX marker 0x0A, then version 5, run-length encoding 1 and one bit per pixel.
    // The window runs from (0, 0) to (49, 1) inclusive, and the resolution is 96 × 96.
    EXPECT_EQ(u8(0), 0x0A);
    EXPECT_EQ(u8(1), 5);
    EXPECT_EQ(u8(2), 1);
    EXPECT_EQ(u8(3), 1);
    EXPECT_EQ(u16(4), 0);
    EXPECT_EQ(u16(6), 0);
    EXPECT_EQ(u16(8), 49);
    EXPECT_EQ(u16(10), 1);
    EXPECT_EQ(u16(12), 96);
    EXPECT_EQ(u16(14), 96);
    // The 16-colour palette at bytes 16 to 63 is left zero. Then come a reserved zero, one plane,
    // 8 bytes per line, palette type 1, and zeros up to byte 128 where the data starts.
    for (int i = 16; i < 64; ++i)
        EXPECT_EQ(u8(i), 0) << i;
    EXPECT_EQ(u8(64), 0);
    EXPECT_EQ(u8(65), 1);
    EXPECT_EQ(u16(66), 8);
    EXPECT_EQ(u16(68), 1);
    for (int i = 70; i < 128; ++i)
        EXPECT_EQ(u8(i), 0) << i;
    // Rows of 50 dark pixels (bit 0): six bytes 0, then 0x3F and 0xFF of padding ones.
    const std::vector<uint8_t> data(out.begin() + 129, out.end());
    // Six zero bytes make the run C6 00. 0x3F is below 0xC0, so it stands alone. 0xFF would read
    // as a count byte, so it goes out as C1 FF. Each row is encoded by itself.
    EXPECT_EQ(data,
              std::vector<uint8_t>({0xC6, 0x00, 0x3F, 0xC1, 0xFF, 0xC6, 0x00, 0x3F, 0xC1, 0xFF}));
}

TEST(PcxImage, RunLengthCases) {
    struct Case {
        const char* name;
        int width;
        std::vector<uint8_t> row;
        std::vector<uint8_t> encoded;
    };
    // The count byte is 0xC0 plus the run, so runs stop at 63. 64 bytes of 0xFF give FF FF then C1
    // FF, and 128 zeros give runs of 63, 63 and 2. Values from 0xC0 up need a count even alone,
    // while smaller lone bytes go out as they are.
    const Case cases[] = {
        {"64 x 0xFF", 512, std::vector<uint8_t>(64, 0xFF), {0xFF, 0xFF, 0xC1, 0xFF}},
        {"single 0x3F and 0xC0", 32, {0x3F, 0xC0, 0x12, 0x12}, {0x3F, 0xC1, 0xC0, 0xC2, 0x12}},
        {"single 0xFF", 32, {0x01, 0xFF, 0x02, 0x03}, {0x01, 0xC1, 0xFF, 0x02, 0x03}},
        {"63 then 1",
         512,
         [] {
             std::vector<uint8_t> r(64, 0x55);
             r[63] = 0xAA;
             return r;
         }(),
         {0xFF, 0x55, 0xAA}},
        {"126 + 2", 1024, std::vector<uint8_t>(128, 0x00), {0xFF, 0x00, 0xFF, 0x00, 0xC2, 0x00}},
    };
    for (const Case& c : cases) {
        std::vector<char> out;
        // Two equal rows: runs never cross the row boundary.
        ASSERT_TRUE(AppendPcxImage(MonoFromBytes(c.width, {c.row, c.row}), out)) << c.name;
        std::vector<uint8_t> expected = c.encoded;
        expected.insert(expected.end(), c.encoded.begin(), c.encoded.end());
        // Here the buffer starts empty, so the data begins at 128; the expected bytes are the
        // row's encoding twice.
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 128, out.end()), expected) << c.name;
    }
}

TEST(PcxImage, TooWideForTheHeaderIsRefused) {
    std::vector<char> out;
    // 65537 × 8 pixels need 65537 bytes per line, more than a 16-bit header field holds; an RGB888
    // bitmap is refused for not being one bit.
    EXPECT_FALSE(AppendPcxImage(std::make_unique<QImage>(65537 * 8, 1, QImage::Format_Mono), out));
    EXPECT_FALSE(AppendPcxImage(std::make_unique<QImage>(8, 8, QImage::Format_RGB888), out));
    EXPECT_TRUE(out.empty());
}

// Every PCX is read back by netpbm and compared pixel for pixel with its one-bit source
// (bit 0 prints black).
TEST(PcxImage, NetpbmDecodesEverySizePixelForPixel) {
    if (!testsupport::haveProgram("pcxtoppm"))
        GTEST_SKIP() << "pcxtoppm missing";
    std::mt19937 random(7);
    for (int width : {1, 7, 8, 9, 31, 33, 100, 257, 600}) {
        // Heights 1 + width % 13 range from 1 to 13, while the widths fall below, on and past byte
        // and word boundaries.
        const int height = 1 + width % 13;
        auto source = std::make_unique<QImage>(width, height, QImage::Format_RGB888);
        // Runs of random length so that both run and literal encodings occur.
        for (int y = 0; y < height; ++y) {
            int x = 0;
            while (x < width) {
                // Two runs in three are 1 to 4 pixels long, and the rest up to 200.
                const int run = 1 + static_cast<int>(random() % (random() % 3 ? 4 : 200));
                const QColor color = random() % 2 ? Qt::black : Qt::white;
                for (int i = 0; i < run && x < width; ++i)
                    source->setPixelColor(x++, y, color);
            }
        }
        source->setPixelColor(0, 0, Qt::black); // never a uniform image
        source->setPixelColor(width - 1, height - 1, Qt::white);
        for (bool darkIsOne : {false, true}) {
            RasterBitmap mono = ConvertToMonochrome(std::make_unique<QImage>(*source), darkIsOne);
            ASSERT_TRUE(mono);
            // The bits are kept before the bitmap moves into the encoder.
            const QImage bits = *mono;
            std::vector<char> pcx;
            ASSERT_TRUE(AppendPcxImage(std::move(mono), pcx));
            const QImage decoded = DecodePcx(pcx);
            ASSERT_EQ(decoded.size(), QSize(width, height)) << width;
            int mismatches = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    mismatches +=
                        (decoded.pixelColor(x, y) == QColor(Qt::black)) == Bit(bits, x, y);
            EXPECT_EQ(mismatches, 0) << "width " << width << " darkIsOne " << darkIsOne;
        }
    }
}

// A barcode through PCX and through a ZPL download reads back at every rotation.
TEST(RasterWrappers, BarcodesSurviveEveryRotation) {
    if (!testsupport::haveProgram("pcxtoppm"))
        GTEST_SKIP() << "pcxtoppm missing";
    struct Symbol {
        ZXing::BarcodeFormat format;
        const char* zxingName;
        std::string text;
        int scale;
    };
    // Code128 at 2 pixels per module and 60 pixels tall, and a QR code at 3 pixels per module.
    const Symbol symbols[] = {
        {ZXing::BarcodeFormat::Code128, "Code128", "RASTER-12345", 2},
        {ZXing::BarcodeFormat::QRCode, "QRCode", "https://example.com/label?id=42", 3},
    };
    for (const Symbol& s : symbols) {
        for (int rotation : {0, 90, 180, 270}) {
            // A fresh barcode is drawn on each turn because the ZPL call below takes ownership of
            // it.
            RasterBitmap barcode = ZxingBarcode(s.format, s.text, s.scale, 60);
            const QSize natural = barcode->size();
            const QSize turned = rotation % 180 ? natural.transposed() : natural;

            std::vector<char> pcx;
            QPoint offset(0, 0);
            QSize finalSize;
            // The PCX path gets a copy, since barcode is still needed for the expected bitmaps and
            // the ZPL call.
            ASSERT_TRUE(BitmapToPcx(std::make_unique<QImage>(*barcode), rotation, pcx, &offset,
                                    &finalSize));
            EXPECT_EQ(finalSize, turned) << s.zxingName << " " << rotation;
            const QImage fromPcx = DecodePcx(pcx);
            ASSERT_EQ(fromPcx.size(), turned);
            // The PCX path prints dark as bit 0; the ZPL path below prints dark as 1.
            EXPECT_EQ(Mismatches(fromPcx, ExpectedOneBit(*barcode, rotation, false), false), 0);
            const auto readPcx = testsupport::DecodeImage(fromPcx, s.zxingName);
            EXPECT_TRUE(readPcx.ok) << "PCX " << s.zxingName << " " << rotation;
            EXPECT_EQ(readPcx.text, s.text);

            // Built before barcode is moved into the ZPL encoder.
            const QImage expectedZpl = ExpectedOneBit(*barcode, rotation, true);
            std::string zpl;
            QPoint zplOffset(0, 0);
            ASSERT_TRUE(
                BitmapToZplGraphic(std::move(barcode), rotation, "TEMP.GRF", zpl, &zplOffset));
            // Both paths report the same offset for the same turn.
            EXPECT_EQ(zplOffset, offset);
            ZplDownload download;
            ASSERT_TRUE(ParseZplDownload(zpl, download)) << zpl.substr(0, 40);
            EXPECT_EQ(download.consumed, zpl.size());
            EXPECT_EQ(download.image.height(), turned.height());
            // ZPL rows keep the 32-bit padding of Format_Mono: a width of 130 gives (130 + 31) /
            // 32 × 4 = 20 bytes.
            EXPECT_EQ(download.perRow, (turned.width() + 31) / 32 * 4);
            const auto readZpl = testsupport::DecodeImage(download.image, s.zxingName);
            EXPECT_TRUE(readZpl.ok) << "ZPL " << s.zxingName << " " << rotation;
            EXPECT_EQ(readZpl.text, s.text);
            // The comparison covers only the visible width, since the parsed image includes the
            // padding columns.
            EXPECT_EQ(Mismatches(download.image.copy(0, 0, turned.width(), turned.height()),
                                 expectedZpl, true),
                      0);
            // The padding columns right of the image never print.
            for (int y = 0; y < download.image.height(); ++y)
                for (int x = turned.width(); x < download.image.width(); ++x)
                    ASSERT_EQ(download.image.pixelColor(x, y), QColor(Qt::white));
        }
    }
}

TEST(RasterWrappers, OffsetFinalSizeAndFailures) {
    // No rotation: the offset is left as the caller preset it.
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    // Without a turn the final size is the 100 × 40 of the drawing and the preset offset stays.
    ASSERT_TRUE(EllipseToPcx(100, 40, 2, 0, -1, 0, pcx, &offset, &size));
    EXPECT_EQ(offset, QPoint(0, 0));
    EXPECT_EQ(size, QSize(100, 40));
    pcx.clear();
    // A quarter turn gives 40 × 100 and the offset RotateBitmap gives for that turn, (−40, 0).
    ASSERT_TRUE(EllipseToPcx(100, 40, 2, 0, -1, 90, pcx, &offset, &size));
    EXPECT_EQ(offset, QPoint(-40, 0));
    EXPECT_EQ(size, QSize(40, 100));
    // Only this read-back needs pcxtoppm; the rest of the test runs without it.
    if (testsupport::haveProgram("pcxtoppm")) {
        const QImage expected = ExpectedOneBit(*RenderEllipseBitmap(100, 40, 2, 0, -1), 90, false);
        EXPECT_EQ(Mismatches(DecodePcx(pcx), expected, false), 0);
    }

    // Any failing step: false and nothing appended.
    const std::vector<char> before = pcx;
    // The size is preset to an impossible value so that any write to it by a failing call shows.
    size = QSize(-7, -7);
    // The failures come from a polyline of one point, zero sizes, bytes that are not an image, a
    // null bitmap, and empty bitmaps with and without a turn.
    EXPECT_FALSE(PolylineToPcx(10, 10, 1, -1, 0, {QPoint(3, 3)}, 0, pcx, nullptr, &size));
    EXPECT_FALSE(EllipseToPcx(0, 10, 1, 0, -1, 0, pcx, nullptr, &size));
    EXPECT_FALSE(RoundRectToPcx(10, 0, 2, 1, 0, -1, 30, pcx, nullptr, &size));
    EXPECT_FALSE(ImageBytesToPcx("junk", 4, 10, 10, 0, pcx, nullptr, &size));
    EXPECT_FALSE(BitmapToPcx(nullptr, 90, pcx, nullptr, &size));
    EXPECT_FALSE(BitmapToPcx(std::make_unique<QImage>(), 90, pcx, nullptr, &size));
    EXPECT_FALSE(BitmapToPcx(std::make_unique<QImage>(), 0, pcx, nullptr, &size));
    EXPECT_EQ(pcx, before);
    EXPECT_EQ(size, QSize(-7, -7));

    std::string zpl = "^XA";
    // The ZPL side fails on an empty point list, an empty path, a null image and an empty string,
    // and the "^XA" already in the buffer must survive.
    EXPECT_FALSE(PolylineToZplGraphic(10, 10, 1, -1, 0, {}, 0, "TEMP.GRF", zpl, nullptr));
    EXPECT_FALSE(PathToZplGraphic(10, 10, {}, 0, "TEMP.GRF", zpl, nullptr));
    EXPECT_FALSE(ImageBytesToZplGraphic(nullptr, 0, 10, 10, 0, "TEMP.GRF", zpl, nullptr));
    EXPECT_FALSE(
        WordArtToZplGraphic("", LogFontW{}, 10, 10, 0, 20, 1, false, 0, "TEMP.GRF", zpl, nullptr));
    EXPECT_EQ(zpl, "^XA");
}

// A dashed horizontal line as the ZPL encoder sends it: an 80 x 3 graphic.
TEST(RasterWrappers, DashedLineGraphicHeader) {
    std::string zpl;
    // An 80-pixel row is 10 bytes, padded to 12 for 32 bits, and 3 rows make 36 bytes: hence
    // ",00036,012,".
    ASSERT_TRUE(PolylineToZplGraphic(80, 3, 3, -1, 1, {QPoint(0, 0), QPoint(80, 0)}, 0, "TEMP.GRF",
                                     zpl, nullptr));
    EXPECT_EQ(zpl.rfind("~DGR:TEMP.GRF,00036,012,", 0), 0u) << zpl;
}

// A picture goes through decoding and scaling to the element's size.
TEST(RasterWrappers, ImageBytesAreScaledToTheElement) {
    QImage picture(20, 10, QImage::Format_RGB888);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(0, 0, 10, 10, Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    std::string zpl;
    // The 20 × 10 picture is stretched to 64 × 8, so its black left half covers about columns 0 to
    // 31. Column 10 is black and column 50 white, and 64 pixels fill 8 bytes with no padding.
    ASSERT_TRUE(ImageBytesToZplGraphic(png.constData(), png.size(), 64, 8, 0, "G", zpl, nullptr));
    ZplDownload d;
    ASSERT_TRUE(ParseZplDownload(zpl, d));
    EXPECT_EQ(d.perRow, 8);
    EXPECT_EQ(d.image.height(), 8);
    EXPECT_EQ(d.image.pixelColor(10, 4), QColor(Qt::black));
    EXPECT_EQ(d.image.pixelColor(50, 4), QColor(Qt::white));
}
