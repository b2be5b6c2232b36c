/*
 * Builds the wait line that lets a dialog ask the spooler on another thread and have the person
 * stop the question. MakeSpoolerWaitLine reroutes the button box's rejected signal so that, during
 * a wait, it stops the wait instead of closing the dialog. AskSpooler starts a SpoolerTask and
 * lets the wait line poll it until it reports an end. AskInstalledPrinters builds on AskSpooler
 * and turns each answer other than Answered into an empty list, with a note text for most of them.
 * AskWhenFirstShown holds a question back until the dialog is on screen, so its wait line is
 * visible while the question runs.
 */
#include "jobs/SpoolerWait.h"

#include "data/DbWaitLine.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace vantrix {

DbWaitLine* MakeSpoolerWaitLine(QDialog* dialog, QDialogButtonBox* buttons) {
    auto* wait = new DbWaitLine(dialog, false);
    // The button with object name "2" stays clickable while the wait line runs, so it can stop the
    // wait; when no such button exists, nothing is kept enabled.
    if (auto* cancel = buttons->findChild<QPushButton*>(QStringLiteral("2")))
        wait->KeepEnabled(cancel);
    // The default rejected-to-reject connection must go, or a click would close the dialog even
    // while a wait is running.
    QObject::disconnect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog, wait] {
        // During a wait, rejecting only stops the wait and the dialog stays open; otherwise it
        // rejects as before.
        if (wait->Waiting())
            wait->Stop();
        else
            dialog->reject();
    });
    return wait;
}

SpoolerAnswer AskSpooler(DbWaitLine* wait, const QString& activity, SpoolerTask::Work work) {
    // Without a wait line, the work runs on the calling thread with a SendCancel that nothing
    // signals, so it cannot be stopped.
    if (!wait) {
        const SendCancel never;
        return work(never);
    }
    const std::shared_ptr<SpoolerTask> task = SpoolerTask::Start(std::move(work));
    // The answer keeps NoAnswer unless a poll reports an end before the wait returns.
    SpoolerAnswer answer = SpoolerAnswer::NoAnswer;
    // The stop flag from the wait line is passed into Poll; returning true once Poll gives a value
    // ends the wait.
    wait->WaitUntil(activity, [&](bool stop) {
        const std::optional<SpoolerAnswer> end = task->Poll(stop);
        if (end)
            answer = *end;
        return end.has_value();
    });
    return answer;
}

namespace {

// Hands the first Show event of the watched dialog to its question, then goes.
class FirstShow : public QObject {
public:
    FirstShow(QDialog* dialog, std::function<void()> ask) : QObject(dialog), ask_(std::move(ask)) {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, watched, std::move(ask_));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> ask_;
};

} // namespace

void AskWhenFirstShown(QDialog* dialog, std::function<void()> ask) {
    new FirstShow(dialog, std::move(ask));
}

QLabel* MakePrinterListNote(QWidget* parent) {
    auto* note = new QLabel(parent);
    note->setObjectName(QStringLiteral("printerListNote"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

QStringList AskInstalledPrinters(DbWaitLine* wait, QLabel* note) {
    // The note is hidden first, so a message from an earlier ask does not stay over a new result.
    note->hide();
    // The names live in shared state that the work's lambda owns, so a stopped work that outlives
    // this call still writes into valid memory.
    auto names = std::make_shared<QStringList>();
    const SpoolerAnswer answer = AskSpooler(
        wait, QStringLiteral("正在获取打印机列表..."),
        [names](const SendCancel& cancel) { return ListInstalledPrinters(*names, &cancel); });
    switch (answer) {
    case SpoolerAnswer::Answered:
        return *names;
    // NotFound gives an empty list and leaves the note hidden.
    case SpoolerAnswer::NotFound:
        break;
    case SpoolerAnswer::NoAnswer:
        note->setText(QStringLiteral("无法连接打印服务，未能获取打印机列表！"));
        note->show();
        break;
    case SpoolerAnswer::Refused:
        note->setText(QStringLiteral("打印服务要求用户名和密码，未能获取打印机列表！"));
        note->show();
        break;
    case SpoolerAnswer::Stopped:
        note->setText(QStringLiteral("已停止获取打印机列表。"));
        note->show();
        break;
    }
    return {};
}

} // namespace vantrix
