#include "print/ZPLEncoder.h"

#include "barcode/BarcodeFrontEnd.h"
#include "barcode/LinearCodes.h"
#include "barcode/Rounding.h"
#include "print/GraphicClip.h"
#include "print/PictureCache.h"
#include "print/RasterOutput.h"
#include "print/TextGraphicCache.h"
#include "print/TurnedArea.h"

#include <QImage>
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace vantrix {

namespace {

using i64 = long long;

// printf-style append into a growing string (no fixed buffer, nothing cut off).
__attribute__((format(printf, 2, 3))) void AppendF(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0) {
        const size_t start = out.size();
        out.resize(start + static_cast<size_t>(length) + 1);
        std::vsnprintf(out.data() + start, static_cast<size_t>(length) + 1, format, args);
        out.resize(start + static_cast<size_t>(length));
    }
    va_end(args);
}

const char* YesNo(bool flag) {
    return flag ? "Y" : "N";
}

const char* Orientation(int rotation) {
    switch (rotation) {
    case 90:
        return "R";
    case 180:
        return "I";
    case 270:
        return "B";
    default:
        return "N";
    }
}

// ZPL's box rounding degree 0..8 from a corner radius in dots: the printer rounds a corner by
// degree / 8 of half the shorter side.
int RoundingDegree(i64 radius, i64 width, i64 height) {
    const i64 shorter = std::min(width, height);
    if (radius <= 0 || shorter <= 0)
        return 0;
    const int degree = RoundHalfAwayFromZero(static_cast<double>(radius) * 16.0 / shorter);
    return std::clamp(degree, 0, 8);
}

// Parameter layouts of the native 1D fields, after the orientation.
enum class Layout {
    CheckHeightShow, // o,check,h,show,above
    HeightShowCheck, // o,h,show,above,check
    HeightShow,      // o,h,show,above
};

struct NativeBarcode {
    const char* name;
    const char* command;
    Layout layout;
    const char* suffix;     // fixed parameters after the last variable one
    const char* dataPrefix; // written after "^FD"
    bool retail = false;    // EAN or UPC: digits below the bars and beside them
};

constexpr NativeBarcode kNativeBarcodes[] = {
    {"Codabar", "BK", Layout::CheckHeightShow, ",A,A", ""},
    {"Code 11", "B1", Layout::CheckHeightShow, "", ""},
    {"Code 39", "B3", Layout::CheckHeightShow, "", ""},
    {"Code 39 Extended", "B3", Layout::CheckHeightShow, "", ""},
    {"Code 93", "BA", Layout::HeightShowCheck, "", ""},
    {"Code 128", "BC", Layout::HeightShowCheck, ",N", ""},
    {"Code 128 A", "BC", Layout::HeightShowCheck, ",N", ">9"},
    {"Code 128 B", "BC", Layout::HeightShowCheck, ",N", ">:"},
    {"Code 128 C", "BC", Layout::HeightShowCheck, ",N", ">;"},
    {"EAN 8", "B8", Layout::HeightShow, "", "", true},
    {"EAN 13", "BE", Layout::HeightShow, "", "", true},
    {"Interleaved 2 of 5", "B2", Layout::HeightShowCheck, "", ""},
    {"Standard 2 of 5", "BJ", Layout::HeightShow, "", ""},
    {"Plessey", "BP", Layout::CheckHeightShow, "", ""},
    {"UPC A", "BU", Layout::HeightShowCheck, "", "", true},
    {"UPC E", "B9", Layout::HeightShowCheck, "", "", true},
};

const NativeBarcode* FindNativeBarcode(const QString& symbology) {
    for (const NativeBarcode& entry : kNativeBarcodes) {
        if (symbology == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

char QrLevelLetter(int level) {
    switch (level) {
    case 0:
        return 'L';
    case 1:
        return 'M';
    case 2:
        return 'Q';
    case 3:
        return 'H';
    default:
        return 'M';
    }
}

// In Code 128 field data ">" starts an invocation (subset switch, FNC1...). A ">" of the data
// goes as ">0", which invokes value 30, the ">" of subsets A and B ("><" would be value 62, "^").
std::string EscapeCode128Invocations(const std::string& data) {
    std::string out;
    out.reserve(data.size() + 4);
    for (char c : data) {
        out.push_back(c);
        if (c == '>')
            out.push_back('0');
    }
    return out;
}

// With quality 200, "~" in Data Matrix field data starts an escape ("~1" FNC1, "~dNNN" a byte
// by its decimal value...): a "~" of the data goes as "~d126".
std::string EscapeDataMatrixTildes(const std::string& data) {
    std::string out;
    out.reserve(data.size() + 8);
    for (char c : data) {
        if (c == '~')
            out.append("~d126");
        else
            out.push_back(c);
    }
    return out;
}

bool IsFieldBreaking(unsigned char byte) {
    return byte == '^' || byte == '~' || byte < 0x20 || byte == 0x7F;
}

} // namespace

bool ZplNeedsFieldHex(std::string_view data) {
    return std::any_of(data.begin(), data.end(),
                       [](char c) { return IsFieldBreaking(static_cast<unsigned char>(c)); });
}

std::string ZplFieldHexEscape(std::string_view data) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(data.size() + 16);
    for (char c : data) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsFieldBreaking(byte) || byte == '_') {
            out.push_back('_');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0x0F]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void ZPLEncoder::BeginLabel(const KPaper& paper) {
    output_.clear();
    output_.append("\xEF\xBB\xBF\x10");
    const i64 columns = std::max(paper.columns, 1);
    const i64 rows = std::max(paper.rows, 1);
    const i64 pageWidth = columns * paper.labelWidth + (columns - 1) * paper.columnGap +
                          paper.leftMargin + paper.rightMargin;
    const i64 pageHeight =
        rows * paper.labelHeight + (rows - 1) * paper.rowGap + paper.topMargin + paper.bottomMargin;
    AppendF(output_,
            "CT~~CD,~CC^~CT~\r\n^XA~TA000~JSN^LT0^MNW^MTD^PON^PMN^LH%d,%d^JMA^PR2,2~SD15^JUS^LRN^"
            "CI0^XZ\r\n^XA\r\n^MMT\r\n^PW%lld\r\n^LL%04lld\r\n^LS0\r\n",
            0, 0, pageWidth, pageHeight);
    label_.SetPaper(paper);
}

void ZPLEncoder::BeginRecord(int64_t column, int64_t row) {
    label_.BeginRecord(column, row);
}

void ZPLEncoder::AppendFilledBar(Rect bar) {
    bar = label_.Cut(bar);
    if (bar.IsEmpty())
        return;
    // A border as thick as the shorter side fills the box.
    AppendF(output_, "^FO%d,%d^GB%d,%d,%d^FS\r\n", bar.left, bar.top, bar.Width(), bar.Height(),
            std::min(bar.Width(), bar.Height()));
}

void ZPLEncoder::AppendCutBox(const Rect& outer, int p) {
    const int t = std::max(p, 1);
    if (outer.Width() <= 2 * t || outer.Height() <= 2 * t) {
        AppendFilledBar(outer);
        return;
    }
    AppendFilledBar(Rect{outer.left, outer.top, outer.right, outer.top + t});
    AppendFilledBar(Rect{outer.left, outer.bottom - t, outer.right, outer.bottom});
    AppendFilledBar(Rect{outer.left, outer.top + t, outer.left + t, outer.bottom - t});
    AppendFilledBar(Rect{outer.right - t, outer.top + t, outer.right, outer.bottom - t});
}

void ZPLEncoder::EndLabel() {
    AppendF(output_, "^PQ%d,0,1,Y^XZ\r\n", copies >= 2 ? copies : 1);
}

void ZPLEncoder::GetOutput(std::vector<char>& out) {
    out.assign(output_.begin(), output_.end());
}

void ZPLEncoder::RecallGraphic(size_t start, int x, int y, QPoint offset, bool withBy) {
    const i64 left = static_cast<i64>(x) + offset.x(), top = static_cast<i64>(y) + offset.y();
    QPoint origin(static_cast<int>(std::clamp<i64>(left, INT32_MIN, INT32_MAX)),
                  static_cast<int>(std::clamp<i64>(top, INT32_MIN, INT32_MAX)));
    if (!label_.Area().IsEmpty()) {
        switch (ClipZplGraphic(output_, start, origin, label_.Area())) {
        case ClipResult::Outside:
            return;
        case ClipResult::Failed:
            // Never a field before the first dot: a graphic that cannot be cut is left out.
            if (origin.x() < 0 || origin.y() < 0) {
                output_.resize(start);
                return;
            }
            break;
        default:
            break;
        }
    }
    AppendF(output_, "^FO%d,%d%s^XGR:%s,1,1^FS\r\n", origin.x(), origin.y(),
            withBy ? "^BY1,,10" : "", kGraphicName.data());
}

void ZPLEncoder::AppendFieldData(std::string_view dataPrefix, const std::string& data) {
    if (ZplNeedsFieldHex(data)) {
        output_.append("^FH_^FD");
        output_.append(dataPrefix);
        output_.append(ZplFieldHexEscape(data));
    } else {
        output_.append("^FD");
        output_.append(dataPrefix);
        output_.append(data);
    }
    output_.append("^FS\r\n");
}

void ZPLEncoder::EncodeHorizontalLine(int x, int y, int length, int penWidth, int dashStyle) {
    EncodeStraightLine(x, y, length, penWidth, dashStyle, true);
}

void ZPLEncoder::EncodeVerticalLine(int x, int y, int length, int penWidth, int dashStyle) {
    EncodeStraightLine(x, y, length, penWidth, dashStyle, false);
}

void ZPLEncoder::EncodeStraightLine(int x, int y, int length, int penWidth, int dashStyle,
                                    bool horizontal) {
    Rect band;
    const bool fits = label_.LineBand(x, y, length, penWidth, horizontal, band);
    if (dashStyle == 0) {
        if (fits)
            AppendF(output_, "^FO%d,%d^GB%d,%d,%d^FS\r\n", x, y, horizontal ? length : 0,
                    horizontal ? 0 : length, penWidth);
        else
            AppendFilledBar(band);
        return;
    }
    const QPoint end = horizontal ? QPoint(length, 0) : QPoint(0, length);
    const std::vector<QPoint> points{{0, 0}, end};
    QPoint offset(0, 0);
    const size_t start = output_.size();
    if (PolylineToZplGraphic(horizontal ? length : penWidth, horizontal ? penWidth : length,
                             penWidth, -1, dashStyle, points, 0, kGraphicName, output_, &offset))
        RecallGraphic(start, band.left, band.top, offset);
}

void ZPLEncoder::EncodeLine(KLine* line) {
    if (!line)
        return;
    const i64 dx = static_cast<i64>(line->x2) - line->x1;
    const i64 dy = static_cast<i64>(line->y2) - line->y1;
    const int minX = std::min(line->x1, line->x2);
    const int minY = std::min(line->y1, line->y2);
    if (dx == 0 && dy != 0) {
        EncodeVerticalLine(line->x1, minY, static_cast<int>(std::min<i64>(std::abs(dy), INT32_MAX)),
                           line->penWidth, line->dashStyle);
        return;
    }
    if (dy == 0 && dx != 0) {
        EncodeHorizontalLine(minX, line->y1,
                             static_cast<int>(std::min<i64>(std::abs(dx), INT32_MAX)),
                             line->penWidth, line->dashStyle);
        return;
    }
    const i64 width = std::abs(dx);
    const i64 height = std::abs(dy);
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        return;
    const std::vector<QPoint> points{{static_cast<int>(line->x1 - static_cast<i64>(minX)),
                                      static_cast<int>(line->y1 - static_cast<i64>(minY))},
                                     {static_cast<int>(line->x2 - static_cast<i64>(minX)),
                                      static_cast<int>(line->y2 - static_cast<i64>(minY))}};
    QPoint offset(0, 0);
    const size_t start = output_.size();
    if (PolylineToZplGraphic(static_cast<int>(width), static_cast<int>(height), line->penWidth, -1,
                             line->dashStyle, points, 0, kGraphicName, output_, &offset))
        RecallGraphic(start, minX, minY, offset);
}

void ZPLEncoder::EncodeBox(KBox* box) {
    if (!box)
        return;
    const int p = box->penWidth;
    if (box->dashStyle == 0 && box->fillColor < 0 && box->rotation == 0) {
        const i64 width = static_cast<i64>(box->width) + p;
        const i64 height = static_cast<i64>(box->height) + p;
        const i64 left = static_cast<i64>(box->x) - p / 2, top = static_cast<i64>(box->y) - p / 2;
        const int degree = RoundingDegree(box->cornerRadius, width, height);
        const Rect outer{static_cast<int32_t>(std::clamp<i64>(left, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(top, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(left + width, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(top + height, INT32_MIN, INT32_MAX))};
        if (label_.Inside(outer)) {
            AppendF(output_, "^FO%lld,%lld^GB%lld,%lld,%d,,%d^FS\r\n", left, top, width, height, p,
                    degree);
            return;
        }
        // Past the label's edge: square sides as bars cut at the edge; rounded corners as a
        // graphic of the same outer size, cut below.
        if (degree == 0) {
            AppendCutBox(outer, p);
            return;
        }
        if (width > INT32_MAX || height > INT32_MAX)
            return;
        QPoint offset(0, 0);
        const size_t start = output_.size();
        if (RoundRectToZplGraphic(static_cast<int>(width), static_cast<int>(height),
                                  box->cornerRadius, p, 0, -1, 0, kGraphicName, output_, &offset))
            RecallGraphic(start, outer.left, outer.top, offset);
        return;
    }
    QPoint offset(0, 0);
    Rect bounds;
    box->GetBounds(bounds);
    const size_t start = output_.size();
    if (RoundRectToZplGraphic(box->width, box->height, box->cornerRadius, p, box->dashStyle,
                              box->fillColor, box->rotation, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodeEllipse(KEllipse* ellipse) {
    if (!ellipse)
        return;
    const int p = ellipse->penWidth;
    if (ellipse->dashStyle == 0 && ellipse->fillColor < 0 && ellipse->rotation == 0) {
        const i64 left = static_cast<i64>(ellipse->x) - p / 2;
        const i64 top = static_cast<i64>(ellipse->y) - p / 2;
        const i64 width = static_cast<i64>(ellipse->width) + p;
        const i64 height = static_cast<i64>(ellipse->height) + p;
        const Rect outer{static_cast<int32_t>(std::clamp<i64>(left, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(top, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(left + width, INT32_MIN, INT32_MAX)),
                         static_cast<int32_t>(std::clamp<i64>(top + height, INT32_MIN, INT32_MAX))};
        if (label_.Inside(outer)) {
            AppendF(output_, "^FO%lld,%lld^GE%lld,%lld,%d,B^FS\r\n", left, top, width, height, p);
            return;
        }
        // Past the label's edge: a graphic of the same outer size, cut below.
        if (width > INT32_MAX || height > INT32_MAX)
            return;
        QPoint offset(0, 0);
        const size_t start = output_.size();
        if (EllipseToZplGraphic(static_cast<int>(width), static_cast<int>(height), p, 0, -1, 0,
                                kGraphicName, output_, &offset))
            RecallGraphic(start, outer.left, outer.top, offset);
        return;
    }
    QPoint offset(0, 0);
    Rect bounds;
    ellipse->GetBounds(bounds);
    const size_t start = output_.size();
    if (EllipseToZplGraphic(ellipse->width, ellipse->height, p, ellipse->dashStyle,
                            ellipse->fillColor, ellipse->rotation, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodeDiamond(KDiamond* diamond) {
    if (!diamond)
        return;
    const int w = diamond->width;
    const int h = diamond->height;
    const int hw = RoundHalfAwayFromZero(w * 0.5);
    const int hh = RoundHalfAwayFromZero(h * 0.5);
    const std::vector<QPoint> outline{{0, hh}, {hw, 0}, {w, hh}, {hw, h}, {0, hh}};
    QPoint offset(0, 0);
    Rect bounds;
    diamond->GetBounds(bounds);
    const size_t start = output_.size();
    if (PolylineToZplGraphic(w, h, diamond->penWidth, diamond->fillColor, diamond->dashStyle,
                             outline, diamond->rotation, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodeText(KLabel* label) {
    if (!label)
        return;
    QPoint offset(0, 0);
    Rect bounds;
    label->GetBounds(bounds);
    const TextGraphicShape shape{label->text,        label->font,       label->width,
                                 label->height,      label->hAlign,     label->vAlign,
                                 label->autoSize,    label->singleLine, label->inverse,
                                 label->areaInverse, label->rotation,   label->design};
    const size_t start = output_.size();
    if (TextShapeToZplGraphic(textGraphics, shape, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset, false);
}

void ZPLEncoder::EncodeImage(KImage* image) {
    if (!image || image->pictureToPrint.isEmpty())
        return;
    QPoint offset(0, 0);
    Rect bounds;
    image->GetBounds(bounds);
    const size_t start = output_.size();
    if (BitmapToZplGraphic(
            ScaledPicture(image->pictures, image->pictureToPrint, image->width, image->height),
            image->rotation, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodePath(KPath* path) {
    if (!path)
        return;
    QPoint offset(0, 0);
    Rect bounds;
    path->GetBounds(bounds);
    const size_t start = output_.size();
    if (PathToZplGraphic(path->width, path->height, path->points, path->rotation, kGraphicName,
                         output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodeWordArt(KWordArt* wordArt) {
    if (!wordArt || wordArt->text.isEmpty())
        return;
    QPoint offset(0, 0);
    Rect bounds;
    wordArt->GetBounds(bounds);
    const size_t start = output_.size();
    if (WordArtToZplGraphic(wordArt->text, wordArt->font, wordArt->width, wordArt->height,
                            wordArt->warpStyle, wordArt->arcAngle, wordArt->outlineWidth,
                            wordArt->hollow, wordArt->rotation, kGraphicName, output_, &offset))
        RecallGraphic(start, bounds.left, bounds.top, offset);
}

void ZPLEncoder::EncodeTable(KTable* table) {
    if (!table)
        return;
    if (table->rotation != 0) {
        // Drawn only where it lies in the label.
        const Rect area = label_.Cut(table->DrawnArea());
        QPoint offset(0, 0);
        const size_t start = output_.size();
        if (BitmapToZplGraphic(DrawElementArea(*table, area), 0, kGraphicName, output_, &offset))
            RecallGraphic(start, area.left, area.top, offset);
        return;
    }
    const int p = table->penWidth;
    const int dash = table->dashStyle;
    EncodeHorizontalLine(table->x, table->y, table->TotalWidth(), p, dash);
    EncodeVerticalLine(table->x, table->y, table->TotalHeight(), p, dash);
    const size_t rows =
        std::min(static_cast<size_t>(std::max(table->rows, 0)), table->rowHeights.size());
    const size_t columns =
        std::min(static_cast<size_t>(std::max(table->columns, 0)), table->columnWidths.size());
    i64 cy = table->y;
    for (size_t k = 0; k < rows; ++k) {
        i64 cx = table->x;
        for (size_t l = 0; l < columns; ++l) {
            const size_t index = k * static_cast<size_t>(table->columns) + l;
            if (index < table->cells.size() && table->cells[index].hidden == 0) {
                const int cellWidth = table->CellWidth(static_cast<int>(k), static_cast<int>(l));
                const int cellHeight = table->CellHeight(static_cast<int>(k), static_cast<int>(l));
                EncodeHorizontalLine(static_cast<int>(cx), static_cast<int>(cy + cellHeight),
                                     static_cast<int>(static_cast<i64>(cellWidth) + p), p, dash);
                EncodeVerticalLine(static_cast<int>(cx + cellWidth), static_cast<int>(cy),
                                   static_cast<int>(static_cast<i64>(cellHeight) + p), p, dash);
            }
            cx += table->columnWidths[l];
        }
        cy += table->rowHeights[k];
    }
}

std::string ZplUpceFieldData(QStringView content) {
    if (content.size() != 7 || content[0] != u'0')
        return {};
    std::u16string upce(7, u'0');
    for (int i = 0; i < 7; ++i) {
        upce[i] = content[i].unicode();
        if (upce[i] < u'0' || upce[i] > u'9')
            return {};
    }
    // The printer suppresses by the first of its rules that fits the UPC-A. A content whose
    // expansion an earlier rule fits too, or whose last kept digit is a zero the next rule
    // would suppress as well, comes back as another code.
    const char16_t last = upce[6];
    if ((last == u'3' && upce[3] <= u'2') || (last == u'4' && upce[4] == u'0') ||
        (last >= u'5' && upce[5] == u'0'))
        return {};
    const std::u16string upca = LinearCodes::ExpandUPCEToUPCA(upce);
    return std::string(upca.begin() + 1, upca.begin() + 11);
}

void ZPLEncoder::EncodeBarcode(KBarcode* barcode) {
    if (!barcode)
        return;
    // A turned code is judged by what the page render covers, turned as it is; an upright one
    // by its box. A code past the label's edge cannot be cut as a field: it goes as a graphic,
    // cut below.
    const NativeBarcode* native = FindNativeBarcode(barcode->symbology);
    const bool retail = native && native->retail;
    // EAN and UPC set their digits below the bars whatever the line's place says.
    const bool above = barcode->showText && barcode->textAbove && !retail;
    QImage bitmap = barcode->rotation != 0 || above ? barcode->CreateBitmap() : QImage();
    const Rect drawn = barcode->DrawnArea(barcode->rotation != 0 ? bitmap : QImage());
    const bool upce = native && std::string_view(native->command) == "B9";
    std::string data =
        upce ? ZplUpceFieldData(barcode->content) : barcode->content.toUtf8().toStdString();
    if (barcode->printAsGraphic || barcode->rotation % 90 != 0 || !label_.Inside(drawn) ||
        (upce && data.empty())) {
        if (bitmap.isNull())
            bitmap = barcode->CreateBitmap();
        if (bitmap.isNull())
            return;
        QPoint offset(0, 0);
        const size_t start = output_.size();
        if (BitmapToZplGraphic(std::make_unique<QImage>(std::move(bitmap)), barcode->rotation,
                               kGraphicName, output_, &offset))
            RecallGraphic(start, barcode->x, barcode->y, offset);
        return;
    }
    if (!native)
        return;
    const char* orientation = Orientation(barcode->rotation);
    const char* show = YesNo(barcode->showText);
    const char* check = YesNo(barcode->autoCheckDigit);
    const char* showAbove = above ? "Y" : "";
    const int h = barcode->barHeight;
    // "^FO" is the top-left corner of the turned bars: the printer sets the human-readable line
    // beside them, outside the field's origin, and so the digits of EAN and UPC that lie left and
    // right of the bars. The bars lie where the page render's code, at the printer's own size,
    // has them once turned about (x, y).
    const QSize own = bitmap.isNull() ? QSize(barcode->width, barcode->height) : bitmap.size();
    const int textBand = barcode->showText ? std::max(own.height() - h, 0) : 0;
    const QMargins digits = barcode->showText && retail
                                ? BarcodeSideDigitModules(barcode->symbology) * barcode->moduleWidth
                                : QMargins();
    const QRectF bars(QPointF(barcode->x + digits.left(), barcode->y + (above ? textBand : 0)),
                      QSizeF(own.width() - digits.left() - digits.right(),
                             barcode->showText ? std::min(h, own.height()) : own.height()));
    const Rect field = TurnedArea(bars, QPointF(barcode->x, barcode->y), barcode->rotation);
    AppendF(output_, "^FO%d,%d^BY%d^%s", field.left, field.top, barcode->moduleWidth,
            native->command);
    switch (native->layout) {
    case Layout::CheckHeightShow:
        AppendF(output_, "%s,%s,%d,%s,%s", orientation, check, h, show, showAbove);
        break;
    case Layout::HeightShowCheck:
        AppendF(output_, "%s,%d,%s,%s,%s", orientation, h, show, showAbove, check);
        break;
    case Layout::HeightShow:
        AppendF(output_, "%s,%d,%s,%s", orientation, h, show, showAbove);
        break;
    }
    output_.append(native->suffix);
    if (std::string_view(native->command) == "BC")
        data = EscapeCode128Invocations(data);
    AppendFieldData(native->dataPrefix, data);
}

void ZPLEncoder::EncodeBarcode2D(KBarcode2D* code) {
    if (!code)
        return;
    Rect bounds;
    code->GetBounds(bounds);
    if (code->printAsGraphic || code->rotation != 0 || !label_.HoldsSymbol(*code)) {
        QImage bitmap = code->CreateBitmap();
        if (bitmap.isNull())
            return;
        QPoint offset(0, 0);
        const size_t start = output_.size();
        if (BitmapToZplGraphic(std::make_unique<QImage>(std::move(bitmap)), code->rotation,
                               kGraphicName, output_, &offset))
            RecallGraphic(start, bounds.left, bounds.top, offset);
        return;
    }
    const std::string data = code->content.toUtf8().toStdString();
    if (code->symbology == QLatin1String("QR Code")) {
        const char letter = QrLevelLetter(code->qrErrorLevel);
        AppendF(output_, "^FO%d,%d^BQN,2,%d,%c", code->x, code->y, code->moduleWidth, letter);
        const char prefix[] = {letter, 'A', ','};
        AppendFieldData(std::string_view(prefix, 3), data);
    } else if (code->symbology == QLatin1String("Data Matrix")) {
        AppendF(output_, "^FO%d,%d^BX%s,%d,200", code->x, code->y, "N", code->moduleWidth);
        AppendFieldData({}, EscapeDataMatrixTildes(data));
    } else if (code->symbology == QLatin1String("PDF 417")) {
        AppendF(output_, "^FO%d,%d^BY%d^B7%s,%d", code->x, code->y, code->moduleWidth, "N",
                code->moduleHeight);
        AppendFieldData({}, data);
    }
}

} // namespace vantrix
