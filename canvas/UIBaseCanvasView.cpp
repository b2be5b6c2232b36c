// The view side of the canvas: frame layout, zoom, scrolling and painting.
#include "canvas/UIBaseCanvas.h"

#include "canvas/CanvasRounding.h"
#include "canvas/ui/BitmapDrawing.h"
#include "model/DLine.h"
#include "model/DShapes.h"
#include "model/ImageHelpers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vantrix {

namespace {

// Each scroll arrow has a normal, a pressed and a disabled bitmap, and paintScrollBar picks one of
// the three each time it paints.
constexpr unsigned kBmpLeftArrow = 12500, kBmpLeftArrowPressed = 12514,
                   kBmpLeftArrowDisabled = 12501;
constexpr unsigned kBmpRightArrow = 12503, kBmpRightArrowPressed = 12515,
                   kBmpRightArrowDisabled = 12502;
constexpr unsigned kBmpHorizontalTrack = 12505;
constexpr unsigned kBmpUpArrow = 12508, kBmpUpArrowPressed = 12516, kBmpUpArrowDisabled = 12506;
constexpr unsigned kBmpDownArrow = 12509, kBmpDownArrowPressed = 12517,
                   kBmpDownArrowDisabled = 12507;
constexpr unsigned kBmpVerticalTrack = 12511;
constexpr unsigned kBmpZoomTrack = 12512, kBmpZoomKnob = 12513;
// Tiles for background patterns 1, 2 and 3, indexed by pattern - 1 in PaintPaper.
constexpr unsigned kPngPattern[3] = {12519, 12520, 12518};
// The centre region for nine-grid stretching of the thumb: the parts outside it keep their size
// while the thumb stretches.
const Rect kThumbCenter{4, 4, 8, 8};
constexpr QRgb kFrameGrey = 0xFFC0C0C0;

// Rect holds right and bottom edges, while QRect takes width and height, so the size comes from
// Width() and Height().
QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

// "Arial", 10 pixels, regular.
QFont rulerFont() {
    return MakeUIFont(MakeLogFont(-10, 400, u"Arial"));
}

// Text at a point: the rectangle of its own extent, left and top aligned.
void drawTextAt(QPainter& g, int x, int y, const QString& text) {
    const QFontMetrics m(g.font());
    g.drawText(QRect(x, y, m.horizontalAdvance(text) + 1, m.height()), Qt::AlignLeft | Qt::AlignTop,
               text);
}

QPen rulerPointerPen() {
    QPen pen(Qt::black, 1);
    pen.setStyle(Qt::DashLine);
    return pen;
}

} // namespace

// ---- layout and zoom ----

void UIBaseCanvas::Layout() {
    // Rects are {left, top, right, bottom}. The vertical bar runs down the right edge above the
    // bottom strip. The bottom strip holds the zoom bar, the left arrow, the horizontal track and
    // the right arrow, and it stops at the corner under the vertical bar.
    const int W = width, H = height;
    const int bar = kScrollBarThickness, arrow = kScrollArrowLength;
    viewRect = Rect{0, 0, W - bar, H - bar};
    upArrow = Rect{W - bar, 0, W, arrow};
    verticalTrack = Rect{W - bar, arrow, W, H - bar - arrow};
    downArrow = Rect{W - bar, H - bar - arrow, W, H - bar};
    zoomBar = Rect{0, H - bar, kZoomBarWidth, H};
    leftArrow = Rect{kZoomBarWidth, H - bar, kZoomBarWidth + arrow, H};
    horizontalTrack = Rect{kZoomBarWidth + arrow, H - bar, W - bar - arrow, H};
    rightArrow = Rect{W - bar - arrow, H - bar, W - bar, H};
    int f = 0;
    // With rulers shown, the view starts rulerThickness in on both axes, and the rulers fill the
    // strips above it and to its left.
    if (rulersShown) {
        f = rulerThickness;
        viewRect.left = f;
        viewRect.top = f;
        verticalRuler = Rect{0, f, f, H - bar};
        horizontalRuler = Rect{f, 0, W - bar, f};
    }
    const double dpi = paper.EffectiveDpi();
    zoomIndex = 10; // the zoom returns to the fit, so the slider shows 100% again
    // The fit zoom makes the whole label fit the view with 20 pixels to spare. Label sizes are in
    // hundredths of a millimetre, so size*dpi/2540 is the size in pixels at zoom 1. Example: a
    // label 5000 units high at 254 dpi is 500 pixels; with 400 pixels available zh = 0.8, and the
    // smaller of zh and zw wins.
    if (paper.labelWidth >= 1 && paper.labelHeight >= 1) {
        const double zh = (H - bar - f - 20) / (paper.labelHeight * dpi / 2540.0);
        const double zw = (W - bar - f - 20) / (dpi * paper.labelWidth / 2540.0);
        const double fit = std::min(zh, zw);
        // A view too small to show anything keeps the zoom it had.
        if (fit > 0 && std::isfinite(fit) && static_cast<float>(fit) > 0) {
            fitZoom = static_cast<float>(fit);
            SetZoom(fitZoom);
        } else {
            SetZoom(zoom);
        }
    } else {
        // Without a usable paper size the fit is 1 and the zoom is left alone.
        fitZoom = 1.0f;
    }
    // The listener is told on every layout, whether or not the zoom moved.
    if (zoomChangedListener)
        zoomChangedListener->OnZoomChanged(this, zoom);
}

// Positions one axis of the paper (lo and hi, in view pixels) and sizes its thumb. A paper shorter
// than the view is centred and gets an empty thumb, which turns off scrolling on that axis. A
// longer paper is pulled back so it leaves no gap at either end: hi ends up at least viewLength
// and lo at most 0.
void UIBaseCanvas::placeAxis(float& lo, float& hi, float viewLength, const Rect& track,
                             bool horizontal, Rect& thumb) {
    const float length = hi - lo;
    if (viewLength > length) {
        const float shift = (viewLength - length) / 2 - lo;
        lo += shift;
        hi += shift;
        thumb = Rect{};
        return;
    }
    if (hi < viewLength) {
        const float shift = viewLength - hi;
        lo += shift;
        hi += shift;
    }
    if (lo > 0) {
        hi -= lo;
        lo = 0;
    }
    const int trackStart = horizontal ? track.left : track.top;
    const int trackLength = horizontal ? track.Width() : track.Height();
    if (trackLength <= 0) {
        thumb = Rect{};
        return;
    }
    // The thumb takes the view's share of the track, but never less than 16 pixels and never more
    // than the track.
    int thumbLength = static_cast<int>(
        std::min<double>(trackLength, static_cast<double>(trackLength) * viewLength / length));
    thumbLength = std::min(std::max(thumbLength, 16), trackLength);
    // A paper that exactly fills the view has nothing to scroll: thumb at the track start.
    const double room = static_cast<double>(length) - viewLength;
    int start = trackStart;
    // As lo runs from 0 to -room, the thumb runs from the track start to its end. Example: paper
    // 1000, view 500, lo -250 and a 200-pixel track give thumb 100 and room 500, so the start is
    // 100*250/500 = 50 past trackStart. Axis::apply computes the inverse.
    if (room > 0)
        start = trackStart - static_cast<int>((trackLength - thumbLength) * lo / room);
    if (horizontal)
        thumb = Rect{start, track.top, start + thumbLength, track.bottom};
    else
        thumb = Rect{track.left, start, track.right, start + thumbLength};
}

void UIBaseCanvas::SetZoom(float z) {
    // Zooms that are zero, negative, NaN or infinite are ignored.
    if (!(z > 0) || !std::isfinite(z))
        return;
    // On the first call zoom is not yet positive, so the ratio is taken as 1.
    const float old = zoom > 0 ? zoom : z;
    zoom = z;
    const float vw = static_cast<float>(viewRect.Width());
    const float vh = static_cast<float>(viewRect.Height());
    const float dpi = static_cast<float>(paper.EffectiveDpi());
    // Scaling about the view centre keeps the point under the centre fixed. Example: view width
    // 400, paperLeft 100, zoom from 1 to 2 gives 200 - 100*2 = 0. The far edge is the paper's
    // pixel size at the new zoom past the near edge, and placeAxis may then centre or clamp both.
    paperLeft = vw / 2 - (vw / 2 - paperLeft) / old * z;
    paperRight = paper.labelWidth * dpi / 2540.0f * z + paperLeft;
    paperTop = vh / 2 - (vh / 2 - paperTop) / old * z;
    paperBottom = paper.labelHeight * dpi / 2540.0f * z + paperTop;
    placeAxis(paperLeft, paperRight, vw, horizontalTrack, true, horizontalThumb);
    placeAxis(paperTop, paperBottom, vh, verticalTrack, false, verticalThumb);
    paperRect.left = RoundToInt(paperLeft);
    paperRect.top = RoundToInt(paperTop);
    // The size is rounded from the float extent rather than from both edges, so the rectangle
    // keeps the same pixel size as the paper scrolls.
    paperRect.right = paperRect.left + RoundToInt(paperRight - paperLeft);
    paperRect.bottom = paperRect.top + RoundToInt(paperBottom - paperTop);
    Invalidate();
}

void UIBaseCanvas::SetZoomIndex(int index) {
    // Each index zooms to a table factor times the fit zoom, so zooming stays relative to the
    // fitted paper.
    index = std::clamp(index, minZoomIndex, maxZoomIndex);
    if (index == zoomIndex)
        return;
    zoomIndex = index;
    SetZoom(kZoomTable[index] * fitZoom);
}

// ---- scrolling ----

namespace {

// One scroll bar seen along its own axis: thumb and track as start and end.
struct Axis {
    // The canvas's own thumb rectangle, moved in place by scroll.
    Rect& thumb;
    const Rect& track;
    bool horizontal;

    int thumbStart() const { return horizontal ? thumb.left : thumb.top; }
    int thumbEnd() const { return horizontal ? thumb.right : thumb.bottom; }
    int trackStart() const { return horizontal ? track.left : track.top; }
    int trackEnd() const { return horizontal ? track.right : track.bottom; }

    // Moves a non-empty thumb by delta, stopping at the track's ends; false when it stays.
    bool scroll(int delta) const {
        // An empty thumb means the paper fits, so there is nothing to scroll.
        if (delta == 0 || thumb.IsEmpty())
            return false;
        int move = 0;
        // The move stops short at the track end. Example: a thumb 3 pixels from the start with
        // delta -10 moves by -3; a thumb already at the start does not move.
        if (delta < 0 && thumbStart() > trackStart())
            move = std::max(trackStart() - thumbStart(), delta);
        else if (delta > 0 && thumbEnd() < trackEnd())
            move = std::min(trackEnd() - thumbEnd(), delta);
        if (move == 0)
            return false;
        thumb.Offset(horizontal ? move : 0, horizontal ? 0 : move);
        return true;
    }

    // Places the paper edges (lo, hi) from the thumb; false when the thumb fills its track.
    bool apply(float& lo, float& hi, float viewLength) const {
        const int room = (trackEnd() - trackStart()) - (thumbEnd() - thumbStart());
        if (room <= 0)
            return false; // the thumb cannot move: the paper keeps its place
        const float length = hi - lo;
        // The inverse of placeAxis: a thumb at the track start gives lo = 0, and a thumb at the
        // end gives lo = -(length - viewLength).
        lo = -(length - viewLength) * (thumbStart() - trackStart()) / room;
        hi = lo + length;
        return true;
    }
};

} // namespace

void UIBaseCanvas::ScrollHorizontal(int delta) {
    // The paper moves only when the thumb actually moved.
    if (Axis{horizontalThumb, horizontalTrack, true}.scroll(delta))
        ApplyHorizontalThumb();
}

void UIBaseCanvas::ScrollVertical(int delta) {
    if (Axis{verticalThumb, verticalTrack, false}.scroll(delta))
        ApplyVerticalThumb();
}

void UIBaseCanvas::ApplyHorizontalThumb() {
    if (!Axis{horizontalThumb, horizontalTrack, true}.apply(paperLeft, paperRight,
                                                            static_cast<float>(viewRect.Width())))
        return;
    paperRect.left = RoundToInt(paperLeft);
    paperRect.right = paperRect.left + RoundToInt(paperRight - paperLeft);
    Invalidate();
}

void UIBaseCanvas::ApplyVerticalThumb() {
    if (!Axis{verticalThumb, verticalTrack, false}.apply(paperTop, paperBottom,
                                                         static_cast<float>(viewRect.Height())))
        return;
    paperRect.top = RoundToInt(paperTop);
    paperRect.bottom = paperRect.top + RoundToInt(paperBottom - paperTop);
    Invalidate();
}

void UIBaseCanvas::ToggleRulers() {
    rulersShown = !rulersShown;
    LayoutAndRepaint();
}

void UIBaseCanvas::LayoutAndRepaint() {
    // Invalidation is switched off while Layout runs, because its SetZoom calls Invalidate. The
    // whole window is then invalidated once.
    if (manager)
        manager->invalidationEnabled = false;
    Layout();
    if (manager) {
        manager->invalidationEnabled = true;
        manager->InvalidateAll();
    }
}

void UIBaseCanvas::ToggleGrid() {
    gridShown = !gridShown;
    Invalidate();
}

// ---- frame parts under the mouse ----

bool UIBaseCanvas::FrameLButtonDown(const QPoint& hostPt) {
    // The host point is made relative to the canvas by subtracting where its (0, 0) lies in root
    // coordinates. pressedPart records the part that was hit: 1 left arrow, 3 right arrow, 2 up
    // arrow, 4 down arrow, 5 horizontal thumb, 6 vertical thumb, 7 zoom knob.
    QPoint origin;
    PointToRoot(origin, 0, 0);
    const QPoint pt = hostPt - origin;
    auto in = [&pt](const Rect& r) { return r.Contains(pt.x(), pt.y()); };
    if (in(leftArrow)) {
        pressedPart = 1;
        ScrollHorizontal(-10);
    } else if (in(rightArrow)) {
        pressedPart = 3;
        ScrollHorizontal(10);
    } else if (in(horizontalThumb)) {
        pressedPart = 5;
        // Drags are measured from the press point against the thumb as it was at the press, so
        // repeated moves do not add up rounding.
        pressPoint = pt;
        pressRect = horizontalThumb;
    } else if (in(upArrow)) {
        pressedPart = 2;
        ScrollVertical(-10);
    } else if (in(downArrow)) {
        pressedPart = 4;
        ScrollVertical(10);
    } else if (in(verticalThumb)) {
        pressedPart = 6;
        pressPoint = pt;
        pressRect = verticalThumb;
    } else if (in(zoomKnob)) {
        pressedPart = 7;
        pressZoomIndex = zoomIndex;
        pressPoint = pt;
        pressRect = zoomKnob;
    } else {
        // A click anywhere else is left to the caller.
        return false;
    }
    Invalidate();
    return true;
}

bool UIBaseCanvas::FrameMouseMove(const QPoint& hostPt) {
    if (pressedPart == 0)
        return false;
    QPoint origin;
    PointToRoot(origin, 0, 0);
    const QPoint pt = hostPt - origin;
    // The offset is clamped so the moved thumb stays inside its track, and then the paper follows
    // the thumb.
    if (pressedPart == 5) {
        int d = pt.x() - pressPoint.x();
        if (d < 0)
            d = std::max(d, horizontalTrack.left - pressRect.left);
        else
            d = std::min(d, horizontalTrack.right - pressRect.right);
        horizontalThumb = pressRect;
        horizontalThumb.Offset(d, 0);
        ApplyHorizontalThumb();
    } else if (pressedPart == 6) {
        int d = pt.y() - pressPoint.y();
        if (d < 0)
            d = std::max(d, verticalTrack.top - pressRect.top);
        else
            d = std::min(d, verticalTrack.bottom - pressRect.bottom);
        verticalThumb = pressRect;
        verticalThumb.Offset(0, d);
        ApplyVerticalThumb();
    } else if (pressedPart == 7) {
        const int d = pt.x() - pressPoint.x();
        // The drag distance becomes zoom steps at 21 per 138 pixels, truncated toward zero: 69
        // pixels to the right is 10 steps up from the index at the press. SetZoomIndex clamps the
        // result.
        const int i = d * 21 / 138 + pressZoomIndex;
        if (i != zoomIndex)
            SetZoomIndex(i);
    }
    return true;
}

bool UIBaseCanvas::FrameLButtonUp(const QPoint&) {
    if (pressedPart == 0)
        return false;
    // A release anywhere ends the press, and the repaint shows the arrow as no longer pressed.
    pressedPart = 0;
    Invalidate();
    return true;
}

bool UIBaseCanvas::OnMouseWheel(int, int delta, const QPoint& hostPt) {
    // Only the low 16 bits of delta count, read as a signed value.
    delta = static_cast<int16_t>(delta);
    if (manager && manager->IsCtrlDown()) {
        // With Ctrl down, the wheel steps the zoom by one index, clamped to 0..20, and reports the
        // wheel as not handled.
        const int i = std::clamp(delta > 0 ? zoomIndex + 1 : zoomIndex - 1, 0, 20);
        if (i != zoomIndex) {
            zoomIndex = i;
            SetZoom(kZoomTable[i] * fitZoom);
        }
        return false;
    }
    QPoint origin;
    PointToRoot(origin, 0, 0);
    const QPoint pt = hostPt - origin;
    auto in = [&pt](const Rect& r) { return r.Contains(pt.x(), pt.y()); };
    // The horizontal bar scrolls only when the pointer is over it and the paper is wider than the
    // view. Otherwise the wheel scrolls vertically when the paper is taller than the view. A
    // positive delta moves the thumb toward the start.
    if (!horizontalThumb.IsEmpty() && (in(horizontalTrack) || in(leftArrow) || in(rightArrow))) {
        ScrollHorizontal(-delta);
        return true;
    }
    if (!verticalThumb.IsEmpty()) {
        ScrollVertical(-delta);
        return true;
    }
    return false;
}

// ---- painting ----

int UIBaseCanvas::RulerStepMillimetres() const {
    // The step is the fewest whole millimetres that keeps ticks at least 4 pixels apart. Example:
    // 254 dpi is 10 pixels per mm; at zoom 0.25 that is 2.5 pixels, and ceil(4 / 2.5) = 2 mm. A
    // zero or invalid scale falls back to 1.
    const double ppm = paper.EffectiveDpi() / 25.4;
    const double perMm = zoom * ppm;
    if (!(perMm > 0))
        return 1;
    if (perMm >= 4)
        return 1;
    return SaturateToInt32(std::ceil(4 / perMm));
}

float UIBaseCanvas::RulerStepPixels() const {
    const double ppm = paper.EffectiveDpi() / 25.4;
    // The same step in view pixels, never below 1: 2 mm at 2.5 pixels per mm is 5.
    return static_cast<float>(std::max(1.0, RulerStepMillimetres() * ppm * zoom));
}

void UIBaseCanvas::PaintContent(QPainter* dc, const Rect& rect) {
    // The frame is drawn into one offscreen image and copied to the device in a single call. An
    // empty rectangle, or an image that cannot be allocated, draws nothing.
    if (rect.IsEmpty())
        return;
    QImage frame(rect.Width(), rect.Height(), QImage::Format_RGB32);
    if (frame.isNull())
        return;
    frame.fill(QColor::fromRgb(kFrameGrey));
    {
        QPainter g(&frame);
        float stepX, stepY;
        // Rulers are painted first because they return the tick spacing that the grid in
        // PaintPaper uses.
        if (rulersShown) {
            PaintRulerCorner(g);
            stepX = PaintHorizontalRuler(g);
            stepY = PaintVerticalRuler(g);
        } else {
            // The grid keeps the spacing the rulers would show.
            stepX = stepY = RulerStepPixels();
        }
        // Each later part is drawn over the earlier ones: first the paper, then the zoom bar and
        // the scroll bars.
        PaintPaper(g, stepX, stepY);
        PaintZoomBar(g);
        PaintHorizontalScrollBar(g);
        PaintVerticalScrollBar(g);
    }
    dc->drawImage(QPoint(rect.left, rect.top), frame);
}

void UIBaseCanvas::PaintRulerCorner(QPainter& g) {
    g.fillRect(0, 0, 18, 18, Qt::white);
    g.setPen(QPen(QColor(0x5A, 0x5A, 0x5A), 1));
    g.drawLine(17, 0, 17, 17);
    g.drawLine(0, 17, 17, 17);
}

float UIBaseCanvas::PaintHorizontalRuler(QPainter& g) {
    const int w = horizontalRuler.Width(), h = horizontalRuler.Height();
    const int stepMm = RulerStepMillimetres();
    // Stores the tick spacing in model units (step millimetres times 100), saturating on overflow.
    horizontalStep = SaturateToInt32(static_cast<int64_t>(stepMm) * 100);
    if (w <= 0 || h <= 0)
        return RulerStepPixels();
    QImage ruler(w, h, QImage::Format_RGB32);
    ruler.fill(Qt::white);
    {
        QPainter r(&ruler);
        r.setPen(QPen(Qt::black, 1));
        r.drawLine(0, h - 1, w, h - 1);
        r.setFont(rulerFont());
        const double perMm = paper.EffectiveDpi() / 25.4 * zoom;
        if (perMm > 0) {
            // Tick t is in millimetres from the paper's left edge. Every tenth step gets a
            // full-height line and its number; the other ticks start 12 pixels down. Example: with
            // a 2 mm step, labels fall at 0, 20 and 40, and at -20 and -40 to the left.
            auto tick = [&](long long t) {
                const int px = RoundToInt(t * perMm) + paperRect.left;
                if ((t / stepMm) % 10 == 0) {
                    drawTextAt(r, px + 5, 0, QString::number(t));
                    r.drawLine(px, 0, px, h);
                } else {
                    r.drawLine(px, 12, px, h);
                }
                return px;
            };
            // Ticks are walked right from the paper origin until past the ruler, then left from
            // one step before the origin until below 0. This covers the ruler wherever the paper
            // has scrolled.
            for (long long t = 0;; t += stepMm)
                if (RoundToInt(t * perMm) + paperRect.left > w)
                    break;
                else
                    tick(t);
            for (long long t = -stepMm; RoundToInt(t * perMm) + paperRect.left >= 0; t -= stepMm)
                tick(t);
        }
        r.setPen(rulerPointerPen());
        // The dashed line follows pointerPosition along x and is drawn only strictly inside the
        // ruler.
        if (pointerPosition.x() > 0 && pointerPosition.x() < w)
            r.drawLine(pointerPosition.x(), 0, pointerPosition.x(), h);
    }
    g.drawImage(QPoint(horizontalRuler.left, horizontalRuler.top), ruler);
    return RulerStepPixels();
}

float UIBaseCanvas::PaintVerticalRuler(QPainter& g) {
    const int w = verticalRuler.Width(), h = verticalRuler.Height();
    const int stepMm = RulerStepMillimetres();
    verticalStep = SaturateToInt32(static_cast<int64_t>(stepMm) * 100);
    if (w <= 0 || h <= 0)
        return RulerStepPixels();
    QImage ruler(w, h, QImage::Format_RGB32);
    ruler.fill(Qt::white);
    {
        QPainter r(&ruler);
        r.setPen(QPen(Qt::black, 1));
        r.drawLine(w - 1, 0, w - 1, h);
        r.setFont(rulerFont());
        const QFontMetrics metrics(r.font());
        const double perMm = paper.EffectiveDpi() / 25.4 * zoom;
        if (perMm > 0) {
            // Same tick scheme as the horizontal ruler, measured down from the paper's top edge.
            // Labels are stacked one character per line so they fit the narrow ruler.
            auto tick = [&](long long t) {
                const int py = RoundToInt(t * perMm) + paperRect.top;
                if ((t / stepMm) % 10 == 0) {
                    const QString label = QString::number(t);
                    const int lineHeight = metrics.boundingRect(label).height();
                    for (int i = 0; i < label.size(); ++i)
                        drawTextAt(r, 2, py + 5 + i * lineHeight, label.mid(i, 1));
                    r.drawLine(0, py, w, py);
                } else {
                    r.drawLine(12, py, w, py);
                }
            };
            for (long long t = 0; RoundToInt(t * perMm) + paperRect.top <= h; t += stepMm)
                tick(t);
            for (long long t = -stepMm; RoundToInt(t * perMm) + paperRect.top >= 0; t -= stepMm)
                tick(t);
        }
        r.setPen(rulerPointerPen());
        if (pointerPosition.y() > 0 && pointerPosition.y() < viewRect.Height())
            r.drawLine(0, pointerPosition.y(), w, pointerPosition.y());
    }
    g.drawImage(QPoint(verticalRuler.left, verticalRuler.top), ruler);
    return RulerStepPixels();
}

// Builds the paper's edge in paper pixels. A radius under 1 gives a plain rectangle. Otherwise the
// path is closed, has an arc of diameter 2r in each corner, and puts its right and bottom edges at
// pw - 1 and ph - 1.
QPainterPath PaperOutline(int pw, int ph, int r) {
    QPainterPath outline;
    if (r < 1) {
        outline.addRect(0, 0, pw, ph);
        return outline;
    }
    const int d = 2 * r;
    // Start on the first arc: an empty path would join it from (0, 0).
    outline.arcMoveTo(QRectF(0, 0, d, d), -180);
    outline.arcTo(QRectF(0, 0, d, d), -180, -90);
    outline.lineTo(r, 0);
    outline.lineTo(pw - 1 - d, 0);
    outline.arcTo(QRectF(pw - 1 - d, 0, d, d), -270, -90);
    outline.lineTo(pw - 1, d);
    outline.lineTo(pw - 1, ph - 1 - d);
    outline.arcTo(QRectF(pw - 1 - d, ph - 1 - d, d, d), 0, -90);
    outline.lineTo(pw - 1 - d, ph - 1);
    outline.lineTo(d, ph - 1);
    outline.arcTo(QRectF(0, ph - 1 - d, d, d), -90, -90);
    outline.lineTo(0, ph - 1 - d);
    outline.lineTo(0, d);
    outline.closeSubpath();
    return outline;
}

// Draws the paper and everything on it into an image the size of the view. The painter is
// translated so (0, 0) is the paper's top-left corner, and elements draw in paper pixels at scale
// s.
void UIBaseCanvas::PaintPaper(QPainter& g, float stepX, float stepY) {
    if (viewRect.IsEmpty())
        return;
    const float s = Scale();
    const int pw = RoundToInt(paper.labelWidth * static_cast<double>(s));
    const int ph = RoundToInt(paper.labelHeight * static_cast<double>(s));
    QImage view(viewRect.Width(), viewRect.Height(), QImage::Format_RGB32);
    if (view.isNull())
        return;
    view.fill(QColor::fromRgb(kFrameGrey));
    {
        QPainter v(&view);
        v.setRenderHint(QPainter::Antialiasing);
        v.translate(paperRect.left, paperRect.top);

        const int radius =
            paper.cornerRadius < 1 ? 0 : RoundToInt(paper.cornerRadius * static_cast<double>(s));
        const QPainterPath outline = PaperOutline(pw, ph, radius);
        // The clip keeps the background and grid inside the outline. It is dropped before the
        // elements, so they and their handles may be drawn past the edge.
        v.setClipPath(outline);

        const int pattern = paper.backgroundPattern;
        std::unique_ptr<QImage> tile;
        // Patterns 1..3 tile a PNG from the top-left corner; any other value, 0 included, fills
        // with the background colour. If the tile fails to load, the grey shows through.
        if (pattern >= 1 && pattern <= 3)
            tile = LoadPngResource(kPngPattern[pattern - 1]);
        if (pattern >= 1 && pattern <= 3) {
            if (tile && !tile->isNull() && tile->width() > 0 && tile->height() > 0)
                for (int tx = 0; tx < pw; tx += tile->width())
                    for (int ty = 0; ty < ph; ty += tile->height())
                        v.drawImage(QPoint(tx, ty), *tile);
        } else {
            v.fillRect(QRect(0, 0, pw, ph),
                       ColorRefToQColor(static_cast<ColorRef>(paper.backgroundColor)));
        }

        // The grid is one black pixel at each step on both axes, drawn without antialiasing. A
        // step below one pixel draws no grid.
        if (gridShown && stepX >= 1 && stepY >= 1) {
            v.save();
            v.setRenderHint(QPainter::Antialiasing, false);
            for (double gx = 0; gx < pw; gx += stepX)
                for (double gy = 0; gy < ph; gy += stepY)
                    v.fillRect(RoundToInt(gx), RoundToInt(gy), 1, 1, Qt::black);
            v.restore();
        }
        v.setClipping(false);

        // Elements are drawn in the container's iteration order, so later entries paint over
        // earlier ones.
        for (const auto& [id, e] : elements) {
            (void)id;
            e->Draw(v, e->selection > 0, s);
        }

        const QPen pen(Qt::black, 1);
        const QBrush brush(QColor(0, 0xFF, 0));
        // Shapes being drawn are temporary: they must not take ids from the label's paper.
        DPaper scratch(paper);
        if (!formatPainterOn) {
            // dragState 4 is a move in progress: handles are hidden, and each selected element is
            // drawn again at the drag offset.
            if (dragState != 4)
                for (const auto& [id, e] : elements) {
                    (void)id;
                    if (e->selection > 0)
                        e->DrawHandles(v, pen, brush, s);
                }
            // dragState 1 previews either a rubber band, with the select tool, or the shape being
            // drawn, with any other tool; Shift is passed to the shape maker.
            if (dragState == 1) {
                std::unique_ptr<DElement> shape =
                    tool == kToolSelect
                        ? std::make_unique<DSelect>(&scratch, dragStart, currentPoint)
                        : MakeDrawnShape(&scratch, tool, dragStart, currentPoint,
                                         manager && manager->IsShiftDown());
                if (shape)
                    shape->Draw(v, true, s);
            } else if (dragState == 2) {
                DrawSnapGuides(v, s);
            } else if (dragState == 4 && !selectionMap.empty()) {
                const QPoint d = currentPoint - dragStart;
                for (const auto& [id, e] : elements) {
                    (void)id;
                    if (e->selection <= 0)
                        continue;
                    // The element is moved for drawing only and moved straight back, so its stored
                    // position is the same after painting.
                    e->Offset(d.x(), d.y());
                    e->Draw(v, true, s);
                    e->Offset(-d.x(), -d.y());
                }
            }
        } else if (formatPainterPressed) {
            // With the format painter on, handles and the selection band are drawn only while the
            // painter is pressed.
            for (const auto& [id, e] : elements) {
                (void)id;
                if (e->selection > 0)
                    e->DrawHandles(v, pen, brush, s);
            }
            DSelect band(&scratch, dragStart, currentPoint);
            band.Draw(v, true, s);
        }

        // The outline is stroked last, on top of the elements.
        v.setPen(QPen(Qt::black, 1));
        v.setBrush(Qt::NoBrush);
        v.drawPath(outline);
    }
    g.drawImage(QPoint(viewRect.left, viewRect.top), view);
}

// Checks each selected element against each unselected one and draws an orange guide wherever
// their vertical edges, horizontal edges or centres coincide, in model units scaled to pixels by
// s. Each guide spans both rectangles plus 10 units at each end. Matches also count across sides,
// such as one left edge against the other's right edge. Centres are integer halves.
void UIBaseCanvas::DrawSnapGuides(QPainter& g, float s) {
    g.save();
    g.setPen(QPen(QColor(0xFF, 0xB0, 0x00), 1));
    auto px = [s](int v) { return RoundToInt(static_cast<double>(v) * s); };
    auto vertical = [&](int x, int y0, int y1) { g.drawLine(px(x), px(y0), px(x), px(y1)); };
    auto horizontal = [&](int y, int x0, int x1) { g.drawLine(px(x0), px(y), px(x1), px(y)); };
    for (const auto& [number, selected] : selectionMap) {
        (void)number;
        const Rect R = selected->GetRotatedRect();
        for (const auto& [id, other] : elements) {
            (void)id;
            if (other->selection >= 1)
                continue;
            const Rect Q = other->GetRotatedRect();
            const int top = std::min(R.top, Q.top) - 10, bottom = std::max(R.bottom, Q.bottom) + 10;
            const int left = std::min(R.left, Q.left) - 10, right = std::max(R.right, Q.right) + 10;
            if (R.left == Q.left || R.left == Q.right)
                vertical(R.left, top, bottom);
            if (R.right == Q.right || R.right == Q.left)
                vertical(R.right, top, bottom);
            if (Q.top == R.top || Q.top == R.bottom)
                horizontal(Q.top, left, right);
            if (Q.bottom == R.bottom || Q.bottom == R.top)
                horizontal(Q.bottom, left, right);
            if ((R.left + R.right) / 2 == (Q.left + Q.right) / 2)
                vertical((R.left + R.right) / 2, top, bottom);
            if ((R.top + R.bottom) / 2 == (Q.top + Q.bottom) / 2)
                horizontal((R.top + R.bottom) / 2, left, right);
        }
    }
    g.restore();
}

void UIBaseCanvas::PaintZoomBar(QPainter& g) {
    g.fillRect(toQRect(zoomBar), QColor(0xED, 0xED, 0xED));
    const QImage track = LoadBitmapResource(kBmpZoomTrack);
    // Without the track bitmap, neither the knob nor the label is drawn, and zoomKnob keeps its
    // last value.
    if (track.isNull())
        return;
    const int barHeight = zoomBar.Height();
    g.drawImage(QPoint(zoomBar.left + 5, zoomBar.top + (barHeight - track.height()) / 2), track);
    const QImage knob = LoadBitmapResource(kBmpZoomKnob);
    const int knobWidth = knob.isNull() ? zoomKnob.Width() : knob.width();
    const int knobHeight = knob.isNull() ? zoomKnob.Height() : knob.height();
    // The knob centre sits (zoomIndex + 0.5) / maxZoomIndex of the track width from the track's
    // left edge, which is 5 pixels into the bar. The resulting rectangle is what FrameLButtonDown
    // hit-tests.
    const int left = static_cast<int>((zoomIndex + 0.5) * track.width() / maxZoomIndex +
                                      zoomBar.left + 5 - knobWidth / 2);
    const int top = zoomBar.top + (barHeight - knobHeight) / 2;
    zoomKnob = Rect{left, top, left + knobWidth, top + knobHeight};
    if (!knob.isNull())
        g.drawImage(QPoint(left, top), knob);
    g.save();
    g.setFont(rulerFont());
    g.setPen(Qt::black);
    // The label shows the table factor rather than the absolute zoom, so a factor of 1 reads
    // 100.00% whatever the fit zoom is.
    const QString percent =
        QString::asprintf("%.2f%%", static_cast<double>(kZoomTable[zoomIndex]) * 100);
    const int textHeight = QFontMetrics(g.font()).height();
    drawTextAt(g, zoomBar.left + track.width() + 15,
               zoomBar.top + RoundToInt((barHeight - textHeight) * 0.5), percent);
    g.restore();
}

namespace {

// The bitmaps of one scroll arrow.
struct ArrowBitmaps {
    unsigned normal, pressed, disabled;
};

// Track, both arrows and thumb of one scroll bar. The arrow towards the start is disabled
// when the paper fits or its start edge is at the view's start, the other one likewise.
void paintScrollBar(QPainter& g, const Rect& track, unsigned trackBitmap, const Rect& startArrow,
                    const ArrowBitmaps& startLook, bool startPressed, const Rect& endArrow,
                    const ArrowBitmaps& endLook, bool endPressed, const Rect& thumb, float lo,
                    float hi, float viewLength) {
    DrawImageStretched(g, track, trackBitmap);
    // When the paper is shorter than the view, both arrows use their disabled look.
    const bool fits = viewLength > hi - lo;
    auto look = [fits](const ArrowBitmaps& b, bool atEnd, bool pressed) {
        return fits || atEnd ? b.disabled : pressed ? b.pressed : b.normal;
    };
    DrawBitmap(&g, startArrow, look(startLook, lo == 0, startPressed));
    // The end edge is compared with a small tolerance because hi is a float sum.
    DrawBitmap(&g, endArrow, look(endLook, std::abs(hi - viewLength) < 1e-3f, endPressed));
    if (!thumb.IsEmpty())
        DrawImageNineGrid(g, thumb, kThumbCenter);
}

} // namespace

void UIBaseCanvas::PaintHorizontalScrollBar(QPainter& g) {
    // pressedPart values 1 and 3 are the left and right arrows, as set by FrameLButtonDown.
    paintScrollBar(g, horizontalTrack, kBmpHorizontalTrack, leftArrow,
                   {kBmpLeftArrow, kBmpLeftArrowPressed, kBmpLeftArrowDisabled}, pressedPart == 1,
                   rightArrow, {kBmpRightArrow, kBmpRightArrowPressed, kBmpRightArrowDisabled},
                   pressedPart == 3, horizontalThumb, paperLeft, paperRight,
                   static_cast<float>(viewRect.Width()));
}

void UIBaseCanvas::PaintVerticalScrollBar(QPainter& g) {
    // pressedPart values 2 and 4 are the up and down arrows.
    paintScrollBar(g, verticalTrack, kBmpVerticalTrack, upArrow,
                   {kBmpUpArrow, kBmpUpArrowPressed, kBmpUpArrowDisabled}, pressedPart == 2,
                   downArrow, {kBmpDownArrow, kBmpDownArrowPressed, kBmpDownArrowDisabled},
                   pressedPart == 4, verticalThumb, paperTop, paperBottom,
                   static_cast<float>(viewRect.Height()));
}

} // namespace vantrix
