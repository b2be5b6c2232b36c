#pragma once

#include <QByteArray>
#include <QFile>

namespace vantrix {

enum class BoundedRead { Ok, TooLarge, Failed };

// The whole of an open file when it holds at most `limit` bytes. The buffer follows what the
// file holds, never the bound: the file's own size first, then small steps for what it may
// have grown by since, so a small file costs small memory.
BoundedRead ReadFileBounded(QFile& file, qint64 limit, QByteArray& bytes);

enum class RegularFileOpen { Ok, NotRegular, Failed };
// Opens the file at `path` for reading when it is a regular file: a device, a FIFO, a socket
// or a folder is NotRegular without being read or waited on (it is looked at before it is
// opened, and opened without waiting in case it was swapped meanwhile).
RegularFileOpen OpenRegularFile(const QString& path, QFile& file);

// The same for the file at `path`, opened by OpenRegularFile: anything else is Failed.
BoundedRead ReadRegularFileBounded(const QString& path, qint64 limit, QByteArray& bytes);

} // namespace vantrix
