// The property grid on a QTreeView: one delegate opens the editor of each row kind.
#include "shell/PropertyGrid.h"

#include "canvas/UserPrompt.h"
#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/DialogPickers.h"
#include "model/DWordArt.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace vantrix {

namespace {

// The row's index into the page's rows is stored under this role on both the name and the value
// item, so RowOf can find it from either column in any display order; group header items never
// carry it.
constexpr int kRowRole = Qt::UserRole + 1;

// Packs the font into its 92-byte record so fonts can travel in a QVariant and be compared byte
// for byte; CommitEdit accepts only a QByteArray of exactly this size.
QByteArray FontBytes(const LogFontW& font) {
    uint8_t bytes[92];
    font.toBytes(bytes);
    return QByteArray(reinterpret_cast<const char*>(bytes), 92);
}

// Takes any typed number; the arrows stay inside the row's range.
class RangeSpin : public QSpinBox {
public:
    // The spin box accepts the whole int range, so any typed number is kept; only the arrow steps
    // are bounded by the row's range.
    RangeSpin(QWidget* parent, int low, int high) : QSpinBox(parent), low_(low), high_(high) {
        setRange(INT_MIN, INT_MAX);
    }
    // The step is summed in long long, and it is clamped only when the row has a real range (high
    // above low); the default 0..0 leaves the arrows unbounded. For example, with 1..100, a value
    // of 100 plus one step gives 101, which is clamped to 100.
    void stepBy(int steps) override {
        const long long next = static_cast<long long>(value()) + steps;
        setValue(static_cast<int>(high_ > low_ ? std::clamp<long long>(next, low_, high_) : next));
    }

private:
    int low_, high_;
};

// The colours offered between the automatic entry and "其他...".
constexpr ColorRef kPalette[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x0000FF,
                                 0x008080, 0x00FFFF, 0x008000, 0x00FF00, 0x808000, 0xFFFF00,
                                 0x800000, 0xFF0000, 0x800080, 0xFF00FF};

// Builds a 16x12 icon for a colour. 0xFFFFFFFF is the "no colour" value and gives a transparent
// icon with no frame. Any other colour reads red from the low byte, then green and blue, so
// 0x0000FF is drawn as pure red.
QPixmap Swatch(ColorRef colour) {
    QPixmap pixmap(16, 12);
    if (colour == 0xFFFFFFFFu) {
        pixmap.fill(Qt::transparent);
        return pixmap;
    }
    pixmap.fill(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    QPainter g(&pixmap);
    g.setPen(Qt::darkGray);
    g.drawRect(0, 0, 15, 11);
    return pixmap;
}

// Compares a row with an edited value in the row's own form: fonts by their packed bytes, colours
// as unsigned numbers (so differing QVariant types do not matter), and everything else by QVariant
// equality.
bool SameValue(const PropertyRow& row, const QVariant& value) {
    if (row.kind == PropertyKind::Font)
        return FontBytes(row.font) == value.toByteArray();
    if (row.kind == PropertyKind::Colour)
        return row.value.toUInt() == value.toUInt();
    return row.value == value;
}

} // namespace

PropertyDelegate::PropertyDelegate(PropertyGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

// A value shown beside a "..." button; the button runs the row's picker.
QWidget* PropertyDelegate::ButtonEditor(QWidget* parent, int row, int buttonWidth) const {
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The label holds the text formatted when the editor opens; it is not refreshed while the
    // editor stays open.
    auto* text = new QLabel(FormatValue(grid_->Page().rows[row]), editor);
    auto* button = new QToolButton(editor);
    button->setObjectName(QStringLiteral("button"));
    button->setText(QStringLiteral("..."));
    button->setFixedWidth(buttonWidth);
    layout->addWidget(text, 1);
    layout->addWidget(button);
    // The lambda captures the grid and the row index, not the row itself, and reads the row again
    // on each click so it sees the current page.
    PropertyGrid* grid = grid_;
    connect(button, &QToolButton::clicked, editor, [grid, row, editor] {
        const PropertyRow& r = grid->Page().rows[row];
        QVariant value;
        if (r.kind == PropertyKind::Font) {
            // The picker works in the stored font height, so the row's point height is converted
            // back first. After the pick, the height is stored again as negative points, at least
            // 1, which is the row's own form: a pick of 12 points gives -12.
            LogFontW units = r.font;
            units.lfHeight = FontHeightFromRow(r.font.lfHeight);
            const auto picked = ElementPickers().PickFont(grid, ToPickerFont(units));
            // Any cancelled picker returns without committing, so the row keeps its value.
            if (!picked)
                return;
            LogFontW font = FromPickerFont(units, *picked);
            font.lfHeight = -std::max(1, picked->pointSize());
            value = FontBytes(font);
        } else if (r.kind == PropertyKind::File) {
            const QString path = Picker().OpenFile(grid, QStringLiteral("打开"), r.fileFilter);
            if (path.isEmpty())
                return;
            value = path;
        } else {
            // Rows that are neither font nor file are Style rows, and they commit the chosen
            // style's name as text.
            const auto style = ElementPickers().PickWordArtStyle(nullptr);
            if (!style)
                return;
            value = DWordArt::GetStyleName(*style);
        }
        grid->CommitEdit(row, value);
    });
    return editor;
}

QWidget* PropertyDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    // Only the value column of a real row gets an editor; group headers (row -1) and the name
    // column stay non-editable.
    const int row = grid_->RowOf(index);
    if (row < 0 || index.column() != 1)
        return nullptr;
    const PropertyRow& r = grid_->Page().rows[row];
    if (r.readOnly)
        return nullptr;
    switch (r.kind) {
    case PropertyKind::Integer:
        return new RangeSpin(parent, r.spinMin, r.spinMax);
    case PropertyKind::Length:
        return new QLineEdit(parent);
    case PropertyKind::Text: {
        // A text row with a list of options is edited through a combo box. Each pick commits
        // straight away, so setModelData leaves combos alone.
        if (r.options.isEmpty())
            return new QLineEdit(parent);
        auto* combo = new QComboBox(parent);
        combo->addItems(r.options);
        PropertyGrid* grid = grid_;
        connect(combo, &QComboBox::activated, combo,
                [grid, row, combo](int i) { grid->CommitEdit(row, combo->itemText(i)); });
        return combo;
    }
    case PropertyKind::Colour: {
        auto* combo = new QComboBox(parent);
        // The first entry is the row's automatic colour under its own label, followed by the
        // palette entries.
        combo->addItem(QIcon(Swatch(r.autoColor)), r.autoLabel,
                       QVariant::fromValue<uint>(r.autoColor));
        for (ColorRef c : kPalette) {
            // Each palette entry is labelled from a copy of the row with its automatic label
            // cleared, so a palette colour equal to the automatic one is shown as RGB text rather
            // than as the automatic label.
            PropertyRow shown = r;
            shown.autoLabel.clear();
            combo->addItem(QIcon(Swatch(c)), FormatColour(shown, c), QVariant::fromValue<uint>(c));
        }
        // This last entry has no item data. When it is activated, the invalid data is what opens
        // the colour picker, seeded with the row's current value.
        combo->addItem(QStringLiteral("其他..."));
        PropertyGrid* grid = grid_;
        connect(combo, &QComboBox::activated, combo, [grid, row, combo](int i) {
            QVariant colour = combo->itemData(i);
            if (!colour.isValid()) {
                const auto picked =
                    ElementPickers().PickColor(grid, grid->Page().rows[row].value.toUInt());
                if (!picked)
                    return;
                colour = QVariant::fromValue<uint>(*picked);
            }
            grid->CommitEdit(row, colour);
        });
        return combo;
    }
    case PropertyKind::Font:
    case PropertyKind::File:
        // Font and file buttons are as wide as the row is tall, which keeps them square; style
        // buttons use a fixed width instead.
        return ButtonEditor(parent, row, option.rect.height());
    case PropertyKind::Style:
        return ButtonEditor(parent, row, PropertyGrid::kStyleButtonWidth);
    }
    return nullptr;
}

void PropertyDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const int row = grid_->RowOf(index);
    if (row < 0)
        return;
    const PropertyRow& r = grid_->Page().rows[row];
    if (auto* spin = qobject_cast<QSpinBox*>(editor))
        spin->setValue(r.value.toInt());
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(FormatValue(r));
    else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (r.kind == PropertyKind::Colour) {
            // A colour that matches no entry falls back to the first entry, the automatic one,
            // because findData returns -1 in that case.
            const int at = combo->findData(QVariant::fromValue<uint>(r.value.toUInt()));
            combo->setCurrentIndex(std::max(at, 0));
        } else {
            // The same fallback applies here: a text value missing from the options selects the
            // first option.
            combo->setCurrentIndex(
                std::max(0, static_cast<int>(r.options.indexOf(r.value.toString()))));
        }
    }
}

void PropertyDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                    const QModelIndex& index) const {
    const int row = grid_->RowOf(index);
    if (row < 0)
        return;
    const PropertyRow& r = grid_->Page().rows[row];
    if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        // Takes any typed text that the spin box has not yet accepted, so a value typed just
        // before the editor closes still commits.
        spin->interpretText();
        grid_->CommitEdit(row, spin->value());
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (r.kind == PropertyKind::Length) {
            // Not a number: nothing is sent and the row shows its value again.
            if (const auto mm = ParseLength(edit->text()))
                grid_->CommitEdit(row, *mm);
        } else {
            // Plain text rows commit their text unchanged; CommitEdit drops it if it equals the
            // current value.
            grid_->CommitEdit(row, edit->text());
        }
    }
    // Lists and buttons commit when picked.
}

void PropertyDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    // The editor fills the whole value cell, including the button editors.
    editor->setGeometry(option.rect);
}

PropertyGrid::PropertyGrid(QWidget* parent)
    : QWidget(parent), tree_(new QTreeView(this)), model_(new QStandardItemModel(this)),
      description_(new QLabel(this)), delegate_(new PropertyDelegate(this)) {
    // The header is hidden below, so these labels are never shown in the tree.
    model_->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
    tree_->setModel(model_);
    tree_->setItemDelegate(delegate_);
    tree_->header()->hide();
    tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    tree_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The value column stretches to the width: an editor scrolled into view must not push
    // the name column out of it.
    connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, tree_, [this](int value) {
        // Any horizontal scroll is snapped back to 0.
        if (value != 0)
            tree_->horizontalScrollBar()->setValue(0);
    });
    tree_->setColumnWidth(0, 110);
    tree_->setAlternatingRowColors(false);
    // With every trigger enabled, an editor opens as soon as a value cell becomes current.
    tree_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setRootIsDecorated(true);
    description_->setWordWrap(true);
    description_->setTextFormat(Qt::RichText);
    description_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description_->setMinimumHeight(48);
    description_->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tree_, 1);
    layout->addWidget(description_);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) { ShowDescription(index); });
}

PropertyGrid::~PropertyGrid() = default;

// Keeps a copy of the page as it arrived, which serves as the baseline that ShowValue compares
// against to show changed values in bold.
void PropertyGrid::SetPage(PropertyPage page) {
    page_ = std::move(page);
    original_ = page_;
    Rebuild();
}

void PropertyGrid::Clear() {
    // An empty page also empties the model and the description.
    SetPage({});
}

int PropertyGrid::RowOf(const QModelIndex& index) const {
    if (!index.isValid())
        return -1;
    const QVariant row = index.data(kRowRole);
    return row.isValid() ? row.toInt() : -1;
}

QList<QStandardItem*> PropertyGrid::MakeItems(int row) {
    const PropertyRow& r = page_.rows[row];
    auto* name = new QStandardItem(r.name);
    auto* value = new QStandardItem();
    name->setEditable(false);
    value->setEditable(!r.readOnly);
    name->setData(row, kRowRole);
    value->setData(row, kRowRole);
    return {name, value};
}

void PropertyGrid::Rebuild() {
    // Painting is paused while the model is emptied and filled again, and resumed at the end.
    tree_->setUpdatesEnabled(false);
    model_->removeRows(0, model_->rowCount());
    std::vector<int> order;
    if (alphabetical_) {
        for (int i = 0; i < static_cast<int>(page_.rows.size()); ++i)
            order.push_back(i);
        // Sorting is by display name, and the stable sort keeps page order for equal names. In
        // this order the rows are shown flat, with no groups.
        std::stable_sort(order.begin(), order.end(),
                         [this](int a, int b) { return page_.rows[a].name < page_.rows[b].name; });
        for (int i : order)
            model_->appendRow(MakeItems(i));
    } else {
        // In grouped order, rows without a group come first, in page order. Then each group from
        // Groups(), in the order it first appears, gets a bold header whose value column lists its
        // members' values, with the members as its children.
        for (int i = 0; i < static_cast<int>(page_.rows.size()); ++i)
            if (page_.rows[i].group.isEmpty())
                model_->appendRow(MakeItems(i));
        for (const QString& group : page_.Groups()) {
            auto* name = new QStandardItem(group);
            auto* value = new QStandardItem(page_.GroupText(group));
            name->setEditable(false);
            value->setEditable(false);
            QFont bold = name->font();
            bold.setBold(true);
            name->setFont(bold);
            for (int i = 0; i < static_cast<int>(page_.rows.size()); ++i)
                if (page_.rows[i].group == group)
                    name->appendRow(MakeItems(i));
            model_->appendRow({name, value});
        }
    }
    // Values are filled in only after every item exists, because ShowValue looks up each row's
    // cell by its name.
    for (int i = 0; i < static_cast<int>(page_.rows.size()); ++i)
        ShowValue(i);
    tree_->expandAll();
    tree_->setUpdatesEnabled(true);
    // The current item is lost along with the removed rows, so the description is cleared as well.
    description_->clear();
}

QModelIndex PropertyGrid::ValueIndex(const QString& name) const {
    // Searches column 0 of the whole tree for the exact display name, skipping group headers. When
    // names repeat, the first real row found is the one used.
    const QModelIndexList found = model_->match(model_->index(0, 0), Qt::DisplayRole, name, -1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    for (const QModelIndex& index : found)
        if (RowOf(index) >= 0)
            return index.siblingAtColumn(1);
    return {};
}

QString PropertyGrid::ValueText(const QString& name) const {
    return ValueIndex(name).data().toString();
}

bool PropertyGrid::IsModified(const QString& name) const {
    // The modified state is read back from the bold font that ShowValue sets.
    return ValueIndex(name).data(Qt::FontRole).value<QFont>().bold();
}

void PropertyGrid::ShowValue(int row) {
    const PropertyRow& r = page_.rows[row];
    const QModelIndex index = ValueIndex(r.name);
    if (!index.isValid())
        return;
    QStandardItem* item = model_->itemFromIndex(index);
    item->setText(FormatValue(r));
    if (r.kind == PropertyKind::Colour)
        item->setIcon(QIcon(Swatch(r.value.toUInt())));
    const PropertyRow& before = original_.rows[row];
    // Fonts are compared by bytes here because SameValue would read the font from the baseline's
    // value, and font rows carry their font outside the value.
    const bool modified = r.kind == PropertyKind::Font ? FontBytes(r.font) != FontBytes(before.font)
                                                       : !SameValue(before, r.value);
    QFont font = tree_->font();
    font.setBold(modified);
    item->setFont(font);
    // The group's list of values follows its members.
    if (!alphabetical_ && !r.group.isEmpty())
        if (QStandardItem* parent = model_->itemFromIndex(index)->parent())
            model_->item(parent->row(), 1)->setText(page_.GroupText(r.group));
}

void PropertyGrid::CommitEdit(int row, const QVariant& value) {
    // Indexes out of range and invalid values are ignored, as are read-only rows and values that
    // equal the current one, so no signal is sent for them.
    if (row < 0 || row >= static_cast<int>(page_.rows.size()) || !value.isValid())
        return;
    PropertyRow& r = page_.rows[row];
    if (r.readOnly || SameValue(r, value))
        return;
    if (r.kind == PropertyKind::Font) {
        const QByteArray bytes = value.toByteArray();
        // A font edit that is not a full 92-byte record is dropped without any change.
        if (bytes.size() != 92)
            return;
        r.font = LogFontW::fromBytes(reinterpret_cast<const uint8_t*>(bytes.constData()));
    } else {
        r.value = value;
    }
    ShowValue(row);
    // Name and data are copied before emitting, so the signal's arguments stay valid even if a
    // receiver replaces the page and with it this row.
    const QString name = r.name;
    const int data = r.data;
    // The value is emitted as it was given, not as it is stored; for a font that is the byte
    // array.
    Q_EMIT propertyChanged(name, value, data);
}

void PropertyGrid::ShowDescription(const QModelIndex& index) {
    const int row = RowOf(index);
    if (row < 0) {
        description_->clear();
        return;
    }
    const PropertyRow& r = page_.rows[row];
    // The description label uses rich text, so the name and the text are HTML-escaped before being
    // set in bold and normal type.
    description_->setText(QStringLiteral("<b>%1</b><br>%2")
                              .arg(r.name.toHtmlEscaped(), r.description.toHtmlEscaped()));
}

void PropertyGrid::ExpandAll() {
    tree_->expandAll();
}

void PropertyGrid::SetAlphabetical(bool alphabetical) {
    // Rebuilds only when the order actually changes.
    if (alphabetical_ == alphabetical)
        return;
    alphabetical_ = alphabetical;
    Rebuild();
}

} // namespace vantrix
