/*
 * Checks the field-name list dialog. Names are sorted by collation without regard to case, and the
 * current name is preselected across letter case. OK is refused with a prompt until an item is
 * selected. Run() returns no value when the dialog is cancelled.
 */
#include "canvas/dialogs/DataItemDlg.h"
#include "tests/canvas/test_dialog_support.h"

#include <QListWidget>
#include <QTimer>

using namespace vantrix;
using namespace testsupport;

namespace {

// Collects the list's item texts in display order, so they can be compared with an expected
// QStringList.
QStringList Shown(QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    return names;
}

} // namespace

// Collation puts "Alpha" before "alpha1" and "beta" before "Beta2" regardless of capitals. The
// dialog's list must show the same order SortedFieldNames returns.
TEST(DataItemDlg, SortsByCollationIgnoringCase) {
    const QStringList names = {QStringLiteral("beta"), QStringLiteral("Alpha"),
                               QStringLiteral("gamma"), QStringLiteral("Beta2"),
                               QStringLiteral("alpha1")};
    // Byte order would put every capital first.
    const QStringList expected = {QStringLiteral("Alpha"), QStringLiteral("alpha1"),
                                  QStringLiteral("beta"), QStringLiteral("Beta2"),
                                  QStringLiteral("gamma")};
    EXPECT_EQ(SortedFieldNames(names), expected);
    CDataItemDlg dialog(names, {});
    EXPECT_EQ(dialog.objectName(), QStringLiteral("14041"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据源列表"));
    EXPECT_EQ(Shown(Control<QListWidget>(&dialog, "13007")), expected);
}

// "productname" matches "ProductName" without regard to case, and PickedName returns the list's
// own spelling, not the one passed in.
TEST(DataItemDlg, PreselectsAcrossLetterCase) {
    CDataItemDlg dialog({QStringLiteral("Code"), QStringLiteral("ProductName")},
                        QStringLiteral("productname"));
    Show(dialog);
    auto* list = Control<QListWidget>(&dialog, "13007");
    ASSERT_EQ(list->selectedItems().size(), 1);
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.PickedName(), QStringLiteral("ProductName"));
}

// ScriptedPrompt records the warning instead of showing it. Since "Other" is not in the list
// nothing is preselected, so the first OK leaves the dialog open and OK works only after an item
// is clicked.
TEST(DataItemDlg, NoSelectionRefusesOK) {
    ScriptedPrompt prompt;
    CDataItemDlg dialog({QStringLiteral("Code")}, QStringLiteral("Other"));
    Show(dialog);
    Click(&dialog, "1");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择一个设备！")});
    auto* list = Control<QListWidget>(&dialog, "13007");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(0)).center());
    Click(&dialog, "1");
    ASSERT_TRUE(ClosedWithOK(dialog));
    EXPECT_EQ(dialog.PickedName(), QStringLiteral("Code"));
}

TEST(DataItemDlg, AnEmptyListOnlyCancels) {
    ScriptedPrompt prompt;
    CDataItemDlg dialog({}, QStringLiteral("x"));
    // Run() blocks in the dialog's own event loop, so the clicks are queued with a zero timer and
    // run once that loop starts. The two OK clicks each add a prompt, and the click on "2" ends
    // the run without a value.
    QTimer::singleShot(0, &dialog, [&] {
        Click(&dialog, "1");
        Click(&dialog, "1");
        Click(&dialog, "2");
    });
    EXPECT_FALSE(dialog.Run().has_value());
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_EQ(prompt.messages.front(), QStringLiteral("请选择一个设备！"));
}
