#pragma once

// Per-thread data whose clean-up at thread exit takes a while, as Qt's, libcups' or a
// driver's may: a worker that marks it ends 200 ms after its work returns. A waiter that
// has truly waited for its worker sees Ended() at once.
#include <atomic>
#include <chrono>
#include <thread>

namespace slowexit {

inline std::atomic<bool> ended{false};

struct PerThread {
    bool marked = false;
    ~PerThread() {
        if (!marked)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ended = true;
    }
};
inline thread_local PerThread perThread;

// Called on the worker: its exit now takes the slow clean-up.
inline void MarkThisThread() {
    ended = false;
    perThread.marked = true;
}
inline bool Ended() {
    return ended.load();
}

} // namespace slowexit
