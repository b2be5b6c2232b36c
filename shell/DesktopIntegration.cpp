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

bool WriteWhole(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
    return QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileReplacing(path, bytes, perms);
}

void UpdateMimeDatabase(const QString& mimeFolder) {
    QProcess process;
    process.start(QStringLiteral("update-mime-database"), {mimeFolder});
    process.waitForFinished(60000);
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
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // The Exec value is a string: a backslash is written twice.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

QString DesktopEntryText(const QString& program) {
    QString folder = QFileInfo(program).absolutePath();
    // Path is a plain string value: only its escapes apply.
    folder.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Lumetta标准版\n"
                          "Comment=Lumetta label designer\n"
                          "Exec=%1 open %f\n"
                          "Path=%2\n"
                          "MimeType=%3;\n"
                          "Terminal=false\n"
                          "Categories=Graphics;\n")
        .arg(DesktopExecArgument(program), folder, kMimeType);
}

bool InstallDesktopIntegration(const QString& program, const DesktopFolders& folders) {
    const QByteArray entry = DesktopEntryText(program).toUtf8();
    const auto exec = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                      QFileDevice::ExeOther;
    const auto plain = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther;
    bool ok = true;
    if (!folders.desktop.isEmpty())
        ok = WriteWhole(folders.desktop + QLatin1Char('/') + kEntryName, entry, exec) && ok;
    if (folders.applications.isEmpty() ||
        !WriteWhole(folders.applications + QLatin1Char('/') + kEntryName, entry, plain))
        ok = false;
    if (folders.mime.isEmpty() ||
        !WriteWhole(folders.mime + QStringLiteral("/packages/") + kMimePackage,
                    MimePackageText().toUtf8(), plain))
        return false;
    UpdateMimeDatabase(folders.mime);
    return ok;
}

bool UninstallDesktopIntegration(const DesktopFolders& folders) {
    bool ok = true;
    const auto removeIfThere = [&ok](const QString& path) {
        const QFileInfo info(path);
        if ((info.exists() || info.isSymLink()) && !QFile::remove(path))
            ok = false;
    };
    if (!folders.desktop.isEmpty())
        removeIfThere(folders.desktop + QLatin1Char('/') + kEntryName);
    if (!folders.applications.isEmpty()) {
        removeIfThere(folders.applications + QLatin1Char('/') + kEntryName);
        QDir().rmdir(folders.applications); // only when empty
    }
    if (!folders.mime.isEmpty()) {
        const QString packages = folders.mime + QStringLiteral("/packages");
        removeIfThere(packages + QLatin1Char('/') + kMimePackage);
        if (QDir(packages).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                   QDir::System)) {
            QDir(folders.mime).removeRecursively();
        } else if (QFileInfo(packages).isDir()) {
            UpdateMimeDatabase(folders.mime);
        }
    }
    return ok;
}

} // namespace vantrix
