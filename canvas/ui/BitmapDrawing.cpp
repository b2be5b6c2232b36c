/*
 * Loads numbered bitmap resources and draws them unsmoothed, either at natural size, stretched, or
 * as a nine-grid, and turns a GDI-style font record into a pixel-sized Qt font. The id-based
 * helpers load the resource on every call and hand the image to the QImage overloads, which do the
 * drawing. A resource that fails to load gives a null image, and nothing is drawn. The nine-grid
 * drawing cuts the image along the centre rectangle and skips empty corner and edge pieces.
 */
#include "canvas/ui/BitmapDrawing.h"

#include "barcode/FontResolver.h"
#include "resources/ArtResources.h"

#include <QFontMetricsF>
#include <QPainter>

namespace vantrix {

namespace {

// The bitmap used only by the three-argument DrawImageNineGrid.
constexpr unsigned kThumbBitmap = 12504;

// Converts edge coordinates (left, top, right, bottom) to Qt's origin-plus-size form.
QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// Source piece to destination piece, unsmoothed; empty pieces are skipped.
void drawPiece(QPainter& g, const Rect& dest, const Rect& source, const QImage& image) {
    // Zero-width pieces arise when the centre touches the image edge, for example cl == 0 or cr ==
    // W.
    if (source.IsEmpty() || dest.IsEmpty())
        return;
    g.drawImage(toQRect(dest), image, toQRect(source));
}

} // namespace

// The path is built by BitmapResourcePath, and QImage yields a null image when nothing is found
// there.
QImage LoadBitmapResource(unsigned bitmapId) {
    return QImage(BitmapResourcePath(bitmapId));
}

// The face name is mapped through ResolveDrawnFace before use. A weight of 0 means regular (400),
// and any other weight is clamped into 1..1000 before it is cast to QFont::Weight.
QFont MakeUIFont(const LogFontW& lf) {
    QFont font(ResolveDrawnFace(QString::fromStdU16String(lf.faceName())).family);
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp<int>(lf.lfWeight ? lf.lfWeight : 400, 1, 1000)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // Example: -16 gives 16 px, and 0 gives 12 px. For 20, with a face whose ascent plus descent
    // at 100 px is 115, the result is 20 * 100 / 115 + 0.5 = 17.89, truncated to 17 px.
    int pixels = lf.lfHeight;
    if (pixels < 0) {
        pixels = -pixels;
    } else if (pixels > 0) {
        // A cell height: scale the character height by the face's em to cell ratio.
        font.setPixelSize(100);
        // Measures the face at a 100 px size so the cell-to-em ratio can be read off; the final
        // size overwrites this one below.
        const QFontMetricsF m(font);
        const double cell = m.ascent() + m.descent();
        if (cell > 0)
            pixels = std::max(1, static_cast<int>(pixels * 100.0 / cell + 0.5));
    } else {
        pixels = 12;
    }
    font.setPixelSize(std::max(1, pixels));
    return font;
}

void DrawBitmap(QPainter* dc, const Rect& dest, unsigned bitmapId) {
    const QImage image = LoadBitmapResource(bitmapId);
    if (image.isNull())
        return;
    // Drawn at natural size with no clipping to dest, so a bitmap larger than dest spills past its
    // right and bottom edges.
    dc->drawImage(QPoint(dest.left, dest.top), image);
}

void DrawBitmapStretched(QPainter* dc, const Rect& dest, unsigned bitmapId) {
    const QImage image = LoadBitmapResource(bitmapId);
    if (!image.isNull())
        DrawImageStretched(*dc, dest, image);
}

void DrawBitmapNineGrid(QPainter* dc, const Rect& dest, const Rect& center, unsigned bitmapId) {
    const QImage image = LoadBitmapResource(bitmapId);
    if (!image.isNull())
        DrawImageNineGrid(*dc, dest, center, image);
}

void DrawImageStretched(QPainter& g, const Rect& dest, unsigned bitmapId) {
    const QImage image = LoadBitmapResource(bitmapId);
    if (!image.isNull())
        DrawImageStretched(g, dest, image);
}

void DrawImageNineGrid(QPainter& g, const Rect& dest, const Rect& center) {
    const QImage image = LoadBitmapResource(kThumbBitmap);
    if (!image.isNull())
        DrawImageNineGrid(g, dest, center, image);
}

void DrawImageStretched(QPainter& g, const Rect& dest, const QImage& image) {
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, false);
    g.drawImage(toQRect(dest), image, image.rect());
    g.restore();
}

void DrawImageNineGrid(QPainter& g, const Rect& dest, const Rect& center, const QImage& image) {
    // An empty centre stretches the whole image instead.
    if (center.IsEmpty()) {
        DrawImageStretched(g, dest, image);
        return;
    }
    const int W = image.width(), H = image.height();
    const int cl = center.left, ct = center.top, cr = center.right, cb = center.bottom;
    // Example: a 30 x 30 image with centre {10,10,20,20} into dest {0,0,100,50} gives innerLeft
    // 10, innerRight 90, innerTop 10 and innerBottom 40. The corners stay 10 x 10 and the source
    // centre (10 x 10) fills 80 x 30.
    const int innerLeft = dest.left + cl, innerRight = dest.right - (W - cr);
    const int innerTop = dest.top + ct, innerBottom = dest.bottom - (H - cb);
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Corners at their own size.
    drawPiece(g, {dest.left, dest.top, innerLeft, innerTop}, {0, 0, cl, ct}, image);
    drawPiece(g, {innerRight, dest.top, dest.right, innerTop}, {cr, 0, W, ct}, image);
    drawPiece(g, {dest.left, innerBottom, innerLeft, dest.bottom}, {0, cb, cl, H}, image);
    drawPiece(g, {innerRight, innerBottom, dest.right, dest.bottom}, {cr, cb, W, H}, image);
    // Edges stretched along their length.
    drawPiece(g, {innerLeft, dest.top, innerRight, innerTop}, {cl, 0, cr, ct}, image);
    drawPiece(g, {dest.left, innerTop, innerLeft, innerBottom}, {0, ct, cl, cb}, image);
    drawPiece(g, {innerRight, innerTop, dest.right, innerBottom}, {cr, ct, W, cb}, image);
    drawPiece(g, {innerLeft, innerBottom, innerRight, dest.bottom}, {cl, cb, cr, H}, image);
    // The centre is always drawn.
    g.drawImage(QRect(innerLeft, innerTop, innerRight - innerLeft, innerBottom - innerTop), image,
                QRect(cl, ct, cr - cl, cb - ct));
    g.restore();
}

} // namespace vantrix
