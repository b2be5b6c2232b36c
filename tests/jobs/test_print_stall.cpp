// Sends that stall on purpose, through the real windows on a real X server (Xvfb): a TCP
// printer that takes a label and never answers, and the test cupsd stopped with SIGSTOP in
// the middle of a run. While the send hangs a timer of the window's thread keeps firing, and
// a real click on 取消 (关闭 in the proof print) ends the wait within 2 s. The screen after the
// stop of the TCP run is saved as print_stalled_xvfb.png beside the test program.
#include "PrintDialogTestSupport.h"
#include "XvfbClicks.h"
#include "tests/common/TestSupport.h"
#include "tests/jobs/JobsTestSupport.h"
#include "tests/print/CupsTestServer.h"

#include "canvas/ui/UIControls.h"
#include "jobs/PrintWizard.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "model/DLabel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace vantrix;
using namespace printtest;

namespace {

std::string Rows(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? ",{\"name\":\"S" : "{\"name\":\"S") + std::to_string(100 + i) + "\"}";
    return json + "]";
}

// Closes a dialog whose run has ended with a click on 取消; a press soon after the last one
// would be a double click.
void CloseStopped(CQVRPreviewStandard& dlg) {
    QThread::msleep(static_cast<unsigned long>(QApplication::doubleClickInterval()) + 100);
    XClick(dlg, CQVRPreviewStandard::kCancel);
}

// Ends a run that has not reached its phase `done` within `limitMs`: the dialog is closed and
// the phase set past `done`. Gives whether it did.
bool EndIfStuck(QDialog& dlg, int& phase, int done, const QElapsedTimer& clock, qint64 limitMs) {
    if (phase >= done || !clock.isValid() || clock.elapsed() <= limitMs)
        return false;
    ADD_FAILURE() << "stuck in phase " << phase;
    phase = done + 1;
    dlg.done(QDialog::Rejected);
    return true;
}

// The two timers of the window's thread in a stalled run: a 50 ms heartbeat that counts into
// `ticks` once started, and a 10 ms poll that drives the run's phases.
struct RunTimers {
    explicit RunTimers(int& ticks) {
        heartbeat.setInterval(50);
        QObject::connect(&heartbeat, &QTimer::timeout, [&ticks] { ++ticks; });
        poll.setInterval(10);
    }
    void OnPoll(const std::function<void()>& step) {
        QObject::connect(&poll, &QTimer::timeout, step);
    }
    // Runs the dialog's modal loop under the poll, then stops both timers; gives its result.
    int Run(QDialog& dlg) {
        poll.start();
        const int result = dlg.exec();
        poll.stop();
        heartbeat.stop();
        return result;
    }
    QTimer heartbeat;
    QTimer poll;
};

// The states of the items that have one, in item order.
std::vector<PrintItemState> ItemStates(const CQVRPreviewStandard& dlg) {
    std::vector<PrintItemState> out;
    for (int i = 0; i < dlg.list->ItemCount(); ++i) {
        const auto& states = dlg.list->pages[static_cast<size_t>(i / dlg.list->copies)].itemStates;
        auto it = states.find(i % dlg.list->copies);
        if (it != states.end())
            out.push_back(it->second);
    }
    return out;
}

// What one stalled run showed.
struct Stall {
    int ticksWhileStalled = 0; // 50 ms timer ticks in the second after the stall began
    qint64 stopMs = -1;        // from the click on 取消 to the end of the run
    QString endText;
    QString lastItemMessage;
    int lastItemState = 0;
};

// Runs the quick-print dialog: 打印 clicked, then once `stalled` holds for a second, 取消.
// The screen after the stop is saved as `shot` when one is named.
Stall RunQuickPrintUntilStalled(PrintJobRecord& job, bool unique,
                                const std::function<bool()>& stalled,
                                const std::function<void()>& afterStop = {},
                                const QString& shot = {}) {
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
    Stall out;
    int phase = 0;
    int ticks = 0;
    QElapsedTimer clock;
    RunTimers timers(ticks);
    timers.OnPoll([&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            if (unique)
                dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
            XClick(dlg, CQVRPreviewStandard::kPrint);
        } else if (phase == 1 && stalled()) {
            phase = 2;
            ticks = 0;
            timers.heartbeat.start();
            clock.start();
        } else if (phase == 2 && clock.elapsed() >= 1000) {
            phase = 3;
            out.ticksWhileStalled = ticks;
            clock.restart();
            XClick(dlg, CQVRPreviewStandard::kCancel);
        } else if (phase == 3 && !dlg.Running()) {
            phase = 4;
            out.stopMs = clock.elapsed();
            out.endText = dlg.StatusText();
            const std::vector<PrintItemState> states = ItemStates(dlg);
            if (!states.empty()) {
                out.lastItemMessage = states.back().message;
                out.lastItemState = states.back().state;
            }
            if (!shot.isEmpty()) {
                EXPECT_EQ(testsupport::GrabXvfbScreen(shot).exitCode, 0);
            }
            if (afterStop)
                afterStop();
            CloseStopped(dlg);
        } else {
            EndIfStuck(dlg, phase, 4, clock, 20000);
        }
    });
    timers.Run(dlg);
    EXPECT_EQ(phase, 4);
    return out;
}

void SilentTcpPrinter() {
    ProgramFolder folder;
    PrinterPeer peer([](int job) {
        PrinterPeer::Answer answer;
        if (job == 1)
            answer.mode = PrinterPeer::Mode::Silent;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows(5);
    const Stall s = RunQuickPrintUntilStalled(
        job, true, [&peer] { return peer.jobs().size() >= 2; }, {},
        QCoreApplication::applicationDirPath() + "/print_stalled_xvfb.png");
    EXPECT_GE(s.ticksWhileStalled, 10) << "the window thread went on while the printer kept still";
    EXPECT_GE(s.stopMs, 0);
    EXPECT_LT(s.stopMs, 2000);
    EXPECT_EQ(s.endText, "打印已停止！总计：2 成功：1 失败：1");
    EXPECT_EQ(s.lastItemState, -1);
    EXPECT_EQ(s.lastItemMessage, "打印已停止，结果未知，已记入打印日志");
    // The label in flight stays in the log: it can never print twice.
    QString db;
    ASSERT_TRUE(MakeLogDatabasePath(kLabelId, db));
    const auto r = testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail;"});
    EXPECT_EQ(QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts),
              QStringList({"S100", "S101"}));
}

void StoppedSpooler() {
    ProgramFolder folder;
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready());
    folder.SetLocalPort(testsupport::CupsTestServer::kQueue);
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows(200);
    bool stopped = false;
    const Stall s = RunQuickPrintUntilStalled(
        job, false,
        [&] {
            if (!stopped && QFile::exists(cups.output() + ".jobs")) {
                ::kill(static_cast<pid_t>(cups.pid()), SIGSTOP);
                stopped = true;
            }
            return stopped;
        },
        [&] { ::kill(static_cast<pid_t>(cups.pid()), SIGCONT); });
    if (stopped)
        ::kill(static_cast<pid_t>(cups.pid()), SIGCONT);
    EXPECT_GE(s.ticksWhileStalled, 10) << "the window thread went on while the spooler was stopped";
    EXPECT_GE(s.stopMs, 0);
    EXPECT_LT(s.stopMs, 2000);
    EXPECT_TRUE(s.endText.startsWith("打印已停止！")) << s.endText.toStdString();
    EXPECT_EQ(s.lastItemState, -1)
        << s.endText.toStdString() << " / " << s.lastItemMessage.toStdString();
}

void ProofPrintClose() {
    ProgramFolder folder;
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.mode = PrinterPeer::Mode::Silent;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    const ProofLabel label;
    CPrintWizard dlg(1, QStringLiteral("样张"), label.paper, label.elements, {}, 1);

    int phase = 0, ticks = 0, ticksWhileStalled = 0;
    qint64 closeMs = -1;
    QElapsedTimer clock;
    RunTimers timers(ticks);
    auto* print = dlg.findChild<QPushButton*>("1");
    auto* close = dlg.findChild<QPushButton*>("2");
    ASSERT_TRUE(print && close);
    timers.OnPoll([&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            XClickAt(print, print->rect().center());
        } else if (phase == 1 && !peer.jobs().empty()) {
            phase = 2;
            timers.heartbeat.start();
            clock.start();
        } else if (phase == 2 && clock.elapsed() >= 1000) {
            phase = 3;
            ticksWhileStalled = ticks;
            clock.restart();
            XClickAt(close, close->rect().center());
        } else if (phase == 3 && !dlg.isVisible()) {
            phase = 4;
            closeMs = clock.elapsed();
        } else {
            EndIfStuck(dlg, phase, 4, clock, 20000);
        }
    });
    const int result = timers.Run(dlg);
    // The close may end the modal run before the last poll saw it.
    if (phase == 3)
        closeMs = clock.elapsed();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_GE(ticksWhileStalled, 10) << "the window thread went on while the printer kept still";
    EXPECT_GE(closeMs, 0);
    EXPECT_LT(closeMs, 2000);
    EXPECT_EQ(peer.jobs().size(), 1u);
}

// Another program (the sqlite3 shell) holds the print log's write lock during a unique-key
// run: each page waits for the log and is refused while a timer of the window's thread keeps
// firing. Three seconds after 打印 a thread of the test clicks 取消 and 100 ms later ends the
// lock: the run ends at once and nothing reaches the printer.
void LockedLog(const QString& journalMode) {
    ProgramFolder folder;
    PrinterPeer peer;
    folder.SetNetworkPort(peer.port());
    QString db;
    ASSERT_TRUE(MakeLogDatabasePath(kLabelId, db));
    jobstest::SqliteLockHolder holder(db, journalMode);
    ASSERT_TRUE(holder.Locked());
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows(8);
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);

    using Clock = std::chrono::steady_clock;
    int phase = 0, ticks = 0, ticksToFirstRefusal = -1, ticksAfterIt = -1;
    bool runningAtFirstRefusal = false;
    std::atomic<int64_t> cancelAt{0}; // steady-clock nanoseconds of the click on 取消
    int64_t stopMs = -1;
    QString endText;
    QStringList messages;
    std::thread stopper;
    QElapsedTimer overall;
    RunTimers timers(ticks);
    timers.OnPoll([&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
            const Rect r = dlg.FindControl(CQVRPreviewStandard::kCancel)->HostRect();
            const QPoint cancel =
                dlg.Host()->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
            XClick(dlg, CQVRPreviewStandard::kPrint);
            timers.heartbeat.start();
            overall.start();
            // Not on the window's thread: the click and the end of the lock come whatever
            // that thread is doing.
            stopper = std::thread([&cancelAt, cancel, pid = holder.pid()] {
                std::this_thread::sleep_for(std::chrono::seconds(3));
                cancelAt = Clock::now().time_since_epoch().count();
                testsupport::runProcess("xdotool", {"mousemove", QString::number(cancel.x()),
                                                    QString::number(cancel.y()), "click", "1"});
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                ::kill(static_cast<pid_t>(pid), SIGKILL);
            });
        } else if (phase == 1 && !ItemStates(dlg).empty()) {
            phase = 2;
            ticksToFirstRefusal = ticks;
            runningAtFirstRefusal = dlg.Running();
            ticks = 0;
        } else if (phase == 2 && !dlg.Running()) {
            phase = 3;
            ticksAfterIt = ticks;
            if (cancelAt > 0)
                stopMs = (Clock::now().time_since_epoch().count() - cancelAt) / 1000000;
            endText = dlg.StatusText();
            for (const PrintItemState& state : ItemStates(dlg))
                messages << state.message;
            CloseStopped(dlg);
        } else {
            EndIfStuck(dlg, phase, 3, overall, 30000);
        }
    });
    timers.Run(dlg);
    if (stopper.joinable())
        stopper.join();
    holder.Release();
    EXPECT_EQ(phase, 3);
    EXPECT_TRUE(runningAtFirstRefusal) << "the window waited for the whole run";
    EXPECT_GE(ticksToFirstRefusal, 20) << "the window stood still while the log was waited for";
    EXPECT_GE(ticksAfterIt, 10) << "the window stood still while pages were refused";
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, 2000);
    QThread::msleep(300);
    EXPECT_TRUE(peer.jobs().empty()) << "a label reached the printer after 取消";
    EXPECT_FALSE(messages.isEmpty());
    EXPECT_EQ(messages.count(QStringLiteral("打印日志不可用！")), messages.size())
        << messages.join('|').toStdString();
    EXPECT_EQ(endText,
              QStringLiteral("打印已停止！总计：%1 成功：0 失败：%1").arg(messages.size()));
    const auto rows = testsupport::runProcess("sqlite3", {db, "SELECT count(*) FROM b_LogDetail;"});
    EXPECT_EQ(rows.out.trimmed(), "0") << "no key is kept for a page that was not sent";
}

TEST(XvfbLockedLog, RefusedPagesKeepTheWindowAndTheStop) {
    if (testsupport::InXvfbChild()) {
        for (const char* mode : {"WAL", "DELETE"}) {
            SCOPED_TRACE(mode);
            LockedLog(QString::fromLatin1(mode));
        }
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("xdotool"));
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    const auto run = testsupport::RunSelfUnderXvfb("XvfbLockedLog.*");
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
}

TEST(XvfbStall, StalledSendsEndWhenThePersonClicks) {
    if (testsupport::InXvfbChild()) {
        {
            SCOPED_TRACE("TCP printer that never answers");
            SilentTcpPrinter();
        }
        {
            SCOPED_TRACE("proof print to a printer that never answers");
            ProofPrintClose();
        }
        {
            SCOPED_TRACE("spooler stopped with SIGSTOP");
            StoppedSpooler();
        }
        return;
    }
    ExpectXvfbChildPasses("XvfbStall.*");
}

} // namespace
