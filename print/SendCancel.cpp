#include "print/SendCancel.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vantrix {

SendCancel::SendCancel() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SendCancel::~SendCancel() {
    if (fd_ >= 0)
        ::close(fd_);
}

void SendCancel::Cancel() {
    if (state_.fetch_or(kCancelled, std::memory_order_acq_rel) & kCancelled)
        return;
    std::atomic_ref<int>(connectFlag_).store(1, std::memory_order_release);
    if (fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

bool SendCancel::BeginOutput() const {
    int state = state_.load(std::memory_order_acquire);
    while (!(state & kCancelled)) {
        if (state & kOutput ||
            state_.compare_exchange_weak(state, state | kOutput, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

} // namespace vantrix
