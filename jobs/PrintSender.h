#pragma once

#include "print/SendCancel.h"

#include <QString>
#include <functional>
#include <memory>
#include <thread>

class QEventLoop;
class QSocketNotifier;

namespace vantrix {

class ZLFContext;

// Runs the print context's work (loading a label, sending a page) on a worker thread while
// the window's thread waits in an event loop: the window repaints and takes clicks, and a
// stop asked for during a send ends the wait within a second.
class PrintSender {
public:
    // The work gets the context held for it alone, with its cancel token set. It runs after
    // Run may have returned, so it must own what it uses.
    using Work = std::function<void(ZLFContext&)>;
    enum class Wait { Done, Stopped, TimedOut };

    // A send gets this long to end by itself after a stop, then it is cancelled and the wait
    // ends at the latest kCancelWaitMs later, whatever the worker does.
    static constexpr int kStopGraceMs = 500;
    static constexpr int kCancelWaitMs = 300;
    // The longest wait for the context while an abandoned send still holds it.
    static constexpr int kContextWaitMs = 60000;

    PrintSender();
    // Ends the worker and waits for it, thread-exit clean-up included, unless a send left to
    // end on its own still holds it.
    ~PrintSender();
    PrintSender(const PrintSender&) = delete;
    PrintSender& operator=(const PrintSender&) = delete;

    // Runs `work` and waits for it at most `limitMs`. Done: the work ended, its result,
    // message and outcome are those of the context after it. Stopped or TimedOut: the work
    // is cancelled and, if it has not ended, left to end on its own; the outcome is then
    // Unknown once a byte may have left, else NotSent.
    Wait Run(Work work, int limitMs);
    // Asks the waiting Run to stop; nothing when none waits.
    void Stop();
    bool Waiting() const { return loop_ != nullptr; }

    int result() const { return result_; }
    const QString& message() const { return message_; }
    SendOutcome outcome() const { return outcome_; }

private:
    struct Task;
    struct Channel;
    void startWorker();
    void endWorker();
    void abandonWorker();

    std::shared_ptr<Channel> channel_;
    std::thread worker_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QEventLoop* loop_ = nullptr;
    bool stopAsked_ = false;
    int result_ = 0;
    QString message_;
    SendOutcome outcome_ = SendOutcome::Printed;
};

// The text of a send whose outcome is not known: the reason, then that the result is unknown
// and, when `kept`, that its key stays in the print log.
QString UnknownOutcomeText(const QString& reason, bool kept = false);

} // namespace vantrix
