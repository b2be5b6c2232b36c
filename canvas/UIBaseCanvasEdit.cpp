// Mouse and keyboard editing of the canvas: selection, moving, resizing, duplicating,
// drawing shapes, the format painter, double-click editing and the key commands.
#include "canvas/CanvasRounding.h"
#include "canvas/UIBaseCanvas.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"

#include <cstdlib>

namespace vantrix {

namespace {

// Turns left-button presses, moves, releases, double-clicks and key presses into edits of the
// elements map and the selection. A press records dragStart and picks a dragState: 1 for a rubber
// band or shape drawing, 2 to move the selection, 3 to drag a handle, or 4 for a Ctrl+Alt
// duplicate. Moves apply step deltas measured from previousPoint, and the release finishes the
// gesture, records undo and resets dragState to 0. The selection is held twice, as each element's
// selection number and as selectionMap keyed by that number, so the two are always changed
// together. While formatPainterOn is set, the painter takes over the same three mouse handlers.
constexpr int kVkDelete = 0x2E;
constexpr int kVkLeft = 0x25;
constexpr int kVkUp = 0x26;
constexpr int kVkRight = 0x27;
constexpr int kVkDown = 0x28;

// The elements that pass this test are the ones the code below casts to DLabel.
bool IsText(const DElement& e) {
    return e.GetKind() == ElementKind::SingleLineText || e.GetKind() == ElementKind::MultiLineText;
}

// The rectangle a rubber band from a to b covers.
Rect BandRect(const QPoint& a, const QPoint& b) {
    // The width and height are computed in 64 bits and clamped to int32. For example, a=(10,40)
    // and b=(4,20) give left 4, top 20 and a size of 6×20.
    return BoxRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()),
                   SaturateToInt32(std::abs(static_cast<int64_t>(a.x()) - b.x())),
                   SaturateToInt32(std::abs(static_cast<int64_t>(a.y()) - b.y())));
}

} // namespace

// Builds the element that a drag with a drawing tool produces, from the press point to the release
// point. It returns null for any tool other than line, ellipse, rectangle or diamond, and the
// caller then adds nothing.
std::unique_ptr<DElement> MakeDrawnShape(DPaper* paper, int tool, const QPoint& start,
                                         const QPoint& current, bool shift) {
    switch (tool) {
    case kToolLine: {
        QPoint end = current;
        // Shift snaps a line to the nearer axis. If the drag moved farther horizontally, the end
        // keeps start's y; otherwise it keeps start's x. For example, start (0,0) and current
        // (50,8) give end (50,0), and a tie at (30,30) gives a vertical end at (0,30).
        if (shift) {
            if (std::abs(start.y() - current.y()) < std::abs(start.x() - current.x()))
                end = QPoint(current.x(), start.y());
            else
                end = QPoint(start.x(), current.y());
        }
        return std::make_unique<DLine>(paper, start, end);
    }
    case kToolEllipse:
        return std::make_unique<DEllipse>(paper, start, current);
    case kToolRectangle:
        return std::make_unique<DBox>(paper, start, current);
    case kToolDiamond:
        return std::make_unique<DDiamond>(paper, start, current);
    default:
        return nullptr;
    }
}

// Subtracts the canvas's root origin from the host point and rejects points outside viewRect.
// Otherwise it stores the view-relative point in pointerPosition and converts it to units. On
// false, neither m nor pointerPosition is touched.
bool UIBaseCanvas::ViewPointToUnits(const QPoint& hostPt, QPoint& m) {
    QPoint origin;
    PointToRoot(origin, 0, 0);
    const QPoint pt = hostPt - origin;
    if (!viewRect.Contains(pt.x(), pt.y()))
        return false;
    pointerPosition = pt - QPoint(viewRect.left, viewRect.top);
    ClientPointToUnits(m, pointerPosition);
    return true;
}

// Walks from the highest id down, so the last element in map order, which RenderToImage also draws
// last, wins where elements overlap.
DElement* UIBaseCanvas::HitTestElement(const QPoint& p) const {
    const float s = Scale();
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->second->ContainsPoint(p, s))
            return it->second.get();
    return nullptr;
}

// Only selected elements are asked about their handles, topmost first, and the first hit fills
// info. A press passes beginTrack true, while the hover check in OnMouseMove passes false.
bool UIBaseCanvas::HitTestSelectedHandles(const QPoint& p, ElementHitInfo& info, bool beginTrack) {
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        if (it->second->selection > 0 && it->second->HitTestHandles(p, info, zoom, beginTrack))
            return true;
    return false;
}

void UIBaseCanvas::OnLButtonDown(const QPoint& hostPt) {
    // The frame gets the press first; points outside the view are ignored.
    if (FrameLButtonDown(hostPt))
        return;
    pressedPart = 0;
    QPoint m;
    if (!ViewPointToUnits(hostPt, m))
        return;
    const bool ctrl = manager && manager->IsCtrlDown();
    const bool alt = manager && manager->IsAltDown();

    // With the painter on, a press only selects the element under it. formatPainterPressed then
    // lets the following moves sweep a band over texts.
    if (formatPainterOn) {
        if (DElement* e = HitTestElement(m)) {
            SelectOnly(e);
            NotifySelectionChanged();
        }
        formatPainterPressed = true;
    } else {
        switch (tool) {
        case kToolSelect:
            // A selected element's handle beats any element body under the same point, so a handle
            // can be dragged even where another element overlaps it.
            if (HitTestSelectedHandles(m, hitInfo, true)) {
                dragState = 3;
            } else if (DElement* e = HitTestElement(m)) {
                // Ctrl+Alt on an element starts a duplicate drag. The copies are made on release,
                // from the total offset.
                if (ctrl && alt) {
                    dragState = 4;
                } else if (ctrl) {
                    // Ctrl toggles the element in or out of the selection, and no drag follows. A
                    // new member takes the next counter value, so selectionMap iterates in picking
                    // order, which AlignSelection, SpaceEvenly and Reorder use.
                    if (e->selection > 0) {
                        selectionMap.erase(e->selection);
                        e->selection = 0;
                        Invalidate();
                    } else {
                        e->selection = ++selectionCounter;
                        selectionMap[e->selection] = e;
                    }
                    NotifySelectionChanged();
                    return;
                } else if (e->selection > 0) {
                    // Pressing an element that is already selected moves the whole selection.
                    dragState = 2;
                } else {
                    // An unselected element becomes the only selection; returning here means no
                    // drag follows this press.
                    SelectOnly(e);
                    NotifySelectionChanged();
                    return;
                }
            } else {
                // Empty space clears the selection and starts a rubber band.
                SelectOnly(nullptr);
                NotifySelectionChanged();
                dragState = 1;
            }
            break;
        case kToolPicture:
        case kToolSingleLineText:
        case kToolMultiLineText:
        case kToolTable:
        case kToolBarcode2D:
        case kToolBarcode:
        case kToolWordArt: {
            // Click-to-place tools insert at the press point straight away. Whatever the result,
            // the tool goes back to select and no drag state is set.
            SelectOnly(nullptr);
            bool added = false;
            switch (tool) {
            case kToolPicture:
                added = InsertImage(m);
                break;
            case kToolSingleLineText:
                added = InsertText(false, m);
                break;
            case kToolMultiLineText:
                added = InsertText(true, m);
                break;
            case kToolTable:
                added = InsertTable(m);
                break;
            case kToolBarcode2D:
                added = InsertBarcode2D(m);
                break;
            case kToolBarcode:
                InsertBarcode(m); // its result is not looked at
                break;
            default:
                added = InsertWordArt(m);
                break;
            }
            if (added)
                NotifySelectionChanged();
            ResetToolToSelect();
            return;
        }
        default:
            // The drawing tools and any other tool clear the selection and use state 1. At
            // release, the tool decides between a band and a shape.
            SelectOnly(nullptr);
            dragState = 1;
            break;
        }
    }
    // Reached only by presses that start a drag. OnLButtonUp treats a release with currentPoint
    // still equal to dragStart as a click.
    dragStart = previousPoint = currentPoint = m;
}

void UIBaseCanvas::OnMouseMove(const QPoint& hostPt) {
    if (FrameMouseMove(hostPt))
        return;
    QPoint m;
    if (!ViewPointToUnits(hostPt, m))
        return;

    // During a sweep, every text whose rotated rectangle meets the band gets a fresh selection
    // number on each move, and every other text has its number cleared.
    if (formatPainterOn) {
        if (!formatPainterPressed)
            return;
        currentPoint = m;
        const Rect band = BandRect(dragStart, currentPoint);
        selectionMap.clear();
        for (auto& [id, e] : elements) {
            (void)id;
            if (!IsText(*e))
                continue;
            if (!IntersectRect(band, e->GetRotatedRect()).IsEmpty()) {
                e->selection = ++selectionCounter;
                selectionMap[e->selection] = e.get();
            } else {
                e->selection = 0;
            }
        }
        Invalidate();
        return;
    }
    switch (dragState) {
    case 0: {
        // With no drag under way, hovering over a selected element's handle sets that handle's
        // cursor code, and -1 elsewhere.
        const int code = HitTestSelectedHandles(m, hitInfo, false) ? hitInfo.code : -1;
        SetCursor(code);
        Invalidate();
        break;
    }
    case 2: {
        currentPoint = m;
        // Each move adds only its own step since previousPoint. For example, after a press at x
        // 10, moves to 14 and then 13 offset by +4 and then -1.
        const QPoint d = currentPoint - previousPoint;
        for (auto& [number, e] : selectionMap) {
            (void)number;
            e->Offset(d.x(), d.y());
        }
        previousPoint = currentPoint;
        // When notifyWhileDragging is off, OnLButtonUp sends a single notification at the end
        // instead.
        if (notifyWhileDragging && propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
        Invalidate();
        break;
    }
    case 3:
        currentPoint = m;
        // MoveHandle receives the step since the last move, the total since the press, Shift, and
        // the rectangle saved when the handle was hit.
        if (hitInfo.element)
            hitInfo.element->MoveHandle(
                hitInfo.code, hitInfo.index, hitInfo.third, currentPoint.x() - previousPoint.x(),
                currentPoint.y() - previousPoint.y(), currentPoint.x() - dragStart.x(),
                currentPoint.y() - dragStart.y(), manager && manager->IsShiftDown(), hitInfo.rect);
        previousPoint = currentPoint;
        if (notifyWhileDragging && propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
        Invalidate();
        break;
    default:
        // Band, shape and duplicate drags only track the point; nothing in the model changes until
        // release.
        currentPoint = m;
        Invalidate();
        break;
    }
}

void UIBaseCanvas::OnLButtonUp(const QPoint& hostPt) {
    if (FrameLButtonUp(hostPt))
        return;
    // Releasing always ends the painter. The stored rotation, colours and font go onto each swept
    // text, the selection is emptied, and one undo step is recorded even when nothing was swept.
    if (formatPainterOn) {
        formatPainterOn = false;
        formatPainterPressed = false;
        if (!selectionMap.empty()) {
            for (auto& [number, e] : selectionMap) {
                (void)number;
                if (!IsText(*e))
                    continue;
                auto* label = static_cast<DLabel*>(e);
                label->rotation = formatRotation;
                label->textColor = formatTextColor;
                label->backgroundColor = static_cast<int32_t>(formatBackColor);
                label->SetFont(&formatFont);
            }
            for (auto& [number, e] : selectionMap) {
                (void)number;
                e->selection = 0;
            }
            selectionMap.clear();
            if (selectItemsListener)
                selectItemsListener->OnSelectItemsChanged(this, 0);
        }
        pressedPart = 0;
        PushUndo(3);
        if (formatAppliedListener)
            formatAppliedListener->OnFormatApplied(this);
    } else if (currentPoint != dragStart) {
        switch (dragState) {
        case 1:
            if (tool == kToolSelect) {
                const Rect band = BandRect(dragStart, currentPoint);
                selectionMap.clear();
                for (auto& [id, e] : elements) {
                    (void)id;
                    const Rect r = e->GetRotatedRect();
                    // A rectangle with no area, such as a flat line's, cannot meet the band. It is
                    // hit instead when a corner or its centre lies inside the band; for example,
                    // r=(10,5)-(30,5) is caught by a band containing (20,5).
                    bool hit;
                    if (r.IsEmpty())
                        hit = band.Contains(r.left, r.top) || band.Contains(r.right, r.bottom) ||
                              band.Contains((r.left + r.right) / 2, (r.top + r.bottom) / 2);
                    else
                        hit = !IntersectRect(band, r).IsEmpty();
                    if (hit) {
                        e->selection = ++selectionCounter;
                        selectionMap[e->selection] = e.get();
                    } else {
                        e->selection = 0;
                    }
                }
                NotifySelectionChanged();
            } else {
                // Other tools create the drawn shape from press to release, with Shift read now,
                // at release.
                std::unique_ptr<DElement> shape = MakeDrawnShape(
                    &paper, tool, dragStart, currentPoint, manager && manager->IsShiftDown());
                if (shape) {
                    AddElement(std::move(shape));
                    NotifySelectionChanged();
                }
            }
            // The tool returns to select after one band or shape, even when MakeDrawnShape
            // returned null.
            ResetToolToSelect();
            break;
        case 2:
            if (!selectionMap.empty()) {
                if (!notifyWhileDragging && propertiesListener)
                    propertiesListener->OnPropetiesChanged(this);
                // Undo is pushed once per drag rather than per move.
                PushUndo(4);
            }
            break;
        case 3:
            if (!selectionMap.empty()) {
                // EndTrack receives the rectangle saved at hit time. Clearing hitInfo.element
                // keeps later moves from reaching the element.
                if (hitInfo.element) {
                    hitInfo.element->EndTrack(hitInfo.rect);
                    hitInfo.element = nullptr;
                }
                if (!notifyWhileDragging && propertiesListener)
                    propertiesListener->OnPropetiesChanged(this);
                PushUndo(5);
            }
            break;
        case 4:
            if (!selectionMap.empty()) {
                DuplicateSelection(currentPoint.x() - dragStart.x(),
                                   currentPoint.y() - dragStart.y());
                // The copies are the selection now: the panes show them.
                NotifySelectionChanged();
            }
            break;
        default:
            break;
        }
    }
    // Every release, including a plain click, returns to the hover state.
    dragState = 0;
    Invalidate();
}

// Opens the editor for the topmost element under the point. Over empty space, or over an element
// of an unlisted kind, it opens the paper's editor. A true result becomes one undo step.
void UIBaseCanvas::OnLButtonDblClk(const QPoint& hostPt) {
    QPoint m;
    if (!ViewPointToUnits(hostPt, m))
        return;
    DElement* e = HitTestElement(m);
    bool changed = false;
    // ElementKind::Select stands for no element here and falls into the paper case.
    switch (e ? e->GetKind() : ElementKind::Select) {
    case ElementKind::Line:
        changed = EditLine(static_cast<DLine&>(*e));
        break;
    case ElementKind::Image:
        changed = EditImage(static_cast<DImage&>(*e));
        break;
    case ElementKind::SingleLineText:
        changed = EditSinglelineText(static_cast<DLabelSingleline&>(*e));
        break;
    case ElementKind::MultiLineText:
        changed = EditMultilineText(static_cast<DLabelMultiline&>(*e));
        break;
    case ElementKind::Ellipse:
        changed = EditEllipse(static_cast<DEllipse&>(*e));
        break;
    case ElementKind::Box:
        changed = EditBox(static_cast<DBox&>(*e));
        break;
    case ElementKind::Table:
        changed = EditTable(static_cast<DTable&>(*e));
        break;
    case ElementKind::Barcode2D:
        changed = EditBarcode2D(static_cast<DBarcode2D&>(*e));
        break;
    case ElementKind::Barcode:
        changed = EditBarcode(static_cast<DBarcode&>(*e));
        break;
    case ElementKind::Diamond:
        changed = EditDiamond(static_cast<DDiamond&>(*e));
        break;
    case ElementKind::Path:
        changed = EditPath(static_cast<DPath&>(*e));
        break;
    case ElementKind::WordArt:
        changed = EditWordArt(static_cast<DWordArt&>(*e));
        break;
    default:
        changed = EditPaper();
        break;
    }
    if (changed) {
        PushUndo(3);
        if (propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
        // The dialog's changes may lie outside the area its closing uncovers.
        Invalidate();
    }
}

// Returns true when the key is consumed; unmodified letters and unhandled keys return false.
bool UIBaseCanvas::OnKeyDown(int vk, int) {
    const bool ctrl = manager && manager->IsCtrlDown();
    const bool shift = manager && manager->IsShiftDown();
    switch (vk) {
    case kVkLeft:
    case kVkUp:
    case kVkRight:
    case kVkDown: {
        // Arrow keys are reported as handled even when nothing is selected.
        if (selectionMap.empty())
            return true;
        // Without Ctrl, the step is one screen pixel in units; for example, at Scale() 0.25 it is
        // 4 units. With Ctrl, horizontalStep and verticalStep apply.
        const int pixel = RoundToInt(1.0 / static_cast<double>(Scale()));
        const int stepX = ctrl ? horizontalStep : pixel;
        const int stepY = ctrl ? verticalStep : pixel;
        // Each key moves along one axis only; for example, Left gives dx = -stepX and dy = 0.
        const int dx = vk == kVkLeft ? -stepX : vk == kVkRight ? stepX : 0;
        const int dy = vk == kVkUp ? -stepY : vk == kVkDown ? stepY : 0;
        for (auto& [number, e] : selectionMap) {
            (void)number;
            e->Offset(dx, dy);
        }
        PushUndo(4);
        if (propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
        Invalidate();
        return true;
    }
    case kVkDelete:
        DeleteSelection();
        return true;
    case 'A':
        if (!ctrl)
            return false;
        SelectAll();
        NotifySelectionChanged();
        return true;
    case 'C':
        if (!ctrl)
            return false;
        Copy();
        return true;
    case 'V':
        if (ctrl) {
            Paste();
            return true;
        }
        // Plain V, without Ctrl, falls through to the Shift line command.
        [[fallthrough]];
    // Shift+H levels each selected line at the smaller of its y values, and Shift+V makes it
    // vertical at the smaller x. For example, (0,40)-(100,10) becomes (0,10)-(100,10). Other
    // element kinds are skipped.
    case 'H': {
        if (!shift)
            return false;
        bool changed = false;
        for (auto& [number, e] : selectionMap) {
            (void)number;
            if (e->GetKind() != ElementKind::Line)
                continue;
            auto* line = static_cast<DLine*>(e);
            if (vk == 'H' && line->y != line->endY) {
                line->y = line->endY = std::min(line->y, line->endY);
                changed = true;
            } else if (vk == 'V' && line->x != line->endX) {
                line->x = line->endX = std::min(line->x, line->endX);
                changed = true;
            }
        }
        // Undo and notification happen only when some line changed, yet the key counts as handled
        // either way.
        if (changed) {
            PushUndo(4);
            if (propertiesListener)
                propertiesListener->OnPropetiesChanged(this);
            Invalidate();
        }
        return true;
    }
    default:
        return false;
    }
}

// Turning the painter on copies rotation, text colour, background colour and font from the first
// text in selection order, then empties the selection. With no text selected it returns false and
// stays off. Turning it off just clears both flags.
bool UIBaseCanvas::ToggleFormatPainter() {
    if (formatPainterOn) {
        formatPainterOn = false;
        formatPainterPressed = false;
        return true;
    }
    const DLabel* source = nullptr;
    for (const auto& [number, e] : selectionMap) {
        (void)number;
        if (IsText(*e)) {
            source = static_cast<const DLabel*>(e);
            break;
        }
    }
    if (!source)
        return false;
    formatRotation = source->rotation;
    formatTextColor = source->textColor;
    formatBackColor = static_cast<ColorRef>(source->backgroundColor);
    formatFont = source->font;
    formatPainterOn = true;
    for (auto& [number, e] : selectionMap) {
        (void)number;
        e->selection = 0;
    }
    selectionMap.clear();
    Invalidate();
    if (selectItemsListener)
        selectItemsListener->OnSelectItemsChanged(this, 0);
    return true;
}

} // namespace vantrix
