// The print log against kill -9: a print run with the unique-key option, in a child process,
// is killed at random moments between the labels it sends to a TCP printer peer and started
// again. Every label the peer answered must be in the log (read with the sqlite3 shell), so
// the next run sends none of them again.
#include "PrintDialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIControls.h"
#include "jobs/SQLiteHelper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <random>

using namespace vantrix;
using namespace printtest;

namespace {

constexpr int kRows = 40;

std::string Rows() {
    std::string json = "[";
    for (int i = 0; i < kRows; ++i)
        json += (i ? ",{\"name\":\"K" : "{\"name\":\"K") + std::to_string(100 + i) + "\"}";
    return json + "]";
}

// The child: the quick-print dialog with every row, 打印 clicked; it runs until killed or done.
void ChildRun() {
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows();
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(dlg.uniqueKeyBox->IsChecked());
    ClickControl(dlg, CQVRPreviewStandard::kPrint);
    std::printf("END %s\n", dlg.StatusText().toStdString().c_str());
}

// Waits until the main thread of `pid` sleeps (clock_nanosleep or nanosleep): the first
// sleep after a label was answered is the pause between items.
bool WaitUntilAsleep(qint64 pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
        if (call.open(QIODevice::ReadOnly)) {
            const QByteArray number = call.readAll().split(' ').first();
            if (number == "230" || number == "35")
                return true;
        }
    }
    return false;
}

QStringList LogKeys() {
    QString db;
    EXPECT_TRUE(MakeLogDatabasePath(kLabelId, db));
    const auto r =
        testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail ORDER BY FID;"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

TEST(PrintLogKill, EveryAnsweredLabelIsLoggedAndNeverSentAgain) {
    if (qEnvironmentVariableIsSet("QVR_KILL_CHILD")) {
        ChildRun();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    ProgramFolder folder;
    PrinterPeer peer;
    folder.SetNetworkPort(peer.port());
    folder.Set("DEFAULT", "UniqueKey", "1");

    std::mt19937 random(std::random_device{}());
    auto start = [](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QVR_KILL_CHILD", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PrintLogKill.*"});
        ASSERT_TRUE(child.waitForStarted(10000));
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int goal = peer.replied() + std::uniform_int_distribution<int>(1, 4)(random);
        QProcess child;
        start(child);
        QElapsedTimer t;
        t.start();
        while (peer.replied() < goal && t.elapsed() < 30000)
            QThread::msleep(1);
        ASSERT_GE(peer.replied(), goal) << child.readAllStandardOutput().toStdString();
        // Then a random moment of the pause that follows the answer, before the next label.
        ASSERT_TRUE(WaitUntilAsleep(child.processId()));
        QThread::msleep(std::uniform_int_distribution<unsigned>(0, 15)(random));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        const QStringList keys = LogKeys();
        EXPECT_GE(keys.size(), peer.replied()) << "an answered label is missing from the log";
    }

    // A last run to the end sends only what the log does not hold.
    QProcess last;
    start(last);
    ASSERT_TRUE(last.waitForFinished(60000));
    const QByteArray out = last.readAllStandardOutput();
    EXPECT_EQ(last.exitCode(), 0) << out.toStdString();
    const auto jobs = peer.jobs();
    EXPECT_EQ(QSet<QByteArray>(jobs.begin(), jobs.end()).size(), kRows)
        << "every row reached the peer";
    EXPECT_EQ(static_cast<int>(jobs.size()), peer.replied());
    EXPECT_EQ(jobs.size(), static_cast<size_t>(kRows)) << "no label was sent twice";
    QStringList expected;
    for (int i = 0; i < kRows; ++i)
        expected << QStringLiteral("K%1").arg(100 + i);
    EXPECT_EQ(LogKeys(), expected);
}

} // namespace
