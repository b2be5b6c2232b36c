// Formatting, alignment, spacing and order commands on the canvas's selection.
#include "canvas/CanvasRounding.h"
#include "canvas/UIBaseCanvas.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"

#include <algorithm>
#include <functional>
#include <type_traits>

namespace vantrix {

namespace {

// Applies font, alignment, colour, rotation, spacing, centring and stacking-order commands to the
// elements in selectionMap. Text commands go through ApplyToTexts. Shape commands go through
// SetShapeField and FieldsOf's field pointers. Commands that report a change record an undo step.
// Setters also keep the value in the current* fields; the colour, width and dash setters do so
// only when no selected element changed. Reorder is the only command that rebuilds elements,
// giving every element a fresh id.
bool IsTextKind(ElementKind k) {
    return k == ElementKind::SingleLineText || k == ElementKind::MultiLineText;
}

// Pointers to the pen width, line colour, fill colour and dash style of the shape kinds;
// null where the kind has none.
struct ShapeFields {
    int32_t* penWidth = nullptr;
    ColorRef* lineColor = nullptr;
    int32_t* fillColor = nullptr;
    int32_t* dashStyle = nullptr;
};

// For kinds whose four members share these names.
template <typename T> ShapeFields AllFields(T& s) {
    return {&s.penWidth, &s.lineColor, &s.fillColor, &s.dashStyle};
}

ShapeFields FieldsOf(DElement& e) {
    // A line has no fill, and a path has neither pen width nor dash style, so commands on those
    // fields pass them over.
    switch (e.GetKind()) {
    case ElementKind::Line: {
        auto& l = static_cast<DLine&>(e);
        return {&l.penWidth, &l.lineColor, nullptr, &l.dashStyle};
    }
    case ElementKind::Ellipse:
        return AllFields(static_cast<DEllipse&>(e));
    case ElementKind::Box:
        return AllFields(static_cast<DBox&>(e));
    case ElementKind::Diamond:
        return AllFields(static_cast<DDiamond&>(e));
    case ElementKind::Table:
        return AllFields(static_cast<DTable&>(e));
    case ElementKind::Path: {
        // The icon's glyph colour answers to the line colour, its background to the fill.
        auto& p = static_cast<DPath&>(e);
        return {nullptr, &p.fillColor, &p.backgroundColor, nullptr};
    }
    default:
        return {};
    }
}

} // namespace

// Applies `edit` to every selected text (and word art when `wordArt`); each returns whether
// it changed the element. Records one undo step and notifies when anything changed.
static bool ApplyToTexts(UIBaseCanvas& c, bool wordArt, const std::function<bool(DLabel&)>& text,
                         const std::function<bool(DWordArt&)>& art) {
    bool changed = false;
    for (auto& [number, e] : c.selectionMap) {
        (void)number;
        // The |= visits every selected element; a short-circuit || would stop after the first
        // change.
        if (IsTextKind(e->GetKind()))
            changed |= text(static_cast<DLabel&>(*e));
        else if (wordArt && e->GetKind() == ElementKind::WordArt)
            changed |= art(static_cast<DWordArt&>(*e));
    }
    if (changed) {
        c.PushUndo(3);
        if (c.propertiesListener)
            c.propertiesListener->OnPropetiesChanged(&c);
    }
    return changed;
}

// A font command: `apply` changes a copy of the font; the text is laid out again.
static bool ApplyFontChange(UIBaseCanvas& c, const std::function<void(LogFontW&)>& apply) {
    // SameFontRecord makes setting a value that is already there no change. For example,
    // SetBold(true) on text that is already bold records no undo.
    auto change = [&apply](LogFontW& font) {
        LogFontW next = font;
        apply(next);
        if (SameFontRecord(next, font))
            return false;
        font = next;
        return true;
    };
    return ApplyToTexts(
        c, true,
        [&change](DLabel& t) {
            if (!change(t.font))
                return false;
            // Texts are laid out again with their own autoSize; word art only takes the font.
            t.Relayout(t.autoSize);
            return true;
        },
        [&change](DWordArt& w) { return change(w.font); });
}

bool UIBaseCanvas::SetFontName(const QString& face) {
    // The remembered font changes even with an empty face or no selection, but an empty face never
    // reaches elements.
    currentFont.setFaceName(face.toStdU16String());
    if (face.isEmpty() || selectionMap.empty())
        return false;
    const std::u16string name = face.toStdU16String();
    return ApplyFontChange(*this, [&name](LogFontW& f) { f.setFaceName(name); });
}

bool UIBaseCanvas::SetFontSize(int points) {
    currentFont.lfHeight = points;
    if (selectionMap.empty())
        return false;
    // The sign is dropped and MulDiv(size, 2540, 72) converts the size, so 12 or -12 points both
    // give 423 units.
    const int64_t magnitude = points < 0 ? -static_cast<int64_t>(points) : points;
    const int32_t height = MulDiv(SaturateToInt32(magnitude), 2540, 72); // -1 when it does not fit
    if (height < 0)
        return false;
    return ApplyFontChange(*this, [height](LogFontW& f) { f.lfHeight = height; });
}

bool UIBaseCanvas::SetBold(bool bold) {
    const int32_t weight = bold ? FW_BOLD : FW_NORMAL;
    currentFont.lfWeight = weight;
    if (selectionMap.empty())
        return false;
    return ApplyFontChange(*this, [weight](LogFontW& f) { f.lfWeight = weight; });
}

bool UIBaseCanvas::SetItalic(bool italic) {
    currentFont.lfItalic = italic ? 1 : 0;
    if (selectionMap.empty())
        return false;
    return ApplyFontChange(*this, [italic](LogFontW& f) { f.lfItalic = italic ? 1 : 0; });
}

bool UIBaseCanvas::SetUnderline(bool underline) {
    currentFont.lfUnderline = underline ? 1 : 0;
    if (selectionMap.empty())
        return false;
    return ApplyFontChange(*this, [underline](LogFontW& f) { f.lfUnderline = underline ? 1 : 0; });
}

bool UIBaseCanvas::SetTextAlignH(int alignment) {
    currentHorizontalAlignment = alignment;
    // Word art is excluded, and only a fixed-size text is laid out again.
    return ApplyToTexts(*this, false,
                        [alignment](DLabel& t) {
                            if (t.horizontalAlignment == alignment)
                                return false;
                            t.horizontalAlignment = alignment;
                            if (!t.autoSize)
                                t.Relayout(false);
                            return true;
                        },
                        {});
}

bool UIBaseCanvas::SetTextAlignV(int alignment) {
    currentVerticalAlignment = alignment;
    return ApplyToTexts(*this, false,
                        [alignment](DLabel& t) {
                            if (t.verticalAlignment == alignment)
                                return false;
                            t.verticalAlignment = alignment;
                            if (!t.autoSize)
                                t.Relayout(false);
                            return true;
                        },
                        {});
}

// With one selected text, that text's own flag flips and currentInverse stays. With several
// selected, currentInverse flips and every text is set to it, so mixed selections become uniform.
// A single non-text selection does nothing.
bool UIBaseCanvas::ToggleInverse() {
    if (selectionMap.empty()) {
        currentInverse = !currentInverse;
        return false;
    }
    if (selectionMap.size() == 1) {
        DElement* e = selectionMap.begin()->second;
        if (!IsTextKind(e->GetKind()))
            return false;
        auto& t = static_cast<DLabel&>(*e);
        t.inverse = !t.inverse;
        PushUndo(3);
        if (propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
        return true;
    }
    currentInverse = !currentInverse;
    const bool value = currentInverse;
    return ApplyToTexts(*this, false,
                        [value](DLabel& t) {
                            if (t.inverse == value)
                                return false;
                            t.inverse = value;
                            return true;
                        },
                        {});
}

// The colour, width and dash commands: one field of every applicable selected element.
template <typename Field, typename Value>
static bool SetShapeField(UIBaseCanvas& c, Field ShapeFields::*field, Value value) {
    // FieldsOf(*e).*field picks this command's pointer, and kinds without it are skipped. The
    // value is converted to the field's type before comparing, so equal values record no undo.
    bool changed = false;
    for (auto& [number, e] : c.selectionMap) {
        (void)number;
        auto* target = FieldsOf(*e).*field;
        if (target && *target != static_cast<std::remove_pointer_t<Field>>(value)) {
            *target = static_cast<std::remove_pointer_t<Field>>(value);
            changed = true;
        }
    }
    if (changed)
        c.PushUndo(3);
    return changed;
}

bool UIBaseCanvas::SetFillColor(int32_t color) {
    // The current colour is stored only when no selected element changed, including when nothing
    // is selected.
    if (SetShapeField(*this, &ShapeFields::fillColor, color))
        return true;
    currentFillColor = static_cast<ColorRef>(color);
    return false;
}

bool UIBaseCanvas::SetLineColor(ColorRef color) {
    if (SetShapeField(*this, &ShapeFields::lineColor, color))
        return true;
    currentLineColor = color;
    return false;
}

bool UIBaseCanvas::SetLineWidth(int width) {
    if (SetShapeField(*this, &ShapeFields::penWidth, width))
        return true;
    currentLineWidth = width;
    return false;
}

bool UIBaseCanvas::SetLineStyle(int dashStyle) {
    if (SetShapeField(*this, &ShapeFields::dashStyle, dashStyle))
        return true;
    currentDashStyle = dashStyle;
    return false;
}

bool UIBaseCanvas::RotateSelection(int degrees) {
    if (selectionMap.empty())
        return false;
    for (auto& [number, e] : selectionMap) {
        (void)number;
        // Wraps into 0..359 in 64 bits. For example, 350 + 20 gives 10, and 10 - 90 gives -80 and
        // then 280.
        int64_t r = (static_cast<int64_t>(e->rotation) + degrees) % 360;
        if (r < 0)
            r += 360;
        e->rotation = static_cast<int32_t>(r);
    }
    PushUndo(3);
    if (propertiesListener)
        propertiesListener->OnPropetiesChanged(this);
    Invalidate();
    return true;
}

// The other selected elements align to the first in selectionMap, the one picked earliest. Types
// 0-2 align top, vertical centre and bottom, and types 3-5 align left, horizontal centre and
// right.
bool UIBaseCanvas::AlignSelection(int type) {
    if (selectionMap.size() < 2 || type < 0 || type > 5)
        return false;
    const Rect R = selectionMap.begin()->second->GetRotatedRect();
    bool moved = false;
    for (auto it = std::next(selectionMap.begin()); it != selectionMap.end(); ++it) {
        DElement* e = it->second;
        const Rect Q = e->GetRotatedRect();
        int dx = 0, dy = 0;
        switch (type) {
        case 0:
            dy = R.top - Q.top;
            break;
        case 1:
            // Centres use integer halves; for example, top 0 and bottom 11 give 5.
            dy = (R.top + R.bottom) / 2 - (Q.top + Q.bottom) / 2;
            break;
        case 2:
            dy = R.bottom - Q.bottom;
            break;
        case 3:
            dx = R.left - Q.left;
            break;
        case 4:
            dx = (R.left + R.right) / 2 - (Q.left + Q.right) / 2;
            break;
        default:
            dx = R.right - Q.right;
            break;
        }
        if (dx != 0 || dy != 0) {
            e->Offset(dx, dy);
            moved = true;
        }
    }
    if (moved) {
        Invalidate();
        PushUndo(4);
        if (propertiesListener)
            propertiesListener->OnPropetiesChanged(this);
    }
    return moved;
}

// Lays the selection out edge to edge with equal gaps, in selection order, along one axis.
static bool SpaceEvenly(UIBaseCanvas& c, bool horizontal) {
    const size_t n = c.selectionMap.size();
    if (n < 3)
        return false;
    // Rectangles are read once, before anything moves.
    std::vector<Rect> rects;
    int64_t minStart = INT64_MAX, maxEnd = INT64_MIN, total = 0;
    for (const auto& [number, e] : c.selectionMap) {
        (void)number;
        const Rect r = e->GetRotatedRect();
        rects.push_back(r);
        const int64_t start = horizontal ? r.left : r.top;
        const int64_t end = horizontal ? r.right : r.bottom;
        minStart = std::min(minStart, start);
        maxEnd = std::max(maxEnd, end);
        total += end - start;
    }
    // free is the span minus the summed sizes. For example, 0-10, 30-40 and 80-100 give span 100,
    // total 40, free 60 and gap 30, so the second element moves to 40. Overlaps make gap 0.
    const int64_t free = maxEnd - total - minStart;
    const int64_t gap =
        free <= 0 ? 0 : RoundToInt(static_cast<float>(free) / static_cast<float>(n - 1));
    int64_t pos = minStart;
    bool moved = false;
    size_t i = 0;
    // Positions follow selection order rather than current position, so elements can swap places.
    for (auto& [number, e] : c.selectionMap) {
        (void)number;
        const Rect& r = rects[i++];
        const int64_t start = horizontal ? r.left : r.top;
        if (pos != start) {
            const int d = SaturateToInt32(pos - start);
            e->Offset(horizontal ? d : 0, horizontal ? 0 : d);
            moved = true;
        }
        pos += (horizontal ? r.Width() : r.Height()) + gap;
    }
    if (moved) {
        c.Invalidate();
        c.PushUndo(3);
        if (c.propertiesListener)
            c.propertiesListener->OnPropetiesChanged(&c);
    }
    return moved;
}

bool UIBaseCanvas::SpaceEvenlyHorizontal() {
    return SpaceEvenly(*this, true);
}

bool UIBaseCanvas::SpaceEvenlyVertical() {
    return SpaceEvenly(*this, false);
}

// Centres the selection's bounding span on the label along one axis.
static bool CenterOnPaper(UIBaseCanvas& c, bool horizontal) {
    if (c.selectionMap.empty())
        return false;
    int64_t minStart = INT64_MAX, maxEnd = INT64_MIN;
    for (const auto& [number, e] : c.selectionMap) {
        (void)number;
        const Rect r = e->GetRotatedRect();
        minStart = std::min<int64_t>(minStart, horizontal ? r.left : r.top);
        maxEnd = std::max<int64_t>(maxEnd, horizontal ? r.right : r.bottom);
    }
    const int64_t length = horizontal ? c.paper.labelWidth : c.paper.labelHeight;
    // For example, label width 1000 and a selection spanning 100-300 give newStart 400, so every
    // selected element moves by +300.
    const int64_t newStart = (length + minStart - maxEnd) / 2;
    if (newStart == minStart)
        return false;
    const int d = SaturateToInt32(newStart - minStart);
    for (auto& [number, e] : c.selectionMap) {
        (void)number;
        e->Offset(horizontal ? d : 0, horizontal ? 0 : d);
    }
    c.Invalidate();
    c.PushUndo(3);
    if (c.propertiesListener)
        c.propertiesListener->OnPropetiesChanged(&c);
    return true;
}

bool UIBaseCanvas::CenterHorizontallyOnPaper() {
    return CenterOnPaper(*this, true);
}

bool UIBaseCanvas::CenterVerticallyOnPaper() {
    return CenterOnPaper(*this, false);
}

// Gives every element a new id in the new drawing order.
static bool Reorder(UIBaseCanvas& c, bool toFront) {
    // Refuses an empty selection or one covering every element. It also does nothing when the last
    // n elements (to front) or the first n (to back) are already the selection, in selection
    // order.
    const size_t n = c.selectionMap.size();
    if (n == 0 || n >= c.elements.size())
        return false;
    bool same = true;
    if (toFront) {
        auto s = c.selectionMap.rbegin();
        auto e = c.elements.rbegin();
        for (size_t i = 0; i < n && same; ++i, ++s, ++e)
            same = s->second == e->second.get();
    } else {
        auto s = c.selectionMap.begin();
        auto e = c.elements.begin();
        for (size_t i = 0; i < n && same; ++i, ++s, ++e)
            same = s->second == e->second.get();
    }
    if (same)
        return false;

    // Elements leave the map split by selection > 0, each group keeping id order.
    std::vector<std::unique_ptr<DElement>> selected, others;
    for (auto& [id, e] : c.elements) {
        (void)id;
        (e->selection > 0 ? selected : others).push_back(std::move(e));
    }
    c.elements.clear();
    std::vector<std::unique_ptr<DElement>> order;
    if (toFront) {
        for (auto& e : others)
            order.push_back(std::move(e));
        for (auto& e : selected)
            order.push_back(std::move(e));
    } else {
        // Sending to back orders the selected elements by selection number; bringing to front
        // keeps their id order.
        std::stable_sort(selected.begin(), selected.end(),
                         [](const auto& a, const auto& b) { return a->selection < b->selection; });
        for (auto& e : selected)
            order.push_back(std::move(e));
        for (auto& e : others)
            order.push_back(std::move(e));
    }
    // Each element, in the new order, takes the next id from paper and is stored under it. The
    // objects only change owner, so selectionMap's pointers still refer to them.
    for (auto& e : order) {
        const int32_t id = c.paper.TakeNextElementId();
        e->SetId(id);
        c.elements[id] = std::move(e);
    }
    c.Invalidate();
    c.PushUndo(3);
    c.NotifySelectionChanged();
    return true;
}

bool UIBaseCanvas::BringToFront() {
    return Reorder(*this, true);
}

bool UIBaseCanvas::SendToBack() {
    return Reorder(*this, false);
}

} // namespace vantrix
