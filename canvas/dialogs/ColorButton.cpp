/*
 * Builds a tool button whose pop-up menu offers an optional automatic entry, a grid of palette
 * swatches and an "其他..." entry for the colour dialog. Every choice ends in SetColor, which stores
 * the value and redraws the face through UpdateFace. The value -1 shows "无" on a swatch of the
 * button's own colour, and any other value is drawn as a COLORREF. The palette is built once and
 * shared by every button.
 */
#include "canvas/dialogs/ColorButton.h"

#include "canvas/dialogs/DialogPickers.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace vantrix {

namespace {

// The grey outline is drawn at width-1 and height-1 so its right and bottom edges fall inside the
// pixmap.
QIcon Swatch(const QColor& color, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

} // namespace

const std::vector<ColorRef>& CColorButton::Palette() {
    // The immediately invoked lambda runs on the first call only, and later calls return the same
    // vector.
    static const std::vector<ColorRef> palette = [] {
        const uint8_t rgb[][3] = {
            {0, 0, 0},       {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0},
            {0, 255, 0},     {255, 255, 0}, {0, 0, 255},     {255, 0, 255},   {0, 255, 255},
            {255, 255, 255}, {255, 153, 0}, {153, 51, 0},    {51, 102, 255},  {153, 204, 0},
        };
        std::vector<ColorRef> colors;
        for (const auto& c : rgb)
            colors.push_back(MakeColorRef(c[0], c[1], c[2]));
        return colors;
    }();
    return palette;
}

CColorButton::CColorButton(Automatic automatic, QWidget* parent)
    : QToolButton(parent), automatic_(automatic) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(48, 14));
    setMinimumWidth(100);

    auto* menu = new QMenu(this);
    // With Automatic::None, neither the entry nor its separator is added, and ChooseAutomatic then
    // changes nothing.
    if (automatic_ != Automatic::None) {
        QAction* action = menu->addAction(
            automatic_ == Automatic::NoColor ? QStringLiteral("无") : QStringLiteral("默认"));
        action->setObjectName(QStringLiteral("automatic"));
        connect(action, &QAction::triggered, this, [this] { ChooseAutomatic(); });
        menu->addSeparator();
    }
    auto* grid = new QWidget(menu);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    const auto& palette = Palette();
    for (size_t i = 0; i < palette.size(); ++i) {
        auto* swatch = new QToolButton(grid);
        swatch->setAutoRaise(true);
        swatch->setIconSize(QSize(14, 14));
        swatch->setIcon(Swatch(ColorRefToQColor(palette[i]), QSize(14, 14)));
        const ColorRef c = palette[i];
        // The menu is closed by hand, since a click inside the embedded grid widget triggers no
        // menu action.
        connect(swatch, &QToolButton::clicked, this, [this, menu, c] {
            menu->close();
            ChoosePalette(c);
        });
        // Swatches go five to a row: entry 7 lands at row 1, column 2, and the 20 entries fill
        // four rows.
        layout->addWidget(swatch, static_cast<int>(i / 5), static_cast<int>(i % 5));
    }
    auto* gridAction = new QWidgetAction(menu);
    gridAction->setDefaultWidget(grid);
    menu->addAction(gridAction);
    menu->addSeparator();
    QAction* other = menu->addAction(QStringLiteral("其他..."));
    other->setObjectName(QStringLiteral("other"));
    connect(other, &QAction::triggered, this, [this] { ChooseOther(); });
    setMenu(menu);
    // Draws the first face for color_'s default of 0.
    UpdateFace();
}

void CColorButton::SetColor(int32_t color) {
    color_ = color;
    UpdateFace();
}

void CColorButton::ChooseAutomatic() {
    if (automatic_ == Automatic::NoColor)
        SetColor(-1);
    else if (automatic_ == Automatic::Default)
        SetColor(0);
}

void CColorButton::ChoosePalette(ColorRef color) {
    // Masking keeps the low 24 bits, so a palette or dialog choice is never negative and never
    // reads as "none".
    SetColor(static_cast<int32_t>(color & 0xFFFFFF));
}

void CColorButton::ChooseOther() {
    // For "none" (-1), the colour dialog opens on 0 instead; on Cancel the colour stays unchanged.
    const ColorRef start = color_ < 0 ? 0 : static_cast<ColorRef>(color_);
    if (auto picked = ElementPickers().PickColor(window(), start))
        ChoosePalette(*picked);
}

void CColorButton::UpdateFace() {
    // Any negative value, not only -1, shows as "无".
    if (color_ < 0) {
        setIcon(Swatch(palette().color(QPalette::Button), iconSize()));
        setText(QStringLiteral("无"));
        return;
    }
    setIcon(Swatch(ColorRefToQColor(static_cast<ColorRef>(color_)), iconSize()));
    setText(QString());
}

} // namespace vantrix
