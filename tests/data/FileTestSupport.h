#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace testsupport {

// Whole-file reads and writes for fixtures, with no safe-save machinery in the way.
inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace testsupport
