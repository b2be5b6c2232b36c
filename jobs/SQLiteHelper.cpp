/*
 * Keeps print logs in SQLite files, one per label. Each file is named by the upper-cased label id,
 * sits in the logs folder and holds one b_LogDetail table of time, UTC time text, key and data.
 * Two access paths share these files. SQLiteHelper objects are cached once per path in a
 * process-wide map; each of their calls opens a connection, works and closes it under the helper's
 * lock. PrintLogRun instead holds one connection and two prepared statements for a whole print
 * run, switches the file to write-ahead logging, and lets a caller-supplied wait decide whether to
 * give up on a locked file. Free functions build log paths, remove or clear a log, and wrap the
 * helper for a single lookup or write.
 */
#include "jobs/SQLiteHelper.h"

#include "model/DataFolders.h"
#include "model/Encoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sqlite3.h>

namespace vantrix {

// FTime holds seconds since the epoch from time(nullptr); FTimeStr holds the same moment as UTC
// text.
const QString kPrintLogCreateTable =
    QStringLiteral("CREATE TABLE b_LogDetail (FID INTEGER PRIMARY KEY AUTOINCREMENT, FTime "
                   "INTEGER, FTimeStr TEXT, FKey TEXT, FData TEXT)");

namespace {

constexpr char kLogTable[] = "b_LogDetail";

SQLiteHelper::SQLiteHelperManager& Manager() {
    // A function-local static, made on first use; no entry is removed from its map in this file.
    static SQLiteHelper::SQLiteHelperManager manager;
    return manager;
}

// Finalises a prepared statement on every way out.
class Statement {
public:
    Statement() = default;
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int Prepare(sqlite3* db, const char* sql) {
        // A length of -1 makes SQLite read the SQL up to its terminator.
        return sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    }
    // A null or empty text binds an empty text, never NULL.
    int BindText(int index, const char* text, int length) {
        if (!text || length < 1)
            return sqlite3_bind_text(statement_, index, "", 0, SQLITE_STATIC);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away right
        // after binding. The static empty literal needs no copy.
        return sqlite3_bind_text(statement_, index, text, length, SQLITE_TRANSIENT);
    }
    int BindInt64(int index, int64_t value) { return sqlite3_bind_int64(statement_, index, value); }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Closes the helper's connection on every way out of an operation.
class OpenConnection {
public:
    // The helper's Open closes any earlier connection first. The destructor closes only a
    // connection that this object opened.
    explicit OpenConnection(SQLiteHelper& helper) : helper_(helper), open_(helper.Open()) {}
    ~OpenConnection() {
        if (open_)
            helper_.Close();
    }
    OpenConnection(const OpenConnection&) = delete;
    OpenConnection& operator=(const OpenConnection&) = delete;
    explicit operator bool() const { return open_; }

private:
    SQLiteHelper& helper_;
    bool open_;
};

QString ColumnText(sqlite3_stmt* statement, int column) {
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    // The byte count is read after the text, so it is the length of the UTF-8 form. A NULL column
    // gives an empty string.
    const int bytes = sqlite3_column_bytes(statement, column);
    QString out;
    if (text)
        Utf8ToWide(text, bytes, out);
    return out;
}

// Local midnight of the calendar day of `moment`, `dayOffset` days later. Daylight saving
// is left to mktime, so summer days start at their own midnight.
int64_t LocalMidnight(int64_t moment, int dayOffset) {
    const time_t t = static_cast<time_t>(moment);
    struct tm local = {};
    // If localtime fails, the moment is returned unchanged.
    if (!localtime_r(&t, &local))
        return moment;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // tm_mday may pass the end of the month; mktime normalises it. For example, day 31 plus 1
    // becomes the 1st of the next month.
    local.tm_mday += dayOffset;
    local.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&local));
}

} // namespace

bool MakeLogDatabasePath(const QString& labelId, QString& path) {
    // The path is cleared first so that a false result never leaves an old path behind.
    // Upper-casing makes ids that differ only in case share one file.
    path.clear();
    const QString name = labelId.toUpper();
    if (!IsGuidText(name))
        return false;
    const QString folder = GetLogsDir();
    const QFileInfo info(folder);
    if (info.exists()) {
        if (!info.isDir())
            return false;
    } else if (!QDir().mkdir(folder)) {
        return false;
    }
    path = folder + QLatin1Char('/') + name + QStringLiteral(".db");
    return true;
}

bool RemoveLogDatabase(const QString& path) {
    // A write-ahead file left by a killed run must not be replayed into a new log.
    bool gone = true;
    // All three files are tried even after one of them fails. The result is true only when each
    // file was absent or was removed.
    for (const QString& file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")})
        if (QFile::exists(file) && !QFile::remove(file))
            gone = false;
    return gone;
}

bool ClearPrintLog(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    sqlite3* db = nullptr;
    // Only an existing file is opened, and without CREATE, so clearing never creates a log. BEGIN
    // IMMEDIATE takes the write lock before deleting, waiting up to kPrintLogBusyMs for it.
    int rc = sqlite3_open_v2(WideStringToUtf8(path).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, kPrintLogBusyMs);
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM b_LogDetail; COMMIT;", nullptr, nullptr,
                          nullptr);
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Called even when the open failed, because SQLite may still hand back a connection; a null
    // handle is accepted.
    sqlite3_close_v2(db);
    return rc == SQLITE_OK;
}

SQLiteHelper::SQLiteHelper(const QString& path) : path_(path), pathUtf8_(WideStringToUtf8(path)) {}

SQLiteHelper::~SQLiteHelper() {
    Close();
}

SQLiteHelper* SQLiteHelper::GetHelper(const QString& path) {
    // An empty name would make SQLite open a private temporary database.
    if (path.isEmpty())
        return nullptr;
    // The map is keyed by the exact path string. The returned pointer stays valid as long as the
    // map keeps its entry.
    auto& helpers = Manager().helpers;
    auto it = helpers.find(path);
    if (it == helpers.end())
        it = helpers.emplace(path, std::unique_ptr<SQLiteHelper>(new SQLiteHelper(path))).first;
    // Also for a known file: it may have been deleted, or left without its table by an
    // interrupted creation.
    it->second->EnsureTable(kPrintLogCreateTable);
    // The pointer is returned whether or not the table could be made; a missing table shows up
    // later as a failed operation.
    return it->second.get();
}

bool SQLiteHelper::Open() {
    // The locks nest on one thread: EnsureTable, TableExists and Open each take lock_. Closing
    // first means at most one connection is open.
    std::lock_guard guard(lock_);
    Close();
    lastResult_ = sqlite3_open_v2(pathUtf8_.c_str(), &connection_,
                                  SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (lastResult_ != SQLITE_OK) {
        lastError_ = QStringLiteral("Open database %1 failed.").arg(path_);
        // On failure lastResult_ keeps the code, and any handle SQLite returned is closed.
        Close();
        return false;
    }
    return true;
}

void SQLiteHelper::Close() {
    std::lock_guard guard(lock_);
    if (connection_) {
        sqlite3_close_v2(connection_);
        connection_ = nullptr;
    }
}

void SQLiteHelper::SetSqliteError(int code) {
    lastResult_ = code;
    // With a connection, its latest message is used; without one, the generic text for the code.
    lastError_ = connection_ ? Utf8PtrToWide(sqlite3_errmsg(connection_))
                             : Utf8PtrToWide(sqlite3_errstr(code));
}

bool SQLiteHelper::TableExists() {
    std::lock_guard guard(lock_);
    OpenConnection open(*this);
    if (!open)
        return false;
    Statement statement;
    // count(type) always yields exactly one row, so any result other than SQLITE_ROW is an error.
    int rc = statement.Prepare(
        connection_, "SELECT count(type) FROM sqlite_master WHERE type = 'table' and name = ?");
    if (rc == SQLITE_OK)
        rc = statement.BindText(1, kLogTable, sizeof(kLogTable) - 1);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement.get());
    if (rc != SQLITE_ROW) {
        SetSqliteError(rc);
        return false;
    }
    lastResult_ = SQLITE_OK;
    return sqlite3_column_int64(statement.get(), 0) > 0;
}

bool SQLiteHelper::Execute(const QString& sql) {
    std::lock_guard guard(lock_);
    OpenConnection open(*this);
    if (!open)
        return false;
    char* error = nullptr;
    lastResult_ =
        sqlite3_exec(connection_, WideStringToUtf8(sql).c_str(), nullptr, nullptr, &error);
    // Error text is stored only when SQLite produced one, so a failure without text leaves an
    // older message in lastError_.
    if (error) {
        lastError_ = Utf8PtrToWide(error);
        sqlite3_free(error);
    }
    return lastResult_ == SQLITE_OK;
}

bool SQLiteHelper::EnsureTable(const QString& sql) {
    std::lock_guard guard(lock_);
    // The creation SQL runs only when the table is not found; a failed check also leads to running
    // it.
    return TableExists() || Execute(sql);
}

bool SQLiteHelper::InsertLog(const char* key, int keyLength, const char* data, int dataLength) {
    std::lock_guard guard(lock_);
    // Empty data is refused before any connection is opened. A null or empty key is stored as
    // empty text by BindText.
    if (!data || dataLength < 1) {
        lastError_ = QStringLiteral("No data to log.");
        return false;
    }
    OpenConnection open(*this);
    if (!open)
        return false;
    const int64_t now = static_cast<int64_t>(time(nullptr));
    const time_t nowT = static_cast<time_t>(now);
    struct tm utc = {};
    gmtime_r(&nowT, &utc);
    char timeText[64];
    // The text is the UTC year, month, day, hours, minutes and seconds, with every field but the
    // year in two digits.
    std::snprintf(timeText, sizeof timeText, "%d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);

    Statement statement;
    int rc = statement.Prepare(
        connection_, "insert into b_LogDetail (FTime,FTimeStr,FKey,FData) values (?,?,?,?)");
    if (rc == SQLITE_OK)
        rc = statement.BindInt64(1, now);
    if (rc == SQLITE_OK)
        rc = statement.BindText(2, timeText, static_cast<int>(std::strlen(timeText)));
    if (rc == SQLITE_OK)
        rc = statement.BindText(3, key, keyLength);
    if (rc == SQLITE_OK)
        rc = statement.BindText(4, data, dataLength);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement.get());
    // An insert step succeeds only with SQLITE_DONE.
    if (rc != SQLITE_DONE) {
        SetSqliteError(rc);
        return false;
    }
    lastResult_ = rc;
    return true;
}

KeyLookup SQLiteHelper::IsKeyLogged(const char* key, int length) {
    std::lock_guard guard(lock_);
    OpenConnection open(*this);
    if (!open)
        return KeyLookup::Failed;
    Statement statement;
    int rc = statement.Prepare(connection_, "select FID from b_LogDetail where FKey=? limit 1");
    if (rc == SQLITE_OK)
        rc = statement.BindText(1, key, length);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(statement.get());
    // ROW means at least one row has exactly this key, and DONE means none does. Any other code
    // gives Failed with the error kept.
    if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
        lastResult_ = rc;
        return rc == SQLITE_ROW ? KeyLookup::Found : KeyLookup::NotFound;
    }
    SetSqliteError(rc);
    return KeyLookup::Failed;
}

bool SQLiteHelper::QueryLogs(int filter, const QString& text, int64_t from, int64_t to,
                             PrintLogArray* rows) {
    std::lock_guard guard(lock_);
    if (!rows)
        return false;
    // from and to are widened to whole local days: from the midnight starting from's day up to the
    // midnight after to's day, the end excluded. For example, from and to in the same day give
    // that day's 24 hours, or 23 or 25 on a daylight-saving switch.
    tzset(); // the local zone may have changed since the last call
    const int64_t start = LocalMidnight(from, 0);
    const int64_t end = LocalMidnight(to, 1);

    OpenConnection open(*this);
    if (!open)
        return false;
    rows->Clear();
    const char* sql;
    // Any filter other than kFilterByData searches keys. The text is matched with LIKE as %text%,
    // so any % or _ it contains acts as a wildcard.
    if (text.isEmpty())
        sql = "select FTime,FTimeStr,FKey,FData from b_LogDetail where FTime>=? and FTime<?";
    else if (filter == kFilterByData)
        sql = "select FTime,FTimeStr,FKey,FData from b_LogDetail where FTime>=? and FTime<? and "
              "FData like ?";
    else
        sql = "select FTime,FTimeStr,FKey,FData from b_LogDetail where FTime>=? and FTime<? and "
              "FKey like ?";
    const std::string pattern = "%" + WideStringToUtf8(text) + "%";

    Statement statement;
    int rc = statement.Prepare(connection_, sql);
    if (rc == SQLITE_OK)
        rc = statement.BindInt64(1, start);
    if (rc == SQLITE_OK)
        rc = statement.BindInt64(2, end);
    if (rc == SQLITE_OK && !text.isEmpty())
        rc = statement.BindText(3, pattern.data(), static_cast<int>(pattern.size()));
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
            PrintLogRow row;
            row.time = sqlite3_column_int64(statement.get(), 0);
            row.timeText = ColumnText(statement.get(), 1);
            row.key = ColumnText(statement.get(), 2);
            row.data = ColumnText(statement.get(), 3);
            rows->rows.push_back(std::move(row));
        }
    }
    // On any SQLite failure the rows gathered so far are dropped, so a false result leaves none.
    if (rc != SQLITE_DONE) {
        SetSqliteError(rc);
        rows->Clear();
        return false;
    }
    lastResult_ = rc;
    return true;
}

KeyLookup IsKeyInPrintLog(const QString& labelId, const std::string& key) {
    // No label id means there is no log, so the key counts as not found. A key too long for
    // SQLite's int length, an invalid id or no helper gives Failed.
    if (labelId.isEmpty())
        return KeyLookup::NotFound;
    if (key.size() > INT_MAX)
        return KeyLookup::Failed;
    QString path;
    if (!MakeLogDatabasePath(labelId, path))
        return KeyLookup::Failed;
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    if (!helper)
        return KeyLookup::Failed;
    return helper->IsKeyLogged(key.data(), static_cast<int>(key.size()));
}

bool WritePrintLog(const QString& labelId, const std::string& key, const std::string& data,
                   QString* error) {
    // No label id means logging is off, and that counts as success. When `error` is given it
    // receives the reason, or an empty text when there is no helper.
    if (labelId.isEmpty())
        return true;
    if (key.size() > INT_MAX || data.size() > INT_MAX) {
        if (error)
            *error = QStringLiteral("Print log entry too large.");
        return false;
    }
    QString path;
    if (!MakeLogDatabasePath(labelId, path)) {
        if (error)
            *error = QStringLiteral("No print log for the label id %1.").arg(labelId);
        return false;
    }
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    if (!helper || !helper->InsertLog(key.data(), static_cast<int>(key.size()), data.data(),
                                      static_cast<int>(data.size()))) {
        if (error)
            *error = helper ? helper->lastError() : QString();
        return false;
    }
    return true;
}

// ---- One run's log ----

PrintLogRun::PrintLogRun(const QString& labelId, LockWait lockWait)
    : labelId_(labelId), lockWait_(std::move(lockWait)) {}

PrintLogRun::~PrintLogRun() {
    Close();
}

void PrintLogRun::Close() {
    // Statements are finalised before the connection is closed. Finalise accepts null, so Close
    // may be called again on an already closed run.
    sqlite3_finalize(insert_);
    sqlite3_finalize(lookup_);
    insert_ = lookup_ = nullptr;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PrintLogRun::fail(int code) {
    // The message is read before Close drops the handle. The result is always false, so callers
    // can return fail(rc) directly.
    lastError_ = db_ ? Utf8PtrToWide(sqlite3_errmsg(db_)) : Utf8PtrToWide(sqlite3_errstr(code));
    // The next call opens the file again and checks its table once more.
    Close();
    return false;
}

namespace {

// Lets the operation in its scope give up waiting for the lock.
class MayGiveUp {
public:
    // While the flag is set, busy lets the caller's wait end a lock wait early. Write and TakeBack
    // never set it, so they wait the full time.
    explicit MayGiveUp(bool& flag) : flag_(flag) { flag_ = true; }
    ~MayGiveUp() { flag_ = false; }
    MayGiveUp(const MayGiveUp&) = delete;
    MayGiveUp& operator=(const MayGiveUp&) = delete;

private:
    bool& flag_;
};

} // namespace

int PrintLogRun::busy(void* self, int count) {
    auto* run = static_cast<PrintLogRun*>(self);
    const auto now = std::chrono::steady_clock::now();
    // A count of 0 marks the first call of a new wait. SQLite gives up with SQLITE_BUSY when this
    // returns 0 and retries when it returns 1.
    if (count == 0)
        run->busySince_ = now;
    const auto left = std::chrono::milliseconds(kPrintLogBusyMs) -
                      std::chrono::duration_cast<std::chrono::milliseconds>(now - run->busySince_);
    if (left.count() <= 0)
        return 0;
    // The slice is the smaller of kPrintLogWaitSliceMs and the time left. For example, with 150 ms
    // left and a larger slice limit, lockWait_ is given 150.
    const int slice = static_cast<int>(std::min<int64_t>(kPrintLogWaitSliceMs, left.count()));
    const bool giveUp = run->lockWait_(slice);
    return giveUp && run->mayGiveUp_ ? 0 : 1;
}

bool PrintLogRun::open() {
    // An open run returns at once; after a fail, the next call reopens the file and checks its
    // table again.
    if (db_)
        return true;
    QString path;
    if (!MakeLogDatabasePath(labelId_, path)) {
        lastError_ = QStringLiteral("No print log for the label id %1.").arg(labelId_);
        return false;
    }
    int rc = sqlite3_open_v2(WideStringToUtf8(path).c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    // With a lock-wait callback the custom busy handler is installed; without one, a plain timeout
    // of kPrintLogBusyMs is used.
    if (lockWait_)
        sqlite3_busy_handler(db_, &PrintLogRun::busy, this);
    else
        sqlite3_busy_timeout(db_, kPrintLogBusyMs);
    // Write-ahead with a sync on every commit: a commit is one append to the log file and
    // one flush, so a logged label stays logged through a killed process or a power cut.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                      nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    {
        Statement exists;
        rc = exists.Prepare(db_, "SELECT count(*) FROM sqlite_master WHERE type = 'table' and "
                                 "name = 'b_LogDetail'");
        if (rc == SQLITE_OK)
            rc = sqlite3_step(exists.get());
        if (rc != SQLITE_ROW)
            return fail(rc);
        // The table is created only when it is missing, so an existing log keeps its rows.
        if (sqlite3_column_int64(exists.get(), 0) == 0) {
            rc = sqlite3_exec(db_, WideStringToUtf8(kPrintLogCreateTable).c_str(), nullptr, nullptr,
                              nullptr);
            if (rc != SQLITE_OK)
                return fail(rc);
        }
    }
    // Both statements are prepared once here and reused by every lookup and insert of the run.
    rc = sqlite3_prepare_v2(db_,
                            "insert into b_LogDetail (FTime,FTimeStr,FKey,FData) values (?,?,?,?)",
                            -1, &insert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "select FID from b_LogDetail where FKey=? limit 1", -1,
                                &lookup_, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    return true;
}

KeyLookup PrintLogRun::IsKeyLogged(const std::string& key) {
    if (labelId_.isEmpty())
        return KeyLookup::NotFound;
    const MayGiveUp stoppable(mayGiveUp_);
    if (key.size() > INT_MAX || !open())
        return KeyLookup::Failed;
    // The reset before binding clears any state left by an earlier step. The key is bound with
    // SQLITE_STATIC because the reset and cleared bindings afterwards release it before returning.
    sqlite3_reset(lookup_);
    int rc = sqlite3_bind_text(lookup_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(lookup_);
    sqlite3_reset(lookup_);
    sqlite3_clear_bindings(lookup_);
    if (rc == SQLITE_ROW)
        return KeyLookup::Found;
    if (rc == SQLITE_DONE)
        return KeyLookup::NotFound;
    fail(rc);
    return KeyLookup::Failed;
}

int PrintLogRun::insert(const std::string& key, const std::string& data) {
    const int64_t now = static_cast<int64_t>(time(nullptr));
    const time_t nowT = static_cast<time_t>(now);
    struct tm utc = {};
    gmtime_r(&nowT, &utc);
    char timeText[64];
    // snprintf gives the text's length, which is passed to the bind so no terminator scan is
    // needed.
    const int timeLength =
        std::snprintf(timeText, sizeof timeText, "%d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900,
                      utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    sqlite3_reset(insert_);
    int rc = sqlite3_bind_int64(insert_, 1, now);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(insert_, 2, timeText, timeLength, SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(insert_, 3, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_text(insert_, 4, data.data(), static_cast<int>(data.size()),
                               SQLITE_STATIC);
    // SQLITE_STATIC is enough for the time text, key and data because the statement is reset and
    // unbound before this returns. The raw step code is returned, and SQLITE_DONE means the row
    // was written.
    if (rc == SQLITE_OK)
        rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    return rc;
}

bool PrintLogRun::Write(const std::string& key, const std::string& data) {
    // As in WritePrintLog, no label id means logging is off and counts as success. On a failed
    // insert, fail closes the connection and the next call reopens it.
    if (labelId_.isEmpty())
        return true;
    if (data.empty() || key.size() > INT_MAX || data.size() > INT_MAX) {
        lastError_ = QStringLiteral("No data to log.");
        return false;
    }
    if (!open())
        return false;
    const int rc = insert(key, data);
    return rc == SQLITE_DONE || fail(rc);
}

KeyRecord PrintLogRun::Record(const std::string& key, const std::string& data, bool check,
                              int64_t& rowId) {
    // rowId stays 0 unless a row is committed, when it becomes the new row's FID; TakeBack can
    // later remove that row by this id.
    rowId = 0;
    if (data.empty() || key.size() > INT_MAX || data.size() > INT_MAX) {
        lastError_ = QStringLiteral("No data to log.");
        return KeyRecord::Failed;
    }
    const MayGiveUp stoppable(mayGiveUp_);
    if (labelId_.isEmpty() || !open())
        return KeyRecord::Failed;
    // The write lock is taken before the test: a second process waits here for the commit.
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        fail(rc);
        return KeyRecord::Failed;
    }
    auto abandon = [&](int code) {
        // The first message is read before the rollback and Close can replace it, then put back
        // after fail.
        const QString error = Utf8PtrToWide(sqlite3_errmsg(db_));
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        fail(code);
        lastError_ = error;
        return KeyRecord::Failed;
    };
    if (check) {
        sqlite3_reset(lookup_);
        rc = sqlite3_bind_text(lookup_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(lookup_);
        sqlite3_reset(lookup_);
        sqlite3_clear_bindings(lookup_);
        if (rc == SQLITE_ROW) {
            // The rollback releases the write lock without writing anything.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return KeyRecord::Found;
        }
        if (rc != SQLITE_DONE)
            return abandon(rc);
    }
    rc = insert(key, data);
    if (rc != SQLITE_DONE)
        return abandon(rc);
    // The row id is read before COMMIT, while it is still this connection's last insert.
    const int64_t id = sqlite3_last_insert_rowid(db_);
    rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return abandon(rc);
    rowId = id;
    return KeyRecord::Recorded;
}

bool PrintLogRun::TakeBack(int64_t rowId) {
    // Record reports 0 when it committed no row, so non-positive ids are refused. The delete
    // statement is prepared and finalised on each call rather than kept with the run's two
    // statements.
    if (rowId <= 0 || !open())
        return false;
    sqlite3_stmt* remove = nullptr;
    int rc = sqlite3_prepare_v2(db_, "delete from b_LogDetail where FID=?", -1, &remove, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_bind_int64(remove, 1, rowId);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(remove);
    sqlite3_finalize(remove);
    return rc == SQLITE_DONE || fail(rc);
}

} // namespace vantrix
