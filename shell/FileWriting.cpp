/*
 * Writes a whole file through QSaveFile, so the existing file is replaced only when commit
 * succeeds.
 */
#include "shell/FileWriting.h"

#include <QSaveFile>

namespace vantrix {

bool WriteFileReplacing(const QString& path, const QByteArray& bytes,
                        QFileDevice::Permissions permissions) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    // A short write, a size mismatch or a failed permission change cancels the write and leaves
    // the old file untouched. Zero permissions keep the default.
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size() ||
        (permissions && !file.setPermissions(permissions))) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace vantrix
