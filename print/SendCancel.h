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
    bool Cancelled() const { return cancelled_.load(std::memory_order_acquire); }
    // Readable once Cancel has been called; -1 if the descriptor could not be made (then
    // the waits still end at their next slice).
    int WakeFd() const { return fd_; }

private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1;
};

} // namespace vantrix
