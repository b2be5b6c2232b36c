#pragma once

#include <QPointer>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace vantrix {

class CButtonListCtrl;

// The in-place editors of the grid: an edit box without a frame over a cell, or a "..." button
// over the right end of a button cell. Enter and Escape both end the edit (Escape with the old
// text), and so does a loss of focus.
class InPlaceDelegate : public QStyledItemDelegate {
public:
    explicit InPlaceDelegate(CButtonListCtrl* grid);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    CButtonListCtrl* grid_;
};

// A table whose cells are edited in place by a click: columns may be read-only, and the value
// cells (column 3) of marked rows show a "..." button that opens the set editor. The marks are
// data of the row's cell, so they move with the row when rows above are removed.
class CButtonListCtrl : public QTableWidget {
    Q_OBJECT
public:
    // Runs the set editor over a set text; true with the new text on OK.
    using SetEditorRunner = std::function<bool(QWidget* parent, QString& setText)>;

    explicit CButtonListCtrl(QWidget* parent = nullptr);

    void AddReadOnlyColumn(int column);
    bool IsReadOnlyColumn(int column) const;
    // Marks the cell (row, 3) as a button cell.
    void AddButtonCell(int row);
    bool IsButtonCell(int row, int column) const;
    void ClearButtonCells();
    // The cell under a point of the viewport; false below the last row or right of the last
    // column.
    bool HitTestCell(const QPoint& point, int* row, int* column) const;
    // Scrolls the cell into view and gives its rectangle in the viewport.
    QRect GetCellRect(int column, int row);
    void EditCell(int row, int column, const QString& text);
    void ShowCellButton(int row, int column, const QString& text);
    // Clicks start in-place edits only while this is on (the list's label editing).
    void SetEditLabels(bool on) { editLabels_ = on; }
    void SetSetEditorRunner(SetEditorRunner runner) { setEditor_ = std::move(runner); }

    // The open in-place edit box or cell button, null when there is none.
    QLineEdit* InPlaceEdit() const;
    QToolButton* InPlaceButton() const;

    // The cell button's click: runs the set editor over the button's text; OK writes the
    // result into the cell.
    void OnCellButton(int row, int column, const QString& text);

Q_SIGNALS:
    // After every in-place edit, also a cancelled one (then with the old text).
    void cellEdited(int row, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    friend class InPlaceDelegate;
    void OnEndLabelEdit(int row, int column, const QString& text);

    QSet<int> readOnlyColumns_;
    bool editLabels_ = false;
    QString pendingText_; // the cell's text when its edit or button started
    QPointer<QWidget> editor_;
    SetEditorRunner setEditor_;
};

} // namespace vantrix
