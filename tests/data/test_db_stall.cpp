// Database waits against peers that stall on purpose: a real PostgreSQL server behind a TCP
// relay that stops forwarding once the query is sent (or at once, for a login), and a real
// SQLite database that the sqlite3 program holds with BEGIN EXCLUSIVE. The windows are driven
// on Xvfb with xdotool; the error texts are read through the message sink.
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/SlowThreadExit.h"
#include "tests/data/OdbcTestSupport.h"
#include "tests/data/PostgresTestSupport.h"
#include "tests/data/StallingRelay.h"
#include "tests/data/test_scheme_support.h"

#include "data/ConnectionDialog.h"
#include "data/DataSetPreview.h"
#include "data/DataSourceDlg.h"
#include "data/QuerySchemeDlg.h"
#include "data/db/DatabaseTask.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <thread>

using namespace vantrix;

namespace {

constexpr const char* kMarker = "stall_marker";

QString PostgresThroughRelay(int port) {
    return QStringLiteral("Driver={PostgreSQL Unicode};Servername=127.0.0.1;Port=%1;"
                          "Database=postgres;Username=postgres;SSLmode=disable")
        .arg(port);
}

// NoCreat=1 keeps the driver from creating a database that does not exist, which is what makes the
// "missing file" case below fail at login rather than open an empty database.
QString SqliteFile(const QString& path) {
    return QStringLiteral("Driver=SQLite3;Database=%1;NoCreat=1").arg(path);
}

// Appends a "[PostgreSQL Unicode]" section to the sandbox's odbcinst.ini so that the Driver= name
// used in PostgresThroughRelay resolves to the installed psqlodbcw library. Returns false with a
// message when the library is not found, and returns false leaving `error` as it was when the file
// cannot be opened.
bool RegisterPostgresDriver(testsupport::OdbcSandbox& sandbox, QString& error) {
    const QString driver = testsupport::FindPostgresOdbcDriver();
    if (driver.isEmpty()) {
        error = QStringLiteral("psqlodbcw.so not found (package odbc-postgresql)");
        return false;
    }
    QFile inst(sandbox.Path(QStringLiteral("odbcinst.ini")));
    if (!inst.open(QIODevice::Append))
        return false;
    inst.write(QStringLiteral("[PostgreSQL Unicode]\nDriver=%1\n").arg(driver).toUtf8());
    return true;
}

// The sqlite3 program holding an exclusive lock on a database until it is stopped.
class SqliteLocker {
public:
    // True only once sqlite3 has echoed 'locked': it runs the lines in order, so the echo means
    // BEGIN EXCLUSIVE has already taken SQLite's exclusive lock, and the lock stays held while the
    // process lives.
    bool Lock(const QString& path) {
        process_.start(QStringLiteral("sqlite3"), {path});
        if (!process_.waitForStarted())
            return false;
        process_.write("BEGIN EXCLUSIVE;\nSELECT 'locked';\n");
        return process_.waitForReadyRead(10000) && process_.readAll().contains("locked");
    }
    // Closing stdin lets sqlite3 reach the end of its input and exit, which drops the open
    // transaction and its lock; it is killed if it has not left within 5 s.
    ~SqliteLocker() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }

private:
    QProcess process_;
};

// True when any line has no letter or digit, empty lines included: "x\n" splits into "x" and ""
// and counts, as does a line holding only ";" or a tab.
bool HasBareLine(const QString& text) {
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (std::none_of(line.cbegin(), line.cend(), [](QChar c) { return c.isLetterOrNumber(); }))
            return true;
    return false;
}

TEST(DbErrorText, DriverTextTidiedBehindALeadIn) {
    struct Case {
        const char* raw;
        const char* tidy;
    };
    // The cases show the expected tidying: a "[vendor]" prefix becomes "vendor: ", tabs and lines
    // of only punctuation are dropped, a repeated line is kept once, and text with no brackets at
    // the start is left as it is.
    const Case cases[] = {
        {"[unixODBC][Driver Manager]Data source name not found and no default driver specified",
         "Driver Manager: Data source name not found and no default driver specified"},
        {"could not connect to server: Connection refused\n\tIs the server running on host "
         "\"127.0.0.1\" and accepting\n\tTCP/IP connections on port 1?\n;\n",
         "could not connect to server: Connection refused\nIs the server running on host "
         "\"127.0.0.1\" and accepting\nTCP/IP connections on port 1?"},
        {"[SQLite]no such table: missing (1)\n[SQLite]no such table: missing (1)",
         "SQLite: no such table: missing (1)"},
        {"ERROR: syntax error at or near \"[\"", "ERROR: syntax error at or near \"[\""},
        {";\n\t\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(TidyDriverText(QString::fromUtf8(c.raw)), QString::fromUtf8(c.tidy));
    }
    // When nothing is left of the driver text after tidying, the lead's trailing "：" becomes "。"
    // so the message still ends as a sentence.
    EXPECT_EQ(DatabaseErrorText(QStringLiteral("查询失败："), QStringLiteral("\t;")),
              QStringLiteral("查询失败。"));
}

// What a person sees when a login or a query fails: what failed, then the driver's meaning
// without its tabs, vendor prefixes or stray lines.
TEST(DbErrorText, FailuresShownInThePreviewAndTheConnectionTest) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    ASSERT_TRUE(RegisterPostgresDriver(sandbox, error)) << error.toStdString();
    const QString db = sandbox.Path(QStringLiteral("a.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(db, "CREATE TABLE t(a);", error)) << error.toStdString();
    // A port nothing listens on: taken and closed again.
    int closedPort = 0;
    {
        testsupport::StallingRelay probe(QStringLiteral("/nonexistent"), kMarker);
        closedPort = probe.port();
    }

    struct Case {
        const char* what;
        QString connection;
        QString sql;
        QString lead;
        QString driverMeaning;
    };
    // driverMeaning is only looked for in the preview's message; an empty QString is contained in
    // any text, so the "missing file" case checks no driver wording at all.
    const std::vector<Case> cases = {
        {"missing table", SqliteFile(db), QStringLiteral("SELECT * FROM missing"),
         QStringLiteral("查询失败：\n"), QStringLiteral("no such table: missing")},
        {"missing file", SqliteFile(sandbox.Path(QStringLiteral("none.db"))),
         QStringLiteral("SELECT 1"), QStringLiteral("连接数据库失败：\n"), QString()},
        {"refused login", PostgresThroughRelay(closedPort), QStringLiteral("SELECT 1"),
         QStringLiteral("连接数据库失败：\n"), QStringLiteral("127.0.0.1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::ScriptedPrompt prompt;
        DataSetPreviewModel preview(c.connection, c.sql);
        // The preview reports its failure through the message sink, which the ScriptedPrompt
        // collects.
        EXPECT_FALSE(preview.FillRows(QStringLiteral("200")));
        ConnectionDialogModel test;
        test.connectionString = c.connection;
        QString tested;
        // The connection test hands its text back through `tested` and not through the sink, which
        // is why exactly one prompt message is expected even when both fail.
        const bool loggedIn = test.Test(tested);
        ASSERT_EQ(prompt.messages.size(), 1);
        QStringList shown{prompt.messages[0]};
        // For "missing table" the login succeeds, so only the preview's message is checked.
        if (!loggedIn)
            shown << tested;
        for (const QString& text : shown) {
            SCOPED_TRACE(text.toStdString());
            EXPECT_TRUE(
                text.startsWith(text == tested ? QStringLiteral("连接数据库失败：\n") : c.lead));
            // Being longer than the lead shows something follows it, here the driver's
            // description.
            EXPECT_GT(text.size(), c.lead.size()) << "the driver's description follows";
            EXPECT_FALSE(text.contains(QLatin1Char('\t')));
            EXPECT_FALSE(text.contains(QLatin1Char('[')));
            EXPECT_FALSE(HasBareLine(text));
            if (text != tested) {
                EXPECT_TRUE(text.contains(c.driverMeaning));
            }
        }
    }
}

// The program's own limits: a query whose answer never comes and a statement that waits on a
// lock end after the statement limit, a login that never ends after the login limit, each
// with a message saying so; the work left behind ends on its own.
TEST(DbWaitLimits, StalledQueryEndsAtTheStatementLimit) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    ASSERT_TRUE(RegisterPostgresDriver(sandbox, error)) << error.toStdString();
    testsupport::PostgresServer server;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    testsupport::StallingRelay relay(server.SocketPath(), kMarker);
    ASSERT_NE(relay.port(), 0);

    testsupport::ScriptedPrompt prompt;
    DataSetPreviewModel preview(PostgresThroughRelay(relay.port()),
                                QStringLiteral("SELECT '%1' AS k").arg(kMarker));
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(preview.FillRows(QStringLiteral("200")));
    const qint64 took = clock.elapsed();
    // One stall shows the query really reached the relay, so the failure came from the wait limit
    // and not from an earlier error.
    EXPECT_EQ(relay.stalled(), 1);
    EXPECT_EQ(prompt.messages,
              QStringList{QStringLiteral("查询失败：\n语句 30 秒内没有完成，已停止等待。")});
    EXPECT_GE(took, DbTask::kStatementLimitMs);
    // The upper bound allows the statement limit, the abandon period after it, and 2 s of slack.
    EXPECT_LT(took, DbTask::kStatementLimitMs + DbTask::kAbandonAfterMs + 2000);
}

// A stop reaches the server through the driver's cancel: the long statement ends there and
// the work returns, rather than being left behind.
TEST(DbWaitStop, DriverCancelEndsALongStatement) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    ASSERT_TRUE(RegisterPostgresDriver(sandbox, error)) << error.toStdString();
    testsupport::PostgresServer server;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    // This connection goes straight to the server's socket directory with no relay in between, so
    // the driver's cancel request can reach the server.
    const QString connection =
        QStringLiteral("Driver={PostgreSQL Unicode};Servername=%1;Database=postgres;"
                       "Username=postgres")
            .arg(server.SocketDir());

    struct Outcome {
        std::atomic<bool> executing{false};
        std::atomic<bool> returned{false};
        QString error;
    };
    // Shared and captured by value, so the task's thread and the test write and read the same
    // flags through memory both of them own.
    auto outcome = std::make_shared<Outcome>();
    const std::shared_ptr<DbTask> task = DbTask::Start([outcome, connection](Connection& db) {
        if (!db.Open(connection))
            return;
        outcome->executing = true;
        if (!db.Execute(QStringLiteral("SELECT pg_sleep(60)")))
            outcome->error = db.Error();
        outcome->returned = true;
    });
    while (!outcome->executing)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Gives pg_sleep time to be running on the server before the stop is asked for.
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the statement is running
    QElapsedTimer clock;
    clock.start();
    std::optional<DbWaitEnd> end;
    // Poll(true) asks for a stop on every call and yields nothing until the wait has ended.
    while (!(end = task->Poll(true)))
        std::this_thread::sleep_for(std::chrono::milliseconds(DbTask::kPollMs));
    EXPECT_EQ(*end, DbWaitEnd::Stopped);
    EXPECT_LT(clock.elapsed(), 2000);
    // pg_sleep(60) can only return within these 10 s if the server ended it, so `returned` shows
    // the cancel arrived rather than the wait simply giving up.
    while (!outcome->returned && clock.elapsed() < 10000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(outcome->returned) << "the server never heard the cancel";
    EXPECT_TRUE(outcome->error.contains(QStringLiteral("cancel"), Qt::CaseInsensitive))
        << outcome->error.toStdString();
}

// A server that takes the connection and never answers, and an SQLite database locked before
// the login (its driver waits on the lock while connecting and has no login timeout of its own).
TEST(DbWaitLimits, LoginThatNeverEndsStopsAtTheLoginLimit) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    ASSERT_TRUE(RegisterPostgresDriver(sandbox, error)) << error.toStdString();
    // No server sits behind this relay and it has no marker, so a client's connection is taken but
    // its login is never answered.
    testsupport::StallingRelay relay(QStringLiteral("/nonexistent"), QByteArray());
    const QString db = sandbox.Path(QStringLiteral("locked.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(db, "CREATE TABLE t(a);", error)) << error.toStdString();
    SqliteLocker locker;
    ASSERT_TRUE(locker.Lock(db));

    const QString limitText =
        QStringLiteral("连接数据库失败：\n数据库 15 秒内没有完成登录，已停止等待。");
    struct Case {
        const char* what;
        QString connection;
        bool onlyOurLimit; // the driver has no limit of its own that could end it first
    };
    // The silent server may be ended by the PostgreSQL driver's own login timeout first, so only
    // the lead is checked for it; the locked SQLite file can only end through the program's login
    // limit, so its whole message is checked.
    const Case cases[] = {
        {"silent server", PostgresThroughRelay(relay.port()), false},
        {"locked SQLite", SqliteFile(db), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        QString failure;
        EXPECT_FALSE(TestDatabaseLogin(WaitForDatabase, c.connection, failure));
        const qint64 took = clock.elapsed();
        if (c.onlyOurLimit) {
            EXPECT_EQ(failure, limitText);
        } else {
            EXPECT_TRUE(failure.startsWith(QStringLiteral("连接数据库失败：\n")))
                << failure.toStdString();
        }
        // Whichever limit ends it, each case must finish within the login limit plus 2 s.
        EXPECT_LT(took, DbTask::kLoginLimitMs + 2000);
    }
}

TEST(DbWaitLimits, SqliteLockWaitEndsAtTheStatementLimit) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    const QString db = sandbox.Path(QStringLiteral("locked.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", error))
        << error.toStdString();

    // Logged in first, then the other program takes the lock: the statement waits on it.
    std::atomic<bool> opened{false}, locked{false};
    // -1 means Execute has not returned yet; 1 or 0 is its result.
    auto executed = std::make_shared<std::atomic<int>>(-1);
    QElapsedTimer clock;
    const std::shared_ptr<DbTask> task =
        DbTask::Start([&opened, &locked, executed, db](Connection& connection) {
            if (!connection.Open(SqliteFile(db)))
                return;
            opened = true;
            // Keeps the statement back until the other process holds the lock, so the statement
            // itself is what waits and not the login.
            while (!locked)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            *executed = connection.Execute(QStringLiteral("SELECT * FROM t")) ? 1 : 0;
        });
    while (!opened)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SqliteLocker locker;
    ASSERT_TRUE(locker.Lock(db));
    locked = true;
    // The clock starts once the lock is held, so it measures only the statement's wait.
    clock.start();
    std::optional<DbWaitEnd> end;
    // Poll(false) never asks for a stop, so the wait ends either by the task finishing or by the
    // statement limit.
    while (!(end = task->Poll(false)))
        std::this_thread::sleep_for(std::chrono::milliseconds(DbTask::kPollMs));
    EXPECT_EQ(*end, DbWaitEnd::StatementTimedOut);
    EXPECT_LT(clock.elapsed(), DbTask::kStatementLimitMs + DbTask::kAbandonAfterMs + 2000);
    // Still -1 after the limit means the task was left behind mid-statement instead of SQLite
    // returning a busy error of its own.
    EXPECT_EQ(*executed, -1) << "the statement was still waiting on the lock";
}

// A finished task has ended its thread, the driver's and Qt's clean-up included, when the wait
// gives its end: a program that leaves right after a query never has it run while it exits.
TEST(DbWaitLimits, AFinishedWaitHasEndedItsThread) {
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    const QString db = sandbox.Path(QStringLiteral("one.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", error))
        << error.toStdString();
    auto executed = std::make_shared<bool>(false);
    EXPECT_EQ(WaitForDatabase(QString(),
                              [executed, db](Connection& connection) {
                                  // Marks the task's thread so slowexit::Ended() can report when
                                  // that thread has fully exited.
                                  slowexit::MarkThisThread();
                                  *executed = connection.Open(SqliteFile(db)) &&
                                              connection.Execute(QStringLiteral("SELECT * FROM t"));
                              }),
              DbWaitEnd::Finished);
    EXPECT_TRUE(*executed);
    EXPECT_TRUE(slowexit::Ended()) << "the task's thread still runs";
}

// --- Through the windows on Xvfb ------------------------------------------------------------

struct WaitRun {
    // Set once the dialog's "dbWait" status line has appeared.
    bool sawWait = false;
    // Counts 10 ms ticks over the 600 ms after the wait shows, about 60 when the window thread
    // keeps running its event loop.
    int ticksWhileWaiting = 0;
    // Time from calling `stop` until the status line hides; stays -1 if it never hides.
    qint64 stopToEndMs = -1;
    // Whether the dialog was still visible 300 ms after the wait ended.
    bool openAfter = false;
};

// Global coordinates, because xdotool moves the real X pointer across the whole screen.
QPoint CentreOf(QWidget* widget) {
    return widget->mapToGlobal(widget->rect().center());
}

void XClick(QWidget* widget) {
    // An ASSERT inside a void helper only returns from XClick; the calling case goes on.
    ASSERT_NE(widget, nullptr);
    const QPoint at = CentreOf(widget);
    const auto run = testsupport::runProcess(
        "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

void XEscape(QWidget* window) {
    // Sends Escape to the dialog's X window by its id, as a key press from a person would arrive.
    const auto run = testsupport::runProcess(
        "xdotool", {"key", "--window", QString::number(window->winId()), "Escape"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// Runs the dialog; `start` begins its database wait (opening the preview begins it by
// itself). Once the wait shows, a timer of the window thread is counted for 600 ms, then
// `stop` acts as a person does. The dialog is closed 300 ms after the wait ended if it is
// still open.
WaitRun Drive(QDialog& dlg, const std::function<void()>& start, const std::function<void()>& stop,
              const QString& screenshot = {}) {
    WaitRun run;
    QWidget* line = dlg.findChild<QWidget*>(QStringLiteral("dbWait"));
    EXPECT_NE(line, nullptr);
    if (!line)
        return run;
    // phase 0 waits for the window to be exposed, 1 for the wait line to show, 2 counts ticks for
    // 600 ms then stops, 3 waits for the line to hide, 4 waits 300 ms, and 5 is done.
    int ticks = 0, ticksAtWait = 0, phase = 0;
    QElapsedTimer overall, clock, stopClock;
    overall.start();
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    QTimer drive;
    drive.setInterval(20);
    QObject::connect(&drive, &QTimer::timeout, [&] {
        // A guard for any phase that never advances: the case fails and the dialog is closed so
        // exec returns.
        if (overall.elapsed() > 25000) {
            ADD_FAILURE() << "stuck in phase " << phase;
            drive.stop();
            dlg.done(QDialog::Rejected);
            return;
        }
        switch (phase) {
        case 0:
            // Starting only once the window is exposed lets the xdotool clicks land on a mapped
            // window.
            if (dlg.isVisible() && dlg.windowHandle() && dlg.windowHandle()->isExposed()) {
                phase = 1;
                start();
            }
            break;
        case 1:
            if (line->isVisible()) {
                phase = 2;
                run.sawWait = true;
                ticksAtWait = ticks;
                clock.start();
            }
            break;
        case 2:
            if (clock.elapsed() >= 600) {
                run.ticksWhileWaiting = ticks - ticksAtWait;
                if (!screenshot.isEmpty()) {
                    EXPECT_EQ(testsupport::GrabXvfbScreen(screenshot).exitCode, 0);
                }
                phase = 3;
                stopClock.start();
                stop();
            }
            break;
        case 3:
            if (!line->isVisible()) {
                run.stopToEndMs = stopClock.elapsed();
                phase = 4;
                clock.start();
            }
            break;
        case 4:
            if (clock.elapsed() >= 300) {
                run.openAfter = dlg.isVisible();
                phase = 5;
                drive.stop();
                dlg.done(QDialog::Rejected);
            }
            break;
        default:
            break;
        }
    });
    tick.start();
    drive.start();
    // Both timers run on this thread inside exec's event loop, so ticks only keep counting while
    // the wait leaves the window thread free.
    dlg.exec();
    // A dialog that closes itself when the wait ends stops the drive timer before phase 3 can
    // record the time, so it is taken here.
    if (phase == 3 && run.stopToEndMs < 0) // the dialog closed itself with the wait
        run.stopToEndMs = stopClock.elapsed();
    return run;
}

void ExpectLiveAndStopped(const WaitRun& run, bool openAfter) {
    EXPECT_TRUE(run.sawWait) << "the wait was never shown";
    // 20 of the roughly 60 possible ticks is the minimum accepted as answering.
    EXPECT_GE(run.ticksWhileWaiting, 20) << "the window thread did not answer while waiting";
    EXPECT_GE(run.stopToEndMs, 0) << "the wait never ended";
    EXPECT_LT(run.stopToEndMs, 2000);
    EXPECT_EQ(run.openAfter, openAfter);
}

void RunWindowCases() {
    // These values come from the parent run of StalledPeersThroughTheWindows, which sets them
    // before starting this process under Xvfb.
    const int queryPort = qEnvironmentVariableIntValue("QVR_TEST_QUERY_RELAY");
    const int loginPort = qEnvironmentVariableIntValue("QVR_TEST_LOGIN_RELAY");
    const QString lockedDb = qEnvironmentVariable("QVR_TEST_LOCKED_DB");
    ASSERT_NE(queryPort, 0);
    ASSERT_NE(loginPort, 0);
    testsupport::ScriptedPrompt prompt;
    const QString stallingSql = QStringLiteral("SELECT '%1' AS k").arg(kMarker);

    {
        SCOPED_TRACE("preview, 取消 of its status line");
        // Opening the preview begins its wait, so `start` does nothing here; 取消 on the status line
        // must leave the preview open.
        CDataSetPreviewDlg dlg(PostgresThroughRelay(queryPort), stallingSql);
        const WaitRun run = Drive(
            dlg, [] {}, [&] { XClick(dlg.findChild<QWidget*>(QStringLiteral("dbWaitCancel"))); },
            QCoreApplication::applicationDirPath() + QStringLiteral("/db_wait_xvfb.png"));
        ExpectLiveAndStopped(run, true);
    }
    {
        SCOPED_TRACE("query scheme 确定, then 取消");
        testsupport::SchemeFolder folder;
        const QString udl = folder.WriteDataSource(PostgresThroughRelay(queryPort));
        const QString dataSet = folder.WriteDataSet(udl, stallingSql, {{"k", 200}});
        const QString solution = folder.WriteSolution(dataSet, {{"键", "k"}});
        CSolutionDlg dlg(solution);
        // The buttons named "1" and "2" are pressed as the trace names them, 确定 then 取消; the
        // dialog stays open with no result.
        const WaitRun run = Drive(
            dlg, [&] { XClick(dlg.findChild<QPushButton*>(QStringLiteral("1"))); },
            [&] { XClick(dlg.findChild<QPushButton*>(QStringLiteral("2"))); });
        ExpectLiveAndStopped(run, true);
        EXPECT_FALSE(dlg.Result().has_value());
    }
    {
        SCOPED_TRACE("测试连接 of a login that never ends, then Esc");
        testsupport::SchemeFolder folder;
        folder.WriteDataSource(PostgresThroughRelay(loginPort));
        CDataSourceDlg dlg(folder.Path(QStringLiteral("DataSource")));
        // Selects the first data source, the only one written to the folder.
        dlg.Model().selection = 0;
        const WaitRun run = Drive(
            dlg, [&] { XClick(dlg.findChild<QPushButton*>(QStringLiteral("15103"))); },
            [&] { XEscape(&dlg); });
        ExpectLiveAndStopped(run, false);
    }
    {
        SCOPED_TRACE("preview of a locked SQLite database, then the window's close");
        CDataSetPreviewDlg dlg(SqliteFile(lockedDb), QStringLiteral("SELECT * FROM t"));
        const WaitRun run = Drive(
            dlg, [] {}, [&] { dlg.windowHandle()->close(); });
        ExpectLiveAndStopped(run, false);
    }
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

TEST(DbWaitXvfb, StalledPeersThroughTheWindows) {
    // The child process started under Xvfb only runs the window cases, using the peers its parent
    // set up.
    if (testsupport::InXvfbChild()) {
        RunWindowCases();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("xdotool"));
    testsupport::OdbcSandbox sandbox;
    QString error;
    ASSERT_TRUE(sandbox.Init(error)) << error.toStdString();
    ASSERT_TRUE(RegisterPostgresDriver(sandbox, error)) << error.toStdString();
    testsupport::PostgresServer server;
    ASSERT_TRUE(server.Start(error)) << error.toStdString();
    testsupport::StallingRelay queryRelay(server.SocketPath(), kMarker);
    testsupport::StallingRelay loginRelay(server.SocketPath(), QByteArray());
    const QString db = sandbox.Path(QStringLiteral("locked.db"));
    ASSERT_TRUE(sandbox.CreateDatabase(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", error))
        << error.toStdString();
    SqliteLocker locker;
    ASSERT_TRUE(locker.Lock(db));
    // The peers are passed to the child through the environment, as their ports and the locked
    // file's path.
    qputenv("QVR_TEST_QUERY_RELAY", QByteArray::number(queryRelay.port()));
    qputenv("QVR_TEST_LOGIN_RELAY", QByteArray::number(loginRelay.port()));
    qputenv("QVR_TEST_LOCKED_DB", db.toLocal8Bit());

    // The relays stay stalled until after the program has ended: leaving it did not wait for
    // the calls it abandoned.
    const auto run = testsupport::RunSelfUnderXvfb(QStringLiteral("DbWaitXvfb.*"));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    // Two stalls: the preview and the query scheme each sent the marked query once.
    EXPECT_EQ(queryRelay.stalled(), 2) << "the preview and the query scheme each sent the query";
    // The login relay took at least one connection, the one from the connection test.
    EXPECT_GE(loginRelay.accepted(), 1);
}

} // namespace
