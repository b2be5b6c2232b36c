#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// Result of running an outside program (an oracle such as python3 or pcxtoppm).
struct ProcessResult {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `program` with `args`, feeding `input` on standard input. Waits at most 60 s.
ProcessResult runProcess(const QString& program, const QStringList& args,
                         const QByteArray& input = {});

// True when `program` can be found on PATH.
bool haveProgram(const QString& program);

} // namespace testsupport
