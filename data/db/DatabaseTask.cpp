/*
 * Runs one piece of database work on a thread of its own and lets a waiter poll it against the
 * program's login and statement limits. Start gives the work the task's own Connection. The
 * thread's lambda holds the shared task, so the task lives until the work ends even when every
 * waiter has let go. Poll reads the connection's phase and when it began, and turns an overrun or
 * a stop into one cancel request. It then reports an end once the worker finished, the driver
 * refused the cancel, or kAbandonAfterMs passed. WaitForDatabase and TestDatabaseLogin drive that
 * loop, and DbWaitFinished turns its end into the text to show.
 */
#include "data/db/DatabaseTask.h"

#include <chrono>
#include <thread>

namespace vantrix {

namespace {

// Milliseconds of the steady clock, the kind of clock CurrentPhase stamps its phases with, so now
// minus since is an elapsed time that a change of the wall clock cannot move.
qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::shared_ptr<DbTask> DbTask::Start(Work work) {
    std::shared_ptr<DbTask> task(new DbTask);
    // Never waited for before it finishes: leaving the program never waits for a call the
    // driver does not give back.
    task->worker_.Start(std::thread([task, work = std::move(work)] {
        work(task->connection_);
        task->connection_.Close();
        // Set only after Close has returned, so a poll that sees it knows the work has returned
        // and the connection is closed.
        task->finished_.store(true);
    }));
    return task;
}

DbTask::~DbTask() {
    worker_.End(finished_.load());
}

void DbTask::RequestCancel(qint64 now) {
    // Reached only while cancelRequested_ is false, so it runs once per task. From then on Poll no
    // longer checks limits and counts kAbandonAfterMs from cancelAt_.
    cancelRequested_ = true;
    cancelAt_ = now;
    // SQLCancel may itself wait on the driver: never on the waiter's thread.
    std::thread([task = shared_from_this()] {
        // Cancel gives false during a login or between statement calls. Nothing will then cut the
        // worker short, so the next Poll ends the wait at once.
        if (!task->connection_.Cancel())
            task->noDriverCancel_.store(true);
    }).detach();
}

std::optional<DbWaitEnd> DbTask::Poll(bool stop) {
    const qint64 now = NowMs();
    if (finished_.load()) {
        worker_.JoinFinished();
        // After any cancel request the end is the overrun, or Stopped, even when the work then ran
        // to its end. Only a run nobody cut short counts as Finished.
        return !cancelRequested_ ? DbWaitEnd::Finished : overrun_.value_or(DbWaitEnd::Stopped);
    }
    if (!cancelRequested_) {
        qint64 since = 0;
        const Connection::Phase phase = connection_.CurrentPhase(since);
        // Example: a statement phase stamped at 1000 ms and polled at 31000 ms has run 30000 ms,
        // which reaches kStatementLimitMs, so the end becomes StatementTimedOut and a cancel is
        // sent. Idle gives -1, which no elapsed time reaches.
        const qint64 limit = phase == Connection::Phase::Login       ? kLoginLimitMs
                             : phase == Connection::Phase::Statement ? kStatementLimitMs
                                                                     : -1;
        if (limit >= 0 && now - since >= limit) {
            overrun_ = phase == Connection::Phase::Login ? DbWaitEnd::LoginTimedOut
                                                         : DbWaitEnd::StatementTimedOut;
            RequestCancel(now);
        } else if (stop) {
            RequestCancel(now);
        }
        return std::nullopt;
    }
    // With a cancel sent at 5000 ms, the first poll at or after 6000 ms gives up on the worker,
    // which goes on alone, holding the task.
    if (noDriverCancel_.load() || now - cancelAt_ >= kAbandonAfterMs)
        return overrun_.value_or(DbWaitEnd::Stopped);
    return std::nullopt;
}

DbWaitEnd WaitForDatabase(const QString&, const DbTask::Work& work) {
    const std::shared_ptr<DbTask> task = DbTask::Start(work);
    for (;;) {
        if (const std::optional<DbWaitEnd> end = task->Poll(false))
            return *end;
        std::this_thread::sleep_for(std::chrono::milliseconds(DbTask::kPollMs));
    }
}

bool TestDatabaseLogin(const DbRunner& runner, const QString& connectionString, QString& failure) {
    failure.clear();
    auto error = std::make_shared<QString>();
    // Once a wait is abandoned the work may outlive this call, so it writes into shared state
    // rather than into a local of this frame.
    const DbWaitEnd end = runner(QStringLiteral("正在连接数据库..."),
                                 [error, connectionString](Connection& connection) {
                                     if (!connection.Open(connectionString))
                                         *error = connection.Error();
                                 });
    // A stop or an overrun decides the answer before the work's own error, which is read only when
    // the work finished.
    if (!DbWaitFinished(end, QString(), failure))
        return false;
    if (error->isEmpty())
        return true;
    failure = DatabaseErrorText(QStringLiteral("连接数据库失败："), *error);
    return false;
}

bool DbWaitFinished(DbWaitEnd end, const QString& statementLead, QString& failure) {
    switch (end) {
    case DbWaitEnd::Finished:
        return true;
    case DbWaitEnd::Stopped:
        failure.clear();
        return false;
    case DbWaitEnd::LoginTimedOut:
        failure = QStringLiteral("连接数据库失败：\n数据库 %1 秒内没有完成登录，已停止等待。")
                      .arg(Connection::kLoginTimeoutSeconds);
        return false;
    case DbWaitEnd::StatementTimedOut:
        break;
    }
    failure = statementLead + QStringLiteral("\n语句 %1 秒内没有完成，已停止等待。")
                                  .arg(Connection::kQueryTimeoutSeconds);
    return false;
}

} // namespace vantrix
