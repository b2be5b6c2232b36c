#pragma once

// Files that are no regular files, and large ones that take no room, for the readers of files
// a person names.

#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

// A file of `size` bytes that takes no room on the disk (a hole).
inline void WriteSparseFile(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_TRUE(file.resize(size));
}

// A FIFO at `path`. A reader that opens it waits for a writer for ever: from `patienceMs` on
// the watch opens the writing end and closes it again, which sets such a reader free with
// nothing to read, and notes that one waited.
class FifoWatch {
public:
    explicit FifoWatch(QString path, int patienceMs = 15000) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path_).constData(), 0600), 0) << path_.toStdString();
        watcher_ = std::thread([this, patienceMs] {
            std::unique_lock<std::mutex> lock(mutex_);
            int waitMs = patienceMs;
            while (!stop_.wait_for(lock, std::chrono::milliseconds(waitMs),
                                   [this] { return stopping_; })) {
                const int fd = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    waitedOn_ = true; // only a reader that has it open lets the writer in
                    ::close(fd);
                }
                waitMs = 100;
            }
        });
    }
    ~FifoWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        stop_.notify_all();
        watcher_.join();
    }
    const QString& path() const { return path_; }
    bool WaitedOn() const { return waitedOn_; }

private:
    QString path_;
    std::thread watcher_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::atomic<bool> waitedOn_{false};
};

} // namespace testsupport
