#pragma once

#include "quickentry/QuickSheet.h"

#include <QAbstractTableModel>
#include <QUndoStack>
#include <vector>

namespace vantrix {

// The sheet of the quick-entry form as a table: cell texts, column letters, row numbers.
// Every change goes through the undo stack. The table shows more rows and columns than the
// sheet uses, so there is always room to type further.
class QuickSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kSpareRows = 1000;
    static constexpr int kSpareColumns = 52;

    explicit QuickSheetModel(QObject* parent = nullptr);

    const QuickSheet& Sheet() const { return sheet_; }
    QUndoStack& UndoStack() { return undo_; }

    // One cell change per entry; pushed as one undo step (nothing when no text changes).
    // A changed text is typed: the file's value behind the cell is gone (undo brings it back).
    struct CellChange {
        CellChange(CellPos cell, QString text, std::optional<KeptValue> kept = std::nullopt)
            : cell(cell), text(std::move(text)), kept(std::move(kept)) {}
        CellPos cell;
        QString text;
        std::optional<KeptValue> kept;
    };
    void ChangeCells(const std::vector<CellChange>& changes, const QString& what);
    // Replaces the whole sheet in one undo step.
    void ReplaceSheet(const QuickSheet& sheet, const QString& what);
    // Writes without an undo step (the headings written when the form opens).
    void SetTextDirect(int row, int column, const QString& text);

    static QString ColumnName(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    class CellsCommand;
    class SheetCommand;
    void ApplyTexts(const std::vector<CellChange>& changes);
    void ApplySheet(const QuickSheet& sheet);
    void Grow();

    QuickSheet sheet_;
    QUndoStack undo_;
    int shownRows_ = kSpareRows;
    int shownColumns_ = kSpareColumns;
};

} // namespace vantrix
