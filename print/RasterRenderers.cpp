#include "print/RasterRenderers.h"

#include "barcode/Rounding.h"
#include "print/KDrawing.h"
#include "print/KElement.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <cmath>

namespace vantrix {

namespace {

// Whole-number bounds: each of x, y, width and height rounded.
QRect IntegerBounds(const QRectF& r) {
    auto round = [](qreal v) { return TruncateToInt(std::floor(v + 0.5)); };
    return QRect(round(r.x()), round(r.y()), round(r.width()), round(r.height()));
}

// Bounds of the path as drawn with `pen` (dashes aside, so that gaps never shrink them).
QRectF StrokedBounds(const QPainterPath& path, const QPen& pen) {
    QPainterPathStroker stroker;
    stroker.setWidth(pen.widthF());
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    return stroker.createStroke(path).boundingRect().united(path.boundingRect());
}

// Draws `path` (moved so that its drawn bounds start at the origin) scaled to fill the bitmap.
RasterBitmap RenderShape(QPainterPath path, const QRectF& bounds, int width, int height,
                         const QPen& pen, int fill) {
    if (bounds.topLeft() != QPointF(0, 0))
        path.translate(-bounds.topLeft());
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    painter.scale(static_cast<float>(width) / static_cast<float>(bounds.width()),
                  static_cast<float>(height) / static_cast<float>(bounds.height()));
    if (fill >= 0)
        painter.fillPath(path, Qt::black);
    painter.strokePath(path, pen);
    painter.end();
    return bitmap;
}

} // namespace

std::vector<qreal> DashPatternForStyle(int dashStyle, qreal w) {
    switch (dashStyle) {
    case 1: // five entries: repeated to ten so that dashes and gaps keep alternating
        return {6 * w, 2 * w, 2 * w, 2 * w, 2 * w, 6 * w, 2 * w, 2 * w, 2 * w, 2 * w};
    case 2:
        return {w, w};
    case 3:
        return {3 * w, 2 * w, w, 2 * w};
    case 4:
        return {3 * w, w, w, w, w, w};
    default:
        return {};
    }
}

QPen RasterPen(int penWidth, int dashStyle) {
    QPen pen(Qt::black);
    pen.setWidthF(penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(5); // half the limit of a ratio-based miter limit of 10
    const std::vector<qreal> dashes = DashPatternForStyle(dashStyle, penWidth);
    // Zero-length entries would never advance along the line: such a pen draws solid.
    if (!dashes.empty() && penWidth > 0)
        pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    return pen;
}

QFont RasterFont(const LogFontW& logFont) {
    const QImage device(1, 1, QImage::Format_RGB888);
    return MakeElementFont(logFont, &device);
}

RasterBitmap RenderPolylineBitmap(int width, int height, int penWidth, int fill, int dashStyle,
                                  const std::vector<QPoint>& points) {
    if (width < 1 || height < 1 || points.empty())
        return nullptr;
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return nullptr;
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderEllipseBitmap(int width, int height, int penWidth, int dashStyle, int fill) {
    if (width < 1 || height < 1)
        return nullptr;
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, width, height));
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (IntegerBounds(bounds).width() < 1 || IntegerBounds(bounds).height() < 1)
        return nullptr;
    // The exact drawn bounds give the scale: whole numbers would cut off part of the pen.
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderRoundRectBitmap(int width, int height, int radius, int penWidth, int dashStyle,
                                   int fill) {
    if (width < 1 || height < 1)
        return nullptr;
    QPainterPath path;
    if (radius < 1) {
        path.addPolygon(QPolygonF(
            {QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)}));
        path.closeSubpath();
    } else {
        // Angles run counter-clockwise here: each corner arc turns clockwise on the page.
        const qreal d = 2.0 * radius;
        path.arcMoveTo(QRectF(0, 0, d, d), 180);
        path.arcTo(QRectF(0, 0, d, d), 180, -90);
        path.arcTo(QRectF(width - d, 0, d, d), 90, -90);
        path.arcTo(QRectF(width - d, height - d, d, d), 0, -90);
        path.arcTo(QRectF(0, height - d, d, d), 270, -90);
        path.closeSubpath();
    }
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (IntegerBounds(bounds).width() < 1 || IntegerBounds(bounds).height() < 1)
        return nullptr;
    // The exact drawn bounds give the scale: whole numbers would cut off part of the pen.
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderPathBitmap(int width, int height, const std::vector<PathPoint>& points) {
    if (width < 1 || height < 1)
        return nullptr;
    const QPainterPath path = BuildPainterPath(points);
    const QRect bounds = IntegerBounds(path.boundingRect());
    if (bounds.width() < 1 || bounds.height() < 1)
        return nullptr;
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    // Icons start at the origin: the bounds' own corner is not subtracted.
    painter.scale(static_cast<float>(width) / bounds.width(),
                  static_cast<float>(height) / bounds.height());
    painter.fillPath(path, Qt::black);
    painter.end();
    return bitmap;
}

RasterBitmap RenderTextBitmap(const QString& text, const LogFontW& logFont, int width, int height,
                              int hAlign, int vAlign, bool autoSize, bool singleLine, bool inverse,
                              bool areaInverse, const TextDesignBox& design) {
    if (logFont.lfHeight <= 0)
        return nullptr;
    const PrintTextUnits units = PrintTextUnitsOf(logFont, width, height, design);
    const QTransform toBitmap = QTransform::fromScale(units.scale, units.scale);

    if (autoSize) {
        const TextBlock block(logFont, units.lineHeight, text, QRectF(), 0, 0, !singleLine);
        const QRectF measured = toBitmap.mapRect(block.box());
        // Whole pixels that hold the text: a part pixel at the end still gets its column.
        const int w = TruncateToInt(std::ceil(measured.right() - 1e-6));
        const int h = TruncateToInt(std::ceil(measured.bottom() - 1e-6));
        if (!block.valid() || measured.width() <= 0 || measured.height() <= 0 || w <= 0 || h <= 0)
            return nullptr;
        RasterBitmap bitmap = NewRasterBitmap(w, h, QImage::Format_Grayscale8);
        if (!bitmap)
            return nullptr;
        FillWhite(*bitmap);
        QPainter painter(bitmap.get());
        block.draw(painter, Qt::black, toBitmap, nullptr, false);
        painter.end();
        return bitmap;
    }

    const TextBlock block(logFont, units.lineHeight, text, units.area, hAlign,
                          singleLine ? 0 : vAlign, !singleLine);
    RasterBitmap bitmap = NewRasterBitmap(width, height, QImage::Format_Grayscale8);
    if (!bitmap)
        return nullptr;
    const QRectF layout(0, 0, width, height);
    // Inverse without area inverse: only the measured box of the text stays light; the
    // conversion turns it into a dark box with light glyphs.
    const bool boxOnly = inverse && !areaInverse;
    if (boxOnly)
        FillBlack(*bitmap);
    else
        FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    if (boxOnly) {
        const QRectF measured = toBitmap.mapRect(block.box());
        if (measured.width() <= 0 || measured.height() <= 0)
            return nullptr;
        painter.fillRect(measured, Qt::white);
    }
    block.draw(painter, Qt::black, toBitmap, &layout, false);
    painter.end();
    return bitmap;
}

RasterBitmap RenderWordArtBitmap(const QString& text, const LogFontW& font, int width, int height,
                                 int warpStyle, int angleStep, int outlineWidth, bool outline) {
    if (text.isEmpty())
        return nullptr;
    KWordArt layout;
    layout.text = text;
    layout.font = font;
    layout.width = width;
    layout.height = height;
    layout.warpStyle = warpStyle;
    layout.arcAngle = angleStep;
    const QPainterPath glyphs = layout.BuildGlyphs();
    if (glyphs.isEmpty())
        return nullptr;
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    if (outline)
        painter.strokePath(glyphs, QPen(QBrush(Qt::black), outlineWidth));
    else
        painter.fillPath(glyphs, Qt::black);
    painter.end();
    return bitmap;
}

} // namespace vantrix
