#include "model/ImageHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace vantrix {

namespace {

std::unique_ptr<QImage> decode(const QByteArray& bytes) {
    auto image = std::make_unique<QImage>();
    // A copy of the bytes is decoded whole now; the image does not refer to them afterwards.
    image->loadFromData(bytes);
    return image;
}

bool readResource(const QString& path, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return true;
}

} // namespace

std::unique_ptr<QImage> LoadBitmapFromMemory(const void* data, int size) {
    if (data == nullptr || size <= 0)
        return nullptr;
    return decode(QByteArray(static_cast<const char*>(data), size));
}

std::unique_ptr<QImage> LoadPngResource(unsigned id) {
    QByteArray bytes;
    if (!readResource(QStringLiteral(":/png/%1").arg(id), bytes))
        return nullptr;
    return decode(bytes);
}

CTIFBitmap::CTIFBitmap(QByteArray bytes)
    : bytes_(std::move(bytes)), buffer_(std::make_unique<QBuffer>(&bytes_)) {
    buffer_->open(QIODevice::ReadOnly);
    reader_ = std::make_unique<QImageReader>(buffer_.get());
}

// The reader goes before the buffer it reads from.
CTIFBitmap::~CTIFBitmap() {
    reader_.reset();
    buffer_.reset();
}

bool CTIFBitmap::IsValid() const {
    return reader_->canRead();
}

int CTIFBitmap::FrameCount() const {
    if (!IsValid())
        return 0;
    int count = reader_->imageCount();
    return count > 0 ? count : 1;
}

QImage CTIFBitmap::Frame(int index) {
    if (index < 0 || index >= FrameCount())
        return {};
    if (index != reader_->currentImageNumber() && !reader_->jumpToImage(index))
        return {};
    return reader_->read();
}

std::unique_ptr<CTIFBitmap> LoadTifResource(unsigned id) {
    QByteArray bytes;
    if (!readResource(QStringLiteral(":/tif/%1").arg(id), bytes))
        return nullptr;
    return std::make_unique<CTIFBitmap>(std::move(bytes));
}

bool GetPngEncoderClsid(QByteArray* out) {
    for (const QByteArray& mime : QImageWriter::supportedMimeTypes()) {
        if (mime == "image/png") {
            if (out)
                *out = "png";
            return true;
        }
    }
    return false;
}

} // namespace vantrix
