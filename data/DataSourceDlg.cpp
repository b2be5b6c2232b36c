/*
 * Lists, adds, edits, deletes and tests the .udl data source files of one folder. DataSourceModel
 * keeps the rows read from the folder and a selected index that the table's current cell updates.
 * Each command checks the selection through Selected, talks to the user through Prompt and the
 * injected prompters, and then changes the files and rows. CDataSourceDlg wires five buttons to
 * these commands and redraws the table after each one, so the model stays the one source of the
 * rows. The two prompter classes here open the real connection and name dialogs when the caller
 * passes none.
 */
#include "data/DataSourceDlg.h"

#include "canvas/UserPrompt.h"
#include "data/ConnectionDialog.h"
#include "data/DataLinkFile.h"
#include "data/DbWaitLine.h"
#include "data/NameEntry.h"
#include "data/db/Database.h"
#include "model/DataFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vantrix {

DataSourceModel::DataSourceModel(const QString& folder) : folder_(folder) {}

// The rows and selection are reset even when the folder is missing, so a folder deleted from
// outside shows an empty list.
void DataSourceModel::Refresh() {
    rows_.clear();
    selection = -1;
    const QFileInfo info(folder_);
    if (!info.exists() || !info.isDir())
        return;
    const QDir dir(folder_);
    // The pattern matches without letter case, as on Windows.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.udl")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        DataSourceRow row;
        // Drops the four characters of ".udl" in whatever letter case matched.
        row.name = file.fileName().chopped(4);
        row.filePath = file.filePath();
        // A row is listed whether or not its text reads.
        ReadDataLinkText(row.filePath, row.connectionString);
        rows_.push_back(row);
    }
}

// Also covers -1, the value after a refresh or removal, and asks the user to pick a row before
// returning null.
const DataSourceRow* DataSourceModel::Selected() {
    if (selection < 0 || size_t(selection) >= rows_.size()) {
        Prompt().Message(QStringLiteral("请选择一个数据源！"));
        return nullptr;
    }
    return &rows_[size_t(selection)];
}

// The index must be valid. A selection past the new end goes back to -1: with three rows and
// selection 2, removing row 2 leaves two rows and no selection.
void DataSourceModel::RemoveRow(int index) {
    rows_.erase(rows_.begin() + index);
    if (selection >= int(rows_.size()))
        selection = -1;
}

void DataSourceModel::OnNew(ConnectionPrompter& connections, NamePrompter& names) {
    const std::optional<QString> prompted = connections.PromptNew();
    if (!prompted)
        return;
    // Surrounding whitespace is trimmed, and a blank string ends the command as if it were
    // cancelled.
    const QString connectionString = prompted->trimmed();
    if (connectionString.isEmpty())
        return;
    // Maps each name in use to its row for the name dialog; a repeated name keeps the last row's
    // index.
    QMap<QString, int> taken;
    for (size_t i = 0; i < rows_.size(); ++i)
        taken.insert(rows_[i].name, int(i));
    const std::optional<QString> name = names.AskName(taken);
    if (!name)
        return;
    // The folder is made only once a name has been chosen, so a cancel leaves the disk unchanged.
    if (!EnsureFolder(folder_)) {
        Prompt().Message(QStringLiteral("保存失败：创建数据源目录失败！"));
        return;
    }
    QString path;
    // A name that ChildPath refuses gets the same message as a failed write.
    if (!ChildPath(folder_, *name + QStringLiteral(".udl"), path) ||
        !WriteDataLinkFile(path, connectionString)) {
        Prompt().Message(QStringLiteral("保存失败：写入数据源配置文件出错。"));
        return;
    }
    // Appended at the end, out of name order until the next Refresh; the selection does not move.
    rows_.push_back({*name, connectionString, path});
}

void DataSourceModel::OnEdit(ConnectionPrompter& connections) {
    const DataSourceRow* row = Selected();
    if (!row)
        return;
    // Kept because RemoveRow takes an index, not the row pointer.
    const int index = selection;
    const QString path = row->filePath;
    // isFile is false both for a missing path and for a folder.
    if (!QFileInfo(path).isFile()) {
        if (Prompt().AskYesNo(QStringLiteral("选中的数据源不存在，是否从列表中移除此项？")))
            RemoveRow(index);
        return;
    }
    QString text;
    // A failed read only warns; the edit dialog still opens with whatever text was read.
    if (!ReadDataLinkText(path, text, DataLinkReading::Lines))
        Prompt().Message(QStringLiteral("读取数据源配置文件出错。"));
    if (!connections.PromptEdit(text))
        return;
    if (!WriteDataLinkFile(path, text.trimmed()))
        Prompt().Message(QStringLiteral("保存失败：写入数据源配置文件出错。"));
}

void DataSourceModel::OnDelete() {
    const DataSourceRow* row = Selected();
    if (!row)
        return;
    const int index = selection;
    if (!Prompt().AskYesNo(QStringLiteral("您确定删除数据源[%1]？").arg(row->name)))
        return;
    const QFileInfo file(row->filePath);
    // exists() follows links, so a dangling link reads as missing; isSymLink makes it get removed
    // too.
    if (file.exists() || file.isSymLink()) {
        // On failure the row stays listed and the selection keeps pointing at it.
        if (!QFile::remove(row->filePath)) {
            Prompt().Message(QStringLiteral("删除数据源文件失败！"));
            return;
        }
    }
    RemoveRow(index);
}

void DataSourceModel::OnTestConnection() {
    const DataSourceRow* row = Selected();
    if (!row)
        return;
    const QString path = row->filePath;
    if (!QFileInfo(path).isFile()) {
        if (Prompt().AskYesNo(QStringLiteral("选中的数据源不存在，是否从列表中移除此项？")))
            RemoveRow(selection);
    }
    QString failure;
    // The test's connection string is "File Name=" plus the path, the 10-character prefix that
    // SaveDataSetFile strips off. An empty failure text gives no message.
    if (TestDatabaseLogin(runner, QStringLiteral("File Name=") + path, failure))
        Prompt().Message(QStringLiteral("连接成功！"));
    else if (!failure.isEmpty())
        Prompt().Message(failure, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
}

namespace {

// The rows' 16 x 16 picture: a small database drum.
QIcon DataSourceIcon() {
    // The pixmap starts transparent, so only the drawn parts show on the row.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 80, 140), 1));
    p.setBrush(QColor(110, 160, 220));
    p.drawRect(QRectF(2.5, 4, 11, 9));
    p.drawEllipse(QRectF(2.5, 11, 11, 4));
    p.setBrush(QColor(170, 205, 245));
    p.drawEllipse(QRectF(2.5, 1.5, 11, 4.5));
    return QIcon(pixmap);
}

class DialogConnectionPrompter : public ConnectionPrompter {
public:
    explicit DialogConnectionPrompter(QWidget* parent) : parent_(parent) {}
    // The string comes back untrimmed; OnNew trims it.
    std::optional<QString> PromptNew() override {
        ConnectionDialog dialog(parent_);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Model().connectionString;
    }
    bool PromptEdit(QString& connectionString) override {
        ConnectionDialog dialog(parent_);
        // The dialog starts from the current text, trimmed, and writes its result back only when
        // accepted.
        dialog.Model().connectionString = connectionString.trimmed();
        if (dialog.exec() != QDialog::Accepted)
            return false;
        connectionString = dialog.Model().connectionString;
        return true;
    }

private:
    QWidget* parent_;
};

class DialogNamePrompter : public NamePrompter {
public:
    DialogNamePrompter(QWidget* parent, bool sectionNames)
        : parent_(parent), sectionNames_(sectionNames) {}
    // Passes the names in use on to the dialog. The section-name mode is set on both the dialog's
    // model and its edit field.
    std::optional<QString> AskName(const QMap<QString, int>& taken) override {
        CFileNameDlg dialog(parent_);
        dialog.Model().taken = taken;
        if (sectionNames_) {
            dialog.Model().sectionName = true;
            dialog.Edit()->SetSectionName(true);
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Model().name;
    }

private:
    QWidget* parent_;
    bool sectionNames_;
};

} // namespace

std::unique_ptr<ConnectionPrompter> MakeDialogConnectionPrompter(QWidget* parent) {
    return std::make_unique<DialogConnectionPrompter>(parent);
}

std::unique_ptr<NamePrompter> MakeDialogNamePrompter(QWidget* parent, bool sectionNames) {
    return std::make_unique<DialogNamePrompter>(parent, sectionNames);
}

CDataSourceDlg::CDataSourceDlg(const QString& folder, QWidget* parent,
                               ConnectionPrompter* connections, NamePrompter* names)
    : QDialog(parent), model_(folder), list_(new QTableWidget(this)) {
    // A null prompter is replaced by one this dialog owns. A prompter that is passed in is not
    // owned and must outlive the dialog.
    if (!connections) {
        ownConnections_ = MakeDialogConnectionPrompter(this);
        connections = ownConnections_.get();
    }
    if (!names) {
        ownNames_ = MakeDialogNamePrompter(this);
        names = ownNames_.get();
    }
    connections_ = connections;
    names_ = names;

    setObjectName(QStringLiteral("15036"));
    setWindowTitle(QStringLiteral("数据源配置"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    // Each button's object id, caption and command in one table, so all five are built by the loop
    // below.
    const struct {
        const char* id;
        const char* text;
        void (CDataSourceDlg::*command)();
    } commands[] = {
        {"15098", "刷新", &CDataSourceDlg::OnInitDialog},
        {"15097", "添加", &CDataSourceDlg::New},
        {"15099", "修改", &CDataSourceDlg::Edit},
        {"15100", "删除", &CDataSourceDlg::Delete},
        {"15103", "测试连接", &CDataSourceDlg::Test},
    };
    for (const auto& c : commands) {
        auto* button = new QPushButton(QString::fromUtf8(c.text), this);
        button->setObjectName(QString::fromLatin1(c.id));
        // 刷新 is the only default button, so Enter refreshes the list.
        button->setDefault(c.command == &CDataSourceDlg::OnInitDialog);
        const auto command = c.command;
        // The member pointer is copied into the lambda because c is a loop variable that does not
        // outlive the loop.
        connect(button, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    list_->setObjectName(QStringLiteral("15101"));
    list_->setColumnCount(2);
    list_->setHorizontalHeaderLabels({QStringLiteral("数据源标志"), QStringLiteral("连接字符串")});
    list_->setColumnWidth(0, 180);
    list_->setColumnWidth(1, 500);
    list_->horizontalHeader()->setStretchLastSection(true);
    list_->verticalHeader()->hide();
    list_->setShowGrid(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setIconSize(QSize(16, 16));
    // The first argument is the new row, -1 when there is no current cell; it becomes the model's
    // selection.
    connect(list_, &QTableWidget::currentCellChanged, this,
            [this](int row) { model_.selection = row; });
    layout->addWidget(list_, 1);
    // The status line: the wait of 测试连接 and its 取消.
    wait_ = new DbWaitLine(this);
    // Makes the connection test's wait show in the status line, where it can be stopped.
    model_.runner = wait_->Runner();
    layout->addWidget(wait_);
    resize(833, 454);
    // The list is filled while the dialog is built, so it is ready before exec.
    OnInitDialog();
}

CDataSourceDlg::~CDataSourceDlg() = default;

void CDataSourceDlg::reject() {
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

void CDataSourceDlg::OnInitDialog() {
    model_.Refresh();
    ShowRows();
}

void CDataSourceDlg::ShowRows() {
    // Drawn once on the first call and shared by every row after that.
    static const QIcon icon = DataSourceIcon();
    const int selection = model_.selection;
    // Signals are blocked so that clearing the rows does not fire currentCellChanged and wipe the
    // selection. The saved selection is restored afterwards.
    const QSignalBlocker block(list_);
    list_->setRowCount(0);
    const auto& rows = model_.Rows();
    list_->setRowCount(int(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        auto* name = new QTableWidgetItem(icon, rows[i].name);
        // The connection string is shown through MaskConnectionSecrets rather than as stored.
        auto* text = new QTableWidgetItem(MaskConnectionSecrets(rows[i].connectionString));
        list_->setItem(int(i), 0, name);
        list_->setItem(int(i), 1, text);
    }
    model_.selection = selection;
    if (selection >= 0 && selection < list_->rowCount())
        list_->selectRow(selection);
}

void CDataSourceDlg::New() {
    // Each command redraws the table afterwards, since the model may have added, removed or
    // deselected rows.
    model_.OnNew(*connections_, *names_);
    ShowRows();
}

void CDataSourceDlg::Edit() {
    model_.OnEdit(*connections_);
    ShowRows();
}

void CDataSourceDlg::Delete() {
    model_.OnDelete();
    ShowRows();
}

void CDataSourceDlg::Test() {
    model_.OnTestConnection();
    ShowRows();
}

} // namespace vantrix
