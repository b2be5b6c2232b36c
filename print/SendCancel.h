#pragma once

#include <atomic>

namespace vantrix {

// What became of a page sent to a port: printed, certainly not printed (nothing reached the
// printer, or the printer refused it), or not known (bytes went out and no answer came).
enum class SendOutcome { Printed, NotSent, Unknown };

// Lets another thread stop a send in progress. The ports wait on the token's descriptor
// beside their own, so a cancel wakes a blocked connect, write or reply wait at once.
class SendCancel {
public:
    SendCancel();
    ~SendCancel();
    SendCancel(const SendCancel&) = delete;
    SendCancel& operator=(const SendCancel&) = delete;

    void Cancel();
    bool Cancelled() const { return (state_.load(std::memory_order_acquire) & kCancelled) != 0; }
    // Readable once Cancel has been called; -1 if the descriptor could not be made (then
    // the waits still end at their next slice).
    int WakeFd() const { return fd_; }
    // The flag libcups looks at while it connects: non-zero once cancelled.
    int* ConnectFlag() const { return &connectFlag_; }

    // Called by the sending side just before its first byte leaves for the printer: false
    // when the send was cancelled before, and then no byte may leave. So once cancelled, a
    // send for which OutputBegun() is false never prints, even if its thread goes on.
    bool BeginOutput() const;
    bool OutputBegun() const { return (state_.load(std::memory_order_acquire) & kOutput) != 0; }

private:
    static constexpr int kCancelled = 1;
    static constexpr int kOutput = 2;
    mutable std::atomic<int> state_{0};
    mutable int connectFlag_ = 0;
    int fd_ = -1;
};

} // namespace vantrix
