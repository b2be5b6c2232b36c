#include "shell/DesktopIntegration.h"

#include "model/FileWriting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vantrix {

namespace {

const QString kEntryName = QStringLiteral("com.vantrix.QVRStandard.desktop");
const QString kMimePackage = QStringLiteral("com.vantrix.QVRStandard.xml");
const QString kMimeType = QStringLiteral("application/x-qvr-label");

// What update-desktop-database writes into the applications folder.
const QString kMimeCache = QStringLiteral("mimeinfo.cache");
constexpr int kCacheToolMs = 60000;

bool WriteWhole(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileReplacing(path, bytes, perms);
}

// Runs a cache tool on `folder`; what went wrong goes to `problems`.
void RunCacheTool(const QString& tool, const QString& folder, QStringList& problems) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {folder});
    if (!process.waitForStarted()) {
        problems << QStringLiteral("%1 could not be run (%2); the desktop cannot find the "
                                   "designer for label files")
                        .arg(tool, process.errorString());
        return;
    }
    if (!process.waitForFinished(kCacheToolMs)) {
        process.kill();
        process.waitForFinished();
        problems << QStringLiteral("%1 %2 did not finish").arg(tool, folder);
        return;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        problems << QStringLiteral("%1 %2 failed (exit %3): %4")
                        .arg(tool, folder)
                        .arg(process.exitCode())
                        .arg(QString::fromLocal8Bit(process.readAll()).trimmed());
}

// The string escapes of a desktop entry value.
QString EscapeValue(QString value) {
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

QString MimePackageText() {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>Lumetta label</comment>\n"
               "    <comment xml:lang=\"zh_CN\">Lumetta标签</comment>\n"
               "    <glob pattern=\"*.zlf\"/>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(kMimeType);
}

} // namespace

DesktopFolders UserDesktopFolders() {
    DesktopFolders folders;
    folders.desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    folders.applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        folders.mime = data + QStringLiteral("/mime");
    return folders;
}

QString DesktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool quote = argument.isEmpty();
    QString quoted;
    for (const QChar c : argument) {
        if (reserved.contains(c))
            quote = true;
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    if (!quote) {
        QString plain = argument;
        return EscapeValue(plain.replace(QLatin1Char('%'), QStringLiteral("%%")));
    }
    return EscapeValue(QLatin1Char('"') + quoted + QLatin1Char('"'));
}

QString DesktopEntryText(const QString& program) {
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lumetta标准版\n"
                          "Comment=Lumetta label designer\n"
                          "Exec=%1 open %f\n"
                          "Path=%2\n"
                          "MimeType=%3;\n"
                          "Terminal=false\n"
                          "Categories=Graphics;\n")
        .arg(DesktopExecArgument(program), EscapeValue(QFileInfo(program).absolutePath()),
             kMimeType);
}

QStringList InstallDesktopIntegration(const QString& program, const DesktopFolders& folders) {
    const QByteArray entry = DesktopEntryText(program).toUtf8();
    const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther;
    const auto plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther;
    QStringList problems;
    const auto write = [&problems](const QString& path, const QByteArray& bytes,
                                   QFileDevice::Permissions perms) {
        if (!WriteWhole(path, bytes, perms)) {
            problems << QStringLiteral("cannot write %1").arg(path);
            return false;
        }
        return true;
    };
    if (!folders.desktop.isEmpty())
        write(folders.desktop + QLatin1Char('/') + kEntryName, entry, exec);
    if (folders.applications.isEmpty()) {
        problems << QStringLiteral("no applications folder (XDG_DATA_HOME, HOME)");
    } else if (write(folders.applications + QLatin1Char('/') + kEntryName, entry, plain)) {
        RunCacheTool(QStringLiteral("update-desktop-database"), folders.applications, problems);
    }
    if (folders.mime.isEmpty()) {
        problems << QStringLiteral("no MIME database folder (XDG_DATA_HOME, HOME)");
    } else if (write(folders.mime + QStringLiteral("/packages/") + kMimePackage,
                     MimePackageText().toUtf8(), plain)) {
        RunCacheTool(QStringLiteral("update-mime-database"), folders.mime, problems);
    }
    return problems;
}

QStringList UninstallDesktopIntegration(const DesktopFolders& folders) {
    QStringList problems;
    const auto removeIfThere = [&problems](const QString& path) {
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
            problems << QStringLiteral("cannot remove %1").arg(path);
    };
    if (!folders.desktop.isEmpty())
        removeIfThere(folders.desktop + QLatin1Char('/') + kEntryName);
    if (!folders.applications.isEmpty() && QFileInfo(folders.applications).isDir()) {
        removeIfThere(folders.applications + QLatin1Char('/') + kEntryName);
        const QStringList left =
            QDir(folders.applications)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        if (left == QStringList{kMimeCache}) {
            // The cache of an otherwise empty folder lists nothing else.
            removeIfThere(folders.applications + QLatin1Char('/') + kMimeCache);
            QDir().rmdir(folders.applications);
        } else if (left.isEmpty()) {
            QDir().rmdir(folders.applications);
        } else {
            // Other programs' entries keep their file types.
            RunCacheTool(QStringLiteral("update-desktop-database"), folders.applications, problems);
        }
    }
    if (!folders.mime.isEmpty()) {
        const QString packages = folders.mime + QStringLiteral("/packages");
        removeIfThere(packages + QLatin1Char('/') + kMimePackage);
        if (QDir(packages).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System)) {
            QDir(folders.mime).removeRecursively();
        } else if (QFileInfo(packages).isDir()) {
            RunCacheTool(QStringLiteral("update-mime-database"), folders.mime, problems);
        }
    }
    return problems;
}

} // namespace vantrix
