#include "canvas/dialogs/DialogPickers.h"

#include "canvas/dialogs/DataItemDlg.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/WordArtDialogs.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QListView>
#include <QSet>
#include <memory>

namespace vantrix {

namespace {
DialogPickers* g_pickers = nullptr;

// The dialog's list of the shown family's styles.
QListView* StyleList(const QFontDialog& dialog) {
    const QStringList styles = QFontDatabase::styles(dialog.currentFont().family());
    const QSet<QString> wanted(styles.begin(), styles.end());
    for (QListView* view : dialog.findChildren<QListView*>()) {
        const QAbstractItemModel* model = view->model();
        QSet<QString> items;
        for (int row = 0; model && row < model->rowCount(); ++row)
            items.insert(model->index(row, 0).data().toString());
        if (!items.isEmpty() && items == wanted)
            return view;
    }
    return nullptr;
}

// The dialog's list of families: the one on the shown family.
QListView* FamilyList(const QFontDialog& dialog, const QListView* styles) {
    for (QListView* view : dialog.findChildren<QListView*>())
        if (view != styles &&
            view->currentIndex().data().toString() == dialog.currentFont().family())
            return view;
    return nullptr;
}

// On a click on another family, Qt's dialog keeps the style's name (or swaps Italic and
// Oblique) where the new family has it, and else selects the first style the family lists:
// from "Regular" to DejaVu Sans it lands on "Oblique". Every family change selects instead the
// new family's style nearest the weight and slant wanted: `current`'s, until the person picks
// a style, then that style's. The style shown on the way does not count: WenQuanYi Zen Hei's
// one style weighs 500 and would draw a regular text to URW Bookman's Demi.
void KeepStyleAcrossFamilies(QFontDialog& dialog, const QFont& current) {
    QListView* styles = StyleList(dialog);
    QListView* families = FamilyList(dialog, styles);
    if (!styles || !families || !families->selectionModel())
        return; // a native dialog, or one laid out otherwise: left as Qt has it
    struct State {
        QString family; // shown, with its style
        QString style;
        int weight = 400; // wanted
        bool slanted = false;
    };
    auto state = std::make_shared<State>();
    state->family = dialog.currentFont().family();
    state->style = styles->currentIndex().data().toString();
    state->weight = current.weight();
    state->slanted = current.style() != QFont::StyleNormal;
    QFontDialog* d = &dialog;
    // Another style while the family stays is the person's pick; Qt's and ours after a family
    // change come with the new family and are left out.
    QObject::connect(d, &QFontDialog::currentFontChanged, d, [styles, state](const QFont& font) {
        const QString style = styles->currentIndex().data().toString();
        if (font.family() != state->family || style == state->style)
            return;
        state->style = style;
        state->weight = font.weight();
        state->slanted = font.style() != QFont::StyleNormal;
    });
    // Connected after the list view's own handling, which has filled the style list by now.
    QObject::connect(
        families->selectionModel(), &QItemSelectionModel::currentChanged, d, [d, styles, state] {
            const QString family = d->currentFont().family();
            if (family == state->family)
                return;
            const QString nearest = NearestFamilyStyle(family, state->weight, state->slanted);
            const QAbstractItemModel* model = styles->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const QModelIndex index = model->index(row, 0);
                if (index.data().toString() == nearest)
                    styles->setCurrentIndex(index);
            }
            state->family = family;
            state->style = styles->currentIndex().data().toString();
        });
}

} // namespace

std::optional<QString> DialogPickers::PickField(QWidget*, const QStringList& names,
                                                const QString& current) {
    CDataItemDlg dialog(names, current);
    return dialog.Run();
}

std::optional<QFont> DialogPickers::PickFont(QWidget* parent, const QFont& current) {
    QFontDialog dialog(parent);
    dialog.setCurrentFont(current);
    KeepStyleAcrossFamilies(dialog, current);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedFont();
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
