#pragma once

// Pictures as a label made elsewhere holds them: one-bit PNGs that Qt saves in a few KB even
// at 8000 pixels a side, but decodes whole only under its allocation limit (it counts 32 bits
// a pixel, so about 5,800 pixels a side).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <map>

namespace testsupport {

// White, with a black square over the middle half (from side / 4 to 3 * side / 4). Made
// once per side and test program.
inline const QByteArray& SquarePng(int side) {
    static std::map<int, QByteArray> made;
    QByteArray& png = made[side];
    if (png.isEmpty()) {
        QImage image(side, side, QImage::Format_Mono);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        const int bytes = side / 8;
        for (int y = side / 4; y < 3 * side / 4; ++y) {
            uchar* line = image.scanLine(y);
            for (int b = bytes / 4; b < 3 * bytes / 4; ++b)
                line[b] = 0xFF;
        }
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return png;
}

} // namespace testsupport
