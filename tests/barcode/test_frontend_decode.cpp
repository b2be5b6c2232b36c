// Every symbology zxing-cpp reads, drawn through the front end and decoded again. The expected
// contents, check characters included, are worked out by hand from the symbology standards.
#include "barcode/BarcodeFrontEnd.h"

#include "tests/common/ZxingOracle.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

QImage Render(const QPainterPath& path, const QSize& size) {
    return RenderPathToBitmap(path, size, 0, 0xFF000000u, 0xFFFFFFFFu);
}

struct LinearCase {
    const char* symbology;
    QString text;
    const char* format;   // zxing format name as zxing writes it
    std::string expected; // decoded content
};

// zxing returns Code 39 (also the extended form) as plain Code 39 characters with the check
// character, Codabar without start/stop, ITF with the check digit as data; it verifies and
// strips the check characters of Code 93 and Code 128.
const LinearCase kLinearCases[] = {
    // Code 39: C12 O24 D13 E14 -36 3 9 = 111, mod 43 = 25 -> 'P'.
    {"Code 39", "CODE-39", "Code39", "CODE-39P"},
    // A10 B11 C12 = 33 -> 'X'.
    {"code 39", "ABC", "Code39", "ABCX"},
    // Full ASCII: b -> "+B"; A10 +41 B11 1 = 63, mod 43 = 20 -> 'K'.
    {"Code 39 Extended", "Ab1", "Code39", "A+B1K"},
    // Full ASCII: a -> "+A", ' ' stays; +41 A10 ' '38 Z35 = 124, mod 43 = 38 -> ' '.
    {"Code 39 Extended", "a Z", "Code39", "+A Z "},
    {"Code 93", "CODE 93", "Code93", "CODE 93"},
    {"Code 93 Extended", "Code93 ext!", "Code93", "Code93 ext!"},
    {"Code 128", "Code128-12345", "Code128", "Code128-12345"},
    {"Code 128", "1234567890", "Code128", "1234567890"},
    {"Code 128 A", "HELLO 123", "Code128", "HELLO 123"},
    {"Code 128 B", "Hello, world!", "Code128", "Hello, world!"},
    {"Code 128 C", "12345", "Code128", "12345"},
    {"Codabar", "12345-678$", "Codabar", "12345-678$"},
    // EAN 8 1234567: 7*3 + 6 + 5*3 + 4 + 3*3 + 2 + 1*3 = 60 -> 0.
    {"EAN 8", "1234567", "EAN-8", "12345670"},
    // EAN 13 123456789012: 2*3 + 1 + 0*3 + 9 + 8*3 + 7 + 6*3 + 5 + 4*3 + 3 + 2*3 + 1 = 92 -> 8.
    {"EAN 13", "123456789012", "EAN-13", "1234567890128"},
    // UPC A 01234567890: 0*3 + 9 + 8*3 + 7 + 6*3 + 5 + 4*3 + 3 + 2*3 + 1 + 0*3 = 85 -> 5.
    {"UPC A", "01234567890", "UPC-A", "012345678905"},
    // UPC E 0123456 expands to 0 12345 00006: check as for UPC A, 5.
    {"UPC E", "0123456", "UPC-E", "01234565"},
    // 2 of 5 check, weights 3, 1, 3 ... from the left: 3+2+9+4+15 = 33 -> 7.
    {"Interleaved 2 of 5", "12345", "ITF", "123457"},
    // 3+2+9+4+15+6+21 = 60 -> 0.
    {"Interleaved 2 of 5", "1234567", "ITF", "12345670"},
};

} // namespace

TEST(FrontEndDecode, LinearSymbologiesAtModuleWidthsOneToThree) {
    for (const LinearCase& c : kLinearCases)
        for (int a = 1; a <= 3; ++a)
            for (float ratio : {2.0f, 3.0f})
                for (bool showText : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << c.symbology << " \"" << c.text.toStdString() << "\" a=" << a
                                 << " ratio=" << ratio << " text=" << showText);
                    QPainterPath path;
                    QSize size;
                    ASSERT_TRUE(BuildBarcodePath(path, size, c.symbology, c.text, a, 40 * a, 1,
                                                 showText, false, ratio, nullptr));
                    const QImage image = Render(path, size);
                    ASSERT_FALSE(image.isNull());
                    const testsupport::Decoded d =
                        testsupport::DecodeImage(image, c.format, 12 * a);
                    ASSERT_TRUE(d.ok);
                    EXPECT_EQ(d.format, c.format);
                    EXPECT_EQ(d.text, c.expected);
                }
}

namespace {

struct MatrixCase {
    const char* symbology;
    QString text;
    const char* format;
};

const MatrixCase kMatrixCases[] = {
    {"QR Code", "HELLO WORLD", "QRCode"},
    {"QR Code", QString::fromUtf8("Label 标签 0123456789 abc"), "QRCode"},
    {"PDF 417", "PDF417 front end 1234567890123 test", "PDF417"},
    {"PDF 417", QString::fromUtf8("Größe ÄÖÜ"), "PDF417"},
    {"Data Matrix", "Data Matrix 0123456789", "DataMatrix"},
    {"data matrix", QString::fromUtf8("é"), "DataMatrix"},
};

} // namespace

TEST(FrontEndDecode, MatrixSymbologiesAtModuleSizesOneToThree) {
    for (const MatrixCase& c : kMatrixCases)
        for (int a = 1; a <= 3; ++a) {
            // PDF417 rows are drawn three modules high, as the encoder sized them.
            const int b = QString(c.symbology) == "PDF 417" ? 3 * a : a;
            SCOPED_TRACE(testing::Message() << c.symbology << " \"" << c.text.toStdString()
                                            << "\" a=" << a << " b=" << b);
            QPainterPath path;
            QSize size;
            ASSERT_TRUE(BuildBarcode2DPath(path, size, c.symbology, c.text, a, b, 1, 0, true, -1));
            QImage image = Render(path, size);
            ASSERT_FALSE(image.isNull());
            // zxing's Data Matrix detector does not find one-pixel modules; the drawing is
            // enlarged pixel for pixel, which keeps it exactly as drawn.
            if (a == 1 && QString(c.format) == "DataMatrix")
                image =
                    image.scaled(image.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            const testsupport::Decoded d = testsupport::DecodeImage(image, c.format, 8 * a);
            ASSERT_TRUE(d.ok);
            EXPECT_EQ(d.format, c.format);
            EXPECT_EQ(d.bytes, c.text.toStdString()) << "content travels as UTF-8 bytes";
        }
}

TEST(FrontEndDecode, QrArgumentsReachTheEncoder) {
    // Version 1 is 21 modules; HELLO WORLD at level H needs version 2 (25 modules).
    // Values outside the encoder's ranges (from a damaged label file) fail cleanly.
    struct Case {
        int level, version;
        bool autoExtent;
        int mask;
        bool ok;
        int modules;
    };
    const Case cases[] = {
        {1, 0, true, -1, true, 21},  {3, 0, true, -1, true, 25},  {3, 1, true, 5, true, 25},
        {3, 1, false, -1, false, 0}, {0, 5, false, 0, true, 37},  {1, 12, true, 7, true, 65},
        {4, 0, true, -1, false, 0},  {-1, 0, true, -1, false, 0}, {1, 41, true, -1, false, 0},
        {1, -3, true, -1, false, 0}, {1, 0, true, 8, false, 0},   {1, 0, true, -2, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " version " << c.version
                                        << " auto " << c.autoExtent << " mask " << c.mask);
        QPainterPath path;
        QSize size(-1, -1);
        EXPECT_EQ(BuildBarcode2DPath(path, size, "QR Code", "HELLO WORLD", 2, 2, c.level, c.version,
                                     c.autoExtent, c.mask),
                  c.ok);
        if (c.ok) {
            EXPECT_EQ(size, QSize(2 * c.modules, 2 * c.modules));
            EXPECT_TRUE(testsupport::DecodeImage(Render(path, size), "QRCode", 16).ok);
        } else {
            EXPECT_EQ(size, QSize(-1, -1));
        }
    }
}

TEST(FrontEndDecode, MatrixRefusalsAndModuleSizes) {
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(BuildBarcode2DPath(path, size, "QR Code", "HELLO WORLD", 0, -4, 1, 0, true, -1));
    EXPECT_EQ(size, QSize(21, 21)) << "module sizes below 1 count as 1";
    const QPainterPath before = path;
    struct Case {
        const char* what;
        const char* name;
        QString text;
        int a, b;
    };
    const Case cases[] = {
        {"QR empty", "QR Code", "", 2, 2},
        {"QR too long", "QR Code", QString(8000, u'x'), 2, 2},
        {"QR module 101", "QR Code", "HELLO", 101, 2},
        {"PDF 417 too long", "PDF 417", QString(6000, u'x'), 2, 2},
        {"PDF 417 module height 101", "PDF 417", "HELLO", 1, 101},
        {"Data Matrix empty", "Data Matrix", "", 2, 2},
        {"Data Matrix too long", "Data Matrix", QString(3200, u'7'), 2, 2},
        {"Data Matrix module 1000", "Data Matrix", "HELLO", 1000, 1},
        {"unknown", "Aztec", "HELLO", 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(BuildBarcode2DPath(path, size, c.name, c.text, c.a, c.b, 1, 0, true, -1));
        EXPECT_EQ(size, QSize(21, 21));
        EXPECT_TRUE(path == before);
    }
}
