/*
 * Implements the drawn controls: a text label, a button that picks one bitmap from its state
 * flags, a check box that toggles and notifies, a radio group that keeps its radio buttons
 * exclusive, and a numeric field with arrow boxes, digit typing and a blinking caret. Each handler
 * changes fields and then calls Invalidate, and the later repaint reads those fields in
 * PaintContent. A check box reports each toggle through its checkListener. A radio group installs
 * itself as that listener on each radio button it accepts, and passes the resulting index on to
 * its own indexListener.
 */
#include "canvas/ui/UIControls.h"

#include "canvas/ui/BitmapDrawing.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

namespace vantrix {

// ---- label ----

LogFontW UILabel::DefaultTextFont() {
    return MakeLogFont(16, 0, u"宋体");
}

UILabel::UILabel(UIBaseManager* manager) : UIControl(manager) {}

void UILabel::SetText(const QString& newText) {
    // Equal text is skipped so that setting the same string causes no repaint.
    if (newText == text)
        return;
    text = newText;
    Invalidate();
}

void UILabel::PaintContent(QPainter* dc, const Rect& rect) {
    if (text.isEmpty())
        return;
    dc->save();
    const QFont f = MakeUIFont(textFont);
    dc->setFont(f);
    dc->setPen(ColorRefToQColor(textColor));
    const QFontMetrics metrics(f);
    const int textWidth = metrics.horizontalAdvance(text), fontHeight = metrics.height();
    // Horizontal bits are tested right before centre, so with both 2 and 4 set the text is
    // right-aligned, and with neither it starts at rect.left. Example: left 0, right 100, text 40
    // wide and align 4 give px = 0 + (100 - 40) / 2 = 30.
    int px = rect.left;
    if (align & 2)
        px = rect.right - textWidth;
    else if (align & 4)
        px = rect.left + (rect.Width() - textWidth) / 2;
    // Vertical placement uses the font's line height, and 0x10 wins over 0x20; with neither bit
    // set the line sits at rect.top.
    int py = rect.top;
    if (align & 0x10)
        py = rect.bottom - fontHeight;
    else if (align & 0x20)
        py = rect.top + (rect.Height() - fontHeight) / 2;
    // Placement is already done, so the box is exactly the measured text and the Qt flags only
    // anchor it at its corner.
    dc->drawText(QRect(px, py, textWidth, fontHeight), Qt::AlignLeft | Qt::AlignTop, text);
    dc->restore();
}

// ---- image button ----

void UIImageButton::SetEnabled(bool on) {
    enabled = on;
    Invalidate();
    // The disabled flag lives in state so that GetStateImage can pick the disabled bitmap; enabled
    // alone does not change the image.
    if (on)
        state &= ~kDisabled;
    else
        state |= kDisabled;
    Invalidate();
}

void UIImageButton::OnLButtonDown(const QPoint&) {
    state |= kPressed;
    Invalidate();
}

void UIImageButton::OnLButtonUp(const QPoint&) {
    state &= ~kPressed;
    Invalidate();
}

void UIImageButton::OnMouseEnter(const QPoint&) {
    state |= kHover;
    Invalidate();
}

void UIImageButton::OnMouseLeave(const QPoint&) {
    state &= ~kHover;
    Invalidate();
}

// The exact state combination is looked up first, and its entry is returned even if it is 0.
// Otherwise the first nonzero single-flag image in the order disabled, checked, pressed wins, then
// kNormal, then 0, which draws nothing. Example: kHover|kPressed = 6 with no entry for 6 but one
// for 4 gives the pressed image. kHover alone with no entry for 2 falls through to kNormal,
// because hover has no fallback of its own.
unsigned UIImageButton::GetStateImage() {
    if (auto it = stateImages.find(state); it != stateImages.end())
        return it->second;
    auto registered = [this](int s) {
        auto it = stateImages.find(s);
        return it != stateImages.end() && it->second != 0 ? it->second : 0u;
    };
    unsigned fallback = 0;
    if (state & kDisabled)
        fallback = registered(kDisabled);
    else if (state & kChecked)
        fallback = registered(kChecked);
    else if (state & kPressed)
        fallback = registered(kPressed);
    if (fallback != 0)
        return fallback;
    if (auto it = stateImages.find(kNormal); it != stateImages.end())
        return it->second;
    return 0;
}

void UIImageButton::PaintContent(QPainter* dc, const Rect& rect) {
    const unsigned image = GetStateImage();
    if (image == 0)
        return;
    if (imageCenter.IsEmpty())
        DrawBitmapStretched(dc, rect, image);
    else
        DrawBitmapNineGrid(dc, rect, imageCenter, image);
}

// ---- check box and radio group ----

void UICheckBox::OnLButtonDown(const QPoint&) {
    // Each press flips the checked flag. The image button's own press handling is not called, so
    // kPressed is not set, and the virtual hook runs before the listener.
    state ^= kChecked;
    const bool checked = IsChecked();
    OnCheckedChanged(checked);
    if (checkListener)
        checkListener->OnCheckChanged(this, checked);
    Invalidate();
}

void UIRadioGroup::RemoveAllChildren() {
    // The non-owning pointers are dropped before the base class removes the children, so none is
    // left pointing at a removed control.
    buttons.clear();
    selectedIndex = -1;
    selectedButton = nullptr;
    UIControl::RemoveAllChildren();
}

bool UIRadioGroup::AcceptChild(UIControl* child) {
    // Every child is accepted, but only radio buttons are tracked. They are kept in arrival order,
    // which defines the indices reported as selectedIndex, and the group replaces any earlier
    // check listener on each of them.
    if (auto* button = dynamic_cast<UIRadioButton*>(child)) {
        button->checkListener = this;
        buttons.push_back(button);
    }
    return true;
}

void UIRadioGroup::OnCheckChanged(UIControl* sender, bool) {
    // Every other button loses its checked flag, while the sender keeps the flag its toggle gave
    // it. If the sender is not in buttons, selectedIndex stays -1.
    selectedIndex = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (buttons[i] == sender) {
            selectedIndex = static_cast<int>(i);
        } else {
            buttons[i]->state &= ~UIImageButton::kChecked;
            buttons[i]->Invalidate();
        }
    }
    // The index listener hears only of a change of button. Clicking the same button again
    // recomputes selectedIndex but reports nothing.
    if (sender != selectedButton) {
        selectedButton = sender;
        if (indexListener)
            indexListener->OnCheckIndexChanged(this, selectedIndex);
    }
}

// ---- numeric up-down ----

namespace {

// These are the bitmap ids that PaintContent chooses among for the field's background and focus
// overlay.
constexpr unsigned kUpDownAtMax = 13436, kUpDownAtMin = 13437, kUpDownPlain = 13438,
                   kUpDownIncPressed = 13439, kUpDownDecPressed = 13440, kUpDownDisabled = 13441,
                   kUpDownFocus = 13442;
constexpr int kVkBack = 8, kVkReturn = 13;

} // namespace

UINumericUpDown::UINumericUpDown(UIBaseManager* manager) : UIControl(manager) {
    width = 78;
    height = 30;
    font = MakeLogFont(12, 400, u"宋体");
}

void UINumericUpDown::OnGotFocus() {
    focused = true;
}

void UINumericUpDown::OnLostFocus() {
    focused = false;
    // Only the lower bound is enforced on leaving focus: an empty field (-1) or a value below
    // minimum becomes minimum. The upper bound is guarded while typing instead.
    if (value < minimum) {
        value = minimum;
        Invalidate();
    }
}

bool UINumericUpDown::OnKeyDown(int vk, int) {
    if (manager->focus != this)
        return false;
    int digit = -1;
    // Top-row codes 0x30–0x39 and keypad codes 0x60–0x69 both yield a digit.
    if (vk >= 0x30 && vk <= 0x39)
        digit = vk - 0x30;
    else if (vk >= 0x60 && vk <= 0x69)
        digit = vk - 0x60;
    if (digit >= 0) {
        if (value >= maximum)
            return true;
        // The digit is appended on the right, and an empty field counts as 0. Example: with
        // maximum 100 and value 4, typing 7 gives 47; typing 5 next gives 475, which is over 100,
        // so the value stays 47. long long keeps 10 * value from overflowing int.
        const long long candidate = digit + 10LL * std::max(value, 0);
        if (candidate <= maximum) {
            value = static_cast<int>(candidate);
            Invalidate();
            RaiseValueChanged();
        }
    } else if (vk == kVkBack) {
        if (value >= 0) {
            // Backspace drops the last digit, and a single digit leaves the field empty: 47 -> 4
            // -> -1. An empty field ignores it.
            value = value > 9 ? value / 10 : -1;
            Invalidate();
            RaiseValueChanged();
        }
    } else if (vk == kVkReturn) {
        // Return applies the lost-focus clamp and clears focused, which hides the caret and focus
        // bitmap, but manager->focus is left unchanged.
        OnLostFocus();
    }
    return true;
}

void UINumericUpDown::OnLButtonDown(const QPoint& pt) {
    QPoint origin;
    // pt is in root coordinates. Subtracting the control's root origin gives the local coordinates
    // in which incrementBox and decrementBox are expressed.
    PointToRoot(origin, 0, 0);
    const QPoint local = pt - origin;
    if (incrementBox.Contains(local.x(), local.y()))
        pressedArrow = 1;
    else if (decrementBox.Contains(local.x(), local.y()))
        pressedArrow = -1;
    else
        pressedArrow = 0;
    Invalidate();
}

void UINumericUpDown::OnLButtonUp(const QPoint&) {
    // The step happens on release, uses the arrow chosen on press, and only applies inside the
    // bounds; an empty field steps up to 0. The increment branch reports the same clamped value
    // that RaiseValueChanged computes.
    if (pressedArrow > 0 && value < maximum) {
        ++value;
        if (valueListener)
            valueListener->OnValueChanged(this,
                                          value > maximum ? maximum : std::max(value, minimum));
    } else if (pressedArrow < 0 && value > minimum) {
        --value;
        RaiseValueChanged();
    }
    pressedArrow = 0;
    Invalidate();
}

void UINumericUpDown::OnTimer(unsigned, uint32_t tick) {
    // Unsigned subtraction keeps the interval correct across a wrap of the tick counter. The caret
    // flips at most once per 501 ticks, and only when OnTimer is called.
    if (tick - caretTick >= 501u) {
        caretTick = tick;
        caretVisible = !caretVisible;
        Invalidate();
    }
}

void UINumericUpDown::RaiseValueChanged() {
    if (!valueListener)
        return;
    // Listeners get the value clamped into [minimum, maximum]. An empty field with minimum 0 is
    // reported as 0, while value itself stays -1.
    const int v = value > maximum ? maximum : std::max(value, minimum);
    valueListener->OnValueChanged(this, v);
}

void UINumericUpDown::PaintContent(QPainter* dc, const Rect& rect) {
    // The order of the checks sets the priority, so a pressed-arrow background appears only while
    // the value lies strictly between minimum and maximum.
    unsigned background = kUpDownPlain;
    if (!enabled)
        background = kUpDownDisabled;
    else if (value >= maximum)
        background = kUpDownAtMax;
    else if (value <= minimum)
        background = kUpDownAtMin;
    else if (pressedArrow > 0)
        background = kUpDownIncPressed;
    else if (pressedArrow < 0)
        background = kUpDownDecPressed;
    DrawBitmap(dc, rect, background);
    if (focused)
        DrawBitmap(dc, rect, kUpDownFocus);

    dc->save();
    const QFont f = MakeUIFont(font);
    dc->setFont(f);
    const QFontMetrics metrics(f);
    const QString shown = QString::number(value);
    const int textWidth = metrics.horizontalAdvance(shown), textHeight = metrics.height();
    const int ty = rect.top + (rect.Height() - textHeight) / 2;
    const bool caret = focused && caretVisible;
    dc->setPen(QColor(100, 100, 100));
    // A number up to 23 pixels wide is drawn whole at left+4, with the caret after it. An empty
    // field draws no text, only the caret at the left edge.
    if (value >= 0 && textWidth <= 23) {
        const int tx = rect.left + 4;
        dc->drawText(QRect(tx, ty, textWidth, textHeight), Qt::AlignLeft | Qt::AlignTop, shown);
        if (caret)
            dc->drawLine(tx + textWidth, ty, tx + textWidth, ty + textHeight - 1);
    } else if (value >= 0) {
        // Only the end of a long number fits: its rightmost 24 pixels on white.
        QImage strip(textWidth, textHeight, QImage::Format_RGB32);
        strip.fill(Qt::white);
        {
            QPainter g(&strip);
            g.setFont(f);
            g.setPen(QColor(100, 100, 100));
            g.drawText(QRect(0, 0, textWidth, textHeight), Qt::AlignLeft | Qt::AlignTop, shown);
        }
        // The source starts 24 pixels before the strip's right end, so the caret at left+28 lands
        // just after the visible digits.
        dc->drawImage(QPoint(rect.left + 4, ty), strip, QRect(textWidth - 24, 0, 24, textHeight));
        if (caret)
            dc->drawLine(rect.left + 28, ty, rect.left + 28, ty + textHeight - 1);
    } else if (caret) {
        const int h = metrics.height();
        dc->drawLine(rect.left + 4, ty, rect.left + 4, ty + h - 1);
    }
    dc->restore();
}

} // namespace vantrix
