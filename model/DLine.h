#pragma once

#include "model/DElement.h"

namespace vantrix {

// A straight line from (x, y) to (endX, endY). It ignores its rotation when drawn, hit
// and moved, and shows its selection by its two end handles.
class DLine : public DElement {
public:
    DLine(DPaper* paper, const QPoint& from, const QPoint& to);

    QString GetTypeName() const override;
    // The normalised box of the two points.
    Rect GetRect() const override;
    // Start = (left, top), end = (right, bottom).
    void SetRect(const Rect& r) override;
    // Handle code 8, index 0 for the start and 1 for the end.
    bool HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack) override;
    void MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                    int totalDy, int shift, const Rect& pressRect) override;
    // Within 3 screen pixels of the segment, strictly between its ends.
    bool ContainsPoint(const QPoint& p, float pixelsPerUnit) const override;
    void Offset(int dx, int dy) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    void DrawHandles(QPainter& g, const QPen& pen, const QBrush& brush,
                     float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t endX = 0;
    int32_t endY = 0;
    int32_t penWidth = 20;
    ColorRef lineColor = 0;
    int32_t dashStyle = 0; // 0 solid, 1 to 4 dash patterns, other values solid
};

} // namespace vantrix
