#include "model/ImageHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

#include <png.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vantrix {

namespace {

std::unique_ptr<QImage> decode(const QByteArray& bytes) {
    // The image owns its pixels; it does not refer to the bytes afterwards.
    return std::make_unique<QImage>(DecodeImage(bytes).image);
}

// True when Qt could have refused `size` for its allocation limit: it counts at least 32
// bits a pixel, 64 for 16-bit formats.
bool MayExceedAllocationLimit(const QSize& size) {
    const int limitMb = QImageReader::allocationLimit();
    if (limitMb <= 0 || size.isEmpty())
        return false;
    return static_cast<qint64>(size.width()) * size.height() * 8 > (qint64(limitMb) << 20);
}

// A PNG decoded row by row into a box of `out` pixels, so neither the whole picture nor
// more than one of its rows is ever held. Each output pixel averages two rows by two
// columns of its band, converted from the raw samples, so the work past inflating stays
// bounded by the output. libpng reports errors by longjmp: every object with a destructor
// is made before a setjmp and outlives it.
class PngReducer {
public:
    explicit PngReducer(const QByteArray& bytes) : bytes_(bytes) {}
    ~PngReducer() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReducer(const PngReducer&) = delete;
    PngReducer& operator=(const PngReducer&) = delete;

    ImageDecoding Decode(QSize out, QImage& image) {
        if (!ReadHeader())
            return ImageDecoding::Failed;
        if (interlaced_ || static_cast<qint64>(rowBytes_) * height_ > kMaxReducedPictureSourceBytes)
            return ImageDecoding::TooLarge;
        const int channels = colorType_ == PNG_COLOR_TYPE_RGB          ? 3
                             : colorType_ == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                             : colorType_ == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
        if (rowBytes_ < (static_cast<size_t>(width_) * channels * depth_ + 7) / 8)
            return ImageDecoding::Failed;
        channels_ = channels;
        outWidth_ = static_cast<uint32_t>(std::clamp<qint64>(out.width(), 1, width_));
        outHeight_ = static_cast<uint32_t>(std::clamp<qint64>(out.height(), 1, height_));
        image_ = QImage(static_cast<int>(outWidth_), static_cast<int>(outHeight_),
                        alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image_.isNull())
            return ImageDecoding::Failed;
        row_.assign(rowBytes_, 0);
        sums_.assign(static_cast<size_t>(outWidth_) * 4, 0);
        columns_.resize(static_cast<size_t>(outWidth_) * 2);
        for (uint32_t x = 0; x < outWidth_; ++x) {
            const auto [first, second] = Samples(x, outWidth_, width_);
            columns_[2 * x] = first;
            columns_[2 * x + 1] = second;
        }
        if (!ReadRows())
            return ImageDecoding::Failed;
        image = std::move(image_);
        return ImageDecoding::Reduced;
    }

private:
    // The two samples taken from band `i` of `outCount` bands over `inCount`.
    static std::pair<uint32_t, uint32_t> Samples(uint32_t i, uint32_t outCount, uint32_t inCount) {
        const uint64_t start = uint64_t(i) * inCount / outCount;
        const uint64_t length = std::max<uint64_t>(1, uint64_t(i + 1) * inCount / outCount - start);
        return {static_cast<uint32_t>(start + length / 4),
                static_cast<uint32_t>(start + 3 * length / 4)};
    }

    static void Read(png_structp png, png_bytep out, size_t length) {
        auto* self = static_cast<PngReducer*>(png_get_io_ptr(png));
        if (length > static_cast<size_t>(self->bytes_.size() - self->position_))
            png_error(png, "truncated");
        std::memcpy(out, self->bytes_.constData() + self->position_, length);
        self->position_ += static_cast<qsizetype>(length);
    }
    static void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void Warning(png_structp, png_const_charp) {}

    bool ReadHeader() {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, Error, Warning);
        if (!png_)
            return false;
        info_ = png_create_info_struct(png_);
        if (!info_)
            return false;
        if (setjmp(png_jmpbuf(png_)))
            return false;
        png_set_read_fn(png_, this, Read);
        png_read_info(png_, info_);
        int interlace = 0;
        png_get_IHDR(png_, info_, &width_, &height_, &depth_, &colorType_, &interlace, nullptr,
                     nullptr);
        interlaced_ = interlace != PNG_INTERLACE_NONE;
        rowBytes_ = png_get_rowbytes(png_, info_);
        png_bytep paletteAlpha = nullptr;
        int paletteAlphaCount = 0;
        png_color_16p transparent = nullptr;
        if (png_get_tRNS(png_, info_, &paletteAlpha, &paletteAlphaCount, &transparent)) {
            if (colorType_ == PNG_COLOR_TYPE_PALETTE && paletteAlpha) {
                for (int i = 0; i < std::min(paletteAlphaCount, 256); ++i)
                    palette_[i] = qRgba(0, 0, 0, paletteAlpha[i]);
            } else if (transparent) {
                transparent_ = {transparent->gray, transparent->red, transparent->green,
                                transparent->blue};
                hasTransparent_ = true;
            }
        }
        png_colorp entries = nullptr;
        int count = 0;
        if (colorType_ == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png_, info_, &entries, &count)) {
            for (int i = 0; i < std::min(count, 256); ++i)
                palette_[i] = qRgba(entries[i].red, entries[i].green, entries[i].blue,
                                    i < paletteAlphaCount ? qAlpha(palette_[i]) : 255);
        }
        alpha_ = (colorType_ & PNG_COLOR_MASK_ALPHA) || paletteAlphaCount > 0 || hasTransparent_;
        return width_ > 0 && height_ > 0 && depth_ >= 1 && depth_ <= 16;
    }

    // Sample `index` of the raw row, at full depth.
    unsigned Sample(size_t index) const {
        switch (depth_) {
        case 8:
            return row_[index];
        case 16:
            return unsigned(row_[2 * index]) << 8 | row_[2 * index + 1];
        default: {
            const size_t bit = index * static_cast<size_t>(depth_);
            const unsigned shift = 8 - depth_ - bit % 8;
            return (row_[bit / 8] >> shift) & ((1u << depth_) - 1);
        }
        }
    }

    QRgb Pixel(uint32_t x) const {
        const size_t first = static_cast<size_t>(x) * channels_;
        if (depth_ == 8 && !hasTransparent_ && channels_ >= 3) {
            const uint8_t* p = row_.data() + first;
            return qRgba(p[0], p[1], p[2], channels_ == 4 ? p[3] : 255);
        }
        if (colorType_ == PNG_COLOR_TYPE_PALETTE)
            return palette_[Sample(first) & 0xFF];
        const unsigned max = (1u << depth_) - 1;
        auto to8 = [max](unsigned v) { return static_cast<int>((v * 255 + max / 2) / max); };
        const unsigned v0 = Sample(first);
        if (channels_ <= 2) {
            const int alpha = channels_ == 2                             ? to8(Sample(first + 1))
                              : hasTransparent_ && v0 == transparent_[0] ? 0
                                                                         : 255;
            return qRgba(to8(v0), to8(v0), to8(v0), alpha);
        }
        const unsigned v1 = Sample(first + 1), v2 = Sample(first + 2);
        const int alpha = channels_ == 4 ? to8(Sample(first + 3))
                          : hasTransparent_ && v0 == transparent_[1] && v1 == transparent_[2] &&
                                  v2 == transparent_[3]
                              ? 0
                              : 255;
        return qRgba(to8(v0), to8(v1), to8(v2), alpha);
    }

    void Accumulate() {
        for (uint32_t x = 0; x < outWidth_; ++x) {
            uint64_t* sum = &sums_[static_cast<size_t>(x) * 4];
            for (int k = 0; k < 2; ++k) {
                const QRgb p = Pixel(columns_[2 * x + k]);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
        }
    }

    bool ReadRows() {
        if (setjmp(png_jmpbuf(png_)))
            return false;
        uint32_t outY = 0;
        std::pair<uint32_t, uint32_t> rows = Samples(0, outHeight_, height_);
        for (uint32_t y = 0; y < height_ && outY < outHeight_; ++y) {
            png_read_row(png_, row_.data(), nullptr);
            if (y == rows.first)
                Accumulate();
            if (y == rows.second) {
                if (rows.second == rows.first)
                    std::for_each(sums_.begin(), sums_.end(), [](uint64_t& v) { v *= 2; });
                else
                    Accumulate();
                Flush(outY);
                if (++outY < outHeight_)
                    rows = Samples(outY, outHeight_, height_);
            }
        }
        return outY == outHeight_;
    }

    void Flush(uint32_t outY) {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(outY)));
        for (uint32_t x = 0; x < outWidth_; ++x) {
            uint64_t* sum = &sums_[static_cast<size_t>(x) * 4];
            auto mean = [](uint64_t v) { return static_cast<int>((v + 2) / 4); };
            line[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
    }

    const QByteArray& bytes_;
    qsizetype position_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_uint_32 width_ = 0, height_ = 0;
    int depth_ = 0, colorType_ = 0, channels_ = 1;
    size_t rowBytes_ = 0;
    bool interlaced_ = false, alpha_ = false, hasTransparent_ = false;
    std::array<unsigned, 4> transparent_{};
    std::array<QRgb, 256> palette_{};
    uint32_t outWidth_ = 0, outHeight_ = 0;
    QImage image_;
    std::vector<uint8_t> row_;
    std::vector<uint64_t> sums_;
    std::vector<uint32_t> columns_;
};

// Deleter of a picture that keeps its stored bytes for writing back.
struct StoredPictureDeleter {
    QByteArray bytes;
    QSize size;
    void operator()(const QImage* image) const { delete image; }
};

bool readResource(const QString& path, QByteArray& out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    out = file.readAll();
    return true;
}

} // namespace

DecodedImage DecodeImage(const QByteArray& bytes, bool autoTransform) {
    DecodedImage out;
    if (bytes.isEmpty())
        return out;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    {
        QImageReader reader(&buffer);
        reader.setAutoTransform(autoTransform);
        out.format = reader.format();
        if (reader.size().isValid())
            out.storedSize = reader.size();
        if (reader.read(&out.image) && !out.image.isNull()) {
            out.result = ImageDecoding::Whole;
            out.transformed =
                autoTransform && reader.transformation() != QImageIOHandler::TransformationNone;
            return out;
        }
    }
    out.image = QImage();
    if (!MayExceedAllocationLimit(out.storedSize))
        return out;
    const QSize reduced =
        out.storedSize.scaled(kMaxReducedPictureSide, kMaxReducedPictureSide, Qt::KeepAspectRatio)
            .expandedTo(QSize(1, 1));
    if (out.format == "png") {
        out.result = PngReducer(bytes).Decode(reduced, out.image);
        return out;
    }
    buffer.seek(0);
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    if (!reader.supportsOption(QImageIOHandler::ScaledSize))
        return out;
    reader.setScaledSize(reduced);
    if (reader.read(&out.image) && !out.image.isNull()) {
        out.result = ImageDecoding::Reduced;
        out.transformed =
            autoTransform && reader.transformation() != QImageIOHandler::TransformationNone;
    } else {
        out.image = QImage();
    }
    return out;
}

std::shared_ptr<const QImage> PictureFromBytes(const QByteArray& bytes, bool autoTransform) {
    DecodedImage decoded = DecodeImage(bytes, autoTransform);
    const bool keep =
        !decoded.transformed &&
        (decoded.result == ImageDecoding::Reduced || decoded.result == ImageDecoding::TooLarge ||
         (decoded.result == ImageDecoding::Whole && decoded.format == "png"));
    if (!keep)
        return std::make_shared<const QImage>(std::move(decoded.image));
    return std::shared_ptr<const QImage>(new QImage(std::move(decoded.image)),
                                         StoredPictureDeleter{bytes, decoded.storedSize});
}

QByteArray StoredPictureBytes(const std::shared_ptr<const QImage>& picture) {
    const auto* stored = std::get_deleter<StoredPictureDeleter>(picture);
    return stored ? stored->bytes : QByteArray();
}

QSize StoredPictureSize(const std::shared_ptr<const QImage>& picture) {
    if (!picture)
        return {};
    const auto* stored = std::get_deleter<StoredPictureDeleter>(picture);
    return stored && stored->size.isValid() ? stored->size : picture->size();
}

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
