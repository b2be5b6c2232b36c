#pragma once

// Drawing helpers shared by the print-time elements.

#include "barcode/LogFont.h"
#include "print/KElement.h"

#include <QFont>
#include <QPainterPath>
#include <QPen>

namespace vantrix {

// Solid pen of the colour and width, with the dash pattern of styles 1 to 4.
QPen MakeElementPen(int32_t color, int penWidth, int dashStyle);
// Turns the painter's world by `degrees` (clockwise) about (cx, cy).
void RotateAbout(QPainter& painter, qreal cx, qreal cy, int degrees);
// Appends an arc given with GDI+ angles (degrees, clockwise from 3 o'clock).
void AddGdiArc(QPainterPath& path, const QRectF& rect, qreal startAngle, qreal sweepAngle);
// Decodes picture bytes with Qt's allocation limit in force; null on failure.
QImage DecodePicture(const QByteArray& bytes);
// The font of a text element whose LOGFONT height (dots) is the line height, sized for the
// painter's device.
QFont MakeElementFont(const LogFontW& font, const QPaintDevice* device);

// How a print-time text is laid out: in the designer's units when its design box is known,
// else in dots with the font's height (dots) as the line height. `area` is the box at the
// origin and `scale` the device pixels per layout unit.
struct PrintTextUnits {
    double lineHeight = 0;
    QRectF area;
    double scale = 1;
};
PrintTextUnits PrintTextUnitsOf(const LogFontW& font, int width, int height,
                                const TextDesignBox& design);

} // namespace vantrix
