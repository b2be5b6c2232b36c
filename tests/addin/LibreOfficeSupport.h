#pragma once

// A LibreOffice user profile (and shared-extension cache) in a temporary folder, so unopkg
// and soffice never touch the real ones. unopkg refuses user installs as root, so as root the
// package goes to the shared extensions, which are redirected into the folder too.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace addintest {

struct LibreOfficeProfile {
    QTemporaryDir dir;

    QStringList EnvArgs() const {
        return {"-env:UserInstallation=" + QUrl::fromLocalFile(dir.path() + "/profile").toString(),
                "-env:UNO_SHARED_PACKAGES_CACHE=" +
                    QUrl::fromLocalFile(dir.path() + "/shared/cache").toString()};
    }
    // unopkg arguments for `verb` in this profile.
    QStringList UnopkgArgs(const QString& verb, const QStringList& rest) const {
        QStringList args{verb};
        if (geteuid() == 0)
            args << "--shared";
        return args + rest + EnvArgs();
    }
};

// Kills `pid` and every process below it (soffice runs soffice.bin below its launcher), by id.
inline void KillProcessTree(qint64 pid) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + "/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                KillProcessTree(child.trimmed().toLongLong());
        }
    }
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

// The build's program folder (the designer's folder) seen from a test program.
inline QString BuiltProgramFolder() {
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../shell").absoluteFilePath();
}

// A Python 3 that has the UNO bridge: the system one.
inline QString UnoPython() {
    return QFileInfo::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                 : QStringLiteral("python3");
}

} // namespace addintest
