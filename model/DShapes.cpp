#include "model/DShapes.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace vantrix {

namespace {

void SetBoxFromPoints(DElement& e, const QPoint& a, const QPoint& b, int32_t& width,
                      int32_t& height) {
    e.x = std::min(a.x(), b.x());
    e.y = std::min(a.y(), b.y());
    width = SaturateToInt32(std::abs(static_cast<int64_t>(a.x()) - b.x()));
    height = SaturateToInt32(std::abs(static_cast<int64_t>(a.y()) - b.y()));
}

// The pixel box of a shape, each value mapped on its own.
QRectF PixelBox(int32_t x, int32_t y, int32_t width, int32_t height, double s) {
    return QRectF(ToPixels(x, s), ToPixels(y, s), ToPixels(width, s), ToPixels(height, s));
}

// Fills (fill colour >= 0) and outlines a closed figure inside the element's rotation.
void FillAndStroke(QPainter& g, const QPainterPath& path, int32_t fillColor, int32_t penWidth,
                   ColorRef lineColor, int32_t dashStyle, double s) {
    if (fillColor >= 0)
        g.fillPath(path, ColorRefToQColor(static_cast<ColorRef>(fillColor)));
    g.strokePath(path, MakeShapePen(ToPixels(penWidth, s), lineColor, dashStyle));
}

// A GDI+ arc (angles clockwise from the x axis) appended to the path; a zero-size arc is
// one point.
void AddArc(QPainterPath& path, double x, double y, double d, double start, double sweep) {
    if (d <= 0) {
        if (path.elementCount() == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
        return;
    }
    const QRectF box(x, y, d, d);
    if (path.elementCount() == 0)
        path.arcMoveTo(box, -start);
    path.arcTo(box, -start, -sweep);
}

} // namespace

void SetBoxFromRect(const Rect& r, int32_t& x, int32_t& y, int32_t& width, int32_t& height) {
    x = r.left;
    y = r.top;
    width = SaturateToInt32(static_cast<int64_t>(r.right) - r.left);
    height = SaturateToInt32(static_cast<int64_t>(r.bottom) - r.top);
}

// ---- DEllipse ----

DEllipse::DEllipse(DPaper* paper, const QPoint& a, const QPoint& b)
    : DElement(ElementKind::Ellipse, paper) {
    SetBoxFromPoints(*this, a, b, width, height);
}

QString DEllipse::GetTypeName() const {
    return QStringLiteral("椭圆");
}

Rect DEllipse::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DEllipse::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

bool DEllipse::ContainsPoint(const QPoint& p, float) const {
    const Rect r = GetRect();
    if (r.IsEmpty())
        return false;
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    const double cx = (static_cast<double>(r.left) + r.right) / 2;
    const double cy = (static_cast<double>(r.top) + r.bottom) / 2;
    const double a = (static_cast<double>(r.right) - r.left) / 2;
    const double b = (static_cast<double>(r.bottom) - r.top) / 2;
    const double ex = q.x() - cx, ey = q.y() - cy;
    return ey * ey / (b * b) + ex * ex / (a * a) < 1.0;
}

void DEllipse::Draw(QPainter& g, bool selected, float s) const {
    const QRectF box = PixelBox(x, y, width, height, s);
    g.save();
    RotationScope rotate(g, rotation, box.topLeft());
    QPainterPath path;
    path.addEllipse(box);
    FillAndStroke(g, path, fillColor, penWidth, lineColor, dashStyle, s);
    if (selected)
        DrawSelectionFrame(g, box);
    g.restore();
}

std::unique_ptr<DElement> DEllipse::Clone() const {
    return std::make_unique<DEllipse>(*this);
}

// ---- DBox ----

DBox::DBox(DPaper* paper, const QPoint& a, const QPoint& b) : DElement(ElementKind::Box, paper) {
    SetBoxFromPoints(*this, a, b, width, height);
}

QString DBox::GetTypeName() const {
    return QStringLiteral("矩形");
}

Rect DBox::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DBox::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

bool DBox::SetCornerRadius(int radius) {
    int r = std::max(radius, 0);
    r = std::min(r, width < height ? width / 2 : height / 2);
    if (r == cornerRadius)
        return false;
    cornerRadius = r;
    return true;
}

void DBox::Draw(QPainter& g, bool selected, float s) const {
    const QRectF box = PixelBox(x, y, width, height, s);
    const double l = box.left(), t = box.top(), w = box.width(), h = box.height();
    QPainterPath path;
    if (cornerRadius < 1) {
        path.moveTo(l, t);
        path.lineTo(l + w, t);
        path.lineTo(l + w, t + h);
        path.lineTo(l, t + h);
        path.closeSubpath();
    } else {
        const double d = 2.0 * ToPixels(cornerRadius, s);
        AddArc(path, l, t, d, 180, 90);
        AddArc(path, l + w - d, t, d, 270, 90);
        AddArc(path, l + w - d, t + h - d, d, 0, 90);
        AddArc(path, l, t + h - d, d, 90, 90);
        path.closeSubpath();
    }
    // Only now: setting the fill rule on an empty path starts it at the origin.
    path.setFillRule(Qt::OddEvenFill);
    g.save();
    RotationScope rotate(g, rotation, box.topLeft());
    FillAndStroke(g, path, fillColor, penWidth, lineColor, dashStyle, s);
    if (selected)
        DrawSelectionFrame(g, box);
    g.restore();
}

std::unique_ptr<DElement> DBox::Clone() const {
    return std::make_unique<DBox>(*this);
}

// ---- DDiamond ----

DDiamond::DDiamond(DPaper* paper, const QPoint& a, const QPoint& b)
    : DElement(ElementKind::Diamond, paper) {
    SetBoxFromPoints(*this, a, b, width, height);
}

QString DDiamond::GetTypeName() const {
    return QStringLiteral("菱形");
}

Rect DDiamond::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DDiamond::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

bool DDiamond::ContainsPoint(const QPoint& p, float) const {
    if (width <= 0 || height <= 0)
        return false;
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    const double w = width, h = height;
    const double cx = x + w / 2, cy = y + h / 2;
    return h * (w / 2) > std::fabs(q.y() - cy) * w + std::fabs(q.x() - cx) * h;
}

void DDiamond::Draw(QPainter& g, bool selected, float s) const {
    const int xp = ToPixels(x, s), yp = ToPixels(y, s);
    const int wp = ToPixels(width, s), hp = ToPixels(height, s);
    const double w2 = wp / 2, h2 = hp / 2; // integer halves
    const double l = xp, t = yp;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.moveTo(l, t + h2);
    path.lineTo(l + w2, t);
    path.lineTo(l + wp, t + h2);
    path.lineTo(l + w2, t + hp);
    path.closeSubpath();
    g.save();
    RotationScope rotate(g, rotation, QPointF(xp, yp));
    FillAndStroke(g, path, fillColor, penWidth, lineColor, dashStyle, s);
    if (selected)
        DrawSelectionFrame(g, QRectF(xp, yp, wp, hp));
    g.restore();
}

std::unique_ptr<DElement> DDiamond::Clone() const {
    return std::make_unique<DDiamond>(*this);
}

} // namespace vantrix
