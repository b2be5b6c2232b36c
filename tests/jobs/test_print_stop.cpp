// Stopping a print run of 1 000 rows to a TCP printer peer on a real X server (Xvfb): 打印 and
// 取消 clicked with xdotool, Esc typed, the window closed as the window manager asks; then what
// reached the peer is counted against the end text and the print log. The screen after 取消 is
// saved as print_stopped_xvfb.png beside the test program.
#include "PrintDialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIControls.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

enum class Stop { CancelButton, EscKey, WindowClose };

std::string Rows(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? ",{\"name\":\"K" : "{\"name\":\"K") + std::to_string(10000 + i) + "\"}";
    return json + "]";
}

// A real pointer click on the middle of a drawn control.
void XClick(CQVRPreviewStandard& dlg, int id) {
    const Rect r = dlg.FindControl(id)->HostRect();
    const QPoint at =
        dlg.Host()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const auto run = testsupport::runProcess(
        "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

int LogRowCount() {
    QString db;
    if (!MakeLogDatabasePath(kLabelId, db) || !QFile::exists(db))
        return 0;
    const auto r = testsupport::runProcess("sqlite3", {db, "SELECT count(*) FROM b_LogDetail;"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.trimmed().toInt();
}

void RunAndStop(Stop how) {
    ProgramFolder folder;
    // A printer that takes a moment to answer each label, as a real one does: the sends no
    // longer hold the window, so an instant peer would race the key and click events.
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.delayMs = 20;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows(1000);
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);

    int phase = 0;
    size_t arrivedAtEnd = 0;
    QString endText;
    bool openAfterRun = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            XClick(dlg, CQVRPreviewStandard::kPrint);
        } else if (phase == 1 && peer.jobs().size() >= 5) {
            phase = 2;
            // A second 打印 during the run starts nothing.
            XClick(dlg, CQVRPreviewStandard::kPrint);
            switch (how) {
            case Stop::CancelButton:
                XClick(dlg, CQVRPreviewStandard::kCancel);
                break;
            case Stop::EscKey:
                testsupport::runProcess(
                    "xdotool", {"key", "--window", QString::number(dlg.winId()), "Escape"});
                break;
            case Stop::WindowClose:
                dlg.windowHandle()->close(); // as the window manager's close asks
                break;
            }
        } else if (phase == 2 && !dlg.Running()) {
            phase = 3;
            arrivedAtEnd = peer.jobs().size();
            endText = dlg.StatusText();
            openAfterRun = dlg.isVisible();
            const auto grab = testsupport::GrabXvfbScreen(QCoreApplication::applicationDirPath() +
                                                          "/print_stopped_xvfb.png");
            EXPECT_EQ(grab.exitCode, 0);
            // A second press soon after the first would be a double click.
            QThread::msleep(static_cast<unsigned long>(QApplication::doubleClickInterval()) + 100);
            XClick(dlg, CQVRPreviewStandard::kCancel); // the dialog closes now
        }
    });
    poll.start();
    const int result = dlg.exec();
    poll.stop();
    if (phase == 2) { // closed with the run: the end text was the last thing it showed
        arrivedAtEnd = peer.jobs().size();
        endText = dlg.StatusText();
    }
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(dlg.Running());
    EXPECT_GE(phase, 2) << "the run was never stopped";
    EXPECT_EQ(openAfterRun, how == Stop::CancelButton)
        << "取消 stops the run and keeps the window; Esc and the close end it too";

    QThread::msleep(300);
    const auto jobs = peer.jobs();
    EXPECT_EQ(jobs.size(), arrivedAtEnd) << "nothing is sent once the run has ended";
    EXPECT_GE(jobs.size(), 5u);
    EXPECT_LE(jobs.size(), 7u) << "the run ends after the item being sent";
    EXPECT_EQ(endText, QStringLiteral("打印已停止！总计：%1 成功：%1 失败：0").arg(jobs.size()));
    EXPECT_EQ(LogRowCount(), static_cast<int>(jobs.size()));
    EXPECT_EQ(QSet<QByteArray>(jobs.begin(), jobs.end()).size(),
              static_cast<qsizetype>(jobs.size()))
        << "each row once: no second run inside the first";
}

TEST(XvfbStop, ThousandRowRun) {
    if (testsupport::InXvfbChild()) {
        for (Stop how : {Stop::CancelButton, Stop::EscKey, Stop::WindowClose}) {
            SCOPED_TRACE(static_cast<int>(how));
            RunAndStop(how);
        }
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("xdotool"));
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    const auto run = testsupport::RunSelfUnderXvfb("XvfbStop.*");
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
}

} // namespace
