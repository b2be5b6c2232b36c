// Design and file: a new label through the paper dialog, a text, a Code 128 bound to "编号",
// a QR Code bound to "名称", a box and a table added with the insert commands and their
// wizards, saved through the save-label dialog, closed, reopened and saved again.
#include "DesignJourneySupport.h"

#include "canvas/DataBindingItem.h"
#include "canvas/UIBaseCanvas.h"
#include "tests/common/RealFontDialog.h"

#include <QDockWidget>
#include <QSpinBox>
#include <QTreeWidget>
#include <cstdlib>
#include <map>

using namespace designjourney;

namespace {

QStringList Bindings(UIBaseCanvas& canvas) {
    DataBindingList bound;
    canvas.CollectDataBindings(bound);
    QStringList lines;
    for (const DataBindingItem& b : bound)
        lines << QStringLiteral("%1 %2 %3").arg(b.elementId).arg(b.kind).arg(b.fieldName);
    return lines;
}

// A code through its insert command and wizard, bound to `field` with `content`.
void InsertCode(Designer& d, int command, const char* wizard, const QString& field,
                const QString& content, const QPoint& at) {
    ModalAnswer answer(QString::fromLatin1(wizard), [&](QDialog& w) {
        Click(w, "13220");
        Type(w, "13222", field);
        if (auto* edit = Child<QPlainTextEdit>(w, "13221"))
            TypeInto(edit, content);
        Click(w, "1");
    });
    d.Command(command);
    d.ClickAt(at);
    EXPECT_TRUE(answer.Answered()) << wizard;
}

} // namespace

TEST(Journey, DesignAndFile) {
    Designer d;
    d.NewLabel(QStringLiteral("100"), QStringLiteral("150"));
    UIBaseCanvas& canvas = d.Canvas();
    EXPECT_EQ(canvas.paper.labelWidth, 10000);
    EXPECT_EQ(canvas.paper.labelHeight, 15000);
    EXPECT_EQ(canvas.paper.dpi, 203);
    EXPECT_EQ(canvas.paper.printerLanguage, QStringLiteral("ZPLII"));
    EXPECT_FALSE(canvas.paper.labelId.isEmpty());

    // Places are picked on the paper in model units (1/100 mm).
    auto place = [&canvas](int x, int y) { return WindowPointOf(canvas, QPoint(x, y)); };

    // A single-line text from the text tool's menu entry and its dialog, its font picked in
    // the real font dialog: DejaVu Sans, Bold, then C typed into the style list, where no
    // offered style starts with it.
    testsupport::FontDialogSeen font;
    {
        ModalAnswer text(QStringLiteral("13250"), [&font](QDialog& w) {
            Type(w, "13204", QStringLiteral("品名：样品"));
            const auto answered = testsupport::AnswerFontDialog(
                false, {QStringLiteral("DejaVu Sans"), QStringLiteral("Bold"),
                        QStringLiteral("styles: C")});
            Click(w, "13206");
            font = *answered;
            Click(w, "1");
        });
        d.Command(32913);
        d.ClickAt(place(1000, 1000));
        EXPECT_TRUE(text.Answered());
    }
    EXPECT_TRUE(font.opened);
    EXPECT_EQ(font.styleAfter, QStringLiteral("Bold"));
    EXPECT_EQ(font.styleBoxAfter, QStringLiteral("Bold"));
    // A Code 128 bound to "编号" and a QR Code bound to "名称".
    InsertCode(d, 32839, "13251", QStringLiteral("编号"), QStringLiteral("A0001"),
               place(1000, 3000));
    InsertCode(d, 32840, "13380", QStringLiteral("名称"), QStringLiteral("样品"),
               place(1000, 6000));
    // A box drawn with the rectangle tool.
    d.Command(32832);
    d.DragFrom(place(5000, 6000), place(9000, 9000));
    // A table of three rows and two columns.
    {
        ModalAnswer table(QStringLiteral("15017"), [](QDialog& w) {
            if (auto* rows = Child<QSpinBox>(w, "14105"))
                rows->setValue(3);
            if (auto* columns = Child<QSpinBox>(w, "14106"))
                columns->setValue(2);
            Click(w, "1");
        });
        d.Command(32835);
        d.ClickAt(place(1000, 11000));
        EXPECT_TRUE(table.Answered());
    }
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();

    const QStringList designed = Describe(canvas.elements);
    ASSERT_EQ(designed.size(), 5) << designed.join('\n').toStdString();
    // Each element is where it was put, to a screen pixel.
    const int pixel = static_cast<int>(2540.0 / (canvas.paper.dpi * canvas.zoom)) + 1;
    auto near = [pixel](int a, int b) { return std::abs(a - b) <= pixel; };
    std::map<ElementKind, const DElement*> byKind;
    for (const auto& [id, e] : canvas.elements)
        byKind[e->GetKind()] = e.get();
    ASSERT_EQ(byKind.size(), 5u) << designed.join('\n').toStdString();
    const struct {
        ElementKind kind;
        int x, y;
    } places[] = {{ElementKind::SingleLineText, 1000, 1000},
                  {ElementKind::Barcode, 1000, 3000},
                  {ElementKind::Barcode2D, 1000, 6000},
                  {ElementKind::Box, 5000, 6000},
                  {ElementKind::Table, 100, 100}}; // a new table starts at the corner
    for (const auto& p : places) {
        const DElement* e = byKind[p.kind];
        EXPECT_TRUE(near(e->x, p.x) && near(e->y, p.y))
            << static_cast<int>(p.kind) << " at " << e->x << "," << e->y;
    }
    const Rect box = byKind[ElementKind::Box]->GetRect();
    EXPECT_TRUE(near(box.right, 9000) && near(box.bottom, 9000)) << box.right << "," << box.bottom;
    const auto* text = static_cast<const DLabel*>(byKind[ElementKind::SingleLineText]);
    EXPECT_EQ(text->text, QStringLiteral("品名：样品"));
    EXPECT_TRUE(text->dataFieldName.isEmpty());
    EXPECT_EQ(text->font.faceName(), std::u16string(u"DejaVu Sans"));
    EXPECT_EQ(text->font.lfWeight, 700);
    EXPECT_EQ(text->font.lfItalic, 0);
    const auto* barcode = static_cast<const DBarcode*>(byKind[ElementKind::Barcode]);
    EXPECT_EQ(barcode->symbology, QStringLiteral("Code 128"));
    EXPECT_EQ(barcode->text, QStringLiteral("A0001"));
    EXPECT_EQ(barcode->dataFieldName, QStringLiteral("编号"));
    const auto* code = static_cast<const DBarcode2D*>(byKind[ElementKind::Barcode2D]);
    EXPECT_EQ(code->symbology, QStringLiteral("QR Code"));
    EXPECT_EQ(code->text, QStringLiteral("样品"));
    EXPECT_EQ(code->dataFieldName, QStringLiteral("名称"));
    const auto* table = static_cast<const DTable*>(byKind[ElementKind::Table]);
    EXPECT_EQ(table->GetRowCount(), 3);
    const QStringList bindings = Bindings(canvas);
    EXPECT_EQ(bindings.size(), 2) << bindings.join('\n').toStdString();
    EXPECT_TRUE(d.Active()->GetDocument()->IsModified());
    // The field pane lists both bound fields.
    EXPECT_EQ(d.FieldPaneNames(), (QStringList{QStringLiteral("编号"), QStringLiteral("名称")}));

    // Save: the save-label dialog proposes the new label's name in "我的标签".
    QString presetName;
    {
        ModalAnswer save(QStringLiteral("474"), [&presetName](QDialog& w) {
            if (auto* name = Child<QLineEdit>(w, "1003"))
                presetName = name->text();
            Type(w, "1003", QStringLiteral("价签一"));
            Click(w, "1");
        });
        d.Command(32800);
        EXPECT_TRUE(save.Answered());
    }
    EXPECT_EQ(presetName, QStringLiteral("新建标签"));
    const QString path = d.folder.path("Files/UserLabels/价签一.zlf");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(d.Active()->GetDocument()->IsModified());
    EXPECT_EQ(d.Active()->GetDocument()->Name(), QStringLiteral("价签一"));
    EXPECT_TRUE(d.prompt.statuses.last().endsWith(QStringLiteral("保存成功！")))
        << d.prompt.statuses.join('\n').toStdString();
    // The "我的标签" pane lists the new label.
    auto* userLabels = d.frame->findChild<QDockWidget*>(QStringLiteral("133"));
    ASSERT_NE(userLabels, nullptr);
    auto* tree = userLabels->findChild<QTreeWidget*>(QStringLiteral("194"));
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->findItems(QStringLiteral("价签一"), Qt::MatchRecursive).isEmpty());
    const QByteArray firstBytes = shelltest::ReadBytes(path);
    const QString labelId = canvas.paper.labelId;

    // Close: nothing is asked, the label is saved.
    d.Command(57602);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.frame->Views().isEmpty());
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();

    // Reopen through the open command: the same elements, bindings and paper.
    ASSERT_NE(d.Open(path), nullptr);
    UIBaseCanvas& reopened = d.Canvas();
    EXPECT_EQ(Describe(reopened.elements), designed);
    EXPECT_EQ(Bindings(reopened), bindings);
    EXPECT_EQ(reopened.paper.labelWidth, 10000);
    EXPECT_EQ(reopened.paper.labelHeight, 15000);
    EXPECT_EQ(reopened.paper.dpi, 203);
    EXPECT_EQ(reopened.paper.printerLanguage, QStringLiteral("ZPLII"));
    EXPECT_EQ(reopened.paper.labelId, labelId);
    EXPECT_EQ(d.Active()->GetDocument()->Name(), QStringLiteral("价签一"));

    EXPECT_EQ(d.frame->windowTitle(), QStringLiteral("价签一 - Lumetta标准版"));

    // A second save writes to the same file, byte for byte, without asking.
    d.Command(32800);
    EXPECT_EQ(shelltest::ReadBytes(path), firstBytes);
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();

    // A change, then close without saving it: the file keeps the saved label.
    d.Command(32818);
    QTest::keyClick(d.Active(), Qt::Key_Right);
    ASSERT_TRUE(d.Active()->GetDocument()->IsModified());
    d.prompt.answers.push_back(UserPrompt::Answer::No);
    d.Command(57602);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.prompt.messages,
              QStringList{QStringLiteral("设计器中的标签已改变，是否保存更改？")});
    EXPECT_TRUE(d.frame->Views().isEmpty());
    EXPECT_EQ(shelltest::ReadBytes(path), firstBytes);
}
