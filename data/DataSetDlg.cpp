/*
 * Manages the data-set files of a folder. DataSetManagerModel holds the listed entries, the
 * selected index and the view choice, and does each command's checks and prompts. CDataSetDlg
 * forwards each click to the model and then redraws its rows with ShowRows. The editor and preview
 * dialogs open through a DataSetDialogRunner; a caller may pass one in, and otherwise the dialog
 * makes its own that runs the real dialogs. The report tree and the icon list share one item model
 * and one selection model, stacked so that only one shows at a time.
 */
#include "data/DataSetDlg.h"

#include "canvas/UserPrompt.h"
#include "data/DataListIcon.h"
#include "data/DataSetEditor.h"
#include "data/DataSetPreview.h"
#include "model/DataFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace vantrix {

DataSetManagerModel::DataSetManagerModel(const QString& dataSourceFolder,
                                         const QString& dataSetFolder)
    : dataSourceFolder_(dataSourceFolder), dataSetFolder_(dataSetFolder) {}

// An unknown id changes nothing. Only the two known ids set the view, the button text and
// viewButtonId.
void DataSetManagerModel::OnViewMenu(int id) {
    if (id == kIconView) {
        iconView = true;
        viewButtonText = QStringLiteral("图标");
    } else if (id == kReportView) {
        iconView = false;
        viewButtonText = QStringLiteral("列表");
    } else {
        return;
    }
    viewButtonId = id;
}

// The main part of the button shows the icon view but leaves the button text and viewButtonId as
// they were.
void DataSetManagerModel::OnViewButton() {
    iconView = true;
}

// The selection is cleared because indices into the new list need not match the old ones.
void DataSetManagerModel::RefreshList() {
    rows_ = ListDataSets(dataSetFolder_);
    selection = -1;
}

const DataSetEntry* DataSetManagerModel::Selected() const {
    if (selection < 0 || size_t(selection) >= rows_.size())
        return nullptr;
    return &rows_[size_t(selection)];
}

// The caller passes the current selection, already checked by Selected(). Only the list entry
// goes; no file is touched.
void DataSetManagerModel::AskRemoveMissing(int index) {
    if (Prompt().AskYesNo(QStringLiteral("选中的数据集不存在，是否从列表中移除此项？"))) {
        rows_.erase(rows_.begin() + index);
        selection = -1;
    }
}

QStringList DataSetManagerModel::Names() const {
    QStringList names;
    for (const DataSetEntry& row : rows_)
        names << row.name;
    return names;
}

void DataSetManagerModel::OnAdd(DataSetDialogRunner& runner) {
    // An empty path and name ask the editor for a new data set. The list is read again only when
    // the editor was accepted.
    if (runner.RunEditor({dataSourceFolder_, dataSetFolder_, QString(), QString(), Names()}))
        RefreshList();
}

void DataSetManagerModel::OnEdit(DataSetDialogRunner& runner) {
    const DataSetEntry* row = Selected();
    if (!row)
        return;
    const QFileInfo file(row->filePath);
    // A missing file, or a directory at that path, can only be dropped from the list, not edited.
    if (!file.exists() || file.isDir()) {
        AskRemoveMissing(selection);
        return;
    }
    if (runner.RunEditor({dataSourceFolder_, dataSetFolder_, row->filePath, row->name, Names()}))
        RefreshList();
}

void DataSetManagerModel::OnDelete() {
    const DataSetEntry* row = Selected();
    if (!row) {
        Prompt().Message(QStringLiteral("请选中一个数据集！"));
        return;
    }
    // The index is kept because `row` points into rows_, and the erase below needs a position.
    const int index = selection;
    if (!Prompt().AskYesNo(QStringLiteral("您确定要删除数据集【%1】？").arg(row->name)))
        return;
    const QFileInfo file(row->filePath);
    // A dangling symbolic link does not exist but is still a link, so it is removed too. An entry
    // with no file at all just leaves the list.
    if ((file.exists() || file.isSymLink()) && !QFile::remove(row->filePath)) {
        Prompt().Message(QStringLiteral("删除失败！"));
        return;
    }
    rows_.erase(rows_.begin() + index);
    selection = -1;
}

void DataSetManagerModel::OnPreview(DataSetDialogRunner& runner) {
    const DataSetEntry* row = Selected();
    if (!row) {
        Prompt().Message(QStringLiteral("请选择一个数据集！"));
        return;
    }
    if (!QFileInfo::exists(row->filePath)) {
        AskRemoveMissing(selection);
        return;
    }
    DataSetContent content;
    switch (ReadDataSetFile(row->filePath, content)) {
    case DataSetRead::Unreadable:
        Prompt().Message(QStringLiteral("数据集信息读取出错！"));
        return;
    // A file that is not a data set goes on as default content, so the HasTexts check below gives
    // the format message.
    case DataSetRead::NotDataSet:
        content = DataSetContent{};
        break;
    case DataSetRead::Ok:
        break;
    }
    if (!content.HasTexts()) {
        Prompt().Message(QStringLiteral("数据集配置格式不正确！"));
        return;
    }
    // dataSource and sql are dereferenced only after HasTexts passed.
    if (!DataSourceExists(*content.dataSource)) {
        Prompt().Message(QStringLiteral("当前数据集所绑定的数据源不存在！"));
        return;
    }
    if (content.sql->isEmpty()) {
        Prompt().Message(QStringLiteral("当前数据集的SQL不正确！"));
        return;
    }
    // The preview gets the data-source name behind "File Name=", not a full ODBC string.
    runner.RunPreview(QStringLiteral("File Name=") + *content.dataSource, *content.sql);
}

namespace {

// Opens the real modal editor and preview, parented to the given widget. The editor counts as
// saved only when it ends Accepted.
class DialogDataSetRunner : public DataSetDialogRunner {
public:
    explicit DialogDataSetRunner(QWidget* parent) : parent_(parent) {}
    bool RunEditor(const DataSetEditorRequest& request) override {
        CDataSetEditorDlg editor(request, parent_);
        return editor.exec() == QDialog::Accepted;
    }
    void RunPreview(const QString& connectionString, const QString& sql) override {
        CDataSetPreviewDlg preview(connectionString, sql, parent_);
        preview.exec();
    }

private:
    QWidget* parent_;
};

} // namespace

std::unique_ptr<DataSetDialogRunner> MakeDialogDataSetRunner(QWidget* parent) {
    return std::make_unique<DialogDataSetRunner>(parent);
}

CDataSetDlg::CDataSetDlg(QWidget* parent, DataSetDialogRunner* runner)
    : QDialog(parent),
      model_(std::make_unique<DataSetManagerModel>(GetDataSourceDir(), GetDataSetDir())),
      items_(new QStandardItemModel(this)), views_(new QStackedWidget(this)),
      report_(new QTreeView(this)), icons_(new QListView(this)),
      viewButton_(new QToolButton(this)) {
    // The dialog owns the runner it makes; a runner passed in is only borrowed and must outlive
    // the dialog.
    if (!runner) {
        ownRunner_ = MakeDialogDataSetRunner(this);
        runner = ownRunner_.get();
    }
    runner_ = runner;

    setObjectName(QStringLiteral("15020"));
    setWindowTitle(QStringLiteral("数据集配置"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    const struct {
        const char* id;
        const char* text;
        void (CDataSetDlg::*command)();
    } commands[] = {
        {"15072", "刷新", &CDataSetDlg::Refresh}, {"15073", "添加", &CDataSetDlg::Add},
        {"15074", "修改", &CDataSetDlg::Edit},    {"15075", "删除", &CDataSetDlg::Delete},
        {"15076", "预览", &CDataSetDlg::Preview},
    };
    for (const auto& c : commands) {
        auto* button = new QPushButton(QString::fromUtf8(c.text), this);
        button->setObjectName(QString::fromLatin1(c.id));
        // Refresh is the default button, so Enter refreshes the list.
        button->setDefault(c.command == &CDataSetDlg::Refresh);
        const auto command = c.command;
        // The member pointer is copied into the lambda because `c` goes out of scope after the
        // loop.
        connect(button, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);

    auto* menu = new QMenu(QStringLiteral("查看"), viewButton_);
    QAction* iconsAction = menu->addAction(QStringLiteral("图标"));
    iconsAction->setObjectName(QStringLiteral("20000"));
    QAction* reportAction = menu->addAction(QStringLiteral("列表"));
    reportAction->setObjectName(QStringLiteral("20001"));
    connect(iconsAction, &QAction::triggered, this,
            [this] { ChooseView(DataSetManagerModel::kIconView); });
    connect(reportAction, &QAction::triggered, this,
            [this] { ChooseView(DataSetManagerModel::kReportView); });
    viewButton_->setObjectName(QStringLiteral("15091"));
    viewButton_->setMenu(menu);
    viewButton_->setPopupMode(QToolButton::MenuButtonPopup);
    viewButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    viewButton_->setMinimumWidth(72);
    connect(viewButton_, &QToolButton::clicked, this, [this] {
        model_->OnViewButton();
        ShowView();
    });
    buttons->addWidget(viewButton_);
    layout->addLayout(buttons);

    // Hidden like the template's OK and Cancel; Escape still ends the dialog.
    for (const auto& [id, text] : {std::pair{"1", "确定"}, std::pair{"2", "取消"}}) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        button->setObjectName(QString::fromLatin1(id));
        // Without autoDefault the hidden buttons never take Enter away from Refresh.
        button->setAutoDefault(false);
        button->hide();
        connect(button, &QPushButton::clicked, this,
                QString::fromLatin1(id) == QStringLiteral("1") ? &QDialog::accept
                                                               : &QDialog::reject);
    }

    items_->setHorizontalHeaderLabels(
        {QStringLiteral("数据集名称"), QStringLiteral("关联数据源"), QStringLiteral("SQL")});
    report_->setObjectName(QStringLiteral("15045"));
    report_->setModel(items_);
    report_->setRootIsDecorated(false);
    report_->setItemsExpandable(false);
    report_->setUniformRowHeights(true);
    report_->setAllColumnsShowFocus(true);
    report_->setSelectionBehavior(QAbstractItemView::SelectRows);
    report_->setSelectionMode(QAbstractItemView::SingleSelection);
    report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    report_->setIconSize(QSize(16, 16));
    report_->setColumnWidth(0, 100);
    report_->setColumnWidth(1, 100);
    report_->setColumnWidth(2, 480);
    report_->setStyleSheet(QStringLiteral("QTreeView::item { border-right: 1px solid #d8d8d8; "
                                          "border-bottom: 1px solid #d8d8d8; }"));
    icons_->setObjectName(QStringLiteral("15045.icons"));
    icons_->setModel(items_);
    icons_->setModelColumn(0);
    icons_->setViewMode(QListView::IconMode);
    icons_->setIconSize(QSize(32, 32));
    icons_->setGridSize(QSize(100, 64));
    icons_->setResizeMode(QListView::Adjust);
    icons_->setMovement(QListView::Static);
    icons_->setWordWrap(true);
    // The shared selection model keeps both views on the same row, and the one currentRowChanged
    // connection below serves both.
    icons_->setSelectionModel(report_->selectionModel());
    icons_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(report_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SelectionChanged(current.row()); });
    views_->addWidget(report_);
    views_->addWidget(icons_);
    layout->addWidget(views_, 1);
    resize(714, 394);
    OnInitDialog();
}

CDataSetDlg::~CDataSetDlg() = default;

void CDataSetDlg::OnInitDialog() {
    model_->RefreshList();
    ShowRows();
    ShowView();
}

// The row is -1 when no row is current.
void CDataSetDlg::SelectionChanged(int row) {
    model_->selection = row;
}

void CDataSetDlg::ShowRows() {
    // The icon is drawn once and reused for every row and every later refresh.
    static const QIcon icon = DataListIcon();
    const int selection = model_->selection;
    // Signals are blocked while the items are rebuilt, so clearing them does not reach
    // SelectionChanged. The selection saved above is then put back and, when still in range,
    // selected again; after OnDelete it is -1, so nothing is selected.
    const QSignalBlocker block(report_->selectionModel());
    items_->removeRows(0, items_->rowCount());
    for (const DataSetEntry& row : model_->Rows()) {
        QList<QStandardItem*> cells{new QStandardItem(icon, row.name),
                                    new QStandardItem(row.dataSourceName),
                                    new QStandardItem(row.sql)};
        items_->appendRow(cells);
    }
    model_->selection = selection;
    // An out-of-range index stays in the model, where Selected() treats it as no selection.
    if (selection >= 0 && selection < items_->rowCount()) {
        const QModelIndex index = items_->index(selection, 0);
        report_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
    }
}

void CDataSetDlg::ShowView() {
    // The cast gives both branches of the conditional one pointer type.
    views_->setCurrentWidget(model_->iconView ? static_cast<QWidget*>(icons_) : report_);
    viewButton_->setText(model_->viewButtonText);
}

void CDataSetDlg::Refresh() {
    model_->RefreshList();
    ShowRows();
}

void CDataSetDlg::Add() {
    model_->OnAdd(*runner_);
    ShowRows();
}

void CDataSetDlg::Edit() {
    model_->OnEdit(*runner_);
    ShowRows();
}

void CDataSetDlg::Delete() {
    model_->OnDelete();
    ShowRows();
}

// Preview can drop a missing entry from the list, so the rows are redrawn here as after the other
// commands.
void CDataSetDlg::Preview() {
    model_->OnPreview(*runner_);
    ShowRows();
}

void CDataSetDlg::ChooseView(int id) {
    model_->OnViewMenu(id);
    ShowView();
}

} // namespace vantrix
