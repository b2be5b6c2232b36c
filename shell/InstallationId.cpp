/*
 * Creates and keeps a per-installation identifier. A UUID file in a config folder is returned if
 * it parses. Otherwise a new uppercase UUID is written to a private temporary file, synced to disk
 * and published under a fixed name by a hard link, so runs that start at the same time settle on
 * one value. GetMachineId caches the result for the process behind a mutex.
 */
#include "shell/InstallationId.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrix {

namespace {

const QString kFileName = QStringLiteral("InstallationId");

QString ReadId(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most 64 bytes. A UUID text is 36 characters, so longer or unparsable content counts
    // as no id at all.
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    return QUuid::fromString(text).isNull() ? QString() : text;
}

} // namespace

QString LoadInstallationId(const QString& folderIn) {
    const QString folder =
        folderIn.isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/QVRStandard")
            : folderIn;
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return {};
    const QString path = folder + QLatin1Char('/') + kFileName;
    QString id = ReadId(path);
    if (!id.isEmpty())
        return id;

    // QTemporaryFile is made with mode 0600; link() publishes it only when no other run has
    // made the file meanwhile, rename() replaces a broken one.
    QTemporaryFile temp(folder + QStringLiteral("/.InstallationId-XXXXXX"));
    id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    if (!temp.open() || temp.write(id.toLatin1()) != id.size() || !temp.flush() ||
        ::fsync(temp.handle()) != 0)
        return {};
    const QByteArray tempPath = QFile::encodeName(temp.fileName());
    const QByteArray target = QFile::encodeName(path);
    // link() fails when the name already exists. A valid id there means another run got in first,
    // and its value is returned instead of ours. On success the temporary name is removed at scope
    // end, and the linked name keeps the data.
    if (::link(tempPath.constData(), target.constData()) != 0) {
        const QString existing = ReadId(path);
        if (!existing.isEmpty())
            return existing;
        if (::rename(tempPath.constData(), target.constData()) != 0)
            return {};
        temp.setAutoRemove(false);
    }
    return id;
}

QString GetMachineId() {
    static std::mutex lock;
    static QString id;
    std::lock_guard<std::mutex> guard(lock);
    // An empty result is not cached, so a failed load is tried again on the next call.
    if (id.isEmpty())
        id = LoadInstallationId();
    return id;
}

} // namespace vantrix
