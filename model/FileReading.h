#pragma once

#include <QByteArray>
#include <QFile>

namespace vantrix {

enum class BoundedRead { Ok, TooLarge, Failed };

// The whole of an open file when it holds at most `limit` bytes. The buffer follows what the
// file holds, never the bound: the file's own size first, then small steps for what it may
// have grown by since, so a small file costs small memory.
BoundedRead ReadFileBounded(QFile& file, qint64 limit, QByteArray& bytes);

// The same for the file at `path`, which must be a regular file: a device, a FIFO, a socket
// or a folder is Failed without being read or waited on (it is looked at before it is
// opened, and opened without waiting in case it was swapped meanwhile).
BoundedRead ReadRegularFileBounded(const QString& path, qint64 limit, QByteArray& bytes);

} // namespace vantrix
