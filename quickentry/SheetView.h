#pragma once

#include "quickentry/QuickEntryRows.h"

#include <QTableView>

namespace vantrix {

class QuickSheetModel;

// The sheet of the quick-entry form. It keeps the selection areas in the order they are made
// (click, Ctrl+click, drag, Shift, row and column headers, Ctrl+A, arrow keys) and shows them
// as the table's selection. Delete clears the selected cells, Ctrl+C and Ctrl+V copy and paste
// tab-separated text, Enter moves down.
class SheetView : public QTableView {
    Q_OBJECT
public:
    explicit SheetView(QuickSheetModel& model, QWidget* parent = nullptr);

    const std::vector<SheetArea>& Areas() const { return areas_.Areas(); }
    CellPos Current() const;
    // Makes `cell` the current cell and the one selected area.
    void GoTo(CellPos cell);

    void selectAll() override;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void HeaderPressed(Qt::Orientation orientation, int section, bool entered);
    void ShowAreas();
    void ClearAreas();
    void CopyArea() const;
    void Paste();

    QuickSheetModel& model_;
    SelectionAreas areas_;
    bool dragging_ = false;
};

} // namespace vantrix
