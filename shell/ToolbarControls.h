#pragma once

#include "model/BasicTypes.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QPixmap>
#include <QToolButton>
#include <array>
#include <functional>

namespace vantrix {

// Resource path of frame 0 (normal) or 1 (disabled) of a toolbar picture.
QString ToolbarPicturePath(unsigned pictureId, int frame);

// A two-frame toolbar picture; empty when the resource is missing or does not decode.
struct ToolbarPicture {
    QPixmap normal;
    QPixmap disabled;
    bool isNull() const { return normal.isNull() || disabled.isNull(); }
    static ToolbarPicture Load(unsigned pictureId);
};

// The rich-text tooltip of a toolbar button: picture 451, the tooltip in bold, the prompt.
QString ToolbarTooltip(const QString& tooltip, const QString& prompt);

// A toolbar button that draws its two-frame picture: frame 1 when disabled, frame 0 on a
// tinted face with a border when highlighted or checked. Without a picture the style draws.
class CToolbarPictureButton : public QToolButton {
public:
    explicit CToolbarPictureButton(unsigned pictureId, QWidget* parent = nullptr);
    bool HasPicture() const { return !picture_.isNull(); }

    static const QColor kHighlightFill;
    static const QColor kHighlightBorder;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Paints the highlight and the picture into `area`; true when highlighted.
    bool paintPicture(QPainter& p, const QRect& area, const QRect& full);
    // The picture in `area` with, when highlighted, the line that sets off the drop-down
    // part at the right (or, `below`, at the bottom).
    void paintWithDropDown(QPainter& p, const QRect& area, bool below);
    bool isHighlighted() const;

    ToolbarPicture picture_;
};

// The 32 colours of the colour buttons.
const std::array<ColorRef, 32>& ToolbarPalette();

// A colour button of the font toolbar: the picture above a strip of the chosen colour, a
// drop-down of the 32 colours, "其他..." (the colour dialog) and, where there is one, the
// automatic entry "无" (-1). Choosing a colour triggers the button's action.
class CColorMenuButton : public CToolbarPictureButton {
public:
    CColorMenuButton(unsigned pictureId, bool noneEntry, QWidget* parent = nullptr);

    int32_t Color() const { return color_; }
    void SetColor(int32_t color);
    // A choice from the drop-down: the colour is taken and the command sent.
    void Choose(int32_t color);
    void ChooseOther();
    bool HasNoneEntry() const { return noneEntry_; }

    // The colour dialog; tests replace it. Returns false when cancelled.
    static std::function<bool(QWidget*, ColorRef&)>& ColorDialog();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool noneEntry_;
    int32_t color_ = 0;
};

// The text-tool button: picture with a drop-down triangle; its menu holds the text kinds.
class CMenuPictureButton : public CToolbarPictureButton {
public:
    using CToolbarPictureButton::CToolbarPictureButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The line-width box: five bars one to five pixels high, items "1 pt" to "5 pt".
class CPenWidthComboBox : public QComboBox {
public:
    explicit CPenWidthComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An editable toolbar box that applies its text when it loses the focus with a text
// different from the one it holds (and on Enter or a choice from its list).
class HeldTextBox {
public:
    void SetHeldText(const QString& text) { held_ = text; }
    const QString& HeldText() const { return held_; }

protected:
    // Takes `current` and calls `apply` when it differs from the held text.
    void commitIfChanged(const QString& current);
    // A choice from the list applies even when the text stays.
    void choose(const QString& text);
    std::function<void()> apply_;

private:
    QString held_;
};

class CFontNameBox : public QFontComboBox, public HeldTextBox {
public:
    explicit CFontNameBox(std::function<void()> apply, QWidget* parent = nullptr);
    // Shows a face name as the label stores it ("宋体"), listed under its resolved family.
    void ShowFace(const QString& face);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

class CFontSizeBox : public QComboBox, public HeldTextBox {
public:
    explicit CFontSizeBox(std::function<void()> apply, QWidget* parent = nullptr);
    void ShowSize(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace vantrix
