#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ProcessResult runProcess(const QString& program, const QStringList& args, const QByteArray& input,
                         int timeoutMs) {
    ProcessResult result;
    QProcess process;
    // Its own process group, so a time-out also ends what it started (xvfb-run's server and
    // child).
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.kill();
        process.waitForFinished();
        // What it printed before, to show where it stopped.
        result.out = process.readAllStandardOutput();
        result.err = "timed out\n" + process.readAllStandardError();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

bool haveProgram(const QString& program) {
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QByteArray RunWithFileSizeLimit(qint64 limit, const std::function<QByteArray()>& body) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return "fork failed";
    }
    if (child == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
        const QByteArray report =
            ::setrlimit(RLIMIT_FSIZE, &rl) == 0 ? body() : QByteArray("setrlimit failed");
        for (qsizetype done = 0; done < report.size();) {
            const ssize_t n = ::write(fds[1], report.constData() + done,
                                      static_cast<size_t>(report.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

bool InXvfbChild() {
    return qEnvironmentVariableIsSet("QVR_XVFB_CHILD");
}

ProcessResult RunSelfUnderXvfb(const QString& gtestFilter) {
    return runProcess("env", {"QVR_XVFB_CHILD=1", "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                              "-screen 0 1024x768x24", QCoreApplication::applicationFilePath(),
                              "--gtest_filter=" + gtestFilter});
}

ProcessResult GrabXvfbScreen(const QString& pngPath) {
    // One GetImage of the root window. xwd reads the root window by window and gives some
    // drawn dialogs (one opened by a click in another modal window) as black.
    ProcessResult result;
    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                          ? QGuiApplication::primaryScreen()
                          : nullptr;
    if (!screen) {
        result.err = "no screen to grab";
        return result;
    }
    const QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(pngPath, "PNG")) {
        result.err = "the screen could not be grabbed or saved";
        return result;
    }
    result.exitCode = 0;
    return result;
}

} // namespace testsupport
