// The quick print and the proof print against spoolers that answer awkwardly. A queue that
// asks for a user name and password is printed to from a child process with a controlling
// terminal (a pseudo-terminal with a line typed ahead) and from one without any: the pages
// fail at once saying why, nothing is asked on or read from the terminal, their keys are given
// back and the next run to another queue prints them. A spooler that takes a document and
// never confirms it (and can no longer cancel it) may have printed it: both dialogs say the
// result is unknown.
#include "PrintDialogTestSupport.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/jobs/JobsTestSupport.h"
#include "tests/print/CupsTestServer.h"
#include "tests/print/SilentSpooler.h"

#include "canvas/ui/UIControls.h"
#include "jobs/PrintSetting.h"
#include "jobs/PrintWizard.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "print/PrinterCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace vantrix;
using namespace printtest;

namespace {

constexpr const char* kPasswordQueue = "QVRJobsPassword";
constexpr const char* kChildFlag = "QVR_PASSWORD_CHILD";
const QByteArray kTypedAhead = "typed-ahead\n";

QStringList LogKeys() {
    QString db;
    EXPECT_TRUE(MakeLogDatabasePath(kLabelId, db));
    const auto r = testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail;"});
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

// The quick-print dialog on single-record pages with the unique-key option.
struct UniqueKeyRun {
    explicit UniqueKeyRun(const std::string& rows) {
        job.kind = 1;
        job.labelBytes = MakeLabel({});
        job.printData = rows;
        dlg.OnInitDialog();
        dlg.show();
        dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
    }
    void Print() { ClickControl(dlg, CQVRPreviewStandard::kPrint); }
    // The message of each page's copy.
    std::vector<QString> Messages() const {
        std::vector<QString> out;
        for (const PrintDataPage& page : dlg.list->pages) {
            auto it = page.itemStates.find(0);
            out.push_back(it == page.itemStates.end() ? QString() : it->second.message);
        }
        return out;
    }

    PrintJobRecord job;
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg{&job, nullptr, &dialogs};
};

// The child: two pages with the unique-key option to the queue that asks for a password,
// then again to the queue that does not.
void PasswordChild() {
    ProgramFolder folder;
    folder.SetLocalPort(kPasswordQueue);
    // Far above what a refusal takes: a page that waited for the limit would not end in time.
    SetSpoolerLimits({60000, 60000});
    UniqueKeyRun run(R"([{"name":"P1"},{"name":"P2"}])");
    run.Print();
    const QString wanted = QStringLiteral("打印失败：打印机要求用户名和密码！");
    EXPECT_EQ(run.Messages(), (std::vector<QString>{wanted, wanted}));
    EXPECT_EQ(run.dlg.StatusText(), "打印完成！总计：2 成功：0 失败：2");
    EXPECT_EQ(LogKeys(), QStringList()) << "the keys of pages that did not print are given back";

    folder.SetLocalPort(testsupport::CupsTestServer::kQueue);
    run.Print();
    EXPECT_EQ(run.Messages(), (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(run.dlg.StatusText(), "打印完成！总计：2 成功：2 失败：0");
    EXPECT_EQ(LogKeys(), (QStringList{"P1", "P2"}));
}

struct ChildRun {
    bool ended = false;
    int status = -1;
    QByteArray output;
    int unread = -1; // bytes typed ahead on the terminal that nobody read
};

// Runs this test in a child process of a session of its own, talking to `server`: with a
// controlling terminal that has a line typed ahead, or with no terminal at all.
ChildRun RunChild(bool terminal, const QString& server) {
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter =
        std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    // Everything the child needs is made before the fork.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "CUPS_SERVER=", 12) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kChildFlag) + "=1");
    env.push_back("CUPS_SERVER=" + server.toStdString());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()),
                            nullptr};

    ChildRun run;
    int readEnd = -1, childEnd = -1, input = -1;
    if (terminal) {
        if (::openpty(&readEnd, &childEnd, nullptr, nullptr, nullptr) != 0)
            return run;
        input = childEnd;
        [[maybe_unused]] const ssize_t n =
            ::write(readEnd, kTypedAhead.constData(), static_cast<size_t>(kTypedAhead.size()));
    } else {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return run;
        readEnd = fds[0];
        childEnd = fds[1];
        input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        if (terminal)
            ::ioctl(childEnd, TIOCSCTTY, 0);
        ::dup2(input, 0);
        ::dup2(childEnd, 1);
        ::dup2(childEnd, 2);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    if (!terminal) {
        ::close(childEnd);
        ::close(input);
    }
    // A child that waits on its terminal is stopped here.
    QElapsedTimer clock;
    clock.start();
    auto drain = [&](int waitMs) {
        pollfd p{readEnd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return;
        char buffer[4096];
        const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
        if (n > 0)
            run.output.append(buffer, n);
    };
    int status = 0;
    while (pid > 0) {
        drain(100);
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            run.ended = true;
            break;
        }
        if (clock.elapsed() > 90000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    for (int i = 0; i < 100; ++i)
        drain(0);
    if (run.ended && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    if (terminal) {
        int pending = -1;
        if (::ioctl(childEnd, FIONREAD, &pending) == 0)
            run.unread = pending;
        ::close(childEnd);
    }
    ::close(readEnd);
    return run;
}

} // namespace

TEST(SpoolerAnswers, PasswordQueueFailsAtOnceWithOrWithoutATerminal) {
    if (qEnvironmentVariableIsSet(kChildFlag)) {
        PasswordChild();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    testsupport::CupsTestServer cups(true);
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    ASSERT_TRUE(cups.AddPasswordQueue(kPasswordQueue, false));
    {
        // The list of printers asks for a password too: the settings say so.
        testsupport::PointSpoolerAt(cups.loopback());
        ProgramFolder folder;
        CPrintSetting settings(1, kPasswordQueue);
        ASSERT_TRUE(jobstest::ShowListed(settings));
        EXPECT_EQ(settings.page()->ListNote(), "打印服务要求用户名和密码，未能获取打印机列表！");
        testsupport::PointSpoolerAt(cups.socket());
    }
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "with a controlling terminal" : "without a terminal");
        const ChildRun run = RunChild(terminal, cups.loopback());
        EXPECT_TRUE(run.ended) << "the run waited on something: " << run.output.toStdString();
        EXPECT_EQ(run.status, 0) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains("Password for")) << "asked on the terminal";
        if (terminal) {
            EXPECT_EQ(run.unread, kTypedAhead.size()) << "read from the terminal";
        }
    }
    EXPECT_EQ(cups.waitForJobs(4).count("%PDF"), 4) << "each child's second run printed";
}

// The spooler holds its answer to the document past the call's limit and then answers the
// cancel that the job can no longer be cancelled.
TEST(SpoolerAnswers, UnconfirmedDocumentIsUnknownNotAFailureToStart) {
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    QProcess spooler;
    spooler.start(QStringLiteral("python3"),
                  {QDir::cleanPath(QStringLiteral(QVR_TEST_DATA_DIR) +
                                   QStringLiteral("/../../print/spooler_never_confirms.py")),
                   QStringLiteral("--cancel-not-possible")});
    ASSERT_TRUE(spooler.waitForReadyRead(10000)) << spooler.readAllStandardError().toStdString();
    testsupport::PointSpoolerAt(QStringLiteral("127.0.0.1:") +
                                QString::fromLatin1(spooler.readLine().trimmed()));
    SetSpoolerLimits({5000, 1000});
    ProgramFolder folder;
    folder.SetLocalPort(QStringLiteral("Fake"));
    testsupport::ScriptedPrompt prompt;

    {
        const ProofLabel label;
        CPrintWizard proof(1, QStringLiteral("样张"), label.paper, label.elements, {}, 1);
        proof.show();
        QTest::mouseClick(proof.findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
        EXPECT_EQ(prompt.messages, QStringList{"获取打印结果异常！结果未知"});
    }

    UniqueKeyRun run(R"([{"name":"U1"}])");
    run.Print();
    EXPECT_EQ(run.Messages(), std::vector<QString>{"获取打印结果异常！结果未知，已记入打印日志"});
    EXPECT_EQ(LogKeys(), QStringList{"U1"}) << "a page that may have printed keeps its key";

    SetSpoolerLimits({});
    spooler.kill();
    spooler.waitForFinished();
}
