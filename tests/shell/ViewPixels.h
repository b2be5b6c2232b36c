#pragma once

// What a design view shows, found on its pixels rather than from the canvas's own numbers.
#include <QImage>
#include <QRect>
#include <QWidget>

namespace shelltest {

inline QImage ViewPixels(QWidget* view) {
    return view->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The paper as the view draws it: from the middle of the view outwards to the frame's grey
// (0xC0C0C0), whose first five pixels in a row end the paper. Invalid when not found.
inline QRect PaperOnScreen(const QImage& shot) {
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    const int cx = shot.width() / 2, cy = shot.height() / 2;
    auto edge = [&](int dx, int dy) {
        int run = 0;
        int last = -1;
        for (int px = cx, py = cy; px >= 0 && py >= 0 && px < shot.width() && py < shot.height();
             px += dx, py += dy) {
            if (shot.pixel(px, py) == grey) {
                if (++run == 5)
                    return last;
            } else {
                run = 0;
                last = dx != 0 ? px : py;
            }
        }
        return -1;
    };
    return QRect(QPoint(edge(-1, 0), edge(0, -1)), QPoint(edge(1, 0), edge(0, 1)));
}

// The box of the pixels of one colour.
inline QRect ColourBox(const QImage& image, QRgb colour) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace shelltest
