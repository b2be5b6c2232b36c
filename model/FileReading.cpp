#include "model/FileReading.h"

#include <algorithm>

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

} // namespace vantrix
