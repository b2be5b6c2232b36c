#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <memory>

class QBuffer;

namespace vantrix {

// No side of a picture decoded reduced is longer than this (aspect kept): 64 MB as ARGB32,
// well inside Qt's allocation limit and more than a label needs at 600 dpi.
inline constexpr int kMaxReducedPictureSide = 4096;

// Raw pixel bytes (as stored, before expansion) a reduced decoding inflates at most: a few
// seconds of work. A picture beyond it is not decoded (a PNG bomb ends at its header).
inline constexpr qint64 kMaxReducedPictureSourceBytes = qint64(1) << 30;

// Memory one decoding may hold: the pixels it makes and the decoder's own buffers (a
// progressive JPEG's coefficients for the whole picture). Planned at the picture's header,
// before anything large is allocated; a picture that would need more is not decoded.
inline constexpr qint64 kMaxPictureDecodeBytes = qint64(384) << 20;

// JPEG blocks (8 x 8 samples of one component) one decoding passes through, counted once a
// scan: a picture of more, or one whose scans would visit them more often, is not decoded.
inline constexpr qint64 kMaxJpegBlocks = qint64(1) << 24;
inline constexpr qint64 kMaxJpegBlockVisits = qint64(1) << 26;

enum class ImageDecoding {
    Whole,    // decoded at its own size
    Reduced,  // too large for Qt's allocation limit: decoded reduced
    TooLarge, // a valid header, but too large even to reduce within the budgets: no pixels
    Failed,   // not an image, or damaged
};

struct DecodedImage {
    QImage image; // null unless Whole or Reduced
    ImageDecoding result = ImageDecoding::Failed;
    QSize storedSize;         // the picture's own size, when its header was read
    QByteArray format;        // Qt's name of the format ("png", "jpeg", ...)
    bool transformed = false; // turned or mirrored by autoTransform
    // The memory the decoding held by its own accounting (pixels and the decoder's buffers);
    // for a picture refused as TooLarge, what it would have needed.
    qint64 heldBytes = 0;
};

// The one decoder of picture bytes: any format Qt reads, with Qt's allocation limit left on
// and each format's cost planned at its header. A picture that is valid but too large to
// decode whole comes reduced to no side above kMaxReducedPictureSide (PNG and JPEG, row by
// row; an uncompressed BMP by its sampled rows), or is refused as TooLarge (other formats,
// and any picture beyond the budgets).
DecodedImage DecodeImage(const QByteArray& bytes, bool autoTransform = false);

// Decodes bytes in any format Qt reads. Null for null data or a size of 0 or below; for
// bytes that do not decode, an image that isNull() (the failed state). The returned image
// owns its pixels. Qt's image allocation limit stays in force: a picture too large for it
// comes reduced (DecodeImage).
std::unique_ptr<QImage> LoadBitmapFromMemory(const void* data, int size);

// A picture from stored bytes (a label file's, a picture file's), decoded by DecodeImage.
// The picture keeps the bytes when they must be written back as they are: a picture
// reduced or too large to decode (re-encoding it would lose its pixels), or a PNG (the
// format the label file stores). Bytes that do not decode give an image that isNull()
// and keep nothing. Never null.
std::shared_ptr<const QImage> PictureFromBytes(const QByteArray& bytes, bool autoTransform = false);

// The bytes a picture from PictureFromBytes keeps; empty for any other picture.
QByteArray StoredPictureBytes(const std::shared_ptr<const QImage>& picture);

// The picture's own size: that of the bytes it keeps, or else the image's.
QSize StoredPictureSize(const std::shared_ptr<const QImage>& picture);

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
