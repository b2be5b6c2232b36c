#include "model/DLine.h"
#include "model/DShapes.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

using namespace vantrix;

namespace {

const QRgb kWhite = qRgb(255, 255, 255);

QImage Canvas(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

QImage Render(const DElement& e, int w, int h, float scale = 1.0f, bool selected = false) {
    QImage img = Canvas(w, h);
    QPainter g(&img); // antialiasing is off by default
    e.Draw(g, selected, scale);
    return img;
}

bool Ink(const QImage& img, int x, int y) {
    return img.pixel(x, y) != kWhite;
}

// Alternating run lengths of ink and blank along row y from x0 (inclusive) to x1
// (exclusive), starting with ink.
std::vector<int> Runs(const QImage& img, int y, int x0, int x1) {
    std::vector<int> runs;
    bool ink = true;
    runs.push_back(0);
    for (int x = x0; x < x1; ++x) {
        if (Ink(img, x, y) != ink) {
            runs.push_back(0);
            ink = !ink;
        }
        ++runs.back();
    }
    return runs;
}

// Rows holding ink in column x.
int InkRows(const QImage& img, int x) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        n += Ink(img, x, y);
    return n;
}

} // namespace

TEST(Shapes, ConstructionDefaultsAndNames) {
    DPaper paper;
    DLine line(&paper, {30, 40}, {10, 5});
    EXPECT_EQ(line.GetKind(), ElementKind::Line);
    EXPECT_EQ(line.x, 30);
    EXPECT_EQ(line.endY, 5);
    EXPECT_EQ(line.penWidth, 20);
    EXPECT_EQ(line.lineColor, 0u);
    EXPECT_EQ(line.dashStyle, 0);
    EXPECT_EQ(line.GetTypeName(), QStringLiteral("直线"));

    DEllipse ellipse(&paper, {50, 80}, {10, 20});
    DBox box(&paper, {50, 80}, {10, 20});
    DDiamond diamond(&paper, {50, 80}, {10, 20});
    EXPECT_EQ(ellipse.GetTypeName(), QStringLiteral("椭圆"));
    EXPECT_EQ(box.GetTypeName(), QStringLiteral("矩形"));
    EXPECT_EQ(diamond.GetTypeName(), QStringLiteral("菱形"));
    EXPECT_EQ(ellipse.GetKind(), ElementKind::Ellipse);
    EXPECT_EQ(box.GetKind(), ElementKind::Box);
    EXPECT_EQ(diamond.GetKind(), ElementKind::Diamond);
    for (const DElement* e :
         {static_cast<const DElement*>(&ellipse), static_cast<const DElement*>(&box),
          static_cast<const DElement*>(&diamond)})
        EXPECT_EQ(e->GetRect(), (Rect{10, 20, 50, 80}));
    EXPECT_EQ(box.fillColor, -1);
    EXPECT_EQ(box.cornerRadius, 0);
    EXPECT_EQ(ellipse.fillColor, -1);
    EXPECT_EQ(diamond.penWidth, 20);

    box.SetRect(Rect{5, 6, 105, 56});
    EXPECT_EQ(box.x, 5);
    EXPECT_EQ(box.y, 6);
    EXPECT_EQ(box.width, 100);
    EXPECT_EQ(box.height, 50);
}

TEST(DLine, RectAndOffset) {
    DPaper paper;
    DLine line(&paper, {0, 100}, {100, 0}); // rising to the right
    EXPECT_EQ(line.GetRect(), (Rect{0, 0, 100, 100}));
    line.SetRect(line.GetRect());
    EXPECT_EQ(QPoint(line.x, line.y), QPoint(0, 0));
    EXPECT_EQ(QPoint(line.endX, line.endY), QPoint(100, 100)) << "comes out falling";
    line.Offset(5, -7);
    EXPECT_EQ(QPoint(line.x, line.y), QPoint(5, -7));
    EXPECT_EQ(QPoint(line.endX, line.endY), QPoint(105, 93));
}

TEST(DLine, ContainsPointNearTheSegmentOnly) {
    struct Case {
        QPoint from, to, p;
        float scale;
        bool inside;
    } cases[] = {
        {{0, 0}, {100, 0}, {50, 3}, 1.0f, true},
        {{0, 0}, {100, 0}, {50, -3}, 1.0f, true},
        {{0, 0}, {100, 0}, {50, 4}, 1.0f, false},
        {{0, 0}, {100, 0}, {50, 6}, 0.5f, true}, // 3 pixels are 6 units at half scale
        {{0, 0}, {100, 0}, {50, 7}, 0.5f, false},
        {{0, 0}, {100, 0}, {0, 0}, 1.0f, false},   // u = 0
        {{0, 0}, {100, 0}, {100, 0}, 1.0f, false}, // u = 1
        {{0, 0}, {100, 0}, {101, 0}, 1.0f, false},
        {{0, 0}, {100, 0}, {-1, 0}, 1.0f, false},
        {{0, 0}, {100, 0}, {1, 0}, 1.0f, true},
        {{0, 0}, {300, 400}, {154, 197}, 0.6f, true}, // 5 units off a 3-4-5 line, bound 5
        {{0, 0}, {300, 400}, {154, 197}, 0.61f, false},
        {{5, 5}, {5, 5}, {5, 5}, 1.0f, false}, // zero length
    };
    DPaper paper;
    for (const Case& c : cases) {
        DLine line(&paper, c.from, c.to);
        EXPECT_EQ(line.ContainsPoint(c.p, c.scale), c.inside)
            << c.p.x() << "," << c.p.y() << " scale " << c.scale;
        line.rotation = 45;
        EXPECT_EQ(line.ContainsPoint(c.p, c.scale), c.inside) << "rotation is ignored";
    }
}

TEST(DLine, HitTestFindsTheEnds) {
    DPaper paper;
    paper.dpi = 254; // tolerance 30 units at zoom 1
    struct Case {
        QPoint from, to, press;
        bool hit;
        int index;
    } cases[] = {
        {{100, 100}, {500, 300}, {130, 70}, true, 0},
        {{100, 100}, {500, 300}, {470, 330}, true, 1},
        {{100, 100}, {500, 300}, {131, 100}, false, 0},
        {{100, 100}, {500, 300}, {300, 200}, false, 0},
        {{7, 7}, {7, 7}, {7, 7}, true, 0}, // a zero-length line still has its ends
    };
    for (const Case& c : cases) {
        DLine line(&paper, c.from, c.to);
        for (int rotation : {0, 90}) {
            line.rotation = rotation;
            ElementHitInfo hit;
            EXPECT_EQ(line.HitTestHandles(c.press, hit, 1.0f, false), c.hit)
                << c.press.x() << "," << c.press.y() << " rotation " << rotation;
            if (c.hit) {
                EXPECT_EQ(hit.code, 8);
                EXPECT_EQ(hit.index, c.index);
                EXPECT_EQ(hit.third, 0);
                EXPECT_EQ(hit.element, &line);
                EXPECT_EQ(hit.rect, line.GetRect());
            }
        }
    }
}

TEST(DLine, DraggedEndsAndShiftSnap) {
    struct Case {
        QPoint from, to;
        int index;
        QPoint drag;
        int shift;
        QPoint start, end;
    } cases[] = {
        {{0, 0}, {100, 20}, 1, {5, 40}, 0, {0, 0}, {105, 60}},
        {{0, 0}, {100, 20}, 1, {5, 40}, 1, {0, 0}, {105, 0}},   // snaps horizontal
        {{0, 0}, {100, 100}, 1, {10, 50}, 1, {0, 0}, {0, 150}}, // 45 degrees: vertical
        {{0, 0}, {20, 100}, 1, {10, 50}, 1, {0, 0}, {0, 150}},  // steep: vertical
        {{0, 0}, {100, 20}, 0, {-10, -10}, 0, {-10, -10}, {100, 20}},
        {{0, 0}, {100, 20}, 0, {-10, -10}, 1, {-10, 20}, {100, 20}}, // start snaps too
        {{0, 100}, {100, 0}, 1, {10, 10}, 0, {0, 100}, {110, 10}},   // rising line
        {{0, 100}, {100, 0}, 0, {10, 10}, 0, {10, 110}, {100, 0}},
        {{0, 0}, {100, 20}, 2, {10, 10}, 0, {0, 0}, {100, 20}}, // other indexes: nothing
    };
    DPaper paper;
    for (const Case& c : cases) {
        for (int rotation : {0, 30}) {
            DLine line(&paper, c.from, c.to);
            line.rotation = rotation;
            const Rect press = line.GetRect();
            line.MoveHandle(8, c.index, 0, 0, 0, c.drag.x(), c.drag.y(), c.shift, press);
            EXPECT_EQ(QPoint(line.x, line.y), c.start)
                << "index " << c.index << " shift " << c.shift << " rotation " << rotation;
            EXPECT_EQ(QPoint(line.endX, line.endY), c.end)
                << "index " << c.index << " shift " << c.shift << " rotation " << rotation;
        }
    }

    // Repeated moves of one drag start from the press each time.
    DLine line(&paper, {0, 0}, {100, 20});
    const Rect press = line.GetRect();
    line.MoveHandle(8, 1, 0, 3, 3, 3, 3, 0, press);
    line.MoveHandle(8, 1, 0, 3, 3, 6, 6, 0, press);
    EXPECT_EQ(QPoint(line.endX, line.endY), QPoint(106, 26));
}

TEST(DBox, CornerRadiusClamp) {
    struct Case {
        int w, h, before, request, after;
        bool changed;
    } cases[] = {
        {301, 1000, 0, 500, 150, true}, // odd width rounds down
        {301, 1000, 150, 400, 150, false},
        {1000, 301, 0, 500, 150, true}, // height decides when not wider than high
        {1000, 1000, 0, 700, 500, true},
        {1000, 1000, 100, -5, 0, true},
        {1000, 1000, 0, -5, 0, false},
        {1000, 1000, 0, 0, 0, false},
    };
    DPaper paper;
    for (const Case& c : cases) {
        DBox box(&paper, {0, 0}, {c.w, c.h});
        box.cornerRadius = c.before;
        EXPECT_EQ(box.SetCornerRadius(c.request), c.changed) << c.w << "x" << c.h;
        EXPECT_EQ(box.cornerRadius, c.after) << c.w << "x" << c.h << " " << c.request;
    }
}

TEST(Shapes, EllipseAndDiamondOutlinesAreOutside) {
    DPaper paper;
    DEllipse ellipse(&paper, {0, 0}, {200, 100});
    DDiamond diamond(&paper, {0, 0}, {200, 100});
    struct Case {
        QPoint p;
        bool inEllipse, inDiamond;
    } cases[] = {
        {{100, 50}, true, true},   {{0, 50}, false, false},    {{1, 50}, true, true},
        {{200, 50}, false, false}, {{100, 0}, false, false},   {{100, 1}, true, true},
        {{10, 10}, false, false},  {{50, 25}, true, false}, // on the diamond's edge
        {{51, 25}, true, true},    {{100, 100}, false, false}, {{-1, 50}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ellipse.ContainsPoint(c.p, 1.0f), c.inEllipse) << c.p.x() << "," << c.p.y();
        EXPECT_EQ(diamond.ContainsPoint(c.p, 1.0f), c.inDiamond) << c.p.x() << "," << c.p.y();
    }

    // Turned by 90 degrees about (0, 0): the shapes now lie left of x = 0.
    ellipse.rotation = 90;
    diamond.rotation = 90;
    EXPECT_TRUE(ellipse.ContainsPoint({-50, 100}, 1.0f));
    EXPECT_TRUE(diamond.ContainsPoint({-50, 100}, 1.0f));
    EXPECT_FALSE(ellipse.ContainsPoint({100, 50}, 1.0f));
    EXPECT_FALSE(diamond.ContainsPoint({100, 50}, 1.0f));

    for (QPoint size : {QPoint(0, 100), QPoint(100, 0)}) {
        DEllipse flatEllipse(&paper, {0, 0}, size);
        DDiamond flatDiamond(&paper, {0, 0}, size);
        EXPECT_FALSE(flatEllipse.ContainsPoint({0, 0}, 1.0f));
        EXPECT_FALSE(flatDiamond.ContainsPoint({0, 0}, 1.0f));
    }
}

TEST(ShapePixels, DashPatternsScaleWithThePenWidth) {
    // Pen width 2 pixels: the dash arrays are in pen widths and their entries are already
    // multiples of the width, so a "6w" dash is 24 pixels long.
    struct Case {
        int style;
        std::vector<int> period;
    } cases[] = {
        {1, {24, 8, 8, 8, 8, 24, 8, 8, 8, 8}}, // odd count repeated: roles swap
        {2, {4, 4}},
        {3, {12, 8, 4, 8}},
        {4, {12, 4, 4, 4, 4, 4}},
    };
    DPaper paper;
    for (const Case& c : cases) {
        DLine line(&paper, {10, 20}, {410, 20});
        line.penWidth = 2;
        line.dashStyle = c.style;
        const QImage img = Render(line, 420, 40);
        EXPECT_EQ(InkRows(img, 10), 2) << "two pixels wide";
        const std::vector<int> runs = Runs(img, 20, 10, 410);
        ASSERT_GT(runs.size(), c.period.size() + 1) << c.style;
        for (size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_NEAR(runs[i], c.period[i % c.period.size()], 1)
                << "style " << c.style << " run " << i;
    }

    for (int style : {0, 7, -1}) {
        DLine line(&paper, {10, 20}, {410, 20});
        line.penWidth = 2;
        line.dashStyle = style;
        const std::vector<int> runs = Runs(Render(line, 420, 40), 20, 10, 410);
        EXPECT_EQ(runs, std::vector<int>{400}) << "style " << style << " is solid";
    }
}

TEST(ShapePixels, ZeroWidthPenDrawsOnePixel) {
    DPaper paper;
    for (int style : {0, 2}) {
        DLine line(&paper, {10, 20}, {110, 20});
        line.penWidth = 1; // 0.4 pixels at this scale: rounds to 0
        line.dashStyle = style;
        const QImage img = Render(line, 60, 20, 0.4f);
        EXPECT_EQ(InkRows(img, 10), 1) << "style " << style;
        if (style == 2) {
            const std::vector<int> runs = Runs(img, 8, 4, 44);
            ASSERT_GT(runs.size(), 30u) << "dashed, not solid";
            for (size_t i = 0; i + 1 < runs.size(); ++i)
                EXPECT_EQ(runs[i], 1) << "one on, one off";
        }
    }
}

TEST(ShapePixels, EachValueIsMappedOnItsOwn) {
    // x 101 and width 101 at half scale: 51 + 51, the right edge at 102 (not 101).
    DPaper paper;
    DBox box(&paper, {101, 41}, {202, 141});
    box.penWidth = 2; // one pixel
    const QImage img = Render(box, 120, 90, 0.5f);
    EXPECT_TRUE(Ink(img, 102, 45));
    EXPECT_FALSE(Ink(img, 103, 45));
    EXPECT_FALSE(Ink(img, 100, 45));
    EXPECT_TRUE(Ink(img, 51, 45));
}

TEST(ShapePixels, FillOrNoFill) {
    DPaper paper;
    struct Case {
        int32_t fill;
        QRgb centre;
    } cases[] = {{-1, kWhite},
                 {-2, kWhite},
                 {0, qRgb(0, 0, 0)},
                 {0x0000FF, qRgb(255, 0, 0)},
                 {0x00FF00, qRgb(0, 255, 0)}};
    for (const Case& c : cases) {
        DEllipse ellipse(&paper, {10, 10}, {110, 70});
        DBox box(&paper, {10, 10}, {110, 70});
        DDiamond diamond(&paper, {10, 10}, {110, 70});
        ellipse.fillColor = box.fillColor = diamond.fillColor = c.fill;
        ellipse.lineColor = box.lineColor = diamond.lineColor = 0xFF0000; // blue outline
        ellipse.penWidth = box.penWidth = diamond.penWidth = 1;
        for (const DElement* e :
             {static_cast<const DElement*>(&ellipse), static_cast<const DElement*>(&box),
              static_cast<const DElement*>(&diamond)}) {
            const QImage img = Render(*e, 130, 90);
            EXPECT_EQ(img.pixel(60, 40), c.centre) << e->GetTypeName().toStdString() << c.fill;
            EXPECT_EQ(img.pixel(10, 40), qRgb(0, 0, 255)) << e->GetTypeName().toStdString();
            EXPECT_EQ(img.pixel(5, 40), kWhite);
        }
    }
}

TEST(ShapePixels, RoundedBoxLeavesItsCornersEmpty) {
    DPaper paper;
    struct Case {
        int radius;
        float scale;
        bool cornerFilled;
    } cases[] = {
        {0, 1.0f, true},
        {20, 1.0f, false},
        {2, 0.2f, true}, // 0.4 pixels: the arc branch with a zero radius is square
    };
    for (const Case& c : cases) {
        const int k = static_cast<int>(1 / c.scale);
        DBox box(&paper, {10 * k, 10 * k}, {110 * k, 70 * k});
        box.cornerRadius = c.radius;
        box.fillColor = 0;
        box.penWidth = k;
        const QImage img = Render(box, 130, 90, c.scale);
        EXPECT_EQ(img.pixel(12, 12) != kWhite, c.cornerFilled) << c.radius;
        EXPECT_EQ(img.pixel(107, 67) != kWhite, c.cornerFilled) << c.radius;
        EXPECT_TRUE(Ink(img, 60, 40));
        EXPECT_TRUE(Ink(img, 60, 10)) << "the straight edges remain";
        EXPECT_TRUE(Ink(img, 10, 40));
        EXPECT_TRUE(Ink(img, 110, 40));
    }
    // With a radius of 20 pixels the arc passes about 5.9 pixels in from the corner.
    DBox box(&paper, {10, 10}, {110, 70});
    box.cornerRadius = 20;
    box.penWidth = 1;
    const QImage img = Render(box, 130, 90);
    EXPECT_FALSE(Ink(img, 14, 14));
    EXPECT_TRUE(Ink(img, 15, 16) || Ink(img, 16, 15) || Ink(img, 16, 16));

    // Away from the origin nothing joins the first arc to (0, 0).
    DBox away(&paper, {40, 40}, {120, 80});
    away.cornerRadius = 20;
    away.penWidth = 1;
    const QImage far = Render(away, 130, 90);
    for (int y = 0; y < far.height(); ++y)
        for (int x = 0; x < 38; ++x)
            ASSERT_FALSE(Ink(far, x, y)) << x << "," << y;
}

TEST(ShapePixels, DiamondVertices) {
    DPaper paper;
    DDiamond diamond(&paper, {10, 10}, {111, 71}); // 101 x 61: halves 50 and 30
    diamond.fillColor = 0;
    diamond.penWidth = 1;
    const QImage img = Render(diamond, 130, 90);
    EXPECT_TRUE(Ink(img, 11, 40));  // left vertex (x, y + 30)
    EXPECT_TRUE(Ink(img, 60, 11));  // top vertex (x + 50, y)
    EXPECT_TRUE(Ink(img, 110, 40)); // right vertex (x + 101, y + 30)
    EXPECT_TRUE(Ink(img, 60, 70));  // bottom vertex (x + 50, y + 61)
    EXPECT_FALSE(Ink(img, 8, 40));
    EXPECT_FALSE(Ink(img, 60, 8));
    EXPECT_FALSE(Ink(img, 113, 40));
    EXPECT_FALSE(Ink(img, 60, 73));
    for (QPoint corner : {QPoint(13, 13), QPoint(108, 13), QPoint(13, 68), QPoint(108, 68)})
        EXPECT_FALSE(Ink(img, corner.x(), corner.y())) << corner.x() << "," << corner.y();
}

TEST(ShapePixels, RotationTurnsAboutTheElementsPoint) {
    DPaper paper;
    DBox box(&paper, {100, 100}, {160, 120});
    box.fillColor = 0;
    box.penWidth = 1;
    box.rotation = 90; // the box now covers x 80..100, y 100..160
    QImage img = Render(box, 200, 200);
    EXPECT_TRUE(Ink(img, 90, 130));
    EXPECT_FALSE(Ink(img, 130, 110));
    EXPECT_FALSE(Ink(img, 102, 130));

    // A line ignores its rotation.
    DLine plain(&paper, {20, 20}, {180, 60});
    DLine turned(&paper, {20, 20}, {180, 60});
    turned.rotation = 30;
    EXPECT_EQ(Render(plain, 200, 100), Render(turned, 200, 100, 1.0f, true))
        << "no rotation, no selection frame";
}

TEST(ShapePixels, SelectionFrameIsGreenAndDashed) {
    DPaper paper;
    DEllipse ellipse(&paper, {10, 10}, {90, 50});
    ellipse.penWidth = 1;
    const QImage plain = Render(ellipse, 100, 60);
    const QImage selected = Render(ellipse, 100, 60, 1.0f, true);
    int green = 0, blank = 0;
    for (int x = 14; x < 86; ++x) {
        if (plain.pixel(x, 10) != kWhite)
            continue; // the ellipse touches the frame at its middle
        (selected.pixel(x, 10) == qRgb(0, 255, 0) ? green : blank)++;
    }
    EXPECT_GT(green, 20);
    EXPECT_GT(blank, 20) << "dashed";
}
