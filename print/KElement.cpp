/*
 * Loads the geometric print-time elements (paper, line, ellipse, diamond, box, table, image, path)
 * from binary records and draws them with QPainter at one unit per dot. Constructors read fixed
 * offsets through RecordReader and convert each length from hundredths of a millimetre twice. The
 * tenths feed GetOriginalBounds; the dots feed GetBounds, Offset and Draw. Rotations are
 * normalised to 0..359 and applied about the element's top-left corner. Variable-length parts
 * (table arrays, path points) are checked against the record size before anything is reserved, and
 * the reader is marked failed when they do not fit. Images on a plain bitmap are drawn from a
 * cached, cropped rendering.
 */
#include "print/KElement.h"

#include "barcode/Rounding.h"
#include "model/ImageHelpers.h"
#include "print/KDrawing.h"
#include "print/PictureCache.h"
#include "print/RasterRenderers.h"
#include "print/TurnedArea.h"
#include "print/ZLFRecord.h"

#include <QPainter>
#include <QPainterPath>
#include <climits>
#include <cmath>
#include <cstring>

namespace vantrix {

namespace {

// Rounds half away from zero and clamps to the int range (file values can be anything).
int RoundToInt(double value) {
    // Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. It then clamps, so a huge
    // scaled file value becomes INT_MAX or INT_MIN instead of an out-of-range cast.
    double r = value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5);
    if (r >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

// Addition that wraps instead of overflowing, so that Offset(-dx, -dy) always undoes
// Offset(dx, dy).
int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Sums count entries starting at first, stopping at the end of the vector, in 64 bits. With widths
// {10, 20, 30}, first 2 and count 5, the result is 30, because spans past the last row or column
// add nothing.
int64_t Sum(const std::vector<int>& values, size_t first, size_t count) {
    int64_t sum = 0;
    for (size_t i = first; i < first + count && i < values.size(); ++i)
        sum += values[i];
    return sum;
}

// Narrows a 64-bit sum back to int by saturating at the int limits.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

} // namespace

int TenthsFromHmm(int32_t hundredths) {
    // For example, 1234 hundredths gives 123 tenths, 1235 gives 124 and -1235 gives -124.
    return RoundToInt(hundredths / 10.0);
}

int DotsFromHmm(int dpi, int32_t hundredths) {
    // dpi / 2540 is dots per hundredth of a millimetre, since 2540 hundredths make an inch. At 300
    // dpi, 2540 gives 300 dots; at 203 dpi, 1000 gives 79.92, which rounds to 80.
    return RoundToInt(dpi / 2540.0 * hundredths);
}

int PaperDotsFromHmm(int dpi, int32_t hundredths) {
    // The paper block multiplies first, exactly in 64 bits, and divides once. Element lengths
    // instead scale by dpi / 2540 first.
    int64_t product = static_cast<int64_t>(dpi) * hundredths;
    return RoundToInt(static_cast<double>(product) / 2540.0);
}

int NormalizeRotation(int32_t degrees) {
    // C++ % keeps the dividend's sign, so -90 gives -90 and is shifted to 270; 450 gives 90.
    int r = degrees % 360;
    return r < 0 ? r + 360 : r;
}

// ---- drawing helpers ----

QPen MakeElementPen(int32_t color, int penWidth, int dashStyle) {
    // The colour is a stored COLORREF-style value, converted as is.
    QPen pen(ColorRefToQColor(static_cast<ColorRef>(color)));
    const qreal w = penWidth;
    pen.setWidthF(w);
    // Flat caps keep a line from reaching past its end points; miter joins keep box corners
    // square.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // A pen width of zero or less gets no dash pattern and stays solid.
    if (w <= 0)
        return pen;
    // The pattern comes from the style and the pen width; an empty pattern leaves the pen solid.
    const std::vector<qreal> dashes = DashPatternForStyle(dashStyle, w);
    if (!dashes.empty())
        pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    return pen;
}

void RotateAbout(QPainter& painter, qreal cx, qreal cy, int degrees) {
    // Qt applies the last transform first, so points are moved so (cx, cy) is the origin, rotated,
    // then moved back: a turn about (cx, cy).
    painter.translate(cx, cy);
    painter.rotate(degrees);
    painter.translate(-cx, -cy);
}

void AddGdiArc(QPainterPath& path, const QRectF& rect, qreal startAngle, qreal sweepAngle) {
    // A zero-size arc is its corner point (Qt would add nothing, losing the edge to it).
    if (rect.width() <= 0 || rect.height() <= 0) {
        // A first point starts the path; otherwise a line is drawn to the corner, so the straight
        // edge leading into it is kept.
        if (path.elementCount() == 0)
            path.moveTo(rect.center());
        else
            path.lineTo(rect.center());
        return;
    }
    // GDI+ angles run clockwise on a y-down page, Qt's counter-clockwise.
    if (path.elementCount() == 0)
        path.arcMoveTo(rect, -startAngle);
    // For example, GDI+ start 180 and sweep 90 become Qt -180 and -90: from 9 o'clock clockwise to
    // 12 o'clock, the top-left corner.
    path.arcTo(rect, -startAngle, -sweepAngle);
}

QImage DecodePicture(const QByteArray& bytes) {
    // Qt's allocation limit stays at its default: a hostile header cannot make us allocate
    // gigabytes; a valid picture above it comes reduced.
    return DecodeImage(bytes).image;
}

// ---- KPaper ----

void KPaper::Load(const PaperBlock& block) {
    // The paper block holds margins at 0 to 12, label size at 16 and 20, rows and columns at 24
    // and 28, gaps at 32 and 36, and the DPI at 40.
    RecordReader r(block.data(), block.size(), 0);
    dpi = r.I32(40);
    // Dots per hundredth of a millimetre, about 0.118 at 300 dpi; X and Y share the one DPI.
    dotsPerHmmX = dpi / 2540.0;
    dotsPerHmmY = dpi / 2540.0;
    // 72 points make an inch, so 300 dpi gives about 4.17 dots per point.
    dotsPerPoint = dpi / 72.0;
    const int32_t left = r.I32(0), top = r.I32(4), right = r.I32(8), bottom = r.I32(12);
    const int32_t w = r.I32(16), h = r.I32(20), rowGapHmm = r.I32(32), colGapHmm = r.I32(36);
    leftMarginTenths = TenthsFromHmm(left);
    topMarginTenths = TenthsFromHmm(top);
    rightMarginTenths = TenthsFromHmm(right);
    bottomMarginTenths = TenthsFromHmm(bottom);
    labelWidthTenths = TenthsFromHmm(w);
    labelHeightTenths = TenthsFromHmm(h);
    rowGapTenths = TenthsFromHmm(rowGapHmm);
    columnGapTenths = TenthsFromHmm(colGapHmm);
    // Paper lengths use PaperDotsFromHmm; element lengths use DotsFromHmm.
    leftMargin = PaperDotsFromHmm(dpi, left);
    topMargin = PaperDotsFromHmm(dpi, top);
    rightMargin = PaperDotsFromHmm(dpi, right);
    bottomMargin = PaperDotsFromHmm(dpi, bottom);
    labelWidth = PaperDotsFromHmm(dpi, w);
    labelHeight = PaperDotsFromHmm(dpi, h);
    backgroundColor = r.I32(44);
    cornerRadius = r.I32(48);
    backgroundPattern = r.I32(52);
    rows = r.I32(24);
    columns = r.I32(28);
    rowGap = PaperDotsFromHmm(dpi, rowGapHmm);
    columnGap = PaperDotsFromHmm(dpi, colGapHmm);
    // The print offsets are 16-bit values at 56 and 58, converted to dots.
    printOffsetX = PaperDotsFromHmm(dpi, r.I16(56));
    printOffsetY = PaperDotsFromHmm(dpi, r.I16(58));
    labelId = r.FixedText(60, 50);
    printerLanguage = r.FixedText(110, 50);
}

void KPaper::Draw(QPainter& painter) {
    painter.save();
    const QRectF label(0, 0, labelWidth, labelHeight);
    // Square corners only clip the background fill to the label. Rounded corners first paint the
    // whole label grey, then clip the fill to a rounded outline.
    if (cornerRadius < 1) {
        painter.setClipRect(label);
    } else {
        painter.fillRect(label, QColor(0xC0, 0xC0, 0xC0));
        const qreal d = 2.0 * cornerRadius;
        // The rounded outline ends 2 dots short of the right and bottom edges, so a 2-dot grey
        // strip stays along them under a background fill.
        const qreal right = labelWidth - 2.0, bottom = labelHeight - 2.0;
        QPainterPath clip;
        AddGdiArc(clip, QRectF(0, 0, d, d), 180, 90);
        AddGdiArc(clip, QRectF(right - d, 0, d, d), 270, 90);
        AddGdiArc(clip, QRectF(right - d, bottom - d, d, d), 0, 90);
        AddGdiArc(clip, QRectF(0, bottom - d, d, d), 90, 90);
        clip.closeSubpath();
        painter.setClipPath(clip);
    }
    // A negative colour means no background fill; with rounded corners the label then stays grey.
    if (backgroundColor >= 0)
        painter.fillRect(label, ColorRefToQColor(static_cast<ColorRef>(backgroundColor)));
    // Restoring removes the clip set here, so later elements are not cut by it.
    painter.restore();
}

// ---- KLine ----

KLine::KLine(int dpi, RecordReader& r) : KElement(kTypeLine) {
    printable = r.U8(0);
    // A line record holds its end points at 4 to 16 and the pen width at 24; there is no rotation
    // field.
    const int32_t ax = r.I32(4), ay = r.I32(8), bx = r.I32(12), by = r.I32(16), pw = r.I32(24);
    x1Tenths = TenthsFromHmm(ax);
    y1Tenths = TenthsFromHmm(ay);
    x2Tenths = TenthsFromHmm(bx);
    y2Tenths = TenthsFromHmm(by);
    penWidthTenths = TenthsFromHmm(pw);
    x1 = DotsFromHmm(dpi, ax);
    y1 = DotsFromHmm(dpi, ay);
    x2 = DotsFromHmm(dpi, bx);
    y2 = DotsFromHmm(dpi, by);
    penWidth = DotsFromHmm(dpi, pw);
    lineColor = r.I32(28);
    dashStyle = r.I32(32);
}

void KLine::GetBounds(Rect& out) const {
    out = Rect{x1, y1, x2, y2}.Normalized();
}

void KLine::GetOriginalBounds(Rect& out) const {
    out = Rect{x1Tenths, y1Tenths, x2Tenths, y2Tenths}.Normalized();
}

void KLine::Offset(int dx, int dy) {
    // Both end points move, so the line keeps its length and direction.
    x1 = WrapAdd(x1, dx);
    x2 = WrapAdd(x2, dx);
    y1 = WrapAdd(y1, dy);
    y2 = WrapAdd(y2, dy);
}

void KLine::Draw(QPainter& painter) {
    painter.save();
    painter.setPen(MakeElementPen(lineColor, penWidth, dashStyle));
    painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter.restore();
}

// ---- KShape: ellipse and diamond ----

KShape::KShape(int type, int dpi, RecordReader& r) : KElement(type) {
    printable = r.U8(0);
    // Ellipse and diamond records share this layout, with rotation at offset 20.
    const int32_t px = r.I32(4), py = r.I32(8), w = r.I32(12), h = r.I32(16), pw = r.I32(24);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    penWidthTenths = TenthsFromHmm(pw);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    rotation = NormalizeRotation(r.I32(20));
    penWidth = DotsFromHmm(dpi, pw);
    lineColor = r.I32(28);
    fillColor = r.I32(32);
    dashStyle = r.I32(36);
}

void KShape::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KShape::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KShape::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

namespace {

void FillAndOutline(QPainter& painter, const QPainterPath& path, int32_t fillColor,
                    const QPen& pen) {
    // The fill is skipped for a negative colour, but the outline is always stroked, whatever the
    // pen width.
    if (fillColor >= 0)
        painter.fillPath(path, ColorRefToQColor(static_cast<ColorRef>(fillColor)));
    painter.strokePath(path, pen);
}

} // namespace

void KEllipse::Draw(QPainter& painter) {
    painter.save();
    // The turn is about the top-left corner (x, y), not the shape's centre.
    if (rotation != 0)
        RotateAbout(painter, x, y, rotation);
    QPainterPath path;
    path.addEllipse(QRectF(x, y, width, height));
    FillAndOutline(painter, path, fillColor, MakeElementPen(lineColor, penWidth, dashStyle));
    painter.restore();
}

void KDiamond::Draw(QPainter& painter) {
    painter.save();
    if (rotation != 0)
        RotateAbout(painter, x, y, rotation);
    // Integer halves: a width of 7 puts the top and bottom points at x + 3, half a dot left of the
    // true centre.
    const int hw = width / 2, hh = height / 2;
    QPainterPath path;
    // The vertices go left, top, right, bottom, each at the midpoint of a side of the box.
    path.moveTo(x, y + hh);
    path.lineTo(x + hw, y);
    path.lineTo(x + width, y + hh);
    path.lineTo(x + hw, y + height);
    path.closeSubpath();
    FillAndOutline(painter, path, fillColor, MakeElementPen(lineColor, penWidth, dashStyle));
    painter.restore();
}

// ---- KBox ----

KBox::KBox(int dpi, RecordReader& r) : KElement(kTypeBox) {
    printable = r.U8(0);
    // The box keeps its rotation at offset 40, after the colours and dash style, unlike the
    // ellipse and diamond.
    const int32_t px = r.I32(4), py = r.I32(8), w = r.I32(12), h = r.I32(16), pw = r.I32(20),
                  cr = r.I32(24);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    penWidthTenths = TenthsFromHmm(pw);
    cornerRadiusTenths = TenthsFromHmm(cr);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    rotation = NormalizeRotation(r.I32(40));
    penWidth = DotsFromHmm(dpi, pw);
    cornerRadius = DotsFromHmm(dpi, cr);
    lineColor = r.I32(28);
    fillColor = r.I32(32);
    dashStyle = r.I32(36);
}

void KBox::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KBox::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KBox::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void KBox::Draw(QPainter& painter) {
    painter.save();
    if (rotation != 0)
        RotateAbout(painter, x, y, rotation);
    // d is the corner diameter. With a corner radius of 0 every arc rectangle is empty, AddGdiArc
    // adds plain corner points, and the result is an ordinary rectangle.
    const qreal d = 2.0 * cornerRadius;
    // The right and bottom edges are computed in floating point so that x + width cannot overflow
    // int.
    const qreal l = x, t = y, rgt = static_cast<qreal>(x) + width,
                b = static_cast<qreal>(y) + height;
    QPainterPath path;
    // The corners go clockwise from the top-left; the lines AddGdiArc draws between arcs form the
    // straight sides.
    AddGdiArc(path, QRectF(l, t, d, d), 180, 90);
    AddGdiArc(path, QRectF(rgt - d, t, d, d), 270, 90);
    AddGdiArc(path, QRectF(rgt - d, b - d, d, d), 0, 90);
    AddGdiArc(path, QRectF(l, b - d, d, d), 90, 90);
    path.closeSubpath();
    FillAndOutline(painter, path, fillColor, MakeElementPen(lineColor, penWidth, dashStyle));
    painter.restore();
}

// ---- KTable ----

KTable::KTable(int dpi, RecordReader& r) : KElement(kTypeTable) {
    printable = r.U8(0);
    const int32_t px = r.I32(4), py = r.I32(8), pw = r.I32(24);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    penWidthTenths = TenthsFromHmm(pw);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    // A table record keeps rotation at 12, rows and columns at 16 and 20, and its arrays from
    // offset 60.
    rotation = NormalizeRotation(r.I32(12));
    rows = r.I32(16);
    columns = r.I32(20);
    penWidth = DotsFromHmm(dpi, pw);
    lineColor = r.I32(28);
    fillColor = r.I32(32);
    dashStyle = r.I32(36);
    if (!r.ok())
        return;
    // The arrays must lie inside the buffer before anything is allocated for them.
    const uint64_t tail = 4ull * static_cast<uint64_t>(rows) + 4ull * columns +
                          12ull * static_cast<uint64_t>(rows) * static_cast<uint64_t>(columns);
    if (rows < 0 || columns < 0 || !r.HasFixedPart(60 + tail)) {
        r.Fail();
        // The counts are zeroed so that Draw and the size helpers loop over nothing instead of
        // indexing empty arrays.
        rows = columns = 0;
        return;
    }
    uint64_t at = 60;
    for (int i = 0; i < rows; ++i, at += 4) {
        const int32_t v = r.I32(at);
        rowHeightsTenths.push_back(TenthsFromHmm(v));
        rowHeights.push_back(DotsFromHmm(dpi, v));
    }
    for (int i = 0; i < columns; ++i, at += 4) {
        const int32_t v = r.I32(at);
        columnWidthsTenths.push_back(TenthsFromHmm(v));
        columnWidths.push_back(DotsFromHmm(dpi, v));
    }
    // Reserving is bounded by the record size, which was checked above.
    cells.reserve(static_cast<size_t>(rows) * static_cast<size_t>(columns));
    for (int64_t i = 0; i < static_cast<int64_t>(rows) * columns; ++i, at += 12)
        cells.push_back(KTableCell{r.I32(at), r.I32(at + 4), r.U8(at + 8)});
}

int KTable::TotalWidth() const {
    return ClampToInt(Sum(columnWidths, 0, columnWidths.size()));
}

int KTable::TotalHeight() const {
    return ClampToInt(Sum(rowHeights, 0, rowHeights.size()));
}

int KTable::CellWidth(int row, int column) const {
    // Cells are stored row by row. The index is not checked, so row and column must lie inside the
    // table.
    const KTableCell& c = cells[static_cast<size_t>(row) * columns + column];
    // A span of zero or less gives width 0. With widths {100, 150, 200}, a cell at column 1
    // spanning 3 columns gets 150 + 200 = 350, since Sum stops at the last column.
    const size_t span = c.columnSpan > 0 ? static_cast<size_t>(c.columnSpan) : 0;
    return ClampToInt(Sum(columnWidths, static_cast<size_t>(column), span));
}

int KTable::CellHeight(int row, int column) const {
    const KTableCell& c = cells[static_cast<size_t>(row) * columns + column];
    const size_t span = c.rowSpan > 0 ? static_cast<size_t>(c.rowSpan) : 0;
    return ClampToInt(Sum(rowHeights, static_cast<size_t>(row), span));
}

void KTable::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, TotalWidth()), WrapAdd(y, TotalHeight())};
}

Rect KTable::DrawnArea() const {
    // Half a pen each side, and a dot for the rasteriser's rounding.
    const qreal reach = penWidth / 2.0 + 1;
    const QRectF box(x - reach, y - reach, TotalWidth() + 2 * reach, TotalHeight() + 2 * reach);
    return TurnedArea(box, QPointF(x, y), rotation);
}

void KTable::GetOriginalBounds(Rect& out) const {
    // Uses the arrays in tenths, so the original bounds do not depend on the DPI.
    out = Rect{xTenths, yTenths,
               WrapAdd(xTenths, ClampToInt(Sum(columnWidthsTenths, 0, columnWidthsTenths.size()))),
               WrapAdd(yTenths, ClampToInt(Sum(rowHeightsTenths, 0, rowHeightsTenths.size())))};
}

void KTable::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void KTable::Draw(QPainter& painter) {
    painter.save();
    if (rotation != 0)
        RotateAbout(painter, x, y, rotation);
    painter.setPen(MakeElementPen(lineColor, penWidth, dashStyle));
    // The top and left borders are drawn once for the whole table. Each visible cell then draws
    // its own bottom and right edges at its spanned size, so no inner lines cross a spanned cell.
    const qreal tw = TotalWidth(), th = TotalHeight();
    painter.drawLine(QPointF(x, y), QPointF(x + tw, y));
    painter.drawLine(QPointF(x, y), QPointF(x, y + th));
    qreal cy = y;
    for (int row = 0; row < rows; ++row) {
        qreal cx = x;
        for (int col = 0; col < columns; ++col) {
            // Cells with a nonzero hidden flag draw no edges.
            if (cells[static_cast<size_t>(row) * columns + col].hidden == 0) {
                const qreal w = CellWidth(row, col), h = CellHeight(row, col);
                painter.drawLine(QPointF(cx, cy + h), QPointF(cx + w, cy + h));
                painter.drawLine(QPointF(cx + w, cy), QPointF(cx + w, cy + h));
            }
            // The pen advances by one column, whatever the cell's span, so the next cell starts at
            // its own grid position.
            cx += columnWidths[static_cast<size_t>(col)];
        }
        cy += rowHeights[static_cast<size_t>(row)];
    }
    painter.restore();
}

// ---- KImage ----

KImage::KImage(int dpi, RecordReader& r) : KElement(kTypeImage) {
    printable = r.U8(0);
    // An image record keeps position and size at 4 to 16, rotation at 20, and the picture's byte
    // length at 24.
    const int32_t px = r.I32(4), py = r.I32(8), w = r.I32(12), h = r.I32(16);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    rotation = NormalizeRotation(r.I32(20));
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    dataKey = r.FixedText(28, 72);
    // The picture's bytes start at offset 100; the data key sits before them at 28.
    designedPicture = r.Bytes(100, r.I32(24));
    pictureToPrint = designedPicture;
}

void KImage::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KImage::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KImage::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

namespace {

void DrawPicture(QPainter& painter, const QImage& picture, const KImage& element) {
    painter.save();
    if (element.rotation >= 1)
        RotateAbout(painter, element.x, element.y, element.rotation);
    // The picture is stretched to fill the element's box.
    painter.drawImage(QRectF(element.x, element.y, element.width, element.height), picture);
    painter.restore();
}

// The picture drawn alone, as DrawPicture draws it on a bitmap of `area` with `hints`, on a
// transparent bitmap of that size; then cut to the pixels it covers, with their place as the
// offset, and without alpha where it covers them all. Drawn on the page 1:1 it gives the page
// the pixels DrawPicture gives it.
QImage DrawnAlone(const QImage& picture, const KImage& element, QSize area,
                  QPainter::RenderHints hints) {
    // A new QImage's pixels are not initialised, so the loop below clears the area the picture can
    // reach. In this format the alpha is byte 3 of each pixel.
    QImage canvas(area, QImage::Format_RGBA8888_Premultiplied);
    if (canvas.isNull())
        return {};
    // Only where it can reach is cleared and looked at; it draws nowhere else.
    QTransform turn;
    // This builds the same turn that RotateAbout applies to the painter.
    if (element.rotation >= 1) {
        turn.translate(element.x, element.y);
        turn.rotate(element.rotation);
        turn.translate(-element.x, -element.y);
    }
    const QRectF reach =
        turn.mapRect(QRectF(element.x, element.y, element.width, element.height).normalized())
            .intersected(QRectF(canvas.rect()));
    // The reach is widened by 2 pixels on each side to cover edge pixels that rounding or
    // smoothing can touch, then cut back to the canvas.
    const QRect reachable = reach.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(canvas.rect());
    if (reachable.isEmpty())
        return {};
    for (int py = reachable.top(); py <= reachable.bottom(); ++py)
        std::memset(canvas.scanLine(py) + 4 * reachable.left(), 0,
                    4 * static_cast<size_t>(reachable.width()));
    QPainter painter(&canvas);
    // The painter's default hints are cleared and only the caller's are set, so the pixels match
    // what the page's painter would produce.
    painter.setRenderHints(painter.renderHints(), false);
    painter.setRenderHints(hints, true);
    DrawPicture(painter, picture, element);
    painter.end();
    // Finds the smallest rectangle of pixels whose alpha is not zero.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int py = reachable.top(); py <= reachable.bottom(); ++py) {
        const uchar* line = canvas.constScanLine(py);
        for (int px = reachable.left(); px <= reachable.right(); ++px) {
            if (line[4 * px + 3] == 0)
                continue;
            left = std::min(left, px);
            right = std::max(right, px);
            top = std::min(top, py);
            bottom = std::max(bottom, py);
        }
    }
    // Nothing was drawn, so there is nothing to cache or draw.
    if (left > right)
        return {};
    const QRect cut(QPoint(left, top), QPoint(right, bottom));
    QImage drawn = canvas.copy(cut);
    // A picture covering the whole cut is copied as it is; one with holes keeps its alpha.
    bool opaque = true;
    // The scan stops at the first pixel whose alpha is below 255.
    for (int py = 0; py < drawn.height() && opaque; ++py) {
        const uchar* line = drawn.constScanLine(py);
        for (int px = 0; px < drawn.width(); ++px)
            if (line[4 * px + 3] != 255) {
                opaque = false;
                break;
            }
    }
    if (opaque)
        drawn = drawn.convertToFormat(QImage::Format_RGB888);
    // The offset records where the cut sat on the canvas; Draw places the image there.
    drawn.setOffset(cut.topLeft());
    return drawn;
}

} // namespace

void KImage::Draw(QPainter& painter) {
    // An element with no picture bytes draws nothing.
    if (pictureToPrint.isEmpty())
        return;
    // On a bitmap drawn as it is (the page render's labels), the picture drawn once at its
    // place is kept, so a label costs a copy of the pixels it covers. A box of negative size
    // (drawn mirrored) is drawn afresh.
    QPaintDevice* device = painter.device();
    // The cached path runs only on a QImage device of at most 2^26 pixels (8192 by 8192, for
    // example). It also needs an identity transform, no clip, full opacity and source-over
    // blending. Under those conditions, copying the cut 1:1 gives the same pixels as drawing the
    // picture there.
    if (pictures && width > 0 && height > 0 && device && device->devType() == QInternal::Image &&
        int64_t{device->width()} * device->height() <= (int64_t{1} << 26) &&
        painter.worldTransform().isIdentity() && !painter.hasClipping() &&
        painter.opacity() == 1.0 &&
        painter.compositionMode() == QPainter::CompositionMode_SourceOver) {
        const QSize area(device->width(), device->height());
        const QPainter::RenderHints hints = painter.renderHints();
        // Everything that changes the rendering goes into the key: place, size, rotation, device
        // size and hints. Any change therefore selects a different cached bitmap.
        const int values[] = {x,         y, width, height, rotation, area.width(), area.height(),
                              int(hints)};
        QByteArray variant(1, 'D');
        variant.append(reinterpret_cast<const char*>(values), sizeof values);
        // The builder renders the decoded picture with DrawnAlone for this element and device.
        const QImage drawn = pictures->Derived(pictureToPrint, variant, [&](const QImage& picture) {
            return DrawnAlone(picture, *this, area, hints);
        });
        // A null result draws nothing, and there is no fallback to drawing afresh.
        if (!drawn.isNull())
            painter.drawImage(drawn.offset(), drawn);
        return;
    }
    // Other devices, transforms or settings decode the picture and draw it directly each time.
    const QImage picture = DecodedPicture(pictures, pictureToPrint);
    if (picture.isNull())
        return;
    DrawPicture(painter, picture, *this);
}

// ---- KPath ----

KPath::KPath(int dpi, RecordReader& r) : KElement(kTypePath) {
    printable = r.U8(0);
    // A path record keeps position and size at 4 to 16, rotation at 20, colours at 24 and 28, and
    // the point count at 32.
    const int32_t px = r.I32(4), py = r.I32(8), w = r.I32(12), h = r.I32(16);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    rotation = NormalizeRotation(r.I32(20));
    fillColor = r.I32(24);
    backgroundColor = r.I32(28);
    const int32_t count = r.I32(32);
    // A count below one leaves the path empty without failing the reader.
    if (count < 1)
        return; // the parser skips a path without points
    // Each point takes 12 bytes starting at offset 56, so 10 points need 176 bytes.
    if (!r.HasFixedPart(56 + 12ull * static_cast<uint64_t>(count))) {
        r.Fail();
        return;
    }
    points.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0, at = 56; i < static_cast<uint64_t>(count); ++i, at += 12)
        points.push_back(PathPoint{static_cast<uint8_t>(r.U8(at)), r.F32(at + 4), r.F32(at + 8)});
}

void KPath::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KPath::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KPath::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void KPath::Draw(QPainter& painter) {
    if (points.empty())
        return;
    // The path is built in its own coordinates and scaled into the element's box below.
    const QPainterPath path = BuildPainterPath(points);
    painter.save();
    // About its corner, as the designer turns it.
    if (rotation != 0)
        RotateAbout(painter, x, y, rotation);
    const QRectF bounds = path.boundingRect();
    // The bounds are truncated. With bounds 49.6 by 20 and a box of 100 by 40, the scale is 100/49
    // by 40/20. A bound under one dot skips the fill.
    const int bw = TruncateToInt(bounds.width()), bh = TruncateToInt(bounds.height());
    if (bw > 0 && bh > 0) {
        // The path's own origin, not the corner of its bounding box, lands at (x, y).
        painter.translate(x, y);
        painter.scale(static_cast<qreal>(width) / bw, static_cast<qreal>(height) / bh);
        // The path is only filled; it is never outlined.
        painter.fillPath(path, ColorRefToQColor(static_cast<ColorRef>(fillColor)));
    }
    painter.restore();
}

} // namespace vantrix
