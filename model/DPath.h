#pragma once

#include "model/PathPoint.h"

#include "model/DElement.h"

#include <QPainterPath>
#include <memory>
#include <vector>

namespace vantrix {

// GDI+ path point type byte: the low three bits are the kind, the upper bits flags.

// A vector icon filled with one colour and stretched into its box. The point list belongs
// to the label's path list; elements, their copies and undo snapshots only share it.
class DPath : public DElement {
public:
    DPath(DPaper* paper, const QPoint& topLeft, std::shared_ptr<const PathPointList> points,
          int32_t width, int32_t height);
    DPath(const DPath& other) = default;

    QString GetTypeName() const override;
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    // Appends nothing and leaves `out` untouched without points; otherwise replaces it by
    // the points in path order.
    void ExportPoints(PathPointList& out) const;

    std::shared_ptr<const PathPointList> path;
    int32_t width = 0;
    int32_t height = 0;
    ColorRef fillColor = 0;
    int32_t backgroundColor = -1; // kept and edited, never drawn
};

} // namespace vantrix
