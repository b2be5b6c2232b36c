#pragma once

// A LibreOffice user profile (and shared-extension cache) in a temporary folder, so unopkg
// and soffice never touch the real ones. unopkg refuses user installs as root, so as root the
// package goes to the shared extensions, which are redirected into the folder too.

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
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
