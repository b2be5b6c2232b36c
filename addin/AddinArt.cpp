/*
 * Renders the add-in's pictures into square, transparent, antialiased images. AddinPicture scales
 * a painter so that the unit square fills the image, then a switch on the id combines the small
 * drawing helpers. Every coordinate, radius and pen width in the helpers is a fraction of the
 * side. Each helper sets its own pen and brush, because the previous helper leaves them changed.
 */
#include "addin/AddinArt.h"

#include <QPainter>
#include <QPainterPath>

namespace vantrix {

namespace {

const QColor kInk(0x33, 0x4d, 0x7a);
const QColor kAccent(0x2e, 0x9b, 0x5f);
const QColor kPaper(0xfa, 0xfa, 0xfa);

// A printer in the lower part of the unit square, with a sheet coming out of it.
void DrawPrinter(QPainter& p) {
    p.setPen(QPen(kInk, 0.05));
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.28, 0.08, 0.44, 0.36)); // sheet behind
    p.setBrush(kInk);
    p.drawRoundedRect(QRectF(0.08, 0.40, 0.84, 0.34), 0.08, 0.08);
    p.setBrush(kPaper);
    p.drawRect(QRectF(0.26, 0.62, 0.48, 0.30)); // sheet out
}

void DrawLines(QPainter& p, int lines, bool highlightOne) {
    for (int i = 0; i < lines; ++i) {
        // Lines are 0.07 apart, starting at 0.70, so three lines sit at 0.70, 0.77 and 0.84, on
        // the sheet that DrawPrinter draws coming out of the printer.
        const double y = 0.70 + i * 0.07;
        p.setPen(QPen(highlightOne && i == 0 ? kAccent : kInk, 0.04));
        p.drawLine(QPointF(0.32, y), QPointF(0.68, y));
    }
}

void DrawGear(QPainter& p) {
    QPainterPath gear;
    const QPointF c(0.72, 0.74);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(i * 45.0);
        gear.addPolygon(t.map(QPolygonF(QRectF(-0.05, -0.24, 0.10, 0.48))));
    }
    gear.addEllipse(c, 0.18, 0.18);
    p.setPen(Qt::NoPen);
    p.setBrush(kAccent);
    p.drawPath(gear.simplified());
    p.setBrush(kPaper);
    p.drawEllipse(c, 0.07, 0.07);
}

void DrawPencilOnLabel(QPainter& p) {
    p.setPen(QPen(kInk, 0.05));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(0.08, 0.20, 0.70, 0.56), 0.06, 0.06);
    for (int i = 0; i < 5; ++i) // bars of a barcode
        p.fillRect(QRectF(0.16 + i * 0.08, 0.32, i % 2 ? 0.03 : 0.05, 0.30), kInk);
    QPainterPath pencil;
    pencil.moveTo(0.50, 0.90);
    pencil.lineTo(0.56, 0.74);
    pencil.lineTo(0.88, 0.42);
    pencil.lineTo(0.98, 0.52);
    pencil.lineTo(0.66, 0.84);
    pencil.closeSubpath();
    p.setBrush(kAccent);
    p.setPen(QPen(kInk, 0.03));
    p.drawPath(pencil);
}

void DrawSheetGrid(QPainter& p, bool withTick) {
    p.setPen(QPen(kInk, 0.04));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(0.10, 0.10, 0.80, 0.80), 0.06, 0.06);
    // The accent band is the heading row. The three grid lines each way start below it and split
    // the body into 4 columns 0.2 wide and 4 rows 0.16 high.
    p.fillRect(QRectF(0.10, 0.10, 0.80, 0.16), kAccent);
    for (int i = 1; i < 4; ++i) {
        p.drawLine(QPointF(0.10 + i * 0.2, 0.26), QPointF(0.10 + i * 0.2, 0.90));
        p.drawLine(QPointF(0.10, 0.26 + i * 0.16), QPointF(0.90, 0.26 + i * 0.16));
    }
    if (withTick) {
        p.setPen(QPen(kAccent.darker(130), 0.08, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({{0.40, 0.62}, {0.52, 0.76}, {0.78, 0.44}}));
    }
}

void DrawRfid(QPainter& p) {
    p.setPen(QPen(kInk, 0.04));
    p.setBrush(kPaper);
    p.drawRoundedRect(QRectF(0.14, 0.10, 0.72, 0.80), 0.06, 0.06);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        // The margin grows 0.06 per loop. The loops go from a 0.56 by 0.64 rectangle at 0.22 down
        // to 0.20 by 0.28 at 0.40, each 0.08 taller than wide.
        const double m = 0.22 + i * 0.06;
        p.drawRect(QRectF(m, m - 0.04, 1.0 - 2 * m, 1.0 - 2 * m + 0.08));
    }
    p.fillRect(QRectF(0.44, 0.44, 0.12, 0.12), kAccent);
}

} // namespace

QImage AddinPicture(int id, int size) {
    // A size outside 1 to 4096 pixels gives a null image, as an unknown id does below.
    if (size < 1 || size > 4096)
        return {};
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // From here the unit square maps onto the whole image, so a pen of 0.05 is 5 percent of the
    // side: 2.4 pixels at size 48.
    p.scale(size, size);
    switch (id) {
    case 205: // print this row
        DrawPrinter(p);
        DrawLines(p, 1, true);
        break;
    case 206: // print this page
        DrawPrinter(p);
        DrawLines(p, 3, false);
        break;
    case 211: // print selection
        DrawPrinter(p);
        p.setPen(QPen(kAccent, 0.04, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.30, 0.66, 0.40, 0.20));
        break;
    case 207: // print settings
        DrawPrinter(p);
        DrawGear(p);
        break;
    case 208: // design label
        DrawPencilOnLabel(p);
        break;
    case 3079: // no add-in
        DrawSheetGrid(p, false);
        break;
    case 3080: // spreadsheet add-in
        DrawSheetGrid(p, true);
        break;
    case 3081: // RFID
        DrawRfid(p);
        break;
    // An unknown id ends the painting and returns a null image rather than a blank transparent
    // one.
    default:
        p.end();
        return {};
    }
    p.end();
    return image;
}

} // namespace vantrix
