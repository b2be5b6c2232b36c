#include "canvas/PictureFile.h"

#include "canvas/UserPrompt.h"

#include <QImage>
#include <QImageReader>

namespace vantrix {

std::shared_ptr<const QImage> LoadPicture(const QString& path, UserPrompt& prompt) {
    QImageReader reader(path); // within Qt's allocation limit
    reader.setAutoTransform(true);
    auto picture = std::make_shared<QImage>();
    if (path.isEmpty() || !reader.read(picture.get()) || picture->isNull()) {
        prompt.Message(QStringLiteral("图片加载失败！"), UserPrompt::Buttons::Ok,
                       UserPrompt::Icon::Error);
        return nullptr;
    }
    return picture;
}

} // namespace vantrix
