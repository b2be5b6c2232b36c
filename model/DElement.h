#pragma once

#include "model/BasicTypes.h"
#include "model/DPaper.h"

#include <QBrush>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <map>
#include <memory>

class QPainter;

namespace vantrix {

class DElement;

// Kind number held by every element (not the file's record type).
enum class ElementKind : int32_t {
    Select = 0,
    Line = 1,
    Image = 2,
    SingleLineText = 3,
    MultiLineText = 4,
    Ellipse = 5,
    Box = 6,
    Table = 7,
    Barcode2D = 8,
    Barcode = 9,
    Diamond = 10,
    Path = 11,
    WordArt = 12,
};

// Handle codes of the eight resize handles; kinds add their own from 8 on.
enum HandleCode : int32_t {
    kHandleTopLeft = 0,
    kHandleTop = 1,
    kHandleTopRight = 2,
    kHandleRight = 3,
    kHandleBottomRight = 4,
    kHandleBottom = 5,
    kHandleBottomLeft = 6,
    kHandleLeft = 7,
    kHandleLineEnd = 8,
};

// What a hit test found; rect is the press rectangle later given to MoveHandle and EndTrack.
struct ElementHitInfo {
    int32_t code = 0;
    int32_t index = 0;
    int32_t third = 0;
    DElement* element = nullptr;
    Rect rect;
};

// Stores the values and, with beginTrack and an element, calls its BeginTrack(rect).
void SetHitInfo(ElementHitInfo& info, int code, int index, int third, const Rect& rect,
                DElement* element, bool beginTrack);

// Base of the editable label elements. Positions are in hundredths of a millimetre from the
// label's top-left corner, y downwards; rotation is in degrees, clockwise about (x, y).
class DElement {
public:
    virtual ~DElement() = default;

    virtual void BeginTrack(const Rect& pressRect);
    virtual void EndTrack(const Rect& pressRect);
    // Fills, then outlines the circle of radius r around pixel (x, y).
    virtual void DrawHandle(QPainter& g, const QPen& pen, const QBrush& brush, int x, int y,
                            int r) const;
    virtual void DrawHandleAt(QPainter& g, const QPen& pen, const QBrush& brush, const QPoint& p,
                              int r) const;
    virtual bool IsDataBound() const { return false; }
    virtual QString GetTypeName() const;
    // GetRect with only its top-left corner turned by the rotation about (x, y).
    virtual Rect GetRotatedRect() const;
    virtual Rect GetRect() const { return Rect{}; }
    virtual void SetRect(const Rect&) {}
    // p in model units; on a hit of one of the eight handles fills out and returns true.
    virtual bool HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack);
    virtual void MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                            int totalDy, int shift, const Rect& pressRect);
    virtual bool ContainsPoint(const QPoint& p, float pixelsPerUnit) const;
    virtual void Offset(int dx, int dy);
    virtual void Draw(QPainter& g, bool selected, float pixelsPerUnit) const;
    virtual void DrawHandles(QPainter& g, const QPen& pen, const QBrush& brush,
                             float pixelsPerUnit) const;

    // Deep copy that keeps the id (undo snapshots). For a copy under a new id, clone and
    // SetId(paper->TakeNextElementId()). Pictures and paths stay shared with the original.
    virtual std::unique_ptr<DElement> Clone() const = 0;

    int32_t GetId() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    ElementKind GetKind() const { return kind_; }
    DPaper* GetPaper() const { return paper_; }

    int32_t selection = 0; // 0 = not selected, else the order in which it was selected
    bool printable = true;
    int32_t rotation = 0;
    int32_t x = 0;
    int32_t y = 0;

protected:
    // Takes the next id from the paper.
    DElement(ElementKind kind, DPaper* paper);
    DElement(const DElement&) = default;
    DElement& operator=(const DElement&) = default;

private:
    ElementKind kind_;
    DPaper* paper_;
    int32_t id_ = 0;
};

// The document's elements by id, drawn and saved in ascending id order. Removing an element
// from the map deletes it.
using ElementMap = std::map<int32_t, std::unique_ptr<DElement>>;

// Rubber-band selection rectangle; never stored in a map or a file.
class DSelect : public DElement {
public:
    DSelect(DPaper* paper, const QPoint& a, const QPoint& b);

    Rect GetRect() const override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t width = 0;
    int32_t height = 0;
};

// ---- Shared geometry and drawing helpers ----

int32_t SaturateToInt32(int64_t value);
int32_t SaturateToInt32(double value);

// One model value mapped to pixels on its own, rounded half away from zero.
int ToPixels(int32_t value, double pixelsPerUnit);

// Rotation by `degrees` (clockwise on screen) about `centre`.
QTransform RotationAbout(double degrees, const QPointF& centre);

// An integer point transformed and rounded half away from zero.
QPoint MapRounded(const QTransform& t, const QPoint& p);

// Three screen pixels in model units at this zoom on this paper.
float HitTolerance(const DPaper* paper, float zoom);

// {x, y, x + width, y + height}, for the kinds that store a box.
Rect BoxRect(int32_t x, int32_t y, int32_t width, int32_t height);

// The eight handle points of r in handle-code order.
void HandlePoints(const Rect& r, QPoint out[8]);

// Outline pen for the shape kinds: width in pixels (0 or less draws one pixel wide), dash
// styles 1 to 4 as custom patterns in pen-width units, anything else solid.
QPen MakeShapePen(int widthPixels, ColorRef color, int32_t dashStyle);

// Dashed 1-pixel pen ({4, 4}) of an opaque ARGB colour.
QPen MakeFramePen(QRgb argb);

// The dashed selection frame around a pixel box.
void DrawSelectionFrame(QPainter& g, const QRectF& pixelBox);

// Prepends a rotation about a pixel point to the painter's transform for its lifetime.
class RotationScope {
public:
    RotationScope(QPainter& g, int32_t degrees, const QPointF& centre);
    ~RotationScope();
    RotationScope(const RotationScope&) = delete;
    RotationScope& operator=(const RotationScope&) = delete;

private:
    QPainter* painter_ = nullptr;
};

} // namespace vantrix
