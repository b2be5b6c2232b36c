#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace testsupport {

ProcessResult runProcess(const QString& program, const QStringList& args, const QByteArray& input) {
    ProcessResult result;
    QProcess process;
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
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

bool InXvfbChild() {
    return qEnvironmentVariableIsSet("QVR_XVFB_CHILD");
}

ProcessResult RunSelfUnderXvfb(const QString& gtestFilter) {
    return runProcess("env", {"QVR_XVFB_CHILD=1", "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                              "-screen 0 1024x768x24", QCoreApplication::applicationFilePath(),
                              "--gtest_filter=" + gtestFilter});
}

ProcessResult GrabXvfbScreen(const QString& pngPath) {
    return runProcess(
        "sh", {"-c", "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"", pngPath});
}

} // namespace testsupport
