// Module drawing of the 2D symbols, from hand-made grids.
#include "barcode/BarcodeDrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <climits>
#include <set>
#include <vector>

using namespace vantrix;

namespace {

// Dark cells of the drawing, read back pixel by pixel, as "x,y" module coordinates.
std::set<std::pair<int, int>> DarkModules(const QPainterPath& path, QSize size, int a, int b) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(0xFFFFFFFFu);
    QPainter p(&image);
    p.fillPath(path, Qt::black);
    p.end();
    std::set<std::pair<int, int>> dark;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if (image.pixel(x, y) == 0xFF000000u) {
                dark.insert({x / a, y / b});
                // Every pixel of a module has the same colour.
                EXPECT_EQ(image.pixel(x - x % a, y - y % b), 0xFF000000u);
            }
    return dark;
}

} // namespace

TEST(MatrixDrawing, QrModulesAreColumnMajor) {
    // modules[x][y]: a 3 x 3 grid with the dark modules (2, 0), (0, 1), (1, 2) and a larger
    // allocation, as the encoder keeps.
    std::vector<std::vector<unsigned char>> modules(5, std::vector<unsigned char>(5, 0));
    modules[2][0] = modules[0][1] = modules[1][2] = 1;
    modules[4][4] = 1; // outside the symbol
    for (auto [a, b] : {std::pair{1, 1}, {2, 3}, {3, 1}}) {
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(DrawQrMatrix(path, size, modules, 3, a, b));
        EXPECT_EQ(size, QSize(3 * a, 3 * b));
        EXPECT_EQ(DarkModules(path, size, a, b),
                  (std::set<std::pair<int, int>>{{2, 0}, {0, 1}, {1, 2}}));
        EXPECT_EQ(path.toSubpathPolygons().size(), 3u) << "one rectangle per module";
    }
}

TEST(MatrixDrawing, DataMatrixFirstGridRowIsTheBottomRow) {
    // 4 x 3 grid, row 0 first: row 0 = 1000, row 1 = 0110, row 2 = 0001.
    const unsigned char grid[] = {1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1};
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(DrawDataMatrixGrid(path, size, grid, 4, 3, 2, 2));
    EXPECT_EQ(size, QSize(8, 6));
    EXPECT_EQ(DarkModules(path, size, 2, 2),
              (std::set<std::pair<int, int>>{{0, 2}, {1, 1}, {2, 1}, {3, 0}}));
}

TEST(MatrixDrawing, Pdf417ZeroBitsAreDark) {
    // 10 columns: two bytes a row, the last six bits spare. Inverted: a 0 bit is a bar, and
    // the spare bits (0 here) must not be drawn.
    const unsigned char bitmap[] = {
        0b01111111, 0b11000000, // column 0 dark
        0b11111111, 0b00000000, // columns 8 and 9 dark
    };
    QPainterPath path;
    QSize size;
    ASSERT_TRUE(DrawPdf417Bitmap(path, size, bitmap, 10, 2, 1, 3));
    EXPECT_EQ(size, QSize(10, 6));
    EXPECT_EQ(DarkModules(path, size, 1, 3),
              (std::set<std::pair<int, int>>{{0, 0}, {8, 1}, {9, 1}}));
}

TEST(MatrixDrawing, ModuleSizeLimits) {
    const unsigned char grid[] = {1, 0, 0, 1};
    struct Case {
        int a, b;
        bool ok;
        QSize size;
    };
    const Case cases[] = {
        {0, 0, true, QSize(2, 2)}, {-7, 3, true, QSize(2, 6)}, {100, 100, true, QSize(200, 200)},
        {101, 1, false, QSize()},  {1, 101, false, QSize()},   {INT_MAX, 1, false, QSize()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        QPainterPath path;
        path.addRect(1, 2, 3, 4);
        QSize size(7, 8);
        EXPECT_EQ(DrawDataMatrixGrid(path, size, grid, 2, 2, c.a, c.b), c.ok);
        if (c.ok) {
            EXPECT_EQ(size, c.size);
        } else {
            EXPECT_EQ(size, QSize(7, 8));
            EXPECT_EQ(path.boundingRect(), QRectF(1, 2, 3, 4));
        }
    }
    // 177 modules at 100 dots exceed the drawing limit.
    std::vector<std::vector<unsigned char>> big(177, std::vector<unsigned char>(177, 1));
    QPainterPath path;
    QSize size(7, 8);
    EXPECT_FALSE(DrawQrMatrix(path, size, big, 177, 100, 100));
    EXPECT_EQ(size, QSize(7, 8));
    EXPECT_TRUE(DrawQrMatrix(path, size, big, 177, 56, 56));
    EXPECT_EQ(size, QSize(177 * 56, 177 * 56));
    // A grid smaller than the symbol size it claims is refused, not read past.
    EXPECT_FALSE(DrawQrMatrix(path, size, big, 178, 1, 1));
}
