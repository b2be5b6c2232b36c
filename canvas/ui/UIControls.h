#pragma once

#include "canvas/ui/UIControl.h"

#include <map>

namespace vantrix {

// A line of text aligned in the control.
class UILabel : public UIControl {
public:
    explicit UILabel(UIBaseManager* manager);

    void PaintContent(QPainter* dc, const Rect& rect) override;
    // An equal text changes nothing; another is stored and the label invalidated.
    void SetText(const QString& text);
    const QString& GetText() const { return text; }

    int align = 0; // 2 right, 4 centred; 0x10 bottom, 0x20 vertically centred
    LogFontW textFont = DefaultTextFont();
    ColorRef textColor = 0;
    QString text;

    static LogFontW DefaultTextFont();
};

class UIImage : public UIControl {
public:
    using UIControl::UIControl;
};

// A button drawn with one bitmap per state.
class UIImageButton : public UIImage {
public:
    enum State { kNormal = 0, kHover = 2, kPressed = 4, kChecked = 8, kDisabled = 0x10 };

    using UIImage::UIImage;

    void SetEnabled(bool enabled) override;
    void OnLButtonDown(const QPoint& pt) override;
    void OnLButtonUp(const QPoint& pt) override;
    void OnMouseEnter(const QPoint& pt) override;
    void OnMouseLeave(const QPoint& pt) override;
    void PaintContent(QPainter* dc, const Rect& rect) override;
    virtual unsigned GetStateImage();

    void SetStateImage(int stateValue, unsigned bitmapId) { stateImages[stateValue] = bitmapId; }

    int state = 0;
    std::map<int, unsigned> stateImages;
    Rect imageCenter;
};

class UICheckBox : public UIImageButton {
public:
    using UIImageButton::UIImageButton;

    void OnLButtonDown(const QPoint& pt) override;
    virtual void OnCheckedChanged(bool checked) { (void)checked; }
    bool IsChecked() const { return (state & kChecked) != 0; }

    OnCheckChangedListener* checkListener = nullptr;
};

// A check box that a radio group keeps exclusive.
class UIRadioButton : public UICheckBox {
public:
    using UICheckBox::UICheckBox;
};

class UIRadioGroup : public UIControl, public OnCheckChangedListener {
public:
    using UIControl::UIControl;

    void RemoveAllChildren() override;
    bool AcceptChild(UIControl* child) override;
    void OnCheckChanged(UIControl* sender, bool checked) override;

    int selectedIndex = -1;
    UIControl* selectedButton = nullptr;
    std::vector<UIRadioButton*> buttons; // not owning
    OnCheckIndexChangedListener* indexListener = nullptr;
};

// A number field with increment and decrement boxes, its own caret and digit entry.
class UINumericUpDown : public UIControl {
public:
    explicit UINumericUpDown(UIBaseManager* manager);

    void OnGotFocus() override;
    void OnLostFocus() override;
    bool OnKeyDown(int vk, int shiftState) override;
    void OnLButtonDown(const QPoint& pt) override;
    void OnLButtonUp(const QPoint& pt) override;
    void OnTimer(unsigned id, uint32_t tick) override;
    void PaintContent(QPainter* dc, const Rect& rect) override;
    void RaiseValueChanged();

    bool caretVisible = false;
    int maximum = 100;
    int minimum = 0;
    int value = 1; // -1 = empty
    int pressedArrow = 0;
    bool focused = false;
    uint32_t caretTick = 0;
    Rect incrementBox{32, 0, 55, 30};
    Rect decrementBox{55, 0, 78, 30};
    OnValueChangedListener* valueListener = nullptr;
};

} // namespace vantrix
