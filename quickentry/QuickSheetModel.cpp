#include "quickentry/QuickSheetModel.h"

#include <QUndoCommand>
#include <algorithm>

namespace vantrix {

class QuickSheetModel::CellsCommand : public QUndoCommand {
public:
    CellsCommand(QuickSheetModel& model, std::vector<CellChange> redo, std::vector<CellChange> undo,
                 const QString& text)
        : QUndoCommand(text), model_(model), redo_(std::move(redo)), undo_(std::move(undo)) {}
    void redo() override { model_.ApplyTexts(redo_); }
    void undo() override { model_.ApplyTexts(undo_); }

private:
    QuickSheetModel& model_;
    std::vector<CellChange> redo_, undo_;
};

class QuickSheetModel::SheetCommand : public QUndoCommand {
public:
    SheetCommand(QuickSheetModel& model, QuickSheet after, QuickSheet before, const QString& text)
        : QUndoCommand(text), model_(model), after_(std::move(after)), before_(std::move(before)) {}
    void redo() override { model_.ApplySheet(after_); }
    void undo() override { model_.ApplySheet(before_); }

private:
    QuickSheetModel& model_;
    QuickSheet after_, before_;
};

QuickSheetModel::QuickSheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void QuickSheetModel::ChangeCells(const std::vector<CellChange>& changes, const QString& what) {
    std::vector<CellChange> redo, undo;
    for (const CellChange& change : changes) {
        const QString old = sheet_.Text(change.cell.row, change.cell.column);
        auto kept = sheet_.Kept(change.cell.row, change.cell.column);
        // Clearing a cell whose value shows nothing is a change too.
        if (old != change.text || (change.text.isEmpty() && kept)) {
            redo.push_back({change.cell, change.text, std::nullopt});
            undo.push_back({change.cell, old, std::move(kept)});
        }
    }
    if (redo.empty())
        return;
    std::reverse(undo.begin(), undo.end());
    undo_.push(new CellsCommand(*this, std::move(redo), std::move(undo), what));
}

void QuickSheetModel::ReplaceSheet(const QuickSheet& sheet, const QString& what) {
    undo_.push(new SheetCommand(*this, sheet, sheet_, what));
}

void QuickSheetModel::SetTextDirect(int row, int column, const QString& text) {
    ApplyTexts({{{row, column}, text}});
}

void QuickSheetModel::ApplyTexts(const std::vector<CellChange>& changes) {
    for (const CellChange& change : changes)
        sheet_.SetText(change.cell.row, change.cell.column, change.text, change.kept);
    Grow();
    for (const CellChange& change : changes) {
        const QModelIndex at = index(change.cell.row, change.cell.column);
        Q_EMIT dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    }
}

void QuickSheetModel::ApplySheet(const QuickSheet& sheet) {
    beginResetModel();
    sheet_ = sheet;
    shownRows_ = sheet_.RowCount() + kSpareRows;
    shownColumns_ = std::max(kSpareColumns, sheet_.ColumnCount() + 10);
    endResetModel();
}

void QuickSheetModel::Grow() {
    const int rows = sheet_.RowCount() + kSpareRows;
    if (rows > shownRows_) {
        beginInsertRows({}, shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    }
    const int columns = sheet_.ColumnCount() + 10;
    if (columns > shownColumns_) {
        beginInsertColumns({}, shownColumns_, columns - 1);
        shownColumns_ = columns;
        endInsertColumns();
    }
}

QString QuickSheetModel::ColumnName(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

int QuickSheetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

int QuickSheetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownColumns_;
}

QVariant QuickSheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return sheet_.Text(index.row(), index.column());
}

bool QuickSheetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    ChangeCells({{{index.row(), index.column()}, value.toString()}},
                QStringLiteral("%1%2").arg(ColumnName(index.column())).arg(index.row() + 1));
    return true;
}

QVariant QuickSheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    return orientation == Qt::Horizontal ? QVariant(ColumnName(section)) : QVariant(section + 1);
}

Qt::ItemFlags QuickSheetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace vantrix
