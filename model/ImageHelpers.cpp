#include "model/ImageHelpers.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTransform>

#include <png.h>
// jpeglib.h needs size_t and FILE first.
#include <cstdio>
#include <jpeglib.h>

#include <csetjmp>
#include <limits>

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

// The box a picture of `size` is decoded reduced into: its aspect, no side above
// kMaxReducedPictureSide.
QSize ReducedBox(const QSize& size) {
    return size.scaled(kMaxReducedPictureSide, kMaxReducedPictureSide, Qt::KeepAspectRatio)
        .expandedTo(QSize(1, 1));
}

// Reduces a picture read row by row, top to bottom, into a box of `out` pixels, so neither
// the whole picture nor more than one of its rows is held. Each output pixel averages two rows
// by two columns of its band, so the work past reading the rows stays bounded by the output.
class RowReduction {
public:
    bool Start(uint32_t inWidth, uint32_t inHeight, QSize out, bool alpha) {
        inHeight_ = inHeight;
        outWidth_ = static_cast<uint32_t>(std::clamp<qint64>(out.width(), 1, inWidth));
        outHeight_ = static_cast<uint32_t>(std::clamp<qint64>(out.height(), 1, inHeight));
        image_ = QImage(static_cast<int>(outWidth_), static_cast<int>(outHeight_),
                        alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image_.isNull())
            return false;
        sums_.assign(static_cast<size_t>(outWidth_) * 4, 0);
        columns_.resize(static_cast<size_t>(outWidth_) * 2);
        for (uint32_t x = 0; x < outWidth_; ++x) {
            const auto [first, second] = Samples(x, outWidth_, inWidth);
            columns_[2 * x] = first;
            columns_[2 * x + 1] = second;
        }
        outY_ = 0;
        rows_ = Samples(0, outHeight_, inHeight_);
        return true;
    }

    // The memory a reduction into `out` holds: its image and its sums.
    static qint64 Bytes(QSize out) {
        return static_cast<qint64>(out.width()) * out.height() * 4 + qint64(out.width()) * 48;
    }

    bool Done() const { return outY_ >= outHeight_; }

    // Source row `y`; `pixel(x)` gives its colour at column x. Rows come in order.
    template <class Pixel> void Row(uint32_t y, const Pixel& pixel) {
        if (Done())
            return;
        if (y == rows_.first)
            Accumulate(pixel);
        if (y == rows_.second) {
            if (rows_.second == rows_.first)
                std::for_each(sums_.begin(), sums_.end(), [](uint64_t& v) { v *= 2; });
            else
                Accumulate(pixel);
            Flush();
            if (++outY_ < outHeight_)
                rows_ = Samples(outY_, outHeight_, inHeight_);
        }
    }

    QImage Take() { return std::move(image_); }

private:
    // The two samples taken from band `i` of `outCount` bands over `inCount`.
    static std::pair<uint32_t, uint32_t> Samples(uint32_t i, uint32_t outCount, uint32_t inCount) {
        const uint64_t start = uint64_t(i) * inCount / outCount;
        const uint64_t length = std::max<uint64_t>(1, uint64_t(i + 1) * inCount / outCount - start);
        return {static_cast<uint32_t>(start + length / 4),
                static_cast<uint32_t>(start + 3 * length / 4)};
    }

    template <class Pixel> void Accumulate(const Pixel& pixel) {
        for (uint32_t x = 0; x < outWidth_; ++x) {
            uint64_t* sum = &sums_[static_cast<size_t>(x) * 4];
            for (int k = 0; k < 2; ++k) {
                const QRgb p = pixel(columns_[2 * x + k]);
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                sum[3] += qAlpha(p);
            }
        }
    }

    void Flush() {
        auto* line = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(outY_)));
        for (uint32_t x = 0; x < outWidth_; ++x) {
            uint64_t* sum = &sums_[static_cast<size_t>(x) * 4];
            auto mean = [](uint64_t v) { return static_cast<int>((v + 2) / 4); };
            line[x] = qRgba(mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3]));
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
    }

    uint32_t inHeight_ = 0, outWidth_ = 0, outHeight_ = 0, outY_ = 0;
    std::pair<uint32_t, uint32_t> rows_;
    QImage image_;
    std::vector<uint64_t> sums_;
    std::vector<uint32_t> columns_;
};

// A PNG decoded row by row into a box of `out` pixels (RowReduction), converted from the raw
// samples. libpng reports errors by longjmp: every object with a destructor is made before a
// setjmp and outlives it.
class PngReducer {
public:
    explicit PngReducer(const QByteArray& bytes) : bytes_(bytes) {}
    ~PngReducer() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngReducer(const PngReducer&) = delete;
    PngReducer& operator=(const PngReducer&) = delete;

    ImageDecoding Decode(QSize out, QImage& image, qint64& held) {
        if (!ReadHeader())
            return ImageDecoding::Failed;
        held = RowReduction::Bytes(out) + static_cast<qint64>(rowBytes_);
        if (interlaced_ ||
            static_cast<qint64>(rowBytes_) * height_ > kMaxReducedPictureSourceBytes ||
            held > kMaxPictureDecodeBytes)
            return ImageDecoding::TooLarge;
        const int channels = colorType_ == PNG_COLOR_TYPE_RGB          ? 3
                             : colorType_ == PNG_COLOR_TYPE_RGB_ALPHA  ? 4
                             : colorType_ == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                       : 1;
        if (rowBytes_ < (static_cast<size_t>(width_) * channels * depth_ + 7) / 8)
            return ImageDecoding::Failed;
        channels_ = channels;
        if (!reduction_.Start(width_, height_, out, alpha_))
            return ImageDecoding::Failed;
        row_.assign(rowBytes_, 0);
        if (!ReadRows())
            return ImageDecoding::Failed;
        image = reduction_.Take();
        return ImageDecoding::Reduced;
    }

private:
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

    bool ReadRows() {
        if (setjmp(png_jmpbuf(png_)))
            return false;
        for (uint32_t y = 0; y < height_ && !reduction_.Done(); ++y) {
            png_read_row(png_, row_.data(), nullptr);
            reduction_.Row(y, [this](uint32_t x) { return Pixel(x); });
        }
        return reduction_.Done();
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
    RowReduction reduction_;
    std::vector<uint8_t> row_;
};

// An uncompressed BMP (1, 4, 8, 24 or 32 bits a pixel) reduced into a box of `out` pixels
// (RowReduction). Its rows lie in the bytes at fixed places, so only the rows sampled are
// read; other BMPs are not reduced.
class BmpReducer {
public:
    explicit BmpReducer(const QByteArray& bytes)
        : p_(reinterpret_cast<const uint8_t*>(bytes.constData())), size_(bytes.size()) {}

    // Failed for a BMP it does not read, or one Qt would have decoded whole. Sets `size` from
    // the header (Qt gives none for a BMP stored top down).
    ImageDecoding Decode(QImage& image, qint64& held, QSize& size) {
        if (!ReadHeader())
            return ImageDecoding::Failed;
        size = QSize(static_cast<int>(width_), static_cast<int>(height_));
        if (!MayExceedAllocationLimit(size))
            return ImageDecoding::Failed;
        const QSize out = ReducedBox(size);
        held = RowReduction::Bytes(out);
        if (!reduction_.Start(width_, height_, out, false))
            return ImageDecoding::Failed;
        for (uint32_t y = 0; y < height_ && !reduction_.Done(); ++y) {
            row_ = p_ + offset_ + stride_ * (topDown_ ? y : height_ - 1 - y);
            reduction_.Row(y, [this](uint32_t x) { return Pixel(x); });
        }
        image = reduction_.Take();
        return ImageDecoding::Reduced;
    }

private:
    uint32_t U32(qint64 at) const {
        return uint32_t(p_[at]) | uint32_t(p_[at + 1]) << 8 | uint32_t(p_[at + 2]) << 16 |
               uint32_t(p_[at + 3]) << 24;
    }
    unsigned U16(qint64 at) const { return unsigned(p_[at]) | unsigned(p_[at + 1]) << 8; }

    bool ReadHeader() {
        if (size_ < 54 || p_[0] != 'B' || p_[1] != 'M')
            return false;
        const qint64 headerSize = U32(14);
        if (headerSize < 40 || 14 + headerSize > size_)
            return false;
        const auto width = static_cast<int32_t>(U32(18)), height = static_cast<int32_t>(U32(22));
        bits_ = U16(28);
        if (width < 1 || height == 0 || height == INT32_MIN || U16(26) != 1 || U32(30) != 0 ||
            (bits_ != 1 && bits_ != 4 && bits_ != 8 && bits_ != 24 && bits_ != 32))
            return false;
        width_ = static_cast<uint32_t>(width);
        topDown_ = height < 0;
        height_ = static_cast<uint32_t>(topDown_ ? -qint64(height) : height);
        stride_ = (qint64(width_) * bits_ + 31) / 32 * 4;
        offset_ = U32(10);
        if (offset_ < 14 + headerSize || offset_ > size_ || stride_ > size_ ||
            height_ > (size_ - offset_) / stride_)
            return false;
        if (bits_ <= 8) {
            const qint64 used = U32(46);
            const qint64 colours =
                used > 0 && used < (qint64(1) << bits_) ? used : qint64(1) << bits_;
            const qint64 at = 14 + headerSize;
            if (at + 4 * colours > offset_)
                return false;
            for (qint64 i = 0; i < colours; ++i)
                palette_[i] = qRgb(p_[at + 4 * i + 2], p_[at + 4 * i + 1], p_[at + 4 * i]);
        }
        return true;
    }

    QRgb Pixel(uint32_t x) const {
        switch (bits_) {
        case 24:
        case 32: {
            const uint8_t* q = row_ + qint64(x) * (bits_ / 8);
            return qRgb(q[2], q[1], q[0]);
        }
        default: {
            const qint64 bit = qint64(x) * bits_;
            const unsigned shift = 8 - bits_ - bit % 8;
            return palette_[(row_[bit / 8] >> shift) & ((1u << bits_) - 1)];
        }
        }
    }

    const uint8_t* p_;
    qint64 size_;
    uint32_t width_ = 0, height_ = 0;
    unsigned bits_ = 0;
    bool topDown_ = false;
    qint64 stride_ = 0, offset_ = 0;
    std::array<QRgb, 256> palette_{};
    const uint8_t* row_ = nullptr;
    RowReduction reduction_;
};

// What a JPEG asks of libjpeg, read from its markers without decoding: the frame (SOF) and
// every scan header (SOS).
struct JpegLayout {
    bool ok = false;
    int width = 0, height = 0, components = 0;
    bool progressive = false;
    // Blocks of every component (padded to whole MCUs, as libjpeg holds them).
    qint64 blocks = 0;
    // Blocks the scans pass through, each scan counting the blocks of its components.
    qint64 visits = 0;
    // Whether libjpeg keeps the coefficients of the whole picture before its first row comes
    // out: a progressive picture, or one whose first scan leaves a component out.
    bool wholeCoefficients = false;

    qint64 CoefficientBytes() const { return wholeCoefficients ? blocks * 64 * 2 : 0; }
};

JpegLayout ReadJpegLayout(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qint64 n = bytes.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return {};
    struct Component {
        int id, h, v;
        qint64 blocks;
    };
    std::vector<Component> components;
    JpegLayout layout;
    // Blocks of the components a scan header at `s` (its length field) names; -1 if damaged.
    auto scanBlocks = [&](qint64 s, int& named) -> qint64 {
        if (s + 3 > n)
            return -1;
        const int length = p[s] << 8 | p[s + 1];
        named = p[s + 2];
        if (named < 1 || named > 4 || length < 2 + 1 + 2 * named || s + length > n)
            return -1;
        qint64 total = 0;
        for (int k = 0; k < named; ++k) {
            const int id = p[s + 3 + 2 * k];
            for (const Component& c : components)
                if (c.id == id)
                    total += c.blocks;
        }
        return total;
    };
    qint64 i = 2;
    while (i < n) {
        // libjpeg skips stray bytes and fill bytes before a marker.
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i < n && p[i] == 0xFF)
            ++i;
        if (i >= n)
            return {};
        const uint8_t marker = p[i++];
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0xD9 || i + 2 > n)
            return {};
        const int length = p[i] << 8 | p[i + 1];
        if (length < 2 || i + length > n)
            return {};
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (!components.empty() || length < 8)
                return {};
            layout.height = p[i + 3] << 8 | p[i + 4];
            layout.width = p[i + 5] << 8 | p[i + 6];
            layout.components = p[i + 7];
            layout.progressive =
                marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            if (layout.width < 1 || layout.height < 1 || layout.components < 1 ||
                layout.components > 4 || length < 8 + 3 * layout.components)
                return {};
            int maxH = 1, maxV = 1;
            for (int k = 0; k < layout.components; ++k) {
                const int sampling = p[i + 9 + 3 * k];
                const int h = sampling >> 4, v = sampling & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return {};
                components.push_back({p[i + 8 + 3 * k], h, v, 0});
                maxH = std::max(maxH, h);
                maxV = std::max(maxV, v);
            }
            const qint64 mcuColumns = (layout.width + 8 * maxH - 1) / (8 * maxH);
            const qint64 mcuRows = (layout.height + 8 * maxV - 1) / (8 * maxV);
            for (Component& c : components) {
                c.blocks = mcuColumns * c.h * mcuRows * c.v;
                layout.blocks += c.blocks;
            }
        } else if (marker == 0xDA) {
            if (components.empty())
                return {};
            int named = 0;
            const qint64 blocks = scanBlocks(i, named);
            if (blocks < 0)
                return {};
            layout.visits = blocks;
            layout.wholeCoefficients = layout.progressive || named < layout.components;
            // Later scan headers: inside coded data a 0xFF is followed by 0 or a restart
            // marker, so FF DA starts a scan header (or lies in a table between scans, which
            // only counts more).
            for (qint64 k = i + length; k + 1 < n; ++k) {
                if (p[k] != 0xFF || p[k + 1] != 0xDA)
                    continue;
                const qint64 more = scanBlocks(k + 2, named);
                if (more < 0)
                    continue; // not a scan header: a later one may still be
                layout.visits += more;
                if (layout.visits > kMaxJpegBlockVisits)
                    break;
            }
            layout.ok = true;
            return layout;
        }
        i += length;
    }
    return {};
}

// A JPEG decoded by libjpeg row by row into a box of `out` pixels (RowReduction), with the
// smallest DCT scaling that still covers the box. libjpeg reports errors by longjmp: every
// object with a destructor is made before the setjmp and outlives it.
class JpegReducer {
public:
    explicit JpegReducer(const QByteArray& bytes) : bytes_(bytes) {}
    ~JpegReducer() {
        if (created_)
            jpeg_destroy_decompress(&info_);
    }
    JpegReducer(const JpegReducer&) = delete;
    JpegReducer& operator=(const JpegReducer&) = delete;

    // libjpeg's own buffers are held to `budget` bytes as well.
    ImageDecoding Decode(QSize out, qint64 budget, QImage& image) {
        info_.err = jpeg_std_error(&error_.manager);
        error_.manager.error_exit = ErrorExit;
        error_.manager.output_message = [](j_common_ptr) {};
        if (setjmp(error_.jump))
            return ImageDecoding::Failed;
        jpeg_create_decompress(&info_);
        created_ = true;
        info_.mem->max_memory_to_use = static_cast<long>(budget);
        jpeg_mem_src(&info_, reinterpret_cast<const unsigned char*>(bytes_.constData()),
                     static_cast<unsigned long>(bytes_.size()));
        if (jpeg_read_header(&info_, TRUE) != JPEG_HEADER_OK)
            return ImageDecoding::Failed;
        info_.out_color_space = info_.num_components == 1   ? JCS_GRAYSCALE
                                : info_.num_components == 4 ? JCS_CMYK
                                                            : JCS_RGB;
        const auto scaled = [this](unsigned num, JDIMENSION side) {
            return (static_cast<qint64>(side) * num + 7) / 8;
        };
        unsigned num = 8;
        for (unsigned k = 1; k < 8; ++k) {
            if (scaled(k, info_.image_width) >= out.width() &&
                scaled(k, info_.image_height) >= out.height()) {
                num = k;
                break;
            }
        }
        info_.scale_num = num;
        info_.scale_denom = 8;
        jpeg_start_decompress(&info_);
        row_.assign(static_cast<size_t>(info_.output_width) * info_.output_components, 0);
        if (!reduction_.Start(info_.output_width, info_.output_height, out, false))
            return ImageDecoding::Failed;
        while (!reduction_.Done() && info_.output_scanline < info_.output_height) {
            const uint32_t y = info_.output_scanline;
            JSAMPROW rows[1] = {row_.data()};
            if (jpeg_read_scanlines(&info_, rows, 1) != 1)
                return ImageDecoding::Failed;
            reduction_.Row(y, [this](uint32_t x) { return Pixel(x); });
        }
        if (!reduction_.Done())
            return ImageDecoding::Failed;
        jpeg_abort_decompress(&info_);
        image = reduction_.Take();
        return ImageDecoding::Reduced;
    }

private:
    struct Error {
        jpeg_error_mgr manager;
        jmp_buf jump;
    };
    static void ErrorExit(j_common_ptr info) {
        longjmp(reinterpret_cast<Error*>(info->err)->jump, 1);
    }

    QRgb Pixel(uint32_t x) const {
        const uint8_t* p = row_.data() + static_cast<size_t>(x) * info_.output_components;
        switch (info_.output_components) {
        case 1:
            return qRgb(p[0], p[0], p[0]);
        case 4: // CMYK as Adobe stores it, inverted
            return qRgb(p[3] * p[0] / 255, p[3] * p[1] / 255, p[3] * p[2] / 255);
        default:
            return qRgb(p[0], p[1], p[2]);
        }
    }

    const QByteArray& bytes_;
    jpeg_decompress_struct info_{};
    Error error_{};
    bool created_ = false;
    RowReduction reduction_;
    std::vector<uint8_t> row_;
};

// The image turned and mirrored as an EXIF orientation asks.
QImage Transformed(QImage image, QImageIOHandler::Transformations t) {
    if (t == QImageIOHandler::TransformationNone)
        return image;
    if (t == QImageIOHandler::TransformationRotate270)
        return image.transformed(QTransform().rotate(270));
    image = image.mirrored(t & QImageIOHandler::TransformationMirror,
                           t & QImageIOHandler::TransformationFlip);
    if (t & QImageIOHandler::TransformationRotate90)
        image = image.transformed(QTransform().rotate(90));
    return image;
}

qint64 AllocationLimitBytes() {
    const int limitMb = QImageReader::allocationLimit();
    return limitMb <= 0 ? std::numeric_limits<qint64>::max() : qint64(limitMb) << 20;
}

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
    QImageReader reader(&buffer);
    reader.setAutoTransform(autoTransform);
    out.format = reader.format();
    if (reader.size().isValid())
        out.storedSize = reader.size();
    const bool jpeg = out.format == "jpeg";
    JpegLayout layout;
    bool whole = true;
    if (jpeg) {
        // libjpeg holds no more than the coefficients and a few rows besides the pixels: plan
        // both from the markers before Qt or libjpeg allocates anything.
        layout = ReadJpegLayout(bytes);
        if (!layout.ok)
            return out;
        out.storedSize = QSize(layout.width, layout.height);
        const qint64 coefficients = layout.CoefficientBytes();
        if (layout.blocks > kMaxJpegBlocks || layout.visits > kMaxJpegBlockVisits) {
            out.heldBytes = coefficients;
            out.result = ImageDecoding::TooLarge;
            return out;
        }
        const qint64 pixels =
            qint64(layout.width) * layout.height * (layout.components == 1 ? 1 : 4);
        out.heldBytes = coefficients + pixels;
        whole = pixels <= AllocationLimitBytes() && out.heldBytes <= kMaxPictureDecodeBytes;
    }
    if (whole) {
        if (reader.read(&out.image) && !out.image.isNull()) {
            out.result = ImageDecoding::Whole;
            out.transformed =
                autoTransform && reader.transformation() != QImageIOHandler::TransformationNone;
            if (!jpeg)
                out.heldBytes = out.image.sizeInBytes();
            return out;
        }
        out.image = QImage();
        out.heldBytes = 0;
        if (out.format == "bmp") {
            const bool sizedBeyondLimit = MayExceedAllocationLimit(out.storedSize);
            out.result = BmpReducer(bytes).Decode(out.image, out.heldBytes, out.storedSize);
            if (out.result == ImageDecoding::Failed && sizedBeyondLimit)
                out.result = ImageDecoding::TooLarge; // a compressed BMP: kept, not reduced
            return out;
        }
        if (!MayExceedAllocationLimit(out.storedSize))
            return out;
    }
    const QSize reduced = ReducedBox(out.storedSize);
    if (out.format == "png") {
        out.result = PngReducer(bytes).Decode(reduced, out.image, out.heldBytes);
        return out;
    }
    if (!jpeg) {
        // A valid header whose picture Qt refuses for its size: kept, never guessed at.
        out.result = ImageDecoding::TooLarge;
        out.heldBytes = qint64(out.storedSize.width()) * out.storedSize.height() * 4;
        return out;
    }
    out.heldBytes = layout.CoefficientBytes() + RowReduction::Bytes(reduced) +
                    qint64(layout.width) * layout.components;
    if (out.heldBytes > kMaxPictureDecodeBytes) {
        out.result = ImageDecoding::TooLarge;
        return out;
    }
    const QImageIOHandler::Transformations turn =
        autoTransform ? reader.transformation() : QImageIOHandler::TransformationNone;
    out.result = JpegReducer(bytes).Decode(reduced, kMaxPictureDecodeBytes, out.image);
    if (out.result == ImageDecoding::Reduced && turn != QImageIOHandler::TransformationNone) {
        out.image = Transformed(std::move(out.image), turn);
        out.transformed = true;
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
