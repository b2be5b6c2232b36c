#include "model/DElement.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrix {

namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Integer division truncating toward zero, as the handle midpoints use.
int32_t Midpoint(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

bool Within(double value, double target, double tolerance) {
    return std::fabs(value - target) <= tolerance;
}

} // namespace

int32_t SaturateToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp(value, kInt32Min, kInt32Max));
}

int32_t SaturateToInt32(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(
        std::clamp(value, static_cast<double>(kInt32Min), static_cast<double>(kInt32Max)));
}

int ToPixels(int32_t value, double pixelsPerUnit) {
    const double v = static_cast<double>(value) * pixelsPerUnit;
    if (!(std::fabs(v) < 2147483647.0))
        return SaturateToInt32(v);
    return RoundHalfAwayFromZero(v);
}

QTransform RotationAbout(double degrees, const QPointF& centre) {
    QTransform t;
    t.translate(centre.x(), centre.y());
    t.rotate(degrees);
    t.translate(-centre.x(), -centre.y());
    return t;
}

QPoint MapRounded(const QTransform& t, const QPoint& p) {
    const QPointF q = t.map(QPointF(p));
    auto round = [](double v) {
        return std::fabs(v) < 2147483647.0 ? RoundHalfAwayFromZero(v) : SaturateToInt32(v);
    };
    return QPoint(round(q.x()), round(q.y()));
}

float HitTolerance(const DPaper* paper, float zoom) {
    const int32_t dpi = paper ? paper->EffectiveDpi() : DPaper::kDefaultDpi;
    return 3.0f / zoom * 2540.0f / static_cast<float>(dpi);
}

Rect BoxRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    return Rect{x, y, SaturateToInt32(static_cast<int64_t>(x) + width),
                SaturateToInt32(static_cast<int64_t>(y) + height)};
}

void HandlePoints(const Rect& r, QPoint out[8]) {
    const int32_t mx = Midpoint(r.left, r.right);
    const int32_t my = Midpoint(r.top, r.bottom);
    out[0] = QPoint(r.left, r.top);
    out[1] = QPoint(mx, r.top);
    out[2] = QPoint(r.right, r.top);
    out[3] = QPoint(r.right, my);
    out[4] = QPoint(r.right, r.bottom);
    out[5] = QPoint(mx, r.bottom);
    out[6] = QPoint(r.left, r.bottom);
    out[7] = QPoint(r.left, my);
}

QPen MakeShapePen(int widthPixels, ColorRef color, int32_t dashStyle) {
    // A zero width would make Qt draw a cosmetic pen with an empty dash pattern.
    const qreal w = widthPixels > 0 ? widthPixels : 1;
    QPen pen(ColorRefToQColor(color));
    pen.setWidthF(w);
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt, like GDI+, multiplies the entries by the pen width once more.
    QList<qreal> pattern;
    switch (dashStyle) {
    case 1:
        pattern = {6 * w, 2 * w, 2 * w, 2 * w, 2 * w};
        break;
    case 2:
        pattern = {w, w};
        break;
    case 3:
        pattern = {3 * w, 2 * w, w, 2 * w};
        break;
    case 4:
        pattern = {3 * w, w, w, w, w, w};
        break;
    default:
        break;
    }
    if (!pattern.isEmpty()) {
        if (pattern.size() % 2 != 0)
            pattern += QList<qreal>(pattern);
        pen.setDashPattern(pattern);
    }
    return pen;
}

QPen MakeFramePen(QRgb argb) {
    QPen pen{QColor::fromRgba(argb)};
    pen.setWidthF(1.0);
    pen.setCosmetic(false);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setDashPattern({4, 4});
    return pen;
}

void DrawSelectionFrame(QPainter& g, const QRectF& pixelBox) {
    g.save();
    g.setPen(MakeFramePen(0xFF00FF00));
    g.setBrush(Qt::NoBrush);
    g.drawRect(pixelBox);
    g.restore();
}

RotationScope::RotationScope(QPainter& g, int32_t degrees, const QPointF& centre) {
    if (degrees == 0)
        return;
    painter_ = &g;
    g.save();
    g.setWorldTransform(RotationAbout(degrees, centre) * g.worldTransform());
}

RotationScope::~RotationScope() {
    if (painter_)
        painter_->restore();
}

void SetHitInfo(ElementHitInfo& info, int code, int index, int third, const Rect& rect,
                DElement* element, bool beginTrack) {
    info.code = code;
    info.index = index;
    info.third = third;
    info.rect = rect;
    info.element = element;
    if (beginTrack && element)
        element->BeginTrack(info.rect);
}

DElement::DElement(ElementKind kind, DPaper* paper) : kind_(kind), paper_(paper) {
    id_ = paper ? paper->TakeNextElementId() : 0;
}

void DElement::BeginTrack(const Rect&) {}

void DElement::EndTrack(const Rect&) {}

void DElement::DrawHandle(QPainter& g, const QPen& pen, const QBrush& brush, int x, int y,
                          int r) const {
    const QRectF square(static_cast<double>(x) - r, static_cast<double>(y) - r, 2.0 * r, 2.0 * r);
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(brush);
    g.drawEllipse(square);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(square);
    g.restore();
}

void DElement::DrawHandleAt(QPainter& g, const QPen& pen, const QBrush& brush, const QPoint& p,
                            int r) const {
    DrawHandle(g, pen, brush, p.x(), p.y(), r);
}

QString DElement::GetTypeName() const {
    return QStringLiteral("未命名控件");
}

Rect DElement::GetRotatedRect() const {
    Rect r = GetRect();
    if (rotation == 0)
        return r;
    // Only the top-left corner is turned; the right and bottom edges stay as they are.
    const QPointF p = RotationAbout(rotation, QPointF(x, y)).map(QPointF(r.left, r.top));
    auto round = [](double v) { return SaturateToInt32(std::round(v)); };
    Rect out;
    out.left = round(std::min(p.x(), static_cast<double>(r.right)));
    out.right = round(std::max(p.x(), static_cast<double>(r.right)));
    out.top = round(std::min(p.y(), static_cast<double>(r.bottom)));
    out.bottom = round(std::max(p.y(), static_cast<double>(r.bottom)));
    return out;
}

bool DElement::HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack) {
    const double t = HitTolerance(paper_, zoom);
    const Rect r = GetRect();
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    QPoint handles[8];
    HandlePoints(r, handles);
    for (int code = 0; code < 8; ++code) {
        if (Within(q.x(), handles[code].x(), t) && Within(q.y(), handles[code].y(), t)) {
            SetHitInfo(out, code, 0, 0, r, this, beginTrack);
            return true;
        }
    }
    return false;
}

void DElement::MoveHandle(int code, int, int, int, int, int totalDx, int totalDy, int,
                          const Rect& pressRect) {
    QPoint d(totalDx, totalDy);
    if (rotation != 0)
        d = MapRounded(RotationAbout(-static_cast<double>(rotation), QPointF(0, 0)), d);
    const int64_t L = pressRect.left, T = pressRect.top, R = pressRect.right, B = pressRect.bottom;
    int64_t left = L, top = T, right = R, bottom = B;
    const bool moveLeft = code == 0 || code == 6 || code == 7;
    const bool moveRight = code == 2 || code == 3 || code == 4;
    const bool moveTop = code == 0 || code == 1 || code == 2;
    const bool moveBottom = code == 4 || code == 5 || code == 6;
    if (moveLeft)
        left = std::min(L + d.x(), R - 1);
    if (moveRight)
        right = std::max(R + d.x(), L + 1);
    if (moveTop)
        top = std::min(T + d.y(), B - 1);
    if (moveBottom)
        bottom = std::max(B + d.y(), T + 1);
    if (rotation != 0) {
        // Keep the rotation centre where the screen shows it.
        const QPoint v = MapRounded(RotationAbout(rotation, QPointF(0, 0)),
                                    QPoint(SaturateToInt32(left - L), SaturateToInt32(top - T)));
        const int64_t w = right - left, h = bottom - top;
        left = L + v.x();
        top = T + v.y();
        right = left + w;
        bottom = top + h;
    }
    SetRect(Rect{SaturateToInt32(left), SaturateToInt32(top), SaturateToInt32(right),
                 SaturateToInt32(bottom)});
}

bool DElement::ContainsPoint(const QPoint& p, float) const {
    const Rect r = GetRect();
    if (r.IsEmpty())
        return false;
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    return r.left <= q.x() && q.x() <= r.right && r.top <= q.y() && q.y() <= r.bottom;
}

void DElement::Offset(int dx, int dy) {
    x = SaturateToInt32(static_cast<int64_t>(x) + dx);
    y = SaturateToInt32(static_cast<int64_t>(y) + dy);
}

void DElement::Draw(QPainter&, bool, float) const {}

void DElement::DrawHandles(QPainter& g, const QPen& pen, const QBrush& brush,
                           float pixelsPerUnit) const {
    const Rect r = GetRect();
    Rect px;
    px.left = ToPixels(r.left, pixelsPerUnit);
    px.right = ToPixels(r.right, pixelsPerUnit);
    px.top = ToPixels(r.top, pixelsPerUnit);
    px.bottom = ToPixels(r.bottom, pixelsPerUnit);
    QPoint handles[8];
    HandlePoints(px, handles);
    if (rotation != 0) {
        const QTransform t = RotationAbout(rotation, QPointF(px.left, px.top));
        for (QPoint& h : handles)
            h = MapRounded(t, h);
    }
    for (const QPoint& h : handles)
        DrawHandle(g, pen, brush, h.x(), h.y(), 4);
}

DSelect::DSelect(DPaper* paper, const QPoint& a, const QPoint& b)
    : DElement(ElementKind::Select, paper) {
    x = std::min(a.x(), b.x());
    y = std::min(a.y(), b.y());
    width = SaturateToInt32(std::abs(static_cast<int64_t>(a.x()) - b.x()));
    height = SaturateToInt32(std::abs(static_cast<int64_t>(a.y()) - b.y()));
}

Rect DSelect::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DSelect::Draw(QPainter& g, bool, float pixelsPerUnit) const {
    g.save();
    g.setPen(MakeFramePen(0xFF00FFFF));
    g.setBrush(Qt::NoBrush);
    g.drawRect(QRectF(ToPixels(x, pixelsPerUnit), ToPixels(y, pixelsPerUnit),
                      ToPixels(width, pixelsPerUnit), ToPixels(height, pixelsPerUnit)));
    g.restore();
}

std::unique_ptr<DElement> DSelect::Clone() const {
    return std::make_unique<DSelect>(*this);
}

} // namespace vantrix
