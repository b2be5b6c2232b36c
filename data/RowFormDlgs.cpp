/*
 * Builds the two row-editing dialogs on one base: the base constructor lays out the OK/Cancel row,
 * and the first show inserts the subclass's content above it. CDataFormDlg shows one line edit per
 * pair in `values` and writes the texts back by position through ApplyDataForm. CDataListDlg turns
 * `rows` into a DataListGrid with FillDataList, shows it in a table and writes it back by column
 * name through ApplyDataList. ApplyEdits runs only on OK, just before accept(), so Cancel leaves
 * the caller's data untouched.
 */
#include "data/RowFormDlgs.h"

#include "data/OpenEditor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrix {

RowFormDialogBase::RowFormDialogBase(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("15203"));
    setWindowTitle(QStringLiteral("编辑打印数据"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(480, 330);
    layout_ = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setMinimumWidth(100);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setMinimumWidth(100);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout_->addLayout(buttons);
    // ApplyEdits runs before accept() so that when exec() returns Accepted, the caller's `values`
    // or `rows` already hold the edited texts.
    connect(ok, &QPushButton::clicked, this, [this] {
        ApplyEdits();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RowFormDialogBase::showEvent(QShowEvent* event) {
    // The content is built here rather than in the constructor so the caller can fill `values` or
    // `rows` after construction; built_ keeps a later show from inserting a second content widget.
    if (!built_) {
        built_ = true;
        QWidget* content = BuildContent();
        content->setObjectName(QStringLiteral("divContent"));
        // Index 0 puts the content above the button row, and stretch 1 gives it all the extra
        // height when the dialog grows.
        layout_->insertWidget(0, content, 1);
    }
    QDialog::showEvent(event);
}

QWidget* CDataFormDlg::BuildContent() {
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget(scroll);
    auto* form = new QFormLayout(inner);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    edits_.clear();
    for (const auto& [name, text] : values) {
        auto* label = new QLabel(name, inner);
        // Plain text keeps a field name that looks like markup from being shown as rich text.
        label->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit(text, inner);
        edit->setObjectName(name);
        form->addRow(label, edit);
        // edits_ follows the order of `values`, which ApplyEdits relies on because ApplyDataForm
        // writes by position.
        edits_.push_back(edit);
    }
    scroll->setWidget(inner);
    return scroll;
}

void CDataFormDlg::ApplyEdits() {
    QStringList edited;
    for (QLineEdit* edit : edits_)
        edited << edit->text();
    ApplyDataForm(values, edited);
}

QWidget* CDataListDlg::BuildContent() {
    grid_ = FillDataList(rows);
    // The table has one column more than the grid: table column 0 is the row number, so grid
    // column c-1 sits in table column c.
    table_ = new QTableWidget(int(grid_.cells.size()), int(grid_.columns.size()) + 1, this);
    QStringList headings{QStringLiteral("行号")};
    headings << grid_.columns;
    table_->setHorizontalHeaderLabels(headings);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setHighlightSections(false);
    table_->setColumnWidth(0, 50);
    for (int c = 1; c < table_->columnCount(); ++c)
        table_->setColumnWidth(c, 150);
    for (int r = 0; r < table_->rowCount(); ++r) {
        // Numbers start at 1, so the first record shows "1"; the item is not editable, and
        // ApplyEdits reads only from column 1 on.
        auto* number = new QTableWidgetItem(QString::number(r + 1));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        number->setTextAlignment(Qt::AlignCenter);
        table_->setItem(r, 0, number);
        for (int c = 1; c < table_->columnCount(); ++c)
            table_->setItem(r, c, new QTableWidgetItem(grid_.cells[size_t(r)][c - 1]));
    }
    return table_;
}

void CDataListDlg::ApplyEdits() {
    // table_ is still null when the dialog was never shown; then nothing was built or edited and
    // `rows` stays as it is.
    if (!table_)
        return;
    CommitOpenEditor(table_);
    // The copy starts from the texts that were shown, so a cell with no item keeps its original
    // text instead of becoming empty.
    DataListGrid edited = grid_;
    for (int r = 0; r < table_->rowCount(); ++r)
        for (int c = 1; c < table_->columnCount(); ++c)
            if (QTableWidgetItem* item = table_->item(r, c))
                edited.cells[size_t(r)][c - 1] = item->text();
    ApplyDataList(rows, edited);
}

} // namespace vantrix
