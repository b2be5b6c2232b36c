// Design and file: a new label through the paper dialog, a text, a Code 128 bound to "编号",
// a QR Code bound to "名称", a box and a table added with the insert commands and their
// wizards, saved through the save-label dialog, closed, reopened and saved again.
#include "DesignJourneySupport.h"

#include "canvas/DataBindingItem.h"
#include "canvas/UIBaseCanvas.h"

#include <QDockWidget>
#include <QSpinBox>
#include <QTreeWidget>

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

    const QPoint centre = d.Active()->rect().center();
    auto place = [&](int dx, int dy) { return centre + QPoint(dx, dy); };

    // A single-line text from the text tool's menu entry and its dialog.
    {
        ModalAnswer text(QStringLiteral("13250"), [](QDialog& w) {
            Type(w, "13204", QStringLiteral("品名：样品"));
            Click(w, "1");
        });
        d.Command(32913);
        d.ClickAt(place(-60, -120));
        EXPECT_TRUE(text.Answered());
    }
    // A Code 128 bound to "编号" and a QR Code bound to "名称".
    InsertCode(d, 32839, "13251", QStringLiteral("编号"), QStringLiteral("A0001"), place(-60, -60));
    InsertCode(d, 32840, "13380", QStringLiteral("名称"), QStringLiteral("样品"), place(-60, 20));
    // A box drawn with the rectangle tool.
    d.Command(32832);
    d.DragFrom(place(20, 20), place(70, 60));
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
        d.ClickAt(place(0, 100));
        EXPECT_TRUE(table.Answered());
    }
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();

    const QStringList designed = Describe(canvas.elements);
    ASSERT_EQ(designed.size(), 5) << designed.join('\n').toStdString();
    const QString all = designed.join('\n');
    EXPECT_TRUE(all.contains(QStringLiteral("text=品名：样品 field=\n")) ||
                all.contains(QStringLiteral("text=品名：样品 field= ")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("code=Code 128:A0001 field=编号")))
        << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("code=QR Code:样品 field=名称"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("table=3x"))) << all.toStdString();
    int boxes = 0;
    for (const auto& [id, e] : canvas.elements)
        boxes += e->GetKind() == ElementKind::Box;
    EXPECT_EQ(boxes, 1);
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
