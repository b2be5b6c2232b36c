// Sends that stall on purpose, through the real windows on a real X server (Xvfb): a TCP
// printer that takes a label and never answers, and the test cupsd stopped with SIGSTOP in
// the middle of a run. While the send hangs a timer of the window's thread keeps firing, and
// a real click on 取消 (关闭 in the proof print) ends the wait within 2 s. The screen after the
// stop of the TCP run is saved as print_stalled_xvfb.png beside the test program.
#include "PrintDialogTestSupport.h"
#include "XvfbClicks.h"
#include "tests/common/TestSupport.h"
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
#include <csignal>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

std::string Rows(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? ",{\"name\":\"S" : "{\"name\":\"S") + std::to_string(100 + i) + "\"}";
    return json + "]";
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
    QTimer heartbeat;
    heartbeat.setInterval(50);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            if (unique)
                dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
            XClick(dlg, CQVRPreviewStandard::kPrint);
        } else if (phase == 1 && stalled()) {
            phase = 2;
            ticks = 0;
            heartbeat.start();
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
            const int last = dlg.list->ItemCount() - 1;
            for (int i = 0; i <= last; ++i) {
                const auto& states =
                    dlg.list->pages[static_cast<size_t>(i / dlg.list->copies)].itemStates;
                auto it = states.find(i % dlg.list->copies);
                if (it != states.end()) {
                    out.lastItemMessage = it->second.message;
                    out.lastItemState = it->second.state;
                }
            }
            if (!shot.isEmpty()) {
                EXPECT_EQ(testsupport::GrabXvfbScreen(shot).exitCode, 0);
            }
            if (afterStop)
                afterStop();
            QThread::msleep(static_cast<unsigned long>(QApplication::doubleClickInterval()) + 100);
            XClick(dlg, CQVRPreviewStandard::kCancel); // closes the dialog
        } else if (phase < 4 && clock.isValid() && clock.elapsed() > 20000) {
            ADD_FAILURE() << "stuck in phase " << phase;
            phase = 5;
            dlg.done(QDialog::Rejected);
        }
    });
    poll.start();
    dlg.exec();
    poll.stop();
    heartbeat.stop();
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
    EXPECT_EQ(s.lastItemState, -1);
}

void ProofPrintClose() {
    ProgramFolder folder;
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.mode = PrinterPeer::Mode::Silent;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    DPaper paper;
    paper.labelWidth = 5000;
    paper.labelHeight = 3000;
    paper.dpi = 203;
    paper.labelId = kLabelId;
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetId(1);
    text->text = QStringLiteral("样张");
    text->SetRect(Rect{200, 200, 3200, 1000});
    elements[1] = std::move(text);
    CPrintWizard dlg(1, QStringLiteral("样张"), paper, elements, {}, 1);

    int phase = 0, ticks = 0, ticksWhileStalled = 0;
    qint64 closeMs = -1;
    QElapsedTimer clock;
    QTimer heartbeat;
    heartbeat.setInterval(50);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    QTimer poll;
    poll.setInterval(10);
    auto* print = dlg.findChild<QPushButton*>("1");
    auto* close = dlg.findChild<QPushButton*>("2");
    ASSERT_TRUE(print && close);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (phase == 0 && dlg.isVisible() && dlg.windowHandle()->isExposed()) {
            phase = 1;
            XClickAt(print, print->rect().center());
        } else if (phase == 1 && !peer.jobs().empty()) {
            phase = 2;
            heartbeat.start();
            clock.start();
        } else if (phase == 2 && clock.elapsed() >= 1000) {
            phase = 3;
            ticksWhileStalled = ticks;
            clock.restart();
            XClickAt(close, close->rect().center());
        } else if (phase == 3 && !dlg.isVisible()) {
            phase = 4;
            closeMs = clock.elapsed();
        } else if (clock.isValid() && clock.elapsed() > 20000) {
            ADD_FAILURE() << "stuck in phase " << phase;
            phase = 5;
            dlg.done(QDialog::Rejected);
        }
    });
    poll.start();
    const int result = dlg.exec();
    // The close may end the modal run before the last poll saw it.
    if (phase == 3)
        closeMs = clock.elapsed();
    poll.stop();
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_GE(ticksWhileStalled, 10) << "the window thread went on while the printer kept still";
    EXPECT_GE(closeMs, 0);
    EXPECT_LT(closeMs, 2000);
    EXPECT_EQ(peer.jobs().size(), 1u);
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
