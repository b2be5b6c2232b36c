/*
 * Runs one print job at a time on a worker thread while the calling thread spins a nested Qt event
 * loop, so the window keeps repainting during a send. Run puts a Task in the Channel's single slot
 * and wakes the worker. The worker runs it through Execute under the context's lock, marks it done
 * and writes to an eventfd, whose QSocketNotifier quits the waiting loop. A stop or timeout
 * cancels the task, and a task that still does not end is abandoned with its worker, which
 * finishes alone on its own reference to the Channel.
 */
#include "jobs/PrintSender.h"

#include "print/ZLFContext.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <sys/eventfd.h>
#include <thread>
#include <unistd.h>

namespace vantrix {

// One job handed to the worker. The worker writes result, message and outcome before it sets done
// with release order, so the waiting thread may read them once it sees done with acquire order.
struct PrintSender::Task {
    Work work;
    SendCancel cancel;
    std::atomic<bool> done{false};
    int result = 0;
    QString message;
    SendOutcome outcome = SendOutcome::Unknown;
};

// Shared by the window's side and one worker thread, which outlives an abandoned sender.
struct PrintSender::Channel {
    std::mutex mutex;
    std::condition_variable wake;
    // Holds at most one task waiting to be taken; the worker moves it out, leaving the slot empty.
    std::shared_ptr<Task> next;
    bool quit = false;
    bool busy = false; // a task taken and not yet ended
    // The worker writes 1 here after each task, and the notifier's read resets the count. A failed
    // eventfd leaves -1, which makes Run start a fresh channel.
    int doneFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    ~Channel() {
        if (doneFd >= 0)
            ::close(doneFd);
    }
};

namespace {

void Execute(PrintSender::Work& work, SendCancel& cancel, int& result, QString& message,
             SendOutcome& outcome) {
    ZLFContext& context = ZLFContext::Instance();
    std::unique_lock<std::timed_mutex> hold(context.busy, std::defer_lock);
    // A send left by an earlier stop may still hold the context.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(PrintSender::kContextWaitMs);
    // Tries in 50 ms slices so a cancel is noticed within about 50 ms. Without a cancel, the wait
    // gives up after kContextWaitMs (60000 ms) and reports not sent.
    while (!hold.try_lock_for(std::chrono::milliseconds(50))) {
        if (cancel.Cancelled() || std::chrono::steady_clock::now() > until) {
            result = -1;
            message = QStringLiteral("打印失败：上一张标签仍在发送！");
            outcome = SendOutcome::NotSent;
            return;
        }
    }
    // The context's cancel points at this task's token only while the work runs. Result, message
    // and outcome are copied out while the lock is still held, before another send can overwrite
    // them.
    context.cancel = &cancel;
    work(context);
    context.cancel = nullptr;
    result = context.result;
    message = context.message;
    outcome = context.outcome;
}

} // namespace

PrintSender::PrintSender() = default;

PrintSender::~PrintSender() {
    endWorker();
}

void PrintSender::endWorker() {
    if (!channel_)
        return;
    bool busy = false;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->quit = true;
        // Counts a task queued but not yet taken as well as one running.
        busy = channel_->busy || channel_->next;
        channel_->wake.notify_all();
    }
    // An idle worker is joined: a detached one would run Qt's per-thread clean-up whenever it
    // got to it, even while the program's exit unloads the libraries that clean-up runs in.
    if (busy)
        worker_.detach();
    else
        worker_.join();
    // The worker keeps its own copy of the channel, so dropping ours leaves the mutex and eventfd
    // alive for a detached worker.
    notifier_.reset();
    channel_.reset();
}

void PrintSender::startWorker() {
    endWorker();
    channel_ = std::make_shared<Channel>();
    worker_ = std::thread([channel = channel_] {
        for (;;) {
            std::shared_ptr<Task> task;
            {
                std::unique_lock lock(channel->mutex);
                // Wakes for a queued task or for quit. A queued task is taken even when quit is
                // set; quit with nothing queued ends the thread.
                channel->wake.wait(lock, [&] { return channel->quit || channel->next; });
                if (!channel->next)
                    return;
                task = std::move(channel->next);
                channel->busy = true;
            }
            Execute(task->work, task->cancel, task->result, task->message, task->outcome);
            task->work = nullptr;
            bool quit = false;
            {
                // Idle before the wait hears of the end, so a sender ended after it joins.
                std::lock_guard lock(channel->mutex);
                channel->busy = false;
                quit = channel->quit;
            }
            // Done is set after busy is cleared and the results are written; the eventfd write
            // then wakes the window's thread.
            task->done.store(true, std::memory_order_release);
            const uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(channel->doneFd, &one, sizeof one);
            if (quit)
                return;
        }
    });
    notifier_ = std::make_unique<QSocketNotifier>(channel_->doneFd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] {
        uint64_t count = 0;
        [[maybe_unused]] const ssize_t n = ::read(channel_->doneFd, &count, sizeof count);
        if (loop_)
            loop_->quit();
    });
}

void PrintSender::abandonWorker() {
    // The worker ends on its own once its call returns; a new one serves the next send.
    notifier_.reset();
    {
        std::lock_guard lock(channel_->mutex);
        channel_->quit = true;
        channel_->wake.notify_all();
    }
    worker_.detach();
    channel_.reset();
}

PrintSender::Wait PrintSender::Run(Work work, int limitMs) {
    // Starts a worker on first use, after an abandon, or when the eventfd could not be made.
    if (!channel_ || channel_->doneFd < 0)
        startWorker();
    auto task = std::make_shared<Task>();
    task->work = std::move(work);
    {
        std::lock_guard lock(channel_->mutex);
        channel_->next = task;
        channel_->wake.notify_all();
    }
    QEventLoop loop;
    loop_ = &loop;
    stopAsked_ = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Runs the nested loop for at most ms; the notifier, Stop or the timer ends it sooner. A done
    // task or a spent budget returns at once.
    auto waitFor = [&](qint64 ms) {
        if (task->done.load(std::memory_order_acquire) || ms <= 0)
            return;
        timer.start(static_cast<int>(std::min<qint64>(ms, INT32_MAX)));
        loop.exec();
        timer.stop();
    };

    Wait how = Wait::Done;
    QElapsedTimer clock;
    clock.start();
    while (!task->done.load(std::memory_order_acquire)) {
        if (stopAsked_) {
            how = Wait::Stopped;
            break;
        }
        // The time left is recomputed on each pass: limitMs 180000 with 2000 ms elapsed starts a
        // 178000 ms timer.
        const qint64 left = limitMs - clock.elapsed();
        if (left <= 0) {
            how = Wait::TimedOut;
            break;
        }
        waitFor(left);
    }
    // After a stop, the work gets up to kStopGraceMs to end by itself; a timeout goes straight to
    // the cancel. A stop therefore ends the wait at most 500 + 300 = 800 ms later.
    if (how == Wait::Stopped) {
        QElapsedTimer grace;
        grace.start();
        while (!task->done.load(std::memory_order_acquire) && grace.elapsed() < kStopGraceMs)
            waitFor(kStopGraceMs - grace.elapsed());
    }
    if (!task->done.load(std::memory_order_acquire)) {
        task->cancel.Cancel();
        QElapsedTimer after;
        after.start();
        while (!task->done.load(std::memory_order_acquire) && after.elapsed() < kCancelWaitMs)
            waitFor(kCancelWaitMs - after.elapsed());
    }
    loop_ = nullptr;
    // A task that ended during the grace or cancel wait reports Done, even when how was Stopped or
    // TimedOut.
    if (task->done.load(std::memory_order_acquire)) {
        result_ = task->result;
        message_ = task->message;
        outcome_ = task->outcome;
        return Wait::Done;
    }
    // The worker may stay inside a call that never returns, so it is detached and the next Run
    // starts another.
    abandonWorker();
    result_ = -1;
    message_.clear();
    // Cancelled before its first byte, the work can no longer send one.
    outcome_ = task->cancel.OutputBegun() ? SendOutcome::Unknown : SendOutcome::NotSent;
    return how;
}

// For a reason R, the text is R followed by 结果未知, or by 结果未知，已记入打印日志 when kept.
QString UnknownOutcomeText(const QString& reason, bool kept) {
    return reason +
           (kept ? QStringLiteral("结果未知，已记入打印日志") : QStringLiteral("结果未知"));
}

void PrintSender::Stop() {
    // The flag is cleared at the start of each Run, so a Stop with no Run waiting has no later
    // effect.
    stopAsked_ = true;
    if (loop_)
        loop_->quit();
}

} // namespace vantrix
