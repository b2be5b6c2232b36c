#include "model/DBarcode.h"

#include "tests/common/ZintOracle.h"
#include "tests/common/ZxingOracle.h"

#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zint.h>

using namespace vantrix;
using testsupport::ZintRows;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

// The element drawn at the canvas scale of `zoom` on a white image just large enough.
QImage Render(const DElement& e, float zoom, bool selected = false) {
    const float s = e.GetPaper()->PixelsPerUnit(zoom);
    const Rect r = e.GetRect();
    const int w = static_cast<int>(std::ceil(r.right * s)) + 1;
    const int h = static_cast<int>(std::ceil(r.bottom * s)) + 1;
    QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    e.Draw(g, selected, s);
    return img;
}

bool Ink(const QImage& img, int x, int y) {
    return img.pixel(x, y) != kWhite;
}

// Modules along row y: each run of ink or blank divided by the module's pixel width.
std::string RowModules(const QImage& img, int y, double modulePixels) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (Ink(img, x, y)) {
            if (first < 0)
                first = x;
            last = x;
        }
    std::string modules;
    for (int x = first; x >= 0 && x <= last;) {
        const bool ink = Ink(img, x, y);
        int run = 0;
        while (x <= last && Ink(img, x, y) == ink) {
            ++run;
            ++x;
        }
        modules.append(static_cast<size_t>(std::lround(run / modulePixels)), ink ? '1' : '0');
    }
    return modules;
}

DBarcode MakeBarcode(DPaper& paper, const char* symbology, const QString& text, int narrow,
                     int barHeight = 1000, bool showText = false, float ratio = 2.0f) {
    DBarcode b(&paper);
    b.SetProperties(text, symbology, narrow, barHeight, 1, ratio, false, showText, false, false,
                    false, nullptr);
    return b;
}

DBarcode2D Make2D(DPaper& paper, const char* symbology, const QString& text, int module = 2,
                  int level = 1) {
    DBarcode2D b(&paper);
    b.SetProperties(text, symbology, module, module, 0, -1, level, true);
    return b;
}

struct LinearCase {
    const char* symbology;
    const char* text;
    const char* format;
    const char* expected; // as zxing returns it, check characters included
};

const LinearCase kLinearCases[] = {
    {"Code 39", "CODE-39", "Code39", "CODE-39P"},
    {"Code 39 Extended", "Ab1", "Code39", "A+B1K"},
    {"Code 93", "CODE 93", "Code93", "CODE 93"},
    {"Code 93 Extended", "Code93 ext!", "Code93", "Code93 ext!"},
    {"Code 128", "Code128-12345", "Code128", "Code128-12345"},
    {"Code 128 A", "HELLO 123", "Code128", "HELLO 123"},
    {"Code 128 B", "Hello, world!", "Code128", "Hello, world!"},
    {"Code 128 C", "12345", "Code128", "12345"},
    {"Codabar", "12345-678$", "Codabar", "12345-678$"},
    {"EAN 8", "1234567", "EAN-8", "12345670"},
    {"EAN 13", "123456789012", "EAN-13", "1234567890128"},
    {"UPC A", "01234567890", "UPC-A", "012345678905"},
    {"UPC E", "0123456", "UPC-E", "01234565"},
    {"Interleaved 2 of 5", "12345", "ITF", "123457"},
};

} // namespace

TEST(BarcodeElement, DecodesEveryReadableSymbology) {
    DPaper paper;
    for (const LinearCase& c : kLinearCases)
        for (bool showText : {false, true})
            for (int narrow : {1, 3}) {
                SCOPED_TRACE(testing::Message()
                             << c.symbology << " text " << showText << " narrow " << narrow);
                DBarcode b = MakeBarcode(paper, c.symbology, c.text, narrow, 800, showText);
                ASSERT_TRUE(b.path);
                ASSERT_GT(b.width, 0);
                b.x = 50;
                b.y = 30;
                const testsupport::Decoded d = testsupport::DecodeImage(Render(b, 2.0f), c.format);
                ASSERT_TRUE(d.ok);
                EXPECT_EQ(d.text, c.expected);
            }
}

TEST(BarcodeElement, RotatedBarcodeStillDecodes) {
    DPaper paper;
    DBarcode b = MakeBarcode(paper, "Code 128", "ROTATE 90", 2, 800, true);
    b.rotation = 90;
    b.x = 3000;
    b.y = 100;
    QImage img(400, 900, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter g(&img);
        b.Draw(g, false, paper.PixelsPerUnit(1.5f));
    }
    const testsupport::Decoded d = testsupport::DecodeImage(img, "Code128");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, "ROTATE 90");
}

// Code 11, MSI Plessey, Standard 2 of 5 and PostNet have no reader: their drawn modules are
// compared with zint's symbols of the same content (check characters as the encoders add).
TEST(BarcodeElement, UnreadableSymbologiesMatchZintBarPatterns) {
    DPaper paper;
    const float zoom = 2.0f;
    struct Case {
        const char* symbology;
        const char* text;
        int zintSymbology, option2;
        float ratio;
    };
    const Case cases[] = {
        {"Code 11", "123-45", BARCODE_CODE11, 1, 2.0f},
        {"Plessey", "80523", BARCODE_MSI_PLESSEY, 1, 2.0f},
        {"Standard 2 of 5", "12345", BARCODE_C25IND, 1, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.symbology);
        const int narrow = 2;
        DBarcode b = MakeBarcode(paper, c.symbology, c.text, narrow, 500, false, c.ratio);
        ASSERT_TRUE(b.path);
        const QImage img = Render(b, zoom);
        const double modulePixels = narrow * zoom;
        const std::vector<std::string> zint = ZintRows(c.zintSymbology, c.text, c.option2);
        ASSERT_EQ(zint.size(), 1u);
        EXPECT_EQ(RowModules(img, img.height() / 2, modulePixels), zint[0]);
    }

    // PostNet: tall and short bars one bar width apart; zint's upper row marks the tall ones.
    DBarcode post = MakeBarcode(paper, "Postnet", "555551237", 2);
    ASSERT_TRUE(post.path);
    const QImage img = Render(post, zoom);
    const std::vector<std::string> zint = ZintRows(BARCODE_POSTNET, "555551237", 0);
    ASSERT_EQ(zint.size(), 2u);
    std::string tall;
    // Bars start where ink starts in the bottom row; classify each by its height.
    int inkRows[4096] = {};
    for (int x = 0; x < img.width() && x < 4096; ++x)
        for (int y = 0; y < img.height(); ++y)
            inkRows[x] += Ink(img, x, y);
    int maxRows = 0;
    for (int x = 0; x < img.width() && x < 4096; ++x)
        maxRows = std::max(maxRows, inkRows[x]);
    for (int x = 0; x < img.width() && x < 4096;) {
        if (inkRows[x] == 0) {
            ++x;
            continue;
        }
        int top = 0;
        while (x < img.width() && inkRows[x] > 0)
            top = std::max(top, inkRows[x++]);
        tall += top > maxRows * 3 / 4 ? '1' : '0';
    }
    std::string expected;
    for (size_t k = 0; k < zint[0].size(); k += 2)
        expected += zint[0][k];
    EXPECT_EQ(tall, expected);
}

TEST(Barcode2DElement, DecodesWithAndWithoutLogo) {
    DPaper paper;
    struct Case {
        const char* symbology;
        QString text;
        const char* format;
        int level;
    };
    const Case cases[] = {
        {"QR Code", "HELLO WORLD", "QRCode", 0},
        {"QR Code", QString::fromUtf8("Label 标签 0123456789 abc"), "QRCode", 1},
        {"QR Code", "https://example.com/label?id=12345", "QRCode", 2},
        {"QR Code", "https://example.com/label?id=12345", "QRCode", 3},
        {"PDF 417", "PDF417 element 1234567890123 test", "PDF417", 1},
        {"Data Matrix", "Data Matrix 0123456789", "DataMatrix", 1},
    };
    auto logo = std::make_shared<QImage>(40, 40, QImage::Format_RGB32);
    logo->fill(qRgb(200, 30, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbology << " level " << c.level);
        DBarcode2D b = Make2D(paper, c.symbology, c.text, 3, c.level);
        ASSERT_TRUE(b.path);
        ASSERT_GT(b.width, 0);
        b.x = 100;
        b.y = 100;
        testsupport::Decoded d = testsupport::DecodeImage(Render(b, 1.0f), c.format);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, c.text.toStdString());
        if (c.level >= 2) { // the logo needs the higher levels' error correction
            b.logo = logo;
            d = testsupport::DecodeImage(Render(b, 1.0f), c.format);
            ASSERT_TRUE(d.ok) << "with logo";
            EXPECT_EQ(d.bytes, c.text.toStdString());
        }
    }
}

TEST(Barcode2DElement, LogoSitsOnAWhitePlateInTheMiddle) {
    DPaper paper;
    paper.dpi = 254; // one unit is 1/10 pixel at zoom 1
    DBarcode2D b = Make2D(paper, "QR Code", "LOGO PLATE TEST 0123456789", 10, 3);
    ASSERT_TRUE(b.path);
    auto logo = std::make_shared<QImage>(10, 10, QImage::Format_RGB32);
    logo->fill(qRgb(0, 0, 255));
    b.logo = logo;
    const QImage img = Render(b, 1.0f);
    const double side = b.width / 10.0; // pixels
    const double lw = 0.23 * side, f = (side - lw) / 2, r = 0.1 * lw;
    auto at = [&](double px, double py) {
        return img.pixel(static_cast<int>(px), static_cast<int>(py));
    };
    EXPECT_EQ(at(side / 2, side / 2), qRgb(0, 0, 255));
    EXPECT_EQ(at(f + r / 2, side / 2), kWhite);                    // plate left of the logo
    EXPECT_EQ(at(f + r + 0.8 * lw + r / 2 - 1, side / 2), kWhite); // plate right of it
    EXPECT_NE(at(f + 0.8 * lw + r - 1, f + 0.8 * lw + r - 1), kWhite);
    // Outside the plate the modules are untouched: the finder pattern's corner is dark.
    EXPECT_NE(at(1, 1), kWhite);
}

TEST(BarcodeElement, PropertiesTextAndRebuilds) {
    DPaper paper;
    DBarcode b(&paper);
    EXPECT_EQ(b.GetTypeName(), QStringLiteral("一维码"));
    EXPECT_EQ(b.narrowBarWidth, 0);
    EXPECT_FALSE(b.path);
    EXPECT_EQ(b.textAlignment, 1);
    EXPECT_EQ(b.font.lfHeight, 9);
    EXPECT_EQ(b.font.faceName(), u"Arial");

    EXPECT_TRUE(b.SetProperties("12345678", "Code 128", 2, 1000, 1, 2.0f, false, false, false,
                                false, false, nullptr));
    ASSERT_TRUE(b.path);
    EXPECT_EQ(b.width, RoundHalfAwayFromZero(b.path->extentX * 2540.0 / 203));
    EXPECT_EQ(b.height, RoundHalfAwayFromZero(b.path->extentY * 2540.0 / 203));
    EXPECT_EQ(b.path->extentY, RoundHalfAwayFromZero(203 * 1000 / 2540.0));
    // Nothing different: false, no rebuild.
    const auto before = b.path;
    EXPECT_FALSE(b.SetProperties("12345678", "Code 128", 2, 1000, 1, 2.0f, false, false, false,
                                 false, false, nullptr));
    EXPECT_EQ(b.path, before);

    // A font change without custom font is stored but changes nothing else.
    LogFontW font = b.font;
    font.lfHeight = 14;
    EXPECT_FALSE(b.SetProperties("12345678", "Code 128", 2, 1000, 1, 2.0f, false, false, false,
                                 false, false, &font));
    EXPECT_EQ(b.font.lfHeight, 14);
    EXPECT_EQ(b.path, before);
    EXPECT_TRUE(b.SetProperties("12345678", "Code 128", 2, 1000, 1, 2.0f, false, false, false, true,
                                false, nullptr)); // include check digit alone rebuilds
    EXPECT_NE(b.path, before);

    // SetText: refused texts keep the old text and bars.
    DBarcode ean = MakeBarcode(paper, "EAN 13", "123456789012", 2);
    const auto bars = ean.path;
    ASSERT_TRUE(bars);
    EXPECT_FALSE(ean.SetText("12345678901X"));
    EXPECT_FALSE(ean.SetText("123456789012"));
    EXPECT_FALSE(ean.SetText(QString()));
    EXPECT_EQ(ean.text, "123456789012");
    EXPECT_EQ(ean.path, bars);
    EXPECT_TRUE(ean.SetText("400638133393"));
    EXPECT_NE(ean.path, bars);

    // Copies share the bars; a rebuild of one leaves the other's in place.
    auto copy = ean.Clone();
    auto& twin = dynamic_cast<DBarcode&>(*copy);
    EXPECT_EQ(twin.GetId(), ean.GetId());
    EXPECT_EQ(twin.path, ean.path);
    ean.SetText("999999999999");
    EXPECT_NE(twin.path, ean.path);
    EXPECT_TRUE(twin.path);

    // Text height: the size factor 7..20, else 9, times the narrow bar width in dots.
    for (const auto& [factor, used] :
         std::vector<std::pair<int, int>>{{9, 9}, {7, 7}, {20, 20}, {6, 9}, {21, 9}, {-3, 9}}) {
        ean.font.lfHeight = factor;
        EXPECT_EQ(ean.GetTextHeight(), RoundHalfAwayFromZero(used * 2 * 2540.0 / 203)) << factor;
    }
}

TEST(BarcodeElement, FailedBuildsAndBrokenFieldsOnlyMove) {
    DPaper paper;
    // Five digits pass the EAN 13 text check but the encoder refuses them.
    DBarcode b = MakeBarcode(paper, "EAN 13", "12345", 2);
    EXPECT_FALSE(b.path);
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_TRUE(testsupport::DecodeImage(Render(b, 1.0f)).ok == false);
    for (int code = 0; code < 10; ++code) {
        b.MoveHandle(code, 0, 0, 5, 5, 500, -300, 0, b.GetRect());
        EXPECT_EQ(b.width, 0);
    }
    b.SetRect(Rect{10, 20, 5000, 6000});
    EXPECT_EQ(b.x, 10);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.width, 0);

    // Bars from a file with a narrow bar width of 0 or below, or wider than the symbol.
    DBarcode good = MakeBarcode(paper, "Code 128", "ABC", 2);
    for (int broken : {0, -4, 1000000}) {
        DBarcode e = good;
        e.narrowBarWidth = broken;
        e.SetRect(Rect{7, 8, 9000, 9000});
        EXPECT_EQ(e.x, 7);
        e.MoveHandle(4, 0, 0, 0, 0, 3000, 3000, 0, e.GetRect());
    }

    DBarcode2D none(&paper);
    none.symbology = "QR Code";
    none.SetRect(Rect{30, 40, 900, 900});
    EXPECT_EQ(none.x, 30);
    EXPECT_EQ(none.y, 40);
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.moduleWidth, 1);
    none.MoveHandle(4, 0, 0, 0, 0, 400, 400, 0, none.GetRect());
    EXPECT_EQ(none.width, 0);

    // Module sizes from a file outside 1..100 are used clamped.
    DBarcode2D qr = Make2D(paper, "QR Code", "CLAMP", 1);
    for (int broken : {0, -7, 100000}) {
        DBarcode2D e = qr;
        e.moduleWidth = e.moduleHeight = broken;
        e.UpdateSize();
        const int clamped = std::clamp(broken, 1, 100);
        EXPECT_EQ(e.width, RoundHalfAwayFromZero(e.path->extentX * clamped * 2540.0 / 203));
        e.SetRect(Rect{0, 0, 1000, 1000});
        EXPECT_GE(e.moduleWidth, 1);
        EXPECT_LE(e.moduleWidth, 100);
        e.MoveHandle(4, 0, 0, 0, 0, 500, 500, 0, e.GetRect());
    }
    // Drags far beyond any sensible size stay within the step limits.
    for (int code = 0; code < 8; ++code)
        for (int d : {INT_MAX, INT_MIN, -1, 1}) {
            DBarcode2D e = qr;
            e.MoveHandle(code, 0, 0, d, d, d, d == INT_MIN ? INT_MAX : -d, 0, e.GetRect());
            EXPECT_GE(e.moduleWidth, 1);
            EXPECT_LE(e.moduleWidth, 100);
            DBarcode l = good;
            l.rotation = 33;
            l.MoveHandle(code, 0, 0, d, d, d, d, 0, l.GetRect());
            EXPECT_GE(l.narrowBarWidth, 1);
            EXPECT_LE(l.narrowBarWidth, 10);
        }
    // A failed 2D build keeps the previous symbol.
    const auto symbol = qr.path;
    qr.qrVersion = 1;
    qr.qrAutoExtent = false;
    qr.SetText(QString(400, 'A'));
    EXPECT_EQ(qr.path, symbol);
    qr.SetText(QString()); // null: refused
    EXPECT_EQ(qr.text.size(), 400);
}

TEST(BarcodeElement, StepsInWholeBarWidths) {
    DPaper paper;
    DBarcode b = MakeBarcode(paper, "Code 128", "STEP", 2, 1000, true);
    ASSERT_TRUE(b.path);
    const int32_t u = b.width / 2;
    const int32_t t = b.GetTextHeight();
    struct Case {
        int code, dx, dy;
        int expectedNarrow;
    };
    const Case cases[] = {
        {3, u / 2 - 1, 0, 2},                      // less than half a unit: nothing
        {3, u / 2 + 1, 0, 3},                      // half a unit rounds up
        {3, 3 * u, 0, 5},     {3, 100 * u, 0, 10}, // never above 10
        {3, -100 * u, 0, 1},                       // never below 1
        {7, -u, 0, 3},        {7, 100 * u, 0, 1},  {7, -100 * u, 0, 10},
        {4, 2 * u, 0, 4},     {5, 0, 300, 2},
    };
    for (const Case& c : cases) {
        DBarcode e = b;
        e.x = 1000;
        e.y = 1000;
        const Rect press = e.GetRect();
        e.MoveHandle(c.code, 0, 0, 0, 0, c.dx, c.dy, 0, press);
        e.EndTrack(press);
        EXPECT_EQ(e.narrowBarWidth, c.expectedNarrow) << c.code << " " << c.dx;
        if (c.code == 7) { // the left edge moves by whole units
            EXPECT_EQ(e.x, press.left - (e.narrowBarWidth - 2) * u);
        }
        if (c.code == 3 && c.dx == u / 2 - 1) {
            EXPECT_EQ(e.GetRect(), press);
        }
    }
    // The top edge stops at twice the text height above the bottom.
    DBarcode e = b;
    const Rect press = e.GetRect();
    e.MoveHandle(1, 0, 0, 0, 0, 0, 100000, 0, press);
    EXPECT_EQ(e.barHeight, t);
    EXPECT_EQ(e.height, 2 * t);
    EXPECT_EQ(e.y, press.bottom - 2 * t);
    // Without text the bars keep at least one text height.
    DBarcode plain = MakeBarcode(paper, "Code 128", "STEP", 2, 1000, false);
    plain.MoveHandle(5, 0, 0, 0, 0, 0, -100000, 0, plain.GetRect());
    EXPECT_EQ(plain.barHeight, plain.GetTextHeight());
}

TEST(Barcode2DElement, StepsInWholeModules) {
    DPaper paper;
    DBarcode2D qr = Make2D(paper, "QR Code", "MODULES", 4);
    ASSERT_TRUE(qr.path);
    const int32_t u = qr.width / 4; // one step of module size
    struct Case {
        const char* symbology;
        int code, dx, dy;
        int expectedW, expectedH;
    };
    const Case cases[] = {
        {"QR Code", 4, u / 4 - 1, u / 4 - 1, 4, 4}, // under a quarter unit: nothing
        {"QR Code", 4, u / 4 + 1, 0, 5, 5},         // a quarter unit: one step, both ways
        {"QR Code", 4, u, u / 2, 6, 6},             // twice the mouse, the larger delta wins
        {"QR Code", 4, 0, u, 6, 6},
        {"QR Code", 4, 1000 * u, 0, 100, 100}, // never above 100
        {"QR Code", 4, -1000 * u, 0, 1, 1},    // never below 1
        {"QR Code", 0, -u, 0, 6, 6},
        {"QR Code", 0, 1000 * u, 0, 1, 1},
        {"QR Code", 0, -1000 * u, -5, 100, 100},
        {"QR Code", 1, 0, -u, 6, 6},
        {"Data Matrix", 6, 0, u, 6, 6},
        {"PDF 417", 4, u, u / 2, 6, 5}, // independent sides
        {"PDF 417", 3, u, u, 6, 4},
        {"PDF 417", 5, u, u, 4, 6},
        {"PDF 417", 7, 1000 * u, 0, 1, 4},
        {"PDF 417", 0, -1000 * u, -1000 * u, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.symbology << " code " << c.code << " " << c.dx << "," << c.dy);
        DBarcode2D e = Make2D(paper, c.symbology, "MODULES", 4);
        ASSERT_TRUE(e.path);
        const int32_t uw = e.width / 4, vh = e.height / 4;
        const int dx = c.dx * uw / u, dy = c.dy * vh / u;
        e.x = 100000;
        e.y = 100000;
        const Rect press = e.GetRect();
        e.MoveHandle(c.code, 0, 0, 0, 0, dx, dy, 0, press);
        EXPECT_EQ(e.moduleWidth, c.expectedW);
        EXPECT_EQ(e.moduleHeight, c.expectedH);
        // Left and top edges move by whole units.
        if (c.code == 0 || c.code == 7) {
            EXPECT_EQ(e.x, press.left - (c.expectedW - 4) * uw);
        }
    }
    DBarcode2D square = Make2D(paper, "QR Code", "SET RECT", 3);
    const int32_t unit = square.width / 3;
    square.SetRect(Rect{5, 6, 5 + 7 * unit, 6 + 2 * unit});
    EXPECT_EQ(square.moduleWidth, 7);
    EXPECT_EQ(square.moduleHeight, 2);
    EXPECT_EQ(square.x, 5);
    square.SetRect(Rect{0, 0, 1000 * unit, 1});
    EXPECT_EQ(square.moduleWidth, 100);
    EXPECT_EQ(square.moduleHeight, 1);
}

TEST(Barcode2DElement, PropertiesAndSizes) {
    DPaper paper;
    DBarcode2D b(&paper);
    EXPECT_EQ(b.GetTypeName(), QStringLiteral("二维码"));
    EXPECT_EQ(b.moduleWidth, 1);
    EXPECT_EQ(b.qrErrorLevel, 1);
    EXPECT_EQ(b.qrMask, -1);
    EXPECT_TRUE(b.qrAutoExtent);
    EXPECT_TRUE(b.SetProperties("HELLO", "QR Code", 3, 3, 0, -1, 1, true));
    ASSERT_TRUE(b.path);
    EXPECT_EQ(b.path->extentX, 21);
    EXPECT_EQ(b.path->extentY, 21);
    EXPECT_EQ(b.width, RoundHalfAwayFromZero(21 * 3 * 2540.0 / 203));
    const auto symbol = b.path;
    // A size change alone keeps the symbol.
    EXPECT_TRUE(b.SetProperties("HELLO", "QR Code", 5, 4, 0, -1, 1, true));
    EXPECT_EQ(b.path, symbol);
    EXPECT_EQ(b.height, RoundHalfAwayFromZero(21 * 4 * 2540.0 / 203));
    EXPECT_FALSE(b.SetProperties("HELLO", "QR Code", 5, 4, 0, -1, 1, true));
    EXPECT_TRUE(b.SetProperties("HELLO", "QR Code", 5, 4, 0, -1, 3, true));
    EXPECT_NE(b.path, symbol);
    EXPECT_TRUE(b.SetText("HELLO AGAIN"));
    EXPECT_FALSE(b.SetText("HELLO AGAIN"));
    auto copy = b.Clone();
    EXPECT_EQ(dynamic_cast<DBarcode2D&>(*copy).path, b.path);
    b.SetText("");
    EXPECT_FALSE(b.path);
    EXPECT_EQ(b.width, 0);
    EXPECT_TRUE(dynamic_cast<DBarcode2D&>(*copy).path);
}
