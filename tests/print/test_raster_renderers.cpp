#include "print/RasterOutput.h"
#include "print/RasterRenderers.h"

#include <QFontInfo>
#include <QPainter>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

bool Dark(const QImage& image, int x, int y) {
    return qGray(image.pixel(x, y)) < 128;
}

int DarkInRect(const QImage& image, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += Dark(image, x, y);
    return n;
}

QRect DarkBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image, x, y))
                bounds = bounds.united(QRect(x, y, 1, 1));
    return bounds;
}

LogFontW Font(int height, const std::u16string& face = u"Arial") {
    LogFontW font;
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    font.setFaceName(face);
    return font;
}

// The printed dots of a one-bit ZPL conversion: bit 1 prints.
QImage PrintedZpl(RasterBitmap rendered, bool darkIsOne) {
    RasterBitmap mono = ConvertToMonochrome(std::move(rendered), darkIsOne);
    QImage printed(mono->size(), QImage::Format_RGB888);
    for (int y = 0; y < mono->height(); ++y)
        for (int x = 0; x < mono->width(); ++x)
            printed.setPixelColor(
                x, y, (mono->constScanLine(y)[x / 8] >> (7 - x % 8)) & 1 ? Qt::black : Qt::white);
    return printed;
}

} // namespace

TEST(RasterShapes, NothingToDrawGivesNoBitmap) {
    EXPECT_FALSE(RenderPolylineBitmap(10, 10, 1, -1, 0, {}));
    EXPECT_FALSE(RenderPolylineBitmap(10, 10, 1, -1, 0, {QPoint(2, 2)}));
    EXPECT_FALSE(RenderPolylineBitmap(0, 10, 1, -1, 0, {QPoint(0, 0), QPoint(5, 5)}));
    EXPECT_FALSE(RenderEllipseBitmap(0, 0, 1, 0, -1));
    EXPECT_FALSE(RenderEllipseBitmap(10, 0, 1, 0, -1));
    EXPECT_FALSE(RenderRoundRectBitmap(0, 0, 0, 1, 0, -1));
    EXPECT_FALSE(RenderRoundRectBitmap(-5, 10, 2, 1, 0, 0));
    EXPECT_FALSE(RenderPathBitmap(10, 10, {}));
    EXPECT_FALSE(RenderPathBitmap(0, 10, {{0, 0, 0}, {1, 5, 5}}));
    EXPECT_FALSE(RenderPathBitmap(10, 10, {{0, 0, 0}, {1, 0, 0}})); // bounds below 1 x 1
}

// A dashed horizontal line of pen width w and length L: an L x w graphic holding the whole
// pen width, with its dashes w*w long (the pattern is scaled by the pen width).
TEST(RasterShapes, DashedHorizontalLineFillsItsBox) {
    const int w = 4, length = 200;
    RasterBitmap line = RenderPolylineBitmap(length, w, w, -1, 2, {{0, 0}, {length, 0}});
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), QSize(length, w));
    const int dash = w * w;
    for (int x = 0; x < length; ++x) {
        const bool inDash = (x / dash) % 2 == 0;
        for (int y = 0; y < w; ++y)
            ASSERT_EQ(Dark(*line, x, y), inDash) << x << "," << y;
    }
    // Style 1: five entries that keep alternating: 6,2,2,2,2 | 6,2,2,2,2 (times w*w).
    RasterBitmap styled = RenderPolylineBitmap(320, 2, 2, -1, 1, {{0, 0}, {320, 0}});
    ASSERT_TRUE(styled);
    const int unit = 4;
    const std::pair<int, bool> segments[] = {{6, true}, {2, false}, {2, true}, {2, false},
                                             {2, true}, {6, false}, {2, true}, {2, false},
                                             {2, true}, {2, false}};
    int x = 0;
    for (const auto& [len, dark] : segments) {
        for (int i = 0; i < len * unit; ++i, ++x)
            ASSERT_EQ(Dark(*styled, x, 0), dark) << x;
    }
    // Solid: every pixel.
    RasterBitmap solid = RenderPolylineBitmap(50, 3, 3, -1, 0, {{0, 0}, {50, 0}});
    EXPECT_EQ(DarkInRect(*solid, solid->rect()), 150);
}

TEST(RasterShapes, EllipseAndBoxKeepThePenInsideTheBox) {
    for (int pen : {1, 4}) {
        RasterBitmap ellipse = RenderEllipseBitmap(120, 60, pen, 0, -1);
        ASSERT_TRUE(ellipse);
        EXPECT_EQ(ellipse->size(), QSize(120, 60));
        EXPECT_EQ(DarkBounds(*ellipse), QRect(0, 0, 120, 60)) << pen;
        EXPECT_FALSE(Dark(*ellipse, 60, 30));
        EXPECT_FALSE(Dark(*ellipse, 1, 1));

        RasterBitmap box = RenderRoundRectBitmap(80, 50, 0, pen, 0, -1);
        ASSERT_TRUE(box);
        EXPECT_EQ(DarkInRect(*box, QRect(0, 0, 80, pen)), 80 * pen) << pen;
        EXPECT_EQ(DarkInRect(*box, QRect(0, 50 - pen, 80, pen)), 80 * pen) << pen;
        EXPECT_EQ(DarkInRect(*box, QRect(0, 0, pen, 50)), 50 * pen) << pen;
        EXPECT_EQ(DarkInRect(*box, QRect(80 - pen, 0, pen, 50)), 50 * pen) << pen;
        EXPECT_EQ(DarkInRect(*box, QRect(pen, pen, 80 - 2 * pen, 50 - 2 * pen)), 0) << pen;
    }
    RasterBitmap filled = RenderEllipseBitmap(120, 60, 2, 0, 0x00FFFFFF); // any colour fills
    EXPECT_TRUE(Dark(*filled, 60, 30));
    RasterBitmap rounded = RenderRoundRectBitmap(80, 50, 12, 2, 0, 5);
    ASSERT_TRUE(rounded);
    EXPECT_FALSE(Dark(*rounded, 0, 0)); // the corner is cut by the arc
    EXPECT_FALSE(Dark(*rounded, 79, 49));
    EXPECT_TRUE(Dark(*rounded, 40, 0));
    EXPECT_TRUE(Dark(*rounded, 40, 25));
    EXPECT_EQ(DarkBounds(*rounded), QRect(0, 0, 80, 50));
}

TEST(RasterShapes, DiamondOutlineAndFill) {
    const std::vector<QPoint> outline = {{0, 25}, {40, 0}, {80, 25}, {40, 50}, {0, 25}};
    RasterBitmap hollow = RenderPolylineBitmap(80, 50, 2, -1, 0, outline);
    RasterBitmap filled = RenderPolylineBitmap(80, 50, 2, 0, 0, outline);
    ASSERT_TRUE(hollow && filled);
    EXPECT_FALSE(Dark(*hollow, 40, 25));
    EXPECT_TRUE(Dark(*filled, 40, 25));
    EXPECT_FALSE(Dark(*filled, 2, 2));
    EXPECT_TRUE(QRect(0, 0, 80, 50).contains(DarkBounds(*filled)));
    EXPECT_TRUE(DarkBounds(*filled).contains(QRect(2, 1, 76, 48)));
}

TEST(RasterShapes, IconPathStretchedWithOddEvenFill) {
    // Outer square 0..10 with an inner square 3..7: a frame with a hole.
    const std::vector<PathPoint> points = {
        {0, 0, 0}, {1, 10, 0}, {1, 10, 10}, {0x81, 0, 10},
        {0, 3, 3}, {1, 7, 3},  {1, 7, 7},   {0x81, 3, 7},
    };
    RasterBitmap icon = RenderPathBitmap(100, 50, points);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(Dark(*icon, 5, 5));
    EXPECT_TRUE(Dark(*icon, 95, 45));
    EXPECT_FALSE(Dark(*icon, 50, 25)); // the hole
    // A curve: a half disc made of two cubic segments stays inside its box.
    const std::vector<PathPoint> curve = {
        {0, 0, 10}, {3, 0, 4}, {3, 4, 0}, {3, 10, 0}, {3, 16, 0}, {3, 20, 4}, {0x83, 20, 10},
    };
    RasterBitmap dome = RenderPathBitmap(40, 20, curve);
    ASSERT_TRUE(dome);
    EXPECT_TRUE(Dark(*dome, 20, 15));
    EXPECT_FALSE(Dark(*dome, 1, 1));
}

TEST(RasterText, FontHeightIsTheLineHeight) {
    const QFont font = RasterFont(Font(100));
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    // Liberation Sans: em 2048, line spacing 2355 design units.
    EXPECT_NEAR(QFontInfo(font).pixelSize(), 100.0 * 2048 / 2355, 1.0);
    RasterBitmap line = RenderTextBitmap("Hg", Font(100), 0, 0, 0, 0, true, true, false, false);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->height(), 100, 4);
    LogFontW bold = Font(40);
    bold.lfWeight = 700;
    bold.lfItalic = 1;
    const QFont boldFont = RasterFont(bold);
    EXPECT_TRUE(boldFont.bold());
    EXPECT_TRUE(boldFont.italic());
    EXPECT_FALSE(RasterFont(Font(40)).bold());
    // A face that is not installed falls back to a sans-serif family.
    EXPECT_FALSE(QFontInfo(RasterFont(Font(40, u"No Such Face"))).family().isEmpty());
    EXPECT_FALSE(RenderTextBitmap("A", Font(0), 100, 50, 0, 0, false, true, false, false));
}

TEST(RasterText, AutoSizeIgnoresBoxAndAlignments) {
    RasterBitmap a = RenderTextBitmap("LABEL 42", Font(40), 500, 300, 0, 0, true, true, true, true);
    RasterBitmap b = RenderTextBitmap("LABEL 42", Font(40), 20, 10, 2, 2, true, true, false, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(*a, *b);
    EXPECT_LT(a->width(), 500);
    EXPECT_GT(a->width(), 100);
    EXPECT_FALSE(RenderTextBitmap("", Font(40), 500, 300, 0, 0, true, true, false, false));
    RasterBitmap lines =
        RenderTextBitmap("one\ntwo", Font(40), 5, 5, 1, 1, true, false, false, false);
    ASSERT_TRUE(lines);
    EXPECT_NEAR(lines->height(), 80, 3);
}

TEST(RasterText, AlignmentsInAFixedBox) {
    // Single-line text ignores the vertical alignment.
    RasterBitmap top = RenderTextBitmap("Ab", Font(30), 300, 120, 0, 0, false, true, false, false);
    RasterBitmap bottom =
        RenderTextBitmap("Ab", Font(30), 300, 120, 0, 2, false, true, false, false);
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(*top, *bottom);
    EXPECT_LT(DarkBounds(*top).bottom(), 40);

    // Multi-line text follows both alignments.
    RasterBitmap corner =
        RenderTextBitmap("Ab", Font(30), 300, 120, 2, 2, false, false, false, false);
    const QRect dark = DarkBounds(*corner);
    EXPECT_GT(dark.left(), 200);
    EXPECT_GT(dark.top(), 80);
    RasterBitmap centred =
        RenderTextBitmap("Ab", Font(30), 300, 120, 1, 1, false, false, false, false);
    const QRect mid = DarkBounds(*centred);
    EXPECT_NEAR(mid.center().x(), 150, 8);
    EXPECT_NEAR(mid.center().y(), 60, 10);

    // Multi-line text wraps inside the box.
    RasterBitmap wrapped = RenderTextBitmap("alpha beta gamma delta", Font(30), 120, 200, 0, 0,
                                            false, false, false, false);
    EXPECT_GT(DarkBounds(*wrapped).height(), 60);
    EXPECT_LE(DarkBounds(*wrapped).right(), 120);
}

// On paper: inverse prints a black box exactly behind the measured text; area inverse
// prints the whole element box black. Glyphs stay white in both.
TEST(RasterText, InverseAndAreaInverse) {
    const int w = 400, h = 120;
    QImage plain =
        PrintedZpl(RenderTextBitmap("Hi", Font(40), w, h, 0, 0, false, false, false, false), true);
    QImage inverse =
        PrintedZpl(RenderTextBitmap("Hi", Font(40), w, h, 0, 0, false, false, true, false), false);
    QImage area =
        PrintedZpl(RenderTextBitmap("Hi", Font(40), w, h, 0, 0, false, false, true, true), false);

    const QRect inverseBox = DarkBounds(inverse);
    EXPECT_EQ(inverseBox.topLeft(), QPoint(0, 0));
    EXPECT_LT(inverseBox.width(), 100); // only the measured text, not the element
    EXPECT_NEAR(inverseBox.height(), 40, 2);
    EXPECT_EQ(DarkInRect(inverse, QRect(0, 60, w, 60)), 0);
    EXPECT_EQ(DarkBounds(area), QRect(0, 0, w, h));
    EXPECT_EQ(DarkInRect(area, QRect(200, 60, 200, 60)), 200 * 60);
    // Every glyph dot of the plain text is white in both inverse forms.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (Dark(plain, x, y)) {
                ASSERT_FALSE(Dark(inverse, x, y)) << x << "," << y;
                ASSERT_FALSE(Dark(area, x, y)) << x << "," << y;
            }
    EXPECT_GT(DarkInRect(plain, plain.rect()), 100);
    EXPECT_FALSE(RenderTextBitmap("", Font(40), w, h, 0, 0, false, false, true, false));

    // The same through the ZPL wrapper: the padding right of the inverse text never prints.
    std::string zpl;
    ASSERT_TRUE(TextToZplGraphic("Hi", Font(40), 50, 40, 0, 0, false, true, true, true, 0, "T", zpl,
                                 nullptr));
    EXPECT_EQ(zpl.rfind("~DGR:T,00320,008,", 0), 0u) << zpl;
}

// Print text draws the shared layout's glyphs where the layout puts them: the same dots as the
// layout drawn with a painter, reduced to one bit, give or take the glyphs' edge pixels.
TEST(RasterText, GlyphsWhereTheSharedLayoutPutsThem) {
    const QString text = QStringLiteral("Quick 42 jumps\nover the fence");
    const TextDesignBox design{3000, 1200, 423, 203 / 2540.0};
    const int w = 240, h = 96;
    for (const int hAlign : {0, 1, 2}) {
        SCOPED_TRACE(hAlign);
        const QImage printed = PrintedZpl(
            RenderTextBitmap(text, Font(34), w, h, hAlign, 1, false, false, false, false, design),
            true);
        RasterBitmap painted = NewRasterBitmap(w, h, QImage::Format_Grayscale8);
        FillWhite(*painted);
        {
            const TextBlock block(Font(423), 423, text, QRectF(0, 0, 3000, 1200), hAlign, 1, true);
            QPainter g(painted.get());
            block.draw(g, Qt::black,
                       QTransform::fromScale(design.devicePerUnit, design.devicePerUnit));
        }
        const QImage reference = PrintedZpl(std::move(painted), true);
        const QRect a = DarkBounds(printed), b = DarkBounds(reference);
        EXPECT_NEAR(a.left(), b.left(), 1);
        EXPECT_NEAR(a.right(), b.right(), 1);
        EXPECT_NEAR(a.top(), b.top(), 1);
        EXPECT_NEAR(a.bottom(), b.bottom(), 1);
        int both = 0, either = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                both += Dark(printed, x, y) && Dark(reference, x, y);
                either += Dark(printed, x, y) || Dark(reference, x, y);
            }
        EXPECT_GT(both, either * 7 / 10) << both << " of " << either;
    }
}

// Glyphs drawn once are kept for the next texts: a text comes out the same the second time, and
// another size, weight, face or decoration never takes glyphs drawn for the first.
TEST(RasterText, KeptGlyphsBelongToTheirFontAndSize) {
    auto render = [](const LogFontW& font) {
        return PrintedZpl(RenderTextBitmap("Hxg Hxg", font, 0, 0, 0, 0, true, true, false, false),
                          true);
    };
    const QImage plain = render(Font(40));
    EXPECT_EQ(render(Font(40)), plain);
    const QRect plainInk = DarkBounds(plain);
    const int plainDots = DarkInRect(plain, plain.rect());

    const QImage twice = render(Font(80));
    EXPECT_NEAR(DarkBounds(twice).width(), 2 * plainInk.width(), 4);
    EXPECT_NEAR(DarkBounds(twice).height(), 2 * plainInk.height(), 4);

    LogFontW bold = Font(40);
    bold.lfWeight = FW_BOLD;
    EXPECT_GT(DarkInRect(render(bold), render(bold).rect()), plainDots * 6 / 5);

    const QImage serif = render(Font(40, u"Times New Roman"));
    EXPECT_NE(serif, plain);
    EXPECT_NE(DarkBounds(serif).width(), plainInk.width());

    // Underline: a bar under the whole text below the baseline; strike-out: one through the
    // middle of the capitals. Rows as parts of the plain ink, capital top to descender bottom.
    struct Decoration {
        const char* name;
        bool underline;
        double row;
    };
    for (const Decoration d :
         {Decoration{"underline", true, 0.86}, Decoration{"strike-out", false, 0.45}}) {
        SCOPED_TRACE(d.name);
        LogFontW decorated = Font(40);
        (d.underline ? decorated.lfUnderline : decorated.lfStrikeOut) = 1;
        const QImage image = render(decorated);
        const int span = plainInk.width() - 4;
        auto fullRow = [&](const QImage& im) {
            for (int y = 0; y < im.height(); ++y)
                if (DarkInRect(im, QRect(plainInk.left() + 2, y, span, 1)) == span)
                    return y;
            return -1;
        };
        EXPECT_EQ(fullRow(plain), -1);
        const int bar = fullRow(image);
        ASSERT_GE(bar, 0);
        EXPECT_NEAR(static_cast<double>(bar - plainInk.top()) / plainInk.height(), d.row, 0.1);
    }
}

TEST(RasterWordArt, StretchedFilledOrOutlined) {
    // Style 0 stretches the text to the whole box.
    RasterBitmap filled = RenderWordArtBitmap("WORD", Font(60), 300, 80, 0, 20, 3, false);
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->size(), QSize(300, 80));
    const QRect bounds = DarkBounds(*filled);
    EXPECT_LE(bounds.left(), 2);
    EXPECT_LE(bounds.top(), 2);
    EXPECT_GE(bounds.right(), 297);
    EXPECT_GE(bounds.bottom(), 77);
    // Outlined glyphs print fewer dots than filled ones, inside the same box.
    RasterBitmap outlined = RenderWordArtBitmap("WORD", Font(60), 300, 80, 0, 20, 2, true);
    ASSERT_TRUE(outlined);
    EXPECT_LT(DarkInRect(*outlined, outlined->rect()), DarkInRect(*filled, filled->rect()));
    EXPECT_GT(DarkInRect(*outlined, outlined->rect()), 0);
    // Every warp style draws something inside its box.
    for (int style = 0; style <= 7; ++style) {
        RasterBitmap art = RenderWordArtBitmap("ARC TEXT", Font(30), 240, 160, style, 20, 2, false);
        ASSERT_TRUE(art) << style;
        EXPECT_GT(DarkInRect(*art, art->rect()), 100) << style;
    }
    EXPECT_FALSE(RenderWordArtBitmap("", Font(30), 240, 160, 0, 20, 2, false));
    EXPECT_FALSE(RenderWordArtBitmap("A", Font(30), 0, 160, 0, 20, 2, false));
    // Through the PCX wrapper with a turn: the final size is the turned box.
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    ASSERT_TRUE(WordArtToPcx("WORD", Font(60), 300, 80, 0, 20, 3, false, 90, pcx, &offset, &size));
    EXPECT_EQ(size, QSize(80, 300));
    EXPECT_EQ(offset, QPoint(-80, 0));
}
