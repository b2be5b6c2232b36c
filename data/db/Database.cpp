/*
 * Wraps the ODBC wide-character API so the program can open a database from a connection string or
 * data link file, run prepared statements with typed parameters, and read rows as Variants.
 * Connection owns the environment and connection handles and hands out statement handles, which a
 * Recordset then owns and frees. Parameter text is converted into ParameterStorage slots before
 * anything reaches the driver, and that storage moves into the Recordset so the bound buffers live
 * as long as the statement. BusyCall records the statement that is running so that Cancel(), which
 * takes the same mutex, can interrupt it, and the cancelled flag makes later calls refuse to
 * start. kTypeTable translates between ODBC SQL types and the ADO type numbers stored in files.
 */
#include "data/db/Database.h"

#include "data/DataLinkFile.h"

#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>

namespace vantrix {

// Wide, FromWide and FromWideZ reinterpret QString's UTF-16 storage as SQLWCHAR with no copy, so
// the build stops wherever the two widths differ.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC wide characters are UTF-16");

namespace {

struct TypePair {
    int sqlType;
    int adoType;
};

// The one table between ODBC SQL types and the ADO numbers kept in files; the first row of an
// ADO number is the type it is sent as.
constexpr TypePair kTypeTable[] = {
    {SQL_SMALLINT, 2},       {SQL_INTEGER, 3},
    {SQL_REAL, 4},           {SQL_DOUBLE, 5},
    {SQL_FLOAT, 5},          {SQL_BIT, 11},
    {SQL_DECIMAL, 14},       {SQL_TINYINT, 16},
    {SQL_BIGINT, 20},        {SQL_GUID, 72},
    {SQL_NUMERIC, 131},      {SQL_TYPE_DATE, 133},
    {SQL_DATE, 133},         {SQL_TYPE_TIME, 134},
    {SQL_TIME, 134},         {SQL_TYPE_TIMESTAMP, 135},
    {SQL_TIMESTAMP, 135},    {SQL_CHAR, 129},
    {SQL_WCHAR, 130},        {SQL_VARCHAR, 200},
    {SQL_LONGVARCHAR, 201},  {SQL_WVARCHAR, 202},
    {SQL_WLONGVARCHAR, 203}, {SQL_BINARY, 128},
    {SQL_VARBINARY, 204},    {SQL_LONGVARBINARY, 205},
};

// ADO numbers that no ODBC type describes, sent as the nearest ODBC type.
constexpr TypePair kParameterOnlyTypes[] = {
    {SQL_DECIMAL, 6},        // currency
    {SQL_TYPE_TIMESTAMP, 7}, // OLE date
    {SQL_WVARCHAR, 8},       // BSTR
    {SQL_TINYINT, 17},       {SQL_SMALLINT, 18}, {SQL_INTEGER, 19}, {SQL_BIGINT, 21},
};

// Points into the QString's own null-terminated buffer, which is what lets callers pass SQL_NTS;
// the pointer is valid only while text lives unchanged.
const SQLWCHAR* Wide(const QString& text) {
    return reinterpret_cast<const SQLWCHAR*>(text.utf16());
}

QString FromWide(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// Scans for the first zero, so the buffer must hold a terminator; the callers pass zero-filled or
// driver-terminated buffers.
QString FromWideZ(const SQLWCHAR* text) {
    qsizetype n = 0;
    while (text[n] != 0)
        ++n;
    return FromWide(text, n);
}

// The diagnostic records of a handle, one a line.
QString Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QStringList lines;
    // Records are numbered from 1, and SQLGetDiagRecW stops succeeding past the last one, which
    // ends the loop.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER nativeError = 0;
        std::vector<SQLWCHAR> message(1024);
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &nativeError,
                                      message.data(), SQLSMALLINT(message.size()), &length);
        // A message that does not fit comes back truncated, with its full length in characters;
        // the buffer grows to length + 1 for the terminator and the same record is read again.
        if (rc == SQL_SUCCESS_WITH_INFO && length >= SQLSMALLINT(message.size())) {
            message.resize(size_t(length) + 1);
            rc = SQLGetDiagRecW(handleType, handle, record, state, &nativeError, message.data(),
                                SQLSMALLINT(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc))
            break;
        // Only the message text is kept; the SQLSTATE and native error code are dropped.
        lines << FromWideZ(message.data());
    }
    return lines.join(QLatin1Char('\n'));
}

// Used where the driver may leave no diagnostic records, so the user still gets a message.
QString DiagnosticsOr(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback) {
    const QString text = Diagnostics(handleType, handle);
    return text.isEmpty() ? fallback : text;
}

bool IsDateSqlType(int sqlType) {
    switch (sqlType) {
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIME:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIME:
    case SQL_TIMESTAMP:
        return true;
    default:
        return false;
    }
}

// "yyyy-mm-dd[ hh:mm[:ss[.fff]]]" (also with "/" or "T"), or "hh:mm[:ss[.fff]]" on the zero
// day, the forms ODBC writes dates in and the forms people type.
bool ParseDateTimeText(const QString& text, QDate& date, QTime& time) {
    // Four-digit year, one- or two-digit month and day, then an optional time after a space or
    // "T", with up to nine fraction digits.
    static const QRegularExpression full(
        QStringLiteral("^(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})"
                       "(?:[ T](\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,9}))?)?)?$"));
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,9}))?)?$"));
    const QString t = text.trimmed();
    auto number = [](const QRegularExpressionMatch& m, int group) {
        // Optional groups that did not match read as 0, so a bare date gets the time 00:00:00.000.
        return m.captured(group).isEmpty() ? 0 : m.captured(group).toInt();
    };
    auto millis = [](const QString& fraction) {
        // Keeps only milliseconds: ".5" becomes "500" and then 500 ms, while ".123456" is cut to
        // "123".
        return fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
    };
    QRegularExpressionMatch m = full.match(t);
    if (m.hasMatch()) {
        date = QDate(number(m, 1), number(m, 2), number(m, 3));
        time = QTime(number(m, 4), number(m, 5), number(m, 6), millis(m.captured(7)));
        // QDate and QTime reject out-of-range parts such as month 13 or hour 25, so text that
        // matches the pattern can still fail here.
        return date.isValid() && time.isValid();
    }
    m = clock.match(t);
    if (m.hasMatch()) {
        // A clock-only time is placed on the zero day named above.
        date = QDate(1899, 12, 30);
        time = QTime(number(m, 1), number(m, 2), number(m, 3), millis(m.captured(4)));
        return time.isValid();
    }
    return false;
}

// On failure this sets error and returns an empty vector. On success error is left as it was, so
// callers that test it for emptiness must clear it beforehand.
std::vector<ColumnInfo> DescribeResult(SQLHSTMT statement, QString& error) {
    std::vector<ColumnInfo> columns;
    SQLSMALLINT count = 0;
    if (!SQL_SUCCEEDED(SQLNumResultCols(statement, &count))) {
        error = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("无法读取结果的列。"));
        return columns;
    }
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeColW(statement, i, name.data(), SQLSMALLINT(name.size()),
                                       &nameLength, &sqlType, &size, &digits, &nullable);
        // nameLength counts characters without the terminator, so a value at or above the buffer
        // size means the name was cut; the buffer is enlarged and the column described again.
        if (SQL_SUCCEEDED(rc) && nameLength >= SQLSMALLINT(name.size())) {
            name.resize(size_t(nameLength) + 1);
            rc = SQLDescribeColW(statement, i, name.data(), SQLSMALLINT(name.size()), &nameLength,
                                 &sqlType, &size, &digits, &nullable);
        }
        if (!SQL_SUCCEEDED(rc)) {
            error = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("无法读取结果的列。"));
            columns.clear();
            return columns;
        }
        SQLLEN isUnsigned = SQL_FALSE;
        // The return code is ignored: if the attribute cannot be read, isUnsigned stays SQL_FALSE
        // and the column is read as signed.
        SQLColAttributeW(statement, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned);
        ColumnInfo column;
        column.name = FromWideZ(name.data());
        column.sqlType = sqlType;
        // SQL types missing from kTypeTable get ADO number 0.
        column.adoType = AdoTypeFromSqlType(sqlType);
        column.size = qint64(size);
        column.decimalDigits = digits;
        column.nullable = nullable != SQL_NO_NULLS;
        column.isUnsigned = isUnsigned == SQL_TRUE;
        columns.push_back(column);
    }
    return columns;
}

// Reads a character or binary column in pieces. False on a driver error.
bool ReadLongData(SQLHSTMT statement, SQLUSMALLINT column, bool binary, QByteArray& data,
                  bool& isNull) {
    // Each SQLGetData call on the same column returns the next piece, and SQL_NO_DATA follows the
    // last one; a first call that returns SQL_NO_DATA leaves data empty.
    data.clear();
    isNull = false;
    const SQLSMALLINT cType = binary ? SQL_C_BINARY : SQL_C_WCHAR;
    // The driver ends every wide-text piece with a terminator, so one SQLWCHAR of each full piece
    // is not data; binary pieces have no terminator.
    const SQLLEN terminator = binary ? 0 : SQLLEN(sizeof(SQLWCHAR));
    QByteArray piece(8192, '\0');
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc =
            SQLGetData(statement, column, cType, piece.data(), SQLLEN(piece.size()), &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA) {
            isNull = true;
            return true;
        }
        const SQLLEN room = SQLLEN(piece.size()) - terminator;
        // indicator gives the bytes still remaining. With 10000 bytes of text, the first call
        // reports 10000 > 8190 and 8190 bytes are appended; the second reports 1810 ≤ 8190, and
        // those bytes finish the value. SQL_NO_TOTAL means the length is unknown, so a full piece
        // is taken and the loop continues.
        if (indicator != SQL_NO_TOTAL && indicator <= room) {
            data.append(piece.constData(), qsizetype(indicator));
            return true;
        }
        data.append(piece.constData(), qsizetype(room));
    }
}

// Widens the bounds of T to int64 and compares; it is used only with types of 32 bits or fewer,
// whose bounds all fit.
template <typename T> bool Fits(int64_t v) {
    return v >= int64_t(std::numeric_limits<T>::min()) &&
           v <= int64_t(std::numeric_limits<T>::max());
}

// Picks the Variant width from the declared SQL type. A SMALLINT column holding 40000 fails
// Fits<int16_t> and becomes I8(40000), and BIGINT always becomes I8.
Variant SignedOfWidth(int sqlType, int64_t v) {
    switch (sqlType) {
    case SQL_TINYINT:
        if (Fits<int8_t>(v))
            return Variant::I1(int8_t(v));
        break;
    case SQL_SMALLINT:
        if (Fits<int16_t>(v))
            return Variant::I2(int16_t(v));
        break;
    case SQL_INTEGER:
        if (Fits<int32_t>(v))
            return Variant::I4(int32_t(v));
        break;
    default:
        break;
    }
    // A value wider than its declared type (SQLite types by value) keeps all its digits.
    return Variant::I8(v);
}

// Same rule for unsigned columns: for example, 300 in a TINYINT column exceeds 0xFF and becomes
// UI8.
Variant UnsignedOfWidth(int sqlType, uint64_t v) {
    if (sqlType == SQL_TINYINT && v <= 0xFF)
        return Variant::UI1(uint8_t(v));
    if (sqlType == SQL_SMALLINT && v <= 0xFFFF)
        return Variant::UI2(uint16_t(v));
    if (sqlType == SQL_INTEGER && v <= 0xFFFFFFFFu)
        return Variant::UI4(uint32_t(v));
    return Variant::UI8(v);
}

} // namespace

// One converted parameter; its buffer stays put until the statement is freed.
struct ParameterStorage {
    // The driver is given the address of the field that matches cType, so a slot must not move
    // once bound; each slot sits behind a unique_ptr so that vector growth moves pointers and
    // never the slots.
    struct Slot {
        SQLSMALLINT cType = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN columnSize = 0;
        SQLSMALLINT digits = 0;
        int64_t integer = 0;
        double real = 0;
        unsigned char bit = 0;
        SQL_TIMESTAMP_STRUCT timestamp = {};
        QString text;
        QByteArray bytes;
        SQLLEN indicator = 0;
    };
    std::vector<std::unique_ptr<Slot>> slots;
};

namespace {

// Maps the ADO number to an SQL type and parses the value into the field the C type needs. On
// failure it returns false with error naming the 1-based parameter index.
bool ConvertParameter(const DbParameter& parameter, int index, ParameterStorage::Slot& slot,
                      QString& error) {
    const int ado = parameter.adoType;
    int sqlType = SqlTypeFromAdoType(ado);
    // Numbers, booleans and dates are parsed from the trimmed text, while strings and binary use
    // parameter.value untrimmed.
    const QString value = parameter.value.trimmed();
    auto refuse = [&] {
        error = QStringLiteral("参数%1的值“%2”不能转换为类型 %3。")
                    .arg(index + 1)
                    .arg(parameter.value)
                    .arg(ado);
        return false;
    };
    // Unknown ADO numbers map to 0; the default case below refuses them.
    slot.sqlType = SQLSMALLINT(sqlType);
    switch (ado) {
    case 2:
    case 3:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        if (!ok)
            return refuse();
        // Each ADO integer number has its own range: 17 accepts 0..255, so "300" is refused. 20
        // accepts anything toLongLong reads, and 21 accepts non-negative values, which toLongLong
        // caps at the int64 maximum.
        const bool fits = (ado == 2 && Fits<int16_t>(v)) || (ado == 3 && Fits<int32_t>(v)) ||
                          (ado == 16 && Fits<int8_t>(v)) || (ado == 17 && Fits<uint8_t>(v)) ||
                          (ado == 18 && Fits<uint16_t>(v)) || (ado == 19 && Fits<uint32_t>(v)) ||
                          ((ado == 20 || ado == 21) && (ado == 20 || v >= 0));
        if (!fits)
            return refuse();
        // Every integer is sent as a signed 64-bit C value, and the driver converts it to
        // slot.sqlType.
        slot.cType = SQL_C_SBIGINT;
        slot.integer = v;
        return true;
    }
    case 11: {
        bool ok = false;
        const qlonglong v = value.toLongLong(&ok);
        // Any integer counts, with nonzero meaning 1, as do "true" and "false" in any case; "2"
        // gives 1, and "yes" is refused.
        if (ok)
            slot.bit = v != 0;
        else if (value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            slot.bit = 1;
        else if (value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            slot.bit = 0;
        else
            return refuse();
        slot.cType = SQL_C_BIT;
        return true;
    }
    case 4:
    case 5:
    case 6:
    case 14:
    case 131: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return refuse();
        slot.cType = SQL_C_DOUBLE;
        slot.real = v;
        // Decimal parameters need a precision and a scale: the precision is fixed at 28, and the
        // scale is the number of characters after the point, capped at 28. For "12.345", the point
        // is at 2 and the size is 6, which gives scale 3.
        if (sqlType == SQL_DECIMAL || sqlType == SQL_NUMERIC) {
            const qsizetype point = value.indexOf(QLatin1Char('.'));
            slot.columnSize = 28;
            slot.digits =
                point < 0 ? 0 : SQLSMALLINT(qMin<qsizetype>(value.size() - point - 1, 28));
        }
        return true;
    }
    case 7:
    case 133:
    case 134:
    case 135: {
        QDate date;
        QTime time;
        if (!ParseDateTimeText(value, date, time))
            return refuse();
        slot.cType = SQL_C_TYPE_TIMESTAMP;
        SQL_TIMESTAMP_STRUCT& ts = slot.timestamp;
        ts.year = SQLSMALLINT(date.year());
        ts.month = SQLUSMALLINT(date.month());
        ts.day = SQLUSMALLINT(date.day());
        // A date parameter (133) keeps the hour, minute and second at zero. A time parameter (134)
        // carries the parsed date, which is the zero day when only a clock time was given.
        if (ado != 133) {
            ts.hour = SQLUSMALLINT(time.hour());
            ts.minute = SQLUSMALLINT(time.minute());
            ts.second = SQLUSMALLINT(time.second());
        }
        if (ado == 134) {
            slot.columnSize = 8;
        } else if (ado == 133) {
            slot.columnSize = 10;
        } else {
            // The ODBC fraction is in nanoseconds, so 250 ms becomes 250000000. A size of 23 with
            // 3 digits fits "yyyy-mm-dd hh:mm:ss.fff".
            ts.fraction = SQLUINTEGER(time.msec()) * 1000000u;
            slot.columnSize = 23;
            slot.digits = 3;
        }
        return true;
    }
    case 8:
    case 72:
    case 129:
    case 130:
    case 200:
    case 201:
    case 202:
    case 203:
        // GUID and BSTR values travel as wide text as well. An empty string is still declared with
        // a column size of 1.
        slot.cType = SQL_C_WCHAR;
        slot.text = parameter.value;
        slot.columnSize = SQLULEN(qMax<qsizetype>(parameter.value.size(), 1));
        return true;
    case 128:
    case 204:
    case 205:
        slot.cType = SQL_C_BINARY;
        // Binary parameters carry the UTF-8 bytes of the text.
        slot.bytes = parameter.value.toUtf8();
        slot.columnSize = SQLULEN(qMax<qsizetype>(slot.bytes.size(), 1));
        return true;
    default:
        error = QStringLiteral("参数%1的类型 %2 不受支持。").arg(index + 1).arg(ado);
        return false;
    }
}

// Points the driver at the slot field that matches cType. Fixed-size C types need no buffer
// length; text and binary pass their length in bytes through both the buffer length and the
// indicator.
SQLRETURN BindParameter(SQLHSTMT statement, SQLUSMALLINT number, ParameterStorage::Slot& slot) {
    void* data = nullptr;
    SQLLEN bufferLength = 0;
    switch (slot.cType) {
    case SQL_C_SBIGINT:
        data = &slot.integer;
        break;
    case SQL_C_DOUBLE:
        data = &slot.real;
        break;
    case SQL_C_BIT:
        data = &slot.bit;
        break;
    case SQL_C_TYPE_TIMESTAMP:
        data = &slot.timestamp;
        break;
    case SQL_C_WCHAR:
        data = slot.text.data();
        // Two bytes per UTF-16 unit, so "abc" gives 6. Because the indicator holds the exact
        // length, no terminator is needed.
        bufferLength = SQLLEN(slot.text.size() * 2);
        slot.indicator = bufferLength;
        break;
    case SQL_C_BINARY:
        data = slot.bytes.data();
        bufferLength = SQLLEN(slot.bytes.size());
        slot.indicator = bufferLength;
        break;
    default:
        break;
    }
    // The driver keeps data and &slot.indicator until the statement is freed, which is why the
    // storage travels with the Recordset.
    return SQLBindParameter(statement, number, SQL_PARAM_INPUT, slot.cType, slot.sqlType,
                            slot.columnSize, slot.digits, data, bufferLength, &slot.indicator);
}

} // namespace

// Linear search where the first matching row wins, so both SQL_DOUBLE and SQL_FLOAT map to 5;
// unlisted types give 0.
int AdoTypeFromSqlType(int sqlType) {
    for (const TypePair& p : kTypeTable)
        if (p.sqlType == sqlType)
            return p.adoType;
    return 0;
}

// kTypeTable is searched first, so 5 sends as SQL_DOUBLE and 133 as SQL_TYPE_DATE. Only then come
// the parameter-only numbers, and anything else gives 0.
int SqlTypeFromAdoType(int adoType) {
    for (const TypePair& p : kTypeTable)
        if (p.adoType == adoType)
            return p.sqlType;
    for (const TypePair& p : kParameterOnlyTypes)
        if (p.adoType == adoType)
            return p.sqlType;
    return 0;
}

// Text of the form "File Name=path" (any case, any spacing) is replaced by the connection string
// read from that data link file; any other text is used as it stands.
bool ResolveConnectionString(const QString& text, QString& connectionString, QString& error) {
    static const QRegularExpression fileName(QStringLiteral("^\\s*File\\s+Name\\s*=(.*)$"),
                                             QRegularExpression::CaseInsensitiveOption |
                                                 QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = fileName.match(text);
    if (!m.hasMatch()) {
        connectionString = text;
        return true;
    }
    QString path = m.captured(1).trimmed();
    // A path wrapped in double quotes loses the quotes; a lone quote character is left alone.
    if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
        path = path.mid(1, path.size() - 2);
    if (!ReadDataLinkText(path, connectionString)) {
        error = QStringLiteral("无法读取数据链接文件“%1”。").arg(path);
        return false;
    }
    return true;
}

// Marks a statement as the one Cancel() stops while the call runs.
class BusyCall {
public:
    // With a null connection the guard does nothing. Otherwise busyStatement_ is set under the
    // mutex that Cancel() takes, so Cancel() sees either this statement or none.
    BusyCall(Connection* connection, void* statement) : connection_(connection) {
        if (!connection_)
            return;
        std::lock_guard lock(connection_->busyMutex_);
        connection_->busyStatement_ = statement;
    }
    // Clearing busyStatement_ on scope exit means SQLCancel is issued only while a statement call
    // is in progress.
    ~BusyCall() {
        if (!connection_)
            return;
        std::lock_guard lock(connection_->busyMutex_);
        connection_->busyStatement_ = nullptr;
    }
    BusyCall(const BusyCall&) = delete;
    BusyCall& operator=(const BusyCall&) = delete;

private:
    Connection* connection_;
};

namespace {

// Built once and shared by every cancelled call.
const QString& CancelledText() {
    static const QString text = QStringLiteral("操作已取消。");
    return text;
}

// Uses a steady clock, so phase durations do not jump when the wall clock is changed.
qint64 SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// For example, "[unixODBC][Driver Manager]Data source not found" becomes "Driver Manager: Data
// source not found". Each line also has tabs turned into spaces and its whitespace collapsed.
QString TidyDriverText(const QString& text) {
    // "[unixODBC][Driver Manager]text": the last tag names who speaks; the rest is noise.
    static const QRegularExpression prefixes(
        QStringLiteral("^\\s*(?:\\[[^\\]]*\\])*\\[([^\\]]*)\\]"));
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QRegularExpressionMatch m = prefixes.match(line);
        // The leading tag groups are greedy, so the capture is the last tag before the text.
        if (m.hasMatch())
            line = m.captured(1).trimmed() + QStringLiteral(": ") + line.mid(m.capturedEnd());
        line = line.simplified();
        // A line of bare punctuation (a lone ";") says nothing.
        if (std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            continue;
        // Repeated lines, common when several diagnostic records say the same thing, are kept only
        // once, in first-seen order.
        if (!lines.contains(line))
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

// When no driver text is left, a lead ending in the full-width colon has the colon replaced by a
// full-width full stop, so the message does not end in a dangling colon.
QString DatabaseErrorText(const QString& lead, const QString& driverText) {
    const QString tidy = TidyDriverText(driverText);
    if (tidy.isEmpty())
        return lead.endsWith(QStringLiteral("：")) ? lead.chopped(1) + QStringLiteral("。") : lead;
    return lead + QLatin1Char('\n') + tidy;
}

// Takes ownership of the statement handle; the destructor closes the cursor and then frees the
// handle.
Recordset::Recordset(void* statement, Connection* connection)
    : statement_(statement), connection_(connection) {}

Recordset::~Recordset() {
    if (statement_) {
        SQLCloseCursor(statement_);
        SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    }
}

// Once done_ is set by end of data, an error or a cancel, every later call returns false; Error()
// tells which of these it was.
bool Recordset::Next() {
    if (done_)
        return false;
    // The cancel flag is checked before every fetch, so cancelling during a long read stops at the
    // next row.
    if (connection_ && connection_->Cancelled()) {
        error_ = CancelledText();
        done_ = true;
        return false;
    }
    BusyCall busy(connection_, statement_);
    const SQLRETURN rc = SQLFetch(statement_);
    if (rc == SQL_NO_DATA) {
        done_ = true;
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) {
        error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement_, QStringLiteral("读取数据失败。"));
        done_ = true;
        return false;
    }
    // Resets the row to default Variants and reads the columns left to right, the order SQLGetData
    // allows without driver extensions.
    row_.assign(columns_.size(), Variant());
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (!ReadColumn(int(i), row_[i])) {
            error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement_,
                                   QStringLiteral("读取列“%1”失败。").arg(columns_[i].name));
            done_ = true;
            return false;
        }
    }
    return true;
}

// Chooses the C type from the column's SQL type. Integers are fetched as 64-bit values and then
// narrowed, and every type not listed, including decimals, dates and GUIDs, is fetched as wide
// text.
bool Recordset::ReadColumn(int index, Variant& value) {
    const ColumnInfo& column = columns_[size_t(index)];
    const SQLUSMALLINT number = SQLUSMALLINT(index + 1);
    SQLLEN indicator = 0;
    switch (column.sqlType) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT: {
        if (column.isUnsigned) {
            SQLUBIGINT v = 0;
            if (!SQL_SUCCEEDED(SQLGetData(statement_, number, SQL_C_UBIGINT, &v, 0, &indicator)))
                return false;
            value = indicator == SQL_NULL_DATA ? Variant::Null()
                                               : UnsignedOfWidth(column.sqlType, uint64_t(v));
        } else {
            SQLBIGINT v = 0;
            if (!SQL_SUCCEEDED(SQLGetData(statement_, number, SQL_C_SBIGINT, &v, 0, &indicator)))
                return false;
            value = indicator == SQL_NULL_DATA ? Variant::Null()
                                               : SignedOfWidth(column.sqlType, int64_t(v));
        }
        return true;
    }
    case SQL_BIT: {
        unsigned char v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement_, number, SQL_C_BIT, &v, 0, &indicator)))
            return false;
        value = indicator == SQL_NULL_DATA ? Variant::Null() : Variant::Bool(v != 0);
        return true;
    }
    case SQL_REAL: {
        float v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement_, number, SQL_C_FLOAT, &v, 0, &indicator)))
            return false;
        value = indicator == SQL_NULL_DATA ? Variant::Null() : Variant::R4(v);
        return true;
    }
    case SQL_DOUBLE:
    case SQL_FLOAT: {
        double v = 0;
        if (!SQL_SUCCEEDED(SQLGetData(statement_, number, SQL_C_DOUBLE, &v, 0, &indicator)))
            return false;
        value = indicator == SQL_NULL_DATA ? Variant::Null() : Variant::R8(v);
        return true;
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY: {
        QByteArray data;
        bool isNull = false;
        if (!ReadLongData(statement_, number, true, data, isNull))
            return false;
        value = isNull ? Variant::Null() : Variant::Bytes(data);
        return true;
    }
    default: {
        QByteArray data;
        bool isNull = false;
        if (!ReadLongData(statement_, number, false, data, isNull))
            return false;
        if (isNull) {
            value = Variant::Null();
            return true;
        }
        // ReadLongData returns bytes, so the size is halved into UTF-16 units: 10 bytes give 5
        // characters.
        const QString text = FromWide(reinterpret_cast<const SQLWCHAR*>(data.constData()),
                                      data.size() / qsizetype(sizeof(SQLWCHAR)));
        VariantDecimal decimal;
        QDate date;
        QTime time;
        // Decimals and dates travel as text; what does not parse stays text.
        if ((column.sqlType == SQL_DECIMAL || column.sqlType == SQL_NUMERIC) &&
            ParseDecimalText(text, decimal))
            value = Variant::Decimal(decimal);
        else if (IsDateSqlType(column.sqlType) && ParseDateTimeText(text, date, time))
            value = Variant::DateTime(date, time);
        else
            value = Variant::String(text);
        return true;
    }
    }
}

// An index outside the current row, including any index before the first successful Next, returns
// a shared null Variant instead of failing.
const Variant& Recordset::Value(int column) const {
    static const Variant empty;
    if (column < 0 || size_t(column) >= row_.size())
        return empty;
    return row_[size_t(column)];
}

// Case-insensitive, and the first matching column wins; -1 means there is no such column.
int Recordset::ColumnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Returns nullptr both for an unknown name and when no row has been read yet.
const Variant* Recordset::Value(const QString& name) const {
    const int index = ColumnIndex(name);
    if (index < 0 || size_t(index) >= row_.size())
        return nullptr;
    return &row_[size_t(index)];
}

Connection::Connection() = default;

Connection::~Connection() {
    Close();
}

// Stores the start time first and then the phase; the two are separate atomics.
void Connection::EnterPhase(Phase phase) {
    phaseSince_.store(SteadyMs());
    phase_.store(int(phase));
}

Connection::Phase Connection::CurrentPhase(qint64& sinceMs) const {
    const Phase phase = Phase(phase_.load());
    sinceMs = phaseSince_.load();
    return phase;
}

// Sets the flag even when nothing is running, so later Open, AllocStatement and Next calls refuse
// to start. Returns true only when a running statement was sent SQLCancel.
bool Connection::Cancel() {
    std::lock_guard lock(busyMutex_);
    cancelled_.store(true);
    if (!busyStatement_)
        return false;
    SQLCancel(busyStatement_);
    return true;
}

// Each handle is set to null after it is freed, so Close can be called again. The connection
// handle is freed before the environment because ODBC frees children before their parent.
void Connection::Close() {
    EnterPhase(Phase::Idle);
    if (connection_) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
}

// Any earlier connection is closed first, and error_ is reset, so a failed reopen leaves the
// object closed.
bool Connection::Open(const QString& text) {
    Close();
    error_.clear();
    if (Cancelled()) {
        error_ = CancelledText();
        return false;
    }
    QString connectionString;
    if (!ResolveConnectionString(text, connectionString, error_))
        return false;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
        environment_ = nullptr;
        error_ = QStringLiteral("无法初始化 ODBC 环境。");
        return false;
    }
    // ODBC requires the version attribute on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                  0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &dbc))) {
        error_ =
            DiagnosticsOr(SQL_HANDLE_ENV, environment_, QStringLiteral("无法创建数据库连接。"));
        Close();
        return false;
    }
    // A server that accepts and never answers must not hold the designer: the driver gives up
    // after the login timeout and says why.
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(SQLULEN(kLoginTimeoutSeconds)), 0);
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    // The Login phase covers only the driver connect call, and the phase goes back to Idle
    // whatever the result.
    EnterPhase(Phase::Login);
    const SQLRETURN rc = SQLDriverConnectW(
        dbc, nullptr, const_cast<SQLWCHAR*>(Wide(connectionString)), SQL_NTS, completed,
        SQLSMALLINT(std::size(completed)), &completedLength, SQL_DRIVER_NOPROMPT);
    EnterPhase(Phase::Idle);
    if (!SQL_SUCCEEDED(rc)) {
        error_ = DiagnosticsOr(SQL_HANDLE_DBC, dbc, QStringLiteral("连接数据库失败。"));
        // dbc has not been stored in connection_ yet, so it is freed here; Close then frees the
        // environment.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        Close();
        return false;
    }
    connection_ = dbc;
    return true;
}

// The caller owns the returned handle and in every use hands it to a Recordset, which frees it.
void* Connection::AllocStatement() {
    error_.clear();
    if (Cancelled()) {
        error_ = CancelledText();
        return nullptr;
    }
    if (!connection_) {
        error_ = QStringLiteral("连接未打开。");
        return nullptr;
    }
    // Entered only on a change, so phaseSince_ keeps the time the first statement began.
    if (Phase(phase_.load()) != Phase::Statement)
        EnterPhase(Phase::Statement);
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement))) {
        error_ = DiagnosticsOr(SQL_HANDLE_DBC, connection_, QStringLiteral("无法创建语句。"));
        return nullptr;
    }
    // A driver without query timeouts answers with a warning; the statement runs all the same.
    SQLSetStmtAttrW(statement, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(SQLULEN(kQueryTimeoutSeconds)), 0);
    return statement;
}

// With all arguments null, SQLTables lists every table. In ODBC's catalog layout, result columns 1
// to 3 (0-based) hold the schema, name and type.
bool Connection::Tables(std::vector<TableInfo>& tables) {
    tables.clear();
    SQLHSTMT statement = AllocStatement();
    if (!statement)
        return false;
    Recordset rs(statement, this);
    // Declared after rs, so it is destroyed first and busyStatement_ is cleared before the
    // Recordset frees the handle.
    BusyCall busy(this, statement);
    if (!SQL_SUCCEEDED(SQLTablesW(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0))) {
        error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("无法列出数据表。"));
        return false;
    }
    rs.columns_ = DescribeResult(statement, error_);
    // A result with fewer than four columns cannot hold the columns read below.
    if (rs.columns_.size() < 4) {
        if (error_.isEmpty())
            error_ = QStringLiteral("无法列出数据表。");
        return false;
    }
    while (rs.Next()) {
        TableInfo table;
        table.schema = VariantText(rs.Value(1));
        table.name = VariantText(rs.Value(2));
        table.type = VariantText(rs.Value(3));
        tables.push_back(table);
    }
    // Next records fetch, read and cancel errors in the recordset, and the loop's end alone cannot
    // tell these from the end of data.
    error_ = rs.Error();
    return error_.isEmpty();
}

QString Connection::IdentifierQuote() {
    if (!connection_ || Cancelled())
        return {};
    SQLWCHAR quote[16] = {};
    SQLSMALLINT length = 0;
    // The length passed is in bytes and leaves one SQLWCHAR free, so the zero-filled buffer always
    // stays terminated for FromWideZ.
    if (!SQL_SUCCEEDED(SQLGetInfoW(connection_, SQL_IDENTIFIER_QUOTE_CHAR, quote,
                                   SQLSMALLINT(sizeof(quote) - sizeof(SQLWCHAR)), &length)))
        return {};
    // A blank means the driver does not quote identifiers.
    return FromWideZ(quote).trimmed();
}

// Prepares without executing and reads the shape of the result; rs is there only so the handle is
// freed on every path.
bool Connection::Describe(const QString& sql, std::vector<ColumnInfo>& columns) {
    columns.clear();
    SQLHSTMT statement = AllocStatement();
    if (!statement)
        return false;
    Recordset rs(statement, this);
    BusyCall busy(this, statement);
    if (!SQL_SUCCEEDED(SQLPrepareW(statement, const_cast<SQLWCHAR*>(Wide(sql)), SQL_NTS))) {
        error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("语句无法执行。"));
        return false;
    }
    columns = DescribeResult(statement, error_);
    return error_.isEmpty();
}

// Returns a readable Recordset, or nullptr with error_ set.
std::unique_ptr<Recordset> Connection::Execute(const QString& sql,
                                               const std::vector<DbParameter>& parameters) {
    error_.clear();
    // Every value is converted before anything reaches the database.
    auto storage = std::make_unique<ParameterStorage>();
    for (size_t i = 0; i < parameters.size(); ++i) {
        auto slot = std::make_unique<ParameterStorage::Slot>();
        if (!ConvertParameter(parameters[i], int(i), *slot, error_))
            return nullptr;
        storage->slots.push_back(std::move(slot));
    }
    SQLHSTMT statement = AllocStatement();
    if (!statement)
        return nullptr;
    // Wrapped at once, so each early return below frees the statement.
    std::unique_ptr<Recordset> rs(new Recordset(statement, this));
    BusyCall busy(this, statement);
    // Moved in before binding, so the buffers the driver is given share the statement's lifetime.
    rs->parameters_ = std::move(storage);
    if (!SQL_SUCCEEDED(SQLPrepareW(statement, const_cast<SQLWCHAR*>(Wide(sql)), SQL_NTS))) {
        error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("语句无法执行。"));
        return nullptr;
    }
    SQLSMALLINT expected = 0;
    // The count is checked only when the driver can report it; if SQLNumParams fails, binding goes
    // ahead.
    if (SQL_SUCCEEDED(SQLNumParams(statement, &expected)) &&
        size_t(expected) != parameters.size()) {
        error_ = QStringLiteral("语句需要 %1 个参数，给出了 %2 个。")
                     .arg(expected)
                     .arg(parameters.size());
        return nullptr;
    }
    for (size_t i = 0; i < rs->parameters_->slots.size(); ++i) {
        if (!SQL_SUCCEEDED(
                BindParameter(statement, SQLUSMALLINT(i + 1), *rs->parameters_->slots[i]))) {
            error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("参数绑定失败。"));
            return nullptr;
        }
    }
    const SQLRETURN rc = SQLExecute(statement);
    // SQL_NO_DATA, as when an update touches no rows, is not an error.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        error_ = DiagnosticsOr(SQL_HANDLE_STMT, statement, QStringLiteral("语句执行失败。"));
        return nullptr;
    }
    rs->columns_ = DescribeResult(statement, error_);
    if (!error_.isEmpty())
        return nullptr;
    // A statement with no result columns yields a Recordset whose Next returns false straight
    // away.
    if (rs->columns_.empty())
        rs->done_ = true;
    return rs;
}

namespace {

// Lister is SQLDriversW or SQLDataSourcesW, which share one signature. The loop fetches the first
// entry and then the next until a call stops succeeding, keeping only the names and discarding the
// detail text.
template <typename Lister> QStringList ListNames(Lister list) {
    QStringList names;
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return names;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    SQLWCHAR name[512];
    SQLWCHAR detail[2048];
    for (;;) {
        SQLSMALLINT nameLength = 0, detailLength = 0;
        const SQLRETURN rc = list(env, direction, name, SQLSMALLINT(std::size(name)), &nameLength,
                                  detail, SQLSMALLINT(std::size(detail)), &detailLength);
        if (!SQL_SUCCEEDED(rc))
            break;
        names << FromWideZ(name);
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return names;
}

} // namespace

QStringList ListOdbcDrivers() {
    return ListNames(SQLDriversW);
}

QStringList ListOdbcDataSources() {
    return ListNames(SQLDataSourcesW);
}

} // namespace vantrix
