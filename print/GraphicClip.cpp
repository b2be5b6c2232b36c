/*
 * Cuts one-bit graphics already encoded for a printer (a ZPL ~DGR download in compressed hex, or a
 * PCX image) down to the pixels inside a label area, and tracks where each label sits on the page.
 * Each clip decodes the graphic into rows of bytes. KeptPixels then picks the pixel rectangle
 * inside the area and moves the origin with it, CutRows builds a Format_Mono image of that part,
 * and the matching Append function encodes it again. A failed decode returns Failed and leaves the
 * output as it was. LabelPlacement keeps the first label's rectangle and the column and row steps.
 * SetPaper comes before BeginRecord, which moves the area per record; Inside, Cut, LineBand and
 * HoldsSymbol test against that area.
 */
#include "print/GraphicClip.h"

#include "print/KElement.h"
#include "print/RasterOutput.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace vantrix {

namespace {

using i64 = long long;

// Only upper-case hex digits are read. The caller treats g–z as repeat counts, and a–f return -1,
// which fails the decode.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The rows of a one-bit image, `stride` bytes each, as a Format_Mono image of `width` pixels
// cut to the pixel rectangle `keep`.
std::unique_ptr<QImage> CutRows(const std::vector<uint8_t>& rows, i64 stride, const Rect& keep) {
    // Colour index 1 is black, so a set source bit prints. Each row is zeroed first because
    // scanLine memory is not initialised. Source bits run most-significant first: with keep.left
    // 3, x 0 reads bit 4 of source[0].
    auto image = std::make_unique<QImage>(keep.Width(), keep.Height(), QImage::Format_Mono);
    if (image->isNull())
        return nullptr;
    image->setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < keep.Height(); ++y) {
        const uint8_t* source = rows.data() + (static_cast<i64>(keep.top) + y) * stride;
        uchar* line = image->scanLine(y);
        std::memset(line, 0, static_cast<size_t>(image->bytesPerLine()));
        for (int x = 0; x < keep.Width(); ++x) {
            const i64 sx = static_cast<i64>(keep.left) + x;
            if ((source[sx / 8] >> (7 - sx % 8)) & 1)
                line[x / 8] = static_cast<uchar>(line[x / 8] | (0x80 >> (x % 8)));
        }
    }
    return image;
}

// The pixel rectangle of a `width` x `height` graphic at `origin` that lies inside `area`,
// `pixelsPerUnit` pixels to a unit; the origin moves to where the kept part starts.
Rect KeptPixels(int width, int height, QPoint& origin, const Rect& area, double pixelsPerUnit) {
    // first is the first pixel at or past the edge, and the epsilon keeps an exact product from
    // rounding up. Example: origin.x 10, area.left 13, 2 pixels per unit gives ceil(6) = 6. An
    // edge at or before the origin keeps pixel 0.
    auto first = [pixelsPerUnit](i64 from, i64 edge) -> i64 {
        return edge <= from ? 0 : static_cast<i64>(std::ceil((edge - from) * pixelsPerUnit - 1e-9));
    };
    auto last = [pixelsPerUnit](i64 from, i64 edge, int size) -> i64 {
        // last is the pixel count up to the far edge, clamped to the graphic. With origin 10,
        // area.right 20 and 2 pixels per unit, floor(20) = 20 pixels.
        const i64 end = static_cast<i64>(std::floor((edge - from) * pixelsPerUnit + 1e-9));
        return std::clamp<i64>(end, 0, size);
    };
    const i64 left = std::min<i64>(first(origin.x(), area.left), width);
    const i64 top = std::min<i64>(first(origin.y(), area.top), height);
    // Taking the max with left gives an empty rectangle, not a negative one, when the area ends
    // before the kept start.
    const i64 right = std::max(left, last(origin.x(), area.right, width));
    const i64 bottom = std::max(top, last(origin.y(), area.bottom, height));
    // The kept offset is turned back into units, so 6 pixels at 2 per unit moves the origin 3
    // units, to 13.
    origin += QPoint(static_cast<int>(std::lround(left / pixelsPerUnit)),
                     static_cast<int>(std::lround(top / pixelsPerUnit)));
    return Rect{static_cast<int32_t>(left), static_cast<int32_t>(top), static_cast<int32_t>(right),
                static_cast<int32_t>(bottom)};
}

} // namespace

ClipResult ClipZplGraphic(std::string& out, size_t start, QPoint& origin, const Rect& area) {
    // "~DGR:<name>,<total>,<bytes per row>,<compressed hex>"
    if (start >= out.size() || out.compare(start, 5, "~DGR:") != 0)
        return ClipResult::Failed;
    const size_t nameEnd = out.find(',', start + 5);
    const size_t totalEnd = nameEnd == std::string::npos ? nameEnd : out.find(',', nameEnd + 1);
    const size_t strideEnd = totalEnd == std::string::npos ? totalEnd : out.find(',', totalEnd + 1);
    if (strideEnd == std::string::npos)
        return ClipResult::Failed;
    const std::string name = out.substr(start + 5, nameEnd - start - 5);
    const i64 total = std::atoll(out.c_str() + nameEnd + 1);
    const i64 stride = std::atoll(out.c_str() + totalEnd + 1);
    // Stride is capped so that width = stride * 8 fits in an int. The total must be whole rows.
    if (stride <= 0 || total <= 0 || total % stride != 0 || stride > (INT32_MAX / 8))
        return ClipResult::Failed;
    const i64 height = total / stride;
    const i64 width = stride * 8;
    if (height > INT32_MAX)
        return ClipResult::Failed;

    // ZPL origin, area and pixels all count dots, hence 1 pixel per unit.
    QPoint kept = origin;
    const Rect keep =
        KeptPixels(static_cast<int>(width), static_cast<int>(height), kept, area, 1.0);
    if (keep == Rect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)})
        return ClipResult::Unchanged;
    if (keep.IsEmpty()) {
        // Nothing falls inside, so the whole download from `start` is dropped.
        out.resize(start);
        return ClipResult::Outside;
    }

    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(total));
    i64 count = 0;
    int high = -1;
    // G–Y add 1–19 and g–z add 20–400 in steps of 20 to a repeat count for the next hex digit.
    // Digits pair into bytes. Example: "hF" is 40 F digits, or 20 bytes of 0xFF. Any other
    // character fails the clip.
    for (size_t i = strideEnd + 1; i < out.size(); ++i) {
        const char c = out[i];
        if (c >= 'G' && c <= 'Y') {
            count += c - 'G' + 1;
            continue;
        }
        if (c >= 'g' && c <= 'z') {
            count += (c - 'g' + 1) * 20;
            continue;
        }
        const int digit = HexDigit(c);
        if (digit < 0)
            return ClipResult::Failed;
        for (i64 n = std::max<i64>(count, 1); n > 0; --n) {
            if (high < 0) {
                high = digit;
            } else {
                // Decoding more bytes than the declared total fails rather than growing past it.
                if (static_cast<i64>(rows.size()) >= total)
                    return ClipResult::Failed;
                rows.push_back(static_cast<uint8_t>(high << 4 | digit));
                high = -1;
            }
        }
        count = 0;
    }
    // The decode must give exactly `total` bytes with no half byte left over.
    if (static_cast<i64>(rows.size()) != total || high >= 0)
        return ClipResult::Failed;

    std::unique_ptr<QImage> cut = CutRows(rows, stride, keep);
    if (!cut)
        return ClipResult::Failed;
    std::string clipped;
    if (!AppendZplGraphic(std::move(cut), name, clipped))
        return ClipResult::Failed;
    // The download runs to the end of `out`, so the re-encoded one under the same name replaces
    // everything from `start`.
    out.replace(start, std::string::npos, clipped);
    origin = kept;
    return ClipResult::Clipped;
}

ClipResult ClipPcxImage(const std::vector<char>& pcx, QPoint& origin, const Rect& area,
                        std::vector<char>& cut, double pixelsPerUnit) {
    if (pixelsPerUnit <= 0 || pcx.size() < 128)
        return ClipResult::Failed;
    const auto* header = reinterpret_cast<const uint8_t*>(pcx.data());
    auto le16 = [header](int at) { return header[at] | header[at + 1] << 8; };
    // These are the standard PCX header fields: the 0x0A tag, run-length encoding, 1 bit per pixel
    // and a single plane, at byte 65.
    if (header[0] != 0x0A || header[2] != 1 || header[3] != 1 || header[65] != 1)
        return ClipResult::Failed;
    // Size comes from the inclusive window corners, and stride is the stored bytes per line
    // (offset 66), which may pad beyond the width.
    const int width = le16(8) - le16(4) + 1;
    const int height = le16(10) - le16(6) + 1;
    const i64 stride = le16(66);
    if (width < 1 || height < 1 || stride * 8 < width)
        return ClipResult::Failed;

    QPoint kept = origin;
    const Rect keep = KeptPixels(width, height, kept, area, pixelsPerUnit);
    if (keep == Rect{0, 0, width, height})
        return ClipResult::Unchanged;
    // `cut` is left untouched; the caller drops the image.
    if (keep.IsEmpty())
        return ClipResult::Outside;

    // Rows of run-length encoded bytes; a bit of 0 prints. Inverted here so that CutRows
    // works on "1 prints" as for ZPL, and back again below.
    std::vector<uint8_t> rows;
    rows.reserve(static_cast<size_t>(stride * height));
    size_t at = 128;
    const i64 total = stride * height;
    while (static_cast<i64>(rows.size()) < total) {
        if (at >= pcx.size())
            return ClipResult::Failed;
        auto byte = static_cast<uint8_t>(pcx[at++]);
        int run = 1;
        // Top two bits set means a run: the low six bits repeat the next byte. C3 FF gives three
        // 0xFF bytes, and C0 gives none.
        if ((byte & 0xC0) == 0xC0) {
            run = byte & 0x3F;
            if (at >= pcx.size())
                return ClipResult::Failed;
            byte = static_cast<uint8_t>(pcx[at++]);
        }
        // A run reaching past the last row is cut at `total`.
        for (int n = 0; n < run && static_cast<i64>(rows.size()) < total; ++n)
            rows.push_back(static_cast<uint8_t>(~byte));
    }

    std::unique_ptr<QImage> part = CutRows(rows, stride, keep);
    if (!part)
        return ClipResult::Failed;
    // This restores the PCX sense, where a 0 bit prints, before encoding.
    part->invertPixels();
    std::vector<char> clipped;
    if (!AppendPcxImage(std::move(part), clipped))
        return ClipResult::Failed;
    cut = std::move(clipped);
    origin = kept;
    return ClipResult::Clipped;
}

namespace {

int32_t PlacementClamp(int64_t v) {
    // Positions are summed in 64 bits and saturated here, so a far-off record stops at the int32
    // limits instead of wrapping.
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

void LabelPlacement::SetPaper(const KPaper& paper) {
    first_ = Rect{paper.leftMargin, paper.topMargin,
                  PlacementClamp(int64_t{paper.leftMargin} + paper.labelWidth),
                  PlacementClamp(int64_t{paper.topMargin} + paper.labelHeight)};
    // A step is one label plus its gap. With labelWidth 400 and columnGap 16, column 2 starts 832
    // right of the first label.
    stepX_ = int64_t{paper.labelWidth} + paper.columnGap;
    stepY_ = int64_t{paper.labelHeight} + paper.rowGap;
    area_ = first_;
}

void LabelPlacement::BeginRecord(int64_t column, int64_t row) {
    const int64_t dx = column * stepX_, dy = row * stepY_;
    area_ = Rect{PlacementClamp(first_.left + dx), PlacementClamp(first_.top + dy),
                 PlacementClamp(first_.right + dx), PlacementClamp(first_.bottom + dy)};
}

bool LabelPlacement::Inside(const Rect& r) const {
    // A paper without a size gives an empty area, which holds everything.
    if (area_.IsEmpty())
        return true;
    return r.left >= area_.left && r.top >= area_.top && r.right <= area_.right &&
           r.bottom <= area_.bottom;
}

Rect LabelPlacement::Cut(Rect r) const {
    if (!area_.IsEmpty()) {
        r.left = std::max(r.left, area_.left);
        r.top = std::max(r.top, area_.top);
        r.right = std::min(r.right, area_.right);
        r.bottom = std::min(r.bottom, area_.bottom);
    }
    return r;
}

bool LabelPlacement::LineBand(int64_t x, int64_t y, int64_t length, int pen, bool horizontal,
                              Rect& band) const {
    // A zero or negative pen still covers one dot.
    const int64_t t = std::max(pen, 1);
    auto across = [&](int64_t from) {
        return horizontal ? Rect{PlacementClamp(x), PlacementClamp(from),
                                 PlacementClamp(x + length), PlacementClamp(from + t)}
                          : Rect{PlacementClamp(from), PlacementClamp(y), PlacementClamp(from + t),
                                 PlacementClamp(y + length)};
    };
    const int64_t at = horizontal ? y : x;
    band = across(at);
    if (Inside(band))
        return true;
    const bool crossesAnEdge = horizontal ? band.top < area_.top || band.bottom > area_.bottom
                                          : band.left < area_.left || band.right > area_.right;
    // The band is re-centred on the line. For a horizontal line at y 100 with pen 6 and area
    // bottom 103, the band first spans 100..106. It crosses, so it becomes 97..103, and the result
    // is false.
    if (crossesAnEdge)
        band = across(at - t / 2);
    return false;
}

bool LabelPlacement::HoldsSymbol(const KBarcode2D& code) const {
    Rect box;
    code.GetBounds(box);
    // The box is normalised first, so a box stored with swapped corners is tested as the same
    // rectangle.
    if (Inside(box.Normalized()))
        return true;
    if (code.fixedSize)
        return false;
    // The box is the designer's; the printer draws the symbol at its own size.
    const Rect symbol = code.SymbolBounds();
    return !symbol.IsEmpty() && Inside(symbol);
}

} // namespace vantrix
