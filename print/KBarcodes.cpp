/*
 * Loads linear and 2D barcode elements from fixed-offset records and draws them. Each constructor
 * reads lengths in hundredths of a millimetre and keeps them twice: as tenths for the original
 * bounds, and as dots at the given DPI for placement. Module sizes are the exception: they are
 * copied as read, without DotsFromHmm. content starts as a copy of designedContent. Draw renders
 * CreateBitmap's result through DrawCodeBitmap at (x, y), rotated about that corner.
 * KBarcode::DrawnArea picks the same size the same way, so the two must change together.
 */
#include "print/KDrawing.h"
#include "print/KElement.h"
#include "print/TurnedArea.h"
#include "print/ZLFRecord.h"

#include <QPainter>

namespace vantrix {

namespace {

// Unsigned addition wraps modulo 2^32 instead of overflowing, so INT_MAX plus 1 gives INT_MIN and
// Offset(-dx, -dy) restores the position.
int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Draws a barcode bitmap at (x, y): at (width, height) with a fixed size, else at its own size.
void DrawCodeBitmap(QPainter& painter, const QImage& bitmap, int x, int y, int width, int height,
                    bool fixedSize, int rotation) {
    // A null bitmap, which CreateBitmap returns when the content cannot be drawn, draws nothing.
    if (bitmap.isNull())
        return;
    painter.save();
    // Rotation is normalised to 0..359, so this test means any rotation other than zero; the turn
    // is about the element's corner.
    if (rotation >= 1)
        RotateAbout(painter, x, y, rotation);
    // With a fixed size the bitmap is stretched into the element's box; otherwise it is drawn one
    // pixel per dot.
    const QSizeF size = fixedSize ? QSizeF(width, height) : QSizeF(bitmap.size());
    painter.drawImage(QRectF(QPointF(x, y), size), bitmap);
    painter.restore();
}

} // namespace

// ---- KBarcode ----

KBarcode::KBarcode(int dpi, RecordReader& r) : KElement(kTypeBarcode) {
    printable = r.U8(0);
    showText = r.Flag(2);
    textAbove = r.Flag(3);
    autoCheckDigit = r.Flag(4);
    includeCheckDigit = r.Flag(5);
    printAsGraphic = r.Flag(6);
    customFont = r.Flag(7);
    // The linear record keeps position, box, module width and bar height at offsets 8 to 28, and
    // rotation at 32.
    const int32_t px = r.I32(8), py = r.I32(12), w = r.I32(16), h = r.I32(20), mw = r.I32(24),
                  bh = r.I32(28);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    moduleWidthTenths = TenthsFromHmm(mw);
    barHeightTenths = TenthsFromHmm(bh);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    // Unlike barHeight, the module width is kept as read from the record and not converted with
    // the DPI.
    moduleWidth = mw;
    barHeight = DotsFromHmm(dpi, bh);
    rotation = NormalizeRotation(r.I32(32));
    textAlign = r.I32(36);
    wideRatio = r.F32(40);
    textFont = r.Font(44);
    symbology = r.FixedText(136, 50);
    dataKey = r.FixedText(186, 50);
    keyword = r.Flag(241);
    fixedSize = r.Flag(242);
    // The content's length is read from offset 236; its text starts at 260.
    designedContent = r.Text(260, r.I32(236));
    // Until something replaces it, the content to print is the designed content.
    content = designedContent;
}

void KBarcode::GetBounds(Rect& out) const {
    // The right and bottom edges use wrapping addition, matching Offset, so an extreme position
    // gives a wrapped edge rather than undefined overflow.
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KBarcode::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KBarcode::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

Rect KBarcode::DrawnArea(const QImage& bitmap) const {
    // Mirrors DrawCodeBitmap's choice of size. The one difference is that a null bitmap falls back
    // to the element's box, even though nothing would be drawn.
    const QSizeF size =
        fixedSize || bitmap.isNull() ? QSizeF(width, height) : QSizeF(bitmap.size());
    // The area is turned about (x, y), the same point DrawCodeBitmap rotates about.
    return TurnedArea(QRectF(QPointF(x, y), size), QPointF(x, y), rotation);
}

void KBarcode::Draw(QPainter& painter) {
    // The bitmap is rebuilt from the current content on every draw.
    DrawCodeBitmap(painter, CreateBitmap(), x, y, width, height, fixedSize, rotation);
}

// ---- KBarcode2D ----

KBarcode2D::KBarcode2D(int dpi, RecordReader& r) : KElement(kTypeBarcode2D) {
    printable = r.U8(0);
    // The 2D record uses its own layout: rotation sits at offset 20, between the box and the
    // module sizes at 24 and 28.
    formatString = r.Flag(1);
    printAsGraphic = r.Flag(2);
    qrAutoExtent = r.Flag(3);
    const int32_t px = r.I32(4), py = r.I32(8), w = r.I32(12), h = r.I32(16), mw = r.I32(24),
                  mh = r.I32(28);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    moduleWidthTenths = TenthsFromHmm(mw);
    moduleHeightTenths = TenthsFromHmm(mh);
    keyword = r.Flag(153);
    fixedSize = r.Flag(154);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    rotation = NormalizeRotation(r.I32(20));
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    // Both module sizes are kept as read, with no DPI conversion, just as in the linear barcode.
    moduleWidth = mw;
    moduleHeight = mh;
    qrErrorLevel = r.I32(32);
    qrVersion = r.I32(36);
    qrMask = r.I32(40);
    symbology = r.FixedText(44, 50);
    dataKey = r.FixedText(94, 50);
    // The content's length is read from offset 144; its text starts at 172.
    designedContent = r.Text(172, r.I32(144));
    content = designedContent;
}

void KBarcode2D::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KBarcode2D::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KBarcode2D::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void KBarcode2D::Draw(QPainter& painter) {
    DrawCodeBitmap(painter, CreateBitmap(), x, y, width, height, fixedSize, rotation);
}

} // namespace vantrix
