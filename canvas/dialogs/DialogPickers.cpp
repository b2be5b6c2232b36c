#include "canvas/dialogs/DialogPickers.h"

#include "canvas/dialogs/DataItemDlg.h"
#include "canvas/dialogs/WordArtDialogs.h"

#include <QColorDialog>
#include <QFontDialog>

namespace vantrix {

namespace {
DialogPickers* g_pickers = nullptr;
} // namespace

std::optional<QString> DialogPickers::PickField(QWidget*, const QStringList& names,
                                                const QString& current) {
    CDataItemDlg dialog(names, current);
    return dialog.Run();
}

std::optional<QFont> DialogPickers::PickFont(QWidget* parent, const QFont& current) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, parent);
    if (!ok)
        return std::nullopt;
    return font;
}

std::optional<ColorRef> DialogPickers::PickColor(QWidget* parent, ColorRef current) {
    const QColor color = QColorDialog::getColor(ColorRefToQColor(current), parent);
    if (!color.isValid())
        return std::nullopt;
    return MakeColorRef(static_cast<uint8_t>(color.red()), static_cast<uint8_t>(color.green()),
                        static_cast<uint8_t>(color.blue()));
}

std::optional<int> DialogPickers::PickWordArtStyle(QWidget* parent) {
    CWordArtStyleDlg dialog(parent);
    return dialog.Run();
}

DialogPickers& ElementPickers() {
    static DialogPickers real;
    return g_pickers ? *g_pickers : real;
}

void SetElementPickers(DialogPickers* pickers) {
    g_pickers = pickers;
}

} // namespace vantrix
