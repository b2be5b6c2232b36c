#pragma once

#include "data/db/Variant.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrix {

// A small database layer over the unixODBC C API. Types are named by their ADO numbers, which
// data-set and query-scheme files keep; one fixed table maps them to ODBC SQL types.

// ADO type number of an ODBC SQL type (0 when the table has none).
int AdoTypeFromSqlType(int sqlType);
// ODBC SQL type that stands for an ADO type number (0 when the table has none).
int SqlTypeFromAdoType(int adoType);

// One column of a result, as described before or while running.
struct ColumnInfo {
    QString name;
    int adoType = 0;
    int sqlType = 0;
    qint64 size = 0;
    int decimalDigits = 0;
    bool nullable = true;
    bool isUnsigned = false;
};

// A table or view of the connected database.
struct TableInfo {
    QString schema;
    QString name;
    QString type; // "TABLE", "VIEW", "SYSTEM TABLE", ...
};

// A statement parameter: its ADO type and the text of its value. The text is converted to the
// declared type before anything runs, as ADO does.
struct DbParameter {
    int adoType = 0;
    QString value;
};

class Connection;
struct ParameterStorage;

// A forward-only cursor over the rows of one statement. Every column of the current row is
// read in column order when the row is fetched.
class Recordset {
public:
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    const std::vector<ColumnInfo>& Columns() const { return columns_; }
    // Fetches the next row; false at the end or on an error (then Error() is not empty).
    bool Next();
    const QString& Error() const { return error_; }

    const Variant& Value(int column) const;
    // The first column of that name, compared without letter case; null when there is none.
    const Variant* Value(const QString& name) const;
    int ColumnIndex(const QString& name) const;

private:
    friend class Connection;
    Recordset(void* statement, Connection* connection);
    bool ReadColumn(int column, Variant& value);

    void* statement_ = nullptr;
    Connection* connection_ = nullptr;
    std::unique_ptr<ParameterStorage> parameters_; // bound buffers live as long as the statement
    std::vector<ColumnInfo> columns_;
    std::vector<Variant> row_;
    QString error_;
    bool done_ = false;
};

// One connection, opened for one operation and closed by its destructor. It must outlive the
// recordsets it gives. The driver is asked to give up logging in after kLoginTimeoutSeconds and
// every statement after kQueryTimeoutSeconds; DbTask (DatabaseTask.h) enforces both limits
// whatever the driver does. Only Cancel(), Cancelled() and CurrentPhase() may be called from
// another thread.
class Connection {
public:
    static constexpr int kLoginTimeoutSeconds = 15;
    static constexpr int kQueryTimeoutSeconds = 30;

    // What the connection waits on: nothing, the login, or its statements (from the first
    // statement to the last row read).
    enum class Phase { Idle, Login, Statement };

    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // "File Name=<path of a data-link file>" reads the file and uses its connection string;
    // any other text is an ODBC connection string. Never prompts.
    bool Open(const QString& connectionString);
    void Close();
    bool IsOpen() const { return connection_ != nullptr; }

    // From any thread: asks the driver to stop the statement call in progress (SQLCancel) and
    // makes every later call on this connection fail at once. False when no statement call was
    // in progress (a login has no cancel), so nothing will cut the current call short.
    bool Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // The phase and when it began (milliseconds of a steady clock).
    Phase CurrentPhase(qint64& sinceMs) const;

    // The description of the last failure: the driver manager's and the driver's diagnostic
    // texts, one a line.
    const QString& Error() const { return error_; }

    bool Tables(std::vector<TableInfo>& tables);
    // The driver's identifier quote (SQL_IDENTIFIER_QUOTE_CHAR); empty when it quotes none or
    // the connection is not open.
    QString IdentifierQuote();
    // The result columns of a statement, without running it.
    bool Describe(const QString& sql, std::vector<ColumnInfo>& columns);
    // Runs a statement with its parameters; null on failure (see Error()).
    std::unique_ptr<Recordset> Execute(const QString& sql,
                                       const std::vector<DbParameter>& parameters = {});

private:
    friend class Recordset;
    friend class BusyCall;
    void* AllocStatement();
    void EnterPhase(Phase phase);

    void* environment_ = nullptr;
    void* connection_ = nullptr;
    QString error_;
    std::mutex busyMutex_;
    void* busyStatement_ = nullptr; // the statement of the call in progress, for Cancel()
    std::atomic<bool> cancelled_{false};
    std::atomic<int> phase_{0};
    std::atomic<qint64> phaseSince_{0};
};

// The driver's diagnostic text made readable: no "[vendor][component]" prefixes, tabs or
// lines of bare punctuation, each line once.
QString TidyDriverText(const QString& text);
// A failure as the person sees it: a short lead-in saying what failed (ending with "："),
// then the driver's tidied description on the next line.
QString DatabaseErrorText(const QString& lead, const QString& driverText);

// The connection string that "File Name=<path>" stands for, or the text itself when it is not
// of that form. False, with a description in error, when the file cannot be read.
bool ResolveConnectionString(const QString& text, QString& connectionString, QString& error);

// Installed ODBC drivers and data source names, as the driver manager lists them.
QStringList ListOdbcDrivers();
QStringList ListOdbcDataSources();

} // namespace vantrix
