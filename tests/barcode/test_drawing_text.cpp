// The human-readable line, checked by relations between its ink and the drawing.
#include "barcode/BarcodeDrawing.h"

#include "barcode/BarcodeFrontEnd.h"
#include "barcode/FontResolver.h"
#include "tests/barcode/FontTestSupport.h"
#include "tests/common/StoredFaces.h"
#include "tests/common/ZxingOracle.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>
#include <QRectF>
#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

using namespace vantrix;
using fonttest::Font;

namespace {

// Ink of the text alone: an all-light pattern draws no bars.
QRectF TextInk(const QString& text, int modules, int a, int alignment, bool above,
               const LogFontW* font, QSize* sizeOut = nullptr) {
    QPainterPath path;
    QSize size;
    EXPECT_TRUE(BuildModuleBars(path, size, text, QString(modules, u'0'), a, 40, alignment, true,
                                above, font));
    if (sizeOut)
        *sizeOut = size;
    return path.boundingRect();
}

constexpr double kEps = 1e-6;

} // namespace

TEST(TextLine, InkStaysInsideTheTextBand) {
    for (int a : {1, 2, 3})
        for (bool above : {false, true})
            for (int step : {7, 9, 20}) {
                SCOPED_TRACE(testing::Message()
                             << "a=" << a << " above=" << above << " step=" << step);
                const LogFontW font = Font(u"Arial", step);
                QSize size;
                const QRectF ink = TextInk("Agjy|123", 80, a, 1, above, &font, &size);
                ASSERT_FALSE(ink.isEmpty());
                const int f = a * step;
                const int bandTop = above ? 0 : std::max(40, f);
                EXPECT_EQ(size.height(), std::max(40, f) + f);
                EXPECT_GE(ink.top(), bandTop - kEps);
                EXPECT_LE(ink.bottom(), bandTop + f + kEps);
                // A line of text fills most of its band: the font size follows F.
                EXPECT_GT(ink.height(), 0.7 * f);
            }
}

TEST(TextLine, AlignmentExtents) {
    const int a = 2, modules = 60;
    const double w = a * modules;
    const QRectF left = TextInk("ABC 123", modules, a, 0, false, nullptr);
    const QRectF centre = TextInk("ABC 123", modules, a, 1, false, nullptr);
    const QRectF right = TextInk("ABC 123", modules, a, 2, false, nullptr);
    EXPECT_NEAR(left.left(), 0, kEps);
    EXPECT_NEAR(right.right(), w, kEps);
    EXPECT_NEAR(centre.center().x(), w / 2, kEps);
    EXPECT_NEAR(left.width(), centre.width(), kEps);
    EXPECT_NEAR(left.width(), right.width(), kEps);
    EXPECT_NEAR(left.top(), right.top(), kEps);

    // Spread: first character from the left edge, last one to the right edge, at whole
    // origins; one character is centred.
    for (const QString& text :
         {QStringLiteral("AB"), QStringLiteral("A1B2C3"), QStringLiteral("WWW...")}) {
        SCOPED_TRACE(text.toStdString());
        const QRectF spread = TextInk(text, modules, a, 3, false, nullptr);
        EXPECT_GT(spread.left(), -1);
        EXPECT_LT(spread.left(), 1);
        EXPECT_GT(spread.right(), w - 1);
        EXPECT_LT(spread.right(), w + 1);
    }
    const QRectF one = TextInk("8", modules, a, 3, false, nullptr);
    EXPECT_NEAR(one.center().x(), w / 2, kEps);

    // Text wider than the bars is not clipped.
    const QRectF wide = TextInk("WIDER THAN THE BARS", 10, a, 1, false, nullptr);
    EXPECT_LT(wide.left(), 0);
    EXPECT_GT(wide.right(), 10 * a);
    EXPECT_NEAR(wide.center().x(), 10 * a / 2.0, kEps);
}

TEST(TextLine, NothingDrawnButTheBandKept) {
    struct Case {
        const char* what;
        QString text;
        int alignment;
        LogFontW font;
    };
    const Case cases[] = {
        {"alignment 4", "ABC", 4, Font(u"Arial")},
        {"alignment -1", "ABC", -1, Font(u"Arial")},
        {"empty text spread", "", 3, Font(u"Arial")},
        {"family not installed", "ABC", 1, Font(u"No Such Family 12345")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(
            BuildModuleBars(path, size, c.text, "0100", 2, 40, c.alignment, true, false, &c.font));
        EXPECT_EQ(size, QSize(8, 58));
        ASSERT_EQ(path.toSubpathPolygons().size(), 1u) << "only the one bar";
        EXPECT_EQ(path.boundingRect(), QRectF(2, 0, 2, 40));
    }
}

// A face the system maps draws the human-readable line in the family it maps to, as a text or
// word art in that face does; a name nothing maps leaves the line out.
TEST(TextLine, FaceFindsItsFamilyAsTextDoes) {
    for (const testsupport::StoredFace& face : testsupport::kStoredFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + " (" + face.how + ")");
        ASSERT_TRUE(testsupport::SystemAgrees(face));
        const LogFontW stored = Font(face.face);
        const LogFontW family = Font(face.family);
        QPainterPath drawn, judge;
        QSize size;
        ASSERT_TRUE(BuildModuleBars(drawn, size, "Hamburg 123", QString(80, u'0'), 2, 40, 1, true,
                                    false, &stored));
        ASSERT_TRUE(BuildModuleBars(judge, size, "Hamburg 123", QString(80, u'0'), 2, 40, 1, true,
                                    false, &family));
        if (face.how == std::string_view("nothing maps")) {
            EXPECT_TRUE(drawn.isEmpty());
        } else {
            EXPECT_FALSE(drawn.isEmpty());
            EXPECT_EQ(drawn, judge);
        }
    }
}

TEST(TextLine, StylesChangeTheInk) {
    const LogFontW regular = Font(u"Arial");
    const LogFontW bold = Font(u"Arial", 9, FW_BOLD);
    // 宋体 (WenQuanYi Zen Hei) has no bold of its own: emboldened, as Qt's drawText emboldens it.
    const LogFontW songti = Font(u"宋体");
    const LogFontW songtiBold = Font(u"宋体", 9, FW_BOLD);
    const LogFontW italic = Font(u"Arial", 9, FW_NORMAL, true);
    const LogFontW underline = Font(u"Arial", 9, FW_NORMAL, false, true);
    const LogFontW strike = Font(u"Arial", 9, FW_NORMAL, false, false, true);
    const QString text = "IIIIII";
    const QRectF r = TextInk(text, 80, 2, 0, false, &regular);
    EXPECT_GT(TextInk(text, 80, 2, 0, false, &bold).width(), r.width());
    EXPECT_GT(TextInk(text, 80, 2, 0, false, &songtiBold).width(),
              TextInk(text, 80, 2, 0, false, &songti).width() + 1);
    EXPECT_GT(TextInk(text, 80, 2, 0, false, &italic).width(), r.width());
    // Decorations are rectangles inside the band: below the baseline, across the middle.
    for (const LogFontW* f : {&underline, &strike}) {
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(BuildModuleBars(path, size, text, QString(80, u'0'), 2, 40, 0, true, false, f));
        int rects = 0;
        for (const QPolygonF& p : path.toSubpathPolygons()) {
            const QRectF b = p.boundingRect();
            if (p.size() == 5 && b.width() > r.width()) {
                ++rects;
                EXPECT_GE(b.top(), 40);
                EXPECT_LE(b.bottom(), 58);
                if (f == &underline) {
                    EXPECT_GT(b.top(), r.bottom() - kEps);
                } else {
                    EXPECT_TRUE(b.center().y() > r.top() && b.center().y() < r.bottom());
                }
            }
        }
        EXPECT_EQ(rects, 1);
    }
    // "宋体" resolves through the alias table and draws.
    const LogFontW song = Font(u"宋体");
    EXPECT_FALSE(TextInk("123", 40, 2, 1, false, &song).isEmpty());
}

namespace {

// A barcode's drawing straight as a bitmap and through its path, with its human-readable line
// below the bars: Code 128 of `text` through the front end, or, without a symbology, `text`
// alone over a blank pattern of `modules` modules.
struct BothDrawings {
    QImage direct, throughPath;
};

BothDrawings DrawBoth(const char* symbology, const QString& text, int modules, int a, int alignment,
                      const LogFontW& font) {
    constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
    const int b = 30 * a;
    BothDrawings d;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QSize size;
    if (symbology) {
        d.direct = RenderBarcodeBitmap(symbology, text, a, b, alignment, true, false, 2.0f, &font,
                                       kBlack, kWhite);
        if (BuildBarcodePath(path, size, symbology, text, a, b, alignment, true, false, 2.0f,
                             &font))
            d.throughPath = RenderPathToBitmap(path, size, 0, kBlack, kWhite);
    } else {
        const QString blank(modules, u'0');
        d.direct = RenderBarsToBitmap(BarFamily::Module, text, blank, a, b, alignment, true, false,
                                      &font, 2.0f, kBlack, kWhite);
        if (BuildModuleBars(path, size, text, blank, a, b, alignment, true, false, &font))
            d.throughPath = RenderPathToBitmap(path, size, 0, kBlack, kWhite);
    }
    return d;
}

bool Ink(const QImage& image, int x, int y) {
    return qRed(image.pixel(x, y)) < 128;
}

// The runs of ink along row `y`.
int InkRuns(const QImage& image, int y) {
    int runs = 0;
    for (int x = 0; x < image.width(); ++x)
        runs += Ink(image, x, y) && (x == 0 || !Ink(image, x - 1, y));
    return runs;
}

} // namespace

// An underline or a strike-out passes over the glyphs it crosses as one solid line, in the bitmap
// drawn straight and in the rendering of the path alike (even-odd drawings both, where a stroke
// and a glyph would cancel). The rows the decorations take are those they take under a line of
// spaces, where they cross no glyph; along each, the text's drawing holds one unbroken run of ink.
TEST(TextLine, DecorationsStaySolidAcrossTheGlyphs) {
    struct Case {
        const char* what;
        const char16_t* face;
        const char* symbology; // none: the text alone over `modules` blank modules
        QString text;
        int modules;
        int alignment;
    };
    const QString marks = u'a' + QString(2000, QChar(0x0336)); // combining long stroke overlay
    const Case cases[] = {
        {"TrueType", u"DejaVu Sans", "Code 128", "Hgyp Qj 123", 0, 1},
        {"TrueType, Arial's stand-in", u"Arial", "Code 128", "Hgyp Qj 123", 0, 1},
        {"PostScript outlines (Type 1)", u"Nimbus Sans", "Code 128", "Hgyp Qj 123", 0, 1},
        {"PostScript outlines (OpenType CFF)", u"Nimbus Sans [UKWN]", "Code 128", "Hgyp Qj 123", 0,
         2},
        // Spread over too little room, the characters' own decorations overlap one another.
        {"spread over a narrow drawing", u"DejaVu Sans", nullptr, "Hgyp Qj 123", 12, 3},
        {"2,000 marks stacked on one letter", u"DejaVu Sans", nullptr, marks, 30, 1},
    };
    for (const Case& c : cases)
        for (int a : {2, 3}) {
            SCOPED_TRACE(testing::Message() << c.what << ", a=" << a);
            const LogFontW font = Font(c.face, 20, FW_NORMAL, false, true, true);
            const BothDrawings spaces =
                DrawBoth(c.symbology, "   ", c.modules, a, c.alignment, font);
            const BothDrawings text =
                DrawBoth(c.symbology, c.text, c.modules, a, c.alignment, font);
            ASSERT_FALSE(spaces.direct.isNull());
            ASSERT_FALSE(text.direct.isNull());
            ASSERT_FALSE(text.throughPath.isNull());
            const int bandTop = text.direct.height() - 20 * a;
            std::vector<int> rows;
            for (int y = bandTop; y < spaces.direct.height(); ++y)
                if (InkRuns(spaces.direct, y) > 0)
                    rows.push_back(y);
            // The underline and the strike-out, apart.
            ASSERT_FALSE(rows.empty());
            ASSERT_GT(rows.back() - rows.front() + 1, int(rows.size())) << "one decoration only";
            for (const auto& [name, image] :
                 {std::pair{"bitmap", &text.direct}, std::pair{"path", &text.throughPath}})
                for (int y : rows)
                    EXPECT_EQ(InkRuns(*image, y), 1) << name << ", row " << y - bandTop;
            if (c.symbology) {
                const testsupport::Decoded read = testsupport::DecodeImage(text.direct, "Code128");
                EXPECT_TRUE(read.ok);
                EXPECT_EQ(read.text, c.text.toStdString());
            }
        }
}

namespace {

struct DigitCase {
    const char* name;
    bool (*build)(QPainterPath&, QSize&, const QString&, const QString&, int, int, bool,
                  const LogFontW*);
    int n;
    std::vector<int> cellX;  // modules, one per digit
    std::vector<bool> small; // em size from 7a
};

std::vector<int> Cells(std::initializer_list<std::pair<int, int>> groups) {
    std::vector<int> v;
    for (auto [start, count] : groups)
        for (int k = 0; k < count; ++k)
            v.push_back(start + 7 * k);
    return v;
}

} // namespace

TEST(EanUpcText, EachDigitCentredInItsCell) {
    const DigitCase cases[] = {
        {"EAN 8", BuildEAN8Bars, 67, Cells({{3, 4}, {36, 4}}), std::vector<bool>(8, false)},
        {"EAN 13", BuildEAN13Bars, 95, Cells({{0, 1}, {10, 6}, {56, 6}}),
         std::vector<bool>(13, false)},
        {"UPC A",
         BuildUPCABars,
         95,
         Cells({{0, 1}, {17, 5}, {57, 5}, {102, 1}}),
         {true, false, false, false, false, false, false, false, false, false, false, true}},
        {"UPC E",
         BuildUPCEBars,
         51,
         Cells({{0, 1}, {10, 6}, {58, 1}}),
         {true, false, false, false, false, false, false, true}},
    };
    for (const DigitCase& c : cases)
        for (int a : {1, 3}) {
            const int f = 9 * a, h = 50 * a, g = (f + 1) / 2;
            double normalHeight = 0, smallHeight = 0;
            for (size_t i = 0; i < c.cellX.size(); ++i) {
                SCOPED_TRACE(testing::Message() << c.name << " a=" << a << " digit " << i + 1);
                QString text(int(c.cellX.size()), u' ');
                text[int(i)] = u'8';
                QPainterPath path;
                QSize size;
                ASSERT_TRUE(c.build(path, size, text, QString(c.n, u'0'), a, h, true, nullptr));
                const QRectF ink = path.boundingRect();
                ASSERT_FALSE(ink.isEmpty());
                const double cell = c.cellX[i] * a;
                EXPECT_GT(ink.left(), cell);
                EXPECT_LT(ink.right(), cell + 7 * a);
                EXPECT_NEAR(ink.center().x(), cell + 3.5 * a, 0.1 * a + 0.5);
                EXPECT_GE(ink.top(), h - g);
                EXPECT_LE(ink.bottom(), h - g + f);
                (c.small[i] ? smallHeight : normalHeight) = ink.height();
            }
            if (smallHeight > 0) {
                EXPECT_LT(smallHeight, normalHeight) << c.name;
            }
        }
}

TEST(EanUpcText, UpcAMiddleDigitsUseTheFontHeightAsEmSize) {
    // The middle digits of UPC A are drawn at an em size of F, larger than the line-fitted em
    // size of the EAN 13 digits.
    auto digitHeight = [](auto build, int index, int digits) {
        QString text(digits, u' ');
        text[index] = u'8';
        QPainterPath path;
        QSize size;
        build(path, size, text, QString(95, u'0'), 2, 100, true, nullptr);
        return path.boundingRect().height();
    };
    EXPECT_GT(digitHeight(BuildUPCABars, 3, 12), digitHeight(BuildEAN13Bars, 3, 13) * 1.05);
}

namespace {

// Where a line of `digits` whose top lies at `top` holds ink, from Qt's own glyphs of the family
// that draws `face` at an em of `em` dots: the top of the highest and the bottom of the lowest.
std::pair<double, double> QtDigitInk(const char16_t* face, bool bold, const QString& digits,
                                     double em, double top) {
    QFont font(ResolveDrawnFace(QString::fromStdU16String(face)).family);
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Taken at a large size and scaled: a small one rounds some faces' ascent to whole pixels.
    constexpr double kSize = 1000;
    font.setPixelSize(static_cast<int>(kSize));
    const QRawFont raw = QRawFont::fromFont(font);
    double high = 1e9, low = -1e9;
    for (quint32 glyph : raw.glyphIndexesForString(digits)) {
        const QRectF ink = raw.pathForGlyph(glyph).boundingRect();
        high = std::min(high, ink.top());
        low = std::max(low, ink.bottom());
    }
    const double scale = em / kSize;
    const double baseline = top + raw.ascent() * scale;
    return {baseline + high * scale, baseline + low * scale};
}

} // namespace

// UPC A's ten middle digits take an em of F from the top of their cells, H - g: in faces whose
// ascent passes one em (Helvetica, Times, Palatino, bold Courier) they reached below the
// drawing's bottom, H + g, which a bitmap of the drawing cuts off. They rise together just
// enough; in faces with room (Arial) they keep the place the layout gives them. No digit of UPC E
// or EAN 13, nor an underline below the digits, passes that bottom either.
TEST(EanUpcText, DigitsNeverReachBelowTheDrawing) {
    struct Face {
        const char16_t* face;
        int weight;
    };
    const Face faces[] = {{u"Arial", FW_NORMAL},
                          {u"Helvetica", FW_NORMAL},
                          {u"Times", FW_NORMAL},
                          {u"Palatino", FW_NORMAL},
                          {u"Courier", FW_BOLD}};
    const DigitCase codes[] = {
        {"UPC A", BuildUPCABars, 95, {}, {}},
        {"UPC E", BuildUPCEBars, 51, {}, {}},
        {"EAN 13", BuildEAN13Bars, 95, {}, {}},
    };
    const QString digits[] = {"036000291452", "01234565", "6901234567892"};
    for (const Face& f : faces)
        for (bool underline : {false, true})
            for (int a : {1, 2, 3})
                for (int step : {7, 9, 20}) {
                    SCOPED_TRACE(testing::Message()
                                 << QString::fromStdU16String(f.face).toStdString()
                                 << (f.weight >= FW_BOLD ? " bold" : "")
                                 << (underline ? " underlined" : "") << " a=" << a
                                 << " step=" << step);
                    const LogFontW font = Font(f.face, step, f.weight, false, underline);
                    const int h = 50 * a, fontHeight = a * step, g = (fontHeight + 1) / 2;
                    for (size_t i = 0; i < std::size(codes); ++i) {
                        SCOPED_TRACE(codes[i].name);
                        QPainterPath path;
                        QSize size;
                        ASSERT_TRUE(codes[i].build(path, size, digits[i], QString(codes[i].n, u'0'),
                                                   a, h, true, &font));
                        EXPECT_EQ(size.height(), h + g);
                        EXPECT_LE(path.boundingRect().bottom(), size.height() + kEps);
                    }
                    if (underline)
                        continue;
                    // The middle digits alone.
                    const QString middle = digits[0].mid(1, 10);
                    QPainterPath path;
                    QSize size;
                    ASSERT_TRUE(BuildUPCABars(path, size, u' ' + middle + u' ', QString(95, u'0'),
                                              a, h, true, &font));
                    const auto [top, bottom] =
                        QtDigitInk(f.face, f.weight >= FW_BOLD, middle, fontHeight, h - g);
                    const double rise = std::max(0.0, bottom - size.height());
                    const QRectF ink = path.boundingRect();
                    EXPECT_NEAR(ink.top(), top - rise, 0.02);
                    EXPECT_NEAR(ink.bottom(), bottom - rise, 0.02);
                }
}
