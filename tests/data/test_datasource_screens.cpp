// Opens every window of the data-source dialogs with real content and saves a screenshot
// (run under xvfb-run to look at them; QVR_SCREENSHOT_DIR chooses the folder).
#include "data/ConnectionDialog.h"
#include "data/DataLinkFile.h"
#include "data/DataSourceDlg.h"
#include "data/DataSourceFormat.h"
#include "data/NameEntry.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// Gives every window fixed content without a driver manager: two data link files, one holding a
// password, for the manager list, and model fields set directly for the other dialogs.
TEST(DataSourceScreens, EveryWindowOpensWithContent) {
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDataLinkFile(dir.filePath(QStringLiteral("库存数据库.udl")),
                                  QStringLiteral("Driver=SQLite3;Database=/srv/labels/库存.db")));
    ASSERT_TRUE(WriteDataLinkFile(dir.filePath(QStringLiteral("orders.udl")),
                                  QStringLiteral("DSN=orders;UID=label;PWD=secret")));
    {
        // Lists the two files of the temporary folder; the orders string among them holds PWD.
        CDataSourceDlg dialog(dir.path());
        screenshot::Shoot(dialog, QStringLiteral("data_source_dialog"));
    }
    {
        ConnectionDialog dialog;
        // Model fields are set before OnInitDialog, which fills the widgets from them.
        dialog.Model().drivers = {QStringLiteral("SQLite3"), QStringLiteral("PostgreSQL Unicode")};
        dialog.Model().dataSources = {QStringLiteral("orders")};
        dialog.Model().connectionString = QStringLiteral("Driver=SQLite3;Database=/srv/库存.db");
        dialog.OnInitDialog();
        screenshot::Shoot(dialog, QStringLiteral("connection_dialog"));
    }
    {
        CFileNameDlg dialog;
        dialog.Model().name = QStringLiteral("库存数据库");
        dialog.OnInitDialog();
        screenshot::Shoot(dialog, QStringLiteral("name_dialog"));
    }
    {
        CDataSourceFormat dialog;
        // One record with a long note, so the shot shows the edit box wrapping a line wider than
        // itself.
        dialog.SetText(QStringLiteral(
            "[{\"品名\":\"苹果\",\"条码\":\"6901234567892\",\"数量\":\"12\",\"产地\":\"山东烟台"
            "\",\"备注\":\"这一行很长，用来看编辑框在宽度处换行的样子，不出现滚动条。\"}]"));
        dialog.OnInitDialog();
        screenshot::Shoot(dialog, QStringLiteral("data_source_format"));
    }
}

} // namespace
