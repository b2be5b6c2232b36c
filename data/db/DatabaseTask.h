#pragma once

#include "data/db/Database.h"
#include "print/TaskThread.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vantrix {

// How a wait on the database ended.
enum class DbWaitEnd {
    Finished,          // the work ran to its end (its own failures are in its results)
    Stopped,           // the person stopped it
    LoginTimedOut,     // the login overran its limit
    StatementTimedOut, // the statements overran theirs
};

// One piece of database work on a thread of its own, with a connection of its own. The thread
// holds the task, so a waiter may let go of it at any time: the work then ends on its own,
// closes its connection and frees everything. The work must keep its results in state it
// shares with the waiter (never in a dialog or model), since it may outlive them.
//
// Limits, counted by the program whatever the driver does: logging in
// kLoginLimitMs; the statements, from the first until the last row read, kStatementLimitMs.
// A stop or an overrun cancels the statement call in progress (SQLCancel); a call that has not
// returned kAbandonAfterMs later, or a login (it has no cancel), is abandoned at once.
class DbTask : public std::enable_shared_from_this<DbTask> {
public:
    using Work = std::function<void(Connection&)>;

    static constexpr qint64 kLoginLimitMs = Connection::kLoginTimeoutSeconds * 1000;
    static constexpr qint64 kStatementLimitMs = Connection::kQueryTimeoutSeconds * 1000;
    static constexpr qint64 kAbandonAfterMs = 1000;
    // How often a waiter should call Poll().
    static constexpr int kPollMs = 25;

    static std::shared_ptr<DbTask> Start(Work work);

    // For the waiter, every kPollMs: `stop` is true once the person asked to stop. Gives how the
    // wait ended, or nothing while it goes on.
    std::optional<DbWaitEnd> Poll(bool stop);

    // A finished worker is waited for, thread-exit clean-up included; one that has not
    // finished is left to end on its own.
    ~DbTask();

private:
    DbTask() = default;
    void RequestCancel(qint64 now);

    Connection connection_;
    TaskThread worker_;
    std::atomic<bool> finished_{false};
    std::atomic<bool> noDriverCancel_{false};
    bool cancelRequested_ = false;
    qint64 cancelAt_ = 0;
    std::optional<DbWaitEnd> overrun_;
};

// Runs database work and gives how the wait ended. A dialog gives one that keeps its window
// live (DbWaitLine); the default waits on the calling thread.
using DbRunner = std::function<DbWaitEnd(const QString& activity, const DbTask::Work& work)>;

// Waits on the calling thread (no window): the limits hold, nothing stops it earlier.
DbWaitEnd WaitForDatabase(const QString& activity, const DbTask::Work& work);

// 测试连接: logs in and out through `runner`. False with `failure` set (the text to show) when
// the login failed or overran its limit; false with `failure` empty when the person stopped it.
bool TestDatabaseLogin(const DbRunner& runner, const QString& connectionString, QString& failure);

// True when the wait finished. Otherwise false, with `failure` empty when the person stopped it
// and the overrun's message when it overran its limit; `statementLead` says what failed when
// the statements overran.
bool DbWaitFinished(DbWaitEnd end, const QString& statementLead, QString& failure);

} // namespace vantrix
