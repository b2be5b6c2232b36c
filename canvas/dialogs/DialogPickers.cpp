#include "canvas/dialogs/DialogPickers.h"

#include "canvas/dialogs/DataItemDlg.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/WordArtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QListView>
#include <QSet>
#include <memory>
#include <tuple>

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

// Keys in a list that reach only the rows it shows. Qt's type-ahead: letters typed in a burst
// find the next shown row starting with them; where no shown row matches, the current row
// stays (Qt's own search skips disabled rows but not hidden ones).
class ShownRowsKeys : public QObject {
public:
    explicit ShownRowsKeys(QListView* list) : QObject(list), list_(list) {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != list_)
            return false;
        QString typed;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Home || key == Qt::Key_End || key == Qt::Key_PageUp ||
                key == Qt::Key_PageDown)
                return MoveToEnd(key == Qt::Key_End || key == Qt::Key_PageDown, event);
            typed = SearchText(*static_cast<QKeyEvent*>(event));
        } else if (event->type() == QEvent::InputMethod)
            typed = static_cast<QInputMethodEvent*>(event)->commitString();
        if (typed.isEmpty())
            return false;
        Search(typed);
        event->accept();
        return true;
    }

private:
    // The text of a key the list would search with: one with text, unmodified, that is not
    // one of its moves or the dialog's Enter and Esc.
    static QString SearchText(const QKeyEvent& key) {
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return {};
        switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
            return {};
        default:
            return key.text();
        }
    }

    // Qt's list sends Home to its first row and End to its last, hidden or not, and so a page
    // key that finds no shown row a page away. Where rows are hidden (the few shown then fit
    // the list), Home and PgUp go to the first shown row, End and PgDn to the last.
    bool MoveToEnd(bool last, QEvent* event) {
        const QAbstractItemModel* model = list_->model();
        const int rows = model ? model->rowCount(list_->rootIndex()) : 0;
        int shown = -1;
        bool anyHidden = false;
        for (int i = 0; i < rows; ++i) {
            const int row = last ? rows - 1 - i : i;
            const QModelIndex index = model->index(row, list_->modelColumn(), list_->rootIndex());
            if (list_->isRowHidden(row) || !(model->flags(index) & Qt::ItemIsEnabled))
                anyHidden = true;
            else if (shown < 0)
                shown = row;
        }
        if (!anyHidden)
            return false;
        if (shown >= 0)
            list_->setCurrentIndex(model->index(shown, list_->modelColumn(), list_->rootIndex()));
        event->accept();
        return true;
    }

    void Search(const QString& typed) {
        const bool fresh =
            !lastKey_.isValid() || lastKey_.elapsed() > QApplication::keyboardInputInterval();
        lastKey_.start();
        typed_ = fresh ? typed : typed_ + typed;
        // As in Qt's search, one letter again and again begins after the current row.
        const bool sameKey = typed_.size() > 1 && typed_.count(typed_.back()) == typed_.size();
        const QAbstractItemModel* model = list_->model();
        const int rows = model ? model->rowCount(list_->rootIndex()) : 0;
        const QModelIndex current = list_->currentIndex();
        int start = current.isValid() ? current.row() : 0;
        if (current.isValid() && (fresh || sameKey))
            ++start;
        for (int i = 0; i < rows; ++i) {
            const QModelIndex index =
                model->index((start + i) % rows, list_->modelColumn(), list_->rootIndex());
            if (list_->isRowHidden(index.row()) || !(model->flags(index) & Qt::ItemIsEnabled))
                continue;
            if (index.data().toString().startsWith(typed_, Qt::CaseInsensitive)) {
                list_->setCurrentIndex(index);
                return;
            }
        }
    }

    QListView* list_;
    QString typed_;
    QElapsedTimer lastKey_;
};

// The dialog lists every style of a family; it offers only those a label draws (DejaVu's
// Condensed and ExtraLight, URW Bookman's third weight are never drawn), the rest hidden.
// On a click on another family, Qt's dialog keeps the style's name (or swaps Italic and
// Oblique) where the new family has it, and else selects the first style the family lists.
// Every family change selects instead the style the label draws for the bold and italic
// wanted: `current`'s, until the person picks a style, then that style's.
void OfferDrawnStyles(QFontDialog& dialog, const QFont& current) {
    QListView* styles = StyleList(dialog);
    QListView* families = FamilyList(dialog, styles);
    if (!styles || !families || !families->selectionModel() || !styles->model())
        return; // a native dialog, or one laid out otherwise: left as Qt has it
    struct State {
        QString family; // shown, with its style
        QString style;
        LabelStyles drawn; // the shown family's
        int bold = 0;      // wanted
        int italic = 0;
    };
    auto state = std::make_shared<State>();
    state->family = dialog.currentFont().family();
    state->style = styles->currentIndex().data().toString();
    state->bold = current.weight() > 699 ? 1 : 0;
    state->italic = current.style() != QFont::StyleNormal ? 1 : 0;
    // Qt refills the style list on each family, which shows every row again.
    auto hideUndrawn = [styles, families, state] {
        state->drawn = LabelDrawnStyles(families->currentIndex().data().toString());
        const QAbstractItemModel* model = styles->model();
        bool any = false;
        for (int row = 0; row < model->rowCount(); ++row)
            any = any || state->drawn.Draws(model->index(row, 0).data().toString());
        for (int row = 0; row < model->rowCount(); ++row)
            styles->setRowHidden(
                row, any && !state->drawn.Draws(model->index(row, 0).data().toString()));
    };
    hideUndrawn();
    new ShownRowsKeys(styles);
    QFontDialog* d = &dialog;
    QObject::connect(styles->model(), &QAbstractItemModel::modelReset, d, hideUndrawn);
    // Another style while the family stays is the person's pick; Qt's and ours after a family
    // change come with the new family and are left out. Of the bold and italic the style draws,
    // the nearest to those wanted.
    QObject::connect(d, &QFontDialog::currentFontChanged, d, [styles, state](const QFont& font) {
        const QString style = styles->currentIndex().data().toString();
        if (font.family() != state->family || style == state->style)
            return;
        state->style = style;
        if (const auto nearest = state->drawn.Nearest(style, state->bold, state->italic))
            std::tie(state->bold, state->italic) = *nearest;
    });
    // Connected after the list view's own handling, which has filled the style list by now.
    QObject::connect(families->selectionModel(), &QItemSelectionModel::currentChanged, d,
                     [d, styles, state] {
                         const QString family = d->currentFont().family();
                         if (family == state->family)
                             return;
                         const QString wanted = state->drawn.style[state->bold][state->italic];
                         const QAbstractItemModel* model = styles->model();
                         for (int row = 0; row < model->rowCount(); ++row) {
                             const QModelIndex index = model->index(row, 0);
                             if (index.data().toString() == wanted)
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
    OfferDrawnStyles(dialog, current);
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
