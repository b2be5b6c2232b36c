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
    if (!label)
        return label;
    // A 4-pixel frame centred on the rectangle (8, 8, width - 16, height - 16), drawn as four
    // filled bars with square corners. Qt strokes an outline on a grey image through its generic
    // blending, which hands the rows to its thread pool: on a virtual machine the wake-ups cost
    // more than the whole text. The frame is the benchmark's own, not print code.
    QPainter painter(label.get());
    const QRect outer(6, 6, kFullWidth - 12, kFullHeight - 12);
    painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), 4), Qt::black);
    painter.fillRect(QRect(outer.left(), outer.bottom() - 3, outer.width(), 4), Qt::black);
    painter.fillRect(QRect(outer.left(), outer.top(), 4, outer.height()), Qt::black);
    painter.fillRect(QRect(outer.right() - 3, outer.top(), 4, outer.height()), Qt::black);
    painter.end();
    return label;
}

} // namespace benchlabel
