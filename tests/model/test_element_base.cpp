#include "model/DElement.h"
#include "model/DLine.h"
#include "model/DShapes.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace vantrix;

namespace {

// Independent rotation: clockwise on screen (y down) by `degrees` about (cx, cy).
QPointF Turn(double px, double py, double degrees, double cx, double cy) {
    const double a = degrees * M_PI / 180.0;
    const double dx = px - cx, dy = py - cy;
    return QPointF(cx + dx * std::cos(a) - dy * std::sin(a),
                   cy + dx * std::sin(a) + dy * std::cos(a));
}

QPoint Rounded(const QPointF& p) {
    return QPoint(static_cast<int>(std::lround(p.x())), static_cast<int>(std::lround(p.y())));
}

// Records BeginTrack calls.
class TrackedBox : public DBox {
public:
    using DBox::DBox;
    void BeginTrack(const Rect& r) override {
        ++begun;
        lastPress = r;
    }
    int begun = 0;
    Rect lastPress;
};

// Counts destructions to show who owns elements.
class CountedBox : public DBox {
public:
    CountedBox(DPaper* paper, int* deaths) : DBox(paper, {0, 0}, {10, 10}), deaths_(deaths) {}
    ~CountedBox() override { ++*deaths_; }

private:
    int* deaths_;
};

bool HasInk(const QImage& img, int x, int y) {
    return img.valid(x, y) && img.pixel(x, y) != qRgb(255, 255, 255);
}

} // namespace

TEST(DPaper, DefaultsIdsAndCopy) {
    DPaper paper;
    EXPECT_EQ(paper.rows, 1);
    EXPECT_EQ(paper.columns, 1);
    EXPECT_EQ(paper.dpi, 203);
    EXPECT_EQ(paper.nextElementId, 0);
    EXPECT_EQ(paper.labelWidth, 0);
    EXPECT_EQ(paper.backgroundColor, 0);
    EXPECT_EQ(paper.cornerRadius, 0);
    EXPECT_EQ(paper.horizontalOffset, 0);
    EXPECT_TRUE(paper.labelId.isEmpty());
    EXPECT_TRUE(paper.printerLanguage.isEmpty());

    DBox first(&paper, {0, 0}, {1, 1});
    DLine second(&paper, {0, 0}, {1, 1});
    DSelect third(&paper, {0, 0}, {1, 1});
    EXPECT_EQ(first.GetId(), 1);
    EXPECT_EQ(second.GetId(), 2);
    EXPECT_EQ(third.GetId(), 3) << "the selection rectangle takes an id too";

    DPaper source;
    source.nextElementId = 50;
    source.labelWidth = 6500;
    source.dpi = 300;
    source.verticalOffset = -12;
    source.labelId = QStringLiteral("ABC");
    source.printerLanguage = QStringLiteral("PPLB");
    DPaper target;
    target.nextElementId = 7;
    target.CopyFrom(source);
    EXPECT_EQ(target.labelWidth, 6500);
    EXPECT_EQ(target.dpi, 300);
    EXPECT_EQ(target.verticalOffset, -12);
    EXPECT_EQ(target.labelId, QStringLiteral("ABC"));
    EXPECT_EQ(target.printerLanguage, QStringLiteral("PPLB"));
    DEllipse next(&target, {0, 0}, {1, 1});
    EXPECT_EQ(next.GetId(), 8) << "CopyFrom keeps the target's counter";

    target.CopyFrom(target);
    EXPECT_EQ(target.nextElementId, 8);
    EXPECT_EQ(target.labelWidth, 6500);
}

TEST(DPaper, DpiThatWouldDivideByZeroFallsBackToTheDefault) {
    DPaper good;
    for (int dpi : {0, -1, -300}) {
        DPaper paper;
        paper.dpi = dpi;
        EXPECT_EQ(paper.EffectiveDpi(), 203) << dpi;
        EXPECT_EQ(paper.dpi, dpi) << "the stored value is kept";
        EXPECT_FLOAT_EQ(paper.PixelsPerUnit(1.0f), good.PixelsPerUnit(1.0f));
        EXPECT_FLOAT_EQ(HitTolerance(&paper, 1.0f), HitTolerance(&good, 1.0f));
        DBox box(&paper, {0, 0}, {1000, 500});
        ElementHitInfo hit;
        EXPECT_TRUE(box.HitTestHandles({1030, 0}, hit, 1.0f, false)) << dpi;
        EXPECT_EQ(hit.code, 2);
    }
}

TEST(DElement, HandleToleranceIsThreeScreenPixels) {
    struct Case {
        int dpi;
        float zoom;
        QPoint press;
        bool hit;
        int code;
    } cases[] = {
        {254, 1.0f, {1030, 0}, true, 2},   // exactly 30 units right of the right edge
        {254, 1.0f, {1031, 0}, false, 0},  // one unit further
        {254, 1.0f, {1000, -30}, true, 2}, // bound included vertically too
        {254, 2.0f, {1016, 0}, false, 0},  // zoom 2 halves the tolerance to 15
        {254, 2.0f, {1015, 250}, true, 3}, // right-middle handle
        {203, 1.0f, {500, 537}, true, 5},  // 37.54 units at 203 DPI
        {203, 1.0f, {500, 538}, false, 0},
    };
    for (const Case& c : cases) {
        DPaper paper;
        paper.dpi = c.dpi;
        DBox box(&paper, {0, 0}, {1000, 500});
        ElementHitInfo hit;
        hit.code = -1;
        EXPECT_EQ(box.HitTestHandles(c.press, hit, c.zoom, false), c.hit)
            << c.dpi << " " << c.press.x() << "," << c.press.y();
        if (c.hit) {
            EXPECT_EQ(hit.code, c.code);
            EXPECT_EQ(hit.element, &box);
            EXPECT_EQ(hit.rect, (Rect{0, 0, 1000, 500}));
        } else {
            EXPECT_EQ(hit.code, -1) << "a miss leaves the record unchanged";
        }
    }

    DPaper paper;
    DBox tiny(&paper, {0, 0}, {4, 4});
    ElementHitInfo hit;
    ASSERT_TRUE(tiny.HitTestHandles({2, 2}, hit, 1.0f, false));
    EXPECT_EQ(hit.code, 0) << "every handle is within reach; the lowest code wins";
}

TEST(DElement, BeginTrackRunsOnlyWhenAsked) {
    DPaper paper;
    TrackedBox box(&paper, {100, 100}, {300, 200});
    ElementHitInfo hit;
    ASSERT_TRUE(box.HitTestHandles({300, 200}, hit, 1.0f, false));
    EXPECT_EQ(box.begun, 0);
    ASSERT_TRUE(box.HitTestHandles({300, 200}, hit, 1.0f, true));
    EXPECT_EQ(box.begun, 1);
    EXPECT_EQ(box.lastPress, (Rect{100, 100, 300, 200}));
    EXPECT_EQ(hit.code, 4);

    ElementHitInfo info;
    SetHitInfo(info, 3, 1, 2, Rect{1, 2, 3, 4}, nullptr, true);
    EXPECT_EQ(info.code, 3);
    EXPECT_EQ(info.index, 1);
    EXPECT_EQ(info.third, 2);
    EXPECT_EQ(info.element, nullptr);
}

TEST(DElement, RotatedHandlesAreHitWhereTheScreenShowsThem) {
    for (int degrees : {30, 90, -45}) {
        DPaper paper;
        paper.dpi = 254; // tolerance 30 units
        DBox box(&paper, {1000, 2000}, {3000, 3000});
        box.rotation = degrees;
        const double handles[8][2] = {{1000, 2000}, {2000, 2000}, {3000, 2000}, {3000, 2500},
                                      {3000, 3000}, {2000, 3000}, {1000, 3000}, {1000, 2500}};
        for (int code = 0; code < 8; ++code) {
            const QPointF screen = Turn(handles[code][0], handles[code][1], degrees, 1000, 2000);
            ElementHitInfo hit;
            ASSERT_TRUE(box.HitTestHandles(Rounded(screen), hit, 1.0f, false))
                << degrees << " code " << code;
            EXPECT_EQ(hit.code, code) << degrees;
            // The unrotated handle position does not find this handle (except at the
            // centre of rotation).
            if (code != 0) {
                ElementHitInfo other;
                const QPoint unrotated(static_cast<int>(handles[code][0]),
                                       static_cast<int>(handles[code][1]));
                if (box.HitTestHandles(unrotated, other, 1.0f, false)) {
                    EXPECT_NE(other.code, code) << degrees;
                }
            }
        }
        // Contains: the turned centre is inside, a point inside the unturned box but far from
        // the turned one is outside.
        EXPECT_TRUE(box.ContainsPoint(Rounded(Turn(2000, 2500, degrees, 1000, 2000)), 1.0f));
        EXPECT_FALSE(box.ContainsPoint({2900, 2900}, 1.0f)) << degrees;
    }
}

TEST(DElement, ContainsPointIncludesEdgesAndRefusesEmptyBoxes) {
    DPaper paper;
    DBox box(&paper, {100, 200}, {300, 400});
    struct Case {
        QPoint p;
        bool inside;
    } cases[] = {{{100, 200}, true},  {{300, 400}, true},  {{300, 300}, true},
                 {{301, 300}, false}, {{200, 199}, false}, {{99, 400}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(box.ContainsPoint(c.p, 1.0f), c.inside) << c.p.x() << "," << c.p.y();

    for (auto size : {QPoint(0, 50), QPoint(50, 0), QPoint(0, 0)}) {
        DBox empty(&paper, {100, 100}, QPoint(100, 100) + size);
        EXPECT_FALSE(empty.ContainsPoint({100, 100}, 1.0f));
        EXPECT_FALSE(empty.ContainsPoint(QPoint(100, 100) + size, 1.0f));
    }
}

TEST(DElement, MoveHandleClampsToOneUnit) {
    struct Case {
        int code;
        QPoint drag;
        Rect expected;
    } cases[] = {
        {0, {2000, 100}, {999, 100, 1000, 500}},
        {0, {-50, -60}, {-50, -60, 1000, 500}},
        {1, {300, 900}, {0, 499, 1000, 500}},
        {2, {-5000, 20}, {0, 20, 1, 500}},
        {3, {30, 999}, {0, 0, 1030, 500}},
        {4, {-2000, -2000}, {0, 0, 1, 1}},
        {5, {7, -600}, {0, 0, 1000, 1}},
        {6, {1000, 1}, {999, 0, 1000, 501}},
        {7, {-10, 10}, {-10, 0, 1000, 500}},
        {9, {100, 100}, {0, 0, 1000, 500}}, // unknown code moves nothing
    };
    for (const Case& c : cases) {
        DPaper paper;
        DBox box(&paper, {0, 0}, {1000, 500});
        box.MoveHandle(c.code, 0, 0, 0, 0, c.drag.x(), c.drag.y(), 0, box.GetRect());
        EXPECT_EQ(box.GetRect(), c.expected) << "code " << c.code;
    }
}

TEST(DElement, MoveHandleOfRotatedElementKeepsTheFarEdgeOnScreen) {
    for (int degrees : {30, 90, -45}) {
        DPaper paper;
        DBox box(&paper, {1000, 1000}, {3000, 2000});
        box.rotation = degrees;
        const Rect press = box.GetRect();
        // The left edge (code 7) is dragged along the element's own x axis by 400 units.
        const QPointF axis = Turn(1400, 1000, degrees, 1000, 1000) - QPointF(1000, 1000);
        const QPointF farCorner = Turn(3000, 2000, degrees, 1000, 1000);
        box.MoveHandle(7, 0, 0, 0, 0, static_cast<int>(std::lround(axis.x())),
                       static_cast<int>(std::lround(axis.y())), 0, press);
        EXPECT_NEAR(box.width, 1600, 2) << degrees;
        EXPECT_EQ(box.height, 1000) << degrees;
        const QPointF farAfter = Turn(box.x + box.width, box.y + box.height, degrees, box.x, box.y);
        EXPECT_NEAR(farAfter.x(), farCorner.x(), 2.5) << degrees;
        EXPECT_NEAR(farAfter.y(), farCorner.y(), 2.5) << degrees;
    }
}

TEST(DElement, GetRotatedRectTurnsOnlyTheTopLeftCorner) {
    DPaper paper;
    DBox box(&paper, {100, 200}, {500, 400});
    EXPECT_EQ(box.GetRotatedRect(), box.GetRect());
    box.rotation = 90;
    EXPECT_EQ(box.GetRotatedRect(), box.GetRect()) << "the corner is the centre of rotation";
    box.rotation = 37;
    EXPECT_EQ(box.GetRotatedRect(), box.GetRect());

    // A line whose start is its bottom-right corner: its box's top-left corner does turn.
    DLine line(&paper, {1000, 1000}, {0, 0});
    line.rotation = 90;
    EXPECT_EQ(line.GetRect(), (Rect{0, 0, 1000, 1000}));
    // (0, 0) turned 90 degrees about (1000, 1000) is (2000, 0); right and bottom stay.
    EXPECT_EQ(line.GetRotatedRect(), (Rect{1000, 0, 2000, 1000}));
}

TEST(DSelect, NormalisesItsTwoPoints) {
    DPaper paper;
    struct Case {
        QPoint a, b;
        int x, y, w, h;
    } cases[] = {{{50, 80}, {10, 20}, 10, 20, 40, 60},
                 {{10, 80}, {50, 20}, 10, 20, 40, 60},
                 {{-5, -5}, {-5, -5}, -5, -5, 0, 0}};
    for (const Case& c : cases) {
        DSelect s(&paper, c.a, c.b);
        EXPECT_EQ(s.x, c.x);
        EXPECT_EQ(s.y, c.y);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.GetRect(), (Rect{c.x, c.y, c.x + c.w, c.y + c.h}));
        s.SetRect(Rect{0, 0, 1, 1});
        EXPECT_EQ(s.x, c.x) << "SetRect does nothing";
        EXPECT_EQ(s.GetKind(), ElementKind::Select);
    }
}

TEST(DSelect, DrawsADashedCyanFrame) {
    DPaper paper;
    DSelect s(&paper, {10, 10}, {90, 50});
    QImage img(100, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter g(&img);
        s.Draw(g, false, 1.0f);
    }
    // Top edge: runs of 4 cyan pixels and 4 blank ones.
    std::vector<int> runs;
    bool on = false;
    for (int x = 8; x < 92; ++x) {
        const bool cyan = img.pixel(x, 10) == qRgb(0, 255, 255);
        if (runs.empty() || cyan != on) {
            runs.push_back(0);
            on = cyan;
        }
        ++runs.back();
    }
    ASSERT_GE(runs.size(), 10u);
    for (size_t i = 2; i + 2 < runs.size(); ++i)
        EXPECT_EQ(runs[i], 4) << "run " << i;
    EXPECT_EQ(img.pixel(50, 30), qRgb(255, 255, 255)) << "not filled";
}

TEST(ElementMap, OwnsItsElementsInIdOrder) {
    int deaths = 0;
    DPaper paper;
    {
        ElementMap map;
        auto a = std::make_unique<CountedBox>(&paper, &deaths);
        auto b = std::make_unique<CountedBox>(&paper, &deaths);
        auto c = std::make_unique<CountedBox>(&paper, &deaths);
        const int ids[] = {c->GetId(), a->GetId(), b->GetId()};
        for (auto* e : {&c, &a, &b}) {
            const int id = (*e)->GetId();
            map.emplace(id, std::move(*e));
        }
        int previous = 0;
        for (const auto& [id, element] : map) {
            EXPECT_GT(id, previous);
            EXPECT_EQ(id, element->GetId());
            previous = id;
        }
        map.erase(ids[1]);
        EXPECT_EQ(deaths, 1) << "removing deletes";
    }
    EXPECT_EQ(deaths, 3);
}

TEST(DElement, CloneKeepsIdAndIsIndependent) {
    DPaper paper;
    DBox box(&paper, {10, 20}, {110, 70});
    box.selection = 2;
    box.rotation = 15;
    box.printable = false;
    box.fillColor = 0x123456;
    box.cornerRadius = 9;
    std::unique_ptr<DElement> copy = box.Clone();
    EXPECT_EQ(paper.nextElementId, 1) << "a clone takes no id";
    auto* c = dynamic_cast<DBox*>(copy.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetId(), box.GetId());
    EXPECT_EQ(c->GetPaper(), &paper);
    EXPECT_EQ(c->selection, 2);
    EXPECT_EQ(c->rotation, 15);
    EXPECT_FALSE(c->printable);
    EXPECT_EQ(c->fillColor, 0x123456);
    EXPECT_EQ(c->cornerRadius, 9);
    c->Offset(5, 5);
    EXPECT_EQ(box.x, 10);

    std::unique_ptr<DElement> pasted = box.Clone();
    pasted->SetId(paper.TakeNextElementId());
    EXPECT_EQ(pasted->GetId(), 2);
}

TEST(DElement, DrawHandlesAtTheEightPoints) {
    DPaper paper;
    DBox box(&paper, {20, 20}, {120, 60});
    QImage img(160, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter g(&img);
        box.DrawHandles(g, QPen(Qt::black), QBrush(Qt::red), 1.0f);
    }
    const QPoint expected[] = {{20, 20},  {70, 20}, {120, 20}, {120, 40},
                               {120, 60}, {70, 60}, {20, 60},  {20, 40}};
    for (const QPoint& p : expected) {
        EXPECT_EQ(img.pixel(p), qRgb(255, 0, 0)) << "filled at " << p.x() << "," << p.y();
        EXPECT_TRUE(HasInk(img, p.x() - 4, p.y())) << "outline radius 4";
        EXPECT_FALSE(HasInk(img, p.x() - 6, p.y()));
    }
    EXPECT_FALSE(HasInk(img, 45, 40));

    // Rotated by 90 degrees about the box's top-left pixel: (120, 60) shows at (-20, 120).
    box.rotation = 90;
    box.Offset(60, 0);
    img.fill(Qt::white);
    {
        QPainter g(&img);
        box.DrawHandles(g, QPen(Qt::black), QBrush(Qt::red), 1.0f);
    }
    EXPECT_EQ(img.pixel(80, 20), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(40, 70), qRgb(255, 0, 0)) << "mid-bottom handle turned";
    EXPECT_EQ(img.pixel(80, 70), qRgb(255, 0, 0)) << "mid-top handle turned";
    EXPECT_FALSE(HasInk(img, 130, 20)) << "no handle at the unturned corner";
}
