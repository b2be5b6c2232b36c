#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <memory>

class QBuffer;

namespace vantrix {

// Decodes bytes in any format Qt reads. Null for null data or a size of 0 or below; for
// bytes that do not decode, an image that isNull() (the failed state). The returned image
// owns its pixels. Qt's image allocation limit stays in force.
std::unique_ptr<QImage> LoadBitmapFromMemory(const void* data, int size);

// The program resource ":/png/<id>" decoded; null when the resource is missing, an image
// that isNull() when it does not decode.
std::unique_ptr<QImage> LoadPngResource(unsigned id);

// A multi-frame TIF image from the resource ":/tif/<id>". The reader keeps the bytes for
// its whole life, because frames are decoded when they are selected.
class CTIFBitmap {
public:
    explicit CTIFBitmap(QByteArray bytes);
    virtual ~CTIFBitmap();
    CTIFBitmap(const CTIFBitmap&) = delete;
    CTIFBitmap& operator=(const CTIFBitmap&) = delete;

    // False when the bytes do not decode (the failed state).
    bool IsValid() const;
    int FrameCount() const;
    // The given frame (0-based), or a null image when it cannot be read.
    QImage Frame(int index);

private:
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QImageReader> reader_;
};

// Null when the resource is missing.
std::unique_ptr<CTIFBitmap> LoadTifResource(unsigned id);

// The name of the installed PNG writer ("png"); false when there is none.
bool GetPngEncoderClsid(QByteArray* out);

} // namespace vantrix
