#pragma once

#include "model/DElement.h"

namespace vantrix {

// Ellipse inside its box. Fill colour: negative = none.
class DEllipse : public DElement {
public:
    DEllipse(DPaper* paper, const QPoint& a, const QPoint& b);

    QString GetTypeName() const override;
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    // Strictly inside the ellipse: the outline itself is outside.
    bool ContainsPoint(const QPoint& p, float pixelsPerUnit) const override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t width = 0;
    int32_t height = 0;
    int32_t penWidth = 20;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int32_t dashStyle = 0;
};

// Rectangle with an optional corner radius.
class DBox : public DElement {
public:
    DBox(DPaper* paper, const QPoint& a, const QPoint& b);

    QString GetTypeName() const override;
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    // Clamps to 0 .. min(width, height) / 2; returns whether the radius changed.
    bool SetCornerRadius(int radius);

    int32_t width = 0;
    int32_t height = 0;
    int32_t penWidth = 20;
    int32_t cornerRadius = 0;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int32_t dashStyle = 0;
};

// Four-sided figure through the midpoints of its box's edges.
class DDiamond : public DElement {
public:
    DDiamond(DPaper* paper, const QPoint& a, const QPoint& b);

    QString GetTypeName() const override;
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    // Strictly inside: the outline itself is outside.
    bool ContainsPoint(const QPoint& p, float pixelsPerUnit) const override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t width = 0;
    int32_t height = 0;
    int32_t penWidth = 20;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int32_t dashStyle = 0;
};

// x = left, y = top, width and height from r (the box rule's SetRect).
void SetBoxFromRect(const Rect& r, int32_t& x, int32_t& y, int32_t& width, int32_t& height);

} // namespace vantrix
