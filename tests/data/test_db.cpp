/*
 * Runs Connection against a SQLite database through the ODBC sandbox's driver manager. The tests
 * open the database directly and through a data link file, list its tables and views, and describe
 * a query's columns as ADO type numbers without running it. They execute statements whose
 * parameters are converted from text to a declared type, and read row values as variants that
 * VariantText or FormatVariantText turns into text. Further tests cover the driver and data source
 * lists, the login timeout against a silent server, and the mapping between SQL and ADO type
 * numbers. One database is built per suite and shared by every test.
 */
#include "data/DataLinkFile.h"
#include "data/db/Database.h"
#include "tests/data/OdbcTestSupport.h"

#include <arpa/inet.h>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace vantrix;

namespace {

class DatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sandbox = new testsupport::OdbcSandbox;
        QString error;
        ASSERT_TRUE(sandbox->Init(error)) << error.toStdString();
        dbPath = sandbox->Path(QStringLiteral("t.db"));
        // t has a column of each kind read below, with two rows: 小明 aged 2 with every value set,
        // and b aged 10 with NULL score and pic and a date without a time. v is a view for the
        // table listing.
        ASSERT_TRUE(sandbox->CreateDatabase(
            dbPath,
            "CREATE TABLE t(name TEXT, age INTEGER, score REAL, born TIMESTAMP, pic BLOB);\n"
            "INSERT INTO t VALUES('小明', 2, 1.5, '2024-03-07 13:04:05', x'0102');\n"
            "INSERT INTO t VALUES('b', 10, NULL, '2024-03-08', NULL);\n"
            "CREATE VIEW v AS SELECT name FROM t;\n",
            error))
            << error.toStdString();
    }
    static void TearDownTestSuite() {
        delete sandbox;
        sandbox = nullptr;
    }

    static QString ConnectionString() {
        return QStringLiteral("Driver=SQLite3;Database=") + dbPath;
    }

    static inline testsupport::OdbcSandbox* sandbox = nullptr;
    static inline QString dbPath;
};

TEST_F(DatabaseTest, OpensThroughADataLinkFileAndListsTablesAndViews) {
    const QString udl = sandbox->Path(QStringLiteral("t.udl"));
    ASSERT_TRUE(WriteDataLinkFile(udl, ConnectionString()));
    Connection db;
    // The File Name= form makes Open read the data link file and connect with the string inside
    // it.
    ASSERT_TRUE(db.Open(QStringLiteral("File Name=") + udl)) << db.Error().toStdString();
    std::vector<TableInfo> tables;
    ASSERT_TRUE(db.Tables(tables)) << db.Error().toStdString();
    QStringList seen;
    for (const TableInfo& t : tables)
        seen << t.name + QLatin1Char('/') + t.type;
    EXPECT_TRUE(seen.contains(QStringLiteral("t/TABLE"))) << seen.join(' ').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("v/VIEW"))) << seen.join(' ').toStdString();
}

TEST_F(DatabaseTest, OpenFailuresCarryTheDiagnostics) {
    Connection db;
    // Each failed Open leaves the connection closed with the driver manager's message in Error,
    // and the same object is reused for the next two tries.
    EXPECT_FALSE(db.Open(QStringLiteral("Driver=NoSuch;Database=x")));
    EXPECT_TRUE(db.Error().contains(QStringLiteral("Can't open lib"))) << db.Error().toStdString();
    EXPECT_FALSE(db.IsOpen());
    // A data-link file made on Windows names an OLE DB provider the driver manager does not
    // know.
    const QString udl = sandbox->Path(QStringLiteral("win.udl"));
    ASSERT_TRUE(WriteDataLinkFile(udl, QStringLiteral("Provider=SQLOLEDB.1;Data Source=srv")));
    EXPECT_FALSE(db.Open(QStringLiteral("File Name=") + udl));
    EXPECT_TRUE(db.Error().contains(QStringLiteral("Driver Manager"))) << db.Error().toStdString();
    // A data link file that does not exist gives an error naming it.
    EXPECT_FALSE(db.Open(QStringLiteral("File Name=") + sandbox->Path(QStringLiteral("none.udl"))));
    EXPECT_TRUE(db.Error().contains(QStringLiteral("none.udl")));
}

TEST_F(DatabaseTest, DescribesColumnsWithAdoNumbersWithoutRunning) {
    Connection db;
    ASSERT_TRUE(db.Open(ConnectionString())) << db.Error().toStdString();
    std::vector<ColumnInfo> columns;
    // One type number comes back per selected column, in select order.
    ASSERT_TRUE(db.Describe(QStringLiteral("SELECT name, age, score, born, pic FROM t"), columns))
        << db.Error().toStdString();
    ASSERT_EQ(columns.size(), 5u);
    const int expected[] = {201, 3, 5, 135, 128};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(columns[i].adoType, expected[i]) << columns[i].name.toStdString();
    EXPECT_EQ(columns[0].name, QStringLiteral("name"));
    // Describing a statement does not run it.
    ASSERT_TRUE(db.Describe(QStringLiteral("DELETE FROM t"), columns)) << db.Error().toStdString();
    EXPECT_TRUE(columns.empty());
    // The count is still 2, so the DELETE was only described.
    auto rs = db.Execute(QStringLiteral("SELECT COUNT(*) FROM t"));
    ASSERT_TRUE(rs && rs->Next());
    EXPECT_EQ(VariantText(rs->Value(0)), QStringLiteral("2"));
    // An unknown column fails while describing, with a message in Error.
    EXPECT_FALSE(db.Describe(QStringLiteral("SELECT nope FROM t"), columns));
    EXPECT_FALSE(db.Error().isEmpty());
}

TEST_F(DatabaseTest, ParametersAreConvertedToTheirDeclaredType) {
    Connection db;
    ASSERT_TRUE(db.Open(ConnectionString())) << db.Error().toStdString();
    // age+0 has no column affinity, so the comparison follows the bound value's own type.
    const QString sql =
        QStringLiteral("SELECT * FROM (SELECT name, age+0 AS age FROM t) AS x WHERE age > ?");
    // Bound as type 3, "3" becomes a number: b, aged 10, passes and 小明, aged 2, does not.
    auto rs = db.Execute(sql, {{3, QStringLiteral("3")}});
    ASSERT_TRUE(rs) << db.Error().toStdString();
    QStringList names;
    while (rs->Next())
        names << VariantText(*rs->Value(QStringLiteral("NAME")));
    EXPECT_TRUE(rs->Error().isEmpty()) << rs->Error().toStdString();
    EXPECT_EQ(names, QStringList{QStringLiteral("b")});

    // The same value bound as text compares as text and finds nothing.
    rs = db.Execute(sql, {{200, QStringLiteral("3")}});
    ASSERT_TRUE(rs) << db.Error().toStdString();
    // SQLite ranks every number below every text value, so age > '3' holds for no row.
    EXPECT_FALSE(rs->Next());

    // A value that does not convert is refused before the statement runs.
    rs = db.Execute(QStringLiteral("INSERT INTO t(name, age) VALUES('zzz', ?)"),
                    {{3, QStringLiteral("abc")}});
    // The zero count below shows that no row went in, and Error quotes the value abc.
    EXPECT_FALSE(rs);
    EXPECT_TRUE(db.Error().contains(QStringLiteral("abc")));
    rs = db.Execute(QStringLiteral("SELECT COUNT(*) FROM t WHERE name = ?"),
                    {{202, QStringLiteral("zzz")}});
    ASSERT_TRUE(rs && rs->Next());
    EXPECT_EQ(VariantText(rs->Value(0)), QStringLiteral("0"));

    // Wrong parameter counts and out-of-range values are errors, not guesses.
    EXPECT_FALSE(db.Execute(sql, {}));
    EXPECT_FALSE(db.Execute(sql, {{2, QStringLiteral("70000")}}));
    EXPECT_TRUE(db.Execute(sql, {{135, QStringLiteral("2024-03-07 13:04:05")}}));
    EXPECT_FALSE(db.Execute(sql, {{135, QStringLiteral("yesterday")}}));
}

TEST_F(DatabaseTest, RowsReadEveryColumnAsAVariant) {
    Connection db;
    ASSERT_TRUE(db.Open(ConnectionString())) << db.Error().toStdString();
    // The last column repeats the name name with a different value to test lookup by name, and
    // ORDER BY age puts 小明 first.
    auto rs = db.Execute(QStringLiteral("SELECT name, age, score, born, pic, age AS name "
                                        "FROM t ORDER BY age"));
    ASSERT_TRUE(rs) << db.Error().toStdString();
    ASSERT_TRUE(rs->Next()) << rs->Error().toStdString();
    const QLocale zh(QLocale::Chinese, QLocale::China);
    EXPECT_EQ(VariantText(rs->Value(0)), QStringLiteral("小明"));
    EXPECT_EQ(rs->Value(1).Type(), VT_I4);
    EXPECT_EQ(VariantText(rs->Value(2)), QStringLiteral("1.5"));
    EXPECT_EQ(rs->Value(3).Type(), VT_DATE);
    // The Chinese locale formats the timestamp as year/month/day without leading zeros.
    EXPECT_EQ(VariantText(rs->Value(3), zh), QStringLiteral("2024/3/7 13:04:05"));
    QString text;
    // The blob has no text form: formatting fails and leaves a type marker in text, while
    // BytesValue returns the raw bytes.
    EXPECT_FALSE(FormatVariantText(rs->Value(4), text));
    EXPECT_EQ(text, QStringLiteral("Unk type 8209/n"));
    EXPECT_EQ(rs->Value(4).BytesValue(), QByteArray("\x01\x02", 2));
    // By name: the first column of that name.
    EXPECT_EQ(VariantText(*rs->Value(QStringLiteral("name"))), QStringLiteral("小明"));

    ASSERT_TRUE(rs->Next());
    EXPECT_TRUE(rs->Value(2).IsNull());
    // NULL formats successfully to empty text.
    EXPECT_TRUE(FormatVariantText(rs->Value(2), text));
    EXPECT_EQ(text, QString());
    EXPECT_TRUE(rs->Value(4).IsNull());
    // A midnight value shows as the date alone.
    EXPECT_EQ(VariantText(rs->Value(3), zh), QStringLiteral("2024/3/8"));
    // After the last row Next returns false and Error stays empty.
    EXPECT_FALSE(rs->Next());
    EXPECT_TRUE(rs->Error().isEmpty());
}

TEST_F(DatabaseTest, LongTextsAndWideIntegersComeBackWhole) {
    Connection db;
    ASSERT_TRUE(db.Open(ConnectionString())) << db.Error().toStdString();
    // 20000 characters, and -9007199254740993, which is -(2^53 + 1) and has no exact double, so a
    // round trip through double would change it. Both must come back unchanged.
    auto rs = db.Execute(
        QStringLiteral("SELECT ? AS s, CAST(? AS INTEGER) AS big"),
        {{203, QString(20000, QChar(0x4E2D))}, {20, QStringLiteral("-9007199254740993")}});
    ASSERT_TRUE(rs) << db.Error().toStdString();
    ASSERT_TRUE(rs->Next()) << rs->Error().toStdString();
    EXPECT_EQ(VariantText(rs->Value(0)), QString(20000, QChar(0x4E2D)));
    EXPECT_EQ(VariantText(rs->Value(1)), QStringLiteral("-9007199254740993"));
}

TEST_F(DatabaseTest, DriversAndDataSourcesComeFromTheDriverManager) {
    // Both names must be known to the driver manager that the sandbox sets up.
    EXPECT_TRUE(ListOdbcDrivers().contains(QStringLiteral("SQLite3")));
    EXPECT_TRUE(ListOdbcDataSources().contains(QStringLiteral("TestDsn")));
}

// A server that accepts the connection and never answers (the kernel completes the handshake
// of a listening socket nobody serves): logging in gives up after the login timeout with the
// driver's message instead of holding the designer for ever.
TEST_F(DatabaseTest, AServerThatNeverAnswersFailsWithTheDriversMessage) {
    // The PostgreSQL ODBC driver is needed because it dials a server and port; without it the test
    // fails rather than skips.
    const QString driver = testsupport::FindPostgresOdbcDriver();
    ASSERT_FALSE(driver.isEmpty()) << "psqlodbcw.so not found (package odbc-postgresql)";
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Port 0 lets the kernel pick a free loopback port, and getsockname reads back which port it
    // chose.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const QString text =
        QStringLiteral("Driver=%1;Servername=127.0.0.1;Port=%2;Database=d;Username=u;Password=p")
            .arg(driver)
            .arg(ntohs(address.sin_port));

    // Open runs on its own thread, so this thread can stop waiting once the guard time is up.
    auto opened = std::async(std::launch::async, [text] {
        Connection db;
        const bool ok = db.Open(text);
        return std::pair{ok, db.Error()};
    });
    // Only a guard against a hang: the login timeout ends the wait long before.
    const auto guard = std::chrono::seconds(Connection::kLoginTimeoutSeconds * 4);
    const bool finished = opened.wait_for(guard) == std::future_status::ready;
    ::close(listener); // unblocks a driver that ignored the timeout
    ASSERT_TRUE(finished) << "the login did not give up";
    const auto [ok, error] = opened.get();
    // The login failed and its message names a timeout, rather than the thread hanging or the
    // driver failing for another reason.
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(QStringLiteral("timeout"), Qt::CaseInsensitive))
        << error.toStdString();
}

// An unknown SQL type number maps to 0, and each listed ADO number survives a trip to an SQL type
// and back.
TEST(AdoTypeTable, MapsBothWays) {
    EXPECT_EQ(AdoTypeFromSqlType(4), 3);     // SQL_INTEGER
    EXPECT_EQ(AdoTypeFromSqlType(-10), 203); // SQL_WLONGVARCHAR
    EXPECT_EQ(AdoTypeFromSqlType(93), 135);  // SQL_TYPE_TIMESTAMP
    EXPECT_EQ(AdoTypeFromSqlType(12345), 0);
    for (int ado : {2,   3,   4,   5,   11,  14,  16,  20,  72,  131, 133,
                    134, 135, 128, 129, 200, 201, 202, 203, 204, 205})
        EXPECT_EQ(AdoTypeFromSqlType(SqlTypeFromAdoType(ado)), ado) << ado;
}

} // namespace
