/*
 * Declares a tree of self-drawn controls and the manager that feeds it host input. The one-method
 * listener interfaces let outside objects hear control events, and each control holds at most one
 * listener per event kind. UIControl carries layout, look, hit-test and routing state, and routes
 * events down to its children. UIBaseManager holds the tree's root and the shared focus, press,
 * hover, capture, popup and tooltip pointers. A concrete manager must supply the pure virtuals
 * that reach the host window: DPI, invalidation, screen mapping and modifier keys.
 */
#pragma once

#include "barcode/LogFont.h"
#include "model/BasicTypes.h"

#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

namespace vantrix {

class UIControl;
class UIBaseManager;
class UIBaseCanvas;

// One-operation listener interfaces; a listening object derives from those it needs.
class OnClickListener {
public:
    virtual ~OnClickListener() = default;
    virtual void OnClick(UIControl* sender) { (void)sender; }
};
class OnCheckChangedListener {
public:
    virtual ~OnCheckChangedListener() = default;
    virtual void OnCheckChanged(UIControl* sender, bool checked) { (void)sender, (void)checked; }
};
class OnCheckIndexChangedListener {
public:
    virtual ~OnCheckIndexChangedListener() = default;
    virtual void OnCheckIndexChanged(UIControl* sender, int index) { (void)sender, (void)index; }
};
class OnValueChangedListener {
public:
    virtual ~OnValueChangedListener() = default;
    virtual void OnValueChanged(UIControl* sender, int value) { (void)sender, (void)value; }
};
class OnMouseMoveListener {
public:
    virtual ~OnMouseMoveListener() = default;
    virtual void OnMouseMove(UIControl* sender, const QPoint& pt) { (void)sender, (void)pt; }
};
class OnSelectItemsChangedListener {
public:
    virtual ~OnSelectItemsChangedListener() = default;
    virtual void OnSelectItemsChanged(UIBaseCanvas* sender, int selectedCount) {
        (void)sender, (void)selectedCount;
    }
};
class OnPropetiesChangedListener {
public:
    virtual ~OnPropetiesChangedListener() = default;
    virtual void OnPropetiesChanged(UIBaseCanvas* sender) { (void)sender; }
};
class OnDataSourceChangedListener {
public:
    virtual ~OnDataSourceChangedListener() = default;
    virtual void OnDataSourceChanged(UIBaseCanvas* sender) { (void)sender; }
};
class OnDataItemDbClickListener {
public:
    virtual ~OnDataItemDbClickListener() = default;
    virtual void OnDataItemDbClick(UIControl* sender, int itemIndex) {
        (void)sender, (void)itemIndex;
    }
};
// The listeners nothing in the program installs; kept so every event has its listener.
class OnChildAddedListener {
public:
    virtual ~OnChildAddedListener() = default;
    virtual void OnChildAdded(UIControl* sender, UIControl* child) { (void)sender, (void)child; }
};
class OnKeyListener {
public:
    virtual ~OnKeyListener() = default;
    virtual void OnKey(UIControl* sender, int vk, int shiftState) {
        (void)sender, (void)vk, (void)shiftState;
    }
};
class OnCharListener {
public:
    virtual ~OnCharListener() = default;
    virtual void OnChar(UIControl* sender, int ch) { (void)sender, (void)ch; }
};
class OnMouseButtonListener {
public:
    virtual ~OnMouseButtonListener() = default;
    virtual void OnMouseButton(UIControl* sender, const QPoint& pt) { (void)sender, (void)pt; }
};
class OnDragListener {
public:
    virtual ~OnDragListener() = default;
    virtual void OnBeginDrag(UIControl* sender, const QPoint& pt) { (void)sender, (void)pt; }
    virtual void OnDrag(UIControl* sender, const QPoint& pt) { (void)sender, (void)pt; }
    virtual void OnEndDrag(UIControl* sender, const QPoint& pt) { (void)sender, (void)pt; }
};
class OnControlListener {
public:
    virtual ~OnControlListener() = default;
    virtual void OnControlEvent(UIControl* sender) { (void)sender; }
};
class OnMouseWheelListener {
public:
    virtual ~OnMouseWheelListener() = default;
    virtual void OnMouseWheel(UIControl* sender, int keys, int delta, const QPoint& pt) {
        (void)sender, (void)keys, (void)delta, (void)pt;
    }
};

// Four spacings: left, top, right, bottom.
struct Spacing {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Colour value meaning "no colour" for borders and backgrounds.
constexpr ColorRef kNoColor = 0xFF000000;

// Base of every drawn control. Positions are relative to the parent; sizes in host pixels.
class UIControl {
public:
    // The manager is stored but not owned. Invalidate and the destructor accept a null manager,
    // but mouse routing uses it without a check, so a control that gets mouse events needs one.
    explicit UIControl(UIBaseManager* manager);
    virtual ~UIControl();
    UIControl(const UIControl&) = delete;
    UIControl& operator=(const UIControl&) = delete;

    // Deletes every child and leaves children empty.
    virtual void RemoveAllChildren();
    // Positions docked visible children in list order, then recurses into every visible child.
    virtual void Layout();
    virtual void SetSize(int width, int height);
    virtual void SetEnabled(bool enabled);
    virtual void RaiseChanged();
    // The Route methods return true when this control or a descendant took the event, which stops
    // the caller from trying further candidates.
    virtual bool RouteKeyDown(int vk, int shiftState);
    virtual bool RouteKeyUp(int vk, int shiftState);
    virtual bool RouteChar(int ch);
    virtual bool RouteLButtonDown(const QPoint& pt);
    virtual bool RouteLButtonUp(const QPoint& pt);
    virtual bool RouteMouseMove(const QPoint& pt);
    virtual void RaiseMouseEnter(const QPoint& pt);
    virtual void RaiseMouseLeave(const QPoint& pt);
    virtual void RaiseClick(const QPoint& pt);
    virtual bool RouteLButtonDblClk(const QPoint& pt);
    virtual bool RouteMouseWheel(int keys, int delta, const QPoint& pt);
    // Delivers the tick to every visible descendant, deepest first, and does not report whether
    // anything used it.
    virtual void RouteTimer(unsigned id, uint32_t tick);
    // rect is the host rectangle to draw into, and clip is the part of it that needs painting;
    // children are skipped when they miss clip.
    virtual void Paint(QPainter* dc, const Rect& rect, const Rect& clip);
    virtual void CallPaintTooltip(QPainter* dc, const Rect& bounds, const QPoint& pt);

    // Called by RaiseChanged before changedListener.
    virtual void OnChanged() {}
    virtual void ReservedHook() {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    // Returning false makes AddChild drop the child without adopting it.
    virtual bool AcceptChild(UIControl* child) { return (void)child, true; }
    // Returning true consumes the key and stops the routing through the manager.
    virtual bool OnKeyDown(int vk, int shiftState) { return (void)vk, (void)shiftState, false; }
    virtual bool OnKeyUp(int vk, int shiftState) { return (void)vk, (void)shiftState, false; }
    virtual bool OnChar(int ch) { return (void)ch, false; }
    virtual void OnLButtonDown(const QPoint& pt) { (void)pt; }
    virtual void OnLButtonUp(const QPoint& pt) { (void)pt; }
    virtual void OnMouseMove(const QPoint& pt) { (void)pt; }
    virtual void OnBeginDrag(const QPoint& pt) { (void)pt; }
    virtual void OnDrag(const QPoint& pt) { (void)pt; }
    virtual void OnEndDrag(const QPoint& pt) { (void)pt; }
    virtual void OnMouseEnter(const QPoint& pt) { (void)pt; }
    virtual void OnMouseLeave(const QPoint& pt) { (void)pt; }
    virtual void OnClick(const QPoint& pt) { (void)pt; }
    virtual void OnLButtonDblClk(const QPoint& pt) { (void)pt; }
    // Returning true stops the wheel from reaching the parent and later candidates.
    virtual bool OnMouseWheel(int keys, int delta, const QPoint& pt) {
        return (void)keys, (void)delta, (void)pt, false;
    }
    virtual void PaintBackgroundImage(QPainter* dc, const Rect& rect);
    virtual void PaintBackgroundColor(QPainter* dc, const Rect& rect);
    virtual void OnTimer(unsigned id, uint32_t tick) { (void)id, (void)tick; }
    // Drawn over the backgrounds and under the children and the border.
    virtual void PaintContent(QPainter* dc, const Rect& rect) { (void)dc, (void)rect; }
    virtual void PaintTooltip(QPainter* dc, const Rect& bounds, const QPoint& pt);
    virtual void PaintChildren(QPainter* dc, const Rect& rect, const Rect& clip);

    // Sets the child's parent and takes ownership, so the child is deleted with this control.
    void AddChild(UIControl* child);
    void PointToRoot(QPoint& out, int x, int y) const;
    void RectToRoot(Rect& out, const Rect& in) const;
    // Asks the manager to repaint this control's host rectangle.
    void Invalidate();

    // The control's rectangle in host coordinates.
    Rect HostRect() const;
    // The rectangle handed to Paint: the host rectangle (no control pads its painting).
    Rect PaintRect() const { return HostRect(); }
    UIBaseManager* GetManager() const { return manager; }

    // Hidden controls are skipped by layout, routing, painting and timers.
    bool visible = true;
    // A disabled child is skipped for button presses, releases and double clicks, but still gets
    // moves, wheel, keys and timers.
    bool enabled = true;
    // A draggable control is captured on press and gets the begin, drag and end calls, and the
    // manager paints a translucent copy of it following the pointer.
    bool draggable = false;
    // A focusable control takes focus when pressed, and the focused control gets keys and chars
    // first.
    bool focusable = true;
    // Offset from the parent's origin. Layout overwrites it for docked children.
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 100;
    // Zero draws no border. Otherwise the stroke lies wholly inside the host rectangle.
    int borderWidth = 0;
    ColorRef borderColor = kNoColor;
    int id = 0;
    // Used to draw this control's tooltip.
    LogFontW font = DefaultFont();
    // Margin is kept around this control when its parent docks it, and padding is kept inside this
    // control's edges around its docked children.
    Spacing margin;
    Spacing padding;
    // kNoColor skips the background fill.
    ColorRef backColor = kNoColor;
    // Bitmap resource id, with 0 meaning no background image.
    unsigned backImage = 0;
    // In bitmap pixels; empty means the image is stretched whole.
    Rect backImageCenter;
    int dock = 0; // 0 none, 1 left, 2 top, 3 right, 4 bottom, 5 fill
    // Set by AddChild and not owned. It is followed when mapping to host coordinates.
    UIControl* parent = nullptr;

    // Listeners are not owned, and each slot holds at most one listener.
    OnChildAddedListener* childAddedListener = nullptr;
    OnKeyListener* keyDownListener = nullptr;
    OnKeyListener* keyUpListener = nullptr;
    OnCharListener* charListener = nullptr;
    OnMouseButtonListener* mouseDownListener = nullptr;
    OnMouseButtonListener* mouseUpListener = nullptr;
    OnMouseMoveListener* mouseMoveListener = nullptr;
    OnDragListener* dragListener = nullptr;
    OnControlListener* mouseEnterListener = nullptr;
    OnControlListener* mouseLeaveListener = nullptr;
    OnMouseWheelListener* wheelListener = nullptr;
    OnClickListener* clickListener = nullptr;
    OnControlListener* doubleClickListener = nullptr;
    OnControlListener* changedListener = nullptr;

    std::vector<UIControl*> children; // owned
    // An empty string shows no tooltip.
    QString tooltip;

    // Arial, 14 pixels, regular.
    static LogFontW DefaultFont();

protected:
    // May be null, and is not owned.
    UIBaseManager* manager;

private:
    // Hit-tests a host point against HostRect.
    bool hostContains(const QPoint& pt) const;
};

// Routes the host's events through one control tree and keeps its focus, press, hover,
// drag and popup state.
class UIBaseManager {
public:
    UIBaseManager() = default;
    virtual ~UIBaseManager();
    UIBaseManager(const UIBaseManager&) = delete;
    UIBaseManager& operator=(const UIBaseManager&) = delete;

    // Sizes the root to the host's client area, lays the tree out and repaints everything. It does
    // nothing while there is no root.
    virtual void Resize(int width, int height);
    // Paints only inside update; client is ignored.
    virtual void Paint(QPainter* dc, const Rect* client, const Rect* update);
    // Host-supplied; not called by the code shown here.
    virtual int GetDpiX() = 0;
    virtual int GetDpiY() = 0;
    // Called on hover, tooltip, popup and drag changes.
    virtual void InvalidateAll() = 0;
    virtual void InvalidateRect(const Rect* rect) = 0;
    virtual bool ClientToScreen(QPoint* pt) = 0;
    virtual bool IsAltDown() = 0;
    virtual bool IsCtrlDown() = 0;
    virtual bool IsShiftDown() = 0;

    // Returns whether the focused control, the popup or the root took the key.
    bool OnKeyDown(int vk, int shiftState);
    bool OnKeyUp(int vk, int shiftState);
    bool OnChar(int ch);
    void OnLButtonDown(const QPoint& pt);
    void OnLButtonUp(const QPoint& pt);
    void OnMouseMove(const QPoint& pt);
    void OnLButtonDblClk(const QPoint& pt);
    void OnMouseWheel(int keys, int delta, const QPoint& pt);
    // The host calls this periodically; it drives control timers and shows the hover tooltip after
    // 501 ticks without a hover change.
    void OnTimer(unsigned id, uint32_t tick);

    // Called by a control's destructor: no state may point to it afterwards.
    void ForgetControl(const UIControl* control);
    // The tick count the routing stamps on hover changes; the host's clock by default.
    virtual uint32_t TickCount();

    // Cleared only while Resize runs Layout.
    bool invalidationEnabled = true;
    // The tick of the last hover change, the start of the tooltip delay.
    uint32_t hoverTick = 0;
    // The press point; with movePoint, it gives the drag ghost's offset.
    QPoint downPoint;
    // The last pointer position; it also places the tooltip.
    QPoint movePoint;
    // The control whose tooltip is painted, or null when none is shown.
    UIControl* tooltipControl = nullptr;
    // Tried before the root for input and painted above it; a press outside it closes it.
    UIControl* popup = nullptr;
    // The control that gets keys and chars first.
    UIControl* focus = nullptr;
    // The control that receives the next release and every move until then.
    UIControl* pressed = nullptr;
    // The control under the pointer that got enter last.
    UIControl* hover = nullptr;
    // The draggable control being dragged, until the button is released.
    UIControl* captured = nullptr;
    // The tree that Resize sizes and that Paint and routing use last.
    UIControl* root = nullptr;
    // Deleted by the manager's destructor.
    std::vector<UIControl*> ownedControls;

private:
    // Tries focus, then popup, then root, with one key route method.
    bool routeKey(bool (UIControl::*route)(int, int), int a, int b);
};

// A font record of the given height, weight and face, everything else 0.
LogFontW MakeLogFont(int32_t height, int32_t weight, const char16_t* face);

// Milliseconds since an arbitrary start, wrapping at 2^32 like the Windows tick count.
uint32_t TickCountNow();

} // namespace vantrix
