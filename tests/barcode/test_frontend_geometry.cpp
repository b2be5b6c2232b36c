// 1D drawings through the front end: sizes, bars from the standards' tables for the
// symbologies zxing cannot read, the text each symbology shows, refusals.
#include "barcode/BarcodeDrawing.h"
#include "barcode/BarcodeFrontEnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

using namespace vantrix;

namespace {

class FrontEndGeometry : public testing::Test {};

std::vector<QRect> Rects(const QPainterPath& path) {
    std::vector<QRect> rects;
    for (const QPolygonF& poly : path.toSubpathPolygons())
        if (poly.size() == 5 && poly.first() == poly.last())
            rects.push_back(poly.boundingRect().toRect());
    return rects;
}

// Bars of an element-notation pattern (bar, space, ... '1' wide) at the given widths.
std::vector<QRect> ElementBars(const QString& elements, int narrow, int wide, int top, int h) {
    std::vector<QRect> bars;
    int x = 0;
    for (int i = 0; i < elements.size(); ++i) {
        const int w = elements[i] == u'1' ? wide : narrow;
        if (i % 2 == 0)
            bars.push_back(QRect(x, top, w, h));
        x += w;
    }
    return bars;
}

// Bars of a module-notation pattern, one rectangle per dark module.
std::vector<QRect> ModuleBars(const QString& modules, int a, int top, int h) {
    std::vector<QRect> bars;
    for (int i = 0; i < modules.size(); ++i)
        if (modules[i] == u'1')
            bars.push_back(QRect(a * i, top, a, h));
    return bars;
}

// Wide/narrow flags of a digit shared by the 2 of 5 symbologies (and POSTNET's tall bars).
const char* const kTwoOfFive[] = {"00110", "10001", "01001", "11000", "00101",
                                  "10100", "01100", "00011", "10010", "01010"};

} // namespace

TEST_F(FrontEndGeometry, Code128HeightsWithAndWithoutText) {
    // "123456" in set C: start, three pairs, check, stop (11 modules each), termination bar.
    const int n = 11 * 6 + 2;
    struct Case {
        int a, b;
        bool showText, above;
        QSize size;
        int barTop, barHeight;
    };
    const Case cases[] = {
        {2, 50, true, false, QSize(2 * n, 68), 0, 50},  // F = 18
        {2, 50, true, true, QSize(2 * n, 68), 18, 50},  //
        {2, 50, false, false, QSize(2 * n, 50), 0, 50}, //
        {1, 5, false, false, QSize(n, 9), 0, 9},        // bars never lower than F
        {1, 5, true, false, QSize(n, 18), 0, 9},        //
        {3, 200, true, false, QSize(3 * n, 227), 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a=" << c.a << " b=" << c.b << " text=" << c.showText
                                        << " above=" << c.above);
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(BuildBarcodePath(path, size, "Code 128", "123456", c.a, c.b, 1, c.showText,
                                     c.above, 2.0f, nullptr));
        EXPECT_EQ(size, c.size);
        for (const QRect& r : Rects(path))
            if (r.height() == c.barHeight) {
                EXPECT_EQ(r.top(), c.barTop);
                EXPECT_EQ(r.width() % c.a, 0);
            }
        // Ink of the text line stays in its band.
        const QRectF all = path.boundingRect();
        EXPECT_GE(all.top(), 0);
        EXPECT_LE(all.bottom(), size.height());
    }
}

TEST_F(FrontEndGeometry, PostNetBarsFromTheStandard) {
    // "12345": digit sum 15, check digit 5; frame bars at both ends; 1 = tall bar.
    QString bars = "1";
    const char* const postnet[] = {"11000", "00011", "00101", "00110", "01001",
                                   "01010", "01100", "10001", "10010", "10100"};
    for (int d : {1, 2, 3, 4, 5, 5})
        bars += postnet[d];
    bars += "1";
    for (int a = 1; a <= 3; ++a) {
        SCOPED_TRACE(a);
        QPainterPath path;
        QSize size;
        // Bar height, alignment, text and ratio are not used by Postnet.
        ASSERT_TRUE(BuildBarcodePath(path, size, "Postnet", "12345", a, 0, 7, true, true,
                                     std::numeric_limits<float>::quiet_NaN(), nullptr));
        EXPECT_EQ(size, QSize(63 * a, 9 * a));
        std::vector<QRect> want;
        for (int k = 0; k < bars.size(); ++k)
            want.push_back(bars[k] == u'1' ? QRect(2 * a * k, 0, a, 9 * a)
                                           : QRect(2 * a * k, 5 * a, a, 4 * a));
        EXPECT_EQ(Rects(path), want);
    }
}

TEST_F(FrontEndGeometry, UndecodableSymbologiesFromTheStandards) {
    const int a = 2, b = 40, wide = 6; // ratio 3
    // Code 11 "123": C = 3*1 + 2*2 + 1*3 = 10, written '-'; fewer than 9 characters, no K.
    const std::map<QChar, QString> code11 = {
        {'0', "00001"}, {'1', "10001"}, {'2', "01001"}, {'3', "11000"}, {'-', "00100"}};
    auto code11Modules = [&](const QString& elements) {
        QString m;
        for (int i = 0; i < elements.size(); ++i)
            m += QString(elements[i] == u'1' ? 2 : 1, i % 2 == 0 ? u'1' : u'0');
        return m;
    };
    QString c11 = code11Modules("00110") + "0";
    for (QChar c : QString("123-"))
        c11 += code11Modules(code11.at(c)) + "0";
    c11 += code11Modules("00110");
    // MSI "1234": odd positions from the right 2, 4 -> 24, doubled 48; 4 + 8 + 1 + 3 = 16 ->
    // check 4. Each digit four BCD bits, 1 = "110", 0 = "100".
    QString msi = "110";
    for (int d : {1, 2, 3, 4, 4})
        for (int bit = 3; bit >= 0; --bit)
            msi += (d >> bit) & 1 ? "110" : "100";
    msi += "1001";
    // Standard 2 of 5 "123": weights 3, 1, 3 from the left: 3 + 2 + 9 = 14 -> check 6; the
    // digit's flags on the bars, narrow spaces.
    QString s25 = "101000";
    for (int d : {1, 2, 3, 6})
        for (int i = 0; i < 5; ++i)
            s25 += QString(QChar(kTwoOfFive[d][i])) + "0";
    s25 += "10001";

    struct Case {
        const char* name;
        const char* text;
        std::vector<QRect> bars;
        int width;
    };
    const Case cases[] = {
        {"Code 11", "123", ModuleBars(c11, a, 0, b), int(a * c11.size())},
        {"Plessey", "1234", ModuleBars(msi, a, 0, b), int(a * msi.size())},
        {"Standard 2 of 5", "123", ElementBars(s25, a, wide, 0, b), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(
            BuildBarcodePath(path, size, c.name, c.text, a, b, 0, false, false, 3.0f, nullptr));
        EXPECT_EQ(Rects(path), c.bars);
        EXPECT_EQ(size.height(), b);
        if (c.width) {
            EXPECT_EQ(size.width(), c.width);
        }
    }
    EXPECT_EQ(c11.size(), 46);
    EXPECT_EQ(msi.size(), 67);
}

namespace {

// L codes of EAN digits; R codes are their complements.
const char* const kEanL[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                             "0110001", "0101111", "0111011", "0110111", "0001011"};

QString EanR(int d) {
    QString r = kEanL[d];
    for (QChar& c : r)
        c = c == u'1' ? u'0' : u'1';
    return r;
}

// Ink of the text band of a drawing whose text is above the bars (band 0 .. f).
QRectF TextBandInk(const QPainterPath& path, int f) {
    QRectF ink;
    for (const QPolygonF& p : path.toSubpathPolygons())
        if (p.boundingRect().bottom() <= f + 1e-9)
            ink = ink.united(p.boundingRect());
    return ink;
}

} // namespace

TEST_F(FrontEndGeometry, ShownTexts) {
    // EAN 8 shows the digits with the check digit: 12345670, drawn over the standard's bars.
    QString ean8 = "101";
    for (int d : {1, 2, 3, 4})
        ean8 += kEanL[d];
    ean8 += "01010";
    for (int d : {5, 6, 7, 0})
        ean8 += EanR(d);
    ean8 += "101";
    for (int a = 1; a <= 3; ++a) {
        QPainterPath viaFrontEnd, direct;
        QSize s1, s2;
        ASSERT_TRUE(BuildBarcodePath(viaFrontEnd, s1, "EAN 8", "1234567", a, 50, 1, true, false,
                                     2.0f, nullptr));
        ASSERT_TRUE(BuildEAN8Bars(direct, s2, "12345670", ean8, a, 50, true, nullptr));
        EXPECT_EQ(s1, s2);
        EXPECT_TRUE(viaFrontEnd == direct) << "a=" << a;
    }

    // Code 39 "ABC" shows ABC, not its check character X.
    auto textInk = [](const QString& text) {
        QPainterPath path;
        QSize size;
        BuildModuleBars(path, size, text, QString(200, u'0'), 2, 50, 0, true, true, nullptr);
        return path.boundingRect();
    };
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(
        BuildBarcodePath(path, size, "Code 39", "ABC", 2, 50, 0, true, true, 3.0f, nullptr));
    const QRectF shown = TextBandInk(path, 18);
    EXPECT_NEAR(shown.width(), textInk("ABC").width(), 1e-6);
    EXPECT_GT(textInk("ABCX").width(), shown.width() + 1);

    // Code 128 shows the caller's text, full-width marks included, as passed.
    const QString marked = QString::fromUtf16(u"\uFF0801\uFF0912345");
    ASSERT_TRUE(
        BuildBarcodePath(path, size, "Code 128", marked, 2, 50, 0, true, true, 3.0f, nullptr));
    EXPECT_NEAR(TextBandInk(path, 18).width(), textInk(marked).width(), 1e-6);
}

TEST_F(FrontEndGeometry, EanSizesWithAndWithoutText) {
    struct Case {
        const char* name;
        const char* text;
        int modules, extra;
    };
    const Case cases[] = {{"EAN 8", "1234567", 67, 0},
                          {"EAN 13", "123456789012", 95, 7},
                          {"UPC A", "01234567890", 95, 14},
                          {"UPC E", "0123456", 51, 14}};
    for (const Case& c : cases)
        for (int a = 1; a <= 3; ++a) {
            SCOPED_TRACE(testing::Message() << c.name << " a=" << a);
            const int f = 9 * a, g = (f + 1) / 2, h = 30 * a;
            QPainterPath path;
            QSize size;
            ASSERT_TRUE(
                BuildBarcodePath(path, size, c.name, c.text, a, h, 1, true, false, 2.0f, nullptr));
            EXPECT_EQ(size, QSize(a * (c.modules + c.extra), h + g));
            ASSERT_TRUE(
                BuildBarcodePath(path, size, c.name, c.text, a, h, 1, false, true, 2.0f, nullptr));
            EXPECT_EQ(size, QSize(a * c.modules, h));
            int guards = 0, data = 0;
            for (const QRect& r : Rects(path)) {
                EXPECT_EQ(r.top(), 0);
                guards += r.height() == h;
                data += r.height() == h - g;
            }
            EXPECT_GT(guards, 0);
            EXPECT_GT(data, guards) << "data bars are g shorter, also without text";
        }
}

TEST_F(FrontEndGeometry, RefusalsLeaveThePathAsItWas) {
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(
        BuildBarcodePath(path, size, "Code 39", "ABC", 2, 50, 1, true, false, 3.0f, nullptr));
    const QPainterPath before = path;
    const QSize beforeSize = size;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        const char* name;
        QString text;
        int a, b;
        float ratio;
    };
    const Case cases[] = {
        {"EAN 13 needs 12 digits", "EAN 13", "12345", 2, 50, 2.0f},
        {"lower case in Code 39", "Code 39", "abc", 2, 50, 2.0f},
        {"empty Code 128", "Code 128", "", 2, 50, 2.0f},
        {"beyond ASCII in Code 39 Extended", "Code 39 Extended", QString::fromUtf16(u"\u00e9"), 2,
         50, 2.0f},
        {"beyond ASCII in Code 93 Extended", "Code 93 Extended", QString::fromUtf16(u"\u4e2d"), 2,
         50, 2.0f},
        {"lower case in Code 128 A", "Code 128 A", "a", 2, 50, 2.0f},
        {"letter in Postnet", "Postnet", "12a", 2, 50, 2.0f},
        {"Codabar start letter", "Codabar", "A12", 2, 50, 2.0f},
        {"module width 0", "Code 128", "123", 0, 50, 2.0f},
        {"module width 101", "Code 128", "123", 101, 50, 2.0f},
        {"Postnet module width 101", "Postnet", "123", 101, 50, 2.0f},
        {"bar height 0", "Code 128", "123", 2, 0, 2.0f},
        {"bar height -50", "EAN 8", "1234567", 2, -50, 2.0f},
        {"bar height beyond any label", "Code 128", "123", 2, 10001, 2.0f},
        {"wide ratio NaN", "Code 39", "ABC", 2, 50, nan},
        {"wide ratio infinite", "Interleaved 2 of 5", "1234", 2, 50, inf},
        {"wide ratio below 1", "Codabar", "123", 2, 50, 0.9f},
        {"too wide", "Code 128", QString(1000, u'A'), 2, 50, 2.0f},
        {"unknown name", "Code 49", "123", 2, 50, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(BuildBarcodePath(path, size, c.name, c.text, c.a, c.b, 1, true, false, c.ratio,
                                      nullptr));
        EXPECT_EQ(size, beforeSize);
        EXPECT_TRUE(path == before);
    }
    // The wide ratio matters to the wide/narrow symbologies only.
    EXPECT_TRUE(
        BuildBarcodePath(path, size, "Code 128", "123", 2, 50, 1, true, false, nan, nullptr));
}

TEST_F(FrontEndGeometry, NamesInAnyLetterCase) {
    QPainterPath p1, p2;
    QSize s1, s2;
    ASSERT_TRUE(BuildBarcodePath(p1, s1, "Code 39", "AB-12", 2, 50, 1, true, false, 3.0f, nullptr));
    ASSERT_TRUE(BuildBarcodePath(p2, s2, "cODE 39", "AB-12", 2, 50, 1, true, false, 3.0f, nullptr));
    EXPECT_EQ(s1, s2);
    EXPECT_TRUE(p1 == p2);
}

// The size a printer's placement is judged by, worked out without drawing, is the size of the
// symbol drawn: QR Codes across modes, levels, requested versions and module sizes, the other
// 2D codes, and refusals alike.
TEST_F(FrontEndGeometry, SymbolSizeWithoutDrawingIsTheDrawnSize) {
    struct Case {
        const char* symbology;
        QString text;
        int a, b, level, version;
        bool autoExtent;
    };
    const QString longText(300, QChar('x'));
    const Case cases[] = {
        {"QR Code", QStringLiteral("edge"), 4, 4, 1, 0, false},
        {"QR Code", QStringLiteral("0123456789012345678901234567890123456789"), 3, 5, 0, 0, false},
        {"QR Code", QStringLiteral("HELLO WORLD 42"), 2, 2, 3, 0, false},
        {"QR Code", longText, 1, 1, 2, 0, false},
        {"QR Code", QStringLiteral("edge"), 2, 2, 1, 7, false},       // at least version 7
        {"QR Code", longText, 2, 2, 1, 3, true},                      // grown past version 3
        {"QR Code", longText, 2, 2, 1, 3, false},                     // refused: does not fit
        {"QR Code", QString(), 2, 2, 1, 0, false},                    // refused: empty
        {"QR Code", QStringLiteral("标签 label"), 0, 0, 1, 0, false}, // modules below 1 count as 1
        {"Data Matrix", QStringLiteral("edge 12345"), 3, 3, 0, 0, false},
        {"PDF 417", QStringLiteral("edge 12345"), 2, 6, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.symbology) + " " + c.text.left(20).toStdString() + " v" +
                     std::to_string(c.version));
        QPainterPath path;
        QSize drawn(-1, -1), sized(-1, -1);
        const bool built = BuildBarcode2DPath(path, drawn, QString::fromUtf8(c.symbology), c.text,
                                              c.a, c.b, c.level, c.version, c.autoExtent, -1);
        const bool measured = Barcode2DSize(sized, QString::fromUtf8(c.symbology), c.text, c.a, c.b,
                                            c.level, c.version, c.autoExtent);
        EXPECT_EQ(measured, built);
        if (built) {
            EXPECT_EQ(sized, drawn);
        }
    }
}
