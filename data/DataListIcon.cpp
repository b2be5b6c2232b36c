/*
 * Draws a small spreadsheet picture on a 16-unit grid, so the 32 and 16 pixel pixmaps come from
 * one drawing scaled by size.
 */
#include "data/DataListIcon.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace vantrix {

namespace {

QPixmap SheetPixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // At 32 pixels a unit is 2 pixels, so the sheet is 26 by 22 pixels and its header band is 6
    // pixels high.
    const qreal unit = size / 16.0;
    const QRectF sheet(1.5 * unit, 2.5 * unit, 13 * unit, 11 * unit);
    p.setPen(QPen(QColor(40, 90, 60), unit));
    p.setBrush(QColor(235, 248, 238));
    p.drawRect(sheet);
    p.fillRect(QRectF(sheet.left(), sheet.top(), sheet.width(), 3 * unit), QColor(70, 150, 95));
    p.setPen(QPen(QColor(90, 150, 110), std::max(1.0, unit / 2)));
    for (int i = 1; i < 3; ++i) {
        const qreal y = sheet.top() + (3 + i * 8.0 / 3) * unit;
        p.drawLine(QPointF(sheet.left(), y), QPointF(sheet.right(), y));
    }
    const qreal x = sheet.left() + 5 * unit;
    p.drawLine(QPointF(x, sheet.top()), QPointF(x, sheet.bottom()));
    return pixmap;
}

} // namespace

QIcon DataListIcon() {
    QIcon icon;
    icon.addPixmap(SheetPixmap(32));
    icon.addPixmap(SheetPixmap(16));
    return icon;
}

} // namespace vantrix
