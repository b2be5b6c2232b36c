#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace vantrix {

// The statement that creates a print log's one table.
extern const QString kPrintLogCreateTable;

// path = Logs folder + "/" + labelId + ".db". Only a label id of the GUID text form names a
// log, its letters in either case (the file name takes them in upper case): any other id
// gives false and an empty path without touching the file system. An existing Logs path
// must be a folder; a missing one is created (one level). False when that fails.
bool MakeLogDatabasePath(const QString& labelId, QString& path);
// Deletes a log file with the write-ahead files beside it; true when none is left.
bool RemoveLogDatabase(const QString& path);
// Empties an existing log in one transaction, so that a run still writing to it keeps the
// rows it writes after. False when there is no such file or it cannot be changed.
bool ClearPrintLog(const QString& path);

// How long a log operation waits for another connection's write lock.
constexpr int kPrintLogBusyMs = 2000;
// A run's wait for that lock is cut in slices of this length (see PrintLogRun::LockWait).
constexpr int kPrintLogWaitSliceMs = 20;

// One row of the print log.
struct PrintLogRow {
    int64_t time = 0; // FTime: seconds since 1970-01-01 00:00 UTC
    QString timeText; // FTimeStr: the same moment as UTC "YYYY-MM-DD HH:MM:SS"
    QString key;      // FKey
    QString data;     // FData: the page text as printed
};

class PrintLogArray {
public:
    virtual ~PrintLogArray() = default;
    void Clear() { rows.clear(); }

    std::vector<PrintLogRow> rows;
};

// Answer of a key lookup: a log that cannot be read is not the same as a key not found.
enum class KeyLookup { NotFound, Found, Failed };
// Answer of recording a key before its page is sent.
enum class KeyRecord { Recorded, Found, Failed };

// Which column QueryLogs filters on.
enum PrintLogFilter { kFilterByKey = 0, kFilterByData = 1 };

// One print-log database file. Every operation opens the file, does its work and closes it
// again, so the file can be deleted between calls. Operations on one helper are serialised.
class SQLiteHelper {
public:
    virtual ~SQLiteHelper();
    SQLiteHelper(const SQLiteHelper&) = delete;
    SQLiteHelper& operator=(const SQLiteHelper&) = delete;

    // The helper for a database path (null for an empty path), kept for the life of the
    // program. Makes sure the file holds the log table, also when the file was deleted,
    // left empty or holds only other tables since.
    static SQLiteHelper* GetHelper(const QString& path);

    bool Open();
    void Close();
    // Whether the log table exists; false also when the file cannot be read.
    bool TableExists();
    // Runs one or more statements; SQLite's error text becomes the last error.
    bool Execute(const QString& sql);
    bool EnsureTable(const QString& sql);

    // Adds a row stamped with the current time. No data (null or length below 1) writes
    // nothing and gives false; a null or empty key is written as an empty text. On failure
    // the last error holds SQLite's text.
    bool InsertLog(const char* key, int keyLength, const char* data, int dataLength);
    // Whether a row with exactly this key exists.
    KeyLookup IsKeyLogged(const char* key, int length);
    // Rows printed from the local day of `from` to the end of the local day of `to`; with a
    // non-empty text only rows whose data (kFilterByData) or key (any other filter) match
    // LIKE "%text%". True only when every row was read.
    bool QueryLogs(int filter, const QString& text, int64_t from, int64_t to, PrintLogArray* rows);

    const QString& lastError() const { return lastError_; }
    int lastResult() const { return lastResult_; }
    const QString& path() const { return path_; }

    // Owns every helper, one per path, until the program ends.
    class SQLiteHelperManager {
    public:
        virtual ~SQLiteHelperManager() = default;
        std::map<QString, std::unique_ptr<SQLiteHelper>> helpers;
    };

private:
    explicit SQLiteHelper(const QString& path);
    // Records SQLite's current error text and `code` as the last failure.
    void SetSqliteError(int code);

    QString lastError_;
    int lastResult_ = 0;
    QString path_;
    sqlite3* connection_ = nullptr;
    std::recursive_mutex lock_;
    std::string pathUtf8_;
};

// Single calls on the log of one label. A label without an id has no log: nothing is
// written and no key is found. An id that cannot name a log, and a log that cannot be made
// or read, give false with the reason, or KeyLookup::Failed.
KeyLookup IsKeyInPrintLog(const QString& labelId, const std::string& key);
bool WritePrintLog(const QString& labelId, const std::string& key, const std::string& data,
                   QString* error = nullptr);

// The log of one label for the length of a print run: one connection, the table checked when
// it opens and again after a failure, one transaction per row. The file is kept in
// write-ahead mode: a row is in the file once Write returns, also when the process is killed
// right after; the file is closed with the run.
class PrintLogRun {
public:
    // While another connection holds the log's lock, called once a slice to spend about
    // `ms` milliseconds (the caller's window works meanwhile); true asks to give up. Only the
    // steps before a page is sent (IsKeyLogged, Record) give up; Write and TakeBack, which
    // note what was sent, wait their whole time. Without one, each wait blocks.
    using LockWait = std::function<bool(int ms)>;

    explicit PrintLogRun(const QString& labelId, LockWait lockWait = {});
    ~PrintLogRun();
    PrintLogRun(const PrintLogRun&) = delete;
    PrintLogRun& operator=(const PrintLogRun&) = delete;

    // Same answers as IsKeyInPrintLog and WritePrintLog.
    KeyLookup IsKeyLogged(const std::string& key);
    bool Write(const std::string& key, const std::string& data);
    // Records a page before it is sent, in one transaction that holds the write lock from
    // before the key test (when `check`) to the commit, so that two processes cannot both
    // take a key. `rowId` names the row for TakeBack.
    KeyRecord Record(const std::string& key, const std::string& data, bool check, int64_t& rowId);
    // Removes a row written by Record for a page that certainly did not print.
    bool TakeBack(int64_t rowId);
    void Close();
    const QString& lastError() const { return lastError_; }

private:
    bool open();
    bool fail(int code);
    static int busy(void* self, int count);
    // Binds and runs the insert statement; the step's result.
    int insert(const std::string& key, const std::string& data);

    QString labelId_;
    LockWait lockWait_;
    bool mayGiveUp_ = false; // the operation on may stop waiting for the lock
    std::chrono::steady_clock::time_point busySince_;
    QString lastError_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* lookup_ = nullptr;
};

} // namespace vantrix
