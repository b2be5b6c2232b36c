#pragma once

// The full 100 x 150 mm raster label of the print benchmarks: a 24-line text at 203 dpi inside
// a frame.

#include "print/RasterOutput.h"

#include <QPainter>
#include <QString>

namespace benchlabel {

constexpr int kFullWidth = 799;   // 100 mm at 203 dpi
constexpr int kFullHeight = 1199; // 150 mm at 203 dpi

inline vantrix::LogFontW FullLabelFont(int height) {
    vantrix::LogFontW font;
    font.lfHeight = height;
    font.lfWeight = vantrix::FW_NORMAL;
    font.setFaceName(u"Arial");
    return font;
}

inline QString FullLabelText() {
    QString text;
    for (int i = 1; i <= 24; ++i)
        text += QStringLiteral("Line %1: SHIP TO 42 HARBOUR ROAD, UNIT %2, ORDER %3\n")
                    .arg(i)
                    .arg(i * 7)
                    .arg(100000 + i * 313);
    return text;
}

inline vantrix::RasterBitmap RenderFullLabel() {
    vantrix::RasterBitmap label =
        vantrix::RenderTextBitmap(FullLabelText(), FullLabelFont(46), kFullWidth, kFullHeight, 0, 0,
                                  false, false, false, false);
    QPainter painter(label.get());
    painter.setPen(QPen(Qt::black, 4));
    painter.drawRect(8, 8, kFullWidth - 16, kFullHeight - 16);
    painter.end();
    return label;
}

} // namespace benchlabel
