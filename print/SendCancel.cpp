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
    if (cancelled_.exchange(true, std::memory_order_acq_rel))
        return;
    if (fd_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

} // namespace vantrix
