#include "model/DPath.h"

#include "model/DShapes.h"

#include <QPainter>

namespace vantrix {

QPainterPath BuildPainterPath(const PathPointList& points) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    const size_t n = points.size();
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
        const PathPoint& p = points[i];
        const int kind = p.type & kPathPointTypeMask;
        size_t last = i;
        if (kind == kPathPointStart || !open) {
            path.moveTo(p.x, p.y);
            open = true;
        } else if (kind == kPathPointBezier && i + 2 < n) {
            const PathPoint& c2 = points[i + 1];
            const PathPoint& e = points[i + 2];
            path.cubicTo(p.x, p.y, c2.x, c2.y, e.x, e.y);
            last = i + 2;
            i += 2;
        } else {
            path.lineTo(p.x, p.y);
        }
        if (points[last].type & kPathPointCloseSubpath) {
            path.closeSubpath();
            open = false;
        }
    }
    return path;
}

DPath::DPath(DPaper* paper, const QPoint& topLeft, std::shared_ptr<const PathPointList> points,
             int32_t width_, int32_t height_)
    : DElement(ElementKind::Path, paper), path(std::move(points)), width(width_), height(height_) {
    x = topLeft.x();
    y = topLeft.y();
}

QString DPath::GetTypeName() const {
    return QStringLiteral("图标");
}

Rect DPath::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DPath::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

void DPath::ExportPoints(PathPointList& out) const {
    if (!path || path->empty())
        return;
    out = *path;
}

void DPath::Draw(QPainter& g, bool selected, float s) const {
    const int xp = ToPixels(x, s), yp = ToPixels(y, s);
    const int wp = ToPixels(width, s), hp = ToPixels(height, s);
    RotationScope rotate(g, rotation, QPointF(xp, yp));
    if (path && !path->empty()) {
        const QPainterPath shape = BuildPainterPath(*path);
        const QRect bounds = shape.boundingRect().toAlignedRect();
        // A path without area cannot be stretched into the box.
        if (bounds.width() > 0 && bounds.height() > 0) {
            g.save();
            QTransform t;
            t.translate(xp, yp);
            t.scale(static_cast<double>(wp) / bounds.width(),
                    static_cast<double>(hp) / bounds.height());
            g.setWorldTransform(t, true);
            g.fillPath(shape, ColorRefToQColor(fillColor));
            g.restore();
        }
    }
    if (selected)
        DrawSelectionFrame(g, QRectF(xp, yp, wp, hp));
}

std::unique_ptr<DElement> DPath::Clone() const {
    return std::make_unique<DPath>(*this);
}

} // namespace vantrix
