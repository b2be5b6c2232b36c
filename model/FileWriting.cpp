#include "model/FileWriting.h"

#include <QSaveFile>

namespace vantrix {

bool WriteFileReplacing(const QString& path, const QByteArray& bytes,
                        QFileDevice::Permissions permissions, QString* error) {
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (permissions && !file.setPermissions(permissions))
        return fail(file.errorString());
    if (file.write(bytes) != bytes.size() || file.size() != bytes.size())
        return fail(file.error() != QFileDevice::NoError ? file.errorString()
                                                         : QStringLiteral("File too short"));
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace vantrix
