#include "print/TurnedArea.h"

#include "print/KElement.h"

#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace vantrix {

namespace {

int32_t ClampToInt32(double v) {
    return static_cast<int32_t>(
        std::clamp(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

} // namespace

Rect TurnedArea(const QRectF& box, const QPointF& pivot, int degrees) {
    QTransform turn;
    turn.translate(pivot.x(), pivot.y());
    turn.rotate(degrees);
    turn.translate(-pivot.x(), -pivot.y());
    const QRectF r = turn.mapRect(box);
    // Quarter turns land on whole dots; the tolerance keeps rounding noise from adding one.
    constexpr double kNoise = 1e-6;
    return Rect{
        ClampToInt32(std::floor(r.left() + kNoise)), ClampToInt32(std::floor(r.top() + kNoise)),
        ClampToInt32(std::ceil(r.right() - kNoise)), ClampToInt32(std::ceil(r.bottom() - kNoise))};
}

QPoint TurnedPoint(const QPoint& pivot, const QPoint& offset, int degrees) {
    switch (((degrees % 360) + 360) % 360) {
    case 90:
        return pivot + QPoint(-offset.y(), offset.x());
    case 180:
        return pivot - offset;
    case 270:
        return pivot + QPoint(offset.y(), -offset.x());
    default:
        return pivot + offset;
    }
}

RasterBitmap DrawElementArea(KElement& element, const Rect& area) {
    if (area.IsEmpty())
        return nullptr;
    RasterBitmap bitmap = NewRasterBitmap(area.Width(), area.Height());
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    // As the page render draws a label.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.translate(-static_cast<qreal>(area.left), -static_cast<qreal>(area.top));
    element.Draw(painter);
    painter.end();
    return bitmap;
}

} // namespace vantrix
