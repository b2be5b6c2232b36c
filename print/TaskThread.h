#pragma once

#include <thread>

namespace vantrix {

// The thread of a task that holds the task itself, so the thread may end it. A thread whose
// work has finished is waited for, its thread-exit clean-up (libcups', a driver's, Qt's)
// included, so none of that runs while the program exits; one still in its work is left to
// end on its own.
class TaskThread {
public:
    TaskThread() = default;
    TaskThread(const TaskThread&) = delete;
    TaskThread& operator=(const TaskThread&) = delete;

    void Start(std::thread thread) { thread_ = std::move(thread); }
    // Once the work has finished: the thread only returns.
    void JoinFinished() {
        if (thread_.joinable())
            thread_.join();
    }
    // At the task's end, which may come on the thread itself.
    void End(bool finished) {
        if (!thread_.joinable())
            return;
        if (finished && thread_.get_id() != std::this_thread::get_id())
            thread_.join();
        else
            thread_.detach();
    }

private:
    std::thread thread_;
};

} // namespace vantrix
