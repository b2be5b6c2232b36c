/*
 * Turns label elements into PPLB command text held in three buffers: `setup` for the paper and
 * printer settings, `graphics` for PCX downloads, and `body` for the drawing records and the print
 * count. BeginLabel clears all three and hands the paper to `label_`, BeginRecord moves later
 * records to their cell, and EndLabel closes the body. GetOutput then joins the buffers with "N"
 * between setup and graphics. Lines, plain boxes, 1D codes and QR codes become native records when
 * they lie in the label. Everything else, and whatever crosses the label's edge, is rendered to
 * PCX, cut to `label_`'s area, downloaded as "IMGn" and placed by name.
 */
#include "print/PPLBEncoder.h"

#include "barcode/Rounding.h"
#include "model/Encoding.h"
#include "print/GraphicClip.h"
#include "print/PictureCache.h"
#include "print/RasterOutput.h"
#include "print/TextGraphicCache.h"
#include "print/TurnedArea.h"

#include <QSize>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>

namespace vantrix {

namespace {

// The escape byte that starts the KI commands and the script lines in the set-up part.
constexpr char kEsc = 0x1B;
constexpr std::string_view kCrLf = "\r\n";

// Copies the bytes as they are, with no terminator, so records can be built from pieces.
void Append(std::vector<char>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

// Formats into a 160-byte buffer; `n` is the length snprintf wanted, so longer output is cut to
// 159 bytes, and an error or empty result adds nothing.
template <typename... Args>
void AppendFormat(std::vector<char>& out, const char* format, Args... args) {
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.insert(out.end(), buffer, buffer + std::min<size_t>(n, sizeof buffer - 1));
}

// Positions are kept in int64 but Rect, QPoint and the %d fields hold int; callers check with this
// before narrowing.
bool FitsInt(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Command type of a 1D symbology, or null when PPLB has no native command for it.
const char* BarcodeType(const QString& name, bool autoCheckDigit) {
    // Code 39 and Code 39 Extended share one type. `autoCheckDigit` changes only those two; every
    // other symbology ignores it.
    if (name == u"Codabar")
        return "K";
    if (name == u"Code 39" || name == u"Code 39 Extended")
        return autoCheckDigit ? "3C" : "3";
    if (name == u"Code 93")
        return "9";
    if (name == u"Code 128")
        return "1";
    if (name == u"Code 128 A")
        return "1A";
    if (name == u"Code 128 B")
        return "1B";
    if (name == u"Code 128 C")
        return "1C";
    if (name == u"EAN 8")
        return "E80";
    if (name == u"EAN 13")
        return "E30";
    if (name == u"Interleaved 2 of 5")
        return "2";
    if (name == u"UPC A")
        return "UA0";
    if (name == u"UPC E")
        return "UE0";
    if (name == u"Postnet")
        return "P";
    // With no native type, EncodeBarcode drops a code meant to be native and only draws codes that
    // go as a bitmap.
    return nullptr;
}

// Summed in int64 so that many int widths cannot overflow.
int64_t Sum(const std::vector<int>& values) {
    int64_t sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

// Sum of `count` entries from `first`, counting only entries that exist.
int64_t SpanSum(const std::vector<int>& values, size_t first, int64_t count) {
    // A span running past the end stops there, and a count of zero or less gives 0; e.g. {10, 20,
    // 30} from 2 for 3 gives 30.
    int64_t sum = 0;
    for (int64_t i = 0; i < count && first + static_cast<size_t>(i) < values.size(); ++i)
        sum += values[first + static_cast<size_t>(i)];
    return sum;
}

} // namespace

// Writes the UTF-8 data in double quotes, with a backslash before each '"' and '\', so a"b becomes
// "a\"b". Bytes of 0x80 and up pass as they are. On false, `out` holds an unfinished string and
// callers write no record.
bool PPLBEncoder::QuoteData(const QString& data, std::string& out) {
    const std::string utf8 = WideStringToUtf8(data);
    out.clear();
    // Two extra bytes for the quotes; escapes may still grow the string.
    out.reserve(utf8.size() + 2);
    out.push_back('"');
    for (char c : utf8) {
        // A control byte would reach the printer inside the quotes; ESC starts a command.
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F)
            return false;
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return true;
}

void PPLBEncoder::BeginLabel(const KPaper& paper) {
    // Names restart at IMG1 on every label, since the downloads are rebuilt with it.
    graphicCount = 0;
    setup.clear();
    graphics.clear();
    body.clear();
    // A paper of several labels is set up as one page, gaps and margins included: the
    // records are already moved to their cells.
    int64_t width = paper.labelWidth, height = paper.labelHeight;
    // E.g. 3 columns of 400 with gap 20 and margins 10 and 10 make 3*400 + 2*20 + 20 = 1260. The
    // max guards a count of 0 on the other axis.
    if (paper.columns > 1 || paper.rows > 1) {
        const int64_t columns = std::max(paper.columns, 1);
        const int64_t rows = std::max(paper.rows, 1);
        width = columns * paper.labelWidth + (columns - 1) * paper.columnGap + paper.leftMargin +
                paper.rightMargin;
        height = rows * paper.labelHeight + (rows - 1) * paper.rowGap + paper.topMargin +
                 paper.bottomMargin;
    }
    Append(setup, "I8,E\r\n");
    Append(setup, "ZN\r\n");
    AppendFormat(setup, "q%lld\r\n", static_cast<long long>(width));
    Append(setup, "O\r\n");
    Append(setup, "JF\r\n");
    setup.push_back(kEsc);
    AppendFormat(setup, "KIZZQ%d\r\n", 0);
    setup.push_back(kEsc);
    AppendFormat(setup, "KI9+%d.%d\r\n", 0, 0);
    Append(setup, "ZT\r\n");
    // Takes the page height and, as its second value, the sum of the top and bottom margins.
    AppendFormat(setup, "Q%lld,%lld\r\n", static_cast<long long>(height),
                 static_cast<long long>(int64_t{paper.topMargin} + paper.bottomMargin));
    // The script goes after the paper commands, still inside `setup`, so it reaches the printer
    // before "N".
    AppendSetupScript();
    // Every GM download from PutImage is appended after these two lines, since `graphics` is only
    // cleared here.
    AppendFormat(graphics, "D%d\r\n", 8);
    Append(graphics, "GK*\r\n");
    // Given last: BeginRecord, Cut, Area and the Inside tests all work from this paper.
    label_.SetPaper(paper);
}

void PPLBEncoder::BeginRecord(int64_t column, int64_t row) {
    // `label_` keeps the cell, and every later position, cut and inside test is taken against it.
    label_.BeginRecord(column, row);
}

void PPLBEncoder::AppendFilledBar(Rect bar) {
    // Cut again even when the caller passed a band already, so a bar never goes past the label;
    // nothing is written when none of it is inside.
    bar = label_.Cut(bar);
    if (bar.IsEmpty())
        return;
    // An LO record takes the left, top, width and height of a filled bar.
    AppendFormat(body, "LO%d,%d,%d,%d\r\n", bar.left, bar.top, bar.Width(), bar.Height());
}

// Takes the bitmap by value and moves it into the converter. A null bitmap writes nothing, and
// PlaceGraphic adds the offset BitmapToPcx returns for the turn.
void PPLBEncoder::PlaceBitmap(const KElement& element, QImage bitmap, int rotation) {
    if (bitmap.isNull())
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (BitmapToPcx(std::make_unique<QImage>(std::move(bitmap)), rotation, pcx, &offset, nullptr))
        PlaceGraphic(element, pcx, offset);
}

// Each script line is led by two escape bytes, after a single escape before "Arg".
void PPLBEncoder::AppendSetupScript() {
    setup.push_back(kEsc);
    Append(setup, "Arg");
    setup.push_back(kEsc);
    setup.push_back(kEsc);
    AppendFormat(setup, "label %d %d\r\n", 400, 31);
    setup.push_back(kEsc);
    setup.push_back(kEsc);
    Append(setup, "exit\r\n");
}

void PPLBEncoder::EndLabel() {
    // A copy count below 1 still prints one label (P1).
    AppendFormat(body, "P%d\r\n", std::max(copies, 1));
}

void PPLBEncoder::GetOutput(std::vector<char>& out) {
    out.clear();
    // The 3 extra bytes are the "N\r\n" put between setup and graphics.
    out.reserve(setup.size() + graphics.size() + body.size() + 3);
    out.insert(out.end(), setup.begin(), setup.end());
    Append(out, "N\r\n");
    out.insert(out.end(), graphics.begin(), graphics.end());
    out.insert(out.end(), body.begin(), body.end());
}

// Only placed images take a name, so names stay consecutive: the third one placed is IMG3 even if
// others fell outside.
void PPLBEncoder::PutImage(int64_t x, int64_t y, const std::vector<char>& whole) {
    if (!FitsInt(x) || !FitsInt(y))
        return;
    std::vector<char> cut;
    const std::vector<char>* image = &whole;
    // With an empty label area nothing is cut and the whole image goes at (x, y).
    if (!label_.Area().IsEmpty()) {
        QPoint origin(static_cast<int>(x), static_cast<int>(y));
        // On Clipped, `origin` is moved to where the cut image starts. On Failed, the whole image
        // is kept only when its origin is not negative.
        switch (ClipPcxImage(whole, origin, label_.Area(), cut)) {
        case ClipResult::Outside:
            return;
        case ClipResult::Clipped:
            image = &cut;
            x = origin.x();
            y = origin.y();
            break;
        case ClipResult::Failed:
            if (x < 0 || y < 0)
                return;
            break;
        case ClipResult::Unchanged:
            break;
        }
    }
    const std::vector<char>& pcx = *image;
    ++graphicCount;
    char name[50];
    std::snprintf(name, sizeof name, "IMG%d", graphicCount);
    // The download line ends in a bare "\n" and gives the byte count of the PCX, whose raw bytes
    // follow at once.
    AppendFormat(graphics, "GM\"%s\"%zu\n", name, pcx.size());
    graphics.insert(graphics.end(), pcx.begin(), pcx.end());
    // The body places the graphic by the name just downloaded.
    AppendFormat(body, "GG%lld,%lld,\"%s\"\r\n", static_cast<long long>(x),
                 static_cast<long long>(y), name);
}

// The element's top-left corner plus the offset of the turned render, summed in int64.
void PPLBEncoder::PlaceGraphic(const KElement& element, const std::vector<char>& pcx,
                               QPoint offset) {
    Rect bounds;
    element.GetBounds(bounds);
    PutImage(int64_t{bounds.left} + offset.x(), int64_t{bounds.top} + offset.y(), pcx);
}

void PPLBEncoder::EncodeLine(KLine* element) {
    if (!element)
        return;
    const int64_t x1 = element->x1, y1 = element->y1, x2 = element->x2, y2 = element->y2;
    const int t = element->penWidth;
    const int dash = element->dashStyle;
    // Equal x with different y is a vertical line, and equal y with different x a horizontal one.
    // A single point falls through to the graphic path with a 0 by 0 size.
    if (x1 == x2 && y1 != y2) {
        EncodeVerticalLine(x1, std::min(y1, y2), std::abs(y1 - y2), t, dash);
        return;
    }
    if (y1 == y2 && x1 != x2) {
        EncodeHorizontalLine(std::min(x1, x2), y1, std::abs(x1 - x2), t, dash);
        return;
    }
    const int64_t minX = std::min(x1, x2), minY = std::min(y1, y2);
    const int64_t width = std::abs(x1 - x2), height = std::abs(y1 - y2);
    if (!FitsInt(width) || !FitsInt(height))
        return;
    // Points are taken relative to the lower corner; e.g. (10,50)-(30,20) gives origin (10,20),
    // size 20 by 30 and points (0,30), (20,0).
    const std::vector<QPoint> points{
        QPoint(static_cast<int>(x1 - minX), static_cast<int>(y1 - minY)),
        QPoint(static_cast<int>(x2 - minX), static_cast<int>(y2 - minY))};
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (PolylineToPcx(static_cast<int>(width), static_cast<int>(height), t, -1, dash, points, 0,
                      pcx, &offset, nullptr))
        PutImage(minX, minY, pcx);
}

void PPLBEncoder::EncodeHorizontalLine(int64_t x, int64_t y, int64_t length, int thickness,
                                       int dashStyle) {
    EncodeStraightLine(x, y, length, thickness, dashStyle, true);
}

void PPLBEncoder::EncodeVerticalLine(int64_t x, int64_t y, int64_t length, int thickness,
                                     int dashStyle) {
    EncodeStraightLine(x, y, length, thickness, dashStyle, false);
}

void PPLBEncoder::EncodeStraightLine(int64_t x, int64_t y, int64_t length, int thickness,
                                     int dashStyle, bool horizontal) {
    // The checks also make the later cast of `length` to int exact.
    if (!FitsInt(x) || !FitsInt(y) || !FitsInt(length))
        return;
    Rect band;
    // LineBand gives the band the line covers and whether it lies in the label.
    const bool fits = label_.LineBand(x, y, length, thickness, horizontal, band);
    if (dashStyle == 0) {
        // A solid line past the edge goes as its band, cut. One inside goes as an LO record,
        // length as width when horizontal and as height when vertical.
        if (!fits)
            AppendFilledBar(band);
        else if (horizontal)
            AppendFormat(body, "LO%lld,%lld,%lld,%d\r\n", static_cast<long long>(x),
                         static_cast<long long>(y), static_cast<long long>(length), thickness);
        else
            AppendFormat(body, "LO%lld,%lld,%d,%lld\r\n", static_cast<long long>(x),
                         static_cast<long long>(y), thickness, static_cast<long long>(length));
        return;
    }
    // A dashed line is drawn as a PCX of length by thickness and placed at the band's corner;
    // PutImage cuts it to the label.
    const int len = static_cast<int>(length);
    const QPoint end = horizontal ? QPoint(len, 0) : QPoint(0, len);
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (PolylineToPcx(horizontal ? len : thickness, horizontal ? thickness : len, thickness, -1,
                      dashStyle, {QPoint(0, 0), end}, 0, pcx, &offset, nullptr))
        PutImage(band.left, band.top, pcx);
}

void PPLBEncoder::EncodeBox(KBox* element) {
    if (!element)
        return;
    // Rounded or turned boxes have no native record here, so they go as a rendered graphic.
    if (element->cornerRadius > 0 || element->rotation != 0) {
        std::vector<char> pcx;
        QPoint offset(0, 0);
        if (RoundRectToPcx(element->width, element->height, element->cornerRadius,
                           element->penWidth, element->dashStyle, element->fillColor,
                           element->rotation, pcx, &offset, nullptr))
            PlaceGraphic(*element, pcx, offset);
        return;
    }
    Rect bounds;
    element->GetBounds(bounds);
    const int t = element->penWidth;
    if (!label_.Inside(bounds.Normalized())) {
        // Past the label's edge: the four sides as bars, each cut at the edge.
        const Rect b = bounds.Normalized();
        // When the sides would meet, one filled bar covers the box; e.g. 100 by 5 with pen 3 gives
        // 5 <= 6, so one bar.
        if (b.Width() <= 2 * t || b.Height() <= 2 * t) {
            AppendFilledBar(b);
            return;
        }
        // Top and bottom span the full width, while the left and right sides run only between them
        // so the corners are not drawn twice.
        AppendFilledBar(Rect{b.left, b.top, b.right, b.top + t});
        AppendFilledBar(Rect{b.left, b.bottom - t, b.right, b.bottom});
        AppendFilledBar(Rect{b.left, b.top + t, b.left + t, b.bottom - t});
        AppendFilledBar(Rect{b.right - t, b.top + t, b.right, b.bottom - t});
        return;
    }
    // A box inside the label is one X record, in AppendBox's order: left, top, pen, right, bottom.
    AppendBox(bounds.left, bounds.top, t, bounds.right, bounds.bottom);
}

// The pen width sits between the top-left and bottom-right corners, as the X record takes them.
void PPLBEncoder::AppendBox(int64_t left, int64_t top, int thickness, int64_t right,
                            int64_t bottom) {
    AppendFormat(body, "X%lld,%lld,%d,%lld,%lld\r\n", static_cast<long long>(left),
                 static_cast<long long>(top), thickness, static_cast<long long>(right),
                 static_cast<long long>(bottom));
}

void PPLBEncoder::EncodeEllipse(KEllipse* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    // Ellipses have no native record and always go as a graphic.
    if (EllipseToPcx(element->width, element->height, element->penWidth, element->dashStyle,
                     element->fillColor, element->rotation, pcx, &offset, nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodeDiamond(KDiamond* element) {
    if (!element)
        return;
    const int w = element->width, h = element->height;
    // Rounded half away from zero, so a width of 5 puts the top and bottom vertices at 3.
    const int hw = RoundHalfAwayFromZero(w * 0.5), hh = RoundHalfAwayFromZero(h * 0.5);
    // The vertices sit at the midpoints of the edges, and the first point is repeated to close the
    // outline.
    const std::vector<QPoint> outline{QPoint(0, hh), QPoint(hw, 0), QPoint(w, hh), QPoint(hw, h),
                                      QPoint(0, hh)};
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (PolylineToPcx(w, h, element->penWidth, element->fillColor, element->dashStyle, outline,
                      element->rotation, pcx, &offset, nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodeText(KLabel* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    const TextGraphicShape shape{element->text,        element->font,       element->width,
                                 element->height,      element->hAlign,     element->vAlign,
                                 element->autoSize,    element->singleLine, element->inverse,
                                 element->areaInverse, element->rotation,   element->design};
    // Text always goes as a graphic, rendered through the shared `textGraphics` cache.
    if (TextShapeToPcx(textGraphics, shape, pcx, &offset, nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodeImage(KImage* element) {
    // An element with nothing chosen to print writes nothing.
    if (!element || element->pictureToPrint.isEmpty())
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    // The picture is scaled to the element's size before it is turned and converted.
    if (BitmapToPcx(ScaledPicture(element->pictures, element->pictureToPrint, element->width,
                                  element->height),
                    element->rotation, pcx, &offset, nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodePath(KPath* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (PathToPcx(element->width, element->height, element->points, element->rotation, pcx, &offset,
                  nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodeWordArt(KWordArt* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (WordArtToPcx(element->text, element->font, element->width, element->height,
                     element->warpStyle, element->arcAngle, element->outlineWidth, element->hollow,
                     element->rotation, pcx, &offset, nullptr))
        PlaceGraphic(*element, pcx, offset);
}

void PPLBEncoder::EncodeTable(KTable* element) {
    if (!element)
        return;
    if (element->rotation != 0) {
        // Drawn only where it lies in the label.
        const Rect area = label_.Cut(element->DrawnArea());
        std::vector<char> pcx;
        QPoint offset(0, 0);
        if (BitmapToPcx(DrawElementArea(*element, area), 0, pcx, &offset, nullptr))
            PutImage(area.left, area.top, pcx);
        return;
    }
    const std::vector<int>& cw = element->columnWidths;
    const std::vector<int>& rh = element->rowHeights;
    const int64_t x = element->x, y = element->y;
    const int p = element->penWidth;
    const int dash = element->dashStyle;
    // The outer top and left lines span all columns and all rows; each visible cell then draws its
    // own bottom and right edges.
    EncodeHorizontalLine(x, y, Sum(cw), p, dash);
    EncodeVerticalLine(x, y, Sum(rh), p, dash);

    // Only rows and columns that have both a declared count and a size are walked, and a negative
    // count counts as 0. Cells are stored row by row with the declared column count as the stride.
    const size_t rows = std::min<size_t>(std::max(element->rows, 0), rh.size());
    const size_t columns = std::min<size_t>(std::max(element->columns, 0), cw.size());
    const size_t stride = static_cast<size_t>(std::max(element->columns, 0));
    int64_t cy = y;
    for (size_t k = 0; k < rows; ++k) {
        int64_t cx = x;
        for (size_t l = 0; l < columns; ++l) {
            const size_t index = k * stride + l;
            // Hidden cells draw nothing, but `cx` and `cy` still advance past them.
            if (index < element->cells.size() && !element->cells[index].hidden) {
                const KTableCell& cell = element->cells[index];
                const int64_t cellWidth = SpanSum(cw, l, cell.columnSpan);
                const int64_t cellHeight = SpanSum(rh, k, cell.rowSpan);
                // Each edge is one pen longer so it covers the corner where the lines meet; e.g.
                // widths {100, 50}, height 40 and pen 2 give a first-cell bottom of length 102 at
                // y+40.
                EncodeHorizontalLine(cx, cy + cellHeight, cellWidth + p, p, dash);
                EncodeVerticalLine(cx + cellWidth, cy, cellHeight + p, p, dash);
            }
            cx += cw[l];
        }
        cy += rh[k];
    }
}

void PPLBEncoder::EncodeBarcode(KBarcode* element) {
    if (!element)
        return;
    const char* type = BarcodeType(element->symbology, element->autoCheckDigit);
    // The printer sets its human-readable line below the bars only: a line above goes as the
    // bitmap.
    const bool native = !element->printAsGraphic && element->rotation % 90 == 0 &&
                        !(element->showText && element->textAbove);
    // A code meant to be native with no PPLB type is dropped entirely.
    if (native && !type)
        return;
    // A turned code is judged by what the page render covers, turned as it is; an upright one
    // by its box. A code past the label's edge cannot be cut as a command: it goes as its
    // bitmap, cut.
    QImage bitmap = element->rotation != 0 ? element->CreateBitmap() : QImage();
    if (!native || !label_.Inside(element->DrawnArea(bitmap))) {
        PlaceBitmap(*element, bitmap.isNull() ? element->CreateBitmap() : std::move(bitmap),
                    element->rotation);
        return;
    }
    // The printer turns the code about its origin, which AppendBarcode puts at the turned
    // field's top-left corner plus the turn: given the corner the page render's code turns to,
    // at the printer's own size, the origin is the element's point (x, y) for every turn.
    const QSize own = bitmap.isNull() ? QSize(element->width, element->height) : bitmap.size();
    // The element's box at the size used is turned about (x, y), and its top-left corner is what
    // AppendBarcode turns back into the origin.
    const Rect field = TurnedArea(QRectF(QPointF(element->x, element->y), QSizeF(own)),
                                  QPointF(element->x, element->y), element->rotation);
    AppendBarcode(field.left, field.top, own.width(), own.height(), element->rotation, type,
                  element->moduleWidth, element->barHeight, element->showText, element->content);
}

void PPLBEncoder::AppendBarcode(int64_t left, int64_t top, int64_t width, int64_t height,
                                int rotation, const char* type, int narrow, int barHeight,
                                bool showText, const QString& data) {
    std::string quoted;
    if (!QuoteData(data, quoted))
        return;
    int64_t x = left, y = top;
    char code = '0';
    // A negative turn is brought into 0..359, so -90 becomes 270. Each quarter turn moves the
    // origin by the field's width or height: e.g. at 90, left 20, top 30 and height 80 give x =
    // 100, y = 30, code 1.
    switch (((rotation % 360) + 360) % 360) {
    case 90:
        x = left + height;
        code = '1';
        break;
    case 180:
        x = left + width;
        y = top + height;
        code = '2';
        break;
    case 270:
        y = top + width;
        code = '3';
        break;
    default:
        break;
    }
    // Text shown or not is written as B or N, and the quoted data follows the two empty fields.
    AppendFormat(body, "B%lld,%lld,%c,%s,%d,0,%d,%s,,", static_cast<long long>(x),
                 static_cast<long long>(y), code, type, narrow, barHeight, showText ? "B" : "N");
    Append(body, quoted);
    Append(body, kCrLf);
}

void PPLBEncoder::EncodeBarcode2D(KBarcode2D* element) {
    if (!element)
        return;
    // A graphic or turned 2D code is rendered with its turn; a null render writes nothing.
    if (element->printAsGraphic || element->rotation != 0) {
        QImage bitmap = element->CreateBitmap();
        if (bitmap.isNull())
            return;
        std::vector<char> pcx;
        QPoint offset(0, 0);
        if (BitmapToPcx(std::make_unique<QImage>(std::move(bitmap)), element->rotation, pcx,
                        &offset, nullptr))
            PlaceGraphic(*element, pcx, offset);
        return;
    }
    // Only QR Code has a native record; other symbologies meant to be native write nothing.
    if (element->symbology != u"QR Code")
        return;
    Rect bounds;
    element->GetBounds(bounds);
    // A symbol `label_` cannot hold whole goes as its bitmap, cut to the label.
    if (!label_.HoldsSymbol(*element)) {
        PlaceBitmap(*element, element->CreateBitmap(), element->rotation);
        return;
    }
    // The record is placed at the element's top-left corner with its module width.
    AppendQrCode(bounds.left, bounds.top, element->moduleWidth, element->content);
}

void PPLBEncoder::AppendQrCode(int64_t x, int64_t y, int module, const QString& data) {
    std::string quoted;
    if (!QuoteData(data, quoted))
        return;
    // Only `x`, `y` and the module width change between records; the other fields are fixed, and
    // the data follows the last comma.
    AppendFormat(body, "b%lld,%lld,Q,m%d,s%d,e%c,i%c,", static_cast<long long>(x),
                 static_cast<long long>(y), 1, module, 'M', 'A');
    Append(body, quoted);
    Append(body, kCrLf);
}

} // namespace vantrix
