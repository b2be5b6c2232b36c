#include "canvas/PictureFile.h"

#include "canvas/UserPrompt.h"
#include "model/FileReading.h"
#include "model/ImageHelpers.h"
#include "model/LabelFile.h"

#include <QImage>

namespace vantrix {

std::shared_ptr<const QImage> ReadPictureFile(const QString& path, bool autoTransform) {
    // A FIFO or a device is not waited on; a file larger than a label can hold is not read.
    QByteArray bytes;
    if (ReadRegularFileBounded(path, kMaxLabelFileBytes, bytes) != BoundedRead::Ok)
        return nullptr;
    auto picture = PictureFromBytes(bytes, autoTransform);
    return picture->isNull() ? nullptr : picture;
}

std::shared_ptr<const QImage> LoadPicture(const QString& path, UserPrompt& prompt) {
    auto picture = ReadPictureFile(path, true);
    if (!picture)
        prompt.Message(QStringLiteral("图片加载失败！"), UserPrompt::Buttons::Ok,
                       UserPrompt::Icon::Error);
    return picture;
}

} // namespace vantrix
