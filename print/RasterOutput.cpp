/*
 * Turns rendered label elements into one-bit printer graphics: a ZPL ~DGR download written as
 * run-length-compressed hexadecimal, or a PCX image with byte run-length encoding. Each public
 * wrapper renders or decodes a bitmap and hands it to FinishZpl or FinishPcx. These run ToOneBit
 * (an optional rotation, then Otsu conversion to Format_Mono) and then the encoder. Afterwards
 * they add the element's own bitmap origin, turned by the same rotation, to the offset the
 * rotation produced. PaddedRow gives the encoders each row with its padding bits forced to a fixed
 * value, so the output never depends on the bitmap's leftover bits.
 */
#include "print/RasterOutput.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace vantrix {

namespace {

// One row of a one-bit bitmap, stride wide, with the padding bits beyond the width set to
// `paddingSet` (all bits 0 or all bits 1).
class PaddedRow {
public:
    // fullBytes_ counts the bytes the width fills completely and partialBits_ the pixels in the
    // next one; a width of 13 gives 1 and 5. The bitmap is held by reference and must outlive this
    // object.
    PaddedRow(const QImage& mono, bool paddingSet)
        : mono_(mono), stride_(static_cast<size_t>(mono.bytesPerLine())),
          fullBytes_(static_cast<size_t>(mono.width() / 8)), partialBits_(mono.width() % 8),
          paddingSet_(paddingSet), row_(stride_) {}

    // Each call overwrites the single buffer row_, so a returned pointer is only good until the
    // next Get.
    const uint8_t* Get(int y) {
        std::memcpy(row_.data(), mono_.constScanLine(y), stride_);
        size_t next = fullBytes_;
        if (partialBits_ != 0) {
            // With 5 pixels used, 0xFF >> 5 = 0x07 selects the three low bits past the width.
            const uint8_t padMask = static_cast<uint8_t>(0xFF >> partialBits_);
            row_[next] = paddingSet_ ? (row_[next] | padMask) : (row_[next] & ~padMask);
            ++next;
        }
        // When the width is a multiple of 8, next is fullBytes_ and every byte from there to the
        // stride is padding.
        std::memset(row_.data() + next, paddingSet_ ? 0xFF : 0x00, stride_ - next);
        return row_.data();
    }
    size_t stride() const { return stride_; }

private:
    const QImage& mono_;
    size_t stride_, fullBytes_;
    int partialBits_;
    bool paddingSet_;
    std::vector<uint8_t> row_;
};

// Writes AppendZplRepeatCount's letters at `p`, which has room for count / 400 + 2 of them;
// returns the end.
char* WriteZplRepeatCount(char* p, int count) {
    // A count of 0 or 1 writes no letter: a lone digit stands for itself.
    if (count <= 1)
        return p;
    while (count > 0) {
        if (count >= 20) {
            // Each lower-case letter stands for a multiple of 20, from 'g' (20) to 'z' (400). For
            // 45 this gives 'h' (40), then 'K' (5), so "hK". For 1000 it gives "zz" and then 'p'
            // (200). This is why count / 400 + 2 letters always suffice.
            const int twenties = std::min(count / 20, 20);
            *p++ = static_cast<char>('g' + twenties - 1);
            count -= twenties * 20;
        } else {
            *p++ = static_cast<char>('G' + count - 1);
            count = 0;
        }
    }
    return p;
}

// Writes bytes as upper-case hexadecimal digits compressed as CompressZplHex does, straight
// from the bytes without the string of digits.
class ZplHexWriter {
public:
    // The open run (digit_, run_) carries over between calls, so runs continue from one row into
    // the next. Finish must be called to write the last run.
    explicit ZplHexWriter(std::string& out) : out_(out) {}
    void Bytes(const uint8_t* bytes, size_t count) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        // Room for the run still open, then at most two letters per byte: a run of n >= 2
        // digits takes at most n letters.
        char* p = Reserve(PendingRoom() + 2 * count);
        for (size_t i = 0; i < count; ++i) {
            // A stretch of bytes continuing the run (mostly 00 or FF) is counted at once.
            if (run_ > 0 && bytes[i] == runByte_) {
                const size_t end = SameBytesEnd(bytes, i, count);
                const auto digits = 2 * static_cast<int64_t>(end - i);
                // The run is kept within kMaxRun, because WriteZplRepeatCount takes an int.
                if (run_ <= kMaxRun - digits) {
                    run_ += digits;
                    i = end - 1;
                    continue;
                }
            }
            const char high = kDigits[bytes[i] >> 4], low = kDigits[bytes[i] & 0x0F];
            if (high == digit_ && low == digit_ && run_ <= kMaxRun - 2) {
                run_ += 2; // a byte continuing a run of 00 or FF
                continue;
            }
            // Digit either lengthens the open run or writes it out and starts a new one.
            p = Digit(p, high);
            p = Digit(p, low);
        }
        Commit(p);
    }
    // Writes out the run still open. Without this call the last digits of the graphic are lost.
    void Finish() { Commit(Flush(Reserve(PendingRoom()))); }

#if defined(__SSE2__)
    // Bytes for a stream of fewer than kMaxRun digits in all, so that no run reaches the cap:
    // the bytes are spelt out as digits, the places where the digit changes are marked in a
    // bit set sixteen at a time, and each run is written from one marked place to the next.
    void ShortStreamBytes(const uint8_t* bytes, size_t count) {
        // The two digits of each byte, in memory order.
        static constexpr std::array<std::array<char, 2>, 256> kPairs = [] {
            constexpr char kDigits[] = "0123456789ABCDEF";
            std::array<std::array<char, 2>, 256> pairs{};
            for (size_t b = 0; b < 256; ++b)
                pairs[b] = {kDigits[b >> 4], kDigits[b & 0x0F]};
            return pairs;
        }();
        if (count == 0)
            return;
        // The digits are built in a scratch copy first. The 32 zero bytes after it let the
        // sixteen-byte loads at k + 1 read past the last digit.
        const size_t n = 2 * count;
        digits_.resize(n + 32);
        char* spelt = digits_.data(); // a local pointer: stores through it alias nothing kept
        for (size_t i = 0; i < count; ++i)
            std::memcpy(spelt + 2 * i, &kPairs[bytes[i]], 2);
        // Past n, zero is compared with zero, so no bit is set there. Only the last digit against
        // the first zero differs, and that bit is cleared below.
        std::memset(spelt + n, 0, 32);
        const char* d = spelt;
        // Bit k: digit k differs from digit k + 1 (k < n - 1; the last run stays open).
        changes_.assign((n + 63) / 64 + 1, 0);
        for (size_t k = 0; k < n; k += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k + 1));
            const uint64_t differ =
                ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, next))) & 0xFFFF;
            changes_[k / 64] |= differ << (k % 64);
        }
        changes_[(n - 1) / 64] &= ~(uint64_t{1} << ((n - 1) % 64));

        char* p = Reserve(PendingRoom() + n);
        // If the first new digit differs from the open run's digit, the old run is written first.
        // Otherwise its length is carried into the first new run.
        if (run_ > 0 && d[0] != digit_)
            p = Flush(p);
        int64_t carried = run_; // the open run the first digits continue
        size_t start = 0;
        for (size_t w = 0; w < changes_.size(); ++w) {
            for (uint64_t bits = changes_[w]; bits != 0; bits &= bits - 1) {
                const size_t k = 64 * w + static_cast<size_t>(__builtin_ctzll(bits));
                // An open run of three '0's followed by digits "00F" changes at k = 1. That gives
                // a length of 2 + 3 = 5, written as "K0".
                const int64_t length = static_cast<int64_t>(k - start + 1) + carried;
                carried = 0;
                // A length of 1 still stores a letter but does not move past it, so the digit that
                // follows overwrites it.
                if (length < 20) {
                    *p = static_cast<char>('G' + length - 1);
                    p += length > 1 ? 1 : 0;
                } else {
                    p = WriteZplRepeatCount(p, static_cast<int>(length));
                }
                *p++ = d[k];
                start = k + 1;
            }
        }
        // The row's last run stays open, so it can join with the next row.
        SetRun(d[n - 1], static_cast<int64_t>(n - start) + carried);
        Commit(p);
    }
#endif

private:
    // WriteZplRepeatCount takes an int, so runs stop at this length.
    static constexpr int64_t kMaxRun = std::numeric_limits<int>::max();

    size_t PendingRoom() const {
        // The room needed to write out the open run: run_ / 400 + 2 letters plus its digit.
        return static_cast<size_t>(run_ / 400) + 3;
    }
    // Makes room for `room` more letters and returns where they go; Commit ends the writing.
    char* Reserve(size_t room) {
        const size_t used = out_.size();
        out_.resize(used + room);
        return out_.data() + used;
    }
    void Commit(char* end) {
        out_.resize(static_cast<size_t>(end - out_.data()));
    }

    char* Flush(char* p) {
        if (run_ > 0) {
            p = WriteZplRepeatCount(p, static_cast<int>(run_));
            *p++ = digit_;
        }
        run_ = 0;
        return p;
    }
    char* Digit(char* p, char d) {
        if (d == digit_ && run_ < kMaxRun) {
            ++run_;
            return p;
        }
        p = Flush(p);
        digit_ = d;
        run_ = 1;
        const int value = d <= '9' ? d - '0' : d - 'A' + 10;
        // For 'F' this is 0xFF; for 'A' it is 0xAA.
        runByte_ = static_cast<uint8_t>(value << 4 | value);
        return p;
    }
    void SetRun(char d, int64_t length) {
        digit_ = d;
        run_ = length;
        const int value = d <= '9' ? d - '0' : d - 'A' + 10;
        runByte_ = static_cast<uint8_t>(value << 4 | value);
    }
    // The index after the bytes from `i` on that equal bytes[i], eight at a time.
    static size_t SameBytesEnd(const uint8_t* bytes, size_t i, size_t count) {
        const uint8_t value = bytes[i];
        // The byte copied into all eight lanes, so eight equal bytes are matched with one compare.
        // The loop below finishes the rest one byte at a time.
        const uint64_t eight = 0x0101010101010101ull * value;
        size_t j = i + 1;
        for (; j + 8 <= count; j += 8) {
            uint64_t v;
            std::memcpy(&v, bytes + j, sizeof v);
            if (v != eight)
                break;
        }
        while (j < count && bytes[j] == value)
            ++j;
        return j;
    }
    std::string& out_;
    std::vector<char> digits_;      // a row spelt out, with room for the last loads
    std::vector<uint64_t> changes_; // where the digit changes in digits_
    char digit_ = 0;
    uint8_t runByte_ = 0; // the byte of two digit_ digits
    int64_t run_ = 0;
};

bool IsOneBit(const RasterBitmap& bitmap) {
    return bitmap && !bitmap->isNull() && bitmap->format() == QImage::Format_Mono;
}

// The low byte comes first, as PCX header fields are stored.
void AppendLittleEndian16(std::vector<char>& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Rotation (when asked for) and conversion, shared by every wrapper.
RasterBitmap ToOneBit(RasterBitmap bitmap, int rotation, bool darkIsOne, QPoint* offset) {
    if (!bitmap)
        return nullptr;
    if (rotation != 0) {
        bitmap = RotateBitmap(std::move(bitmap), rotation, offset);
        if (!bitmap)
            return nullptr;
    }
    return ConvertToMonochrome(std::move(bitmap), darkIsOne);
}

// `point` turned clockwise by `degrees` about the origin as RotateBitmap turns a bitmap's
// corners, rounded to whole points.
QPoint Turned(QPoint point, int degrees) {
    // Uses the same single-precision rounding as RotateBitmap, so the two offsets agree. At 90
    // degrees, (10, 0) becomes (0, 10), because the tiny float cosine rounds away.
    if (degrees == 0 || point.isNull())
        return point;
    const float radians = static_cast<float>(degrees) * 3.14159265358979f / 180.0f;
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    const auto x = static_cast<float>(point.x()), y = static_cast<float>(point.y());
    return QPoint(static_cast<int>(std::floor(x * c - y * s + 0.5f)),
                  static_cast<int>(std::floor(x * s + y * c + 0.5f)));
}

// A text's or word art's graphic offset: the rotation's, and the bitmap's own top-left `origin`
// (from the element's origin) turned with the element.
void AddTextOrigin(QPoint* offset, QPoint origin, int rotation) {
    // Adds to whatever *offset holds. Without a rotation, that is still the caller's own value.
    if (offset)
        *offset += Turned(origin, rotation);
}

// `origin`: the rendered bitmap's top-left pixel from the element's origin.
bool FinishZpl(RasterBitmap rendered, int rotation, bool darkIsOne, std::string_view name,
               std::string& out, QPoint* offset, QPoint origin = QPoint()) {
    // On failure out is left unchanged, because AppendZplGraphic refuses before writing anything.
    // The offset may already have been written by the rotation.
    RasterBitmap mono = ToOneBit(std::move(rendered), rotation, darkIsOne, offset);
    if (!mono || !AppendZplGraphic(std::move(mono), name, out))
        return false;
    AddTextOrigin(offset, origin, rotation);
    return true;
}

bool FinishPcx(RasterBitmap rendered, int rotation, bool darkIsOne, std::vector<char>& out,
               QPoint* offset, QSize* finalSize, QPoint origin = QPoint()) {
    RasterBitmap mono = ToOneBit(std::move(rendered), rotation, darkIsOne, offset);
    if (!mono)
        return false;
    // The size is read before the bitmap is moved into the encoder.
    const QSize size = mono->size();
    if (!AppendPcxImage(std::move(mono), out))
        return false;
    if (finalSize)
        *finalSize = size;
    AddTextOrigin(offset, origin, rotation);
    return true;
}

// A decode failure gives null, and ScaleBitmap passes that null through.
RasterBitmap DecodeAndScale(const void* data, int64_t size, int width, int height) {
    return ScaleBitmap(BitmapFromBytes(data, size), width, height);
}

} // namespace

void HexEncodeBytes(std::string_view data, std::string& out) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // Each byte becomes two digits, high nibble first.
    out.reserve(out.size() + data.size() * 2);
    for (char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        out.push_back(kDigits[byte >> 4]);
        out.push_back(kDigits[byte & 0x0F]);
    }
}

void AppendZplRepeatCount(std::string& out, int count) {
    const size_t used = out.size();
    // Reserves count / 400 + 2 letters, the room WriteZplRepeatCount needs, then trims to what it
    // wrote. A negative count reserves two letters and writes none.
    out.resize(used + static_cast<size_t>(std::max(count, 0) / 400) + 2);
    out.resize(static_cast<size_t>(WriteZplRepeatCount(out.data() + used, count) - out.data()));
}

// Compresses a string of digits run by run. "000F" becomes "I0F": 'I' is a count of 3, and the
// lone 'F' takes no letter.
void CompressZplHex(std::string_view hex, std::string& out) {
    size_t i = 0;
    while (i < hex.size()) {
        size_t run = 1;
        while (i + run < hex.size() && hex[i + run] == hex[i] &&
               run < static_cast<size_t>(std::numeric_limits<int>::max()))
            ++run;
        AppendZplRepeatCount(out, static_cast<int>(run));
        out.push_back(hex[i]);
        i += run;
    }
}

bool AppendZplGraphic(RasterBitmap bitmap, std::string_view name, std::string& out) {
    if (!IsOneBit(bitmap))
        return false;
    // For ZPL the padding bits are 0, which do not print.
    PaddedRow rows(*bitmap, false);
    const auto stride = static_cast<long long>(rows.stride());
    const auto total = stride * bitmap->height();
    char header[64];
    // Gives the total bytes and the bytes per row, padded to at least five and three digits. A 100
    // × 50 bitmap has a stride of 16 bytes, so the header is ",00800,016,".
    std::snprintf(header, sizeof header, ",%05lld,%03lld,", total, stride);
    out.append("~DGR:");
    out.append(name);
    out.append(header);
    ZplHexWriter hex(out);
#if defined(__SSE2__)
    // The fast path needs the whole digit stream (two digits per byte) to stay below kMaxRun, so
    // no run can reach the cap.
    if (2 * total < std::numeric_limits<int>::max()) {
        for (int y = 0; y < bitmap->height(); ++y)
            hex.ShortStreamBytes(rows.Get(y), rows.stride());
        hex.Finish();
        return true;
    }
#endif
    for (int y = 0; y < bitmap->height(); ++y)
        hex.Bytes(rows.Get(y), rows.stride());
    hex.Finish();
    return true;
}

bool AppendPcxImage(RasterBitmap bitmap, std::vector<char>& out) {
    if (!IsOneBit(bitmap))
        return false;
    const int width = bitmap->width();
    const int height = bitmap->height();
    const auto stride = static_cast<int64_t>(bitmap->bytesPerLine());
    // The header holds 16-bit fields: larger images cannot be described.
    if (width > 65536 || height > 65536 || stride > 65535)
        return false;
    // For PCX the padding bits are 1.
    PaddedRow rows(*bitmap, true);

    // After the size check no step returns false. The output only grows when a whole image is
    // written.
    std::vector<char>& pcx = out; // nothing fails from here on
    pcx.reserve(pcx.size() + 128 + static_cast<size_t>(stride) * static_cast<size_t>(height) / 4);
    pcx.push_back(0x0A); // manufacturer
    pcx.push_back(5);    // version
    pcx.push_back(1);    // run-length encoding
    pcx.push_back(1);    // bits per pixel
    AppendLittleEndian16(pcx, 0);
    AppendLittleEndian16(pcx, 0);
    // Xmax and Ymax are inclusive coordinates, so one less than the size.
    AppendLittleEndian16(pcx, width - 1);
    AppendLittleEndian16(pcx, height - 1);
    // The horizontal and vertical resolution are both given as 96.
    AppendLittleEndian16(pcx, 96);
    AppendLittleEndian16(pcx, 96);
    pcx.insert(pcx.end(), 48, 0); // 16-colour palette
    pcx.push_back(0);             // reserved
    pcx.push_back(1);             // planes
    // Bytes per line is the full stride, so each row's padding bytes are encoded too.
    AppendLittleEndian16(pcx, static_cast<int>(stride));
    AppendLittleEndian16(pcx, 1); // palette information
    pcx.insert(pcx.end(), 58, 0);

    for (int y = 0; y < height; ++y) {
        const uint8_t* row = rows.Get(y);
        // At most two bytes per byte of the row, written through a pointer.
        const size_t used = pcx.size();
        // Worst case is two output bytes per row byte. The vector is trimmed back at the end of
        // the row.
        pcx.resize(used + 2 * static_cast<size_t>(stride));
        char* p = pcx.data() + used;
        int64_t x = 0;
        while (x < stride) {
            const uint8_t value = row[x];
            // A byte not followed by an equal one is written alone.
            if (x + 1 == stride || row[x + 1] != value) {
                // A single byte: the count of one only where the byte could pass for a count.
                *p = static_cast<char>(0xC1);
                p += value >= 0xC0 ? 1 : 0;
                *p++ = static_cast<char>(value);
                ++x;
                continue;
            }
            int64_t run = 1;
            // The count lives in the low six bits of 0xC0 | run, so a run is at most 63 bytes. Ten
            // bytes of 0xFF are written as CA FF.
            while (x + run < stride && run < 63 && row[x + run] == value)
                ++run;
            if (run > 1 || value >= 0xC0)
                *p++ = static_cast<char>(0xC0 | run);
            *p++ = static_cast<char>(value);
            x += run;
        }
        pcx.resize(static_cast<size_t>(p - pcx.data()));
    }
    return true;
}

bool TextToZplGraphic(const QString& text, const LogFontW& font, int width, int height, int hAlign,
                      int vAlign, bool autoSize, bool singleLine, bool inverse, bool areaInverse,
                      int rotation, std::string_view name, std::string& out, QPoint* offset,
                      const TextDesignBox& design) {
    QPoint origin;
    RasterBitmap rendered = RenderTextBitmap(text, font, width, height, hAlign, vAlign, autoSize,
                                             singleLine, inverse, areaInverse, design, &origin);
    // For ZPL, dark pixels become 1 unless the text is inverse. The PCX form below uses the
    // opposite polarity.
    return FinishZpl(std::move(rendered), rotation, !inverse, name, out, offset, origin);
}

bool WordArtToZplGraphic(const QString& text, const LogFontW& font, int width, int height,
                         int warpStyle, int angleStep, int outlineWidth, bool outline, int rotation,
                         std::string_view name, std::string& out, QPoint* offset) {
    QPoint origin;
    RasterBitmap rendered = RenderWordArtBitmap(text, font, width, height, warpStyle, angleStep,
                                                outlineWidth, outline, &origin);
    // Every ZPL wrapper except text passes darkIsOne true. The matching PCX wrappers pass false.
    return FinishZpl(std::move(rendered), rotation, true, name, out, offset, origin);
}

bool PolylineToZplGraphic(int width, int height, int penWidth, int fill, int dashStyle,
                          const std::vector<QPoint>& points, int rotation, std::string_view name,
                          std::string& out, QPoint* offset) {
    // Shapes pass no origin, so only the rotation's offset is reported.
    return FinishZpl(RenderPolylineBitmap(width, height, penWidth, fill, dashStyle, points),
                     rotation, true, name, out, offset);
}

bool PathToZplGraphic(int width, int height, const std::vector<PathPoint>& points, int rotation,
                      std::string_view name, std::string& out, QPoint* offset) {
    return FinishZpl(RenderPathBitmap(width, height, points), rotation, true, name, out, offset);
}

bool EllipseToZplGraphic(int width, int height, int penWidth, int dashStyle, int fill, int rotation,
                         std::string_view name, std::string& out, QPoint* offset) {
    return FinishZpl(RenderEllipseBitmap(width, height, penWidth, dashStyle, fill), rotation, true,
                     name, out, offset);
}

bool RoundRectToZplGraphic(int width, int height, int radius, int penWidth, int dashStyle, int fill,
                           int rotation, std::string_view name, std::string& out, QPoint* offset) {
    return FinishZpl(RenderRoundRectBitmap(width, height, radius, penWidth, dashStyle, fill),
                     rotation, true, name, out, offset);
}

bool ImageBytesToZplGraphic(const void* data, int64_t size, int width, int height, int rotation,
                            std::string_view name, std::string& out, QPoint* offset) {
    // The decoded image is stretched to width × height before rotation and conversion.
    return FinishZpl(DecodeAndScale(data, size, width, height), rotation, true, name, out, offset);
}

bool BitmapToZplGraphic(RasterBitmap bitmap, int rotation, std::string_view name, std::string& out,
                        QPoint* offset) {
    return FinishZpl(std::move(bitmap), rotation, true, name, out, offset);
}

bool TextToPcx(const QString& text, const LogFontW& font, int width, int height, int hAlign,
               int vAlign, bool autoSize, bool singleLine, bool inverse, bool areaInverse,
               int rotation, std::vector<char>& out, QPoint* offset, QSize* finalSize,
               const TextDesignBox& design) {
    QPoint origin;
    RasterBitmap rendered = RenderTextBitmap(text, font, width, height, hAlign, vAlign, autoSize,
                                             singleLine, inverse, areaInverse, design, &origin);
    // For PCX, dark pixels become 0 unless the text is inverse, the reverse of TextToZplGraphic.
    return FinishPcx(std::move(rendered), rotation, inverse, out, offset, finalSize, origin);
}

bool WordArtToPcx(const QString& text, const LogFontW& font, int width, int height, int warpStyle,
                  int angleStep, int outlineWidth, bool outline, int rotation,
                  std::vector<char>& out, QPoint* offset, QSize* finalSize) {
    QPoint origin;
    RasterBitmap rendered = RenderWordArtBitmap(text, font, width, height, warpStyle, angleStep,
                                                outlineWidth, outline, &origin);
    return FinishPcx(std::move(rendered), rotation, false, out, offset, finalSize, origin);
}

bool PolylineToPcx(int width, int height, int penWidth, int fill, int dashStyle,
                   const std::vector<QPoint>& points, int rotation, std::vector<char>& out,
                   QPoint* offset, QSize* finalSize) {
    return FinishPcx(RenderPolylineBitmap(width, height, penWidth, fill, dashStyle, points),
                     rotation, false, out, offset, finalSize);
}

bool PathToPcx(int width, int height, const std::vector<PathPoint>& points, int rotation,
               std::vector<char>& out, QPoint* offset, QSize* finalSize) {
    return FinishPcx(RenderPathBitmap(width, height, points), rotation, false, out, offset,
                     finalSize);
}

bool EllipseToPcx(int width, int height, int penWidth, int dashStyle, int fill, int rotation,
                  std::vector<char>& out, QPoint* offset, QSize* finalSize) {
    return FinishPcx(RenderEllipseBitmap(width, height, penWidth, dashStyle, fill), rotation, false,
                     out, offset, finalSize);
}

bool RoundRectToPcx(int width, int height, int radius, int penWidth, int dashStyle, int fill,
                    int rotation, std::vector<char>& out, QPoint* offset, QSize* finalSize) {
    return FinishPcx(RenderRoundRectBitmap(width, height, radius, penWidth, dashStyle, fill),
                     rotation, false, out, offset, finalSize);
}

bool ImageBytesToPcx(const void* data, int64_t size, int width, int height, int rotation,
                     std::vector<char>& out, QPoint* offset, QSize* finalSize) {
    // PCX output keeps dark pixels as 0, as the other non-text PCX wrappers do.
    return FinishPcx(DecodeAndScale(data, size, width, height), rotation, false, out, offset,
                     finalSize);
}

bool BitmapToPcx(RasterBitmap bitmap, int rotation, std::vector<char>& out, QPoint* offset,
                 QSize* finalSize) {
    return FinishPcx(std::move(bitmap), rotation, false, out, offset, finalSize);
}

} // namespace vantrix
