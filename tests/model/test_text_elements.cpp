#include "barcode/FontResolver.h"
#include "model/DLabel.h"
#include "model/ReadingOrder.h"
#include "model/TextLayout.h"
#include "tests/common/IcuBidi.h"
#include "tests/common/TextFaces.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace vantrix;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// Arial's published metrics (2048 units to the em): advance of "H" 1479, of "i" 455, of a
// space 569; ascent 1854 + descent 434 + line gap 67 = 2355. Liberation Sans keeps them, so
// at a line height of 2355 one font unit is one model unit.
constexpr int kArialLine = 2355;
constexpr int kArialH = 1479;
constexpr int kArialI = 455;
constexpr int kArialSpace = 569;

LogFontW Arial(int height) {
    LogFontW f = DLabel::DefaultFont();
    f.setFaceName(u"Arial");
    f.lfHeight = height;
    return f;
}

template <class T> void Prepare(T& label, const LogFontW& font, const QString& text) {
    label.font = font;
    label.text = text;
}

struct Counts {
    int black = 0, white = 0, other = 0;
};

Counts CountIn(const QImage& img, const QRect& r) {
    Counts c;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            (p == kBlack ? c.black : p == kWhite ? c.white : c.other)++;
        }
    return c;
}

QImage Render(const DElement& e, int w, int h, float scale) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    e.Draw(g, false, scale);
    return img;
}

} // namespace

TEST(DLabel, Defaults) {
    DPaper paper;
    DLabelSingleline single(&paper);
    DLabelMultiline multi(&paper);
    EXPECT_EQ(single.GetKind(), ElementKind::SingleLineText);
    EXPECT_EQ(multi.GetKind(), ElementKind::MultiLineText);
    EXPECT_TRUE(single.IsSingleLine());
    EXPECT_FALSE(multi.IsSingleLine());
    EXPECT_EQ(single.GetId(), 1);
    EXPECT_EQ(multi.GetId(), 2);
    for (const DLabel* t :
         {static_cast<const DLabel*>(&single), static_cast<const DLabel*>(&multi)}) {
        EXPECT_FALSE(t->formatString || t->inverse || t->autoSize || t->areaInverse ||
                     t->editableInPreview || t->keyword);
        EXPECT_EQ(t->backgroundColor, -1);
        EXPECT_EQ(t->textColor, 0u);
        EXPECT_EQ(t->font.lfHeight, 318);
        EXPECT_EQ(t->font.lfWeight, 400);
        EXPECT_EQ(t->font.faceName(), u"宋体");
        EXPECT_EQ(t->font.lfItalic + t->font.lfUnderline + t->font.lfStrikeOut + t->font.lfWidth +
                      t->font.lfCharSet,
                  0);
        EXPECT_EQ(t->x, 0);
        EXPECT_EQ(t->width, 0);
        EXPECT_EQ(t->measuredWidth, 0);
        EXPECT_EQ(t->GetTypeName(), QStringLiteral("文本"));
        EXPECT_FALSE(t->IsDataBound());
        EXPECT_TRUE(t->printable);
    }
    single.dataFieldName = QStringLiteral("品名");
    EXPECT_TRUE(single.IsDataBound());
}

TEST(DLabel, SetTextAndSetFontMeasureOnlyOnChange) {
    DPaper paper;
    DLabelSingleline t(&paper);
    t.autoSize = true;
    t.font = Arial(kArialLine);
    EXPECT_TRUE(t.SetText(QStringLiteral("HHHH")));
    EXPECT_EQ(t.measuredWidth, 4 * kArialH);
    EXPECT_EQ(t.width, 4 * kArialH) << "auto size resizes";
    EXPECT_EQ(t.height, kArialLine);

    t.measuredWidth = -99; // sentinel: unchanged unless measured again
    EXPECT_FALSE(t.SetText(QStringLiteral("HHHH")));
    EXPECT_FALSE(t.SetText(QString()));
    EXPECT_EQ(t.measuredWidth, -99);
    EXPECT_EQ(t.text, QStringLiteral("HHHH"));

    EXPECT_FALSE(t.SetFont(nullptr));
    LogFontW same = t.font;
    EXPECT_FALSE(t.SetFont(&same));
    EXPECT_EQ(t.measuredWidth, -99);

    LogFontW other = t.font;
    other.setFaceName(u"宋体");
    EXPECT_TRUE(t.SetFont(&other)) << "the face name alone is a change";
    EXPECT_NE(t.measuredWidth, -99);
    EXPECT_EQ(t.font.faceName(), u"宋体") << "the stored face stays as given";

    // Bytes past the face name's terminator count too.
    LogFontW tail = t.font;
    tail.lfFaceName[30] = u'x';
    EXPECT_TRUE(t.SetFont(&tail));

    // Setting an empty (not null) text is a change.
    EXPECT_TRUE(t.SetText(QStringLiteral("")));
    EXPECT_TRUE(t.text.isEmpty());
}

TEST(DLabel, MeasuresWithTheLineHeightAsFontHeight) {
    DPaper paper;
    struct Case {
        QString text;
        int height;
        int width;
    } cases[] = {
        {QStringLiteral("HHHH"), kArialLine, 4 * kArialH},
        {QStringLiteral("i"), kArialLine, kArialI},
        {QString(), kArialLine, kArialI}, // an empty text measures "i"
        {QStringLiteral("HH HH"), kArialLine, 4 * kArialH + kArialSpace},
        {QStringLiteral("HHHH"), 2 * kArialLine, 8 * kArialH},
        {QStringLiteral("i"), 1, 1}, // 0.19 units rounds to 0 and is stored as 1
    };
    for (const Case& c : cases) {
        DLabelSingleline t(&paper);
        Prepare(t, Arial(c.height), c.text);
        t.autoSize = true;
        t.Relayout(true);
        EXPECT_EQ(t.measuredWidth, c.width) << c.text.toStdString() << " " << c.height;
        EXPECT_EQ(t.measuredHeight, c.height);
        EXPECT_EQ(t.height, c.height);
        EXPECT_EQ(t.measuredOffsetX, 0);
    }
}

TEST(DLabel, MultiLineHeightsFollowTheLines) {
    DPaper paper;
    struct Case {
        QString text;
        bool autoSize;
        int width;
        int lines;
        int measuredWidth;
    } cases[] = {
        {QStringLiteral("HHHH\nHH\r\nH"), true, 0, 3, 4 * kArialH},
        {QStringLiteral("HHHH\rHH"), true, 0, 2, 4 * kArialH},
        {QStringLiteral("HHHH HHHH"), true, 0, 1, 8 * kArialH + kArialSpace}, // no area
        {QStringLiteral("HHHH HHHH"), false, 6000, 2, 4 * kArialH},           // wraps
        {QStringLiteral("HHHH HHHH"), false, 20000, 1, 8 * kArialH + kArialSpace},
        {QStringLiteral("HHHHHHHH"), false, 6000, 2, 4 * kArialH}, // a long word breaks
    };
    for (const Case& c : cases) {
        DLabelMultiline t(&paper);
        Prepare(t, Arial(kArialLine), c.text);
        t.autoSize = c.autoSize;
        t.width = c.width;
        t.height = 20000;
        t.Relayout(true);
        EXPECT_EQ(t.measuredHeight, c.lines * kArialLine) << c.text.toStdString();
        EXPECT_EQ(t.measuredWidth, c.measuredWidth) << c.text.toStdString();
        EXPECT_EQ(t.width, c.measuredWidth) << "resized";
        EXPECT_EQ(t.height, c.lines * kArialLine);
    }

    // Without resizing, the measured box is clipped to the box.
    DLabelMultiline t(&paper);
    Prepare(t, Arial(kArialLine), QStringLiteral("HHHH HHHH"));
    t.width = 6000;
    t.height = 1000;
    t.Relayout(false);
    EXPECT_EQ(t.measuredHeight, 1000);
    EXPECT_EQ(t.measuredWidth, 4 * kArialH);
    EXPECT_EQ(t.width, 6000);
}

TEST(DLabel, AlignmentPlacesTheMeasuredBox) {
    DPaper paper;
    const int textWidth = 4 * kArialH; // 5916
    struct Case {
        bool single;
        int hAlign, vAlign;
        int offsetX, offsetY;
    } cases[] = {
        {true, 0, 2, 0, 0}, // single-line ignores vertical alignment
        {true, 1, 0, (10000 - textWidth) / 2, 0},
        {true, 2, 0, 10000 - textWidth, 0},
        {true, 5, 0, 0, 0}, // unknown alignment is left
        {false, 0, 1, 0, (10000 - kArialLine) / 2},
        {false, 2, 2, 10000 - textWidth, 10000 - kArialLine},
        {false, 1, 9, (10000 - textWidth) / 2, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<DLabel> t;
        if (c.single)
            t = std::make_unique<DLabelSingleline>(&paper);
        else
            t = std::make_unique<DLabelMultiline>(&paper);
        t->font = Arial(kArialLine);
        t->text = QStringLiteral("HHHH");
        t->width = 10000;
        t->height = 10000;
        t->horizontalAlignment = c.hAlign;
        t->verticalAlignment = c.vAlign;
        t->Relayout(false);
        EXPECT_EQ(t->measuredOffsetX, c.offsetX) << c.single << c.hAlign << c.vAlign;
        EXPECT_EQ(t->measuredOffsetY, c.offsetY) << c.single << c.hAlign << c.vAlign;
        EXPECT_EQ(t->measuredWidth, textWidth);
        EXPECT_EQ(t->width, 10000);
    }

    // A text wider than its box: the measured width is the box width, centred text starts
    // left of the box (the offset is truncated toward zero).
    DLabelSingleline wide(&paper);
    Prepare(wide, Arial(kArialLine), QStringLiteral("HHHH"));
    wide.width = 3001;
    wide.horizontalAlignment = 1;
    wide.Relayout(false);
    EXPECT_EQ(wide.measuredWidth, 3001);
    EXPECT_EQ(wide.measuredOffsetX, -1457); // (3001 - 5916) / 2 = -1457.5
    wide.Relayout(true);
    EXPECT_EQ(wide.width, textWidth);
    EXPECT_EQ(wide.height, kArialLine);
}

TEST(DLabelSingleline, HeightIsTheFontLineHeight) {
    DPaper paper;
    struct Case {
        int request;
        bool changed;
        int height;
    } steps[] = {{150, true, 200}, {200, false, 200}, {-5, false, 200}, {500, true, 500}};
    DLabelSingleline t(&paper);
    Prepare(t, Arial(318), QStringLiteral("HHHH"));
    t.autoSize = true;
    t.Relayout(true);
    for (const Case& c : steps) {
        EXPECT_EQ(t.SetHeight(c.request), c.changed) << c.request;
        EXPECT_EQ(t.height, c.height);
        EXPECT_EQ(t.font.lfHeight, c.height);
        EXPECT_EQ(t.measuredHeight, c.height);
    }
    EXPECT_EQ(t.width, RoundHalfAwayFromZero(4.0 * kArialH * 500 / kArialLine))
        << "auto size follows the new font";

    DLabelSingleline fixed(&paper);
    fixed.width = 4000;
    fixed.height = 318;
    EXPECT_TRUE(fixed.SetHeight(400));
    EXPECT_EQ(fixed.font.lfHeight, 400);
    EXPECT_EQ(fixed.width, 4000) << "without auto size the width stays";
}

TEST(DLabelSingleline, SetRect) {
    DPaper paper;
    DLabelSingleline t(&paper);
    Prepare(t, Arial(kArialLine), QStringLiteral("HHHH"));
    t.autoSize = true;
    t.Relayout(true);
    t.SetRect(Rect{100, 200, 99999, 200 + kArialLine});
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.y, 200);
    EXPECT_EQ(t.width, 4 * kArialH) << "auto size ignores the requested width";
    t.SetRect(Rect{100, 200, 5, 200 + 2 * kArialLine});
    EXPECT_EQ(t.height, 2 * kArialLine);
    EXPECT_EQ(t.font.lfHeight, 2 * kArialLine);
    EXPECT_EQ(t.width, 8 * kArialH);

    DLabelSingleline centred(&paper);
    Prepare(centred, Arial(kArialLine), QStringLiteral("HHHH"));
    centred.horizontalAlignment = 1;
    centred.width = 8000;
    centred.height = kArialLine;
    centred.Relayout(false);
    EXPECT_EQ(centred.measuredOffsetX, 1042);
    centred.SetRect(Rect{0, 0, 10000, kArialLine});
    EXPECT_EQ(centred.width, 10000);
    EXPECT_EQ(centred.measuredOffsetX, 2042) << "the text box moves with a centred width change";

    DLabelSingleline left(&paper);
    Prepare(left, Arial(kArialLine), QStringLiteral("HHHH"));
    left.width = 8000;
    left.height = kArialLine;
    left.measuredWidth = -99;
    left.SetRect(Rect{0, 0, 9000, kArialLine});
    EXPECT_EQ(left.width, 9000);
    EXPECT_EQ(left.measuredWidth, -99) << "left alignment: no new measurement";
    left.SetRect(Rect{0, 0, 9000, 500});
    EXPECT_EQ(left.font.lfHeight, 500);
    EXPECT_EQ(left.measuredHeight, 500);
}

TEST(DLabelMultiline, SizingRules) {
    DPaper paper;
    DLabelMultiline autoText(&paper);
    Prepare(autoText, Arial(kArialLine), QStringLiteral("HHHH"));
    autoText.autoSize = true;
    autoText.x = 10;
    autoText.y = 20;
    autoText.Relayout(true);
    const int w = autoText.width, h = autoText.height;
    autoText.SetRect(Rect{500, 600, 700, 800});
    EXPECT_EQ(autoText.x, 10) << "auto size: SetRect changes nothing";
    EXPECT_EQ(autoText.y, 20);
    EXPECT_EQ(autoText.width, w);
    EXPECT_EQ(autoText.height, h);
    EXPECT_TRUE(autoText.SetHeight(500));
    EXPECT_EQ(autoText.height, h) << "nothing changed, although true";
    EXPECT_EQ(autoText.font.lfHeight, kArialLine);

    DLabelMultiline t(&paper);
    Prepare(t, Arial(kArialLine), QStringLiteral("HHHH HHHH"));
    t.width = 20000;
    t.height = 5000;
    t.Relayout(false);
    EXPECT_EQ(t.measuredHeight, kArialLine);
    EXPECT_EQ(t.SetHeight(150), true);
    EXPECT_EQ(t.height, 200);
    EXPECT_EQ(t.font.lfHeight, kArialLine) << "multi-line height is not the font's";
    EXPECT_EQ(t.measuredHeight, 200);
    EXPECT_FALSE(t.SetHeight(200));

    t.measuredWidth = -99;
    t.SetRect(Rect{1, 2, 20001, 9002});
    EXPECT_EQ(t.height, 9000);
    EXPECT_EQ(t.measuredWidth, -99) << "a height change alone does not measure";
    t.SetRect(Rect{1, 2, 6001, 9002});
    EXPECT_EQ(t.width, 6000);
    EXPECT_EQ(t.measuredHeight, 2 * kArialLine) << "narrower: wraps to two lines";
}

TEST(DLabel, ContainsPointBox) {
    DPaper paper;
    struct Case {
        bool autoSize, inverse, areaInverse;
        bool wholeBox;
    } cases[] = {
        {false, true, true, true}, {false, false, true, false},  {false, true, false, false},
        {true, true, true, false}, {false, false, false, false},
    };
    for (const Case& c : cases) {
        DLabelSingleline t(&paper);
        Prepare(t, Arial(kArialLine), QStringLiteral("HHHH"));
        t.x = 1000;
        t.y = 1000;
        t.width = 10000;
        t.height = kArialLine;
        t.autoSize = c.autoSize;
        t.inverse = c.inverse;
        t.areaInverse = c.areaInverse;
        t.Relayout(false);
        t.width = 10000; // keep the box wide in the auto-size case as well
        EXPECT_TRUE(t.ContainsPoint({1000, 1000}, 1.0f));
        EXPECT_TRUE(t.ContainsPoint({1000 + 4 * kArialH, 1000 + kArialLine}, 1.0f)) << "edges";
        EXPECT_EQ(t.ContainsPoint({9000, 2000}, 1.0f), c.wholeBox)
            << c.autoSize << c.inverse << c.areaInverse;
        EXPECT_FALSE(t.ContainsPoint({11001, 2000}, 1.0f));
    }

    DLabelSingleline turned(&paper);
    Prepare(turned, Arial(kArialLine), QStringLiteral("HHHH"));
    turned.autoSize = true;
    turned.x = 10000;
    turned.y = 10000;
    turned.Relayout(true);
    turned.rotation = 90; // the text runs downwards, left of x
    EXPECT_TRUE(turned.ContainsPoint({9000, 13000}, 1.0f));
    EXPECT_FALSE(turned.ContainsPoint({13000, 11000}, 1.0f));

    DLabelSingleline empty(&paper);
    EXPECT_FALSE(empty.ContainsPoint({0, 0}, 1.0f)) << "nothing measured: empty box";
}

TEST(DLabel, CopiesKeepMeasuredSizeAndResetOffsets) {
    DPaper paper;
    DLabelMultiline t(&paper);
    Prepare(t, Arial(kArialLine), QStringLiteral("HHHH"));
    t.width = 10000;
    t.height = 10000;
    t.horizontalAlignment = 1;
    t.verticalAlignment = 2;
    t.keyword = true;
    t.dataFieldName = QStringLiteral("f");
    t.selection = 3;
    t.Relayout(false);
    ASSERT_NE(t.measuredOffsetX, 0);

    DLabelMultiline same(t);
    DLabelMultiline renumbered(t, 42);
    std::unique_ptr<DElement> clone = t.Clone();
    auto* c = dynamic_cast<DLabelMultiline*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(paper.nextElementId, 1) << "copies take no id from the paper";
    const DLabelMultiline* copies[] = {&same, &renumbered, c};
    for (const DLabelMultiline* copy : copies) {
        EXPECT_EQ(copy->measuredWidth, t.measuredWidth);
        EXPECT_EQ(copy->measuredHeight, t.measuredHeight);
        EXPECT_EQ(copy->measuredOffsetX, 0);
        EXPECT_EQ(copy->measuredOffsetY, 0);
        EXPECT_EQ(copy->text, t.text);
        EXPECT_EQ(copy->dataFieldName, t.dataFieldName);
        EXPECT_EQ(copy->font.faceName(), u"Arial");
        EXPECT_TRUE(copy->keyword);
        EXPECT_EQ(copy->verticalAlignment, 2);
        EXPECT_EQ(copy->selection, 3);
    }
    EXPECT_EQ(same.GetId(), t.GetId());
    EXPECT_EQ(c->GetId(), t.GetId());
    EXPECT_EQ(renumbered.GetId(), 42);
    c->text = QStringLiteral("changed");
    EXPECT_EQ(t.text, QStringLiteral("HHHH"));

    DLabelSingleline single(&paper);
    EXPECT_NE(dynamic_cast<DLabelSingleline*>(single.Clone().get()), nullptr);
}

TEST(DLabel, FontsResolveThroughTheAliasTable) {
    QFont font;
    double k = 0;
    ASSERT_TRUE(MakeTextFont(DLabel::DefaultFont(), 318, font, k));
    EXPECT_EQ(font.family(), QStringLiteral("WenQuanYi Zen Hei"));
    ASSERT_TRUE(MakeTextFont(Arial(400), 400, font, k));
    EXPECT_EQ(font.family(), QStringLiteral("Liberation Sans"));
    LogFontW bold = Arial(400);
    bold.lfWeight = 699;
    ASSERT_TRUE(MakeTextFont(bold, 400, font, k));
    EXPECT_FALSE(font.bold());
    bold.lfWeight = 700;
    bold.lfItalic = 1;
    ASSERT_TRUE(MakeTextFont(bold, 400, font, k));
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(MakeTextFont(Arial(400), 0, font, k));
    EXPECT_FALSE(MakeTextFont(Arial(400), -40, font, k));

    DPaper paper;
    DLabelSingleline chinese(&paper);
    chinese.autoSize = true;
    chinese.SetText(QStringLiteral("中文"));
    EXPECT_GT(chinese.measuredWidth, 318) << "two CJK glyphs, each about one em";
    EXPECT_LT(chinese.measuredWidth, 2 * 318);
    const QImage img = Render(chinese, 80, 50, 0.1f);
    EXPECT_GT(CountIn(img, QRect(0, 0, 80, 50)).black + CountIn(img, QRect(0, 0, 80, 50)).other, 20)
        << "glyphs drawn";
}

TEST(DLabel, NonPositiveFontHeightsDoNotBreakMeasuring) {
    DPaper paper;
    for (int height : {0, -40}) {
        DLabelSingleline t(&paper);
        Prepare(t, Arial(height), QStringLiteral("HHHH"));
        t.autoSize = true;
        t.Relayout(true);
        EXPECT_EQ(t.measuredWidth, 1);
        EXPECT_EQ(t.width, 1);
        const QImage img = Render(t, 40, 40, 0.1f);
        EXPECT_EQ(CountIn(img, QRect(0, 0, 40, 40)).white, 1600);
    }
}

TEST(TextPixels, EmptyTextDrawsNothing) {
    DPaper paper;
    DLabelSingleline t(&paper);
    Prepare(t, Arial(400), QString());
    t.autoSize = true;
    t.Relayout(true);
    EXPECT_EQ(t.measuredWidth, RoundHalfAwayFromZero(400.0 * kArialI / kArialLine));
    const QImage img = Render(t, 40, 40, 0.1f);
    EXPECT_EQ(CountIn(img, QRect(0, 0, 40, 40)).white, 1600);
}

TEST(TextPixels, InverseAndAreaInverse) {
    // Arial at a 400-unit line, scale 0.1: lines 40 pixels high, "HHHH" about 100 wide.
    DPaper paper;
    auto make = [&](bool inverse, bool areaInverse, int32_t background) {
        auto t = std::make_unique<DLabelSingleline>(&paper);
        Prepare(*t, Arial(400), QStringLiteral("HHHH"));
        t->x = 100;
        t->y = 100;
        t->width = 1800;
        t->height = 400;
        t->inverse = inverse;
        t->areaInverse = areaInverse;
        t->backgroundColor = background;
        t->Relayout(false);
        return t;
    };
    const QRect text(12, 12, 95, 30);    // inside the glyph run
    const QRect beyond(125, 12, 60, 30); // in the box, right of the text

    { // inverse, no background: white text on a box of the (black) text colour
        const QImage img = Render(*make(true, false, -1), 200, 60, 0.1f);
        const Counts in = CountIn(img, text);
        EXPECT_GT(in.black, in.white) << "filled with the text colour";
        EXPECT_GT(in.white, 100) << "white glyphs";
        EXPECT_EQ(CountIn(img, beyond).white, 60 * 30) << "only the text's box is filled";
        EXPECT_EQ(img.pixel(5, 5), kWhite);
    }
    { // inverse with area inverse: the whole box is filled
        const QImage img = Render(*make(true, true, -1), 200, 60, 0.1f);
        EXPECT_EQ(CountIn(img, beyond).black, 60 * 30);
        EXPECT_EQ(CountIn(img, QRect(10, 10, 180, 40)).black +
                      CountIn(img, QRect(10, 10, 180, 40)).white +
                      CountIn(img, QRect(10, 10, 180, 40)).other,
                  180 * 40);
        EXPECT_EQ(img.pixel(5, 5), kWhite) << "nothing outside the box";
        EXPECT_EQ(img.pixel(195, 30), kWhite);
    }
    { // area inverse alone with a red background fills the whole box too
        const QImage img = Render(*make(false, true, 0x0000FF), 200, 60, 0.1f);
        EXPECT_EQ(img.pixel(150, 30), qRgb(255, 0, 0));
        EXPECT_GT(CountIn(img, text).black, 100) << "black text";
    }
    { // plain text: no fill at all
        const QImage img = Render(*make(false, false, -1), 200, 60, 0.1f);
        const Counts in = CountIn(img, text);
        EXPECT_GT(in.white, in.black);
        EXPECT_GT(in.black, 100);
        EXPECT_EQ(CountIn(img, beyond).white, 60 * 30);
    }
}

TEST(TextPixels, MultiLineBackgroundAndRotation) {
    DPaper paper;
    DLabelMultiline t(&paper);
    Prepare(t, Arial(400), QStringLiteral("HH\nHH"));
    t.x = 100;
    t.y = 100;
    t.autoSize = true;
    t.backgroundColor = 0x0000FF;
    t.Relayout(true);
    EXPECT_EQ(t.height, 800);
    const QImage img = Render(t, 200, 120, 0.1f);
    // Two lines of 40 pixels: red runs from y 10 to 90 at the text's right edge.
    int red = 0;
    for (int y = 0; y < 120; ++y)
        red += img.pixel(10 + t.measuredWidth / 10 - 2, y) == qRgb(255, 0, 0);
    EXPECT_NEAR(red, 80, 2);

    t.rotation = 90; // turned about (10, 10) pixels: the block lies left of x = 10
    QImage turned(200, 120, QImage::Format_RGB32);
    turned.fill(Qt::white);
    {
        QPainter g(&turned);
        g.translate(100, 0);
        t.Draw(g, false, 0.1f);
    }
    EXPECT_EQ(turned.pixel(100 + 10 - 40, 12), qRgb(255, 0, 0));
    EXPECT_EQ(turned.pixel(100 + 12, 12), kWhite);
}

// 宋体 (WenQuanYi Zen Hei, no bold style) in bold: the strokes that embolden its glyphs, kept
// from paint to paint, look as the outlines stroked afresh, in every colour, zoom, sub-pixel
// place and turn, also when painted again.
TEST(TextPixels, KeptBoldStrokesLookAsFreshOnes) {
    LogFontW font = DLabel::DefaultFont();
    font.lfHeight = 400;
    font.lfWeight = 700;
    const TextBlock block(font, 400, QStringLiteral("粗体 Bold 宋体"), QRectF(0, 0, 4000, 0), 0, 0,
                          false);
    ASSERT_GT(block.boldStroke(), 0);
    struct Case {
        const char* name;
        QColor color;
        QTransform toDevice; // 1/100 mm to pixels
    };
    const Case cases[] = {
        {"zoom 0.1", Qt::black, QTransform::fromScale(0.1, 0.1)},
        {"red", Qt::red, QTransform::fromScale(0.1, 0.1)},
        {"zoom 0.37, a part pixel off", Qt::blue,
         QTransform::fromTranslate(3.3, 4.6).scale(0.37, 0.37)},
        {"turned", Qt::black, QTransform::fromTranslate(150, 10).rotate(90).scale(0.1, 0.1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Afresh: the glyphs, and the outlines stroked as one path.
        QImage fresh(420, 220, QImage::Format_RGB32);
        fresh.fill(Qt::white);
        {
            QPainter g(&fresh);
            g.setRenderHint(QPainter::Antialiasing);
            g.setTransform(block.pixelsToUnits() * c.toDevice);
            g.setPen(c.color);
            for (const QGlyphRun& run : block.glyphRuns()) {
                g.drawGlyphRun(QPointF(0, 0), run);
                QPainterPath outline;
                for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
                    outline.addPath(run.rawFont()
                                        .pathForGlyph(run.glyphIndexes()[i])
                                        .translated(run.positions()[i]));
                g.fillPath(BoldStroke(outline, block.boldStroke()), c.color);
            }
        }
        for (int paint = 0; paint < 2; ++paint) {
            QImage drawn(fresh.size(), QImage::Format_RGB32);
            drawn.fill(Qt::white);
            {
                QPainter g(&drawn);
                block.draw(g, c.color, c.toDevice);
            }
            long off = 0, inked = 0;
            for (int y = 0; y < drawn.height(); ++y)
                for (int x = 0; x < drawn.width(); ++x) {
                    const QRgb a = drawn.pixel(x, y), b = fresh.pixel(x, y);
                    inked += b != kWhite;
                    off += std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                     std::abs(qBlue(a) - qBlue(b))}) > 96;
                }
            EXPECT_GT(inked, 1000) << "paint " << paint;
            EXPECT_LT(off, inked / 100) << "paint " << paint;
        }
    }
}

namespace {

// The fonts of a text's glyph runs, in every installed family (each foundry's face of it, as
// the font lists offer them) and style: TrueType, OpenType with CFF outlines, Type 1.
struct FaceRun {
    QString family;
    QString name;
    QGlyphRun run;
};

std::vector<FaceRun> RunsInEveryFace(const QString& text) {
    std::vector<FaceRun> out;
    for (const QString& family : QFontDatabase::families()) {
        for (const int weight : {400, 700}) {
            for (const uint8_t italic : {0, 1}) {
                LogFontW font = DLabel::DefaultFont();
                font.setFaceName(family.toStdU16String());
                font.lfHeight = 400;
                font.lfWeight = weight;
                font.lfItalic = italic;
                const TextBlock block(font, 400, text, QRectF(0, 0, 4000, 0), 0, 0, false);
                const QString name = QStringLiteral("%1 %2%3").arg(family).arg(weight).arg(
                    italic ? QStringLiteral(" italic") : QString());
                for (const QGlyphRun& run : block.glyphRuns())
                    out.push_back({family, name, run});
            }
        }
    }
    return out;
}

} // namespace

namespace {

// The black pixels of `drawn` that are white in `plain`.
QImage AddedPixels(const QImage& drawn, const QImage& plain) {
    QImage added(drawn.size(), QImage::Format_Grayscale8);
    added.fill(255);
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qGray(drawn.pixel(x, y)) < 128 && qGray(plain.pixel(x, y)) >= 128)
                added.scanLine(y)[x] = 0;
    return added;
}

// Per line (`lineHeight` pixels each), the columns where `image` is black.
std::vector<std::set<int>> ColumnsPerLine(const QImage& image, int lines, int lineHeight) {
    std::vector<std::set<int>> out(static_cast<size_t>(lines));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] == 0)
                out[static_cast<size_t>(std::clamp(y / lineHeight, 0, lines - 1))].insert(x);
    return out;
}

// The columns of `a` with none of `b` within a column.
std::string Unmatched(const std::set<int>& a, const std::set<int>& b) {
    std::string out;
    for (int x : a)
        if (!b.count(x - 1) && !b.count(x) && !b.count(x + 1))
            out += " " + std::to_string(x);
    return out;
}

} // namespace

// The text block leaves a strike-out to Qt when it draws, and gives its own underlines and
// strike-outs to the printer languages. Along each line, both reach as far as Qt's own strike-out
// of the same layout, whatever the writing direction, the alignment, the glyphs' widening
// (emboldened) and the wrapping: a right-to-left run lists its rightmost glyph first, and a run
// may end in a mark.
TEST(TextDecorations, ReachAlongEachLineAsFarAsQtsOwn) {
    struct Case {
        const char* name;
        const char16_t* face;
        const char16_t* text;
        int hAlign;
        int weight;
        int lines; // in a box 40 mm wide
        bool italic = false;
    };
    const Case cases[] = {
        {"Latin and Chinese, right-aligned, emboldened", u"宋体", u"Hello 中文 World", 2, 700, 1},
        // The mark, listed last, lies over the letter before it.
        {"Latin ending in a combining mark", u"Arial", u"Hello wq\u0301", 0, 400, 1},
        {"Hebrew", u"Arial", u"שלום עולם", 0, 400, 1},
        {"Hebrew, right-aligned", u"Arial", u"שלום עולם", 2, 400, 1},
        {"Arabic, centred", u"DejaVu Sans", u"مرحبا بالعالم", 1, 400, 1},
        {"Arabic from the fallback, emboldened", u"宋体", u"مرحبا بالعالم", 0, 700, 1},
        {"a Hebrew word in a Latin line, emboldened", u"Arial", u"abc שלום xyz", 0, 700, 1},
        {"Hebrew wrapped, centred", u"Arial", u"שלום עולם ומה שלומכם היום בבוקר שלום עולם", 1, 400,
         2},
        {"Arabic and Chinese wrapped, right-aligned, emboldened", u"宋体",
         u"中文 مرحبا بالعالم 123 مرحبا بالعالم 中文", 2, 700, 2},
        // Characters the layout gives no advance, at either end of a line.
        {"a zero-width space at the end", u"Arial", u"abc def\u200B", 0, 400, 1},
        {"a zero-width space at the start", u"Arial", u"\u200Babc def", 0, 400, 1},
        {"a zero-width joiner at the end", u"Arial", u"abc def\u200D", 0, 400, 1},
        {"a right-to-left mark first", u"Arial", u"\u200Fשלום abc", 0, 400, 1},
        {"a right-to-left mark last", u"Arial", u"abc שלום\u200F", 0, 400, 1},
        {"a left-to-right mark first", u"Arial", u"\u200Eשלום abc", 0, 400, 1},
        {"a left-to-right mark last", u"Arial", u"שלום abc\u200E", 0, 400, 1},
        {"an isolate first", u"Arial", u"\u2067abc\u2069 שלום", 0, 400, 1},
        {"an isolate last", u"Arial", u"שלום \u2067abc\u2069", 0, 400, 1},
        {"an embedding first", u"Arial", u"\u202Babc\u202C שלום", 0, 400, 1},
        {"an embedding last", u"Arial", u"abc \u202Bשלום\u202C", 0, 400, 1},
        // The leftmost letter has its mark below it.
        {"vowelled Arabic", u"DejaVu Sans", u"مَرْحَبًا بِالْعَالَمِ", 0, 400, 1},
        // An italic PostScript face advances less than its glyphs' own advances.
        {"Arabic in an italic PostScript face", u"Courier", u"مُحَمَّد abc", 0, 400, 1, true},
    };
    const QTransform toDevice = QTransform::fromScale(0.25, 0.25); // 100 pixels a line
    const QRectF area(0, 0, 4000, 1200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFontW font = DLabel::DefaultFont();
        font.setFaceName(c.face);
        font.lfHeight = 400;
        font.lfWeight = c.weight;
        font.lfItalic = c.italic ? 1 : 0;
        auto block = [&](bool underline, bool strikeOut) {
            LogFontW f = font;
            f.lfUnderline = underline ? 1 : 0;
            f.lfStrikeOut = strikeOut ? 1 : 0;
            return TextBlock(f, 400, QString::fromStdU16String(c.text), area, c.hAlign, 0, true);
        };
        const TextBlock plain = block(false, false);
        ASSERT_EQ(plain.lineCount(), c.lines);
        // The block's text (when `text`) and `decorations` on a white page.
        auto draw = [&](const TextBlock& b, bool text, const QList<TextDecoration>& decorations) {
            QImage image(1000, 300, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter g(&image);
            if (text)
                b.draw(g, Qt::black, toDevice, nullptr, false);
            g.setTransform(b.pixelsToUnits() * toDevice);
            for (const TextDecoration& d : decorations) {
                QPen pen(Qt::black, d.width);
                pen.setCapStyle(Qt::FlatCap);
                g.setPen(pen);
                g.drawLine(d.line);
            }
            return image;
        };
        const QImage without = draw(plain, true, {});
        const auto qts =
            ColumnsPerLine(AddedPixels(draw(block(false, true), true, {}), without), c.lines, 100);
        // A strike-out: where Qt's is, between the glyphs and past them.
        const auto struck = ColumnsPerLine(
            AddedPixels(draw(plain, true, block(false, true).decorations(toDevice)), without),
            c.lines, 100);
        // An underline, drawn alone: one unbroken line from where Qt's strike-out begins to where
        // it ends.
        const QImage blank = draw(plain, false, {});
        const auto underlined = ColumnsPerLine(
            AddedPixels(draw(plain, false, block(true, false).decorations(toDevice)), blank),
            c.lines, 100);
        for (size_t i = 0; i < qts.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i + 1));
            ASSERT_FALSE(qts[i].empty()) << "no strike-out drawn";
            EXPECT_EQ(Unmatched(qts[i], struck[i]), "") << "Qt's strike-out, not ours";
            EXPECT_EQ(Unmatched(struck[i], qts[i]), "") << "our strike-out, not Qt's";
            ASSERT_FALSE(underlined[i].empty()) << "no underline";
            const int first = *underlined[i].begin(), last = *underlined[i].rbegin();
            EXPECT_EQ(last - first + 1, static_cast<int>(underlined[i].size()))
                << "the underline is broken";
            EXPECT_NEAR(first, *qts[i].begin(), 1);
            EXPECT_NEAR(last, *qts[i].rbegin(), 1);
        }
    }
}

// Only the font Qt gives characters that no installed face covers draws frames; every face of
// every kind on the machine draws its own glyphs. Its key in the glyph caches tells it from any
// face with other glyphs, also from one of the same style and size.
TEST(TextFaces, OnlyCharactersNoFaceCoversAreFramed) {
    QSet<QString> kinds;
    // Per key: the face first seen with it and the outlines of its glyphs.
    std::map<QByteArray, std::pair<QString, std::map<quint32, QPainterPath>>> byKey;
    for (const FaceRun& face : RunsInEveryFace(QStringLiteral("Ag 123"))) {
        SCOPED_TRACE(face.name.toStdString());
        const QRawFont font = face.run.rawFont();
        kinds.insert(testsupport::FaceKindOf(font));
        EXPECT_FALSE(IsFrameFont(font));
        auto& [first, outlines] =
            byKey.try_emplace(FaceKey(font), face.name, std::map<quint32, QPainterPath>())
                .first->second;
        // One key, one face: a glyph has the outline it had under that key before.
        for (const quint32 glyph : face.run.glyphIndexes()) {
            const QPainterPath outline = font.pathForGlyph(glyph);
            const auto [kept, added] = outlines.try_emplace(glyph, outline);
            EXPECT_TRUE(added || kept->second == outline)
                << "glyph " << glyph << " differs from " << first.toStdString() << "'s";
        }
    }
    for (const char* kind : {"TrueType", "OpenType CFF", "Type 1"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << "no face of the kind " << kind;

    ASSERT_TRUE(QFontDatabase::families(QFontDatabase::Devanagari).isEmpty())
        << "a face covers Devanagari: the uncovered text needs another script";
    for (const FaceRun& face : RunsInEveryFace(QStringLiteral("नमस्ते"))) {
        SCOPED_TRACE(face.name.toStdString());
        // A symbol font answers every character with a glyph of its own.
        if (QFontDatabase::writingSystems(face.family).contains(QFontDatabase::Symbol))
            continue;
        EXPECT_TRUE(IsFrameFont(face.run.rawFont()));
        // Its key asks it for no family: that would crash.
        EXPECT_FALSE(FaceKey(face.run.rawFont()).isEmpty());
    }
}

namespace {

bool IsLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

// `text` with each character that has a mirror form as the lower of the two: Qt draws the mirror
// of the character stored.
QString Unmirrored(QString text) {
    for (QChar& c : text)
        c = QChar(std::min(c.unicode(), static_cast<char16_t>(QChar::mirroredChar(c.unicode()))));
    return text;
}

// The characters Qt's own line of `text` draws ink for, and its breaks, from left to right where
// the line shows them: each where its ink is (the line drawn with it alone selected and shown), a
// break at its cursor.
QString QtLineOrder(const QString& text) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    constexpr int kMargin = 40;
    QImage image(static_cast<int>(line.naturalTextWidth()) + 2 * kMargin,
                 static_cast<int>(line.height()) + 4, QImage::Format_Grayscale8);
    std::vector<std::pair<double, QString>> placed;
    for (int i = 0; i < text.size();) {
        const int n =
            text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? 2
                : 1;
        if (IsLineBreak(text.at(i))) {
            placed.emplace_back(line.cursorToX(i), text.mid(i, n));
        } else {
            image.fill(255);
            QPainter g(&image);
            g.setPen(Qt::transparent);
            QTextLayout::FormatRange alone{i, n, {}};
            alone.format.setForeground(Qt::black);
            layout.draw(&g, QPointF(kMargin, 2), {alone});
            g.end();
            double sum = 0, ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const double dot = 255 - image.constScanLine(y)[x];
                    sum += dot * x;
                    ink += dot;
                }
            if (ink > 0)
                placed.emplace_back(sum / ink - kMargin, text.mid(i, n));
        }
        i += n;
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString shown;
    for (const auto& [x, c] : placed)
        shown += c;
    return Unmirrored(shown);
}

} // namespace

// Characters in the order a line shows them from left to right, as the bidirectional algorithm
// orders them: a right-to-left word from its last character to its first, digits within it left
// to right, the words of a right-to-left line from the last; a ligature's characters each in its
// own place, a bracket in a right-to-left run as its mirror, a character outside the BMP one place.
// Each row as `fribidi --nopad --vtol --novisual` maps it (visual to logical, in code points), with
// the brackets as `fribidi --nopad` shows them. A letter and its marks, typed as separate
// characters, take one place, the letter's: the places of the same text without its marks, as
// fribidi orders those. Characters a line shows as nothing take none. Once each mark and each
// invisible character took a place of its own. A text with a line break reads as Qt's own line of
// it shows it (each paragraph was once ordered in its own direction and the paragraphs put left
// to right), and no place splits a cluster as ICU finds them.
TEST(VisualOrder, RunsAsTheLineShowsIt) {
    struct Case {
        const char16_t* text;
        const char16_t* shown; // the places, apart
    };
    const Case cases[] = {
        {u"abc 中文", u"a|b|c| |中|文"},
        {u"שלום", u"ם|ו|ל|ש"},
        {u"abc שלום 12", u"a|b|c| |1|2| |ם|ו|ל|ש"},
        {u"שלום 12 abc", u"a|b|c| |1|2| |ם|ו|ל|ש"},
        // Lam-alef: 7 6 5 4 3 2 1 0, and 3 2 1 0, 1 0.
        {u"مرحبا لا", u"ا|ل| |ا|ب|ح|ر|م"},
        {u"سلام", u"م|ا|ل|س"},
        {u"لا", u"ا|ل"},
        // Brackets: 5 4 3 2 1 0; 11 12 10 9 6 7 8 5 4 3 2 1 0.
        {u"(שלום)", u"(|ם|ו|ל|ש|)"},
        {u"שלום [abc] 12", u"1|2| |[|a|b|c|]| |ם|ו|ל|ש"},
        // Hebrew points, as "שלום": 6 4 5 3 0 1 2; "שלום עולם": 13 11 12 9 10 8 7 6 4 5 3 0 1 2.
        {u"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd", u"ם|וֹ|ל|שָׁ"},
        {u"שָׁלוֹם עוֹלָם", u"ם|לָ|וֹ|ע| |ם|וֹ|ל|שָׁ"},
        // Arabic vowels, as "محمد رسول": 14 13 11 12 9 10 8 7 4 5 6 2 3 0 1.
        {u"مُحَمَّد رَسُول", u"ل|و|سُ|رَ| |د|مَّ|حَ|مُ"},
        // Latin letters with marks typed after them, as "cafe Viet".
        {u"cafe\u0301 x", u"c|a|f|e\u0301| |x"},
        {u"cafe\u0301 Vie\u0323\u0302t", u"c|a|f|e\u0301| |V|i|e\u0323\u0302|t"},
        // A pile of marks on one letter, in a right-to-left run: 0 6 5 1 2 3 4.
        {u"aש\u0301\u0301\u0301 ב", u"a|ב| |ש\u0301\u0301\u0301"},
        // Conjoining jamo: a syllable each.
        {u"\u1112\u1161\u11ab\u1100\u116e\u11a8", u"\u1112\u1161\u11ab|\u1100\u116e\u11a8"},
        // A mark with no letter before it stands alone.
        {u"\u0301ab", u"\u0301|a|b"},
        // Outside the BMP: 0 1 2; 5 4 3 2 1 0.
        {u"中\U00020bb7文", u"中|\U00020bb7|文"},
        {u"\U0001f600 שלום", u"ם|ו|ל|ש| |\U0001f600"},
        // Directional marks, an isolate: 0 1 2 3 8 7 6 5 4 9 10 11 12; 0 1 7 8 6 5 4 3 2 9 10.
        {u"abc \u200fשלום\u200e 12", u"a|b|c| |ם|ו|ל|ש| |1|2"},
        {u"a\u2067שלום 12\u2069b", u"a|1|2| |ם|ו|ל|ש|b"},
        // Other characters shown as nothing: zero-width space, word joiner, byte order mark, soft
        // hyphen, an embedding; a joiner and a variation selector stay with their letter.
        {u"a\u200bb\u2060c\ufeffd\u00ade \u202bf\u202c", u"a|b|c|d|e| |f"},
        {u"a\u200db\ufe0f", u"a\u200d|b\ufe0f"},
        // Arabic digits alone: 0 1 2 3 7 8 6 4 5.
        {u"abc \u0661\u0662 \u0663\u0664", u"a|b|c| |\u0663|\u0664| |\u0661|\u0662"},
        // Outside the BMP after Thai or Devanagari, where Qt's boundaries also fall inside the
        // surrogate pair: the places of the same text with the emoji after Latin, or taken out.
        {u"\u0e44\u0e17\u0e22 \U0001f600 cafe\u0301",
         u"\u0e44|\u0e17|\u0e22| |\U0001f600| |c|a|f|e\u0301"},
        {u"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 \U0001f600 \u0e04\u0e23\u0e31\u0e1a",
         u"\u0e2a|\u0e27\u0e31|\u0e2a|\u0e14\u0e35| |\U0001f600| |\u0e04|\u0e23\u0e31|\u0e1a"},
        {u"\u0936\u0941\u092d \U0001d400 \u0926\u093f\u0928",
         u"\u0936\u0941|\u092d| |\U0001d400| |\u0926\u093f|\u0928"},
        {u"\u0928\u092e\u0938\u094d\u0924\u0947 \U0001f600 "
         u"\u05e9\u05b8\u05c1\u05dc\u05d5\u05b9\u05dd",
         u"\u0928|\u092e|\u0938\u094d\u0924\u0947| |\U0001f600| |\u05dd|\u05d5\u05b9|\u05dc|"
         u"\u05e9\u05b8\u05c1"},
        // A line break (LF, CR LF, U+2029) in a line of one direction, its first strong
        // character's: the lines as Qt's own line of the text shows them; in a right-to-left line
        // the first line right of the break. Qt ends the embeddings open at U+2029 alone.
        {u"שלום\nעולם", u"ם|ל|ו|ע|\n|ם|ו|ל|ש"},
        {u"שלום\r\nעולם", u"ם|ל|ו|ע|\r\n|ם|ו|ל|ש"},
        {u"שלום\u2029עולם", u"ם|ל|ו|ע|\u2029|ם|ו|ל|ש"},
        {u"سلام\nعالم", u"م|ل|ا|ع|\n|م|ا|ل|س"},
        {u"שלום 12\nעולם 34", u"3|4| |ם|ל|ו|ע|\n|1|2| |ם|ו|ל|ש"},
        {u"hello שלום\nעולם abc", u"h|e|l|l|o| |ם|ו|ל|ש|\n|ם|ל|ו|ע| |a|b|c"},
        {u"שלום\nabc", u"a|b|c|\n|ם|ו|ל|ש"},
        {u"שלום abc\nhello", u"h|e|l|l|o|\n|a|b|c| |ם|ו|ל|ש"},
        {u"שלום abc\u2029hello", u"h|e|l|l|o|\u2029|a|b|c| |ם|ו|ל|ש"},
        {u"שלום abc\nשלום 12 def", u"d|e|f| |1|2| |ם|ו|ל|ש|\n|a|b|c| |ם|ו|ל|ש"},
        {u"abc\nשלום", u"a|b|c|\n|ם|ו|ל|ש"},
        {u"ab\u202ecd\nef", u"a|b|d|c|\n|f|e"},
        {u"ab\u202ecd\u2029ef", u"a|b|d|c|\u2029|e|f"},
        // An isolate left open across U+2029.
        {u"\u2068a\u2069\u2068\u2029b", u"a|\u2029|b"},
        {u"\u2067\u05d0\u2029\u2069\u05d1", u"\u05d1|\u2029|\u05d0"},
        // Myanmar: a letter with its medial, vowel signs and asat in one place, as ICU has them.
        {u"\u1000\u102d\u102f", u"\u1000\u102d\u102f"},
        {u"\u1019\u103c\u1014\u103a\u1019\u102c", u"\u1019\u103c|\u1014\u103a|\u1019\u102c"},
        // Conjuncts Qt keeps whole where ICU's clusters split them (Khmer, Kannada).
        {u"\u1780\u17d2\u179f \u0c95\u0ccd\u0cb7", u"\u1780\u17d2\u179f| |\u0c95\u0ccd\u0cb7"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromStdU16String(c.text);
        SCOPED_TRACE(text.toStdString());
        const QStringList places = VisualOrder(text);
        EXPECT_EQ(places.join(u'|').toStdString(),
                  QString::fromStdU16String(c.shown).toStdString());
        // A text with a break: as Qt's own line of it shows its characters.
        if (std::any_of(text.begin(), text.end(), IsLineBreak)) {
            QString shown = places.join(QString());
            shown.remove(u' ');
            EXPECT_EQ(Unmirrored(shown).toStdString(), QtLineOrder(text).toStdString());
        }
        // Where the places keep the stored order, none splits one of ICU's clusters.
        if (places.join(QString()) == text) {
            QSet<qsizetype> ends;
            qsizetype end = 0;
            for (const QString& cluster : testsupport::IcuClusters(text))
                ends.insert(end += cluster.size());
            end = 0;
            for (const QString& place : places)
                EXPECT_TRUE(ends.contains(end += place.size())) << place.toStdString();
        }
    }

    // After Thai, Devanagari, Tamil, Khmer or Myanmar text, what follows takes the places it takes
    // after Latin: ICU's clusters. Qt's finder once split a mark from the digit or bracket it is
    // typed on, a keycap, an emoji from its skin tone or the rest of its ZWJ sequence and a flag.
    for (const char16_t* word : {u"abc ", u"ไทย ", u"नमस्ते ", u"தமிழ் ", u"ខ្មែរ ", u"ကို "}) {
        for (const char16_t* after :
             {u"1\u0301", u"(\u0301", u"1\ufe0f\u20e3", u"\U0001f44d\U0001f3fd",
              u"\U0001f468\u200d\U0001f469\u200d\U0001f467", u"\U0001f1f9\U0001f1ed"}) {
            const QString text = QString::fromStdU16String(std::u16string(word) + after);
            SCOPED_TRACE(text.toStdString());
            const QStringList places = VisualOrder(text);
            const qsizetype first = VisualOrder(QString::fromStdU16String(word)).size();
            EXPECT_EQ(places.mid(first).join(u'|').toStdString(),
                      testsupport::IcuClusters(QString::fromStdU16String(after))
                          .join(u'|')
                          .toStdString());
        }
    }

    // Explicit controls nested past the algorithm's 125 levels, as a label from elsewhere holds
    // them: 87 embeddings and isolates (the bidi library once read and wrote outside its memory
    // on them; twice over, it crashed), shown as nothing; and thousands of controls at random
    // among letters of both directions. With embeddings and overrides, the letters in the order
    // ICU's bidi gives; with isolates too (which the two libraries resolve apart even within the
    // depth), each letter in one place.
    QFile file(QStringLiteral(QVR_TEST_DATA_DIR "/wordart-bidi-controls.utf8"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString controls = QString::fromUtf8(file.readAll()).trimmed();
    ASSERT_EQ(controls.size(), 87);
    EXPECT_TRUE(VisualOrder(controls).isEmpty());
    EXPECT_TRUE(VisualOrder(controls + controls).isEmpty());
    EXPECT_EQ(VisualOrder(controls + controls + QStringLiteral("ab")).join(u'|'), u"a|b");
    // With breaks among them: each break in a place, the letters after them.
    QString broken;
    const QString breaks[] = {QStringLiteral("\n"), QString(QChar::ParagraphSeparator),
                              QStringLiteral("\r\n")};
    for (qsizetype i = 0; i < controls.size(); ++i)
        broken += controls.at(i) + (i % 10 == 9 ? breaks[i / 10 % 3] : QString());
    broken = broken + broken + QStringLiteral("ab");
    QString kept = broken;
    kept.removeIf([](QChar c) { return !IsLineBreak(c) && !c.isLetter(); });
    QString withBreaks = VisualOrder(broken).join(QString());
    std::sort(kept.begin(), kept.end());
    std::sort(withBreaks.begin(), withBreaks.end());
    EXPECT_EQ(withBreaks, kept);
    const QString letters = QStringLiteral("abcdeאבגדה");
    struct Mix {
        const char* name;
        std::u16string controls;
        bool isolates;
    };
    const Mix mixes[] = {
        {"embeddings and overrides", u"\u202a\u202b\u202c\u202d\u202e\u200e\u200f", false},
        {"embeddings, overrides, isolates and breaks",
         u"\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200e\u200f\n\u2029", true},
    };
    std::mt19937 random(92);
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        for (int round = 0; round < 20; ++round) {
            QString text;
            for (int i = 0; i < 3000; ++i)
                text.append(random() % 4 == 0
                                ? letters.at(static_cast<qsizetype>(random() % 10))
                                : QChar(mix.controls[random() % mix.controls.size()]));
            const QString shown = VisualOrder(text).join(QString());
            if (mix.isolates) {
                QString sorted = shown, stored = text;
                stored.removeIf([](QChar c) { return !c.isLetter() && !IsLineBreak(c); });
                std::sort(sorted.begin(), sorted.end());
                std::sort(stored.begin(), stored.end());
                ASSERT_EQ(sorted, stored) << "round " << round;
            } else {
                ASSERT_EQ(shown, testsupport::IcuLettersInVisualOrder(text)) << "round " << round;
            }
        }
    }

    // Thousands of bracket pairs in a right-to-left line, ordered on a thread with a small stack
    // as a printing thread may have: the library pairs brackets by a recursion a pair deep. By
    // `fribidi`, "א()()()" shows as 6 5 4 3 2 1 0, each bracket mirrored.
    QString brackets = QStringLiteral("א");
    QString shown;
    for (int i = 0; i < 100000; ++i) {
        brackets += QStringLiteral("()");
        shown += QStringLiteral("()");
    }
    shown += QStringLiteral("א");
    QString ordered;
    std::unique_ptr<QThread> thread(
        QThread::create([&] { ordered = VisualOrder(brackets).join(QString()); }));
    thread->setStackSize(1 << 20);
    thread->start();
    ASSERT_TRUE(thread->wait(QDeadlineTimer(120000)));
    EXPECT_EQ(ordered, shown);
}

namespace {

// Dots black in `a` with no black dot of `b` within `reach`.
int FarDots(const QImage& a, const QImage& b, int reach) {
    int far = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (qGray(a.pixel(x, y)) >= 128)
                continue;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = b.valid(x + dx, y + dy) && qGray(b.pixel(x + dx, y + dy)) < 128;
            far += near ? 0 : 1;
        }
    return far;
}

} // namespace

// A text's outline for word art fills what Qt's own drawing of the same text paints, within a
// dot: underlined and struck out, the lines add to the glyphs where they cross them, and the
// glyphs' counters stay open, in faces of every kind (TrueType, and the PostScript outlines of
// the URW faces, which run the other way round), in their own style and emboldened as a text
// element emboldens them. Once the lines were cut out of the glyphs of the PostScript faces, and
// emboldened script faces had their counters filled.
// A tab takes no room, as in the plain outline QPainterPath::addText gives: the text either side
// of it drawn by Qt as two texts side by side. Nothing follows a line separator, as there. Each
// at 64 pixels and at 640 scaled down, against Qt's drawing at 640 scaled down, where the whole
// pixels Qt puts its lines at are a sliver of a dot. A decorated or emboldened tab once reached
// Qt's tab stop, a fixed number of pixels on; the decorations ran on past a line separator; and
// they lay where Qt rounds them at the text's own pixel size.
TEST(TextOutline, FillsWhatQtDrawsInEveryFace) {
    const char* families[] = {
        "DejaVu Sans", "Liberation Sans", "WenQuanYi Zen Hei", "Nimbus Sans", "Nimbus Roman",
        "P052",        "Nimbus Mono PS",  "URW Gothic",        "URW Bookman", "C059",
        "Z003",        "D050000L"};
    struct Row {
        QString text;
        QStringList drawn; // what Qt draws of it: texts side by side from the left
    };
    // Left to right with a fallback face; right to left first, with mirrored brackets; tabs in
    // either; a line separator.
    const Row rows[] = {
        {QStringLiteral("HHgyp Qj oea8 口回"), {QStringLiteral("HHgyp Qj oea8 口回")}},
        {QStringLiteral("שלום (Hgy) عالم"), {QStringLiteral("שלום (Hgy) عالم")}},
        {QStringLiteral("Hgyp\tQj 口回\t8"),
         {QStringLiteral("Hgyp"), QStringLiteral("Qj 口回"), QStringLiteral("8")}},
        {QStringLiteral("שלום\tעולם Hg"), {QStringLiteral("עולם Hg"), QStringLiteral("שלום")}},
        {QStringLiteral("Hgyp Qj") + QChar::LineSeparator + QStringLiteral("oea8"),
         {QStringLiteral("Hgyp Qj")}},
        // Ten thousand tabs (each once asked of the layout apart, which took seconds).
        {QStringLiteral("Hgyp") + QString(5000, u'\t') + QStringLiteral("Qj 口回") +
             QString(5000, u'\t') + QStringLiteral("8"),
         {QStringLiteral("Hgyp"), QStringLiteral("Qj 口回"), QStringLiteral("8")}},
    };
    for (const char* family : families)
        for (const Row& row : rows) {
            ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromLatin1(family))) << family;
            SCOPED_TRACE(row.text.toStdString());
            for (bool bold : {false, true})
                for (bool decorated : {false, true}) {
                    SCOPED_TRACE(std::string(family) + (bold ? ", emboldened" : "") +
                                 (decorated ? ", underlined and struck out" : ""));
                    const auto fontOf = [&](int pixels) {
                        QFont font(QString::fromLatin1(family));
                        font.setPixelSize(pixels);
                        font.setHintingPreference(QFont::PreferNoHinting);
                        font.setUnderline(decorated);
                        font.setStrikeOut(decorated);
                        if (bold)
                            font.setLetterSpacing(QFont::AbsoluteSpacing,
                                                  pixels * kSyntheticBoldPerEm);
                        return font;
                    };
                    const double stroke = bold ? 64 * kSyntheticBoldPerEm : 0;
                    const QPointF origin(10, 70);
                    auto page = [] {
                        QImage image(1000, 100, QImage::Format_RGB32);
                        image.fill(Qt::white);
                        return image;
                    };
                    // Qt's own: the text drawn, and each glyph's bold stroke as a text element adds
                    // it; at ten times the pixels, scaled down, where the whole pixels Qt puts
                    // its lines at are a sliver of a dot.
                    QImage qts = page();
                    {
                        QPainter g(&qts);
                        g.scale(0.1, 0.1);
                        const QFont large = fontOf(640);
                        g.setFont(large);
                        g.setPen(Qt::black);
                        QFont plain = large;
                        plain.setUnderline(false);
                        plain.setStrikeOut(false);
                        QPointF at = origin * 10;
                        for (const QString& piece : row.drawn) {
                            g.drawText(at, piece);
                            if (bold) {
                                QPainterPath glyphs;
                                glyphs.addText(at, plain, piece);
                                g.fillPath(BoldStroke(glyphs, stroke * 10), Qt::black);
                            }
                            at.rx() += QFontMetricsF(large).horizontalAdvance(piece);
                        }
                    }
                    // Ours at 64 pixels, and at 640 scaled down.
                    for (const int pixels : {64, 640}) {
                        SCOPED_TRACE(std::to_string(pixels) + " pixels");
                        const double scale = pixels / 64.0;
                        QImage ours = page();
                        {
                            QPainter g(&ours);
                            g.scale(1 / scale, 1 / scale);
                            g.fillPath(TextOutline(fontOf(pixels), row.text, origin * scale,
                                                   stroke * scale),
                                       Qt::black);
                        }
                        EXPECT_LE(FarDots(ours, qts, 1), 8) << "filled where Qt's drawing is not";
                        EXPECT_LE(FarDots(qts, ours, 1), 8)
                            << "left open where Qt's drawing is filled";
                    }
                }
        }
}

// An underline and a strike-out run on across a tab unbroken, seen at a thousand dots to the em
// (a sliver of a dot at label sizes shows there): in a TrueType and a PostScript face and
// emboldened, laid out at the canvas's size and at print's. Once each tab's run of lines ended
// a fraction of a pixel before the next began.
TEST(TextOutline, LinesRunUnbrokenAcrossATab) {
    struct Face {
        const char* family;
        double bold; // ems of bold stroke
    };
    const Face faces[] = {
        {"Liberation Sans", 0}, {"Nimbus Sans", 0}, {"WenQuanYi Zen Hei", kSyntheticBoldPerEm}};
    for (const Face& face : faces)
        for (const int pixels : {128, 1000}) {
            SCOPED_TRACE(std::string(face.family) + " at " + std::to_string(pixels) + " pixels" +
                         (face.bold > 0 ? ", emboldened" : ""));
            QFont font(QString::fromLatin1(face.family));
            font.setPixelSize(pixels);
            font.setHintingPreference(QFont::PreferNoHinting);
            font.setUnderline(true);
            font.setStrikeOut(true);
            if (face.bold > 0)
                font.setLetterSpacing(QFont::AbsoluteSpacing, pixels * face.bold);
            const double scale = 1000.0 / pixels;
            QImage image(6000, 1400, QImage::Format_Grayscale8);
            image.fill(255);
            {
                QPainter g(&image);
                g.setRenderHint(QPainter::Antialiasing);
                g.scale(scale, scale);
                g.fillPath(TextOutline(font, QStringLiteral("abc\tdef gh"), QPointF(20, pixels),
                                       pixels * face.bold),
                           Qt::black);
            }
            int left = image.width(), right = -1;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* row = image.constScanLine(y);
                for (int x = 0; x < image.width(); ++x)
                    if (row[x] < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            }
            ASSERT_LT(left, right);
            // Rows dark from a few dots inside the ink's left end to as far inside its right end.
            int bands = 0;
            bool inBand = false;
            for (int y = 0; y < image.height(); ++y) {
                const uchar* row = image.constScanLine(y);
                const bool solid =
                    std::all_of(row + left + 4, row + right - 3, [](uchar v) { return v < 128; });
                bands += solid && !inBand ? 1 : 0;
                inBand = solid;
            }
            EXPECT_EQ(bands, 2) << "an underline and a strike-out, each unbroken";
        }
}
