// Editing: 120 edits with the keyboard and the toolbars, undo to the limit and redo back to
// the same label; the paper edited with a double click; three elements copied from one open
// label and pasted into another.
#include "DesignJourneySupport.h"

#include "canvas/UICanvas.h"
#include "shell/PropertiesPane.h"
#include "shell/PropertyGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeView>

using namespace designjourney;

namespace {

// Clicks the one element of `kind` where it shows on top, as a user picking it would; the
// point.
QPoint ClickOn(Designer& d, ElementKind kind) {
    UIBaseCanvas& canvas = d.Canvas();
    // A click on empty paper first, so that nothing selected is dragged.
    const QPoint corner(canvas.paper.labelWidth - 50, canvas.paper.labelHeight - 50);
    if (!canvas.HitTestElement(corner))
        d.ClickAt(WindowPointOf(canvas, corner));
    for (const auto& [id, e] : canvas.elements) {
        if (e->GetKind() != kind)
            continue;
        Rect r = e->GetRect();
        // A text is hit where its letters are.
        if (auto* text = dynamic_cast<const DLabel*>(e.get()))
            r = Rect{text->x + text->measuredOffsetX, text->y + text->measuredOffsetY,
                     text->x + text->measuredOffsetX + text->measuredWidth,
                     text->y + text->measuredOffsetY + text->measuredHeight};
        for (int j = 1; j < 8; ++j)
            for (int i = 1; i < 8; ++i) {
                const QPoint units(r.left + r.Width() * i / 8, r.top + r.Height() * j / 8);
                if (canvas.HitTestElement(units) != e.get())
                    continue;
                const QPoint at = WindowPointOf(canvas, units);
                d.ClickAt(at);
                EXPECT_TRUE(canvas.selectionMap.size() == 1 &&
                            canvas.selectionMap.begin()->second == e.get())
                    << "the click missed kind " << static_cast<int>(kind);
                return at;
            }
    }
    ADD_FAILURE() << "no element of kind " << static_cast<int>(kind) << " shows";
    return {};
}

QList<ElementKind> Kinds(const ElementMap& elements) {
    QList<ElementKind> kinds;
    for (const auto& [id, e] : elements)
        kinds << e->GetKind();
    return kinds;
}

} // namespace

TEST(Journey, EditingUndoRedoAndPasteBetweenLabels) {
    Designer d;
    const QString first = d.folder.path("Files/UserLabels/价格标签.zlf");
    shelltest::WriteBytes(first, shelltest::SampleLabelBytes());
    CQVRClientView* source = d.Open(first);
    ASSERT_NE(source, nullptr);
    UIBaseCanvas& canvas = d.Canvas();
    ASSERT_EQ(canvas.elements.size(), 3u);

    // The text is picked with the mouse; then 120 edits, each one step of the history.
    ClickOn(d, ElementKind::SingleLineText);
    ASSERT_EQ(canvas.selectionMap.size(), 1u);
    ASSERT_EQ(canvas.selectionMap.begin()->second->GetKind(), ElementKind::SingleLineText);
    std::vector<QByteArray> states{Encoded(canvas)};
    auto* fontSize = d.frame->findChild<QComboBox*>(QStringLiteral("32851"));
    ASSERT_NE(fontSize, nullptr);
    for (int i = 0; i < 120; ++i) {
        switch (i % 5) {
        case 0:
            QTest::keyClick(source, Qt::Key_Right);
            break;
        case 1:
            d.Command(32852); // bold
            break;
        case 2:
            QTest::keyClick(source, Qt::Key_Down);
            break;
        case 3:
            d.Command(32853); // italic
            break;
        default:
            // A size typed into the font-size box, 10 to 33.
            fontSize->lineEdit()->selectAll();
            QTest::keyClicks(fontSize->lineEdit(), QString::number(10 + i / 5));
            QTest::keyClick(fontSize->lineEdit(), Qt::Key_Return);
            break;
        }
        states.push_back(Encoded(canvas));
        ASSERT_NE(states.back(), states[states.size() - 2]) << "edit " << i << " changed nothing";
    }
    EXPECT_TRUE(source->GetDocument()->IsModified());
    const QByteArray edited = states.back();

    // Undo as far as the history goes: a hundred steps back, each to the state before its
    // edit; at the oldest kept state undo changes nothing.
    int undone = 0;
    for (QByteArray now = edited;; ++undone) {
        d.Command(32807);
        const QByteArray after = Encoded(canvas);
        if (after == now || undone > 200)
            break;
        now = after;
        ASSERT_EQ(now, states[states.size() - 2 - static_cast<size_t>(undone)])
            << "after undo " << undone + 1;
    }
    EXPECT_EQ(undone, static_cast<int>(UIBaseCanvas::kMaxUndoSnapshots));
    // Twenty edits are left, the last size typed among them 13.
    EXPECT_EQ(fontSize->currentText(), QStringLiteral("13"));

    // Redo back to the newest state; one more redo changes nothing.
    int redone = 0;
    for (QByteArray now = Encoded(canvas);; ++redone) {
        d.Command(32808);
        const QByteArray after = Encoded(canvas);
        if (after == now || redone > 200)
            break;
        now = after;
    }
    EXPECT_EQ(redone, undone);
    // The font toolbar shows the text's last typed size again.
    EXPECT_EQ(fontSize->currentText(), QStringLiteral("33"));
    EXPECT_EQ(Encoded(canvas), edited);
    EXPECT_TRUE(source->GetDocument()->IsModified());
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();

    // Copy all three elements of the first label ...
    QTest::keyClick(source, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(canvas.selectionMap.size(), 3u);
    QTest::keyClick(source, Qt::Key_C, Qt::ControlModifier);
    ElementMap copied;
    for (const auto& [id, e] : canvas.elements)
        copied[id] = e->Clone();

    // ... and paste them into a second open label, made with the paper dialog.
    CQVRClientView* target = d.NewLabel(QStringLiteral("80"), QStringLiteral("60"));
    ASSERT_NE(target, source);
    UIBaseCanvas& other = d.Canvas();
    ASSERT_TRUE(other.elements.empty());

    // A double click on the empty paper edits it in the paper dialog; undo and redo follow.
    QString shownWidth;
    {
        ModalAnswer paper(QStringLiteral("13259"), [&shownWidth](QDialog& w) {
            if (auto* width = Child<QLineEdit>(w, "14107"))
                shownWidth = width->text();
            Type(w, "14108", QStringLiteral("70"));
            Click(w, "1");
        });
        QTest::mouseDClick(target, Qt::LeftButton, {}, target->rect().center());
        EXPECT_TRUE(paper.Answered());
    }
    EXPECT_EQ(shownWidth, QStringLiteral("80.00"));
    EXPECT_EQ(other.paper.labelHeight, 7000);
    EXPECT_EQ(other.paper.labelWidth, 8000);
    EXPECT_TRUE(target->GetDocument()->IsModified());
    d.Command(32807);
    EXPECT_EQ(other.paper.labelHeight, 6000);
    EXPECT_FALSE(target->GetDocument()->IsModified());
    d.Command(32808);
    EXPECT_EQ(other.paper.labelHeight, 7000);
    QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(other.elements.size(), 3u);
    EXPECT_EQ(Kinds(other.elements), Kinds(copied));
    EXPECT_EQ(other.selectionMap.size(), 3u);
    EXPECT_TRUE(target->GetDocument()->IsModified());
    // The pasted elements are the copied ones, moved by the paste offset of the new paper.
    const int offset = PasteOffset(other.paper.EffectiveDpi());
    for (auto& [id, e] : copied)
        e->Offset(offset, offset);
    QStringList expected = Describe(copied);
    QStringList pasted = Describe(other.elements);
    // Ids are the new label's own: compare without them.
    for (QStringList* list : {&expected, &pasted})
        for (QString& line : *list)
            line = line.section(' ', 1);
    EXPECT_EQ(pasted, expected);
    // The field pane shows the pasted text's field for the second label.
    EXPECT_EQ(d.FieldPaneNames(), QStringList{QStringLiteral("名称")});

    // A double click on the pasted barcode opens its wizard; bound to "货号" it shows in the
    // field pane.
    const QPoint barcodeAt = ClickOn(d, ElementKind::Barcode);
    QString shownContent;
    {
        ModalAnswer wizard(QStringLiteral("13251"), [&shownContent](QDialog& w) {
            if (auto* content = Child<QPlainTextEdit>(w, "13221"))
                shownContent = content->toPlainText();
            Click(w, "13220");
            Type(w, "13222", QStringLiteral("货号"));
            Click(w, "1");
        });
        QTest::mouseDClick(target, Qt::LeftButton, {}, barcodeAt);
        EXPECT_TRUE(wizard.Answered());
    }
    EXPECT_EQ(shownContent, QStringLiteral("12345678"));
    EXPECT_EQ(d.FieldPaneNames(), (QStringList{QStringLiteral("名称"), QStringLiteral("货号")}));

    // The pasted text picked and moved in the properties pane: X typed in millimetres.
    ClickOn(d, ElementKind::SingleLineText);
    const int pastedX = other.selectionMap.begin()->second->x;
    PropertyGrid* grid = d.frame->Properties()->Grid();
    const QModelIndex xRow = grid->ValueIndex(QStringLiteral("X"));
    ASSERT_TRUE(xRow.isValid());
    grid->Tree()->setCurrentIndex(xRow);
    if (!grid->Tree()->indexWidget(xRow))
        grid->Tree()->edit(xRow);
    auto* xEdit = qobject_cast<QLineEdit*>(grid->Tree()->indexWidget(xRow));
    ASSERT_NE(xEdit, nullptr);
    xEdit->selectAll();
    QTest::keyClicks(xEdit, QStringLiteral("12.5"));
    QTest::keyClick(xEdit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(other.selectionMap.begin()->second->x, 1250);

    // The first label is as it was; in the second, undo takes the move back, then the
    // binding, then the paste.
    d.Activate(source);
    EXPECT_EQ(Encoded(d.Canvas()), edited);
    d.Activate(target);
    d.Command(32807);
    for (const auto& [id, e] : other.elements) {
        if (e->GetKind() == ElementKind::SingleLineText) {
            EXPECT_EQ(e->x, pastedX);
        }
    }
    EXPECT_EQ(d.FieldPaneNames(), (QStringList{QStringLiteral("名称"), QStringLiteral("货号")}));
    d.Command(32807);
    EXPECT_EQ(d.FieldPaneNames(), QStringList{QStringLiteral("名称")});
    EXPECT_EQ(other.elements.size(), 3u);
    d.Command(32807);
    EXPECT_TRUE(other.elements.empty());
    EXPECT_EQ(other.paper.labelHeight, 7000);
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();
}
