// The print log against kill -9 and a second process: print runs with the unique-key option,
// in child processes, are killed at random moments (also while the TCP printer peer holds its
// answer) and started again, run two at once, or have their log cleared under them. Every key
// the peer received must be in the log (read with the sqlite3 shell), and no key reaches the
// peer twice.
#include "PrintDialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIControls.h"
#include "jobs/SQLiteHelper.h"
#include "print/PrintJob.h"
#include "print/ZLFParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <random>

using namespace vantrix;
using namespace printtest;

namespace {

constexpr int kRows = 40;

std::string Rows() {
    std::string json = "[";
    for (int i = 0; i < kRows; ++i)
        json += (i ? ",{\"name\":\"K" : "{\"name\":\"K") + std::to_string(100 + i) + "\"}";
    return json + "]";
}

// The child: the quick-print dialog with every row, 打印 clicked; it runs until killed or done.
void ChildRun() {
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = Rows();
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
    dlg.OnInitDialog();
    dlg.show();
    ASSERT_TRUE(dlg.uniqueKeyBox->IsChecked());
    ClickControl(dlg, CQVRPreviewStandard::kPrint);
    std::printf("END %s\n", dlg.StatusText().toStdString().c_str());
}

// The encoding of every row's page, by a parser of its own, as the run sends it.
const QHash<QString, QByteArray>& RowBytes() {
    static const QHash<QString, QByteArray> bytes = [] {
        QHash<QString, QByteArray> map;
        const QByteArray label = MakeLabel({});
        ZLFParser parser;
        EXPECT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
        for (int i = 0; i < kRows; ++i) {
            const QString key = QStringLiteral("K%1").arg(100 + i);
            PrintDataPage page;
            page.data["name"] = key.toStdString();
            const std::string text = PageText(page);
            std::vector<char> out;
            EXPECT_EQ(parser.EncodePrintJob(false, GetRecordCopies(page), text.c_str(), out, false),
                      0);
            map.insert(key, QByteArray(out.data(), static_cast<qsizetype>(out.size())));
        }
        return map;
    }();
    return bytes;
}

// What the peer received, in order: a whole label gives its key; one cut short by a kill
// gives the keys whose label starts with the bytes that came, each prefixed with "~".
QStringList ReceivedKeys(const PrinterPeer& peer) {
    QStringList keys;
    for (const QByteArray& job : peer.jobs()) {
        QStringList whole, partial;
        for (auto it = RowBytes().begin(); it != RowBytes().end(); ++it) {
            if (it.value() == job)
                whole << it.key();
            else if (it.value().startsWith(job))
                partial << "~" + it.key();
        }
        keys << (whole.size() == 1 ? whole.first() : partial.join('|')); // empty: no row's
    }
    return keys;
}

void StartChild(QProcess& child) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QVR_KILL_CHILD", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PrintLogKill.*"});
    ASSERT_TRUE(child.waitForStarted(10000));
}

// No whole label twice at the peer, and every label it received, whole or cut short by a
// kill, has its key in the log.
void ExpectEachKeyOnceAndLogged(const PrinterPeer& peer, const QStringList& logKeys) {
    const QSet<QString> logged(logKeys.begin(), logKeys.end());
    QStringList whole;
    for (const QString& received : ReceivedKeys(peer)) {
        if (!received.startsWith('~')) {
            whole << received;
            EXPECT_TRUE(logged.contains(received))
                << received.toStdString() << " reached the printer unlogged";
            continue;
        }
        bool anyLogged = false;
        for (const QString& key : received.split('|', Qt::SkipEmptyParts))
            anyLogged = anyLogged || logged.contains(key.mid(1));
        EXPECT_TRUE(anyLogged) << "a label cut short was not logged: " << received.toStdString();
    }
    EXPECT_FALSE(whole.contains(QString())) << "bytes that no row makes";
    EXPECT_EQ(QSet<QString>(whole.begin(), whole.end()).size(), whole.size())
        << "a key reached the printer twice: " << whole.join(' ').toStdString();
}

QStringList LogKeys() {
    QString db;
    EXPECT_TRUE(MakeLogDatabasePath(kLabelId, db));
    const auto r =
        testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail ORDER BY FID;"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

TEST(PrintLogKill, EveryAnsweredLabelIsLoggedAndNeverSentAgain) {
    if (qEnvironmentVariableIsSet("QVR_KILL_CHILD")) {
        if (qEnvironmentVariable("QVR_KILL_CHILD_TEST") != "answered")
            return;
        ChildRun();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    ProgramFolder folder;
    // A printer that takes a moment to answer, so that a run is still going when killed.
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.delayMs = 20;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    folder.Set("DEFAULT", "UniqueKey", "1");

    std::mt19937 random(std::random_device{}());
    auto start = [](QProcess& child) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QVR_KILL_CHILD", "1");
        env.insert("QVR_KILL_CHILD_TEST", "answered");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PrintLogKill.EveryAnsweredLabelIsLoggedAndNeverSentAgain"});
        ASSERT_TRUE(child.waitForStarted(10000));
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int goal = peer.replied() + std::uniform_int_distribution<int>(1, 4)(random);
        QProcess child;
        start(child);
        QElapsedTimer t;
        t.start();
        // A run may end before the goal: keys recorded by a killed run are not sent again.
        bool ended = false;
        while (peer.replied() < goal && t.elapsed() < 30000 && !ended)
            ended = child.waitForFinished(1);
        ASSERT_TRUE(ended || peer.replied() >= goal) << child.readAllStandardOutput().toStdString();
        // Then a random moment soon after the answer: the item's end or the next record.
        QThread::msleep(std::uniform_int_distribution<unsigned>(0, 15)(random));
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        const QStringList keys = LogKeys();
        EXPECT_GE(keys.size(), peer.replied()) << "an answered label is missing from the log";
    }

    // A last run to the end sends only what the log does not hold.
    QProcess last;
    start(last);
    ASSERT_TRUE(last.waitForFinished(60000));
    const QByteArray out = last.readAllStandardOutput();
    EXPECT_EQ(last.exitCode(), 0) << out.toStdString();
    const auto jobs = peer.jobs();
    EXPECT_EQ(static_cast<int>(jobs.size()), peer.replied());
    // A label killed between its record and its send is kept as unknown and not sent.
    const QStringList logKeys = LogKeys();
    ExpectEachKeyOnceAndLogged(peer, logKeys);
    EXPECT_EQ(QSet<QString>(logKeys.begin(), logKeys.end()).size(), kRows);
    EXPECT_EQ(logKeys.size(), kRows) << "one row per key";
}

// A peer that holds each answer: kills land while it holds one, and at random moments of the
// run; after every kill and after a last run to the end, no key reached the peer twice and
// every key it received is in the log.
TEST(PrintLogKill, KillsWhileTheAnswerIsHeld) {
    if (qEnvironmentVariableIsSet("QVR_KILL_CHILD")) {
        if (qEnvironmentVariable("QVR_KILL_CHILD_TEST") == "held")
            ChildRun();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    ProgramFolder folder;
    std::atomic<int> delayMs{300};
    PrinterPeer peer([&delayMs](int) {
        PrinterPeer::Answer answer;
        answer.delayMs = delayMs;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    folder.Set("DEFAULT", "UniqueKey", "1");
    qputenv("QVR_KILL_CHILD_TEST", "held");

    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        StartChild(child);
        if (round % 2 == 0) {
            // While the peer holds the answer to a label it has just received.
            const size_t goal =
                peer.jobs().size() + std::uniform_int_distribution<size_t>(1, 3)(random);
            QElapsedTimer t;
            t.start();
            while (peer.jobs().size() < goal && t.elapsed() < 30000)
                QThread::msleep(1);
            ASSERT_GE(peer.jobs().size(), goal) << child.readAllStandardOutput().toStdString();
            QThread::msleep(std::uniform_int_distribution<unsigned>(0, 250)(random));
        } else {
            // Any moment: loading, recording, sending or pausing.
            QThread::msleep(std::uniform_int_distribution<unsigned>(50, 1500)(random));
        }
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));
        ExpectEachKeyOnceAndLogged(peer, LogKeys());
    }

    delayMs = 0;
    QProcess last;
    StartChild(last);
    ASSERT_TRUE(last.waitForFinished(120000));
    EXPECT_EQ(last.exitCode(), 0) << last.readAllStandardOutput().toStdString();
    const QStringList logKeys = LogKeys();
    ExpectEachKeyOnceAndLogged(peer, logKeys);
    EXPECT_EQ(QSet<QString>(logKeys.begin(), logKeys.end()).size(), kRows)
        << "every row was either printed or kept as unknown";
    qunsetenv("QVR_KILL_CHILD_TEST");
}

// Two processes print the same rows at once: each key reaches the printer once.
TEST(PrintLogKill, TwoProcessesPrintTheSameLabel) {
    if (qEnvironmentVariableIsSet("QVR_KILL_CHILD")) {
        if (qEnvironmentVariable("QVR_KILL_CHILD_TEST") == "twice")
            ChildRun();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    ProgramFolder folder;
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.delayMs = 5;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    folder.Set("DEFAULT", "UniqueKey", "1");
    qputenv("QVR_KILL_CHILD_TEST", "twice");
    QProcess first, second;
    StartChild(first);
    StartChild(second);
    ASSERT_TRUE(first.waitForFinished(120000));
    ASSERT_TRUE(second.waitForFinished(120000));
    qunsetenv("QVR_KILL_CHILD_TEST");
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardOutput().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardOutput().toStdString();
    const QStringList logKeys = LogKeys();
    ExpectEachKeyOnceAndLogged(peer, logKeys);
    EXPECT_EQ(peer.jobs().size(), static_cast<size_t>(kRows));
    EXPECT_EQ(logKeys.size(), kRows);
}

// Clearing the log while another process prints the label: the rows it writes after the
// clear stay in the log, so its keys cannot print again.
TEST(PrintLogKill, ClearWhileAnotherProcessPrints) {
    if (qEnvironmentVariableIsSet("QVR_KILL_CHILD")) {
        if (qEnvironmentVariable("QVR_KILL_CHILD_TEST") == "clear")
            ChildRun();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    ProgramFolder folder;
    PrinterPeer peer([](int) {
        PrinterPeer::Answer answer;
        answer.delayMs = 30;
        return answer;
    });
    folder.SetNetworkPort(peer.port());
    folder.Set("DEFAULT", "UniqueKey", "1");
    qputenv("QVR_KILL_CHILD_TEST", "clear");
    QProcess child;
    StartChild(child);
    QElapsedTimer t;
    t.start();
    while (peer.jobs().size() < 10 && t.elapsed() < 30000)
        QThread::msleep(1);
    ASSERT_GE(peer.jobs().size(), 10u);
    QString db;
    ASSERT_TRUE(MakeLogDatabasePath(kLabelId, db));
    ASSERT_TRUE(ClearPrintLog(db));
    const qsizetype atClear = ReceivedKeys(peer).size();
    ASSERT_TRUE(child.waitForFinished(120000));
    qunsetenv("QVR_KILL_CHILD_TEST");
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();

    const QStringList received = ReceivedKeys(peer);
    ASSERT_EQ(received.size(), kRows);
    const QStringList logKeys = LogKeys();
    const QSet<QString> logged(logKeys.begin(), logKeys.end());
    // The label being sent at the clear may have been recorded before it.
    for (qsizetype i = atClear + 1; i < received.size(); ++i)
        EXPECT_TRUE(logged.contains(received[i])) << received[i].toStdString();
    EXPECT_LE(logKeys.size(), kRows - atClear + 1) << "the rows before the clear are gone";
}

} // namespace
