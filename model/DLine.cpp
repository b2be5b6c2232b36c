#include "model/DLine.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantrix {

DLine::DLine(DPaper* paper, const QPoint& from, const QPoint& to)
    : DElement(ElementKind::Line, paper), endX(to.x()), endY(to.y()) {
    x = from.x();
    y = from.y();
}

QString DLine::GetTypeName() const {
    return QStringLiteral("直线");
}

Rect DLine::GetRect() const {
    return Rect{std::min(x, endX), std::min(y, endY), std::max(x, endX), std::max(y, endY)};
}

void DLine::SetRect(const Rect& r) {
    x = r.left;
    y = r.top;
    endX = r.right;
    endY = r.bottom;
}

bool DLine::HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack) {
    const double t = HitTolerance(GetPaper(), zoom);
    const QPoint ends[2] = {QPoint(x, y), QPoint(endX, endY)};
    for (int index = 0; index < 2; ++index) {
        if (std::fabs(static_cast<double>(p.x()) - ends[index].x()) <= t &&
            std::fabs(static_cast<double>(p.y()) - ends[index].y()) <= t) {
            SetHitInfo(out, kHandleLineEnd, index, 0, GetRect(), this, beginTrack);
            return true;
        }
    }
    return false;
}

void DLine::MoveHandle(int, int index, int, int, int, int totalDx, int totalDy, int shift,
                       const Rect& pressRect) {
    if (index != 0 && index != 1)
        return;
    // The moving end at the press is the corner of the press box opposite the fixed end.
    int32_t& mx = index == 1 ? endX : x;
    int32_t& my = index == 1 ? endY : y;
    const int32_t fx = index == 1 ? x : endX;
    const int32_t fy = index == 1 ? y : endY;
    const int64_t nx = static_cast<int64_t>(pressRect.left) + pressRect.right - fx + totalDx;
    const int64_t ny = static_cast<int64_t>(pressRect.top) + pressRect.bottom - fy + totalDy;
    if (shift) {
        const int64_t adx = std::abs(static_cast<int64_t>(fx) - mx);
        const int64_t ady = std::abs(static_cast<int64_t>(fy) - my);
        if (adx > ady) {
            my = fy;
            mx = SaturateToInt32(nx);
        } else {
            mx = fx;
            my = SaturateToInt32(ny);
        }
        return;
    }
    mx = SaturateToInt32(nx);
    my = SaturateToInt32(ny);
}

bool DLine::ContainsPoint(const QPoint& p, float pixelsPerUnit) const {
    const float dx = static_cast<float>(endX) - static_cast<float>(x);
    const float dy = static_cast<float>(endY) - static_cast<float>(y);
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length == 0.0f)
        return false;
    const float px = static_cast<float>(p.x()), py = static_cast<float>(p.y());
    const float u = ((px - x) * dx + (py - y) * dy) / (length * length);
    if (!(u > 0.0f && u < 1.0f))
        return false;
    const float distance = std::fabs(((y - py) * dx - (x - px) * dy) / length);
    return distance <= 3.0f / pixelsPerUnit;
}

void DLine::Offset(int dx, int dy) {
    DElement::Offset(dx, dy);
    endX = SaturateToInt32(static_cast<int64_t>(endX) + dx);
    endY = SaturateToInt32(static_cast<int64_t>(endY) + dy);
}

void DLine::Draw(QPainter& g, bool, float s) const {
    g.save();
    g.setPen(MakeShapePen(ToPixels(penWidth, s), lineColor, dashStyle));
    g.drawLine(QPointF(ToPixels(x, s), ToPixels(y, s)),
               QPointF(ToPixels(endX, s), ToPixels(endY, s)));
    g.restore();
}

void DLine::DrawHandles(QPainter& g, const QPen& pen, const QBrush& brush, float s) const {
    DrawHandle(g, pen, brush, ToPixels(x, s), ToPixels(y, s), 4);
    DrawHandle(g, pen, brush, ToPixels(endX, s), ToPixels(endY, s), 4);
}

std::unique_ptr<DElement> DLine::Clone() const {
    return std::make_unique<DLine>(*this);
}

} // namespace vantrix
