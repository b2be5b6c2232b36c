#pragma once

#include "model/BasicTypes.h"

#include <QToolButton>
#include <vector>

namespace vantrix {

// A colour button with a palette pop-up, an optional automatic entry at the top and
// "其他..." at the bottom (the colour dialog, through ElementPickers()). The value is a
// COLORREF, or -1 for "none".
class CColorButton : public QToolButton {
public:
    enum class Automatic {
        None,    // palette and "其他..." only
        NoColor, // "无" = -1
        Default, // "默认" = 0
    };

    explicit CColorButton(Automatic automatic = Automatic::None, QWidget* parent = nullptr);

    void SetColor(int32_t color);
    int32_t GetColor() const { return color_; }

    // What the pop-up's entries do.
    void ChooseAutomatic();
    void ChoosePalette(ColorRef color);
    void ChooseOther();

    // The palette of the pop-up, in order.
    static const std::vector<ColorRef>& Palette();

private:
    void UpdateFace();

    Automatic automatic_;
    int32_t color_ = 0;
};

} // namespace vantrix
