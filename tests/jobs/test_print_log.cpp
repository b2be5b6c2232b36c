/*
 * Tests the per-label print log: MakeLogDatabasePath turns a label id into a .db path under
 * GetLogsDir(), SQLiteHelper::GetHelper hands out one helper per path that creates the b_LogDetail
 * table, and WritePrintLog, IsKeyInPrintLog, InsertLog, QueryLogs and PrintLogRun write, look up
 * and query rows through it. The PrintLog fixture points QVR_PROGRAM_DIR at a fresh temporary
 * folder for each test, so every log file is created inside that test's folder. The sqlite3
 * command-line shell seeds rows and reads files back independently of the helper. Tests cover file
 * creation and repair, exact stored bytes, local-day ranges, LIKE filters, damaged files, rejected
 * ids, thread serialisation and waiting on another program's lock.
 */
#include "jobs/SQLiteHelper.h"
#include "model/DataFolders.h"
#include "tests/common/TestSupport.h"
#include "tests/jobs/JobsTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>

using namespace vantrix;
using testsupport::runProcess;

namespace {

// The label id every test uses; MakeLogDatabasePath accepts it, and the first test shows it
// becomes the file name GetLogsDir()/<id>.db.
const QString kLabelId = QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9");

// The sqlite3 command-line shell: seeds logs and reads them back.
QString Sqlite(const QString& db, const QString& sql) {
    // Database and SQL go as separate arguments, so the shell runs the whole SQL text against that
    // file and creates the file if it is missing, which the repair test relies on.
    const auto result = runProcess(QStringLiteral("sqlite3"), {db, sql});
    // A non-fatal check: a failed shell call marks the test failed but still returns its output,
    // so callers carry on.
    EXPECT_EQ(result.exitCode, 0) << result.err.toStdString();
    // Trimming drops the shell's trailing newline so single values compare directly with literals.
    return QString::fromUtf8(result.out).trimmed();
}

// Seconds since the epoch of a UTC date and time, independent of the local zone.
int64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    // Zero-initialised so unused fields such as tm_isdst do not hold garbage; timegm reads the
    // fields as UTC and ignores TZ, unlike mktime.
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

// Sets the process's local zone for one test and restores it afterwards.
class ScopedZone {
public:
    // Remembers whether TZ was set at all, because an unset TZ and a set one are restored
    // differently.
    explicit ScopedZone(const char* zone) {
        const char* old = getenv("TZ");
        hadOld_ = old != nullptr;
        if (old)
            old_ = old;
        setenv("TZ", zone, 1);
        // Reloads the zone so later local-time conversions in this process use the new TZ.
        tzset();
    }
    // Restores the earlier value, or removes TZ if there was none, then reloads the zone again.
    ~ScopedZone() {
        if (hadOld_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

class PrintLog : public ::testing::Test {
protected:
    // A fatal assertion in SetUp skips the test body, so tests never run without the sqlite3 shell
    // or a usable temporary folder.
    void SetUp() override {
        ASSERT_TRUE(testsupport::haveProgram(QStringLiteral("sqlite3")));
        ASSERT_TRUE(dir_.isValid());
        // Every log path is looked up under this folder, which is why Tree() over dir_ sees every
        // file the code creates.
        qputenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Files")));
    }
    // Unset before dir_ is destroyed, so no later code sees a folder that no longer exists.
    void TearDown() override { qunsetenv("QVR_PROGRAM_DIR"); }

    // Resolves the log path for kLabelId; the first test shows this creates the logs folder but
    // not the .db file.
    QString LogPath() {
        QString path;
        EXPECT_TRUE(MakeLogDatabasePath(kLabelId, path));
        return path;
    }

    // Every file and folder below the program folder, relative to it.
    QStringList Tree() const {
        QStringList entries;
        // Hidden is included so dot-named entries also count; sorting makes two listings
        // comparable whatever order the iterator uses.
        QDirIterator it(dir_.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries << QDir(dir_.path()).relativeFilePath(it.next());
        entries.sort();
        return entries;
    }

    // Seeds rows (time, key, data) through the command-line shell.
    void Seed(const QString& db, const std::vector<std::tuple<int64_t, QString, QString>>& rows) {
        // FTimeStr is computed by SQLite from FTime as UTC text, matching what the helper itself
        // stores. Keys and data are spliced in unquoted, so seeded values must not contain quotes.
        QString sql;
        for (const auto& [time, key, data] : rows)
            sql += QStringLiteral("INSERT INTO b_LogDetail (FTime,FTimeStr,FKey,FData) VALUES "
                                  "(%1,datetime(%1,'unixepoch'),'%2','%3');")
                       .arg(time)
                       .arg(key, data);
        Sqlite(db, sql);
    }

    // The keys of the rows found, sorted and joined by commas.
    std::string Keys(SQLiteHelper* helper, int filter, const QString& text, int64_t from,
                     int64_t to) {
        // A failed query fails the test and prints the helper's error. An empty result gives an
        // empty string, which the filter cases compare against.
        PrintLogArray rows;
        EXPECT_TRUE(helper->QueryLogs(filter, text, from, to, &rows))
            << helper->lastError().toStdString();
        QStringList keys;
        for (const PrintLogRow& row : rows.rows)
            keys << row.key;
        // Sorted so the result does not depend on the order QueryLogs returns rows.
        keys.sort();
        return keys.join(QLatin1Char(',')).toStdString();
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(PrintLog, FirstUseCreatesTheFileWithItsTableAndFindsNothing) {
    const QString path = LogPath();
    EXPECT_EQ(path, GetLogsDir() + QStringLiteral("/") + kLabelId + QStringLiteral(".db"));
    EXPECT_TRUE(QFileInfo(GetLogsDir()).isDir());
    // Resolving the path alone creates no file.
    EXPECT_FALSE(QFile::exists(path));

    // A lookup in a missing log answers NotFound and, as the next checks show, creates the file
    // with its table.
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "K1"), KeyLookup::NotFound);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(
        Sqlite(path, QStringLiteral("SELECT sql FROM sqlite_master WHERE name='b_LogDetail'")),
        kPrintLogCreateTable);
    // Pins the constant to the exact statement, and the check above shows the created table's
    // stored SQL is exactly that text.
    EXPECT_EQ(kPrintLogCreateTable,
              QStringLiteral("CREATE TABLE b_LogDetail (FID INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "FTime INTEGER, FTimeStr TEXT, FKey TEXT, FData TEXT)"));

    // The second print adds to the same file.
    ASSERT_TRUE(WritePrintLog(kLabelId, "K1", "{\n   \"k\" : \"K1\"\n}\n"));
    // Both writes land in the same file, in insert order.
    ASSERT_TRUE(WritePrintLog(kLabelId, "K2", "{}"));
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT group_concat(FKey) FROM b_LogDetail")),
              QStringLiteral("K1,K2"));
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "K1"), KeyLookup::Found);
    // Lookups are case-sensitive, and an empty key matches nothing.
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "k1"), KeyLookup::NotFound);
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, ""), KeyLookup::NotFound);
}

TEST_F(PrintLog, BrokenOrMissingTablesAreMadeAgain) {
    const QString path = LogPath();
    const QString sql = QStringLiteral("SELECT sql FROM sqlite_master WHERE name='b_LogDetail'");

    // An empty file, as an interrupted creation leaves it.
    {
        // Opening for writing and closing at once leaves a zero-length file.
        QFile empty(path);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    // GetHelper builds the table inside the empty file rather than failing.
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(Sqlite(path, sql), kPrintLogCreateTable);

    // A file that holds only some other table; the same helper comes back.
    ASSERT_TRUE(QFile::remove(path));
    Sqlite(path, QStringLiteral("CREATE TABLE other (x); INSERT INTO other VALUES (7);"));
    // Helpers are cached per path, so the same pointer returns after the file is replaced.
    EXPECT_EQ(SQLiteHelper::GetHelper(path), helper);
    EXPECT_EQ(Sqlite(path, sql), kPrintLogCreateTable);
    // Only the log table is added; other tables in the file are left untouched.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT x FROM other")), QStringLiteral("7"));

    // Deleted by the log dialog: the next use makes it again.
    ASSERT_TRUE(helper->InsertLog("a", 1, "d", 1));
    // The file disappears under a live helper.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(SQLiteHelper::GetHelper(path), helper);
    EXPECT_EQ(Sqlite(path, sql), kPrintLogCreateTable);
    // The helper notices the missing file and recreates it, and the earlier row is gone with it.
    EXPECT_EQ(helper->IsKeyLogged("a", 1), KeyLookup::NotFound);

    // An empty path yields no helper.
    EXPECT_EQ(SQLiteHelper::GetHelper(QString()), nullptr);
}

TEST_F(PrintLog, InsertWritesTimeKeyAndData) {
    const QString path = LogPath();
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    ASSERT_NE(helper, nullptr);

    // Whole seconds before and after the inserts bound every FTime written.
    const int64_t before = time(nullptr);
    const std::string data = "{\n   \"名称\" : \"甲'乙\"\n}\n";
    // An empty key with length 0 and a null key, on the next line, are both stored as empty text,
    // so two rows match FKey = ''.
    ASSERT_TRUE(helper->InsertLog("", 0, data.data(), static_cast<int>(data.size())));
    ASSERT_TRUE(helper->InsertLog(nullptr, 0, "x", 1));
    // Only the given lengths are stored: 3 bytes of "KEY-TAIL" give "KEY" and 1 byte of "yz" gives
    // "y".
    ASSERT_TRUE(helper->InsertLog("KEY-TAIL", 3, "yz", 1)); // lengths count, not terminators
    const int64_t after = time(nullptr);

    // No data: nothing written.
    EXPECT_FALSE(helper->InsertLog("k", 1, nullptr, 5));
    EXPECT_FALSE(helper->InsertLog("k", 1, "data", 0));

    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT count(*) FROM b_LogDetail")),
              QStringLiteral("3"));
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT count(*) FROM b_LogDetail WHERE FKey = '' AND "
                                          "typeof(FKey) = 'text'")),
              QStringLiteral("2"));
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT FKey || '|' || FData FROM b_LogDetail WHERE "
                                          "FID = 3")),
              QStringLiteral("KEY|y"));
    // FTime is stored as an integer within the bracket, and FTimeStr is the UTC text that SQLite's
    // datetime gives for it.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT count(*) FROM b_LogDetail WHERE FTimeStr = "
                                          "datetime(FTime,'unixepoch') AND typeof(FTime) = "
                                          "'integer' AND FTime BETWEEN %1 AND %2")
                               .arg(before)
                               .arg(after)),
              QStringLiteral("3"));
    // The hex comparison shows the UTF-8 bytes, the single quote and the newlines are stored
    // unchanged.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT hex(FData) FROM b_LogDetail WHERE FID = 1")),
              QString::fromLatin1(QByteArray::fromStdString(data).toHex().toUpper()));

    PrintLogArray rows;
    // Empty text selects every row in the range; here rows[0] is the row with FID 1.
    ASSERT_TRUE(helper->QueryLogs(kFilterByKey, QString(), before, after, &rows));
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[0].data, QString::fromStdString(data));
    EXPECT_EQ(rows.rows[0].timeText,
              Sqlite(path, QStringLiteral("SELECT FTimeStr FROM b_LogDetail WHERE FID = 1")));
}

TEST_F(PrintLog, DayRangesFollowTheLocalCalendar) {
    const QString path = LogPath();
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    ASSERT_NE(helper, nullptr);
    // UTC instants chosen around local midnights. At UTC+8, 15:59 UTC is 23:59 local and 16:00 UTC
    // is 00:00 of the next local day.
    Seed(path, {
                   // Shanghai (UTC+8) 2026-03-10 23:59 and 2026-03-11 00:00.
                   {Utc(2026, 3, 10, 15, 59, 0), QStringLiteral("sh-late"), QStringLiteral("d")},
                   {Utc(2026, 3, 10, 16, 0, 0), QStringLiteral("sh-next"), QStringLiteral("d")},
                   {Utc(2026, 3, 9, 16, 0, 0), QStringLiteral("sh-first"), QStringLiteral("d")},
                   // Berlin summer time (UTC+2) 2026-07-15 00:30 and 2026-07-14 23:30.
                   {Utc(2026, 7, 14, 22, 30, 0), QStringLiteral("be-15"), QStringLiteral("d")},
                   {Utc(2026, 7, 14, 21, 30, 0), QStringLiteral("be-14"), QStringLiteral("d")},
                   // Berlin 2026-03-30 00:30 (UTC+2), after the 23-hour day of 29 March.
                   {Utc(2026, 3, 29, 22, 30, 0), QStringLiteral("be-0330"), QStringLiteral("d")},
                   {Utc(2026, 3, 29, 21, 30, 0), QStringLiteral("be-0329"), QStringLiteral("d")},
               });
    {
        ScopedZone zone("Asia/Shanghai");
        // 04:00 UTC is 12:00 at UTC+8, so the bound sits in the middle of local day D.
        const int64_t dayD = Utc(2026, 3, 10, 4, 0, 0); // noon local
        const int64_t dayD1 = dayD + 86400;
        // Equal from and to give the whole local day: sh-first at its first second and sh-late at
        // 23:59, but not sh-next.
        EXPECT_EQ(Keys(helper, kFilterByKey, QString(), dayD, dayD), "sh-first,sh-late");
        EXPECT_EQ(Keys(helper, kFilterByKey, QString(), dayD1, dayD1), "sh-next");
        EXPECT_EQ(Keys(helper, kFilterByKey, QStringLiteral("sh"), dayD, dayD1),
                  "sh-first,sh-late,sh-next");
        // The time of day of the bounds does not matter.
        EXPECT_EQ(Keys(helper, kFilterByKey, QString(), Utc(2026, 3, 10, 15, 58, 0),
                       Utc(2026, 3, 9, 16, 0, 0)),
                  "sh-first,sh-late");
    }
    {
        ScopedZone zone("Europe/Berlin");
        const int64_t july15 = Utc(2026, 7, 15, 10, 0, 0);
        const int64_t july14 = Utc(2026, 7, 14, 10, 0, 0);
        // The key text keeps the March rows out of the July results; 22:30 UTC at UTC+2 is 00:30
        // of the following local day.
        EXPECT_EQ(Keys(helper, kFilterByKey, QStringLiteral("be-1"), july15, july15), "be-15");
        EXPECT_EQ(Keys(helper, kFilterByKey, QStringLiteral("be-1"), july14, july14), "be-14");
        const int64_t march29 = Utc(2026, 3, 29, 10, 0, 0);
        // On the day the clocks go forward, local midnight is still UTC+1 and the day lasts only
        // 23 hours. A fixed 24-hour span from local midnight would also take in 22:30 UTC, which
        // is already 00:30 of the next local day, so be-0330 would wrongly appear.
        EXPECT_EQ(Keys(helper, kFilterByKey, QStringLiteral("be-03"), march29, march29), "be-0329");
        EXPECT_EQ(
            Keys(helper, kFilterByKey, QStringLiteral("be-03"), march29 + 86400, march29 + 86400),
            "be-0330");
    }
}

TEST_F(PrintLog, TextFiltersUseLikeOnKeysOrData) {
    const QString path = LogPath();
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    ASSERT_NE(helper, nullptr);
    const int64_t t = Utc(2026, 5, 1, 12, 0, 0);
    Seed(path, {
                   {t, QStringLiteral("A1B"), QStringLiteral("batch x_y 甲")},
                   {t, QStringLiteral("AxB"), QStringLiteral("batch xzy")},
                   {t, QStringLiteral("AB"), QStringLiteral("batch xy")},
                   {t, QStringLiteral("zz"), QStringLiteral("other")},
               });
    // '_' is a one-character LIKE wildcard, so A_B matches A1B and AxB but not AB. Matching
    // ignores ASCII case, and a key filter never looks at the data.
    struct Case {
        int filter;
        const char16_t* text;
        const char* keys;
    } cases[] = {
        {kFilterByKey, u"A_B", "A1B,AxB"},
        {kFilterByKey, u"a_b", "A1B,AxB"},
        {kFilterByKey, u"AB", "AB"},
        {kFilterByKey, u"batch", ""},
        {kFilterByData, u"x_y", "A1B,AxB"},
        {kFilterByData, u"甲", "A1B"},
        {kFilterByData, u"BATCH", "A1B,AB,AxB"},
        {kFilterByData, u"", "A1B,AB,AxB,zz"},
        {kFilterByData, u"'; DROP TABLE b_LogDetail; --", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Keys(helper, c.filter, QString::fromUtf16(c.text), t, t), c.keys)
            << QString::fromUtf16(c.text).toStdString();
    }
    // Still 4 rows, so the filter text was never run as SQL.
    EXPECT_EQ(Sqlite(path, QStringLiteral("SELECT count(*) FROM b_LogDetail")),
              QStringLiteral("4"));
}

TEST_F(PrintLog, ADamagedLogIsReportedNotTakenAsEmpty) {
    const QString path = LogPath();
    SQLiteHelper* helper = SQLiteHelper::GetHelper(path);
    ASSERT_NE(helper, nullptr);
    // 3000 rows of 200 bytes each make the file large enough that its tail holds table pages, away
    // from the header.
    Sqlite(path, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n "
                                "WHERE i < 3000) INSERT INTO b_LogDetail (FTime,FTimeStr,FKey,"
                                "FData) SELECT 1780000000, '', 'key' || i, printf('%.200c', 'x') "
                                "FROM n;"));
    PrintLogArray rows;
    ASSERT_TRUE(helper->QueryLogs(kFilterByKey, QString(), 1780000000, 1780000000, &rows));
    ASSERT_EQ(rows.rows.size(), 3000u);

    // Overwrite the last pages with garbage.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // Requires more than 64 KiB, so the 32 KiB of 0x5a written over the tail leaves the start of
    // the file intact.
    ASSERT_GT(size, 16 * 4096);
    ASSERT_TRUE(file.seek(size - 8 * 4096));
    ASSERT_EQ(file.write(QByteArray(8 * 4096, '\x5a')), 8 * 4096);
    file.close();

    // A query that hits damaged pages fails with an error and clears rows, which held 3000 entries
    // before, so damage is never read as an empty log.
    EXPECT_FALSE(helper->QueryLogs(kFilterByKey, QString(), 1780000000, 1780000000, &rows));
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_FALSE(helper->lastError().isEmpty());
    // Failed is separate from NotFound, so a caller can tell a broken log from a key that was
    // never printed.
    EXPECT_EQ(helper->IsKeyLogged("absent", 6), KeyLookup::Failed);
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "absent"), KeyLookup::Failed);

    // A file that is no database at all.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 9000 bytes of one letter are no SQLite file, so the write fails with an error message.
    file.write(QByteArray(9000, 'n'));
    file.close();
    QString error;
    EXPECT_FALSE(WritePrintLog(kLabelId, "k", "data", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "k"), KeyLookup::Failed);
}

TEST_F(PrintLog, OnlyLabelIdsNameLogFiles) {
    const QStringList before = Tree();
    // Rejected ids: relative paths, absolute paths, a valid id inside a traversal, and an id one
    // character short.
    for (const QString& id :
         {QStringLiteral("../x"), QStringLiteral("/tmp/abs"), dir_.path() + "/abs",
          QStringLiteral("../0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"),
          QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9/.."),
          QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F")}) {
        SCOPED_TRACE(id.toStdString());
        // Starts non-empty to show that a rejected id clears the out-parameter.
        QString path = QStringLiteral("old");
        EXPECT_FALSE(MakeLogDatabasePath(id, path));
        EXPECT_TRUE(path.isEmpty());
        // An id that names no log is no log to trust: the lookup fails, the write too.
        EXPECT_EQ(IsKeyInPrintLog(id, "k"), KeyLookup::Failed);
        QString error;
        EXPECT_FALSE(WritePrintLog(id, "k", "data", &error));
        EXPECT_FALSE(error.isEmpty());
    }
    // A label without an id has no log.
    EXPECT_EQ(IsKeyInPrintLog(QString(), "k"), KeyLookup::NotFound);
    EXPECT_TRUE(WritePrintLog(QString(), "k", "data"));
    // An unchanged tree shows that none of the calls above created anything below the program
    // folder.
    EXPECT_EQ(Tree(), before);
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/abs.db")));

    // Letters of a GUID in either case name the one upper-case file.
    QString lower, upper;
    // Upper and lower case letters resolve to the same path, which ends in upper case.
    ASSERT_TRUE(MakeLogDatabasePath(QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9"), lower));
    ASSERT_TRUE(MakeLogDatabasePath(QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"), upper));
    EXPECT_EQ(lower, upper);
    EXPECT_TRUE(upper.endsWith("/0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9.db"));
}

TEST_F(PrintLog, ALogsPathThatIsAFileIsAFailure) {
    {
        // A plain file now sits where the logs folder belongs.
        QFile blocker(GetLogsDir());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
    }
    QString path;
    EXPECT_FALSE(MakeLogDatabasePath(kLabelId, path));
    EXPECT_EQ(IsKeyInPrintLog(kLabelId, "k"), KeyLookup::Failed);
    QString error;
    EXPECT_FALSE(WritePrintLog(kLabelId, "k", "data", &error));
    EXPECT_FALSE(error.isEmpty());
    // The failure leaves the blocking file in place.
    EXPECT_TRUE(QFileInfo(GetLogsDir()).isFile());

    // Without the data root the folder cannot be made (one level only).
    ASSERT_TRUE(QFile::remove(GetLogsDir()));
    // With the data root gone, the logs folder cannot be made and the root is not recreated.
    ASSERT_TRUE(QDir(GetDataRootDir()).removeRecursively());
    EXPECT_FALSE(MakeLogDatabasePath(kLabelId, path));
    EXPECT_FALSE(QFileInfo::exists(GetDataRootDir()));
}

TEST_F(PrintLog, OperationsOnOneHelperAreSerialised) {
    SQLiteHelper* helper = SQLiteHelper::GetHelper(LogPath());
    ASSERT_NE(helper, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each insert 10 keys of the form "t-i" and check each key is found right
        // after its own insert, giving 40 distinct keys.
        threads.emplace_back([helper, t] {
            for (int i = 0; i < 10; ++i) {
                const std::string key = std::to_string(t) + "-" + std::to_string(i);
                EXPECT_TRUE(helper->InsertLog(key.data(), static_cast<int>(key.size()), "d", 1));
                EXPECT_EQ(helper->IsKeyLogged(key.data(), static_cast<int>(key.size())),
                          KeyLookup::Found);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Sqlite(LogPath(), QStringLiteral("SELECT count(DISTINCT FKey) FROM b_LogDetail")),
              QStringLiteral("40"));
}

// While another program holds the log's lock, a run's steps wait through the caller's
// LockWait a slice at a time. A stop ends a wait before a send (Record) at its first slice;
// the steps that note what was sent (Write, TakeBack) wait on and succeed once the lock goes.
TEST_F(PrintLog, ARunWaitsForALockedLogSliceBySlice) {
    const QString db = LogPath();
    int64_t takenBack = 0;
    {
        // The seed writes K0 and records K1; Record stores into takenBack the value that TakeBack
        // later uses, and the final K0,K2,K3 shows K1's row removed.
        PrintLogRun seed(kLabelId); // leaves the file in write-ahead mode, as runs keep it
        ASSERT_TRUE(seed.Write("K0", "{}"));
        ASSERT_EQ(seed.Record("K1", "{}", true, takenBack), KeyRecord::Recorded);
    }
    using Step = std::function<bool(PrintLogRun&)>;
    const Step record = [](PrintLogRun& run) {
        int64_t id = 0;
        return run.Record("K2", "{}", true, id) == KeyRecord::Recorded;
    };
    struct Case {
        const char* name;
        Step step;
        bool stop;        // what every slice answers
        int releaseAfter; // the holder ends after this many slices; 0: it holds on
        bool succeeds;
    } const cases[] = {
        {"record, stopped", record, true, 0, false},
        {"record, its time runs out", record, false, 0, false},
        {"record, the lock goes", record, false, 5, true},
        {"write after a send, stopped", [](PrintLogRun& run) { return run.Write("K3", "{}"); },
         true, 5, true},
        {"take back, stopped", [&takenBack](PrintLogRun& run) { return run.TakeBack(takenBack); },
         true, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh lock holder on the file in WAL mode, which lasts until Release()
        // or the end of the iteration.
        jobstest::SqliteLockHolder holder(db, QStringLiteral("WAL"));
        int slices = 0;
        // The wait callback gets one slice of 1 to kPrintLogWaitSliceMs ms, sleeps it, drops the
        // lock after releaseAfter slices and returns c.stop.
        PrintLogRun run(kLabelId, [&](int ms) {
            EXPECT_GT(ms, 0);
            EXPECT_LE(ms, kPrintLogWaitSliceMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            if (++slices == c.releaseAfter)
                holder.Release();
            return c.stop;
        });
        EXPECT_EQ(c.step(run), c.succeeds) << run.lastError().toStdString();
        // A stopped Record gives up after exactly one slice. Other runs wait at least until the
        // release, or at least 2 slices when their time runs out.
        if (c.stop && !c.succeeds)
            EXPECT_EQ(slices, 1);
        else
            EXPECT_GE(slices, c.releaseAfter > 0 ? c.releaseAfter : 2);
    }
    // In FID order: K1 was taken back, K2 comes only from the case where the lock went, and K3
    // from the write.
    EXPECT_EQ(Sqlite(db, QStringLiteral("SELECT group_concat(FKey) FROM (SELECT FKey FROM "
                                        "b_LogDetail ORDER BY FID)")),
              QStringLiteral("K0,K2,K3"));
}
