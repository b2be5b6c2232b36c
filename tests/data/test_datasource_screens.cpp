// Opens every window of the data-source dialogs with real content and saves a screenshot
// (run under xvfb-run to look at them; QVR_SCREENSHOT_DIR chooses the folder).
#include "data/ConnectionDialog.h"
#include "data/DataLinkFile.h"
#include "data/DataSourceDlg.h"
#include "data/DataSourceFormat.h"
#include "data/NameEntry.h"
#include "tests/common/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

QString ShotFolder() {
    const QByteArray env = qgetenv("QVR_SCREENSHOT_DIR");
    const QString dir = env.isEmpty() ? QDir::temp().filePath(QStringLiteral("qvr-screens"))
                                      : QString::fromLocal8Bit(env);
    QDir().mkpath(dir);
    return dir;
}

// Shows the window, saves it and checks that it drew something besides its background.
void Shoot(QWidget& window, const QString& name) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    const QString path = ShotFolder() + QLatin1Char('/') + name + QStringLiteral(".png");
    ASSERT_TRUE(image.save(path));
    int differing = 0;
    const QRgb background = image.pixel(1, 1);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            differing += image.pixel(x, y) != background;
    EXPECT_GT(differing, 500) << name.toStdString();
}

TEST(DataSourceScreens, EveryWindowOpensWithContent) {
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    ASSERT_TRUE(WriteDataLinkFile(dir.filePath(QStringLiteral("库存数据库.udl")),
                                  QStringLiteral("Driver=SQLite3;Database=/srv/labels/库存.db")));
    ASSERT_TRUE(WriteDataLinkFile(dir.filePath(QStringLiteral("orders.udl")),
                                  QStringLiteral("DSN=orders;UID=label;PWD=secret")));
    {
        CDataSourceDlg dialog(dir.path());
        Shoot(dialog, QStringLiteral("data_source_dialog"));
    }
    {
        ConnectionDialog dialog;
        dialog.Model().drivers = {QStringLiteral("SQLite3"), QStringLiteral("PostgreSQL Unicode")};
        dialog.Model().dataSources = {QStringLiteral("orders")};
        dialog.Model().connectionString = QStringLiteral("Driver=SQLite3;Database=/srv/库存.db");
        dialog.OnInitDialog();
        Shoot(dialog, QStringLiteral("connection_dialog"));
    }
    {
        CFileNameDlg dialog;
        dialog.Model().name = QStringLiteral("库存数据库");
        dialog.OnInitDialog();
        Shoot(dialog, QStringLiteral("name_dialog"));
    }
    {
        CDataSourceFormat dialog;
        dialog.SetText(QStringLiteral(
            "[{\"品名\":\"苹果\",\"条码\":\"6901234567892\",\"数量\":\"12\",\"产地\":\"山东烟台"
            "\",\"备注\":\"这一行很长，用来看编辑框在宽度处换行的样子，不出现滚动条。\"}]"));
        dialog.OnInitDialog();
        Shoot(dialog, QStringLiteral("data_source_format"));
    }
}

} // namespace
