/*
 * Checks the table wizard and the table editor, and the length helpers they share.
 * TableAvailableLength takes 200 held units off the paper length and never goes below 0.
 * TableCellLength divides a length by a count with truncation. The wizard proposes cell sizes from
 * the paper and recomputes them when a count changes. The editor divides by the table or by the
 * paper only while its batch box is ticked.
 */
#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/PenStyleComboBox.h"
#include "canvas/dialogs/TableDialogs.h"
#include "tests/canvas/test_dialog_support.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

using namespace vantrix;
using namespace testsupport;

namespace {

// Reads a size field's text, shown at scale 100, so 2100 reads as "21.00".
QString Text(QWidget* dialog, const char* id) {
    return Control<QLineEdit>(dialog, id)->text();
}

} // namespace

// 6500 - 200 = 6300 and 150 - 200 is clamped to 0. A count of zero or less returns the length
// unchanged, and 7 / 2 truncates to 3.
TEST(TableDialogs, CellLengths) {
    EXPECT_EQ(TableAvailableLength(6500), 6300);
    EXPECT_EQ(TableAvailableLength(150), 0);
    EXPECT_EQ(TableAvailableLength(-10), 0);
    EXPECT_EQ(TableCellLength(6300, 3), 2100);
    EXPECT_EQ(TableCellLength(4300, 2), 2150);
    EXPECT_EQ(TableCellLength(100, 0), 100);
    EXPECT_EQ(TableCellLength(100, -4), 100);
    EXPECT_EQ(TableCellLength(7, 2), 3);
}

// For paper 6500 by 4500 with 2 rows and 3 columns, the width is 6300 / 3 = 2100 and the height is
// 4300 / 2 = 2150. The default pen is 20, the line is 0, the fill is -1 (none), and dash and
// rotation are 0.
TEST(TableWizard, ProposesTheDefaultTableForThePaper) {
    CTableWizard dialog(TableWizardValues{6500, 4500});
    Show(dialog);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("表格"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("15017"));
    EXPECT_EQ(Control<QSpinBox>(&dialog, "14105")->value(), 2);
    EXPECT_EQ(Control<QSpinBox>(&dialog, "14106")->value(), 3);
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("21.00"));
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("21.50"));
    EXPECT_EQ(Text(&dialog, "13213"), QStringLiteral("0.20"));
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    const auto& v = dialog.Values();
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.columns, 3);
    EXPECT_EQ(v.columnWidth, 2100);
    EXPECT_EQ(v.rowHeight, 2150);
    EXPECT_EQ(v.penWidth, 20);
    EXPECT_EQ(v.lineColor, 0u);
    EXPECT_EQ(v.fillColor, -1);
    EXPECT_EQ(v.dashStyle, 0);
    EXPECT_EQ(v.rotation, 0);
}

// Paper of 200 or less leaves no room, so both proposed sizes are zero.
TEST(TableWizard, NarrowPaperProposesZero) {
    CTableWizard dialog(TableWizardValues{150, 100});
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("0.00"));
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("0.00"));
}

// Going up to 4 columns proposes 6300 / 4 = 1575 ("15.75"), and 5 rows propose 4300 / 5 = 860. A
// width typed afterwards, 12.5, is what OK returns (1250), while the row height keeps its
// proposal.
TEST(TableWizard, ANewCountProposesAShareTypedSizesStay) {
    CTableWizard dialog(TableWizardValues{6500, 4500});
    Show(dialog);
    auto* columns = Control<QSpinBox>(&dialog, "14106");
    columns->setFocus();
    QTest::keyClick(columns, Qt::Key_Up);
    EXPECT_EQ(columns->value(), 4);
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("15.75"));
    auto* rows = Control<QSpinBox>(&dialog, "14105");
    rows->setValue(5);
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("8.60"));

    auto* width = Control<QLineEdit>(&dialog, "14107");
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("12.5"));
    Click(&dialog, "1");
    EXPECT_EQ(dialog.Values().columns, 4);
    EXPECT_EQ(dialog.Values().rows, 5);
    EXPECT_EQ(dialog.Values().columnWidth, 1250);
    EXPECT_EQ(dialog.Values().rowHeight, 860);
}

// Both count boxes are limited to 1 to 100, so the wizard never divides by zero.
TEST(TableWizard, CountsStayWithinOneToHundred) {
    CTableWizard dialog(TableWizardValues{6500, 4500});
    auto* rows = Control<QSpinBox>(&dialog, "14105");
    EXPECT_EQ(rows->minimum(), 1);
    EXPECT_EQ(rows->maximum(), 100);
}

namespace {

// Three columns totalling 6000 and two rows totalling 1200, so dividing by the table gives 2000 by
// 600.
TableEditorValues Table123() {
    TableEditorValues v;
    v.paperWidth = 6500;
    v.paperHeight = 4500;
    v.rows = 2;
    v.columns = 3;
    v.totalWidth = 1000 + 2000 + 3000;
    v.totalHeight = 500 + 700;
    v.rotation = 90;
    v.penWidth = 30;
    v.lineColor = 0xFF;
    v.fillColor = 0xFF00;
    v.dashStyle = 2;
    return v;
}

} // namespace

// With batch unticked the six size controls are disabled. They still show the paper share (21.00),
// but OK returns batch false and zero cell sizes, so the existing cells are left as they are.
TEST(TableEditor, BatchOffLeavesTheCellSizes) {
    CTableEditor dialog(Table123());
    Show(dialog);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("13258"));
    for (const char* id : {"14107", "14108", "14111", "14112", "15040", "15041"})
        EXPECT_FALSE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("21.00"));
    Click(&dialog, "1");
    const auto& v = dialog.Values();
    EXPECT_FALSE(v.batch);
    EXPECT_EQ(v.cellWidth, 0);
    EXPECT_EQ(v.cellHeight, 0);
    EXPECT_EQ(v.rotation, 90);
    EXPECT_EQ(v.penWidth, 30);
    EXPECT_EQ(v.lineColor, 0xFFu);
    EXPECT_EQ(v.fillColor, 0xFF00);
    EXPECT_EQ(v.dashStyle, 2);
}

// Ticking "15039" enables the size controls. "15041" divides the table totals: 6000 / 3 = 2000 and
// 1200 / 2 = 600. "15040" divides the paper instead: 6300 / 3 = 2100 and 4300 / 2 = 2150. The last
// choice is the one OK returns.
TEST(TableEditor, DividesByTableOrPaper) {
    CTableEditor dialog(Table123());
    Show(dialog);
    Click(&dialog, "15039");
    for (const char* id : {"14107", "14108", "14111", "14112", "15040", "15041"})
        EXPECT_TRUE(Control<QWidget>(&dialog, id)->isEnabled()) << id;
    Click(&dialog, "15041");
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("20.00"));
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("6.00"));
    Click(&dialog, "15040");
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("21.00"));
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("21.50"));
    Click(&dialog, "15041");
    Click(&dialog, "1");
    EXPECT_TRUE(dialog.Values().batch);
    EXPECT_EQ(dialog.Values().cellWidth, 2000);
    EXPECT_EQ(dialog.Values().cellHeight, 600);
}

// A damaged file can hold a table without rows or columns.
TEST(TableEditor, ATableWithoutRowsOpens) {
    // With rows and columns left at their defaults, the paper share falls back to the whole
    // available length: 5000 - 200 = 4800 and 3000 - 200 = 2800. Dividing a total width of -5 by
    // the table shows "0.00", and OK still closes the dialog.
    TableEditorValues v;
    v.paperWidth = 5000;
    v.paperHeight = 3000;
    v.totalWidth = -5;
    CTableEditor dialog(v);
    Show(dialog);
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("48.00"));
    EXPECT_EQ(Text(&dialog, "14108"), QStringLiteral("28.00"));
    Click(&dialog, "15039");
    Click(&dialog, "15041");
    EXPECT_EQ(Text(&dialog, "14107"), QStringLiteral("0.00"));
    Click(&dialog, "1");
    EXPECT_TRUE(ClosedWithOK(dialog));
}
