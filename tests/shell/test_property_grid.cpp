// The property grid and the properties pane driven like a user, against a real canvas.
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/DialogPickers.h"
#include "shell/PropertiesPane.h"
#include "shell/PropertyGrid.h"
#include "tests/canvas/CanvasTestSupport.h"
#include "tests/common/RealFontDialog.h"
#include "tests/common/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// The pickers answer from the test's values; every call is counted.
struct ScriptedPickers : DialogPickers {
    // Registering in the constructor and passing nullptr in the destructor ties the picker hook to
    // this object's lifetime. Because it is the fixture's last member, it is the first to be
    // destroyed, before the pane and the canvas.
    ScriptedPickers() { SetElementPickers(this); }
    ~ScriptedPickers() override { SetElementPickers(nullptr); }
    // Both the parent and the current value are ignored. An empty answer acts as a cancelled
    // dialog, as the style test shows when it resets `style` and the stored style stays the same.
    std::optional<QFont> PickFont(QWidget*, const QFont&) override { return font; }
    std::optional<ColorRef> PickColor(QWidget*, ColorRef) override { return colour; }
    std::optional<int> PickWordArtStyle(QWidget*) override {
        ++styleCalls;
        return style;
    }
    std::optional<QFont> font;
    std::optional<ColorRef> colour;
    std::optional<int> style;
    int styleCalls = 0;
};

// Members are built in declaration order, so the canvas exists before the pane's host callbacks
// can be called. The pickers replace the dialogs before any page is shown.
struct PaneFixture {
    canvastest::CanvasFixture f{800, 600, 8000, 5000};
    PropertiesPane pane;
    testsupport::ScriptedPrompt prompt;
    ScriptedPickers pickers;
    int viewUpdates = 0;
    std::vector<int> chosen;

    PaneFixture() {
        // The host gets three callbacks: one returns the test canvas, one records each element id
        // the chooser passes, and one counts view updates.
        pane.SetHost({[this] { return static_cast<UIBaseCanvas*>(f.canvas); },
                      [this](int id) { chosen.push_back(id); }, [this] { ++viewUpdates; }});
        pane.resize(320, 600);
        pane.show();
        // An undo entry is pushed before the first page is shown, so the `Undo()` counts in every
        // test start from the same base.
        c().PushUndo(0);
        pane.ShowPaperPage(c().elements, &c().paper);
    }
    UIBaseCanvas& c() { return *f.canvas; }
    PropertyGrid& grid() { return *pane.Grid(); }
    // Tests compare this size before and after an edit to tell whether the pane actually sent a
    // change to the canvas.
    size_t Undo() const { return f.canvas->undoHistory.size(); }
    // Each element is stored under the same id it carries, and the canvas keeps ownership. The
    // returned raw pointer lets the test read fields back after edits.
    template <typename T> T* Add(std::unique_ptr<T> e, int id) {
        e->SetId(id);
        T* raw = e.get();
        c().elements[id] = std::move(e);
        return raw;
    }
    void Show(DElement* e) { pane.ShowElementPage(c().elements, e); }

    // Opens the row's editor as a click would.
    QWidget* Open(const QString& name) {
        const QModelIndex index = grid().ValueIndex(name);
        // This uses `EXPECT` rather than `ASSERT`, so a missing row is reported but the caller
        // still gets a null editor back.
        EXPECT_TRUE(index.isValid()) << name.toStdString();
        grid().Tree()->setCurrentIndex(index); // opens the editor
        // If selecting the row did not create an editor, `edit` asks the view for one. Rows
        // without an editor still return null, and the barcode test checks for that.
        if (!grid().Tree()->indexWidget(index))
            grid().Tree()->edit(index);
        return grid().Tree()->indexWidget(index);
    }
    // Types into the row's editor and presses Enter; then lets a queued rebuild run.
    void Type(const QString& name, const QString& text) {
        QWidget* editor = Open(name);
        ASSERT_NE(editor, nullptr) << name.toStdString();
        QLineEdit* line = qobject_cast<QLineEdit*>(editor);
        // For a spin box, the keys go to its inner line edit.
        if (auto* spin = qobject_cast<QSpinBox*>(editor))
            line = spin->findChild<QLineEdit*>();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        // The Latin-1 and UTF-8 encodings agree only for plain ASCII text. So "12.34" is typed key
        // by key, while "品名" is inserted directly.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(line, text);
        else
            line->insert(text); // beyond what the test keyboard types
        // Return is sent to the editor itself, not the inner line, so the editor's own commit
        // handling sees it.
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor closes, then a refused value's page comes back.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Picks a list entry of the row's drop-down.
    void Pick(const QString& name, const QString& entry) {
        auto* combo = qobject_cast<QComboBox*>(Open(name));
        ASSERT_NE(combo, nullptr) << name.toStdString();
        const int at = combo->findText(entry);
        ASSERT_GE(at, 0) << entry.toStdString();
        // `setCurrentIndex` does not emit `activated`, which Qt raises only for user choices, so
        // the signal is emitted by hand to reach the grid's handler.
        combo->setCurrentIndex(at);
        Q_EMIT combo->activated(at);
        QApplication::processEvents();
    }
    void ClickButton(const QString& name) {
        QWidget* editor = Open(name);
        ASSERT_NE(editor, nullptr);
        // The row's button is found by its object name "button", in both the style row and the
        // file row.
        auto* button = editor->findChild<QToolButton*>(QStringLiteral("button"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST(PropertyGridTyping, LengthsAreTruncatedInSinglePrecision) {
    PaneFixture p;
    // The margin starts at 777, so the first typed value already differs from the stored one and
    // really produces an edit.
    p.c().paper.leftMargin = 777;
    p.pane.ShowPaperPage(p.c().elements, &p.c().paper);
    // Stored lengths are hundredths of the shown unit, so "12.34" becomes 1234. Surrounding spaces
    // in " 50.1 " are accepted and give 5010, and "0.005" gives 0. Each case differs from the one
    // before it, so each one adds one undo entry.
    const std::pair<const char*, int> cases[] = {{"12.34", 1234}, {"0.29", 29},  {"1.15", 115},
                                                 {"0.57", 57},    {"2.01", 201}, {" 50.1 ", 5010},
                                                 {"0.005", 0}};
    for (auto [text, units] : cases) {
        const size_t before = p.Undo();
        p.Type(u"左边距"_qs, QString::fromLatin1(text));
        EXPECT_EQ(p.c().paper.leftMargin, units) << text;
        EXPECT_EQ(p.Undo(), before + 1) << text;
        EXPECT_TRUE(p.grid().IsModified(u"左边距"_qs)) << text;
    }
    // Each of the seven accepted edits causes exactly one view update.
    EXPECT_EQ(p.viewUpdates, 7);

    // Not a number: nothing is sent and the row shows its value again.
    const size_t before = p.Undo();
    p.Type(u"左边距"_qs, u"abc"_qs);
    // The margin is still 0, left by the "0.005" case, and the row shows it as "0.00".
    EXPECT_EQ(p.c().paper.leftMargin, 0);
    EXPECT_EQ(p.Undo(), before);
    EXPECT_EQ(p.grid().ValueText(u"左边距"_qs), u"0.00"_qs);

    // A DPI the canvas refuses rebuilds the page from the paper.
    p.Type(u"DPI"_qs, u"0"_qs);
    // Typing 0 into DPI leaves the earlier 203 in place. Because the page is rebuilt from the
    // paper, the row is no longer marked as modified.
    EXPECT_EQ(p.c().paper.dpi, 203);
    EXPECT_EQ(p.grid().ValueText(u"DPI"_qs), u"203"_qs);
    EXPECT_FALSE(p.grid().IsModified(u"DPI"_qs));
    p.Type(u"DPI"_qs, u"300"_qs);
    EXPECT_EQ(p.c().paper.dpi, 300);
    EXPECT_EQ(p.grid().ValueText(u"DPI"_qs), u"300"_qs);

    // Picking the entry stores its list position, 2, as the background pattern.
    p.Pick(u"底纹"_qs, u"布纹"_qs);
    EXPECT_EQ(p.c().paper.backgroundPattern, 2);
    EXPECT_EQ(p.grid().ValueText(u"尺寸"_qs), QString()) << "groups have no own row value";
}

TEST(PropertiesPane, ChooserToolbarAndWheel) {
    PaneFixture p;
    auto* a = p.Add(std::make_unique<DLine>(&p.c().paper, QPoint(0, 0), QPoint(100, 0)), 2);
    auto* b = p.Add(std::make_unique<DEllipse>(&p.c().paper, QPoint(0, 0), QPoint(100, 100)), 5);
    p.Add(std::make_unique<DBox>(&p.c().paper, QPoint(0, 0), QPoint(100, 100)), 9);
    p.Show(b);
    QComboBox* chooser = p.pane.Chooser();
    // The chooser lists the paper first, then the elements in id order. Each entry's data holds
    // the element id.
    ASSERT_EQ(chooser->count(), 4);
    EXPECT_EQ(chooser->itemText(0), u"纸张"_qs);
    EXPECT_EQ(chooser->itemText(1), u"直线 2"_qs);
    EXPECT_EQ(chooser->itemText(2), u"椭圆 5"_qs);
    EXPECT_EQ(chooser->itemText(3), u"矩形 9"_qs);
    EXPECT_EQ(chooser->itemData(3).toInt(), 9);
    // Index 2 is the shown ellipse, id 5.
    EXPECT_EQ(chooser->currentIndex(), 2);
    EXPECT_EQ(p.grid().ValueText(u"编号"_qs), u"5"_qs);

    // "纸张" passes 0; the document keeps the selection and shows its page again.
    chooser->setCurrentIndex(0);
    EXPECT_EQ(p.chosen, std::vector<int>{0});
    p.Show(b);
    EXPECT_EQ(p.grid().ValueText(u"类型"_qs), u"椭圆"_qs);
    chooser->setCurrentIndex(1);
    // Index 1 is the line, so the host receives id 2.
    EXPECT_EQ(p.chosen, (std::vector<int>{0, 2}));

    // The wheel over the closed chooser changes nothing.
    p.Show(a);
    // This is one wheel notch of -120 over the focused, closed chooser. The index and the recorded
    // ids stay the same.
    QWheelEvent wheel(QPointF(5, 5), chooser->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    chooser->setFocus();
    QApplication::sendEvent(chooser, &wheel);
    EXPECT_EQ(chooser->currentIndex(), 1);
    EXPECT_EQ(p.chosen.size(), 2u);

    // A kind outside 1..12 refreshes the chooser only.
    auto* band = p.Add(std::make_unique<DSelect>(&p.c().paper, QPoint(0, 0), QPoint(5, 5)), 11);
    // The selection band with id 11 is added to the chooser as entry 4 and selected there. The
    // grid keeps showing the line's page.
    p.Show(band);
    EXPECT_EQ(chooser->count(), 5);
    EXPECT_EQ(chooser->currentIndex(), 4);
    EXPECT_EQ(p.grid().ValueText(u"类型"_qs), u"直线"_qs);
    p.pane.ShowPaperPage(p.c().elements, &p.c().paper);
    EXPECT_EQ(chooser->currentIndex(), 0);

    // 153 switches to alphabetical order and back; 156 expands; 154 does nothing.
    auto* order = p.pane.ToolBar()->findChild<QAction*>(u"153"_qs);
    ASSERT_NE(order, nullptr);
    order->trigger();
    EXPECT_TRUE(order->isChecked());
    EXPECT_TRUE(p.grid().IsAlphabetical());
    QStringList names;
    auto* model = p.grid().Tree()->model();
    // This reads the first column of every top-level row to check the alphabetical order.
    for (int r = 0; r < model->rowCount(); ++r)
        names << model->index(r, 0).data().toString();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(names.size(), 14) << "no group rows";
    order->trigger();
    EXPECT_FALSE(order->isChecked());
    // Turning the action off brings back the grouped layout.
    EXPECT_EQ(model->rowCount(), 8) << "four rows and four groups";
    p.grid().Tree()->collapseAll();
    p.pane.ToolBar()->findChild<QAction*>(u"156"_qs)->trigger();
    // After `collapseAll`, action 156 expands the tree again. Row 4 is checked as a sample.
    EXPECT_TRUE(p.grid().Tree()->isExpanded(model->index(4, 0)));
    p.pane.ToolBar()->findChild<QAction*>(u"154"_qs)->trigger();
    // Action 154 leaves the row count at 8.
    EXPECT_EQ(model->rowCount(), 8);
}

TEST(PropertiesPane, ShapeEditsAndUnchangedValues) {
    PaneFixture p;
    auto* box = p.Add(std::make_unique<DBox>(&p.c().paper, QPoint(0, 0), QPoint(4000, 2000)), 1);
    p.Show(box);
    // 15.00 would be 1500 units, but the stored radius ends up at 1000 for this 4000 by 2000 box.
    p.Type(u"圆角"_qs, u"15.00"_qs);
    EXPECT_EQ(box->cornerRadius, 1000);

    auto* ellipse =
        p.Add(std::make_unique<DEllipse>(&p.c().paper, QPoint(0, 0), QPoint(100, 100)), 2);
    ellipse->fillColor = 0x00FF00;
    p.Show(ellipse);
    p.Pick(u"填充颜色"_qs, u"无"_qs);
    // "无" stores the all-ones colour value.
    EXPECT_EQ(static_cast<uint32_t>(ellipse->fillColor), 0xFFFFFFFFu);
    // The same colour again sends nothing.
    size_t before = p.Undo();
    p.Pick(u"填充颜色"_qs, u"无"_qs);
    EXPECT_EQ(p.Undo(), before);
    // "其他..." opens the colour dialog.
    p.pickers.colour = 0x123456;
    // "其他..." takes its colour from the scripted colour picker.
    p.Pick(u"边框颜色"_qs, u"其他..."_qs);
    EXPECT_EQ(ellipse->lineColor, 0x123456u);

    auto points = std::make_shared<PathPointList>();
    auto* icon = p.Add(std::make_unique<DPath>(&p.c().paper, QPoint(0, 0), points, 100, 100), 3);
    icon->fillColor = 0x0000FF;
    p.Show(icon);
    p.Pick(u"填充颜色"_qs, u"默认"_qs);
    // On a path, "默认" stores 0.
    EXPECT_EQ(icon->fillColor, 0u);

    auto* diamond =
        p.Add(std::make_unique<DDiamond>(&p.c().paper, QPoint(1000, 0), QPoint(2000, 100)), 4);
    p.Show(diamond);
    before = p.Undo();
    // "10.00" equals the stored x of 1000, so no undo entry is added.
    p.Type(u"X"_qs, u"10.00"_qs);
    EXPECT_EQ(p.Undo(), before) << "the same X";
    EXPECT_EQ(diamond->x, 1000);

    auto* line =
        p.Add(std::make_unique<DLine>(&p.c().paper, QPoint(1000, 500), QPoint(3000, 500)), 6);
    p.Show(line);
    // The shown values are the stored hundredths divided by 100, with two decimals. For example,
    // 1000 is shown as "10.00".
    for (auto [name, text] : {std::pair{"厚度", "0.20"},
                              {"X1", "10.00"},
                              {"Y1", "5.00"},
                              {"X2", "30.00"},
                              {"Y2", "5.00"}})
        EXPECT_EQ(p.grid().ValueText(QString::fromUtf8(name)), QString::fromUtf8(text));
    // "40" without decimals becomes 4000.
    p.Type(u"X2"_qs, u"40"_qs);
    EXPECT_EQ(line->endX, 4000);
}

TEST(PropertiesPane, WordArtTextAndCodeEdits) {
    PaneFixture p;
    auto* art = p.Add(std::make_unique<DWordArt>(&p.c().paper), 1);
    art->width = 4000;
    art->hollow = true;
    p.Show(art);
    // Clamped by the canvas: the row keeps the typed value, bold, until the next rebuild.
    p.Type(u"宽度"_qs, u"1.00"_qs);
    EXPECT_EQ(art->width, 200);
    EXPECT_EQ(p.grid().ValueText(u"宽度"_qs), u"1.00"_qs);
    EXPECT_TRUE(p.grid().IsModified(u"宽度"_qs));

    p.Pick(u"空心"_qs, u"否"_qs);
    EXPECT_FALSE(art->hollow);
    p.Pick(u"空心"_qs, u"是"_qs);
    EXPECT_TRUE(art->hollow);

    // The style button: 30 pixels, "...", the picked style's name goes to the canvas.
    QWidget* editor = p.Open(u"样式"_qs);
    ASSERT_NE(editor, nullptr);
    auto* button = editor->findChild<QToolButton*>(u"button"_qs);
    EXPECT_EQ(button->text(), u"..."_qs);
    EXPECT_EQ(button->width(), 30);
    p.pickers.style = 6;
    // This clicks the button directly and lets the picker's answer of 6 go straight into
    // `warpStyle`.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(art->warpStyle, 6);
    EXPECT_EQ(p.grid().ValueText(u"样式"_qs), u"向上弧形"_qs);
    const size_t before = p.Undo();
    // `ClickButton` opens the row again. The picker answers 6 again, which matches the stored
    // style, so nothing is sent.
    p.ClickButton(u"样式"_qs);
    EXPECT_EQ(p.Undo(), before) << "the same style";
    p.pickers.style.reset();
    // With no answer, the click behaves as a cancel and the style stays at 6.
    p.ClickButton(u"样式"_qs);
    EXPECT_EQ(art->warpStyle, 6);

    // A font picked as 12 points is stored as its height in hundredths of a millimetre.
    auto* text = p.Add(std::make_unique<DLabelMultiline>(&p.c().paper), 2);
    text->width = 3000;
    text->height = 1000;
    p.Show(text);
    QFont font(u"DejaVu Sans"_qs);
    font.setPointSize(12);
    p.pickers.font = font;
    p.ClickButton(u"字体"_qs);
    // 12 points is 12/72 of an inch, which is 4.233 mm, or 423.3 hundredths of a millimetre. That
    // is stored as 423.
    EXPECT_EQ(text->font.lfHeight, 423);
    EXPECT_EQ(p.grid().ValueText(u"字体"_qs), u"DejaVu Sans, 12"_qs);

    // Binding an unbound text reaches the field list.
    p.Type(u"数据件"_qs, u"品名"_qs);
    EXPECT_EQ(text->dataFieldName, u"品名"_qs);
    DataBindingList bound;
    // The new binding is visible in the canvas's collected binding list, which holds exactly one
    // entry.
    p.c().CollectDataBindings(bound);
    ASSERT_EQ(bound.size(), 1u);

    auto* barcode = p.Add(std::make_unique<DBarcode>(&p.c().paper), 3);
    barcode->SetProperties(u"123456"_qs, u"Code 128"_qs, 2, 1000, 1, 2.0f, false, true, false,
                           false, false, nullptr);
    p.Show(barcode);
    // A narrow bar width of 0 is stored as 1, and 150 is stored as 100.
    p.Type(u"窄条宽度"_qs, u"0"_qs);
    EXPECT_EQ(barcode->narrowBarWidth, 1);
    p.Type(u"窄条宽度"_qs, u"150"_qs);
    EXPECT_EQ(barcode->narrowBarWidth, 100);
    p.Type(u"文字"_qs, u"QVR789"_qs);
    EXPECT_EQ(barcode->text, u"QVR789"_qs);
    // A barcode's font row has no editor, so `Open` returns null.
    EXPECT_EQ(p.Open(u"字体"_qs), nullptr) << "the size factor is not edited here";

    auto* code = p.Add(std::make_unique<DBarcode2D>(&p.c().paper), 4);
    code->SetProperties(u"QVR"_qs, u"QR Code"_qs, 4, 4, 0, -1, 1, true);
    p.Show(code);
    // One magnification factor sets both the module width and the module height.
    p.Type(u"放大因子"_qs, u"6"_qs);
    EXPECT_EQ(code->moduleWidth, 6);
    EXPECT_EQ(code->moduleHeight, 6);
}

// The 字体 row of a text and of a word art through the real font dialog, on 宋体: OK
// untouched, or with 下划线 ticked, keeps the face and the size.
TEST(PropertiesPane, TheRealFontDialogKeepsTheStoredFace) {
    PaneFixture p;
    // Clearing the picker hook makes the font row use the real dialog, which is answered by
    // `AnswerFontDialog`.
    SetElementPickers(nullptr);
    auto* text = p.Add(std::make_unique<DLabelMultiline>(&p.c().paper), 1);
    text->width = 3000;
    text->height = 1000;
    auto* art = p.Add(std::make_unique<DWordArt>(&p.c().paper), 2);
    art->width = 4000;
    const std::pair<DElement*, LogFontW*> places[] = {{text, &text->font}, {art, &art->font}};
    for (const auto& [element, font] : places) {
        *font = NewElementFont();
        for (const bool underline : {false, true}) {
            SCOPED_TRACE(std::string(element == text ? "text" : "word art") +
                         (underline ? ", 下划线" : ", untouched"));
            p.Show(element);
            const auto seen = testsupport::AnswerFontDialog(underline);
            p.ClickButton(u"字体"_qs);
            EXPECT_TRUE(seen->opened);
            // The dialog opens on a different family than the stored face. Pressing OK still keeps
            // "宋体", its 423 height (12 points) and weight 400.
            EXPECT_EQ(seen->family, u"WenQuanYi Zen Hei"_qs);
            EXPECT_EQ(font->faceName(), std::u16string(u"宋体"));
            EXPECT_EQ(font->lfHeight, 423);
            EXPECT_EQ(font->lfWeight, 400);
            EXPECT_EQ(font->lfUnderline, underline ? 1 : 0);
            EXPECT_EQ(p.grid().ValueText(u"字体"_qs), u"宋体, 12"_qs);
        }
    }
}

TEST(PropertiesPane, PictureFileRow) {
    PaneFixture p;
    auto* image = p.Add(std::make_unique<DImage>(&p.c().paper, QPoint(0, 0)), 1);
    image->width = 1000;
    image->height = 1000;
    p.Show(image);
    QTemporaryDir dir;
    const QString good = dir.filePath(u"p.png"_qs);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(good));
    const QString bad = dir.filePath(u"bad.png"_qs);
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();

    size_t before = p.Undo();
    // The scripted prompt hands out the queued files in order: first the broken file, then the
    // good picture.
    p.prompt.files.push_back(bad);
    p.ClickButton(u"图标"_qs);
    // A file that fails to load shows one message, leaves the picture null, and adds no undo
    // entry.
    EXPECT_EQ(p.prompt.messages, QStringList{u"图片加载失败！"_qs});
    EXPECT_EQ(image->picture, nullptr);
    EXPECT_EQ(p.Undo(), before);

    p.prompt.files.push_back(good);
    p.ClickButton(u"图标"_qs);
    ASSERT_NE(image->picture, nullptr);
    EXPECT_EQ(image->picture->size(), QSize(8, 6));
    // A good picture loads at its 8 by 6 pixel size and adds exactly one undo entry.
    EXPECT_EQ(p.Undo(), before + 1);
    // `value(0)` returns an empty string if no filter was recorded, so a missing prompt fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(p.prompt.fileFilters.value(0),
              u"图标文件 (*.bmp *.jpg *.jpeg *.png *.gif);;所有文件 (*.*)"_qs);
}

} // namespace
