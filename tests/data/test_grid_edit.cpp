/*
 * Tests of the in-place editing grid, the set editor and the query scheme dialog. The GridTest
 * fixture shows a 3×6 CButtonListCtrl whose only editable column is 3, records every cellEdited
 * signal, and clicks cells at their visual centres to check when an editor or a "..." button
 * appears and what each way of ending an edit writes. The set editor tests round-trip line lists
 * through CArrayEditDlg and ParseStringSet, showing sorting, duplicate removal and escaping. The
 * scheme dialog test finds its controls by numeric object names, adds a condition, saves it as a
 * named scheme and loads it back.
 */
#include "data/GridEdit.h"
#include "data/QuerySchemeDlg.h"
#include "data/SetEditor.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/test_scheme_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <tuple>

using namespace vantrix;

namespace {

using Edit = std::tuple<int, int, QString>;

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        grid.setColumnCount(6);
        grid.setRowCount(3);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                grid.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
        // Leaves column 3 as the only column a click can edit.
        for (int c : {0, 1, 2, 4, 5})
            grid.AddReadOnlyColumn(c);
        // Turns click-to-edit on; ClicksThatDoNotEdit shows that turning it off leaves clicks only
        // selecting.
        grid.SetEditLabels(true);
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.setSelectionMode(QAbstractItemView::SingleSelection);
        grid.resize(700, 200);
        QObject::connect(&grid, &CButtonListCtrl::cellEdited,
                         [this](int r, int c, const QString& t) { edits.emplace_back(r, c, t); });
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    }

    QPoint Center(int row, int column) {
        return grid.visualRect(grid.model()->index(row, column)).center();
    }
    void Click(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, modifiers, Center(row, column));
        QApplication::processEvents();
    }
    QString Text(int row, int column) const { return grid.item(row, column)->text(); }

    CButtonListCtrl grid;
    std::vector<Edit> edits;
};

TEST_F(GridTest, EnterCommitsEscapeRestoresBothNotify) {
    Click(0, 3);
    QLineEdit* edit = grid.InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    // The editor covers the cell exactly and starts with the cell's text selected, so typing
    // replaces it.
    EXPECT_EQ(edit->geometry(), grid.visualRect(grid.model()->index(0, 3)));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("r0c3"));
    QTest::keyClicks(edit, QStringLiteral("new"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Text(0, 3), QStringLiteral("new"));
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);

    Click(1, 3);
    edit = grid.InPlaceEdit();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, QStringLiteral("zzz"));
    QTest::keyClick(edit, Qt::Key_Escape);
    QApplication::processEvents();
    // Escape puts the old text back yet still emits cellEdited, carrying the old text, as the last
    // check shows.
    EXPECT_EQ(Text(1, 3), QStringLiteral("r1c3"));

    // A click elsewhere ends an edit too, keeping what was typed.
    Click(2, 3);
    QTest::keyClicks(grid.InPlaceEdit(), QStringLiteral("x"));
    Click(0, 1);
    EXPECT_EQ(Text(2, 3), QStringLiteral("x"));

    EXPECT_EQ(edits, (std::vector<Edit>{{0, 3, "new"}, {1, 3, "r1c3"}, {2, 3, "x"}}));
}

TEST_F(GridTest, ClicksThatDoNotEdit) {
    // A read-only column only selects.
    Click(1, 1);
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);
    EXPECT_EQ(grid.currentRow(), 1);

    // Shift and Ctrl only change the selection.
    Click(2, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);
    EXPECT_EQ(grid.currentRow(), 2);
    Click(0, 3, Qt::ControlModifier);
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);
    EXPECT_EQ(grid.currentRow(), 0);

    // Below the last row or right of the last column nothing at all happens.
    const QList<QTableWidgetItem*> selected = grid.selectedItems();
    const int bottom = grid.visualRect(grid.model()->index(2, 0)).bottom();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(20, bottom + 15));
    const int right = grid.visualRect(grid.model()->index(0, 5)).right();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(right + 10, Center(1, 0).y()));
    QApplication::processEvents();
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(grid.selectedItems(), selected);
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);

    // Without label editing a click only selects.
    grid.SetEditLabels(false);
    Click(1, 3);
    EXPECT_EQ(grid.InPlaceEdit(), nullptr);
    EXPECT_TRUE(edits.empty());
}

// The runner stands in for the set editor: it records the text it is given and returns true with
// new text, which the grid then writes into the cell.
TEST_F(GridTest, ButtonCellsMoveWithTheirRow) {
    QString given;
    grid.SetSetEditorRunner([&](QWidget*, QString& text) {
        given = text;
        text = QStringLiteral("[ \"a\", \"b\" ]\n");
        return true;
    });
    // Row 2 becomes a button cell in column 3; after row 0 is removed the mark follows the row to
    // index 1, and column 2 is not marked.
    grid.AddButtonCell(2);
    grid.removeRow(0);
    EXPECT_TRUE(grid.IsButtonCell(1, 3));
    EXPECT_FALSE(grid.IsButtonCell(0, 3));
    EXPECT_FALSE(grid.IsButtonCell(1, 2));

    Click(1, 3);
    QToolButton* button = grid.InPlaceButton();
    ASSERT_NE(button, nullptr);
    const QRect cell = grid.visualRect(grid.model()->index(1, 3));
    // The button is 35 px wide and sits against the cell's right edge at full height.
    EXPECT_EQ(button->geometry(), QRect(cell.right() - 34, cell.top(), 35, cell.height()));
    EXPECT_EQ(button->text(), QStringLiteral("..."));
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(given, QStringLiteral("r2c3"));
    EXPECT_EQ(Text(1, 3), QStringLiteral("[ \"a\", \"b\" ]\n"));
    EXPECT_EQ(edits, (std::vector<Edit>{{1, 3, "[ \"a\", \"b\" ]\n"}}));

    grid.ClearButtonCells();
    EXPECT_FALSE(grid.IsButtonCell(1, 3));
}

TEST_F(GridTest, HiddenCellIsScrolledIntoView) {
    grid.resize(180, 200);
    QApplication::processEvents();
    // In the 180 px wide grid column 4 is off screen; asking for its rect scrolls it into view
    // first.
    const QRect rect = grid.GetCellRect(4, 0);
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(grid.viewport()->rect().contains(rect.center()));
}

TEST(SetEditor, LinesAndSetTexts) {
    CArrayEditDlg dialog;
    dialog.setText = QStringLiteral("[\"b\",\"a\",\"b\",3]");
    dialog.OnInitDialog();
    // Non-string entries such as 3 are dropped, duplicates collapse and the lines come out sorted.
    EXPECT_EQ(dialog.Edit()->toPlainText(), QStringLiteral("a\nb"));
    dialog.OnOK();
    EXPECT_EQ(dialog.setText, QStringLiteral("[ \"a\", \"b\" ]\n"));

    struct Case {
        QString lines;
        QString setText;
    };
    const std::vector<Case> cases = {
        {QString(), QStringLiteral("[ \"\" ]\n")},
        {QStringLiteral("x\ny\nx"), QStringLiteral("[ \"x\", \"y\" ]\n")},
        {QStringLiteral("a\n"), QStringLiteral("[ \"\", \"a\" ]\n")},
        {QStringLiteral("引号\"\n反斜杠\\"), QStringLiteral("[ \"反斜杠\\\\\", \"引号\\\"\" ]\n")},
    };
    for (const Case& c : cases) {
        CArrayEditDlg editor;
        editor.OnInitDialog();
        editor.Edit()->setPlainText(c.lines);
        editor.OnOK();
        EXPECT_EQ(editor.setText, c.setText) << c.lines.toStdString();
        std::set<QString> back;
        // Every produced text must parse back as a set.
        EXPECT_TRUE(ParseStringSet(editor.setText, back));
    }

    std::set<QString> set;
    EXPECT_FALSE(ParseStringSet(QString(), set));
    EXPECT_FALSE(ParseStringSet(QStringLiteral("{\"a\":1}"), set));
    EXPECT_FALSE(ParseStringSet(QStringLiteral("[\"a\""), set));
    // 5000 nested brackets are rejected rather than parsed.
    EXPECT_FALSE(ParseStringSet(QString(5000, QLatin1Char('[')), set));
    // "null" is accepted as an empty set.
    EXPECT_TRUE(ParseStringSet(QStringLiteral("null"), set));
    EXPECT_TRUE(set.empty());
    EXPECT_TRUE(ParseStringSet(QStringLiteral("[]"), set));
    // Not an array: the editor starts empty.
    EXPECT_EQ(SetEditorLines(QStringLiteral("\"a\"")), QString());
    EXPECT_EQ(CompactSetText({QStringLiteral("b"), QStringLiteral("甲")}),
              QStringLiteral("[\"b\",\"甲\"]"));
}

// The dialog driven by its controls' ids: add a condition, save it, load it back.
TEST(SchemeDialog, DrivenByControlIds) {
    testsupport::ScriptedPrompt prompt;
    testsupport::SchemeFolder folder;
    const QString udl = folder.WriteDataSource(QStringLiteral("Driver=SQLite3;Database=/x.db"));
    const QString dataSet =
        folder.WriteDataSet(udl, QStringLiteral("select 1"), {{"name", 202}, {"age", 3}});
    const QString solution = folder.WriteSolution(dataSet, {{"A", "name"}});
    ASSERT_FALSE(solution.isEmpty());

    // Answers the name request with a fixed name, so saving the scheme needs no input.
    struct Names : NamePrompter {
        std::optional<QString> AskName(const QMap<QString, int>&) override {
            return QStringLiteral("按年龄");
        }
    } names;
    CSolutionDlg dialog(solution, nullptr, &names);
    dialog.OnInitDialog();
    dialog.show();
    auto* fields = dialog.findChild<QComboBox*>(QStringLiteral("15082"));
    auto* compares = dialog.findChild<QComboBox*>(QStringLiteral("15081"));
    auto* value = dialog.findChild<QLineEdit*>(QStringLiteral("15080"));
    auto* setEdit = dialog.findChild<QLineEdit*>(QStringLiteral("15095"));
    auto* schemes = dialog.findChild<QListWidget*>(QStringLiteral("15087"));
    ASSERT_TRUE(fields && compares && value && setEdit && schemes);
    EXPECT_EQ(fields->count(), 2);
    fields->setCurrentIndex(1);
    // Selecting the second field, "age", fills 10 comparisons.
    EXPECT_EQ(compares->count(), 10);
    compares->setCurrentIndex(compares->findText(QStringLiteral("包含在集合内")));
    // A set comparison hides the value box and shows the set editor in its place.
    EXPECT_FALSE(value->isVisible());
    EXPECT_TRUE(setEdit->isVisible());
    compares->setCurrentIndex(compares->findText(QStringLiteral("大于")));
    EXPECT_TRUE(value->isVisible() && value->isEnabled());
    QTest::keyClicks(value, QStringLiteral("18"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("15083")), Qt::LeftButton);
    ASSERT_EQ(dialog.Grid()->rowCount(), 1);
    EXPECT_EQ(dialog.Grid()->item(0, 3)->text(), QStringLiteral("18"));
    // Column 0 keeps the field's type, 3 for "age", under Qt::UserRole.
    EXPECT_EQ(dialog.Grid()->item(0, 0)->data(Qt::UserRole).toInt(), 3);

    // The button named "15089" saves the grid as a scheme, added after the default entry at index
    // 0.
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("15089")), Qt::LeftButton);
    ASSERT_EQ(schemes->count(), 2);
    EXPECT_EQ(schemes->item(1)->text(), QStringLiteral("按年龄"));

    // Clicking "默认方案" empties the grid; clicking the scheme loads it.
    auto clickItem = [&](int row) {
        const QRect r = schemes->visualItemRect(schemes->item(row));
        QTest::mouseClick(schemes->viewport(), Qt::LeftButton, {}, r.center());
    };
    clickItem(0);
    EXPECT_EQ(dialog.Grid()->rowCount(), 0);
    // The button named "15090" is disabled while the default scheme is selected and enabled for a
    // saved one.
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("15090"))->isEnabled());
    clickItem(1);
    ASSERT_EQ(dialog.Grid()->rowCount(), 1);
    EXPECT_EQ(dialog.Model().currentScheme, QStringLiteral("按年龄"));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("15090"))->isEnabled());
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

} // namespace
