#include "model/DPath.h"
#include "model/DWordArt.h"

#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>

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

// The bounding box of every non-white pixel (empty when there is none).
QRect InkBox(const QImage& img) {
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

int InkInColumn(const QImage& img, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        n += img.pixel(x, y) != kWhite;
    return n;
}

// Arc length of the quadratic Bezier by Simpson's rule on |B'(t)|.
double BezierLength(double x0, double y0, double x1, double y1, double x2, double y2, double t) {
    auto speed = [&](double u) {
        const double dx = 2 * ((1 - u) * (x1 - x0) + u * (x2 - x1));
        const double dy = 2 * ((1 - u) * (y1 - y0) + u * (y2 - y1));
        return std::hypot(dx, dy);
    };
    const int n = 20000;
    const double h = t / n;
    double sum = speed(0) + speed(t);
    for (int i = 1; i < n; ++i)
        sum += speed(i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

std::shared_ptr<const PathPointList> Square(float size) {
    return std::make_shared<const PathPointList>(PathPointList{
        {kPathPointStart, 0, 0},
        {kPathPointLine, size, 0},
        {kPathPointLine, size, size},
        {kPathPointLine | kPathPointCloseSubpath, 0, size},
    });
}

} // namespace

TEST(PathPoints, BuildPainterPathKeepsFiguresAndCurves) {
    const QPainterPath square = BuildPainterPath(*Square(10));
    EXPECT_EQ(square.fillRule(), Qt::OddEvenFill);
    EXPECT_TRUE(square.contains(QPointF(5, 5)));
    EXPECT_EQ(square.boundingRect(), QRectF(0, 0, 10, 10));

    const PathPointList curve{
        {kPathPointStart, 0, 0},    {kPathPointBezier, 0, 10},
        {kPathPointBezier, 10, 10}, {kPathPointBezier | kPathPointCloseSubpath, 10, 0},
        {kPathPointLine, 20, 20},                                // a figure without a start point
        {kPathPointBezier, 30, 20}, {kPathPointBezier, 30, 30}}; // incomplete Bezier: lines
    const QPainterPath p = BuildPainterPath(curve);
    ASSERT_GE(p.elementCount(), 4);
    EXPECT_EQ(p.elementAt(1).type, QPainterPath::CurveToElement);
    EXPECT_TRUE(p.elementAt(p.elementCount() - 1).isLineTo());
    EXPECT_TRUE(BuildPainterPath({}).isEmpty());
}

TEST(PathElement, DrawsTheSharedIconStretchedIntoItsBox) {
    DPaper paper;
    auto points = Square(10);
    DPath icon(&paper, QPoint(10, 10), points, 100, 50);
    EXPECT_EQ(icon.GetKind(), ElementKind::Path);
    EXPECT_EQ(icon.GetTypeName(), QStringLiteral("图标"));
    EXPECT_EQ(icon.fillColor, 0u);
    EXPECT_EQ(icon.backgroundColor, -1);
    icon.fillColor = 0xFF0000;       // blue
    icon.backgroundColor = 0x0000FF; // red: kept, never drawn
    const QImage img = Render(icon, 140, 80);
    EXPECT_EQ(InkBox(img), QRect(10, 10, 100, 50));
    EXPECT_EQ(img.pixel(60, 35), qRgb(0, 0, 255));
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ASSERT_NE(img.pixel(x, y), qRgb(255, 0, 0));

    icon.SetRect(Rect{0, 0, 20, 20});
    EXPECT_EQ(icon.GetRect(), (Rect{0, 0, 20, 20}));

    auto copy = icon.Clone();
    EXPECT_EQ(copy->GetId(), icon.GetId());
    EXPECT_EQ(dynamic_cast<DPath&>(*copy).path.get(), points.get());

    PathPointList exported{{1, 2, 3}};
    icon.ExportPoints(exported);
    EXPECT_EQ(exported, *points);

    // No points: nothing but the selection frame; a path without area draws nothing.
    DPath empty(&paper, QPoint(10, 10), std::make_shared<const PathPointList>(), 100, 50);
    PathPointList untouched{{1, 2, 3}};
    empty.ExportPoints(untouched);
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_TRUE(InkBox(Render(empty, 140, 80)).isEmpty());
    EXPECT_FALSE(InkBox(Render(empty, 140, 80, 1.0f, true)).isEmpty());
    DPath none(&paper, QPoint(10, 10), nullptr, 100, 50);
    EXPECT_TRUE(InkBox(Render(none, 140, 80)).isEmpty());
    DPath flat(&paper, QPoint(10, 10),
               std::make_shared<const PathPointList>(
                   PathPointList{{kPathPointStart, 3, 3}, {kPathPointLine, 3, 3}}),
               100, 50);
    EXPECT_TRUE(InkBox(Render(flat, 140, 80)).isEmpty());
}

TEST(WordArt, DefaultsNamesAndEmptyText) {
    DPaper paper;
    DWordArt w(&paper);
    EXPECT_EQ(w.GetKind(), ElementKind::WordArt);
    EXPECT_EQ(w.GetTypeName(), QStringLiteral("艺术字"));
    EXPECT_EQ(w.GetRect(), (Rect{0, 0, 2000, 2000}));
    EXPECT_EQ(w.arcAngle, 20);
    EXPECT_EQ(w.outlineWidth, 10);
    EXPECT_EQ(w.font.lfHeight, 318);
    EXPECT_EQ(w.font.faceName(), u"宋体");
    const std::pair<int, const char*> names[] = {
        {0, "自由拉伸"}, {1, "圆形环绕"}, {2, "向左倾斜"}, {3, "向右倾斜"}, {4, "由近及远"},
        {5, "由远及近"}, {6, "向上弧形"}, {7, "向下弧形"}, {8, "自由拉伸"}, {-1, "自由拉伸"}};
    for (const auto& [style, name] : names)
        EXPECT_EQ(DWordArt::GetStyleName(style), QString::fromUtf8(name)) << style;
    w.warpStyle = 6;
    EXPECT_EQ(w.GetStyle(), 6);
    // An empty text draws nothing, not even when selected.
    EXPECT_TRUE(InkBox(Render(w, 120, 120, 0.05f, true)).isEmpty());
    w.text = QStringLiteral("AB");
    EXPECT_FALSE(InkBox(Render(w, 120, 120, 0.05f, true)).isEmpty());
    auto copy = w.Clone();
    EXPECT_EQ(dynamic_cast<DWordArt&>(*copy).text, w.text);
    EXPECT_EQ(copy->GetId(), w.GetId());
}

TEST(WordArt, CirclePlacesCentredAtTheTop) {
    // Box (0, 0, 200, 100), em 10: rx 95, ry 45, centre (100, 50).
    struct Case {
        int n;
        std::vector<double> angles;
    };
    const Case cases[] = {{1, {0}}, {3, {-20, 0, 20}}, {4, {-30, -10, 10, 30}}, {2, {-10, 10}}};
    for (const Case& c : cases) {
        const auto places = WordArtPlaces(1, c.n, 20, 10, 0, 0, 200, 100);
        ASSERT_EQ(places.size(), c.angles.size());
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_NEAR(places[i].angle, c.angles[i], 1e-9) << c.n << " " << i;
            const double theta = c.angles[i] * 3.14159 / 180;
            EXPECT_NEAR(places[i].centre.x(), 100 + std::sin(theta) * 95, 1e-9);
            EXPECT_NEAR(places[i].centre.y(), 50 - std::cos(theta) * 45, 1e-9);
        }
    }
    const auto three = WordArtPlaces(1, 3, 20, 10, 0, 0, 200, 100);
    EXPECT_DOUBLE_EQ(three[1].centre.x(), 100);
    EXPECT_DOUBLE_EQ(three[1].centre.y(), 5);
    EXPECT_TRUE(WordArtPlaces(0, 3, 20, 10, 0, 0, 200, 100).empty());
    EXPECT_TRUE(WordArtPlaces(1, 0, 20, 10, 0, 0, 200, 100).empty());
}

TEST(WordArt, ArcPlacesAlongTheCurve) {
    // One character sits at half the length, the top of the arch, upright.
    for (int style : {6, 7}) {
        const auto one = WordArtPlaces(style, 1, 20, 10, 0, 0, 200, 100);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NEAR(one[0].centre.x(), 100, 1e-6);
        EXPECT_NEAR(one[0].centre.y(), style == 6 ? 25 : 75, 1e-6);
        EXPECT_NEAR(one[0].angle, 0, 1e-3);
    }
    // Symmetric text on the upward arch: mirrored places and turns, rising then falling.
    const auto five = WordArtPlaces(6, 5, 20, 10, 0, 0, 300, 120);
    ASSERT_EQ(five.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(five[i].centre.x(), 300 - five[4 - i].centre.x(), 1e-4);
        EXPECT_NEAR(five[i].centre.y(), five[4 - i].centre.y(), 1e-4);
        EXPECT_NEAR(five[i].angle, -five[4 - i].angle, 1e-3);
    }
    EXPECT_LT(five[0].angle, 0); // the left side turns anticlockwise on the way up
    EXPECT_NEAR(five[2].angle, 0, 1e-3);
    EXPECT_GT(WordArtPlaces(7, 5, 20, 10, 0, 0, 300, 120)[0].angle, 0);
}

TEST(WordArtCurveTest, LengthMatchesNumericIntegration) {
    struct Case {
        double x0, y0, x1, y1, x2, y2;
    };
    const Case cases[] = {
        {0, 50, 100, 0, 200, 50},                 // the upward arch
        {0, 50, 100, 100, 200, 50},               // the downward arch
        {3, 7, 250, -80, 40, 300},                // lopsided
        {0, 0, 50, 0, 100, 0},                    // straight, a = 0
        {0, 0, 10, 0, 30, 0},                     // collinear, uneven speed
        {0, 0, 0, 5000, 0, 0},                    // turns back on itself (cusp)
        {0, 0, 100, 0, 0, 0},                     // turns back: a logarithm of 0
        {0, 600000, 500000, 0, 1000000, 600000},  // 32-bit products overflow here
        {0, 0, 40000000, -30000000, 90000000, 5}, // far beyond
    };
    for (const Case& c : cases) {
        WordArtCurve curve;
        curve.Build(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 8);
        const double expected = BezierLength(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, 1.0);
        EXPECT_NEAR(curve.length, expected, 1e-6 * expected + 1e-6) << c.x1 << "," << c.y1;
        for (double t : {0.1, 0.37, 0.5, 0.9}) {
            const double part = BezierLength(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, t);
            EXPECT_NEAR(curve.LengthAt(t), part, 1e-5 * expected + 1e-6);
            // The parameter found for that length gives the length back.
            const double found = curve.ParameterAtLength(t, part);
            EXPECT_NEAR(curve.LengthAt(found), part, 1e-5 * expected + 1e-5);
        }
        ASSERT_EQ(curve.points.size(), 9u);
        for (size_t i = 0; i < curve.points.size(); ++i) {
            EXPECT_TRUE(std::isfinite(curve.points[i].x()) && std::isfinite(curve.points[i].y()));
            EXPECT_TRUE(std::isfinite(curve.angles[i]));
        }
        EXPECT_DOUBLE_EQ(curve.points[0].x(), c.x0);
        EXPECT_DOUBLE_EQ(curve.points[0].y(), c.y0);
    }
}

TEST(WordArtCurveTest, SamplesAtEqualLengthsWithTangentAngles) {
    WordArtCurve curve;
    curve.Build(0, 100, 150, -60, 400, 100, 40);
    ASSERT_EQ(curve.points.size(), 41u);
    ASSERT_EQ(curve.angles.size(), 41u);
    // Neighbouring samples are one 41st of the length apart (chords of short arcs).
    const double step = curve.length / 41;
    for (size_t i = 1; i < curve.points.size(); ++i) {
        const QPointF d = curve.points[i] - curve.points[i - 1];
        EXPECT_NEAR(std::hypot(d.x(), d.y()), step, step * 0.005) << i;
    }
    // The first tangent points up and right: between 90 (right) and 180 (up).
    EXPECT_GT(curve.angles[0], 90);
    EXPECT_LT(curve.angles[0], 180);
    // Straight down gives 0, straight right 90.
    WordArtCurve down;
    down.Build(0, 0, 0, 10, 0, 20, 1);
    EXPECT_NEAR(down.angles[1], 0, 1e-9);
    WordArtCurve right;
    right.Build(0, 0, 10, 0, 20, 0, 1);
    EXPECT_NEAR(right.angles[1], 90 * 3.14159265358979 / 3.14159, 1e-9);

    WordArtCurve empty;
    empty.Build(0, 0, 1, 1, 2, 2, 0);
    EXPECT_TRUE(empty.points.empty());
    EXPECT_TRUE(empty.angles.empty());
    curve.Build(0, 0, 1, 1, 2, 2, -4); // a rebuild with no count empties the lists
    EXPECT_TRUE(curve.points.empty());
}

TEST(WordArtCurveTest, DegenerateCurvesReturnQuickly) {
    // Points only, zero height arches, huge and non-finite input: no hang, finite places.
    const auto start = std::chrono::steady_clock::now();
    for (int style : {6, 7}) {
        for (const QRect& box :
             {QRect(0, 0, 0, 0), QRect(0, 0, 200, 0), QRect(0, 0, 0, 200), QRect(0, 0, 1, 1),
              QRect(-2000000000, 0, 2000000000, 2000000000)}) {
            const auto places =
                WordArtPlaces(style, 30, 20, 10, box.x(), box.y(), box.width(), box.height());
            ASSERT_EQ(places.size(), 30u);
            for (const WordArtPlace& p : places)
                EXPECT_TRUE(std::isfinite(p.centre.x()) && std::isfinite(p.centre.y()) &&
                            std::isfinite(p.angle));
        }
    }
    WordArtCurve curve;
    curve.Build(NAN, 0, INFINITY, 0, 1e300, -1e300, 5);
    EXPECT_EQ(curve.points.size(), 6u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(WordArt, WarpStylesShapeTheGlyphs) {
    DPaper paper;
    paper.dpi = 254; // 10 units a pixel at scale 0.1
    DWordArt w(&paper);
    w.text = QStringLiteral("HH");
    w.x = 100;
    w.y = 100;
    w.width = 2000;
    w.height = 1000;
    w.font.lfHeight = 300;
    const float s = 0.1f;
    // Box (10, 10, 200, 100) in pixels.
    w.warpStyle = 0;
    const QRect box = InkBox(Render(w, 240, 140, s));
    EXPECT_NEAR(box.left(), 10, 1);
    EXPECT_NEAR(box.top(), 10, 1);
    EXPECT_NEAR(box.right(), 209, 1);
    EXPECT_NEAR(box.bottom(), 109, 1);

    // Leans: the left stem in the upper half descends to the lower half on the right.
    w.warpStyle = 2;
    QImage img = Render(w, 240, 140, s);
    EXPECT_GT(InkInColumn(img, 12, 10, 60), 40);
    EXPECT_EQ(InkInColumn(img, 12, 62, 110), 0);
    EXPECT_EQ(InkInColumn(img, 207, 10, 58), 0);
    EXPECT_GT(InkInColumn(img, 207, 60, 110), 40);
    w.warpStyle = 3;
    img = Render(w, 240, 140, s);
    EXPECT_EQ(InkInColumn(img, 12, 10, 58), 0);
    EXPECT_GT(InkInColumn(img, 207, 10, 60), 40);

    // Perspective: half height at the ends and full in the middle, or the other way.
    w.warpStyle = 4;
    img = Render(w, 240, 140, s);
    EXPECT_NEAR(InkInColumn(img, 11, 0, 140), 50, 3);
    EXPECT_EQ(InkInColumn(img, 11, 10, 30), 0);
    w.warpStyle = 5;
    img = Render(w, 240, 140, s);
    EXPECT_NEAR(InkInColumn(img, 11, 0, 140), 100, 3);

    // Hollow: only the outline of the stem.
    w.warpStyle = 0;
    w.text = QStringLiteral("H");
    img = Render(w, 240, 140, s);
    const int filled = InkInColumn(img, 16, 0, 140);
    w.hollow = true;
    img = Render(w, 240, 140, s);
    EXPECT_GT(filled, 90);
    EXPECT_LT(InkInColumn(img, 16, 0, 140), 10);

    // The circle and arc styles draw inside the box area.
    for (int style : {1, 6, 7}) {
        w.hollow = false;
        w.text = QStringLiteral("ABCDE");
        w.warpStyle = style;
        const QRect ink = InkBox(Render(w, 240, 140, s));
        EXPECT_FALSE(ink.isEmpty()) << style;
        EXPECT_TRUE(QRect(0, 0, 230, 130).contains(ink)) << style;
    }
}
