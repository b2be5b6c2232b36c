#pragma once

// Where an element turned clockwise about its point lands, as the page render turns it, and the
// element drawn by the page render into a bitmap of just the area it covers.

#include "model/BasicTypes.h"
#include "print/RasterImage.h"

#include <QPoint>
#include <QPointF>
#include <QRectF>

namespace vantrix {

class KElement;

// The whole dots `box` covers once turned clockwise by `degrees` about `pivot`.
Rect TurnedArea(const QRectF& box, const QPointF& pivot, int degrees);

// The point `offset` away from `pivot` in the element's own axes, turned clockwise by `degrees`
// (a multiple of 90) about `pivot`.
QPoint TurnedPoint(const QPoint& pivot, const QPoint& offset, int degrees);

// The element drawn by its own Draw into a white bitmap of `area`, one pixel a dot; null when
// the area is empty or too large.
RasterBitmap DrawElementArea(KElement& element, const Rect& area);

} // namespace vantrix
