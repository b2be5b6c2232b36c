#include "quickentry/SheetView.h"

#include "quickentry/QuickSheetModel.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace vantrix {

namespace {

CellPos ToCell(const QModelIndex& index) {
    return {index.row(), index.column()};
}

} // namespace

SheetView::SheetView(QuickSheetModel& model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(&model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    horizontalHeader()->setDefaultSectionSize(90);
    verticalHeader()->setDefaultSectionSize(22);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(verticalHeader(), &QHeaderView::sectionPressed, this,
            [this](int s) { HeaderPressed(Qt::Vertical, s, false); });
    connect(verticalHeader(), &QHeaderView::sectionEntered, this,
            [this](int s) { HeaderPressed(Qt::Vertical, s, true); });
    connect(horizontalHeader(), &QHeaderView::sectionPressed, this,
            [this](int s) { HeaderPressed(Qt::Horizontal, s, false); });
    connect(horizontalHeader(), &QHeaderView::sectionEntered, this,
            [this](int s) { HeaderPressed(Qt::Horizontal, s, true); });
    connect(&model_, &QAbstractItemModel::modelReset, this, [this] { GoTo({0, 0}); });
    setCurrentIndex(model_.index(0, 0));
    ShowAreas();
}

CellPos SheetView::Current() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? ToCell(current) : CellPos{};
}

void SheetView::GoTo(CellPos cell) {
    const QModelIndex index = model_.index(cell.row, cell.column);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    areas_.Start(cell);
    ShowAreas();
    scrollTo(index);
}

void SheetView::selectAll() {
    areas_.StartSpan({0, 0}, {model_.rowCount() - 1, model_.columnCount() - 1}, false);
    ShowAreas();
}

// The areas are kept here and shown through ShowAreas; the table's own selection handling
// would merge and reorder them.
QItemSelectionModel::SelectionFlags SheetView::selectionCommand(const QModelIndex&,
                                                                const QEvent*) const {
    return QItemSelectionModel::NoUpdate;
}

void SheetView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        const Qt::KeyboardModifiers mods = event->modifiers();
        if (mods & Qt::ShiftModifier)
            areas_.ExtendTo(ToCell(index));
        else if (mods & Qt::ControlModifier)
            areas_.Add(ToCell(index));
        else
            areas_.Start(ToCell(index));
        dragging_ = true;
    }
    QTableView::mousePressEvent(event);
    ShowAreas();
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid()) {
            areas_.ExtendTo(ToCell(index));
            ShowAreas();
        }
    }
}

void SheetView::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QTableView::mouseReleaseEvent(event);
}

void SheetView::keyPressEvent(QKeyEvent* event) {
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Delete) {
            ClearAreas();
            return;
        }
        if (event->matches(QKeySequence::Copy)) {
            CopyArea();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            Paste();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            const CellPos at = Current();
            GoTo({std::min(at.row + 1, model_.rowCount() - 1), at.column});
            return;
        }
    }
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(event);
    const QModelIndex after = currentIndex();
    if (after.isValid() && after != before && state() != QAbstractItemView::EditingState) {
        // Shift stretches the area, except with Tab (Shift+Tab only moves back).
        const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
        if ((event->modifiers() & Qt::ShiftModifier) && !tab)
            areas_.ExtendTo(ToCell(after));
        else
            areas_.Start(ToCell(after));
        ShowAreas();
    }
}

void SheetView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Enter in a cell moves to the cell below, as spreadsheets do.
    if (hint == QAbstractItemDelegate::SubmitModelCache) {
        const CellPos at = Current();
        GoTo({std::min(at.row + 1, model_.rowCount() - 1), at.column});
    } else if (hint == QAbstractItemDelegate::EditNextItem ||
               hint == QAbstractItemDelegate::EditPreviousItem) {
        areas_.Start(Current());
        ShowAreas();
    }
}

void SheetView::HeaderPressed(Qt::Orientation orientation, int section, bool entered) {
    const int lastRow = model_.rowCount() - 1;
    const int lastColumn = model_.columnCount() - 1;
    const CellPos start = orientation == Qt::Vertical ? CellPos{section, 0} : CellPos{0, section};
    const CellPos end =
        orientation == Qt::Vertical ? CellPos{section, lastColumn} : CellPos{lastRow, section};
    const Qt::KeyboardModifiers mods = QApplication::keyboardModifiers();
    // Dragging over headers stretches the last area to this row or column.
    if (entered) {
        areas_.ExtendTo(end);
    } else {
        areas_.StartSpan(start, end, (mods & Qt::ControlModifier) != 0);
        selectionModel()->setCurrentIndex(model_.index(start.row, start.column),
                                          QItemSelectionModel::NoUpdate);
    }
    ShowAreas();
}

void SheetView::ShowAreas() {
    QItemSelection selection;
    for (const SheetArea& a : areas_.Areas())
        selection.select(model_.index(a.top, a.left), model_.index(a.bottom, a.right));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void SheetView::ClearAreas() {
    std::vector<QuickSheetModel::CellChange> changes;
    const QuickSheet& sheet = model_.Sheet();
    for (const SheetArea& a : areas_.Areas()) {
        // Only stored cells need clearing; whole-row areas stay cheap.
        for (auto r = sheet.Rows().lower_bound(a.top);
             r != sheet.Rows().end() && r->first <= a.bottom; ++r)
            for (auto c = r->second.lower_bound(a.left);
                 c != r->second.end() && c->first <= a.right; ++c)
                changes.push_back({{r->first, c->first}, QString()});
        // Values whose format shows nothing go too.
        const auto& kept = sheet.KeptValues();
        for (auto k = kept.lower_bound({a.top, a.left});
             k != kept.end() && k->first.first <= a.bottom; ++k)
            if (k->first.second >= a.left && k->first.second <= a.right &&
                sheet.Text(k->first.first, k->first.second).isEmpty())
                changes.push_back({{k->first.first, k->first.second}, QString()});
    }
    model_.ChangeCells(changes, QStringLiteral("清除"));
}

void SheetView::CopyArea() const {
    if (areas_.Areas().empty())
        return;
    const SheetArea a = areas_.Areas().back();
    const QuickSheet& sheet = model_.Sheet();
    const int bottom = std::min(a.bottom, std::max(a.top, sheet.RowCount() - 1));
    const int right = std::min(a.right, std::max(a.left, sheet.ColumnCount() - 1));
    std::vector<QStringList> rows;
    for (int row = a.top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = a.left; column <= right; ++column)
            cells << sheet.Text(row, column);
        rows.push_back(cells);
    }
    QApplication::clipboard()->setText(ClipboardText(rows));
}

void SheetView::Paste() {
    const std::vector<QStringList> rows = RowsFromClipboardText(QApplication::clipboard()->text());
    if (rows.empty())
        return;
    const CellPos at = Current();
    std::vector<QuickSheetModel::CellChange> changes;
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            changes.push_back({{at.row + int(r), at.column + int(c)}, rows[r][c]});
    model_.ChangeCells(changes, QStringLiteral("粘贴"));
}

} // namespace vantrix
