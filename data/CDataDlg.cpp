/*
 * Builds the print-data dialog. It has two tabs, one for typing a row field by field and one for
 * importing rows from a file's sheets, and each page is a view over its own model. Both pages
 * share a data list, built by MakeDataList and filled by FillDataList, in which a double-click
 * asks the model to delete a row. Each page calls its Refresh after a model change to rebuild its
 * tables from the model. When the dialog is accepted, the current tab's rows are turned into JSON
 * and stored in resultText.
 */
#include "data/CDataDlg.h"

#include "data/OpenEditor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <functional>

namespace vantrix {

namespace {

// Every list the dialog shows is read-only, selects one whole row at a time, has no row header,
// and uses rows as tall as the font's height plus 6 pixels.
QTableWidget* MakeReportList(const QString& id, QWidget* parent) {
    auto* table = new QTableWidget(parent);
    table->setObjectName(id);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(true);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    table->setWordWrap(false);
    table->horizontalHeader()->setHighlightSections(false);
    return table;
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setToolTip(text); // columns are narrow
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// The data list 14020 in its group; a double-click asks to delete the first selected row.
QTableWidget* MakeDataList(DataPageModel& model, QWidget* page, QLayout* into,
                           const std::function<void()>& refresh) {
    auto* group = new QGroupBox(QStringLiteral("数据列表(双击删除一行)"), page);
    auto* list = MakeReportList(QStringLiteral("14020"), group);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(list);
    into->addWidget(group);
    // The model is captured by reference, so it must outlive the list; refresh is copied into the
    // lambda. The clicked cell is ignored and the selection decides the row, and refresh runs only
    // when AskDeleteRow returns true.
    QObject::connect(list, &QTableWidget::cellDoubleClicked, page, [&model, list, refresh] {
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        if (selected.isEmpty())
            return;
        if (model.AskDeleteRow(selected.first().row()))
            refresh();
    });
    return list;
}

void FillDataList(QTableWidget* list, const DataPageModel& model, int fieldWidth) {
    // Column 0 shows the row number, and column c shows field c-1, so three names give four
    // columns. QStringList::value yields an empty string past the end of a row, so short rows show
    // blank cells.
    QStringList headings{QStringLiteral("#")};
    headings << model.Names();
    list->setColumnCount(int(headings.size()));
    list->setHorizontalHeaderLabels(headings);
    list->setColumnWidth(0, 30);
    for (int c = 1; c < list->columnCount(); ++c)
        list->setColumnWidth(c, fieldWidth);
    list->setRowCount(int(model.Rows().size()));
    for (int r = 0; r < list->rowCount(); ++r) {
        const DataPageModel::Row& row = model.Rows()[size_t(r)];
        list->setItem(r, 0, ReadOnlyItem(row.number));
        for (int c = 1; c < list->columnCount(); ++c)
            list->setItem(r, c, ReadOnlyItem(row.cells.value(c - 1)));
    }
}

QPushButton* MakeButton(const QString& id, const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(id);
    // Not being auto-default keeps Enter from pressing this button merely because it has focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CDataFormPage::CDataFormPage(DataFormPageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("13450"));
    auto* layout = new QHBoxLayout(this);

    auto* editGroup = new QGroupBox(QStringLiteral("数据编辑(单击行可编辑)"), this);
    auto* editLayout = new QVBoxLayout(editGroup);
    edits_ = MakeReportList(QStringLiteral("14026"), editGroup);
    edits_->setColumnCount(2);
    edits_->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数值")});
    edits_->setColumnWidth(0, 100);
    edits_->horizontalHeader()->setStretchLastSection(true);
    editLayout->addWidget(edits_);
    auto* buttons = new QHBoxLayout;
    auto* add = MakeButton(QStringLiteral("14027"), QStringLiteral("添加"), editGroup);
    auto* reset = MakeButton(QStringLiteral("14025"), QStringLiteral("重置"), editGroup);
    buttons->addWidget(add);
    buttons->addWidget(reset);
    editLayout->addLayout(buttons);
    layout->addWidget(editGroup, 2);

    list_ = MakeDataList(model_.list, this, layout, [this] { Refresh(); });
    // The edit group sits at index 0 with stretch 2, and the data group added by MakeDataList sits
    // at index 1 with stretch 3, which splits the width 2:3.
    layout->setStretch(1, 3);

    // A single click on any cell of a row opens the editor of that row's value cell in column 1.
    connect(edits_, &QTableWidget::cellClicked, this, [this](int row) {
        if (QTableWidgetItem* item = edits_->item(row, 1))
            edits_->editItem(item);
    });
    connect(edits_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // filling_ stops Refresh's own rebuild from writing back. Only edits to the value column,
        // on rows within the size of editValues, are stored.
        if (!filling_ && item->column() == 1 && item->row() < model_.editValues.size())
            model_.editValues[item->row()] = item->text();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        // An editor that is still open is committed first, so its text reaches editValues before
        // Add runs.
        CommitOpenEditor(edits_);
        model_.Add();
        Refresh();
    });
    connect(reset, &QPushButton::clicked, this, [this] {
        model_.Reset();
        Refresh();
    });
    Refresh();
}

void CDataFormPage::Refresh() {
    // filling_ stays raised for the whole rebuild, so that itemChanged signals emitted while
    // rebuilding are ignored.
    filling_ = true;
    const QStringList& names = model_.list.Names();
    edits_->setRowCount(int(names.size()));
    for (int r = 0; r < edits_->rowCount(); ++r) {
        edits_->setItem(r, 0, ReadOnlyItem(names[r]));
        // A missing edit value shows as empty. The value item keeps its default flags, so it stays
        // editable, unlike the name column.
        edits_->setItem(r, 1, new QTableWidgetItem(model_.editValues.value(r)));
    }
    // The form page's data columns are 80 pixels wide, and the file page's are 60.
    FillDataList(list_, model_.list, 80);
    filling_ = false;
}

CDataFilePage::CDataFilePage(DataFilePageModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("15014"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QVBoxLayout;
    auto* sheetGroup = new QGroupBox(QStringLiteral("Sheet列表"), this);
    auto* sheetLayout = new QVBoxLayout(sheetGroup);
    sheets_ = MakeReportList(QStringLiteral("15036"), sheetGroup);
    sheets_->setColumnCount(1);
    sheets_->setHorizontalHeaderLabels({QStringLiteral("Sheet名称")});
    sheets_->horizontalHeader()->setStretchLastSection(true);
    sheetLayout->addWidget(sheets_);
    left->addWidget(sheetGroup);
    auto* import = MakeButton(QStringLiteral("15034"), QStringLiteral("从Excel导入"), this);
    auto* form = MakeButton(QStringLiteral("15035"), QStringLiteral("生成Excel模板"), this);
    left->addWidget(import);
    left->addWidget(form);
    layout->addLayout(left, 1);

    list_ = MakeDataList(model_.list, this, layout, [this] { Refresh(); });
    // The left column has stretch 1 and the data list has stretch 3.
    layout->setStretch(1, 3);

    connect(import, &QPushButton::clicked, this, [this] {
        model_.Import();
        Refresh();
    });
    // Writing the template changes no shown data, so no refresh follows.
    connect(form, &QPushButton::clicked, this, [this] { model_.WriteTemplate(); });
    connect(sheets_, &QTableWidget::cellClicked, this, [this](int row) {
        // A sheet click reloads only the data list; the sheet list itself is not rebuilt.
        model_.ClickSheet(row);
        FillDataList(list_, model_.list, 60);
    });
    Refresh();
}

void CDataFilePage::Refresh() {
    sheets_->setRowCount(int(model_.sheets.size()));
    for (int r = 0; r < sheets_->rowCount(); ++r)
        sheets_->setItem(r, 0, ReadOnlyItem(model_.sheets[size_t(r)].name));
    FillDataList(list_, model_.list, 60);
}

CDataDlg::CDataDlg(const QStringList& fieldNames, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("13448"));
    setWindowTitle(QStringLiteral("打印数据设置"));
    resize(690, 450);
    // Both models get the same field names, which become the data-list column headings on both
    // pages.
    formModel.SetFieldNames(fieldNames);
    fileModel.SetFieldNames(fieldNames);

    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("14019"));
    // Both pages hold references to this dialog's models, which are members that live as long as
    // the dialog.
    tabs_->addTab(new CDataFormPage(formModel, tabs_), QStringLiteral("手动录入"));
    tabs_->addTab(new CDataFilePage(fileModel, tabs_), QStringLiteral("文件导入"));
    layout->addWidget(tabs_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = MakeButton(QStringLiteral("1"), QStringLiteral("确定"), this);
    auto* cancel = MakeButton(QStringLiteral("2"), QStringLiteral("取消"), this);
    // OK is the default button, so Enter accepts the dialog.
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDataDlg::accept() {
    // Index 1 is the file page; any other index takes the form page's rows.
    resultText =
        tabs_->currentIndex() == 1 ? fileModel.list.GetRowsJson() : formModel.list.GetRowsJson();
    QDialog::accept();
}

} // namespace vantrix
