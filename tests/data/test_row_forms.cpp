// The row forms: what they show of the records, what OK writes back, and both dialogs driven
// like a user.

#include "data/RowFormDlgs.h"
#include "tests/data/Screenshot.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace vantrix;

namespace {

using Rows = std::vector<FieldTexts>;

// FillDataList takes its columns from the first record's fields, in that order. Each row shows the
// cell for each column, or an empty cell where the record lacks the field. ApplyDataList writes
// each cell back by field name. A field the record lacks is appended at the end, even when its
// cell is empty, and fields outside the columns (such as Z) are left as they are.
TEST(RowForms, FillAndApply) {
    struct Case {
        const char* name;
        Rows rows;
        QStringList columns;
        std::vector<QStringList> shown;
        std::vector<QStringList> typed; // replaces the shown cells
        Rows after;
    };
    const Case cases[] = {
        {"no rows", {}, {}, {}, {}, {}},
        {"a record without fields", {{}}, {}, {{}}, {{}}, {{}}},
        {"a field only in later rows is not shown nor changed",
         {{{"A", "1"}}, {{"A", "2"}, {"Z", "z"}}},
         {"A"},
         {{"1"}, {"2"}},
         {{"1b"}, {"2b"}},
         {{{"A", "1b"}}, {{"A", "2b"}, {"Z", "z"}}}},
        {"a field missing in a later row is shown empty and added on OK",
         {{{QStringLiteral("品名"), "x"}, {"B", "y"}}, {{"B", "q"}}},
         {QStringLiteral("品名"), "B"},
         {{"x", "y"}, {"", "q"}},
         {{"x", "y"}, {"", "q2"}},
         {{{QStringLiteral("品名"), "x"}, {"B", "y"}},
          {{"B", "q2"}, {QStringLiteral("品名"), ""}}}},
        {"markup is text",
         {{{"<b>A</b>", "<b>bold</b> & \"q\""}}},
         {"<b>A</b>"},
         {{"<b>bold</b> & \"q\""}},
         {{"<i>&amp;</i>"}},
         {{{"<b>A</b>", "<i>&amp;</i>"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, so ApplyDataList's changes do not carry over to the
        // next case.
        Rows rows = c.rows;
        DataListGrid grid = FillDataList(rows);
        EXPECT_EQ(grid.columns, c.columns);
        EXPECT_EQ(grid.cells, c.shown);
        grid.cells = c.typed;
        ApplyDataList(rows, grid);
        EXPECT_EQ(rows, c.after);
    }

    FieldTexts one{{"B", "2"}, {"A", "1"}};
    // ApplyDataForm assigns the values by position in the record's own order: B gets "<b>" and A
    // gets "&". An empty record with no values stays empty.
    ApplyDataForm(one, {"<b>", "&"});
    EXPECT_EQ(one, (FieldTexts{{"B", "<b>"}, {"A", "&"}}));
    FieldTexts none;
    ApplyDataForm(none, {});
    EXPECT_TRUE(none.empty());
}

QLineEdit* EditOf(QDialog& dlg, const QString& field) {
    // Each value edit is named after its field. This returns null when no edit has that name.
    return dlg.findChild<QLineEdit*>(field);
}

TEST(RowFormDialogs, FormEditThenOkOrCancel) {
    // Each dialog runs twice: OK must write the edit back into values, and Cancel must leave them
    // unchanged.
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CDataFormDlg dlg;
        dlg.values = {{"Z", "<b>z</b>"}, {QStringLiteral("数量"), "1"}, {"A", "a & b"}};
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("编辑打印数据"));
        EXPECT_TRUE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        // Names and values show as typed, in the caller's order.
        const QList<QLabel*> labels = dlg.findChildren<QLabel*>();
        QStringList names;
        for (QLabel* l : labels) {
            names << l->text();
            // Labels use plain text, so markup in a field name shows literally.
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
        EXPECT_EQ(names, (QStringList{"Z", QStringLiteral("数量"), "A"}));
        QLineEdit* edit = EditOf(dlg, QStringLiteral("数量"));
        ASSERT_TRUE(edit);
        EXPECT_EQ(EditOf(dlg, "Z")->text(), "<b>z</b>");
        // Selecting all first makes the typed text replace "1" instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, "42<i>");
        if (ok)
            screenshot::Save(&dlg, "CDataFormDlg");
        QTest::mouseClick(dlg.findChild<QPushButton*>(ok ? "ButtonOK" : "ButtonCancel"),
                          Qt::LeftButton);
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        // values[1] is the 数量 field, the only one edited; Z at index 0 must come through
        // untouched.
        EXPECT_EQ(dlg.values[1].second, ok ? "42<i>" : "1");
        EXPECT_EQ(dlg.values[0].second, "<b>z</b>");
    }
}

TEST(RowFormDialogs, ListEditThenOkOrCancel) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        CDataListDlg dlg;
        dlg.rows = {{{QStringLiteral("品名"), "x"}, {"B", "y"}},
                    {{"B", "q"}},
                    {{QStringLiteral("品名"), "w"}, {"B", "<b>&"}}};
        dlg.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
        auto* table = dlg.findChild<QTableWidget*>("divContent");
        ASSERT_TRUE(table);
        // Three columns: a row-number column, then 品名 and B taken from the first record.
        ASSERT_EQ(table->rowCount(), 3);
        ASSERT_EQ(table->columnCount(), 3);
        EXPECT_EQ(table->horizontalHeaderItem(0)->text(), QStringLiteral("行号"));
        EXPECT_EQ(table->item(2, 0)->text(), "3");
        // The row-number cells cannot be edited.
        EXPECT_FALSE(table->item(0, 0)->flags() & Qt::ItemIsEditable);
        // Record 2 has no 品名, so its cell is shown empty.
        EXPECT_EQ(table->item(1, 1)->text(), "");
        EXPECT_EQ(table->item(2, 2)->text(), "<b>&");
        // Type into row 2's empty cell the way a user does.
        table->setCurrentCell(1, 1);
        table->editItem(table->item(1, 1));
        // editItem opens a QLineEdit inside the viewport, and typing into it is what a user's
        // keystrokes reach.
        QLineEdit* editor = table->viewport()->findChild<QLineEdit*>();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, "new");
        if (ok)
            screenshot::Save(&dlg, "CDataListDlg");
        // OK is clicked while the editor is still open, so the dialog must take the pending text.
        // On OK, 品名 is appended after B in record 2; on Cancel, record 2 stays as it was.
        QTest::mouseClick(dlg.findChild<QPushButton*>(ok ? "ButtonOK" : "ButtonCancel"),
                          Qt::LeftButton);
        EXPECT_EQ(dlg.result(), ok ? QDialog::Accepted : QDialog::Rejected);
        if (ok)
            EXPECT_EQ(dlg.rows[1], (FieldTexts{{"B", "q"}, {QStringLiteral("品名"), "new"}}));
        else
            EXPECT_EQ(dlg.rows[1], (FieldTexts{{"B", "q"}}));
        // The markup in record 3 stays as text either way.
        EXPECT_EQ(dlg.rows[2][1].second, "<b>&");
    }
}

} // namespace
