/*
 * Implements a self-drawn control tree hosted by a manager that receives the host's raw input,
 * paint and timer events. The manager decides which control sees an event first: the focused
 * control for keys, then the popup, then the root; for mouse events, the captured control, then
 * the pressed one, then the popup, then the root. Each control forwards an event to its visible
 * children from last to first, and handles the event itself only when no child took it. The
 * manager holds non-owning pointers for focus, press, hover, capture, popup and tooltip state, and
 * a control's destructor clears any of them that point to it.
 */
#include "canvas/ui/UIControl.h"

#include "canvas/ui/BitmapDrawing.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vantrix {

namespace {

// Stores the intersection in out even when it is empty.
bool intersects(const Rect& a, const Rect& b, Rect& out) {
    out = IntersectRect(a, b);
    return !out.IsEmpty();
}

QRect toQRect(const Rect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// The clock starts on the first call, so ticks count from that moment.
uint32_t TickCountNow() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Truncation to 32 bits makes the value wrap after 2^32 ms; callers compare ticks by unsigned
    // subtraction.
    return static_cast<uint32_t>(static_cast<uint64_t>(clock.elapsed()));
}

LogFontW MakeLogFont(int32_t height, int32_t weight, const char16_t* face) {
    LogFontW f;
    f.lfHeight = height;
    f.lfWeight = weight;
    f.setFaceName(face);
    return f;
}

// A positive height is a cell height in MakeUIFont, so 14 here is the cell, not the character
// height.
LogFontW UIControl::DefaultFont() {
    return MakeLogFont(14, 400, u"Arial");
}

UIControl::UIControl(UIBaseManager* manager) : manager(manager) {}

// Unregisters from the manager before deleting the subtree, so no manager pointer is left naming
// this control while its children are destroyed.
UIControl::~UIControl() {
    if (manager)
        manager->ForgetControl(this);
    RemoveAllChildren();
}

void UIControl::RemoveAllChildren() {
    // Detach first, so a child's destructor never sees a half-emptied list.
    std::vector<UIControl*> doomed;
    doomed.swap(children);
    for (UIControl* child : doomed)
        delete child;
}

// Docks visible children one after another inside the padded client area, shrinking the remaining
// area after each left, top, right or bottom child. The order of children therefore decides who
// gets the edge.
void UIControl::Layout() {
    if (children.empty())
        return;
    // The working bounds are in this control's own coordinates, which is what child x and y are
    // relative to.
    int left = padding.left, top = padding.top;
    int right = width - padding.right, bottom = height - padding.bottom;
    for (UIControl* child : children) {
        if (!child->visible)
            continue;
        const Spacing& m = child->margin;
        const int cw = child->width, ch = child->height;
        // Example: a 200 x 100 control with no padding, a left-docked child 50 wide with no
        // margins, then a fill child. The first child gets x 0 and size 50 x 100, and left becomes
        // 50. The fill child then gets x 50 and size 150 x 100.
        switch (child->dock) {
        case 1:
            child->x = left + m.left;
            child->y = top + m.top;
            child->SetSize(cw, bottom - top - m.top - m.bottom);
            left += m.left + cw + m.right;
            break;
        case 2:
            child->x = left + m.left;
            child->y = top + m.top;
            child->SetSize(right - left - m.left - m.right, ch);
            top += m.top + ch + m.bottom;
            break;
        case 3:
            child->x = right - cw - m.right;
            child->y = top + m.top;
            child->SetSize(cw, bottom - top - m.top - m.bottom);
            right -= cw + m.right + m.left;
            break;
        case 4:
            child->x = left + m.left;
            child->y = bottom - ch - m.bottom;
            child->SetSize(right - left - m.left - m.right, ch);
            bottom -= ch + m.bottom + m.top;
            break;
        // Fill takes whatever space remains when it is reached and does not shrink the bounds, so
        // children docked after it overlap it. Dock 0 and unknown values leave x, y and size
        // untouched.
        case 5:
            child->x = left + m.left;
            child->y = top + m.top;
            child->SetSize(right - left - m.left - m.right, bottom - top - m.top - m.bottom);
            break;
        default:
            break;
        }
        // Every visible child is laid out again recursively, whether it is docked or not.
        child->Layout();
    }
}

void UIControl::SetSize(int w, int h) {
    width = w;
    height = h;
}

void UIControl::SetEnabled(bool on) {
    enabled = on;
    // Repaints at once so the enabled look updates; routing reads this flag on the next event.
    Invalidate();
}

// The subclass hook runs before the listener, so the listener sees the state after OnChanged.
void UIControl::RaiseChanged() {
    OnChanged();
    if (changedListener)
        changedListener->OnControlEvent(this);
}

bool UIControl::RouteKeyDown(int vk, int shiftState) {
    // Reverse order gives the last-added child, which is painted last and so lies on top, the
    // first chance. Key routing ignores the point, so every visible child is tried; enabled is not
    // checked here.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->RouteKeyDown(vk, shiftState))
            return true;
    // The listener hears the key even when OnKeyDown did not take it, and its handling does not
    // change the return value.
    const bool taken = OnKeyDown(vk, shiftState);
    if (keyDownListener)
        keyDownListener->OnKey(this, vk, shiftState);
    return taken;
}

bool UIControl::RouteKeyUp(int vk, int shiftState) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->RouteKeyUp(vk, shiftState))
            return true;
    const bool taken = OnKeyUp(vk, shiftState);
    if (keyUpListener)
        keyUpListener->OnKey(this, vk, shiftState);
    return taken;
}

bool UIControl::RouteChar(int ch) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->RouteChar(ch))
            return true;
    const bool taken = OnChar(ch);
    if (charListener)
        charListener->OnChar(this, ch);
    return taken;
}

bool UIControl::hostContains(const QPoint& pt) const {
    return HostRect().Contains(pt.x(), pt.y());
}

// Hit-tests against the host rectangle, so a point outside returns false without trying the
// children. Only visible and enabled children are tried.
bool UIControl::RouteLButtonDown(const QPoint& pt) {
    if (!hostContains(pt))
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->enabled && (*it)->RouteLButtonDown(pt))
            return true;
    // The deepest control that contains the point becomes the pressed control, and also the
    // captured one when it is draggable. The manager's button-up and move routing follow these
    // pointers rather than hit-testing.
    manager->pressed = this;
    if (draggable)
        manager->captured = this;
    OnLButtonDown(pt);
    // Focus moves only to a focusable control. The old control is told it lost focus before the
    // pointer changes, and the new one is told afterwards.
    if (focusable && manager->focus != this) {
        if (UIControl* old = manager->focus)
            old->OnLostFocus();
        manager->focus = this;
        OnGotFocus();
    }
    if (mouseDownListener)
        mouseDownListener->OnMouseButton(this, pt);
    if (draggable) {
        OnBeginDrag(pt);
        if (dragListener)
            dragListener->OnBeginDrag(this, pt);
    }
    // Any point inside the control is consumed, even if no hook or listener reacts to it.
    return true;
}

bool UIControl::RouteLButtonUp(const QPoint& pt) {
    // A captured control's release ends the drag and returns without a click.
    if (manager->captured == this) {
        OnEndDrag(pt);
        if (dragListener)
            dragListener->OnEndDrag(this, pt);
        return true;
    }
    if (manager->pressed == this) {
        OnLButtonUp(pt);
        if (mouseUpListener)
            mouseUpListener->OnMouseButton(this, pt);
        // Releasing outside the control cancels the click, but OnLButtonUp and its listener still
        // run.
        if (hostContains(pt))
            RaiseClick(pt);
        return true;
    }
    // Reached only for a control that is neither captured nor pressed; it hit-tests like
    // button-down.
    if (!hostContains(pt))
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->enabled && (*it)->RouteLButtonUp(pt))
            return true;
    OnLButtonUp(pt);
    if (mouseUpListener)
        mouseUpListener->OnMouseButton(this, pt);
    return true;
}

bool UIControl::RouteMouseMove(const QPoint& pt) {
    // The captured control sees moves anywhere, but returns false so the manager keeps routing the
    // move past it.
    if (manager->captured == this) {
        OnMouseMove(pt);
        if (mouseMoveListener)
            mouseMoveListener->OnMouseMove(this, pt);
        OnDrag(pt);
        if (dragListener)
            dragListener->OnDrag(this, pt);
        return false;
    }
    if (manager->pressed == this) {
        OnMouseMove(pt);
        if (mouseMoveListener)
            mouseMoveListener->OnMouseMove(this, pt);
        return true;
    }
    if (!hostContains(pt))
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->RouteMouseMove(pt))
            return true;
    OnMouseMove(pt);
    if (mouseMoveListener)
        mouseMoveListener->OnMouseMove(this, pt);
    // On a hover change, the old control gets leave before the new one gets enter. The hover time
    // is stamped for the tooltip timer, any shown tooltip is dropped, and the whole host is
    // repainted.
    if (manager->hover != this) {
        if (UIControl* old = manager->hover) {
            old->OnMouseLeave(pt);
            if (old->mouseLeaveListener)
                old->mouseLeaveListener->OnControlEvent(old);
        }
        manager->hover = this;
        manager->hoverTick = manager->TickCount();
        manager->tooltipControl = nullptr;
        manager->InvalidateAll();
        OnMouseEnter(pt);
        if (mouseEnterListener)
            mouseEnterListener->OnControlEvent(this);
    }
    return true;
}

void UIControl::RaiseMouseEnter(const QPoint& pt) {
    OnMouseEnter(pt);
    if (mouseEnterListener)
        mouseEnterListener->OnControlEvent(this);
}

void UIControl::RaiseMouseLeave(const QPoint& pt) {
    OnMouseLeave(pt);
    if (mouseLeaveListener)
        mouseLeaveListener->OnControlEvent(this);
}

void UIControl::RaiseClick(const QPoint& pt) {
    OnClick(pt);
    if (clickListener)
        clickListener->OnClick(this);
}

bool UIControl::RouteLButtonDblClk(const QPoint& pt) {
    if (!hostContains(pt))
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->enabled && (*it)->RouteLButtonDblClk(pt))
            return true;
    OnLButtonDblClk(pt);
    if (doubleClickListener)
        doubleClickListener->OnControlEvent(this);
    return true;
}

bool UIControl::RouteMouseWheel(int keys, int delta, const QPoint& pt) {
    if (!hostContains(pt))
        return false;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible && (*it)->RouteMouseWheel(keys, delta, pt))
            return true;
    // The wheel, like keys, tries every visible child in turn without checking enabled.
    const bool taken = OnMouseWheel(keys, delta, pt);
    if (wheelListener)
        wheelListener->OnMouseWheel(this, keys, delta, pt);
    return taken;
}

// Timers reach every visible descendant, whether or not any of them uses them, and a control's
// children get the tick before the control itself does.
void UIControl::RouteTimer(unsigned timerId, uint32_t tick) {
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->visible)
            (*it)->RouteTimer(timerId, tick);
    OnTimer(timerId, tick);
}

// Layers are drawn bottom to top: background colour, background image, own content, children, then
// the border over all of them.
void UIControl::Paint(QPainter* dc, const Rect& rect, const Rect& clip) {
    if (backColor != kNoColor)
        PaintBackgroundColor(dc, rect);
    if (backImage != 0)
        PaintBackgroundImage(dc, rect);
    PaintContent(dc, rect);
    if (!children.empty())
        PaintChildren(dc, rect, clip);
    if (borderWidth > 0) {
        dc->save();
        QPen pen(ColorRefToQColor(borderColor), borderWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        dc->setPen(pen);
        dc->setBrush(Qt::NoBrush);
        // GDI's Rectangle centres the pen inside the right and bottom edges.
        const double inset = borderWidth / 2.0;
        dc->drawRect(QRectF(rect.left + inset, rect.top + inset, rect.Width() - borderWidth,
                            rect.Height() - borderWidth));
        dc->restore();
    }
}

void UIControl::CallPaintTooltip(QPainter* dc, const Rect& bounds, const QPoint& pt) {
    PaintTooltip(dc, bounds, pt);
}

// An empty backImageCenter stretches the whole bitmap; otherwise the bitmap is drawn nine-grid
// around that centre.
void UIControl::PaintBackgroundImage(QPainter* dc, const Rect& rect) {
    if (backImageCenter.IsEmpty())
        DrawBitmapStretched(dc, rect, backImage);
    else
        DrawBitmapNineGrid(dc, rect, backImageCenter, backImage);
}

void UIControl::PaintBackgroundColor(QPainter* dc, const Rect& rect) {
    dc->fillRect(toQRect(rect), ColorRefToQColor(backColor));
}

void UIControl::PaintTooltip(QPainter* dc, const Rect& bounds, const QPoint& pt) {
    if (tooltip.isEmpty())
        return;
    dc->save();
    const QFont f = MakeUIFont(font);
    dc->setFont(f);
    const QFontMetrics metrics(f);
    const int cx = metrics.horizontalAdvance(tooltip), cy = metrics.height();
    Rect box;
    // The tooltip goes on the side of the pointer with more room inside bounds, 20 px from it
    // horizontally and vertically. Example: with bounds 0..800 and the pointer at x 100, the box
    // starts at x 120.
    if (pt.x() - bounds.left < bounds.right - pt.x()) {
        box.left = pt.x() + 20;
        box.right = pt.x() + 20 + cx;
    } else {
        box.left = pt.x() - 20 - cx;
        box.right = pt.x() - 20;
    }
    if (pt.y() - bounds.top < bounds.bottom - pt.y()) {
        box.top = pt.y() + 20;
        box.bottom = pt.y() + 20 + cy;
    } else {
        box.top = pt.y() - 20 - cy;
        box.bottom = pt.y() - 20;
    }
    dc->setPen(Qt::black);
    dc->setBrush(QColor(245, 248, 182));
    // The frame is drawn 5 px outside the text box on each side.
    dc->drawRect(QRect(box.left - 5, box.top - 5, box.Width() + 9, box.Height() + 9));
    dc->drawText(toQRect(box), Qt::AlignLeft | Qt::AlignTop, tooltip);
    dc->restore();
}

void UIControl::PaintChildren(QPainter* dc, const Rect& rect, const Rect& clip) {
    (void)rect;
    for (UIControl* child : children) {
        if (!child->visible)
            continue;
        Rect part;
        // A child outside the clip is skipped entirely; one that overlaps it paints with the clip
        // narrowed to the overlap.
        if (intersects(child->HostRect(), clip, part))
            child->Paint(dc, child->PaintRect(), part);
    }
}

void UIControl::AddChild(UIControl* child) {
    // AcceptChild lets a subclass refuse a child. A refused or null child is neither adopted nor
    // deleted here.
    if (!child || !AcceptChild(child))
        return;
    child->parent = this;
    children.push_back(child);
    if (childAddedListener)
        childAddedListener->OnChildAdded(this, child);
}

void UIControl::PointToRoot(QPoint& out, int px, int py) const {
    // Sums x and y over this control and every ancestor, including the root's own offset. Example:
    // a root at x 5 with a child at x 10 maps the child's x 3 to 18.
    for (const UIControl* c = this; c; c = c->parent) {
        px += c->x;
        py += c->y;
    }
    out = QPoint(px, py);
}

void UIControl::RectToRoot(Rect& out, const Rect& in) const {
    QPoint origin;
    PointToRoot(origin, in.left, in.top);
    // Only the top-left corner is mapped; the size is kept.
    out = Rect{origin.x(), origin.y(), origin.x() + in.Width(), origin.y() + in.Height()};
}

Rect UIControl::HostRect() const {
    QPoint origin;
    PointToRoot(origin, 0, 0);
    // Uses width and height as they are now, so the rectangle changes after SetSize or Layout.
    return Rect{origin.x(), origin.y(), origin.x() + width, origin.y() + height};
}

void UIControl::Invalidate() {
    // A control without a manager cannot request a repaint, so the call does nothing.
    if (!manager)
        return;
    const Rect r = HostRect();
    manager->InvalidateRect(&r);
}

// ---- manager ----

UIBaseManager::~UIBaseManager() {
    // Each deleted control calls ForgetControl on its manager from its destructor, so the list is
    // emptied first.
    std::vector<UIControl*> owned;
    owned.swap(ownedControls);
    for (UIControl* c : owned)
        delete c;
}

uint32_t UIBaseManager::TickCount() {
    return TickCountNow();
}

void UIBaseManager::ForgetControl(const UIControl* c) {
    // Every state pointer is compared, because one control can hold several roles at once, such as
    // pressed, captured and hover.
    if (focus == c)
        focus = nullptr;
    if (pressed == c)
        pressed = nullptr;
    if (hover == c)
        hover = nullptr;
    if (captured == c)
        captured = nullptr;
    if (popup == c)
        popup = nullptr;
    if (tooltipControl == c)
        tooltipControl = nullptr;
    if (root == c)
        root = nullptr;
}

void UIBaseManager::Resize(int width, int height) {
    if (!root)
        return;
    root->SetSize(width, height);
    // The flag is cleared while Layout moves controls and set again before the single full repaint
    // that follows.
    invalidationEnabled = false;
    root->Layout();
    invalidationEnabled = true;
    InvalidateAll();
}

void UIBaseManager::Paint(QPainter* dc, const Rect* client, const Rect* update) {
    (void)client;
    // Without an update rectangle nothing is painted.
    if (!update)
        return;
    Rect part;
    // Draw order sets stacking: root tree, then the drag ghost, then the popup, then the tooltip
    // on top.
    if (root && root->visible && intersects(root->HostRect(), *update, part))
        root->Paint(dc, root->PaintRect(), part);
    if (captured) {
        Rect moved = captured->HostRect();
        // The ghost is offset by the pointer's travel since the press. Example: down at (10,10)
        // and now at (40,25) shifts it by (30,15).
        moved.Offset(movePoint.x() - downPoint.x(), movePoint.y() - downPoint.y());
        if (intersects(moved, *update, part) && moved.Width() > 0 && moved.Height() > 0) {
            // The ghost is a white, opaque RGB32 layer, so the control's transparent areas show
            // white rather than what lies beneath.
            QImage layer(moved.Width(), moved.Height(), QImage::Format_RGB32);
            if (!layer.isNull()) {
                layer.fill(Qt::white);
                QPainter g(&layer);
                // The control paints at its host position; shift that to the layer's origin.
                const Rect home = captured->HostRect();
                g.translate(-home.left, -home.top);
                captured->Paint(&g, home, home);
                g.end();
                dc->save();
                // 0x80 / 255 gives about 50% opacity for the ghost, over the control still drawn
                // at its home position.
                dc->setOpacity(0x80 / 255.0);
                dc->drawImage(QPoint(moved.left, moved.top), layer);
                dc->restore();
            }
        }
    }
    // The popup paints after the root tree, so it covers it.
    if (popup && intersects(popup->HostRect(), *update, part))
        popup->Paint(dc, popup->PaintRect(), part);
    // The tooltip is laid out against the root's rectangle and placed near the last pointer
    // position.
    if (tooltipControl && root)
        tooltipControl->CallPaintTooltip(dc, root->HostRect(), movePoint);
}

bool UIBaseManager::routeKey(bool (UIControl::*route)(int, int), int a, int b) {
    // The focused control is tried without visible or enabled checks, while the popup and root
    // need both. The first one that takes the key stops the routing.
    if (focus && (focus->*route)(a, b))
        return true;
    if (popup && popup->visible && popup->enabled && (popup->*route)(a, b))
        return true;
    if (root && root->visible && root->enabled && (root->*route)(a, b))
        return true;
    return false;
}

bool UIBaseManager::OnKeyDown(int vk, int shiftState) {
    return routeKey(&UIControl::RouteKeyDown, vk, shiftState);
}

bool UIBaseManager::OnKeyUp(int vk, int shiftState) {
    return routeKey(&UIControl::RouteKeyUp, vk, shiftState);
}

bool UIBaseManager::OnChar(int ch) {
    if (focus && focus->RouteChar(ch))
        return true;
    if (popup && popup->visible && popup->enabled && popup->RouteChar(ch))
        return true;
    return root && root->visible && root->enabled && root->RouteChar(ch);
}

void UIBaseManager::OnLButtonDown(const QPoint& pt) {
    downPoint = pt;
    // While a popup is open, a press outside it closes it and is consumed, so the root never sees
    // that press.
    if (popup) {
        if (!popup->RouteLButtonDown(pt)) {
            popup = nullptr;
            InvalidateAll();
        }
        return;
    }
    if (root && root->visible && root->enabled)
        root->RouteLButtonDown(pt);
}

void UIBaseManager::OnLButtonUp(const QPoint& pt) {
    // A captured control is also the pressed one, so after the drag ends the pressed branch below
    // still delivers the button-up to it. Its capture has already been cleared, so that delivery
    // takes the pressed path and may raise a click.
    if (captured) {
        captured->RouteLButtonUp(pt);
        captured = nullptr;
        InvalidateAll();
    }
    // The pressed control gets the release wherever it happens, and nothing else is tried
    // afterwards.
    if (pressed) {
        // The route may destroy the control; clear first from a copy.
        UIControl* p = pressed;
        p->RouteLButtonUp(pt);
        pressed = nullptr;
        return;
    }
    // Only when nothing was pressed does the release go to the popup and then to the root by
    // hit-testing.
    if (popup && popup->RouteLButtonUp(pt))
        return;
    if (root && root->visible && root->enabled)
        root->RouteLButtonUp(pt);
}

void UIBaseManager::OnMouseMove(const QPoint& pt) {
    movePoint = pt;
    if (captured) {
        // The host is repainted on every captured move so the ghost follows the pointer.
        const bool taken = captured->RouteMouseMove(pt);
        InvalidateAll();
        if (taken)
            return;
    }
    if (pressed && pressed->RouteMouseMove(pt))
        return;
    if (popup && popup->RouteMouseMove(pt))
        return;
    if (root && root->visible && root->RouteMouseMove(pt))
        return;
    // Reached when no control took the move; hover is cleared with an off-host point and any
    // tooltip is hidden.
    if (hover) {
        UIControl* old = hover;
        old->RaiseMouseLeave(QPoint(-1, -1));
        hover = nullptr;
    }
    if (tooltipControl) {
        tooltipControl = nullptr;
        InvalidateAll();
    }
}

void UIBaseManager::OnLButtonDblClk(const QPoint& pt) {
    if (popup && popup->visible && popup->enabled && popup->RouteLButtonDblClk(pt))
        return;
    if (root && root->visible && root->enabled)
        root->RouteLButtonDblClk(pt);
}

void UIBaseManager::OnMouseWheel(int keys, int delta, const QPoint& pt) {
    // The popup gets the wheel when visible even if disabled, and the root is not tried once the
    // popup takes it.
    if (popup && popup->visible && popup->RouteMouseWheel(keys, delta, pt))
        return;
    if (root && root->visible)
        root->RouteMouseWheel(keys, delta, pt);
}

void UIBaseManager::OnTimer(unsigned timerId, uint32_t tick) {
    if (root && root->visible)
        root->RouteTimer(timerId, tick);
    // The unsigned subtraction survives a tick wrap. Example: hoverTick 4294967000 and tick 200
    // give 496, which is still under the delay. The comparison with tooltipControl stops a repaint
    // on every timer once the tooltip already follows hover.
    if (tick - hoverTick >= 501u && hover != tooltipControl) {
        tooltipControl = hover;
        InvalidateAll();
    }
}

} // namespace vantrix
