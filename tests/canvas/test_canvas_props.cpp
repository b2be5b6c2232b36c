// Values of the properties pane written into the paper and the elements.
#include "CanvasCommandSupport.h"

#include "model/LabelFile.h"

#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CommandFixture;
using Log = std::vector<std::string>;

namespace {

// The field is chosen with a pointer to a DPaper member, so a single loop can check any integer
// row.
struct PaperCase {
    const char16_t* name;
    QVariant value;
    bool changed;
    int32_t DPaper::*field;
    int32_t expected;
};

TEST(CanvasProps, PaperRows) {
    // Distances are given in millimetres and stored at 100 units per mm: 50.1 becomes 5010, and
    // text is parsed. Negative values are refused, and so are counts outside 1 to 1000 and a DPI
    // outside 1 to 10000. A refused or equal value leaves the fixture default (width 8000, DPI
    // 254) in place.
    const PaperCase cases[] = {
        {u"宽度", 50.1, true, &DPaper::labelWidth, 5010},
        {u"宽度", QStringLiteral("50.1"), true, &DPaper::labelWidth, 5010},
        {u"宽度", -0.004, true, &DPaper::labelWidth, 0}, // truncated toward zero
        {u"宽度", -1.0, false, &DPaper::labelWidth, 8000},
        {u"宽度", 80.0, false, &DPaper::labelWidth, 8000}, // equal: no step
        {u"高度", 12.345f, true, &DPaper::labelHeight, 1234},
        {u"左边距", 2.5, true, &DPaper::leftMargin, 250},
        {u"右边距", -2.5, false, &DPaper::rightMargin, 0},
        {u"上边距", 1, true, &DPaper::topMargin, 100},
        {u"下边距", 0.01, true, &DPaper::bottomMargin, 1},
        {u"列间距", 2.0, true, &DPaper::columnGap, 200},
        {u"行间距", -3.0, false, &DPaper::rowGap, 0},
        {u"列数", 2, true, &DPaper::columns, 2},
        {u"列数", 0, false, &DPaper::columns, 1},
        {u"列数", 1001, false, &DPaper::columns, 1},
        {u"行数", 1000, true, &DPaper::rows, 1000},
        {u"行数", -5, false, &DPaper::rows, 1},
        {u"DPI", 300, true, &DPaper::dpi, 300},
        {u"DPI", 0, false, &DPaper::dpi, 254},
        {u"DPI", 10001, false, &DPaper::dpi, 254},
        {u"DPI", QStringLiteral("abc"), false, &DPaper::dpi, 254},
        {u"背景颜色", 0x00FF00, true, &DPaper::backgroundColor, 0x00FF00},
        {u"底纹", QStringLiteral("布纹"), true, &DPaper::backgroundPattern, 2},
        {u"底纹", QStringLiteral("格纹"), false, &DPaper::backgroundPattern, 0},
        {u"宽度 ", 50.0, false, &DPaper::labelWidth, 8000}, // names match exactly
    };
    for (const PaperCase& c : cases) {
        CommandFixture f;
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(f.c().ApplyProperty(0, name, c.value), c.changed) << name.toStdString();
        EXPECT_EQ(f.c().paper.*c.field, c.expected) << name.toStdString();
        // A change adds one step to the fixture's baseline entry and reports a data change only,
        // with no properties refresh.
        EXPECT_EQ(f.UndoCount(), c.changed ? 2u : 1u) << name.toStdString();
        EXPECT_EQ(f.log.Take(), c.changed ? Log{"data"} : Log{}) << name.toStdString();
    }
    CommandFixture f;
    // The printer language row is stored as text, and setting the same text again is not a change.
    EXPECT_TRUE(f.c().ApplyProperty(0, QStringLiteral("语言"), QStringLiteral("PPLB")));
    EXPECT_EQ(f.c().paper.printerLanguage, QStringLiteral("PPLB"));
    EXPECT_FALSE(f.c().ApplyProperty(0, QStringLiteral("语言"), QStringLiteral("PPLB")));
    EXPECT_FALSE(f.c().ApplyProperty(12345, QStringLiteral("X"), 1.0)) << "unknown id";
}

// The codes' sizes after a new resolution, by the pane's DPI row and by the paper dialog
// (answered Yes), are those the label file gives when it is opened again.
TEST(CanvasProps, CodesFollowANewResolution) {
    // Each pass changes the DPI from 203 to 300, first through the properties row and then through
    // the paper dialog, whose callback returns the paper with its DPI edited.
    for (const bool byDialog : {false, true}) {
        SCOPED_TRACE(byDialog);
        CommandFixture f(8000, 6000, 203);
        auto code = std::make_unique<DBarcode>(&f.c().paper);
        code->SetProperties(QStringLiteral("QVR123"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                            false, true, false, false, false, nullptr);
        DBarcode& bars = *f.Add(std::move(code));
        auto matrix = std::make_unique<DBarcode2D>(&f.c().paper);
        matrix->SetProperties(QStringLiteral("QVR"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1,
                              true);
        DBarcode2D& modules = *f.Add(std::move(matrix));
        const QSize before(bars.width, bars.height);
        if (byDialog) {
            f.dialogs.paper = [](const DPaper& p) {
                DPaper edited = p;
                edited.dpi = 300;
                return std::optional<DPaper>(edited);
            };
            ASSERT_TRUE(f.c().EditPaper());
        } else {
            ASSERT_TRUE(f.c().ApplyProperty(0, QStringLiteral("DPI"), 300));
        }
        ASSERT_EQ(f.c().paper.dpi, 300);
        std::vector<char> bytes;
        // The paper and elements are encoded and decoded again. Each code's rectangle after
        // reopening must equal its size in the live canvas after the DPI change.
        EncodeZLFLabel(&f.c().paper, f.c().elements, bytes);
        DPaper paper;
        ElementMap reopened;
        std::vector<std::shared_ptr<const QImage>> images;
        std::vector<std::shared_ptr<const PathPointList>> paths;
        ASSERT_EQ(DecodeZLFLabel(bytes.data(), bytes.size(), &paper, reopened, images, paths, true),
                  ZLFStatus::Ok);
        const Rect bars2 = reopened.at(bars.GetId())->GetRect();
        const Rect modules2 = reopened.at(modules.GetId())->GetRect();
        EXPECT_EQ(QSize(bars.width, bars.height), QSize(bars2.Width(), bars2.Height()));
        EXPECT_EQ(QSize(modules.width, modules.height), QSize(modules2.Width(), modules2.Height()));
        // At 300 DPI a dot covers fewer units, so a barcode with the same dot counts gets
        // narrower.
        EXPECT_LT(bars.width, before.width()) << "the same dots are narrower at 300 DPI";
    }
}

TEST(CanvasProps, ElementRows) {
    CommandFixture f;
    DPaper* p = &f.c().paper;
    auto* line = f.Add(std::make_unique<DLine>(p, QPoint(0, 0), QPoint(1000, 0)));
    DBox* box = f.AddBox(0, 0, 1000, 600);
    auto* text = f.AddText(0, 0, QStringLiteral("文本"));
    auto* code = f.Add(std::make_unique<DBarcode2D>(p));
    code->SetProperties(QStringLiteral("QVR"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1, true);
    auto* matrix = f.Add(std::make_unique<DBarcode2D>(p));
    matrix->SetProperties(QStringLiteral("QVR"), QStringLiteral("Data Matrix"), 4, 4, 0, -1, 1,
                          true);
    auto* art = f.Add(std::make_unique<DWordArt>(p));
    art->warpStyle = 3;

    struct Case {
        DElement* e;
        const char16_t* name;
        QVariant value;
        bool changed;
        std::function<bool()> check;
    } cases[] = {
        {line, u"X2", 25.5, true, [&] { return line->endX == 2550; }},
        {line, u"X", 1.0, true, [&] { return line->x == 100; }},
        {line, u"厚度", -1.0, false, [&] { return line->penWidth == 20; }},
        {line, u"圆角", 1.0, false, [] { return true; }}, // not a row of lines
        {box, u"圆角", 2.0, true, [&] { return box->cornerRadius == 200; }},
        {box, u"圆角", 50.0, true, [&] { return box->cornerRadius == 300; }}, // clamped
        {box, u"填充颜色", -1, false, [&] { return box->fillColor == -1; }},
        {box, u"宽度", -5.0, false, [&] { return box->width == 1000; }},
        {text, u"宽度", 1.0, true, [&] { return text->width == 200; }},
        {text, u"内容", QStringLiteral("新"), true, [&] { return text->text == u"新"; }},
        {text, u"数据件", QStringLiteral("品名"), true,
         [&] { return text->dataFieldName == u"品名"; }},
        {code, u"X方向放大因子", 0, true,
         [&] { return code->moduleWidth == 1 && code->moduleHeight == 1; }},
        {matrix, u"X方向放大因子", 150, true,
         [&] { return matrix->moduleWidth == 100 && matrix->moduleHeight == 4; }},
        {art, u"样式", QStringLiteral("不存在"), true, [&] { return art->warpStyle == 0; }},
        {art, u"样式", QStringLiteral("不存在"), false, [&] { return art->warpStyle == 0; }},
        {art, u"样式", QStringLiteral("向下弧形"), true, [&] { return art->warpStyle == 7; }},
        {art, u"高度", 1.0, true, [&] { return art->height == 200; }},
        {art, u"空心", QStringLiteral("是"), true, [&] { return art->hollow; }},
    };
    // The expected undo count grows by one for each changed case. Every change must be recorded as
    // action code 3.
    size_t undo = f.UndoCount();
    for (const Case& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(f.c().ApplyProperty(c.e->GetId(), name, c.value), c.changed)
            << name.toStdString();
        EXPECT_TRUE(c.check()) << name.toStdString();
        undo += c.changed ? 1 : 0;
        EXPECT_EQ(f.UndoCount(), undo) << name.toStdString();
        if (c.changed) {
            EXPECT_EQ(f.LastAction(), 3);
        }
    }
    // Auto size refuses a width.
    text->autoSize = true;
    EXPECT_FALSE(f.c().ApplyProperty(text->GetId(), QStringLiteral("宽度"), 30.0));
    EXPECT_EQ(text->width, 200);
}

TEST(CanvasProps, BarHeightNeverBelowTheTextLine) {
    CommandFixture f(6500, 4500, 203);
    auto* barcode = f.Add(std::make_unique<DBarcode>(&f.c().paper));
    barcode->SetProperties(QStringLiteral("QVR123"), QStringLiteral("Code 128"), 3, 1000, 1, 2.0f,
                           false, true, false, false, false, nullptr);
    const int id = barcode->GetId();
    EXPECT_TRUE(f.c().ApplyProperty(id, QStringLiteral("窄条宽度"), 2));
    // At 203 DPI this narrow bar width puts a minimum bar height of 225 units in force for the
    // symbol height rows below.
    EXPECT_EQ(barcode->narrowBarWidth, 2);
    // 2 x 9 x 2540 / 203 = 225.2: one millimetre is lifted to 225.
    EXPECT_TRUE(f.c().ApplyProperty(id, QStringLiteral("符号高度"), 1));
    EXPECT_EQ(barcode->barHeight, 225);
    EXPECT_TRUE(f.c().ApplyProperty(id, QStringLiteral("符号高度"), 12.5));
    EXPECT_EQ(barcode->barHeight, 1250);
    // A narrow bar width of 500 is stored as 100.
    EXPECT_TRUE(f.c().ApplyProperty(id, QStringLiteral("窄条宽度"), 500));
    EXPECT_EQ(barcode->narrowBarWidth, 100);
    // Text the symbology cannot encode is refused and the old text stays.
    EXPECT_FALSE(f.c().ApplyProperty(id, QStringLiteral("内容"), QStringLiteral("中文")))
        << "a text the symbology refuses";
    EXPECT_TRUE(f.c().ApplyProperty(id, QStringLiteral("内容"), QStringLiteral("12\t34\r\n")));
    EXPECT_EQ(barcode->text, QStringLiteral("1234")) << "a pasted line break or tab stays out";
}

TEST(CanvasProps, FontProperty) {
    CommandFixture f;
    auto* text = f.AddText(0, 0, QStringLiteral("文本"));
    auto* art = f.Add(std::make_unique<DWordArt>(&f.c().paper));
    DBox* box = f.AddBox(0, 0, 100, 100);
    LogFontW font = MakeLogFont(-12, 400, u"宋体");
    EXPECT_TRUE(f.c().ApplyFontProperty(text->GetId(), QStringLiteral("字体"), &font));
    // Font size 12 is stored as 423 units on the text, as with SetFontSize. Applying the same font
    // again is not a change.
    EXPECT_EQ(text->font.lfHeight, 423);
    EXPECT_FALSE(f.c().ApplyFontProperty(text->GetId(), QStringLiteral("字体"), &font));
    font.lfHeight = 12;
    EXPECT_TRUE(f.c().ApplyFontProperty(art->GetId(), QStringLiteral("字体"), &font));
    // A positive height of 12 is stored as 564 on the word art.
    EXPECT_EQ(art->font.lfHeight, 564);
    EXPECT_FALSE(f.c().ApplyFontProperty(art->GetId(), QStringLiteral("字体"), &font));
    // Changes are refused for the box, which has no font, for a row other than the font row, for
    // id 0, and for a null font.
    EXPECT_FALSE(f.c().ApplyFontProperty(box->GetId(), QStringLiteral("字体"), &font));
    EXPECT_FALSE(f.c().ApplyFontProperty(text->GetId(), QStringLiteral("颜色"), &font));
    EXPECT_FALSE(f.c().ApplyFontProperty(0, QStringLiteral("字体"), &font));
    EXPECT_FALSE(f.c().ApplyFontProperty(text->GetId(), QStringLiteral("字体"), nullptr));
    // Only the two real changes add steps to the baseline entry.
    EXPECT_EQ(f.UndoCount(), 3u);
}

TEST(CanvasProps, DuplicateThreeKeepsTheirNumbers) {
    CommandFixture f;
    DBox* a = f.AddBox(0, 0, 100, 100);
    DBox* b = f.AddBox(500, 0, 100, 100);
    DBox* c = f.AddBox(1000, 0, 100, 100);
    // Selection order c, a, b. Each copy gets the next free id in that order, is offset by (0,
    // 300), and takes over its source's selection number.
    f.Select({c, a, b});
    const int na = a->selection, nb = b->selection, nc = c->selection;
    const int next = f.c().paper.nextElementId;
    f.c().DuplicateSelection(0, 300);
    ASSERT_EQ(f.c().elements.size(), 6u);
    // Copies in selection order: c, a, b.
    const DElement* cc = f.c().elements.at(next + 1).get();
    const DElement* ca = f.c().elements.at(next + 2).get();
    const DElement* cb = f.c().elements.at(next + 3).get();
    EXPECT_EQ(QPoint(cc->x, cc->y), QPoint(1000, 300));
    EXPECT_EQ(QPoint(ca->x, ca->y), QPoint(0, 300));
    EXPECT_EQ(cc->selection, nc);
    EXPECT_EQ(ca->selection, na);
    EXPECT_EQ(cb->selection, nb);
    // The originals lose their selection, since their numbers now belong to the copies.
    EXPECT_EQ(a->selection + b->selection + c->selection, 0);
    EXPECT_EQ(a->y, 0);
    // Duplication records action code 2 and reports a data change only.
    EXPECT_EQ(f.LastAction(), 2);
    EXPECT_EQ(f.log.Take(), (Log{"data"}));
}

} // namespace
