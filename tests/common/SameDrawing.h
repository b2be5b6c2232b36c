#pragma once

// Test-only comparison of two drawings of the same thing, black on white, up to the small
// differences between rasterisers.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

inline QImage Blacks(const QImage& image) {
    QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    const int width = g.width();
    for (int y = 0; y < g.height(); ++y) {
        uchar* row = g.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = row[x] < 128 ? 0 : 255;
    }
    return g;
}

// Share of the black dots of `a` that have a black dot of `b` within `reach` dots.
inline double NearShare(const QImage& a, const QImage& b, int reach) {
    long black = 0, near = 0;
    const int width = a.width(), height = a.height();
    const int bWidth = b.width(), bHeight = b.height();
    for (int y = 0; y < height; ++y) {
        const uchar* row = a.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            if (row[x] != 0)
                continue;
            ++black;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                const int by = y + dy;
                if (by < 0 || by >= bHeight)
                    continue;
                const uchar* bRow = b.constScanLine(by);
                for (int dx = -reach; dx <= reach && !found; ++dx) {
                    const int bx = x + dx;
                    found = bx >= 0 && bx < bWidth && bRow[bx] == 0;
                }
            }
            near += found ? 1 : 0;
        }
    }
    return black == 0 ? 1.0 : static_cast<double>(near) / black;
}

inline QRect BlackBounds(const QImage& image) {
    const int width = image.width();
    int left = width, top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < width; ++x)
            if (row[x] == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The two drawings agree up to `reach` dots (the small differences between rasterisers, or a
// half pen): `drawn` (a stream as printed, the canvas) against `expected` (the page render, or
// another judge).
inline void ExpectSameDrawing(const QImage& drawn, const QImage& expected, int reach = 2) {
    const QImage a = Blacks(drawn), b = Blacks(expected);
    const QRect pa = BlackBounds(a), pb = BlackBounds(b);
    ASSERT_FALSE(pb.isEmpty()) << "nothing expected: nothing of the element is inside the label";
    ASSERT_FALSE(pa.isEmpty()) << "nothing drawn";
    const int edge = std::max(reach, 3);
    EXPECT_LE(std::abs(pa.left() - pb.left()), edge) << "left";
    EXPECT_LE(std::abs(pa.top() - pb.top()), edge) << "top";
    EXPECT_LE(std::abs(pa.right() - pb.right()), edge) << "right";
    EXPECT_LE(std::abs(pa.bottom() - pb.bottom()), edge) << "bottom";
    EXPECT_GE(NearShare(a, b, reach), 0.95) << "drawn dots the expected drawing does not have";
    EXPECT_GE(NearShare(b, a, reach), 0.95) << "expected dots not drawn";
}

} // namespace testsupport
