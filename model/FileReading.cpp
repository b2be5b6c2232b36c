#include "model/FileReading.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrix {

BoundedRead ReadFileBounded(QFile& file, qint64 limit, QByteArray& bytes) {
    const qint64 size = file.size();
    if (size > limit)
        return BoundedRead::TooLarge;
    constexpr qint64 kStep = 64 * 1024;
    QByteArray read;
    // One byte past the size shows a file that grew.
    read.resize(qsizetype(std::min(size + 1, limit + 1)));
    qint64 filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (filled > limit)
                return BoundedRead::TooLarge;
            read.resize(qsizetype(std::min(filled + kStep, limit + 1)));
        }
        const qint64 got = file.read(read.data() + filled, read.size() - filled);
        if (got < 0)
            return BoundedRead::Failed;
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return BoundedRead::TooLarge;
    read.truncate(qsizetype(filled));
    bytes = std::move(read);
    return BoundedRead::Ok;
}

RegularFileOpen OpenRegularFile(const QString& path, QFile& file) {
    const QByteArray local = QFile::encodeName(path);
    struct stat st {};
    if (local.isEmpty() || ::stat(local.constData(), &st) != 0)
        return RegularFileOpen::Failed;
    if (!S_ISREG(st.st_mode))
        return RegularFileOpen::NotRegular;
    const int fd = ::open(local.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RegularFileOpen::Failed;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return RegularFileOpen::NotRegular;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return RegularFileOpen::Failed;
    }
    return RegularFileOpen::Ok;
}

BoundedRead ReadRegularFileBounded(const QString& path, qint64 limit, QByteArray& bytes) {
    QFile file;
    if (OpenRegularFile(path, file) != RegularFileOpen::Ok)
        return BoundedRead::Failed;
    return ReadFileBounded(file, limit, bytes);
}

} // namespace vantrix
