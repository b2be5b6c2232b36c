/*
 * A table whose cells are edited in place, plus the delegate that makes the editors. A left click
 * on a cell of the current row calls EditCell. EditCell keeps the cell's text in pendingText_ and
 * opens the delegate's editor. The delegate makes a frameless line edit, or a "..." button for a
 * marked value cell, and records it in editor_. A line edit's commit goes through setModelData to
 * OnEndLabelEdit, which writes the cell and emits cellEdited. A button closes itself and runs the
 * set editor later through OnCellButton.
 */
#include "data/GridEdit.h"

#include "data/SetEditor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

namespace vantrix {

namespace {

// The only column whose items can carry the button mark; IsButtonCell ignores marks in any other
// column.
constexpr int kValueColumn = 3;
// The button covers only this many pixels at the cell's right end; a cell no wider than this gets
// the button across its full width.
constexpr int kButtonWidth = 35;
// Item data role that holds the button mark on the value cell's own item.
constexpr int kButtonCellRole = Qt::UserRole + 100;

} // namespace

InPlaceDelegate::InPlaceDelegate(CButtonListCtrl* grid) : QStyledItemDelegate(grid), grid_(grid) {}

QWidget* InPlaceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    QWidget* editor = nullptr;
    if (grid_->IsButtonCell(index.row(), index.column())) {
        auto* button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("inPlaceButton"));
        button->setText(QStringLiteral("..."));
        button->setFont(grid_->font());
        const int row = index.row();
        const int column = index.column();
        // The text is captured now because pendingText_ may be replaced by another EditCell before
        // the deferred set editor runs.
        const QString text = grid_->pendingText_;
        connect(button, &QToolButton::clicked, grid_, [this, button, row, column, text] {
            // The button goes first; the set editor runs once the click is over.
            Q_EMIT const_cast<InPlaceDelegate*>(this)->closeEditor(button);
            QTimer::singleShot(0, grid_, [grid = grid_, row, column, text] {
                grid->OnCellButton(row, column, text);
            });
        });
        editor = button;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("inPlaceEdit"));
        edit->setFrame(false);
        edit->setFont(grid_->font());
        editor = edit;
    }
    // editor_ lets EditCell end an open edit and lets InPlaceEdit/InPlaceButton return it; the
    // closeEditor connection in the constructor clears it.
    grid_->editor_ = editor;
    return editor;
}

void InPlaceDelegate::setEditorData(QWidget* editor, const QModelIndex&) const {
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Only the first call fills the box, so a later call cannot overwrite text already typed.
        if (edit->property("started").toBool())
            return;
        edit->setProperty("started", true);
        // Kept so that Escape can put the starting text back.
        edit->setProperty("originalText", grid_->pendingText_);
        edit->setText(grid_->pendingText_);
        edit->selectAll();
    }
}

void InPlaceDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                   const QModelIndex& index) const {
    // Only a line edit commits here; a button's result arrives through OnCellButton instead.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        grid_->OnEndLabelEdit(index.row(), index.column(), edit->text());
}

void InPlaceDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    QRect rect = option.rect;
    if (qobject_cast<QToolButton*>(editor) && rect.width() > kButtonWidth)
        rect.setLeft(rect.left() + rect.width() - kButtonWidth);
    editor->setGeometry(rect);
}

bool InPlaceDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(object);
    if (edit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Escape restores the starting text and still commits, so cellEdited also fires for a
            // cancelled edit, with the old text.
            if (key == Qt::Key_Escape)
                edit->setText(edit->property("originalText").toString());
            Q_EMIT commitData(edit);
            Q_EMIT closeEditor(edit);
            // Consuming the key keeps the base filter from handling Escape itself, which would
            // close the editor without a commit.
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

CButtonListCtrl::CButtonListCtrl(QWidget* parent) : QTableWidget(parent) {
    // No view trigger starts an edit; only the explicit edit() call in EditCell does, under the
    // rules in mousePressEvent.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* delegate = new InPlaceDelegate(this);
    setItemDelegate(delegate);
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this](QWidget* editor) {
        if (editor_ == editor)
            editor_ = nullptr;
    });
    // The default set editor copies the text into the array dialog and copies it back only when
    // the dialog is accepted.
    SetSetEditorRunner([](QWidget* parent, QString& text) {
        CArrayEditDlg dialog(parent);
        dialog.setText = text;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        text = dialog.setText;
        return true;
    });
    // A scroll ends a cell edit: the grid takes the focus first.
    auto takeFocus = [this] {
        if (!hasFocus())
            setFocus();
    };
    // Taking the focus makes the open editor lose it, which ends the edit before the cell scrolls
    // away.
    connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, takeFocus);
}

void CButtonListCtrl::AddReadOnlyColumn(int column) {
    readOnlyColumns_.insert(column);
}

bool CButtonListCtrl::IsReadOnlyColumn(int column) const {
    return readOnlyColumns_.contains(column);
}

void CButtonListCtrl::AddButtonCell(int row) {
    if (row < 0 || row >= rowCount())
        return;
    // The value cell may have no item yet; one is created so the mark has somewhere to live.
    QTableWidgetItem* cell = item(row, kValueColumn);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, kValueColumn, cell);
    }
    cell->setData(kButtonCellRole, true);
}

bool CButtonListCtrl::IsButtonCell(int row, int column) const {
    const QTableWidgetItem* cell = column == kValueColumn ? item(row, column) : nullptr;
    return cell && cell->data(kButtonCellRole).toBool();
}

void CButtonListCtrl::ClearButtonCells() {
    for (int row = 0; row < rowCount(); ++row)
        if (QTableWidgetItem* cell = item(row, kValueColumn))
            cell->setData(kButtonCellRole, QVariant());
}

bool CButtonListCtrl::HitTestCell(const QPoint& point, int* row, int* column) const {
    const int r = rowAt(point.y());
    const int c = columnAt(point.x());
    if (r < 0 || c < 0)
        return false;
    *row = r;
    *column = c;
    return true;
}

// scrollTo runs first so that the returned rectangle is that of a visible cell.
QRect CButtonListCtrl::GetCellRect(int column, int row) {
    const QModelIndex index = model()->index(row, column);
    scrollTo(index);
    return visualRect(index);
}

void CButtonListCtrl::EditCell(int row, int column, const QString& text) {
    // Focusing the grid takes the focus from the open editor, which commits and closes it before
    // pendingText_ is replaced.
    if (editor_)
        setFocus(); // ends the running edit first
    pendingText_ = text;
    const QModelIndex index = model()->index(row, column);
    // Called only for its scroll; the rectangle is not needed.
    GetCellRect(column, row);
    edit(index);
}

void CButtonListCtrl::ShowCellButton(int row, int column, const QString& text) {
    EditCell(row, column, text);
}

QLineEdit* CButtonListCtrl::InPlaceEdit() const {
    return qobject_cast<QLineEdit*>(editor_.data());
}

QToolButton* CButtonListCtrl::InPlaceButton() const {
    return qobject_cast<QToolButton*>(editor_.data());
}

void CButtonListCtrl::OnCellButton(int row, int column, const QString& text) {
    QString setText = text;
    // With no runner set, or when the set editor is cancelled, the cell stays as it was and no
    // cellEdited is emitted.
    if (setEditor_ && setEditor_(this, setText))
        OnEndLabelEdit(row, column, setText);
}

void CButtonListCtrl::OnEndLabelEdit(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return;
    QTableWidgetItem* cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    cell->setText(text);
    // Emitted even when the text did not change.
    Q_EMIT cellEdited(row, column, text);
}

void CButtonListCtrl::mousePressEvent(QMouseEvent* event) {
    int row = -1, column = -1;
    if (event->button() == Qt::LeftButton &&
        !HitTestCell(event->position().toPoint(), &row, &column)) {
        // Skipping the base handler also leaves the current cell unchanged.
        event->accept(); // outside every cell: not even the selection changes
        return;
    }
    QTableWidget::mousePressEvent(event);
    // Shift and Ctrl clicks only change the selection and never start an edit.
    if (event->button() != Qt::LeftButton ||
        (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return;
    if (!editLabels_ || currentRow() != row)
        return;
    const QTableWidgetItem* cell = item(row, column);
    const QString text = cell ? cell->text() : QString();
    // A button cell shows its button even in a read-only column.
    if (IsButtonCell(row, column))
        ShowCellButton(row, column, text);
    else if (!IsReadOnlyColumn(column))
        EditCell(row, column, text);
}

} // namespace vantrix
