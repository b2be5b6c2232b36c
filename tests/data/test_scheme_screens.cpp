// Opens the query scheme dialog and the set editor with real content and saves screenshots
// (run under xvfb-run to look at them; QVR_SCREENSHOT_DIR chooses the folder).
#include "data/QuerySchemeDlg.h"
#include "data/SetEditor.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"
#include "tests/data/test_scheme_support.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

TEST(SchemeScreens, DialogsOpenWithContent) {
    testsupport::ScriptedPrompt prompt;
    testsupport::SchemeFolder folder;
    // The dialogs are only opened and drawn here, so the data set's query is never run against
    // this database.
    const QString udl = folder.WriteDataSource(QStringLiteral("Driver=SQLite3;Database=/库存.db"));
    const QString dataSet =
        folder.WriteDataSet(udl, QStringLiteral("select * from goods"),
                            {{"品名", 202}, {"单价", 131}, {"入库日期", 135}, {"条码", 200}});
    const QString solution = folder.WriteSolution(dataSet, {{"品名", "品名"}});
    ASSERT_FALSE(solution.isEmpty());
    // Two named schemes are saved into the solution. The first spans three rows, with a bracket
    // pair around its first two and a set condition in the JSON array form.
    SolutionFile(solution).SaveScheme(
        QStringLiteral("本月入库"),
        {{"(", "入库日期", "大于或等于", "2024-03-01", "", "与", 135},
         {"", "单价", "小于", "100", ")", "或", 131},
         {"", "条码", "包含在集合内", "[\"6901234567892\",\"6920000000017\"]", "", "", 200}});
    SolutionFile(solution).SaveScheme(QStringLiteral("全部苹果"),
                                      {{"", "品名", "包含", "苹果", "", "", 202}});
    {
        CSolutionDlg dialog(solution);
        dialog.OnInitDialog();
        // Show the loaded scheme through a real click on its item.
        auto* schemes = dialog.findChild<QWidget*>(QStringLiteral("15087"));
        ASSERT_NE(schemes, nullptr);
        // The window must be shown and exposed before visualItemRect gives real coordinates for
        // the click to land on.
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* list = static_cast<QListWidget*>(schemes);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(1)).center());
        dialog.findChild<QComboBox*>(QStringLiteral("15082"))->setCurrentIndex(1);
        dialog.findChild<QComboBox*>(QStringLiteral("15081"))->setCurrentIndex(2);
        // Three grid rows confirm that the click on item 1 loaded the three-condition scheme into
        // the grid.
        ASSERT_EQ(dialog.Grid()->rowCount(), 3);
        screenshot::Save(&dialog, QStringLiteral("query_scheme_dialog"));
    }
    {
        // Each dialog lives in its own scope, so the first is destroyed before the second opens.
        CArrayEditDlg dialog;
        // The set is given in the same JSON array text that a set condition stores, and it is
        // assigned before OnInitDialog runs.
        dialog.setText = QStringLiteral("[\"6901234567892\",\"6920000000017\",\"苹果\"]");
        dialog.OnInitDialog();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        screenshot::Save(&dialog, QStringLiteral("set_editor"));
    }
}

} // namespace
