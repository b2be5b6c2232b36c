#include "canvas/PictureFile.h"

#include "canvas/UserPrompt.h"
#include "model/FileReading.h"

#include <QFile>
#include <QImage>
#include <QImageReader>

namespace vantrix {

std::shared_ptr<const QImage> LoadPicture(const QString& path, UserPrompt& prompt) {
    // A FIFO or a device is not waited on; the decoding stays within Qt's allocation limit.
    QFile file;
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    auto picture = std::make_shared<QImage>();
    if (OpenRegularFile(path, file) != RegularFileOpen::Ok || !reader.read(picture.get()) ||
        picture->isNull()) {
        prompt.Message(QStringLiteral("图片加载失败！"), UserPrompt::Buttons::Ok,
                       UserPrompt::Icon::Error);
        return nullptr;
    }
    return picture;
}

} // namespace vantrix
