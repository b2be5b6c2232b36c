#pragma once

#include <QByteArray>
#include <QFile>

namespace vantrix {

enum class BoundedRead { Ok, TooLarge, Failed };

// The whole of an open file when it holds at most `limit` bytes. The buffer follows what the
// file holds, never the bound: the file's own size first, then small steps for what it may
// have grown by since, so a small file costs small memory.
BoundedRead ReadFileBounded(QFile& file, qint64 limit, QByteArray& bytes);

} // namespace vantrix
