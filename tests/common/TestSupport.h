#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace testsupport {

// Result of running an outside program (an oracle such as python3 or pcxtoppm).
struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args`, feeding `input` on standard input. Waits at most `timeoutMs`,
// then ends the program and what it started.
ProcessResult runProcess(const QString& program, const QStringList& args,
                         const QByteArray& input = {}, int timeoutMs = 60000);

// True when `program` can be found on PATH.
bool haveProgram(const QString& program);

// Runs `body` in a forked child whose file size limit is `limit` bytes (SIGXFSZ ignored, so a
// write past the limit fails instead of killing the child) and returns what the body returned.
QByteArray RunWithFileSizeLimit(qint64 limit, const std::function<QByteArray()>& body);

// The one check on a real X server: the test program runs itself again under
// `xvfb-run -a` (1024 x 768 x 24, the xcb platform) with the gtest filter given and
// QVR_XVFB_CHILD set; the child tests for InXvfbChild(), shows its window and calls
// GrabXvfbScreen.
bool InXvfbChild();
ProcessResult RunSelfUnderXvfb(const QString& gtestFilter);
// The whole screen as the X server holds it, into a PNG file.
ProcessResult GrabXvfbScreen(const QString& pngPath);

} // namespace testsupport
