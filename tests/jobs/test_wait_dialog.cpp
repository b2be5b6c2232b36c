#include "jobs/LoadingDlg.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vantrix;

namespace {

int Instant(void* param) {
    static_cast<HttpPayload*>(param)->value = 42;
    return 0;
}

// Receives reports on the UI thread.
struct Receiver : QObject {
    QStringList seen;
    QThread* thread = nullptr;
};

struct ReportParam {
    Receiver* receiver;
    HttpPayload* payload;
};

int Reporting(void* param) {
    auto* p = static_cast<ReportParam*>(param);
    // Data on the worker's stack, valid only while the report runs.
    char stackText[32] = "reply from the worker";
    HttpPayload reply;
    reply.value = 200;
    reply.bytes = QByteArray("body");
    ReportToUiThread(p->receiver, [&] {
        p->receiver->thread = QThread::currentThread();
        p->receiver->seen << QString::fromLatin1(stackText) << QString::number(reply.value)
                          << QString::fromLatin1(reply.bytes);
    });
    p->payload->text = QStringLiteral("done");
    return 0;
}

// A task that runs until the test lets it go.
struct Gate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::atomic<bool> started{false};
    HttpPayload* payload = nullptr;
};

int Gated(void* param) {
    auto* g = static_cast<Gate*>(param);
    g->started = true;
    std::unique_lock lock(g->m);
    g->cv.wait(lock, [g] { return g->open; });
    g->payload->bytes.append("still valid"); // the caller's payload is still alive
    return 0;
}

} // namespace

TEST(WaitDialog, InstantTaskClosesAcceptedOnTheFirstTick) {
    HttpPayload payload;
    CLoadingDlg dlg(&Instant, &payload, QStringLiteral("正在同步云端..."));
    EXPECT_EQ(dlg.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_FALSE(dlg.workerRunning());
    EXPECT_EQ(payload.value, 42);
    EXPECT_EQ(dlg.frameCount(), 12);
    EXPECT_EQ(dlg.frameIndex(), 1); // one tick
}

TEST(WaitDialog, BlockingReportCarriesStackDataWithoutDeadlock) {
    HttpPayload payload;
    Receiver receiver;
    ReportParam param{&receiver, &payload};
    CLoadingDlg dlg(&Reporting, &param, QStringLiteral("正在上传..."));
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(receiver.seen, (QStringList{"reply from the worker", "200", "body"}));
    EXPECT_EQ(receiver.thread, QThread::currentThread());
    EXPECT_EQ(payload.text, "done");
}

TEST(WaitDialog, EscapeWhileRunningIsIgnoredAndThePayloadStaysValid) {
    auto payload = std::make_unique<HttpPayload>();
    Gate gate;
    gate.payload = payload.get();
    CLoadingDlg dlg(&Gated, &gate, QStringLiteral("正在同步云端..."));
    int escapes = 0;
    bool visibleAfterEscape = false;
    QTimer press;
    press.setInterval(50);
    QObject::connect(&press, &QTimer::timeout, [&] {
        if (!gate.started)
            return;
        if (escapes < 3) {
            QTest::keyClick(&dlg, Qt::Key_Escape);
            dlg.close();
            ++escapes;
            visibleAfterEscape = dlg.isVisible();
            return;
        }
        press.stop();
        {
            std::lock_guard lock(gate.m);
            gate.open = true;
        }
        gate.cv.notify_all();
    });
    press.start();
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_EQ(escapes, 3);
    EXPECT_EQ(payload->bytes, "still valid");
    payload.reset(); // only now may the caller free it
}

TEST(WaitDialog, NoTaskSaysSoAndEscapeCloses) {
    testsupport::ScriptedPrompt prompt;
    CLoadingDlg dlg(nullptr, nullptr, QStringLiteral("正在同步云端..."));
    QTimer::singleShot(200, &dlg, [&] { QTest::keyClick(&dlg, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    EXPECT_EQ(prompt.messages, QStringList{"任务不能为空！"});
}

TEST(WaitDialog, Screenshot) {
    Gate gate;
    HttpPayload payload;
    gate.payload = &payload;
    CLoadingDlg dlg(&Gated, &gate, QStringLiteral("正在同步云端..."));
    QTimer::singleShot(350, &dlg, [&] {
        screenshot::Save(&dlg, "wait_dialog");
        {
            std::lock_guard lock(gate.m);
            gate.open = true;
        }
        gate.cv.notify_all();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
}
