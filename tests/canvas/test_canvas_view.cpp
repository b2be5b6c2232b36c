// The canvas view: fit zoom, zoom steps, scrolling, ruler steps and pixel probes of a paint.
#include "CanvasTestSupport.h"

#include "model/ImageHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrix;
using canvastest::CanvasFixture;

namespace {

bool Sane(const Rect& r) {
    return std::abs(r.left) < 1000000 && std::abs(r.right) < 1000000 && std::abs(r.top) < 1000000 &&
           std::abs(r.bottom) < 1000000;
}

TEST(CanvasView, FitsAndCentresTheLabel) {
    CanvasFixture f(1000, 700, 6500, 4500);
    const UIBaseCanvas& c = *f.canvas;
    const double expected = std::min((685.0 - 18 - 20) / (4500 * 203 / 2540.0),
                                     (985.0 - 18 - 20) / (203 * 6500 / 2540.0));
    EXPECT_NEAR(c.fitZoom, expected, 1e-5);
    EXPECT_FLOAT_EQ(c.zoom, c.fitZoom);
    EXPECT_EQ(c.zoomIndex, 10);
    EXPECT_TRUE(c.horizontalThumb.IsEmpty());
    EXPECT_TRUE(c.verticalThumb.IsEmpty());
    EXPECT_EQ(c.viewRect, (Rect{18, 18, 985, 685}));
    // Centred: equal grey on both sides, within a rounding pixel.
    const int vw = c.viewRect.Width(), vh = c.viewRect.Height();
    EXPECT_NEAR(c.paperRect.left, vw - c.paperRect.right, 1);
    EXPECT_NEAR(c.paperRect.top, vh - c.paperRect.bottom, 1);
    EXPECT_EQ(c.verticalTrack, (Rect{985, 16, 1000, 669}));
    EXPECT_EQ(c.horizontalTrack, (Rect{216, 685, 969, 700}));
}

TEST(CanvasView, ZoomIndexIsClampedToTheTable) {
    CanvasFixture f(1000, 700, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    c.SetZoomIndex(25);
    EXPECT_EQ(c.zoomIndex, 20);
    EXPECT_FLOAT_EQ(c.zoom, 32 * c.fitZoom);
    c.SetZoomIndex(-3);
    EXPECT_EQ(c.zoomIndex, 0);
    EXPECT_FLOAT_EQ(c.zoom, c.fitZoom / 32);
    // A relayout returns to the fit zoom and to index 10.
    f.manager.Resize(1000, 700);
    EXPECT_EQ(c.zoomIndex, 10);
    EXPECT_FLOAT_EQ(c.zoom, c.fitZoom);
}

TEST(CanvasView, RulerStepAtThreePixelsPerMillimetre) {
    CanvasFixture f(1000, 700, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    c.SetZoom(static_cast<float>(3.0 / (203 / 25.4)));
    EXPECT_EQ(c.RulerStepMillimetres(), 2);
    const QImage image = f.Paint();
    EXPECT_EQ(c.horizontalStep, 200);
    EXPECT_EQ(c.verticalStep, 200);
    // A labelled tick (full height) every 20 mm, minor ticks from y = 12 down.
    const int origin = c.horizontalRuler.left + c.paperRect.left;
    auto at = [&](int mm, int y) {
        return qGray(image.pixel(origin + static_cast<int>(std::lround(mm * 3.0)), y));
    };
    EXPECT_LT(at(20, 2), 128);
    EXPECT_LT(at(40, 2), 128);
    EXPECT_GT(at(6, 2), 128); // clear of the "0" label
    EXPECT_LT(at(6, 14), 128);
    EXPECT_GT(at(5, 14), 128); // no tick between the 2 mm steps
    c.SetZoom(static_cast<float>(5.0 / (203 / 25.4)));
    EXPECT_EQ(c.RulerStepMillimetres(), 1);
}

TEST(CanvasView, WheelScrollsAndZooms) {
    CanvasFixture f(1000, 700, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    c.SetZoomIndex(12); // 3 x the fit: the paper overflows both ways
    ASSERT_FALSE(c.horizontalThumb.IsEmpty());
    const Rect before = c.horizontalThumb;
    const QPoint overBar(c.horizontalTrack.left + 2, c.horizontalTrack.top + 5);
    EXPECT_TRUE(c.OnMouseWheel(0, -120, overBar));
    const int room = c.horizontalTrack.right - before.right;
    EXPECT_EQ(c.horizontalThumb.left - before.left, std::min(120, room));
    for (int i = 0; i < 20; ++i)
        c.OnMouseWheel(0, -120, overBar);
    EXPECT_EQ(c.horizontalThumb.right, c.horizontalTrack.right);
    EXPECT_NEAR(c.paperRight, c.viewRect.Width(), 0.01); // right edge at the view's edge

    // Elsewhere the wheel scrolls vertically.
    const int top = c.verticalThumb.top;
    EXPECT_TRUE(c.OnMouseWheel(0, -120, QPoint(400, 300)));
    EXPECT_GT(c.verticalThumb.top, top);

    // Ctrl: zoom by one index; at 20 nothing changes.
    f.manager.ctrl = true;
    EXPECT_FALSE(c.OnMouseWheel(0, 120, QPoint(400, 300)));
    EXPECT_EQ(c.zoomIndex, 13);
    c.SetZoomIndex(20);
    const float z = c.zoom;
    c.OnMouseWheel(0, 120, QPoint(400, 300));
    EXPECT_EQ(c.zoomIndex, 20);
    EXPECT_EQ(c.zoom, z);
}

TEST(CanvasView, ArrowsThumbDragAndZoomKnob) {
    CanvasFixture f(1000, 700, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    c.SetZoomIndex(12);
    const Rect thumb = c.horizontalThumb;
    const QPoint right(c.rightArrow.left + 3, c.rightArrow.top + 3);
    f.manager.OnLButtonDown(right);
    EXPECT_EQ(c.pressedPart, 3);
    EXPECT_EQ(c.horizontalThumb.left, thumb.left + 10);
    f.manager.OnLButtonUp(right);
    EXPECT_EQ(c.pressedPart, 0);

    const Rect v = c.verticalThumb;
    const QPoint grab(v.left + 3, v.top + 3);
    f.manager.OnLButtonDown(grab);
    EXPECT_EQ(c.pressedPart, 6);
    f.manager.OnMouseMove(grab + QPoint(0, 5000)); // far past the end: stops at the track
    EXPECT_EQ(c.verticalThumb.bottom, c.verticalTrack.bottom);
    EXPECT_NEAR(c.paperBottom, c.viewRect.Height(), 0.01);
    f.manager.OnLButtonUp(grab);

    f.Paint(); // places the zoom knob
    const QPoint knob(c.zoomKnob.left + 3, c.zoomKnob.top + 3);
    f.manager.OnLButtonDown(knob);
    EXPECT_EQ(c.pressedPart, 7);
    f.manager.OnMouseMove(knob + QPoint(-14, 0)); // -14 * 21 / 138 = -2
    EXPECT_EQ(c.zoomIndex, 10);
    f.manager.OnLButtonUp(knob);
}

TEST(CanvasView, DegenerateViewsKeepAFiniteZoom) {
    struct Case {
        const char* name;
        int w, h;
    };
    const Case cases[] = {
        {"0 x 0", 0, 0}, {"40 x 40", 40, 40}, {"53 x 53", 53, 53}, {"1 x 900", 1, 900}};
    for (const Case& tc : cases) {
        CanvasFixture f(1000, 700, 6500, 4500);
        UIBaseCanvas& c = *f.canvas;
        f.manager.Resize(tc.w, tc.h);
        EXPECT_TRUE(std::isfinite(c.zoom) && c.zoom > 0) << tc.name;
        EXPECT_TRUE(std::isfinite(c.fitZoom) && c.fitZoom > 0) << tc.name;
        EXPECT_TRUE(Sane(c.paperRect) && Sane(c.horizontalThumb) && Sane(c.verticalThumb))
            << tc.name;
        c.ScrollHorizontal(30);
        c.ScrollVertical(-30);
        f.Paint();
        EXPECT_TRUE(std::isfinite(c.paperLeft) && std::isfinite(c.paperTop)) << tc.name;
    }
}

TEST(CanvasView, PaperThatExactlyFillsTheViewCannotScroll) {
    // 9670 units at 254 dpi are 967 pixels at zoom 1: the view width of a 1000-pixel canvas.
    CanvasFixture f(1000, 700, 9670, 50000, 254);
    UIBaseCanvas& c = *f.canvas;
    c.SetZoom(1.0f);
    ASSERT_EQ(c.paperRight - c.paperLeft, static_cast<float>(c.viewRect.Width()));
    EXPECT_EQ(c.horizontalThumb, (Rect{c.horizontalTrack.left, c.horizontalTrack.top,
                                       c.horizontalTrack.right, c.horizontalTrack.bottom}));
    const float left = c.paperLeft;
    c.ScrollHorizontal(40);
    c.ApplyHorizontalThumb();
    EXPECT_EQ(c.paperLeft, left);
    EXPECT_TRUE(std::isfinite(c.paperLeft));
}

QRgb ViewPixel(const QImage& image, const UIBaseCanvas& c, int x, int y) {
    return image.pixel(c.viewRect.left + c.paperRect.left + x,
                       c.viewRect.top + c.paperRect.top + y);
}

TEST(CanvasView, BackgroundTilesRepeatWithoutSeams) {
    // 100 mm at 254 dpi and zoom 1.5: 1500 pixels of paper, taller than the view.
    CanvasFixture f(1000, 700, 4000, 4000, 254);
    UIBaseCanvas& c = *f.canvas;
    c.paper.backgroundPattern = 2;
    c.SetZoom(1.5f); // 600 x 600 pixels of paper
    ASSERT_EQ(c.paperRect.Width(), 600);
    const std::unique_ptr<QImage> tile = LoadPngResource(12520);
    ASSERT_TRUE(tile && !tile->isNull());
    const QImage image = f.Paint();
    // Three columns of 256-pixel tiles, the last one clipped; rows likewise.
    for (int x : {3, 100, 250, 255, 256, 300, 511, 512, 590})
        for (int y : {5, 255, 256, 400}) {
            if (c.paperRect.top + y >= 0 && c.paperRect.top + y < c.viewRect.Height()) {
                EXPECT_EQ(ViewPixel(image, c, x, y), tile->pixel(x % 256, y % 256))
                    << x << "," << y;
            }
        }
}

TEST(CanvasView, RoundCornersShowTheFrameGrey) {
    for (int radius : {0, 500}) {
        CanvasFixture f(1000, 700, 6500, 4500);
        UIBaseCanvas& c = *f.canvas;
        c.paper.cornerRadius = radius;
        c.paper.backgroundColor = MakeColorRef(0x20, 0x40, 0xE0);
        const QImage image = f.Paint();
        const QRgb paperColour = qRgb(0x20, 0x40, 0xE0);
        const int w = c.paperRect.Width(), h = c.paperRect.Height();
        EXPECT_EQ(ViewPixel(image, c, w / 2, h / 2), paperColour);
        for (QPoint corner :
             {QPoint(2, 2), QPoint(w - 3, 2), QPoint(2, h - 3), QPoint(w - 3, h - 3)})
            EXPECT_EQ(ViewPixel(image, c, corner.x(), corner.y()),
                      radius ? qRgb(0xC0, 0xC0, 0xC0) : paperColour)
                << radius << " at " << corner.x() << "," << corner.y();
        // Outside the paper the view is grey.
        EXPECT_EQ(ViewPixel(image, c, -3, h / 2), qRgb(0xC0, 0xC0, 0xC0));
    }
}

TEST(CanvasView, GridKeepsTheRulerStepWithRulersHidden) {
    CanvasFixture f(1000, 700, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    c.gridShown = true;
    c.ToggleRulers();
    EXPECT_FALSE(c.rulersShown);
    EXPECT_EQ(c.viewRect.left, 0);
    const float step = c.RulerStepPixels();
    ASSERT_GT(step, 1.5f);
    const QImage image = f.Paint();
    EXPECT_EQ(ViewPixel(image, c, 0, 0), qRgb(0, 0, 0));
    const int s = static_cast<int>(std::lround(step));
    EXPECT_EQ(ViewPixel(image, c, s, s), qRgb(0, 0, 0));
    EXPECT_EQ(ViewPixel(image, c, 1, s), qRgb(255, 255, 255)); // between the dots
}

TEST(CanvasView, PaintsEveryElementKindAndTheFrame) {
    CanvasFixture f(900, 600, 10000, 7000);
    UIBaseCanvas& c = *f.canvas;
    canvastest::AddEveryElementKind(c);
    c.SelectAll();
    const QImage image = f.Paint();
    // Handles are green; the zoom bar shows 100.00% and the knob's bitmap blue.
    int green = 0, ink = 0;
    for (int y = c.viewRect.top; y < c.viewRect.bottom; ++y)
        for (int x = c.viewRect.left; x < c.viewRect.right; ++x) {
            const QRgb p = image.pixel(x, y);
            green += p == qRgb(0, 255, 0);
            ink += qGray(p) < 100;
        }
    EXPECT_GT(green, 50);
    EXPECT_GT(ink, 2000);
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));     // ruler corner
    EXPECT_EQ(image.pixel(17, 5), qRgb(0x5A, 0x5A, 0x5A)); // its border
    EXPECT_EQ(image.pixel(2, c.zoomBar.top + 1), qRgb(0xED, 0xED, 0xED));
}

// Elements off the paper, up and left past the view, stay inside the view: the rulers and
// the zoom bar paint as they do without them.
TEST(CanvasView, ElementsOffThePaperLeaveTheRulersAlone) {
    CanvasFixture f(900, 600, 6500, 4500);
    UIBaseCanvas& c = *f.canvas;
    const QImage plain = f.Paint();
    auto box = std::make_unique<DBox>(&c.paper, QPoint(-5000, -5000), QPoint(2000, 2000));
    box->fillColor = MakeColorRef(0xFF, 0, 0);
    c.elements[box->GetId()] = std::move(box);
    auto wide = std::make_unique<DBox>(&c.paper, QPoint(-50, -50), QPoint(60000, 60000));
    wide->fillColor = MakeColorRef(0, 0, 0xFF);
    c.elements[wide->GetId()] = std::move(wide);
    c.SelectAll();
    const QImage image = f.Paint();
    const QRgb red = qRgb(0xFF, 0, 0);
    ASSERT_EQ(image.pixel(c.viewRect.left + 1, c.viewRect.top + 1), red)
        << "the box reaches the view";
    for (const Rect& area : {c.horizontalRuler, c.verticalRuler, Rect{0, 0, 18, 18}, c.zoomBar,
                             c.horizontalTrack, c.verticalTrack})
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ASSERT_EQ(image.pixel(x, y), plain.pixel(x, y)) << "at " << x << "," << y;
}

TEST(CanvasView, ViewShowsTheElementsExactlyAsDrawnOnATrueColourBitmap) {
    // The view buffer's pixel format must not change a colour, antialiased edges included:
    // the same elements drawn on a 24-bit bitmap at the paper's place are the reference.
    CanvasFixture f(900, 600, 10000, 7000);
    UIBaseCanvas& c = *f.canvas;
    canvastest::AddEveryElementKind(c);
    const QImage painted =
        f.Paint()
            .copy(c.viewRect.left, c.viewRect.top, c.viewRect.Width(), c.viewRect.Height())
            .convertToFormat(QImage::Format_RGB888);
    QImage expected(c.viewRect.Width(), c.viewRect.Height(), QImage::Format_RGB888);
    expected.fill(QColor(0xC0, 0xC0, 0xC0));
    {
        QPainter g(&expected);
        g.setRenderHint(QPainter::Antialiasing);
        g.translate(c.paperRect.left, c.paperRect.top);
        const float s = c.Scale();
        const int pw = static_cast<int>(std::lround(c.paper.labelWidth * double(s)));
        const int ph = static_cast<int>(std::lround(c.paper.labelHeight * double(s)));
        g.fillRect(0, 0, pw, ph, Qt::white);
        for (const auto& [id, e] : c.elements)
            e->Draw(g, false, s);
        g.setPen(QPen(Qt::black, 1));
        g.setBrush(Qt::NoBrush);
        g.drawPath(PaperOutline(pw, ph, 0));
    }
    ASSERT_EQ(painted.size(), expected.size());
    int different = 0;
    for (int y = 0; y < painted.height(); ++y)
        for (int x = 0; x < painted.width(); ++x)
            different += painted.pixel(x, y) != expected.pixel(x, y);
    EXPECT_EQ(different, 0);
}

} // namespace

// Undo and redo of a paper of another size or resolution lay the view out again: the paper
// shows as a freshly opened label of that paper shows, at the fit.
TEST(CanvasView, UndoAndRedoOfAPaperChangeLayTheViewOutAgain) {
    struct Change {
        const char* what;
        int width, dpi;
    } changes[] = {
        {"width 200 mm", 20000, 203}, {"203 to 300 DPI", 6500, 300}, {"300 to 600 DPI", 6500, 600}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        const int firstDpi = c.dpi == 600 ? 300 : 203;
        CanvasFixture f(1000, 700, 6500, 4500, firstDpi);
        CanvasFixture opened(1000, 700, 6500, 4500, firstDpi);
        UIBaseCanvas& canvas = *f.canvas;
        canvas.PushUndo(0);
        const Rect before = canvas.paperRect;
        // What the paper dialog's OK does: the new paper, laid out, then the undo step.
        canvas.paper.labelWidth = c.width;
        canvas.paper.dpi = c.dpi;
        canvas.Layout();
        canvas.PushUndo(3);
        const Rect after = canvas.paperRect;
        CanvasFixture fresh(1000, 700, c.width, 4500, c.dpi);
        EXPECT_EQ(after, fresh.canvas->paperRect);

        ASSERT_TRUE(canvas.Undo());
        EXPECT_EQ(canvas.paperRect, before) << "after undo";
        EXPECT_FLOAT_EQ(canvas.zoom, opened.canvas->zoom) << "after undo";
        EXPECT_EQ(canvas.zoomIndex, 10);
        ASSERT_TRUE(canvas.Redo());
        EXPECT_EQ(canvas.paperRect, after) << "after redo";
        EXPECT_FLOAT_EQ(canvas.zoom, fresh.canvas->zoom) << "after redo";
    }
}
