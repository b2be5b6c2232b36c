#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace vantrix {

// Writes `bytes` to a temporary file renamed over `path`: a failed write leaves the old
// file whole. Unbuffered, and the written size is checked before the rename, because a
// write cut short by the file size limit is not reported as an error by Qt's buffer flush.
// `permissions`, when given, are set before any byte is written. On failure `error` (when
// given) receives the reason.
bool WriteFileReplacing(const QString& path, const QByteArray& bytes,
                        QFileDevice::Permissions permissions = {}, QString* error = nullptr);

} // namespace vantrix
