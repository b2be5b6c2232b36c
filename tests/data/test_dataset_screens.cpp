// Opens every data set window with real content and saves a screenshot (run under xvfb-run to
// look at them; QVR_SCREENSHOT_DIR chooses the folder).
#include "data/DataLinkFile.h"
#include "data/DataSetDlg.h"
#include "data/DataSetEditor.h"
#include "data/DataSetFile.h"
#include "data/DataSetPreview.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/OdbcTestSupport.h"
#include "tests/data/Screenshot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantrix;

namespace {

// Builds a stock database with a table, a view and a table whose name contains a space, then two
// data set files over one data link file, so every window has real rows, fields and table names to
// draw. The last check fails if any window showed a message while opening.
TEST(DataSetScreens, EveryWindowOpensWithContent) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    const QString db = sandbox.Path(QStringLiteral("stock.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(
        db,
        "CREATE TABLE 商品(id INTEGER, 品名 TEXT, 条码 VARCHAR(20), 单价 REAL, pic BLOB);\n"
        "INSERT INTO 商品 VALUES(1, '苹果', '6901234567892', 5.5, NULL),"
        "(2, '香蕉', '6901234567893', 3.2, NULL), (3, '橙子', '6901234567894', 4.8, NULL);\n"
        "CREATE VIEW 价格表 AS SELECT 品名, 单价 FROM 商品;\n"
        "CREATE TABLE \"order items\"(qty INTEGER);\n",
        error))
        << error.toStdString();
    const QString sources = sandbox.Path(QStringLiteral("DataSource"));
    const QString sets = sandbox.Path(QStringLiteral("DataSet"));
    ASSERT_TRUE(QDir().mkpath(sources));
    // The data link file goes in the sandbox's DataSource folder and the data sets in its DataSet
    // folder, which is where the manager dialog looks under QVR_PROGRAM_DIR.
    const QString udl = sources + QStringLiteral("/库存.db.udl");
    ASSERT_TRUE(WriteDataLinkFile(udl, QStringLiteral("Driver=SQLite3;Database=") + db));
    testsupport::ScriptedPrompt prompt;
    const QString sql = QStringLiteral("SELECT id, 品名, 条码, 单价\r\nFROM 商品 ORDER BY id");
    // The first data set keeps the multi-line SQL and two typed fields; the second one, over the
    // view, has no field list.
    ASSERT_TRUE(WriteDataSetFile(sets, QStringLiteral("File Name=") + udl, sql,
                                 {{QStringLiteral("id"), 3}, {QStringLiteral("品名"), 201}},
                                 QStringLiteral("商品清单")));
    ASSERT_TRUE(WriteDataSetFile(sets, QStringLiteral("File Name=") + udl,
                                 QStringLiteral("SELECT * FROM 价格表"), {},
                                 QStringLiteral("价格")));

    {
        // The variable is set only around construction, so the manager dialog must read the
        // program folder while being built; unsetting it right after keeps it away from the later
        // windows.
        setenv("QVR_PROGRAM_DIR", sandbox.Path(QString()).toLocal8Bit().constData(), 1);
        CDataSetDlg dialog;
        unsetenv("QVR_PROGRAM_DIR");
        screenshot::Shoot(dialog, QStringLiteral("data_set_manager"));
        // The same dialog is shot a second time after switching to the icon view.
        dialog.ChooseView(DataSetManagerModel::kIconView);
        screenshot::Shoot(dialog, QStringLiteral("data_set_manager_icons"));
    }
    {
        // The editor is given the source and set folders, the path of the first data set's file
        // and that data set's name.
        CDataSetEditorDlg dialog({sources,
                                  sets,
                                  sets + QStringLiteral("/商品清单.json"),
                                  QStringLiteral("商品清单"),
                                  {}});
        dialog.OnInitDialog();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("15052"));
        ASSERT_TRUE(combo);
        // Choosing the only data source fills the table list, which must have entries before 商品 is
        // picked from it.
        combo->setCurrentIndex(0);
        auto* tables = dialog.findChild<QListWidget*>(QStringLiteral("15036"));
        ASSERT_TRUE(tables && tables->count() > 0);
        tables->setCurrentItem(
            tables->findItems(QStringLiteral("商品"), Qt::MatchExactly).value(0));
        screenshot::Shoot(dialog, QStringLiteral("data_set_editor"));
    }
    {
        // Previews the query the first data set holds, through the same data link file.
        CDataSetPreviewDlg dialog(QStringLiteral("File Name=") + udl, sql);
        dialog.OnInitDialog();
        screenshot::Shoot(dialog, QStringLiteral("data_set_preview"));
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

} // namespace
