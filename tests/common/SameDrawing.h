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
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            g.scanLine(y)[x] = g.scanLine(y)[x] < 128 ? 0 : 255;
    return g;
}

// Share of the black dots of `a` that have a black dot of `b` within `reach` dots.
inline double NearShare(const QImage& a, const QImage& b, int reach) {
    long black = 0, near = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.constScanLine(y)[x] != 0)
                continue;
            ++black;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found =
                        b.rect().contains(x + dx, y + dy) && b.constScanLine(y + dy)[x + dx] == 0;
            near += found ? 1 : 0;
        }
    }
    return black == 0 ? 1.0 : static_cast<double>(near) / black;
}

inline QRect BlackBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] == 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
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
