/*
 * Encodes a label's elements as a PPLA command stream. Output goes into three buffers: `setup`
 * holds printer setup and downloaded PCX images, `settings` holds label settings, and `body` holds
 * one record per item. GetOutput joins them with the label-start bytes between. A caller runs
 * BeginLabel, then BeginRecord for each cell of a multi-label page, then the Encode methods, then
 * EndLabel and GetOutput. Positions are in tenths; rows count up from the page's bottom as
 * labelHeight minus the top. Items the printer cannot draw natively, or that cross the label's
 * edge, are rendered to PCX graphics and clipped to one label's area.
 */
#include "print/PPLAEncoder.h"

#include "barcode/Rounding.h"
#include "model/Encoding.h"
#include "print/GraphicClip.h"
#include "print/PictureCache.h"
#include "print/RasterOutput.h"
#include "print/TextGraphicCache.h"
#include "print/TurnedArea.h"

#include <QPoint>
#include <QSize>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace vantrix {

namespace {

// Control bytes that open commands: SOH before the label-start sequence, STX before each printer
// command.
constexpr char kSoh = 0x01;
constexpr char kStx = 0x02;
constexpr std::string_view kCrLf = "\r\n";

void Append(std::vector<char>& out, std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
}

template <typename... Args>
void AppendFormat(std::vector<char>& out, const char* format, Args... args) {
    // snprintf reports the untruncated length, so output longer than 159 characters is cut to what
    // the buffer holds. An encoding error (a negative result) appends nothing.
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0)
        out.insert(out.end(), buffer, buffer + std::min<size_t>(n, sizeof buffer - 1));
}

// STX, the command and CR LF.
void AppendStx(std::vector<char>& out, std::string_view command) {
    out.push_back(kStx);
    Append(out, command);
    Append(out, kCrLf);
}

bool FitsInt(int64_t value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

// Rotation digit of a native record: 1 for 0 degrees, 2 for 90, 3 for 180, 4 for 270.
char RotationDigit(int rotation) {
    // Folds negative angles into 0 to 359 first, so -90 becomes 270 and gives '4'. Angles that are
    // not right angles fall to '1'.
    switch (((rotation % 360) + 360) % 360) {
    case 90:
        return '2';
    case 180:
        return '3';
    case 270:
        return '4';
    default:
        return '1';
    }
}

// Identifier letter of a 1D symbology (lower case), or 0 when PPLA has no native record.
char BarcodeLetter(const QString& name, bool autoCheckDigit) {
    // The check-digit option changes the letter only for Code 39 and Interleaved 2 of 5.
    if (name == u"Code 39")
        return autoCheckDigit ? 'h' : 'a';
    if (name == u"Code 93")
        return 'o';
    if (name == u"Code 128" || name == u"Code 128 A" || name == u"Code 128 B" ||
        name == u"Code 128 C")
        return 'e';
    if (name == u"EAN 8")
        return 'g';
    if (name == u"EAN 13")
        return 'f';
    if (name == u"Interleaved 2 of 5")
        return autoCheckDigit ? 'j' : 'd';
    if (name == u"Plessey")
        return 'k';
    if (name == u"UPC A")
        return 'b';
    if (name == u"UPC E")
        return 'c';
    if (name == u"Codabar")
        return 'i';
    if (name == u"Postnet")
        return 'p';
    return 0;
}

int64_t Sum(const std::vector<int>& values) {
    int64_t sum = 0;
    for (int v : values)
        sum += v;
    return sum;
}

// Sum of `count` entries from `first`, counting only entries that exist.
int64_t SpanSum(const std::vector<int>& values, size_t first, int64_t count) {
    // For values {10, 20, 30}, first 2 and count 3, only 30 exists, so the sum is 30. A count of
    // zero or less gives 0.
    int64_t sum = 0;
    for (int64_t i = 0; i < count && first + static_cast<size_t>(i) < values.size(); ++i)
        sum += values[first + static_cast<size_t>(i)];
    return sum;
}

} // namespace

bool PPLAEncoder::IsRecordSafe(const QString& data) {
    // Records end at CR LF, and SOH and STX start commands. Any character below 0x20 in the data
    // could split or end a record, so such data is refused outright.
    for (QChar c : data)
        if (c.unicode() < 0x20)
            return false;
    return true;
}

void PPLAEncoder::BeginLabel(const KPaper& paper) {
    // Image names restart at IMG1 for each label.
    graphicCount = 0;
    dpi = paper.dpi;
    labelWidth = paper.labelWidthTenths;
    labelHeight = paper.labelHeightTenths;
    oneLabelWidth = paper.labelWidthTenths;
    oneLabelHeight = paper.labelHeightTenths;
    cellLeft = cellTop = 0;
    // On a page of several labels, the encoded page size covers every cell, gap and margin. Two
    // columns of 500 with a gap of 20 and margins of 10 and 10 give 2×500 + 20 + 10 + 10 = 1040.
    // `oneLabel*` keeps one label's size for clipping.
    severalLabels = paper.columns > 1 || paper.rows > 1;
    if (severalLabels) {
        const int64_t columns = std::max(paper.columns, 1);
        const int64_t rows = std::max(paper.rows, 1);
        cellStepX = int64_t{paper.labelWidthTenths} + paper.columnGapTenths;
        cellStepY = int64_t{paper.labelHeightTenths} + paper.rowGapTenths;
        pageLeft = paper.leftMarginTenths;
        pageTop = paper.topMarginTenths;
        const int64_t width = columns * paper.labelWidthTenths +
                              (columns - 1) * paper.columnGapTenths + paper.leftMarginTenths +
                              paper.rightMarginTenths;
        const int64_t height = rows * paper.labelHeightTenths + (rows - 1) * paper.rowGapTenths +
                               paper.topMarginTenths + paper.bottomMarginTenths;
        // The 64-bit sums are clamped so an oversized page cannot overflow the int fields.
        labelWidth = static_cast<int>(std::clamp<int64_t>(width, INT_MIN, INT_MAX));
        labelHeight = static_cast<int>(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
    }
    setup.clear();
    settings.clear();
    body.clear();
    AppendStx(setup, "m");
    AppendPrinterSetup(labelWidth, labelHeight);
    AppendFormat(settings, "H%02d\r\n", 8);
    AppendDeleteGraphics();
    AppendStx(setup, "qB");
}

void PPLAEncoder::BeginRecord(int64_t column, int64_t row) {
    if (!severalLabels)
        return;
    // Each cell's corner is the margin plus whole steps of label size plus gap. Column 2 with a
    // step of 520 and a left margin of 10 starts at 1050.
    cellLeft = pageLeft + column * cellStepX;
    cellTop = pageTop + row * cellStepY;
}

int64_t PPLAEncoder::TenthsFromDots(int64_t dots) const {
    // Without a dpi the value passes through unchanged. At 203 dpi, 100 dots become 100 × 254 /
    // 203 ≈ 125.1, which rounds to 125.
    if (dpi <= 0)
        return dots;
    return RoundHalfAwayFromZero(static_cast<double>(dots) * 254.0 / dpi);
}

void PPLAEncoder::AppendPrinterSetup(int width, int height) {
    AppendStx(setup, "KI70");
    AppendStx(setup, "V0");
    // Zero-padded to four digits, so a height of 750 writes M0750. A non-positive size leaves the
    // command out.
    if (height > 0) {
        setup.push_back(kStx);
        AppendFormat(setup, "M%04d\r\n", height);
    }
    if (width > 0) {
        setup.push_back(kStx);
        AppendFormat(setup, "KW%04d\r\n", width);
    }
}

void PPLAEncoder::AppendDeleteGraphics() {
    AppendStx(setup, "xAG*");
}

void PPLAEncoder::EndLabel() {
    // Always at least one copy, even if `copies` is zero or negative.
    AppendQuantity(std::max(copies, 1));
}

void PPLAEncoder::AppendQuantity(int n) {
    AppendFormat(settings, "D%d%d\r\n", 1, 1);
    AppendFormat(body, "^%02d\r\n", 1);
    // Twelve copies write Q0012.
    AppendFormat(body, "Q%04d\r\n", n);
    Append(body, "E\r\n");
}

void PPLAEncoder::GetOutput(std::vector<char>& out) {
    out.clear();
    // The extra 8 bytes are the separator added here: SOH (1), D CR LF (3), and STX L CR LF (4).
    out.reserve(setup.size() + settings.size() + body.size() + 8);
    out.insert(out.end(), setup.begin(), setup.end());
    out.push_back(kSoh);
    Append(out, "D\r\n");
    AppendStx(out, "L");
    out.insert(out.end(), settings.begin(), settings.end());
    out.insert(out.end(), body.begin(), body.end());
}

bool PPLAEncoder::InsideLabel(int64_t column, int64_t row, int64_t width, int64_t height) const {
    // When one label's size is unknown, every item counts as inside and nothing is clipped.
    if (oneLabelWidth <= 0 || oneLabelHeight <= 0)
        return true;
    // Rows count from the bottom of the page; the label's top is the page's top here.
    const int64_t top = int64_t{labelHeight} - row - height;
    return column >= 0 && top >= 0 && column + width <= oneLabelWidth &&
           top + height <= oneLabelHeight;
}

bool PPLAEncoder::PlaceRecord(const Rect& box, int rotation, int64_t& column, int64_t& row) const {
    // The page render turns the box clockwise about its top-left corner; the printer turns a
    // record clockwise about its place, the record's lower-left corner. So the record goes where
    // the box's lower-left corner turns to.
    const QPoint pivot(box.left, box.top);
    const QPoint corner = TurnedPoint(pivot, QPoint(0, box.Height()), rotation);
    // The column and row are set even when the turned box falls outside, in which case the caller
    // draws a bitmap instead.
    column = corner.x();
    row = int64_t{labelHeight} - corner.y();
    const Rect covered =
        TurnedArea(QRectF(box.left, box.top, box.Width(), box.Height()), QPointF(pivot), rotation);
    // The turned area's bottom is converted to a bottom-based row so InsideLabel can test the
    // whole covered region.
    return InsideLabel(covered.left, int64_t{labelHeight} - covered.bottom, covered.Width(),
                       covered.Height());
}

void PPLAEncoder::AppendFilledBar(int64_t column, int64_t row, int64_t width, int64_t height) {
    // Works in top-based edges so the cut against one label's rectangle is direct. A bar at column
    // -20 and width 100 becomes column 0 and width 80. A bar cut away entirely writes nothing.
    int64_t top = int64_t{labelHeight} - row - height;
    int64_t right = column + width, bottom = top + height;
    if (oneLabelWidth > 0 && oneLabelHeight > 0) {
        column = std::max<int64_t>(column, 0);
        top = std::max<int64_t>(top, 0);
        right = std::min<int64_t>(right, oneLabelWidth);
        bottom = std::min<int64_t>(bottom, oneLabelHeight);
    }
    if (right <= column || bottom <= top)
        return;
    Append(body, "A2\r\n");
    AppendFormat(body, "1X11000%04lld%04lldl%04lld%04lld\r\n",
                 static_cast<long long>(Row(int64_t{labelHeight} - bottom)),
                 static_cast<long long>(Column(column)), static_cast<long long>(right - column),
                 static_cast<long long>(bottom - top));
    Append(body, "A1\r\n");
}

void PPLAEncoder::PlaceCodeBitmap(int64_t left, int64_t top, QImage bitmap, int rotation) {
    if (bitmap.isNull())
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!BitmapToPcx(std::make_unique<QImage>(std::move(bitmap)), rotation, pcx, &offset, &size))
        return;
    // Offsets and the height come back in dots and are converted to tenths. The pixel density is
    // dpi / 254, about 0.799 at 203 dpi, or 1 without a dpi.
    PlaceGraphic(left, top, pcx, static_cast<int>(TenthsFromDots(offset.x())),
                 static_cast<int>(TenthsFromDots(offset.y())),
                 static_cast<int>(TenthsFromDots(size.height())), dpi > 0 ? dpi / 254.0 : 1.0);
}

void PPLAEncoder::PutImage(int64_t column, int64_t row, const std::vector<char>& whole,
                           double pixelsPerTenth) {
    std::vector<char> cut;
    const std::vector<char>* image = &whole;
    if (oneLabelWidth > 0 && oneLabelHeight > 0 && whole.size() >= 12) {
        const auto* h = reinterpret_cast<const uint8_t*>(whole.data());
        // Bytes 6 to 7 and 10 to 11 of a PCX header are the little-endian minimum and maximum y. A
        // range of 0 to 159 is 160 pixels, or about 200 tenths at 0.799 pixels per tenth.
        const int pixelsHigh = (h[10] | h[11] << 8) - (h[6] | h[7] << 8) + 1;
        const auto height = static_cast<int64_t>(std::llround(pixelsHigh / pixelsPerTenth));
        const int64_t top = int64_t{labelHeight} - row - height;
        // Positions beyond the int range skip the clip and send the image whole.
        if (FitsInt(column) && FitsInt(top)) {
            QPoint origin(static_cast<int>(column), static_cast<int>(top));
            switch (ClipPcxImage(whole, origin, Rect{0, 0, oneLabelWidth, oneLabelHeight}, cut,
                                 pixelsPerTenth)) {
            case ClipResult::Outside:
                return;
            // The cut image gets a new corner: its top-left comes from the clip, and its row is
            // recomputed from the cut image's own height.
            case ClipResult::Clipped: {
                image = &cut;
                const auto* c = reinterpret_cast<const uint8_t*>(cut.data());
                const int cutHigh = (c[10] | c[11] << 8) - (c[6] | c[7] << 8) + 1;
                column = origin.x();
                row = int64_t{labelHeight} - origin.y() -
                      static_cast<int64_t>(std::llround(cutHigh / pixelsPerTenth));
                break;
            }
            // When clipping fails, an image that starts left of or below the page is dropped, and
            // any other is sent whole.
            case ClipResult::Failed:
                if (column < 0 || row < 0)
                    return;
                break;
            case ClipResult::Unchanged:
                break;
            }
        }
    }
    const std::vector<char>& pcx = *image;
    // Each image is downloaded into `setup` under a fresh name and referenced by that name from
    // its body record. The numbering restarts with each label.
    ++graphicCount;
    char name[50];
    std::snprintf(name, sizeof name, "IMG%d", graphicCount);
    setup.push_back(kStx);
    Append(setup, "IAP");
    Append(setup, name);
    setup.push_back('\r');
    setup.insert(setup.end(), pcx.begin(), pcx.end());
    AppendFormat(body, "1Y11000%04lld%04lld%s\r\n", static_cast<long long>(Row(row)),
                 static_cast<long long>(Column(column)), name);
}

void PPLAEncoder::PlaceGraphic(int64_t left, int64_t top, const std::vector<char>& pcx, int offsetX,
                               int offsetY, int graphicHeight, double pixelsPerTenth) {
    // Converts a top-based corner plus the graphic's offset and height into the bottom-based row
    // of its lower edge. With labelHeight 800, top 100, offset 0 and height 50, the row is 650.
    PutImage(left + offsetX, int64_t{labelHeight} - top - graphicHeight - offsetY, pcx,
             pixelsPerTenth);
}

void PPLAEncoder::EncodeLine(KLine* element) {
    if (!element)
        return;
    const int64_t x1 = element->x1Tenths, y1 = element->y1Tenths;
    const int64_t x2 = element->x2Tenths, y2 = element->y2Tenths;
    const int t = element->penWidthTenths;
    const int dash = element->dashStyle;
    const int64_t h = labelHeight;
    // Axis-aligned lines become native records placed at their lower or left end. A zero-length
    // line matches neither case and falls through to the slanted path.
    if (x1 == x2 && y1 != y2) {
        EncodeVerticalLine(x1, h - std::max(y1, y2), std::abs(y1 - y2), t, dash);
        return;
    }
    if (y1 == y2 && x1 != x2) {
        EncodeHorizontalLine(std::min(x1, x2), h - y1, std::abs(x1 - x2), t, dash);
        return;
    }
    // Slanted: drawn in a box of the line's extent in dots.
    const int64_t boxWidth = std::abs(int64_t{element->x1} - element->x2);
    const int64_t boxHeight = std::abs(int64_t{element->y1} - element->y2);
    const int64_t minX = std::min(x1, x2), minY = std::min(y1, y2);
    if (!FitsInt(boxWidth) || !FitsInt(boxHeight) || !FitsInt(x1 - minX) || !FitsInt(x2 - minX) ||
        !FitsInt(y1 - minY) || !FitsInt(y2 - minY))
        return;
    const std::vector<QPoint> points{
        QPoint(static_cast<int>(x1 - minX), static_cast<int>(y1 - minY)),
        QPoint(static_cast<int>(x2 - minX), static_cast<int>(y2 - minY))};
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (!PolylineToPcx(static_cast<int>(boxWidth), static_cast<int>(boxHeight), t, -1, dash, points,
                       0, pcx, &offset, nullptr))
        return;
    // Placed at the left edge and the bottom-based row of the line's lower end.
    PutImage(minX, h - std::max(y1, y2), pcx);
}

void PPLAEncoder::EncodeHorizontalLine(int64_t column, int64_t row, int64_t length, int thickness,
                                       int dashStyle) {
    EncodeStraightLine(column, row, length, thickness, dashStyle, true);
}

void PPLAEncoder::EncodeVerticalLine(int64_t column, int64_t row, int64_t length, int thickness,
                                     int dashStyle) {
    EncodeStraightLine(column, row, length, thickness, dashStyle, false);
}

void PPLAEncoder::EncodeStraightLine(int64_t column, int64_t row, int64_t length, int thickness,
                                     int dashStyle, bool horizontal) {
    // Only a line crossing the label's edge is moved. A horizontal line that crosses at the top or
    // bottom drops by the thickness rounded up, so 5 moves it by 3. A vertical line that crosses
    // at the sides shifts left by half, rounded down, so 5 moves it by 2. Solid lines then go
    // through the clipping bar path.
    const int64_t width = horizontal ? length : thickness;
    const int64_t height = horizontal ? thickness : length;
    // The printer's line runs up (or right) from its place; one crossing the label's edge is
    // centred on its line as the page render draws it, and cut there.
    if (!InsideLabel(column, row, width, height)) {
        const int64_t top = int64_t{labelHeight} - row - height;
        if (horizontal && (top < 0 || top + thickness > oneLabelHeight))
            row -= thickness - thickness / 2;
        else if (!horizontal && (column < 0 || column + thickness > oneLabelWidth))
            column -= thickness / 2;
        if (dashStyle == 0) {
            AppendFilledBar(column, row, width, height);
            return;
        }
    }
    // A solid line inside the label is written directly as a line record.
    if (dashStyle == 0) {
        Append(body, "A2\r\n");
        AppendFormat(body, "1X11000%04lld%04lldl%04lld%04lld\r\n", static_cast<long long>(Row(row)),
                     static_cast<long long>(Column(column)), static_cast<long long>(width),
                     static_cast<long long>(height));
        Append(body, "A1\r\n");
        return;
    }
    // Dashed lines are drawn as a PCX graphic, which PutImage clips. The length must fit an int
    // for the polyline.
    if (!FitsInt(length))
        return;
    const int len = static_cast<int>(length);
    const QPoint end = horizontal ? QPoint(len, 0) : QPoint(0, len);
    std::vector<char> pcx;
    QPoint offset(0, 0);
    if (PolylineToPcx(static_cast<int>(width), static_cast<int>(height), thickness, -1, dashStyle,
                      {QPoint(0, 0), end}, 0, pcx, &offset, nullptr))
        PutImage(column, row, pcx);
}

void PPLAEncoder::EncodeBox(KBox* element) {
    if (!element)
        return;
    // Rounded or rotated boxes have no native record and are drawn as a graphic placed from the
    // box's original bounds.
    if (element->cornerRadiusTenths > 0 || element->rotation != 0) {
        std::vector<char> pcx;
        QPoint offset(0, 0);
        QSize size;
        if (!RoundRectToPcx(element->widthTenths, element->heightTenths,
                            element->cornerRadiusTenths, element->penWidthTenths,
                            element->dashStyle, element->fillColor, element->rotation, pcx, &offset,
                            &size))
            return;
        Rect bounds;
        element->GetOriginalBounds(bounds);
        PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
        return;
    }
    const int64_t column = element->xTenths;
    const int64_t row = int64_t{labelHeight} - element->yTenths - element->heightTenths;
    const int w = element->widthTenths, h = element->heightTenths, t = element->penWidthTenths;
    if (!InsideLabel(column, row, w, h)) {
        // Past the label's edge: the four sides as bars, each cut at the edge.
        if (w <= 2 * t || h <= 2 * t) {
            AppendFilledBar(column, row, w, h);
            return;
        }
        AppendFilledBar(column, row + h - t, w, t);
        AppendFilledBar(column, row, w, t);
        AppendFilledBar(column, row + t, t, h - 2 * t);
        AppendFilledBar(column + w - t, row + t, t, h - 2 * t);
        return;
    }
    AppendBox(column, row, w, h, t);
}

void PPLAEncoder::AppendBox(int64_t column, int64_t row, int width, int height, int thickness) {
    // The thickness is written twice, once for the horizontal sides and once for the vertical
    // sides, which are kept equal.
    AppendFormat(body, "1X11000%04lld%04lldb%04d%04d%04d%04d\r\n", static_cast<long long>(Row(row)),
                 static_cast<long long>(Column(column)), width, height, thickness, thickness);
    Append(body, "A1\r\n");
}

void PPLAEncoder::EncodeEllipse(KEllipse* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!EllipseToPcx(element->widthTenths, element->heightTenths, element->penWidthTenths,
                      element->dashStyle, element->fillColor, element->rotation, pcx, &offset,
                      &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodeDiamond(KDiamond* element) {
    if (!element)
        return;
    const int w = element->widthTenths, h = element->heightTenths;
    // The points are side midpoints, rounded half away from zero, so a width of 101 gives a middle
    // of 51. The outline closes back on its first point.
    const int hw = RoundHalfAwayFromZero(w * 0.5), hh = RoundHalfAwayFromZero(h * 0.5);
    const std::vector<QPoint> outline{QPoint(0, hh), QPoint(hw, 0), QPoint(w, hh), QPoint(hw, h),
                                      QPoint(0, hh)};
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!PolylineToPcx(w, h, element->penWidthTenths, element->fillColor, element->dashStyle,
                       outline, element->rotation, pcx, &offset, &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodeText(KLabel* element) {
    if (!element)
        return;
    // Drawn at one pixel per tenth of a millimetre: the font height goes in tenths too.
    LogFontW font = element->font;
    // The text is rendered at one pixel per tenth, so the font height is swapped for its tenths
    // value. The element's own font is left as is.
    font.lfHeight = element->fontHeightTenths;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    TextGraphicShape shape{element->text,        font,
                           element->widthTenths, element->heightTenths,
                           element->hAlign,      element->vAlign,
                           element->autoSize,    element->singleLine,
                           element->inverse,     element->areaInverse,
                           element->rotation,    element->design};
    // One pixel per tenth of a millimetre.
    shape.design.devicePerUnit = 0.1;
    if (!TextShapeToPcx(textGraphics, shape, pcx, &offset, &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodeImage(KImage* element) {
    if (!element || element->pictureToPrint.isEmpty())
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!BitmapToPcx(ScaledPicture(element->pictures, element->pictureToPrint, element->widthTenths,
                                   element->heightTenths),
                     element->rotation, pcx, &offset, &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodePath(KPath* element) {
    if (!element)
        return;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!PathToPcx(element->widthTenths, element->heightTenths, element->points, element->rotation,
                   pcx, &offset, &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodeWordArt(KWordArt* element) {
    if (!element)
        return;
    // Laid out in tenths, box and font height alike.
    LogFontW font = element->font;
    // The font height is swapped for tenths so it matches the tenths box handed to WordArtToPcx.
    font.lfHeight = element->fontHeightTenths;
    std::vector<char> pcx;
    QPoint offset(0, 0);
    QSize size;
    if (!WordArtToPcx(element->text, font, element->widthTenths, element->heightTenths,
                      element->warpStyle, element->arcAngle, element->outlineWidthTenths,
                      element->hollow, element->rotation, pcx, &offset, &size))
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    PlaceGraphic(bounds.left, bounds.top, pcx, offset.x(), offset.y(), size.height());
}

void PPLAEncoder::EncodeTable(KTable* element) {
    if (!element)
        return;
    // A rotated table is drawn in dots and placed in tenths. The drawn area's offset from the
    // table's dot origin is converted to tenths, so an area 10 dots to the left at 203 dpi shifts
    // by -13 (-12.5 rounded away from zero). The bitmap passes rotation 0 because it is already
    // turned.
    if (element->rotation != 0) {
        // Drawn in dots as the page render draws it, placed in tenths from the table's point.
        const Rect area = element->DrawnArea();
        if (RasterBitmap drawn = DrawElementArea(*element, area))
            PlaceCodeBitmap(element->xTenths + TenthsFromDots(int64_t{area.left} - element->x),
                            element->yTenths + TenthsFromDots(int64_t{area.top} - element->y),
                            std::move(*drawn), 0);
        return;
    }
    const std::vector<int>& cw = element->columnWidthsTenths;
    const std::vector<int>& rh = element->rowHeightsTenths;
    const int64_t x = element->xTenths, y = element->yTenths;
    const int t = element->penWidthTenths;
    const int dash = element->dashStyle;
    const int64_t totalWidth = Sum(cw), totalHeight = Sum(rh);
    // The outer bottom and left lines are drawn from the table's bottom-left, each lengthened by
    // the pen width so the corner is covered.
    const int64_t bottom = int64_t{labelHeight} - y - totalHeight;
    EncodeHorizontalLine(x, bottom, totalWidth + t, t, dash);
    EncodeVerticalLine(x, bottom, totalHeight + t, t, dash);

    // Loops stop at whichever is smaller, the declared count or the stored sizes. The cell index
    // still strides by the declared column count.
    const size_t rows = std::min<size_t>(std::max(element->rows, 0), rh.size());
    const size_t columns = std::min<size_t>(std::max(element->columns, 0), cw.size());
    const size_t stride = static_cast<size_t>(std::max(element->columns, 0));
    // f is the bottom-based row of the current table row's top. It starts at the table's top and
    // drops by each row's height: with labelHeight 800, y 100 and rows of 50, it is 700 and then
    // 650.
    int64_t f = int64_t{labelHeight} - y;
    for (size_t k = 0; k < rows; ++k) {
        int64_t cx = x;
        for (size_t l = 0; l < columns; ++l) {
            const size_t index = k * stride + l;
            // Hidden cells are skipped. A visible cell draws its top edge across its span and its
            // right edge down its span, so spanned cells keep no inner lines.
            if (index < element->cells.size() && !element->cells[index].hidden) {
                const KTableCell& cell = element->cells[index];
                const int64_t cellWidth = SpanSum(cw, l, cell.columnSpan);
                const int64_t cellHeight = SpanSum(rh, k, cell.rowSpan);
                EncodeHorizontalLine(cx, f, cellWidth + t, t, dash);
                EncodeVerticalLine(cx + cellWidth, f - cellHeight, cellHeight + t, t, dash);
            }
            cx += cw[l];
        }
        f -= rh[k];
    }
}

void PPLAEncoder::EncodeBarcode(KBarcode* element) {
    if (!element)
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    // Graphic output and angles other than right angles go as a rendered bitmap, which PutImage
    // clips.
    if (element->printAsGraphic || element->rotation % 90 != 0) {
        PlaceCodeBitmap(element->xTenths, bounds.top, element->CreateBitmap(), element->rotation);
        return;
    }
    char letter = BarcodeLetter(element->symbology, element->autoCheckDigit);
    if (letter == 0)
        return;
    // An upper-case letter prints the human-readable text; 'e' becomes 'E'.
    if (element->showText)
        letter = static_cast<char>(letter - 'a' + 'A');
    // A code past the label's edge cannot be cut as a record: it goes as its bitmap, cut.
    int64_t column = 0, row = 0;
    if (!PlaceRecord(bounds, element->rotation, column, row)) {
        PlaceCodeBitmap(element->xTenths, bounds.top, element->CreateBitmap(), element->rotation);
        return;
    }
    AppendBarcodeRecord(column, row, element->rotation, letter, element->moduleWidth,
                        element->barHeightTenths, element->content);
}

void PPLAEncoder::AppendBarcodeRecord(int64_t column, int64_t row, int rotation, char identifier,
                                      int narrow, int height, const QString& data) {
    if (!IsRecordSafe(data))
        return;
    char narrowChar = '1';
    // Narrow widths 0 to 9 are written as digits and 10 to 24 as 'A' to 'O'; 12 writes 'C'.
    // Anything else falls back to '1'.
    if (narrow >= 0 && narrow <= 9)
        narrowChar = static_cast<char>('0' + narrow);
    else if (narrow >= 10 && narrow <= 24)
        narrowChar = static_cast<char>('A' + narrow - 10);
    // Rotation 0, letter 'e', narrow width 2, height 100, row 50 and column 30 give 1e02100
    // followed by 0050 and 0030, then the data as UTF-8.
    AppendFormat(body, "%c%c0%c%03d%04lld%04lld", RotationDigit(rotation), identifier, narrowChar,
                 height, static_cast<long long>(Row(row)), static_cast<long long>(Column(column)));
    Append(body, WideStringToUtf8(data));
    Append(body, kCrLf);
}

void PPLAEncoder::EncodeBarcode2D(KBarcode2D* element) {
    if (!element)
        return;
    Rect bounds;
    element->GetOriginalBounds(bounds);
    if (element->printAsGraphic || element->rotation % 90 != 0) {
        PlaceCodeBitmap(element->xTenths, bounds.top, element->CreateBitmap(), element->rotation);
        return;
    }
    // Only QR Code has a native record. Any other 2D symbology that is not printed as a graphic
    // writes nothing.
    if (element->symbology != u"QR Code")
        return;
    int64_t column = 0, row = 0;
    if (!PlaceRecord(bounds, element->rotation, column, row)) {
        PlaceCodeBitmap(element->xTenths, bounds.top, element->CreateBitmap(), element->rotation);
        return;
    }
    AppendQrRecord(column, row, element->rotation, element->moduleWidth, element->content);
}

void PPLAEncoder::AppendQrRecord(int64_t column, int64_t row, int rotation, int module,
                                 const QString& data) {
    if (!IsRecordSafe(data))
        return;
    char magnification = '1';
    // Module sizes 1 to 9 are written as digits and 10 to 25 as 'A' to 'P'. Zero or anything
    // larger falls back to '1'.
    if (module >= 1 && module <= 9)
        magnification = static_cast<char>('0' + module);
    else if (module >= 10 && module <= 25)
        magnification = static_cast<char>('A' + module - 10);
    // The magnification character is written twice, followed by the module size padded to three
    // digits and then the bottom-based row and the column.
    AppendFormat(body, "%cW1d%c%c%03d%04lld%04lld", RotationDigit(rotation), magnification,
                 magnification, module, static_cast<long long>(Row(row)),
                 static_cast<long long>(Column(column)));
    Append(body, WideStringToUtf8(data));
    Append(body, kCrLf);
}

} // namespace vantrix
