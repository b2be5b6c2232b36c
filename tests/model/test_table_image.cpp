#include "model/DImage.h"
#include "model/DTable.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

using namespace vantrix;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

QImage Render(const DElement& e, int w, int h, float scale = 1.0f, bool selected = false) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter g(&img);
    e.Draw(g, selected, scale);
    return img;
}

int InkCount(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) != kWhite;
    return n;
}

// Ink within one pixel of (x, y).
bool InkNear(const QImage& img, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.valid(x + dx, y + dy) && img.pixel(x + dx, y + dy) != kWhite)
                return true;
    return false;
}

DTable MakeTable(DPaper& paper, std::vector<int32_t> widths, std::vector<int32_t> heights,
                 int penWidth = 0) {
    DTable t(&paper, QPoint(0, 0), static_cast<int>(heights.size()),
             static_cast<int>(widths.size()), 100, 100, penWidth, 0, -1, 0);
    t.columnWidths = widths;
    t.rowHeights = heights;
    return t;
}

} // namespace

TEST(Table, ConstructionCopiesAndCounts) {
    DPaper paper;
    DTable t(&paper, QPoint(100, 100), 2, 3, 500, 300, 20, 0x0000FF, -1, 2);
    EXPECT_EQ(t.GetKind(), ElementKind::Table);
    EXPECT_EQ(t.GetTypeName(), QStringLiteral("表格"));
    EXPECT_FALSE(t.IsDataBound());
    EXPECT_EQ(t.GetRowCount(), 2);
    EXPECT_EQ(t.GetColumnCount(), 3);
    EXPECT_EQ(t.GetTotalWidth(), 1500);
    EXPECT_EQ(t.GetTotalHeight(), 600);
    EXPECT_EQ(t.GetRect(), (Rect{100, 100, 1600, 700}));
    ASSERT_NE(t.Cell(1, 2), nullptr);
    EXPECT_EQ(*t.Cell(1, 2), (MergeCell{1, 1, 0}));
    EXPECT_EQ(t.Cell(2, 0), nullptr);

    t.SetRect(Rect{5, 6, 7, 8}); // moves only
    EXPECT_EQ(t.GetRect(), (Rect{5, 6, 1505, 606}));

    t.Cell(0, 0)->columnSpan = 2;
    t.Cell(0, 1)->hidden = 1;
    auto same = t.Clone();
    auto* copy = dynamic_cast<DTable*>(same.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), t.GetId());
    EXPECT_EQ(copy->cells, t.cells);
    DTable renumbered(t, 77);
    EXPECT_EQ(renumbered.GetId(), 77);
    t.columnWidths[0] = 1; // deep copies
    EXPECT_EQ(copy->columnWidths[0], 500);

    DTable empty(&paper, QPoint(), 0, 3, 10, 10, 0, 0, -1, 0);
    EXPECT_EQ(empty.GetRowCount(), 0);
    EXPECT_EQ(empty.GetColumnCount(), 3);
    EXPECT_TRUE(empty.cells.empty());
    DTable negative(&paper, QPoint(), -5, -1, 10, 10, 0, 0, -1, 0);
    EXPECT_EQ(negative.GetTotalWidth(), 0);
}

TEST(Table, ScaleSizesKeepsTheExactTotal) {
    struct Case {
        std::vector<int32_t> kept;
        int32_t total;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{100, 200, 300}, 300, {50, 100, 150}},
        {{100, 200, 300}, 301, {50, 100, 151}},
        {{100, 200, 300}, 600, {100, 200, 300}},
        {{0, 200, 300}, 250, {0, 100, 150}}, // a zero width stays zero
        {{0, 0, 0}, 10, {3, 3, 4}},          // equal rounded parts, rest last
        {{0, 0, 0}, 2, {1, 1, 0}},           // the parts take what remains
        {{100, 200, 300}, 0, {0, 0, 0}},
        {{100, 200, 300}, -5, {0, 0, 0}},
        {{1, 1, 1, 1, 1, 1, 1}, 5, {1, 1, 1, 1, 1, 0, 0}}, // the rest runs out before the end
        {{1, 1, 1, 1, 1, 1, 1}, 3, {0, 0, 0, 0, 0, 0, 3}},
        {{7}, 123, {123}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> sizes(c.kept.size(), -1);
        const int64_t sum = std::accumulate(c.kept.begin(), c.kept.end(), int64_t{0});
        ScaleSizes(sizes, c.kept, sum, c.total);
        EXPECT_EQ(sizes, c.expected) << "total " << c.total;
    }
    // Different lengths or nothing kept: untouched.
    std::vector<int32_t> sizes{1, 2};
    ScaleSizes(sizes, {1, 2, 3}, 6, 100);
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2}));

    // For any total the sum is exact and every entry non-negative.
    const std::vector<int32_t> kept{37, 0, 512, 3, 99, 1};
    for (int32_t total = 1; total < 3000; total += 7) {
        std::vector<int32_t> out(kept.size());
        ScaleSizes(out, kept, 652, total);
        EXPECT_EQ(std::accumulate(out.begin(), out.end(), int64_t{0}), total);
        for (int32_t v : out)
            EXPECT_GE(v, 0);
    }
}

TEST(Table, ShiftDragScalesFromThePressSizes) {
    DPaper paper;
    paper.dpi = 254;
    struct Case {
        int code, dx, dy;
        Rect expectedRect;
    };
    // Widths 100, 200, 300 and heights 50, 150 at (1000, 1000).
    const Case cases[] = {
        {3, -300, 0, {1000, 1000, 1300, 1200}}, {3, -1000, 0, {1000, 1000, 1001, 1200}},
        {7, 300, 0, {1300, 1000, 1600, 1200}},  {7, 5000, 0, {1599, 1000, 1600, 1200}},
        {4, 60, 100, {1000, 1000, 1660, 1300}}, {0, -100, -100, {900, 900, 1600, 1200}},
        {5, 0, -400, {1000, 1000, 1600, 1001}}, {1, 0, 199, {1000, 1199, 1600, 1200}},
        {8, 40, 40, {1000, 1000, 1600, 1200}},
    };
    for (const Case& c : cases) {
        DTable t = MakeTable(paper, {100, 200, 300}, {50, 150});
        t.x = t.y = 1000;
        const Rect press = t.GetRect();
        ElementHitInfo hit;
        t.BeginTrack(press);
        // Several moves during one drag each start from the press sizes.
        t.MoveHandle(c.code, 0, 0, 0, 0, c.dx / 2, c.dy / 2, 1, press);
        t.MoveHandle(c.code, 0, 0, 0, 0, c.dx, c.dy, 1, press);
        EXPECT_EQ(t.GetRect(), c.expectedRect) << "code " << c.code << " dx " << c.dx;
        for (int32_t v : t.columnWidths)
            EXPECT_GE(v, 0);
    }
    DTable t = MakeTable(paper, {100, 200, 300}, {50, 150});
    t.BeginTrack(t.GetRect());
    t.MoveHandle(3, 0, 0, 0, 0, 1, 0, 1, t.GetRect());
    EXPECT_EQ(t.columnWidths, (std::vector<int32_t>{100, 200, 301}));
    t.BeginTrack(t.GetRect());
    t.MoveHandle(kHandleColumnBorder, 2, 0, 25, 0, 25, 0, 1, t.GetRect());
    EXPECT_EQ(t.columnWidths, (std::vector<int32_t>{100, 225, 301})) << "only the column before";
    t.MoveHandle(kHandleRowBorder, 0, 1, 0, -80, 0, -80, 1, t.GetRect());
    EXPECT_EQ(t.rowHeights, (std::vector<int32_t>{0, 150}));
}

TEST(Table, PlainDragMovesOneEdgeRowOrColumn) {
    DPaper paper;
    DTable t = MakeTable(paper, {100, 200, 300}, {50, 150});
    t.x = 1000;
    t.y = 2000;
    Rect press = t.GetRect();
    // Dragging the left edge right past the first column: it stops at 0, the right edge stays.
    t.MoveHandle(7, 0, 0, 250, 0, 250, 0, 0, press);
    EXPECT_EQ(t.columnWidths, (std::vector<int32_t>{0, 200, 300}));
    EXPECT_EQ(t.GetRect().right, press.right);
    EXPECT_EQ(t.x, 1100);

    t = MakeTable(paper, {100, 200, 300}, {50, 150});
    press = t.GetRect();
    t.MoveHandle(0, 0, 0, -10, 20, -10, 20, 0, press);
    EXPECT_EQ(t.columnWidths.front(), 110);
    EXPECT_EQ(t.rowHeights.front(), 30);
    EXPECT_EQ(t.GetRect().right, press.right);
    EXPECT_EQ(t.GetRect().bottom, press.bottom);
    t.MoveHandle(4, 0, 0, 7, -500, 7, -500, 0, press);
    EXPECT_EQ(t.columnWidths.back(), 307);
    EXPECT_EQ(t.rowHeights.back(), 0);

    // Inner borders keep the total; past the neighbour the row is 0, the neighbour has all.
    struct BorderCase {
        std::vector<int32_t> heights;
        int k, dy;
        std::vector<int32_t> expected;
    };
    const BorderCase borders[] = {
        {{100, 100, 100}, 1, 30, {130, 70, 100}},  {{100, 100, 100}, 2, -40, {100, 60, 140}},
        {{100, 100, 100}, 1, 500, {200, 0, 100}},  {{100, 100, 100}, 1, -500, {0, 200, 100}},
        {{0, 0, 100}, 1, 20, {0, 0, 100}},         // both rows 0: nothing moves
        {{100, 100, 100}, 3, 20, {100, 100, 100}}, // outside the grid
        {{100, 100, 100}, 0, 20, {100, 100, 100}},
    };
    for (const BorderCase& c : borders) {
        DTable b = MakeTable(paper, {100}, c.heights);
        b.MoveHandle(kHandleRowBorder, 0, c.k, 0, c.dy, 0, c.dy, 0, b.GetRect());
        EXPECT_EQ(b.rowHeights, c.expected) << "k " << c.k << " dy " << c.dy;
        DTable col = MakeTable(paper, c.heights, {100});
        col.MoveHandle(kHandleColumnBorder, c.k, 0, c.dy, 0, c.dy, 0, 0, col.GetRect());
        EXPECT_EQ(col.columnWidths, c.expected);
    }
}

TEST(Table, RotatedDragKeepsTheScreenCorner) {
    DPaper paper;
    DTable t = MakeTable(paper, {100, 100}, {100});
    t.x = 1000;
    t.y = 1000;
    t.rotation = 90;
    const Rect press = t.GetRect();
    // Turned by -90 degrees the screen's downward drag is a leftward one.
    t.MoveHandle(7, 0, 0, 0, 30, 0, 30, 0, press);
    EXPECT_EQ(t.columnWidths, (std::vector<int32_t>{70, 100}));
    // The origin moves by the edge offset (+30, 0) turned by +90 degrees.
    EXPECT_EQ(t.x, 1000);
    EXPECT_EQ(t.y, 1030);
}

TEST(Table, BorderHits) {
    DPaper paper;
    paper.dpi = 254; // handle tolerance 30 units, border tolerance 20 + pen width
    DTable t = MakeTable(paper, {300, 300}, {200, 200, 200}, 5);
    t.x = t.y = 1000;
    struct Case {
        QPoint p;
        bool hit;
        int code, index, third;
    };
    const Case cases[] = {
        {{1150, 1225}, true, kHandleRowBorder, 0, 1},
        {{1150, 1226}, false, 0, 0, 0},
        {{1150, 1375}, true, kHandleRowBorder, 0, 2},
        {{1325, 1100}, true, kHandleColumnBorder, 1, 0},
        {{1326, 1100}, false, 0, 0, 0},
        {{1630, 1000}, true, 2, 0, 0},
        {{1300, 1010}, true, 1, 0, 0},
        {{1631, 1000}, false, 0, 0, 0},
        {{1699, 1200}, false, 0, 0, 0},               // beside the table: no border
        {{1300, 1200}, true, kHandleRowBorder, 0, 1}, // a crossing: rows first
    };
    for (const Case& c : cases) {
        ElementHitInfo info;
        EXPECT_EQ(t.HitTestHandles(c.p, info, 1.0f, false), c.hit) << c.p.x() << "," << c.p.y();
        if (c.hit) {
            EXPECT_EQ(info.code, c.code);
            EXPECT_EQ(info.index, c.index);
            EXPECT_EQ(info.third, c.third);
            EXPECT_EQ(info.element, &t);
            EXPECT_EQ(info.rect, t.GetRect());
        }
    }
    // One row or one column: no borders of that kind.
    DTable oneRow = MakeTable(paper, {300, 300}, {600}, 5);
    ElementHitInfo info;
    EXPECT_FALSE(oneRow.HitTestHandles(QPoint(100, 200), info, 1.0f, false));
    EXPECT_TRUE(oneRow.HitTestHandles(QPoint(300, 200), info, 1.0f, false));
    EXPECT_EQ(info.code, kHandleColumnBorder);
    DTable oneColumn = MakeTable(paper, {600}, {300, 300}, 5);
    EXPECT_FALSE(oneColumn.HitTestHandles(QPoint(200, 100), info, 1.0f, false));

    // The begin-track flag keeps the sizes for a later Shift drag.
    DTable tracked = MakeTable(paper, {100, 200, 300}, {500});
    ASSERT_TRUE(tracked.HitTestHandles(QPoint(600, 250), info, 1.0f, true));
    EXPECT_EQ(info.code, 3);
    tracked.columnWidths = {1, 1, 1};
    tracked.MoveHandle(3, 0, 0, 0, 0, -300, 0, 1, info.rect);
    EXPECT_EQ(tracked.columnWidths, (std::vector<int32_t>{50, 100, 150}));
}

TEST(Table, DrawsCellLinesWithSpansAndHiddenCells) {
    DPaper paper;
    DTable t = MakeTable(paper, {40, 40, 40}, {30, 30}, 1);
    t.x = t.y = 10;
    t.Cell(0, 0)->columnSpan = 2;
    t.Cell(0, 1)->hidden = 1;
    t.Cell(1, 2)->columnSpan = 9; // past the grid: ends at its edge
    t.Cell(1, 2)->rowSpan = 100;
    const QImage img = Render(t, 200, 120);
    EXPECT_TRUE(InkNear(img, 10, 25));  // left edge
    EXPECT_TRUE(InkNear(img, 30, 10));  // top edge
    EXPECT_FALSE(InkNear(img, 50, 25)); // no line inside the merged cell
    EXPECT_TRUE(InkNear(img, 90, 25));  // merged cell's right line
    EXPECT_TRUE(InkNear(img, 50, 55));  // second row's inner line
    EXPECT_TRUE(InkNear(img, 130, 55)); // right edge
    EXPECT_TRUE(InkNear(img, 110, 70)); // bottom edge
    for (int x = 133; x < 200; ++x)
        EXPECT_FALSE(InkNear(img, x, 55)) << x;
    for (int y = 73; y < 120; ++y)
        EXPECT_FALSE(InkNear(img, 110, y)) << y;

    // Fill and a zero span draw no extent.
    DTable filled = MakeTable(paper, {40}, {30}, 1);
    filled.fillColor = 0x0000FF;
    filled.Cell(0, 0)->columnSpan = 0;
    const QImage red = Render(filled, 60, 60);
    EXPECT_EQ(red.pixel(20, 15), qRgb(255, 0, 0));
}

TEST(Image, DrawsTheSharedPictureStretched) {
    DPaper paper;
    DImage e(&paper, QPoint(10, 20));
    EXPECT_EQ(e.GetKind(), ElementKind::Image);
    EXPECT_EQ(e.GetTypeName(), QStringLiteral("图片"));
    EXPECT_EQ(e.GetRect(), (Rect{10, 20, 10, 20}));
    e.SetRect(Rect{10, 20, 90, 60});
    EXPECT_EQ(e.width, 80);
    EXPECT_EQ(e.height, 40);
    EXPECT_FALSE(e.IsDataBound());
    e.dataFieldName = QStringLiteral("photo");
    EXPECT_TRUE(e.IsDataBound());

    // Without a picture nothing shows unless selected.
    EXPECT_EQ(InkCount(Render(e, 120, 80)), 0);
    EXPECT_GT(InkCount(Render(e, 120, 80, 1.0f, true)), 0);

    auto picture = std::make_shared<QImage>(2, 1, QImage::Format_RGB32);
    picture->setPixel(0, 0, qRgb(255, 0, 0));
    picture->setPixel(1, 0, qRgb(0, 0, 255));
    e.picture = picture;
    const QImage img = Render(e, 120, 80);
    EXPECT_EQ(img.pixel(20, 30), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(80, 55), qRgb(0, 0, 255));
    EXPECT_EQ(img.pixel(95, 30), kWhite);
    EXPECT_EQ(img.pixel(50, 65), kWhite);

    auto copy = e.Clone();
    EXPECT_EQ(copy->GetId(), e.GetId());
    EXPECT_EQ(dynamic_cast<DImage&>(*copy).picture.get(), picture.get());
    EXPECT_EQ(picture.use_count(), 3);
}

TEST(Table, HostileSizesAndDragsStayInRange) {
    DPaper paper;
    DTable t = MakeTable(paper, {INT32_MAX, INT32_MAX, -5}, {INT32_MAX, 7});
    t.x = INT32_MAX - 3;
    t.y = INT32_MIN + 3;
    t.rotation = 45;
    EXPECT_EQ(t.GetTotalWidth(), INT32_MAX);
    for (int code = 0; code <= 10; ++code)
        for (int shift : {0, 1})
            for (int d : {INT32_MAX, INT32_MIN, -1}) {
                DTable e = t;
                ElementHitInfo info;
                e.BeginTrack(e.GetRect());
                e.MoveHandle(code, 1, 1, d, d, d, d, shift, e.GetRect());
                // Every size written is 0 or more; the -5 from the file may stay as it is.
                for (size_t i = 0; i < e.columnWidths.size(); ++i)
                    EXPECT_TRUE(e.columnWidths[i] >= 0 || e.columnWidths[i] == t.columnWidths[i]);
                e.HitTestHandles(QPoint(d, d), info, 1.0f, false);
            }
    // Drawing huge or span-broken tables returns.
    t.cells[0][0].rowSpan = INT32_MAX;
    t.cells[0][0].columnSpan = INT32_MIN;
    Render(t, 20, 20, 1e-6f);
    Render(t, 20, 20, 0.0f);
}
