/*
 * Drives the cloud label list dialog against a local CloudTestServer, which answers each request
 * path with a set status and body and records every request with its form fields. The Fixture
 * builds the dialog's services: a machine id, the server endpoint with its CA file, a cache folder
 * in a temporary directory, and an openDocument callback that only records paths. The tests cover
 * the list on show and on refresh, fetching a label into the cache and opening it, deleting after
 * a confirmation, and cancelling a slow list from the wait dialog.
 */
#include "shell/CloudListDlg.h"

#include "jobs/LoadingDlg.h"
#include "model/DElement.h"
#include "model/DPaper.h"
#include "model/LabelFile.h"
#include "tests/data/Screenshot.h"
#include "tests/shell/CloudTestServer.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantrix;
using shelltest::RecordingPrompt;

namespace {

// The entry whose FID is a number is dropped, leaving three rows. A missing FSize shows "--",
// FSize true shows "1", and names holding slashes or dots appear exactly as sent.
const QByteArray kListReply =
    R"({"ret":0,"msg":"","data":{"Labels":[)"
    R"({"FID":"F1","FName":"../../x","FSize":2048,"FUploadTime":"2026-12-01 10:00:00"},)"
    R"({"FID":9,"FName":"skipped"},)"
    R"({"FID":"F2","FName":"a/b","FUploadTime":"2026-12-02 11:30:00"},)"
    R"({"FID":"F3","FName":"标签三","FSize":true,"FUploadTime":"2026-12-03 09:15:00"}]}})";

// A valid label with only a 5000 by 3000 paper and no elements. It is served as the fetched file
// and compared with the cached copy.
QByteArray LabelBytes() {
    DPaper paper;
    paper.labelWidth = 5000;
    paper.labelHeight = 3000;
    paper.labelId = QStringLiteral("AAAAAAAA-1111-2222-3333-444444444444");
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, ElementMap(), bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

struct Fixture {
    CloudTestServer server;
    QTemporaryDir temp;
    QStringList opened;
    QString machineId = QStringLiteral("MID-1");

    CloudListServices Services() {
        CloudListServices services;
        // The lambda reads machineId when called, so clearing it affects every dialog built
        // afterwards.
        services.machineId = [this] { return machineId; };
        services.endpoint.host = QStringLiteral("127.0.0.1");
        services.endpoint.port = server.port();
        services.endpoint.caFile = server.caFile();
        services.cacheFolder = temp.filePath("SrvLabels");
        // Records the path and reports success instead of opening anything, so the tests can check
        // which cached file would be opened.
        services.openDocument = [this](const QString& path) {
            opened << path;
            return true;
        };
        return services;
    }
};

// Runs pending events a few times so work queued by show(), such as the first list request,
// finishes before the checks.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Name, size and upload time, in column order.
QStringList RowTexts(const QTableWidget* list, int row) {
    return {list->item(row, 0)->text(), list->item(row, 1)->text(), list->item(row, 2)->text()};
}

} // namespace

TEST(CloudListDialog, OpensWithTheListAndItsLayout) {
    Fixture f;
    ASSERT_TRUE(f.server.Start());
    f.server.Answer("/GetStorageInfo.ashx", 200, kListReply);
    RecordingPrompt prompt;
    CBackupDlg dlg(f.Services());
    dlg.show();
    Settle();
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    // Showing the dialog sent exactly one list request. The server records each form field as an
    // array of values.
    ASSERT_EQ(f.server.Requests().size(), 1);
    EXPECT_EQ(f.server.Requests().at(0)["form"].toObject()["MachineId"].toArray(),
              QJsonArray{"MID-1"});
    const QTableWidget* list = dlg.list();
    EXPECT_EQ(dlg.objectName(), "3075");
    EXPECT_EQ(dlg.windowTitle(), "云端标签列表");
    EXPECT_EQ(list->objectName(), "3088");
    ASSERT_EQ(list->rowCount(), 3);
    EXPECT_EQ(RowTexts(list, 0), (QStringList{"../../x", "2048", "2026-12-01 10:00:00"}));
    EXPECT_EQ(RowTexts(list, 1), (QStringList{"a/b", "--", "2026-12-02 11:30:00"}));
    EXPECT_EQ(RowTexts(list, 2), (QStringList{"标签三", "1", "2026-12-03 09:15:00"}));
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "标签名称");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "文件大小");
    EXPECT_EQ(list->horizontalHeaderItem(2)->text(), "上传时间");
    EXPECT_EQ(list->columnWidth(0), 170);
    EXPECT_EQ(list->columnWidth(1), 120);
    EXPECT_TRUE(list->item(0, 1)->textAlignment() & Qt::AlignRight);
    EXPECT_FALSE(list->item(0, 0)->textAlignment() & Qt::AlignRight);
    const std::pair<const char*, const char*> buttons[] = {
        {"3091", "打开"}, {"3089", "刷新"}, {"3090", "删除"}, {"2", "取消"}};
    for (const auto& [id, text] : buttons) {
        auto* button = dlg.findChild<QPushButton*>(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->text(), text);
    }
    // Open is the default button, so Enter opens the selected label.
    EXPECT_TRUE(dlg.findChild<QPushButton*>("3091")->isDefault());
    screenshot::Save(&dlg, "cloud_list");

    // A list answered 500, then one emptied by a null data.
    f.server.Answer("/GetStorageInfo.ashx", 500, "x");
    // A 500 reply shows a message and keeps the three rows. A later ok reply with null data
    // empties both the table and labels().
    dlg.OnRefresh();
    EXPECT_EQ(prompt.messages, QStringList{"操作失败：服务器内部错误！"});
    EXPECT_EQ(list->rowCount(), 3);
    f.server.Answer("/GetStorageInfo.ashx", 200, R"({"ret":0,"msg":"","data":null})");
    dlg.OnRefresh();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_TRUE(dlg.labels().empty());

    // Without an installation identifier nothing is asked.
    f.machineId.clear();
    CBackupDlg silent(f.Services());
    silent.show();
    Settle();
    // Still three requests: the list on show plus two refreshes. A dialog with an empty machine id
    // sends nothing on show.
    EXPECT_EQ(f.server.Requests().size(), 3);
}

TEST(CloudListDialog, OpenFetchesIntoTheCacheFolder) {
    Fixture f;
    ASSERT_TRUE(f.server.Start());
    f.server.Answer("/GetStorageInfo.ashx", 200, kListReply);
    f.server.Answer("/GetLabelFile.ashx", 200, LabelBytes());
    RecordingPrompt prompt;
    CBackupDlg dlg(f.Services());
    dlg.OnRefresh();
    ASSERT_EQ(dlg.list()->rowCount(), 3);

    // With no row selected, Open only asks for a selection and sends no fetch.
    dlg.OnOpen();
    EXPECT_EQ(prompt.messages, QStringList{"请选择一张标签！"});
    EXPECT_EQ(f.server.Requests().size(), 1);

    const QString folder = QFileInfo(f.temp.filePath("SrvLabels")).absoluteFilePath();
    struct Case {
        int row;
        QString file;
    };
    // Names holding a slash fall back to the FID for the cache file name, while 标签三 keeps its own
    // name. Each successful open accepts the dialog.
    for (const Case& c : {Case{0, "F1.zlf"}, Case{1, "F2.zlf"}, Case{2, "标签三.zlf"}}) {
        prompt.messages.clear();
        f.opened.clear();
        dlg.list()->setCurrentCell(c.row, 0);
        dlg.OnOpen();
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
        ASSERT_EQ(f.opened.size(), 1);
        EXPECT_EQ(QFileInfo(f.opened.at(0)).canonicalPath(), QFileInfo(folder).canonicalFilePath());
        EXPECT_EQ(QFileInfo(f.opened.at(0)).fileName(), c.file);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{"F1.zlf", "F2.zlf", "标签三.zlf"}));
    // Nothing is written outside the cache folder for the "../../x" name.
    EXPECT_FALSE(QFile::exists(f.temp.filePath("x.zlf")));
    // The fetch form carries the FID of the chosen row.
    EXPECT_EQ(f.server.Requests().at(1)["form"].toObject()["LabelId"].toArray(), QJsonArray{"F1"});

    // A hostile file gets the reader's message, is not opened and leaves the cached copy as
    // it was.
    f.opened.clear();
    // Resetting to Rejected lets the later check show that a failed open does not accept the
    // dialog.
    dlg.setResult(QDialog::Rejected);
    f.server.Answer("/GetLabelFile.ashx", 200, "not a label at all");
    dlg.list()->setCurrentCell(2, 0);
    QTest::mouseClick(dlg.findChild<QPushButton*>("3091"), Qt::LeftButton);
    EXPECT_EQ(prompt.messages, QStringList{"标签文件已损坏！"});
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    QFile cached(QDir(folder).filePath("标签三.zlf"));
    ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
    // The bad download did not replace the cached file, which still holds the earlier valid label
    // bytes.
    EXPECT_EQ(cached.readAll(), LabelBytes());

    // A cache folder that cannot be made.
    prompt.messages.clear();
    CloudListServices blocked = f.Services();
    // Its parent directories do not exist, and the test expects the cache-folder message rather
    // than any fetch result.
    blocked.cacheFolder = f.temp.filePath("no/such/SrvLabels");
    CBackupDlg other(blocked);
    other.OnRefresh();
    other.list()->setCurrentCell(0, 0);
    other.OnOpen();
    EXPECT_EQ(prompt.messages, QStringList{"无法创建缓存目录！"});
}

TEST(CloudListDialog, DeleteAsksAndRefills) {
    Fixture f;
    ASSERT_TRUE(f.server.Start());
    f.server.Answer("/GetStorageInfo.ashx", 200, kListReply);
    f.server.Answer("/RemoveLabel.ashx", 200,
                    R"({"ret":0,"msg":"","data":{"Labels":[{"FID":"F2","FName":"a/b"}]}})");
    RecordingPrompt prompt;
    CBackupDlg dlg(f.Services());
    dlg.OnRefresh();
    dlg.list()->setCurrentCell(2, 0);
    // With No, the confirmation names the selected label and no remove request goes out.
    prompt.answers = {UserPrompt::Answer::No};
    dlg.OnDelete();
    EXPECT_EQ(prompt.messages, QStringList{"您确定要删除云端标签[标签三]吗？"});
    EXPECT_EQ(f.server.Requests().size(), 1);
    prompt.answers = {UserPrompt::Answer::Yes};
    dlg.OnDelete();
    ASSERT_EQ(f.server.Requests().size(), 2);
    // The remove request carries the FID of row 2. The list is then refilled from the reply's
    // data, where a missing FSize and FUploadTime both show "--".
    const QJsonObject request = f.server.Requests().at(1).toObject();
    EXPECT_EQ(request["path"].toString(), "/RemoveLabel.ashx");
    EXPECT_EQ(request["form"].toObject()["LabelId"].toArray(), QJsonArray{"F3"});
    ASSERT_EQ(dlg.list()->rowCount(), 1);
    EXPECT_EQ(RowTexts(dlg.list(), 0), (QStringList{"a/b", "--", "--"}));

    // A nonzero ret shows the server's msg after the confirmation and leaves the list as it was.
    f.server.Answer("/RemoveLabel.ashx", 200, R"({"ret":5,"msg":"没有此标签"})");
    dlg.list()->setCurrentCell(0, 0);
    prompt.messages.clear();
    prompt.answers = {UserPrompt::Answer::Yes};
    dlg.OnDelete();
    EXPECT_EQ(prompt.messages, (QStringList{"您确定要删除云端标签[a/b]吗？", "没有此标签"}));
    EXPECT_EQ(dlg.list()->rowCount(), 1);
}

// A list that trickles in keeps "正在加载云端标签列表..." up; Escape on the wait dialog ends
// the transfer with the network message and the list stays as it was.
TEST(CloudListDialog, EscapeOnTheWaitDialogCancelsASlowList) {
    Fixture f;
    ASSERT_TRUE(f.server.Start());
    f.server.Answer("/GetStorageInfo.ashx", 200, kListReply);
    RecordingPrompt prompt;
    CBackupDlg dlg(f.Services());
    dlg.OnRefresh();
    ASSERT_EQ(dlg.list()->rowCount(), 3);
    // The "slow" mode makes the server trickle this reply so the wait dialog stays up.
    f.server.Answer("/GetStorageInfo.ashx", 200, kListReply, "slow");
    QString caption;
    QTimer poll;
    poll.setInterval(50);
    // Polls every 50 ms until the modal wait dialog has a running worker, records its caption and
    // presses Escape 500 ms later. The refresh runs inside the click below, so these timers fire
    // while it waits.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* wait = dynamic_cast<CLoadingDlg*>(QApplication::activeModalWidget());
        if (wait && wait->workerRunning()) {
            poll.stop();
            caption = wait->caption();
            QTimer::singleShot(500, wait, [wait] { QTest::keyClick(wait, Qt::Key_Escape); });
        }
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(dlg.findChild<QPushButton*>("3089"), Qt::LeftButton);
    // Finishing well under 30 s shows that Escape ended the transfer, not the time limit.
    EXPECT_LT(clock.elapsed(), 30000); // the time limit would be a minute
    EXPECT_EQ(caption, "正在加载云端标签列表...");
    // Stopped by the user: said so, not blamed on the network.
    EXPECT_EQ(prompt.messages, QStringList{"操作已取消！"});
    EXPECT_EQ(dlg.list()->rowCount(), 3);
}
