/*
 * Runs the condition-filter dialog of a solution file. SolutionDialogModel holds its state without
 * widgets: the data set's fields, the saved scheme names, the condition rows and the choices
 * currently made; CSolutionDlg copies widget choices into the model and redraws from it through
 * ShowSchemes, ShowRows and ShowValueControls. OnInitDialog, which exec() calls, reads the
 * solution file's binding and data set and lists the schemes. On OK the model builds the WHERE
 * clause, runs the query through runner on the wait line's task, maps the result's columns to the
 * bound names and leaves a JSON array in result.
 */
#include "data/QuerySchemeDlg.h"

#include "canvas/UserPrompt.h"
#include "data/DataListIcon.h"
#include "data/DbWaitLine.h"
#include "data/NameEntry.h"
#include "data/SetEditor.h"
#include "data/db/Database.h"
#include "model/JsonWriter.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <json/value.h>

namespace vantrix {

namespace {

// The grid's column order; CellText and SetCellText use the same positions, and kColumnCount sizes
// the grid.
enum GridColumn { kOpening, kField, kCompare, kValue, kClosing, kJoin, kColumnCount };

QString CellText(const ConditionRow& row, int column) {
    switch (column) {
    case kOpening:
        return row.prefixLeft;
    case kField:
        return row.fieldName;
    case kCompare:
        return row.compareType;
    case kValue:
        return row.fieldValue;
    case kClosing:
        return row.prefixRight;
    case kJoin:
        return row.connType;
    default:
        return {};
    }
}

// A combo with nothing chosen gives -1, which yields empty text: the "no bracket" or "no join"
// entry of the lists.
QString ListText(const QStringList& list, int index) {
    return index >= 0 && index < list.size() ? list[index] : QString();
}

} // namespace

SolutionDialogModel::SolutionDialogModel(const QString& solutionFilePath)
    : file_(solutionFilePath) {}

// Field state is cleared first, so any failure leaves no fields to choose from; binding is set
// before the data set is checked and so survives a missing data set. True only when the data set
// reads, has its texts and its data source exists.
bool SolutionDialogModel::LoadBinding() {
    fields.clear();
    fieldTypes.clear();
    field = -1;
    comparisons.clear();
    comparison = -1;
    if (!file_.Exists())
        return false;
    const SolutionBinding read = file_.ReadBinding();
    binding = read.pairs;
    // A missing data set file reads as an empty text, which is no data set: no message.
    const QFileInfo dataSetInfo(read.dataSet);
    if (read.dataSet.isEmpty() || !dataSetInfo.exists())
        return false;
    DataSetContent content;
    const DataSetRead status = ReadDataSetFile(read.dataSet, content);
    // Only an unreadable file gets a message; any other failed status returns false silently.
    if (status == DataSetRead::Unreadable) {
        Prompt().Message(QStringLiteral("数据集信息读取出错！"));
        return false;
    }
    if (status != DataSetRead::Ok || !content.HasTexts())
        return false;
    if (!DataSourceExists(*content.dataSource)) {
        Prompt().Message(QStringLiteral("注意：当前数据集所绑定的数据源不存在！"));
        return false;
    }
    connectionString = QStringLiteral("File Name=") + *content.dataSource;
    sql = *content.sql;
    // fieldTypes is keyed by name, so a repeated name keeps the last type, while fields keeps
    // every entry in order so its indexes match fieldList_.
    for (const DataSetField& f : content.fields) {
        fieldTypes[f.name] = f.type;
        fields.push_back(f);
    }
    return true;
}

// The default scheme is always index 0 of schemes; CanDeleteScheme relies on that. LoadBinding's
// result is ignored: on failure the dialog opens with an empty field list.
void SolutionDialogModel::OnInitDialog() {
    // A file that is not read (far too large, say) shows as empty: say why.
    const QString problem = file_.Problem();
    if (!problem.isEmpty())
        Prompt().Message(problem);
    LoadBinding();
    schemes = QStringList{DefaultSchemeName()};
    if (file_.Exists())
        schemes += file_.SchemeNames();
    currentScheme.clear();
    rows.clear();
}

void SolutionDialogModel::OnFieldChanged(int index) {
    // An index out of range, such as -1 from a cleared combo, clears the field and its
    // comparisons.
    field = index >= 0 && index < int(fields.size()) ? index : -1;
    comparisons.clear();
    comparison = -1;
    if (field >= 0)
        comparisons = ComparisonsForType(fields[size_t(field)].type);
}

void SolutionDialogModel::OnCompareChanged(int index) {
    comparison = index >= 0 && index < comparisons.size() ? index : -1;
    if (comparison < 0)
        return;
    // A new comparison clears the value of its own mode: the null tests clear and disable the
    // plain value, the set tests clear only the set value, the rest clear the plain value.
    const QString& compare = comparisons[comparison];
    if (IsNullComparison(compare)) {
        value.clear();
        valueMode = ValueMode::Disabled;
    } else if (IsSetComparison(compare)) {
        setValue.clear();
        valueMode = ValueMode::Set;
    } else {
        value.clear();
        valueMode = ValueMode::Plain;
    }
}

// Checks field, then comparison, then value, and shows the message of the first one missing. A
// null test stores an empty value; brackets and join go through ListText, so an unchosen list adds
// empty text. The row's type is the field's type.
bool SolutionDialogModel::OnAddCondition() {
    if (field < 0 || field >= int(fields.size())) {
        Prompt().Message(QStringLiteral("请选择查询项目！"));
        return false;
    }
    if (comparison < 0 || comparison >= comparisons.size()) {
        Prompt().Message(QStringLiteral("请选择比较关系！"));
        return false;
    }
    const QString compare = comparisons[comparison];
    QString rowValue;
    if (IsSetComparison(compare)) {
        if (setValue.isEmpty()) {
            Prompt().Message(QStringLiteral("请设置比较值！"));
            return false;
        }
        rowValue = setValue;
    } else if (!IsNullComparison(compare)) {
        if (value.isEmpty()) {
            Prompt().Message(QStringLiteral("请输入比较值！"));
            return false;
        }
        rowValue = value;
    }
    const DataSetField& f = fields[size_t(field)];
    rows.push_back({ListText(OpeningBrackets(), openingBracket), f.name, compare, rowValue,
                    ListText(ClosingBrackets(), closingBracket), ListText(JoinTexts(), join),
                    f.type});
    return true;
}

void SolutionDialogModel::OnRemoveConditions(QList<int> selected) {
    // Highest first and without repeats, so each erase leaves the remaining indexes valid: {1, 3,
    // 1} becomes {3, 1}. Indexes out of range are skipped.
    std::sort(selected.begin(), selected.end(), std::greater<int>());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    for (int row : selected)
        if (row >= 0 && row < int(rows.size()))
            rows.erase(rows.begin() + row);
}

void SolutionDialogModel::OnClearConditions() {
    rows.clear();
}

// Rows are cleared first. The default scheme, a missing file or a click outside the items (-1,
// which also clears currentScheme) leave no rows.
void SolutionDialogModel::OnSchemeClick(int index) {
    rows.clear();
    if (index < 0 || index >= schemes.size()) {
        currentScheme.clear();
        return;
    }
    currentScheme = schemes[index];
    if (currentScheme != DefaultSchemeName() && file_.Exists())
        rows = file_.ReadScheme(currentScheme);
}

bool SolutionDialogModel::SaveScheme(const QString& name) {
    switch (file_.SaveScheme(name, rows)) {
    case SolutionFile::Save::Ok:
        return true;
    case SolutionFile::Save::TooLong:
        Prompt().Message(SchemeValueTooLongMessage());
        return false;
    case SolutionFile::Save::Failed:
        Prompt().Message(QStringLiteral("操作失败：写入数据出错！"));
        return false;
    }
    return false;
}

// A current named scheme is overwritten without asking; with none, or with the default, a name is
// asked for. On success the new name is appended, but currentScheme stays as it was, so the next
// save asks again.
void SolutionDialogModel::OnSaveScheme(NamePrompter& names) {
    if (!currentScheme.isEmpty() && currentScheme != DefaultSchemeName()) {
        SaveScheme(currentScheme);
        return;
    }
    QMap<QString, int> taken;
    // The default name and every listed scheme count as taken.
    taken.insert(DefaultSchemeName(), 0);
    for (const QString& scheme : schemes)
        taken.insert(scheme, 0);
    const std::optional<QString> asked = names.AskName(taken);
    if (!asked)
        return;
    // The name as the ini file stores it: one that matches another section once trimmed, or
    // in another case, would write into that section.
    const QString name = StoredSectionName(*asked);
    if (name.isEmpty())
        return;
    // Stored names compare without case, so " Foo " is refused when "foo" exists.
    if (SectionNameTaken(name, taken)) {
        Prompt().Message(QStringLiteral("名称已存在！"));
        return;
    }
    if (SaveScheme(name))
        schemes.append(name);
}

// Index 0 and the default name can never be deleted.
bool SolutionDialogModel::CanDeleteScheme(int index) const {
    return index > 0 && index < schemes.size() && schemes[index] != DefaultSchemeName();
}

void SolutionDialogModel::OnDeleteScheme(int index) {
    if (!CanDeleteScheme(index))
        return;
    const QString name = schemes[index];
    if (!Prompt().AskYesNo(QStringLiteral("您确定要删除方案【%1】？").arg(name)))
        return;
    // The name leaves the list only after the file has dropped the section.
    if (!file_.DeleteScheme(name)) {
        Prompt().Message(QStringLiteral("删除失败！"));
        return;
    }
    schemes.removeAt(index);
}

// Reached from in-place grid edits; a row out of range is ignored.
void SolutionDialogModel::SetCellText(int row, int column, const QString& text) {
    if (row < 0 || row >= int(rows.size()))
        return;
    ConditionRow& r = rows[size_t(row)];
    switch (column) {
    case kOpening:
        r.prefixLeft = text;
        break;
    case kField:
        r.fieldName = text;
        break;
    case kCompare:
        r.compareType = text;
        break;
    case kValue:
        r.fieldValue = text;
        break;
    case kClosing:
        r.prefixRight = text;
        break;
    case kJoin:
        r.connType = text;
        break;
    default:
        break;
    }
}

// The clause is built twice: here with a double quote, so bad rows fail before any connection and
// wait, and again in the task with the driver's own quote.
bool SolutionDialogModel::OnOK() {
    result.reset();
    // The conditions are checked before anything connects.
    WhereClause where;
    WhereStatus status = BuildWhereClause(rows, fieldTypes, QStringLiteral("\""), where);
    if (status != WhereStatus::Ok) {
        Prompt().Message(WhereStatusMessage(status));
        return false;
    }
    auto fail = [](const QString& error) {
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return false;
    };
    // Filled on the task's thread; shared, since the task may outlive this dialog.
    struct Query {
        QString openError;
        WhereStatus whereStatus = WhereStatus::Ok;
        QString queryError;
        QString readError;
        QStringList columns;
        std::vector<QStringList> rows; // every column's text
    };
    // Shared and captured by value, so the task writes to memory that stays valid even if the
    // dialog is gone.
    auto query = std::make_shared<Query>();
    // The task works on copies of the connection string, rows, field types and SQL, so edits made
    // while it runs do not reach it; the table number is taken once, when the task is made.
    const DbWaitEnd end =
        runner(QStringLiteral("正在查询数据..."),
               [query, connectionString = connectionString, rows = rows, fieldTypes = fieldTypes,
                sql = sql, time = clock()](Connection& connection) {
                   if (!connection.Open(connectionString)) {
                       query->openError = connection.Error();
                       return;
                   }
                   WhereClause where;
                   query->whereStatus =
                       BuildWhereClause(rows, fieldTypes, connection.IdentifierQuote(), where);
                   if (query->whereStatus != WhereStatus::Ok)
                       return;
                   std::unique_ptr<Recordset> records =
                       connection.Execute(SchemeQueryText(sql, time, where.sql), where.parameters);
                   if (!records) {
                       query->queryError = connection.Error();
                       return;
                   }
                   for (const ColumnInfo& column : records->Columns())
                       query->columns << column.name;
                   while (records->Next()) {
                       QStringList row;
                       // Each row keeps one text per column, in column order, so rowMap's indexes
                       // address it.
                       for (int i = 0; i < query->columns.size(); ++i) {
                           QString cell;
                           FormatVariantText(records->Value(i), cell);
                           row << cell;
                       }
                       query->rows.push_back(row);
                   }
                   // Taken after the loop, so rows read before an error are still there for the
                   // checks below.
                   query->readError = records->Error();
               });
    // A wait that did not finish with an empty failure text returns false without a message.
    if (QString failure; !DbWaitFinished(end, QStringLiteral("查询失败："), failure))
        return failure.isEmpty() ? false : fail(failure);
    if (!query->openError.isEmpty())
        return fail(DatabaseErrorText(QStringLiteral("连接数据库失败："), query->openError));
    if (query->whereStatus != WhereStatus::Ok)
        return fail(WhereStatusMessage(query->whereStatus));
    if (!query->queryError.isEmpty())
        return fail(DatabaseErrorText(QStringLiteral("查询失败："), query->queryError));

    QMap<QString, int> columns; // a repeated name keeps its last index
    for (int i = 0; i < query->columns.size(); ++i)
        columns[query->columns[i]] = i;
    // Maps each binding key to the index of its bound column in the result. Example: binding
    // {"Title": "name"} and columns [id, name] give {"Title": 1}; bound names the result lacks are
    // left out.
    QMap<QString, int> rowMap;
    for (auto it = binding.cbegin(); it != binding.cend(); ++it)
        if (columns.contains(it.value()))
            rowMap[it.key()] = columns[it.value()];
    // If the user goes on with no mapping, every row is skipped below and the result is an empty
    // array.
    if (rowMap.isEmpty() &&
        !Prompt().AskYesNo(QStringLiteral("标签与绑定的数据源映射关系异常，是否继续？")))
        return false;

    const QString readFailure =
        DatabaseErrorText(QStringLiteral("读取数据失败："), query->readError);
    // No rows: a read error is reported as such, otherwise "no data" is shown; both return false.
    if (query->rows.empty()) {
        if (!query->readError.isEmpty())
            return fail(readFailure);
        Prompt().Message(QStringLiteral("查询不到相关数据！"));
        return false;
    }
    Json::Value array(Json::arrayValue);
    for (const QStringList& row : query->rows) {
        if (rowMap.isEmpty())
            continue;
        Json::Value object(Json::objectValue);
        for (auto it = rowMap.cbegin(); it != rowMap.cend(); ++it)
            object[it.key().toStdString()] = row[it.value()].toStdString();
        array.append(object);
    }
    // A read error after some rows also fails and drops the array.
    if (!query->readError.isEmpty())
        return fail(readFailure);
    // result is set only here; it was reset at the start, so every failure leaves it empty.
    result = QByteArray::fromStdString(WriteStyledJson(array));
    return true;
}

namespace {

QComboBox* MakeList(QWidget* parent, const char* id, const QStringList& items = {}) {
    auto* list = new QComboBox(parent);
    list->setObjectName(QLatin1String(id));
    list->addItems(items);
    // Nothing is chosen until the user picks, which ListText turns into empty text.
    list->setCurrentIndex(-1);
    return list;
}

} // namespace

CSolutionDlg::CSolutionDlg(const QString& solutionFilePath, QWidget* parent, NamePrompter* names)
    : QDialog(parent), model_(solutionFilePath) {
    // Without a prompter from the caller the dialog makes its own and keeps it in ownNames_ for
    // its lifetime, so names_ is never null after this.
    if (!names) {
        ownNames_ = MakeDialogNamePrompter(this, true);
        names = ownNames_.get();
    }
    names_ = names;
    setObjectName(QStringLiteral("15031"));
    setWindowTitle(QStringLiteral("条件过滤"));

    auto* schemeGroup = new QGroupBox(QStringLiteral("查询方案"), this);
    schemeList_ = new QListWidget(schemeGroup);
    schemeList_->setObjectName(QStringLiteral("15087"));
    schemeList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Left-button releases on the viewport load a scheme in eventFilter, so clicking the row
    // already selected reloads it, which currentRowChanged would not do.
    schemeList_->viewport()->installEventFilter(this);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), schemeGroup);
    saveButton->setObjectName(QStringLiteral("15089"));
    deleteButton_ = new QPushButton(QStringLiteral("删除"), schemeGroup);
    deleteButton_->setObjectName(QStringLiteral("15090"));
    viewButton_ = new QToolButton(schemeGroup);
    viewButton_->setObjectName(QStringLiteral("15092"));
    viewButton_->setText(QStringLiteral("图标"));
    viewButton_->setPopupMode(QToolButton::InstantPopup);
    viewButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* viewMenu = new QMenu(viewButton_);
    viewMenu->setObjectName(QStringLiteral("15038"));
    QAction* iconAction = viewMenu->addAction(QStringLiteral("图标"));
    iconAction->setObjectName(QStringLiteral("20000"));
    QAction* listAction = viewMenu->addAction(QStringLiteral("列表"));
    listAction->setObjectName(QStringLiteral("20001"));
    viewButton_->setMenu(viewMenu);
    connect(iconAction, &QAction::triggered, this, [this] { OnViewMenu(20000); });
    connect(listAction, &QAction::triggered, this, [this] { OnViewMenu(20001); });
    auto* schemeButtons = new QHBoxLayout;
    schemeButtons->addWidget(saveButton);
    schemeButtons->addWidget(deleteButton_);
    schemeButtons->addWidget(viewButton_);
    auto* schemeLayout = new QVBoxLayout(schemeGroup);
    schemeLayout->addWidget(schemeList_);
    schemeLayout->addLayout(schemeButtons);

    auto* conditionGroup = new QGroupBox(QStringLiteral("条件"), this);
    openingList_ = MakeList(conditionGroup, "15077", OpeningBrackets());
    fieldList_ = MakeList(conditionGroup, "15082");
    compareList_ = MakeList(conditionGroup, "15081");
    valueEdit_ = new QLineEdit(conditionGroup);
    valueEdit_->setObjectName(QStringLiteral("15080"));
    setEdit_ = new QLineEdit(conditionGroup);
    setEdit_->setObjectName(QStringLiteral("15095"));
    // The set text changes only through the editor opened by setButton_.
    setEdit_->setEnabled(false);
    setButton_ = new QToolButton(conditionGroup);
    setButton_->setObjectName(QStringLiteral("14136"));
    setButton_->setText(QStringLiteral("..."));
    closingList_ = MakeList(conditionGroup, "15078", ClosingBrackets());
    joinList_ = MakeList(conditionGroup, "15079", JoinTexts());
    auto* inputs = new QGridLayout;
    const QStringList headings{QStringLiteral("左括号"),   QStringLiteral("查询项目"),
                               QStringLiteral("比较关系"), QStringLiteral("比较值"),
                               QStringLiteral("右括号"),   QStringLiteral("逻辑连接")};
    for (int i = 0; i < headings.size(); ++i)
        inputs->addWidget(new QLabel(headings[i], conditionGroup), 0, i);
    auto* valueBox = new QHBoxLayout;
    valueBox->setContentsMargins(0, 0, 0, 0);
    valueBox->addWidget(valueEdit_);
    valueBox->addWidget(setEdit_);
    valueBox->addWidget(setButton_);
    inputs->addWidget(openingList_, 1, 0);
    inputs->addWidget(fieldList_, 1, 1);
    inputs->addWidget(compareList_, 1, 2);
    inputs->addLayout(valueBox, 1, 3);
    inputs->addWidget(closingList_, 1, 4);
    inputs->addWidget(joinList_, 1, 5);
    inputs->setColumnStretch(1, 2);
    inputs->setColumnStretch(2, 2);
    inputs->setColumnStretch(3, 3);

    auto* addButton = new QPushButton(QStringLiteral("加入"), conditionGroup);
    addButton->setObjectName(QStringLiteral("15083"));
    auto* removeButton = new QPushButton(QStringLiteral("删除"), conditionGroup);
    removeButton->setObjectName(QStringLiteral("15084"));
    auto* clearButton = new QPushButton(QStringLiteral("清空"), conditionGroup);
    clearButton->setObjectName(QStringLiteral("15085"));
    currentLabel_ = new QLabel(conditionGroup);
    currentLabel_->setObjectName(QStringLiteral("15086"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(new QLabel(QStringLiteral("当前方案："), conditionGroup));
    commands->addWidget(currentLabel_, 1);
    commands->addWidget(addButton);
    commands->addWidget(removeButton);
    commands->addWidget(clearButton);

    grid_ = new CButtonListCtrl(conditionGroup);
    grid_->setObjectName(QStringLiteral("15088"));
    grid_->SetEditLabels(true);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setShowGrid(true);
    grid_->verticalHeader()->hide();
    grid_->setColumnCount(kColumnCount);
    grid_->setHorizontalHeaderLabels(headings);
    const int widths[] = {50, 85, 100, 130, 50, 60};
    for (int i = 0; i < kColumnCount; ++i)
        grid_->setColumnWidth(i, widths[i]);
    // Only the value column stays editable in place; its edits reach the model through cellEdited.
    for (int column : {kOpening, kField, kCompare, kClosing, kJoin})
        grid_->AddReadOnlyColumn(column);

    auto* conditionLayout = new QVBoxLayout(conditionGroup);
    conditionLayout->addLayout(inputs);
    conditionLayout->addLayout(commands);
    conditionLayout->addWidget(grid_);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    // The wait for the query shows left of the buttons; 取消 stops it.
    wait_ = new DbWaitLine(this, false);
    wait_->KeepEnabled(cancel);
    model_.runner = wait_->Runner();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(wait_, 1);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* groups = new QHBoxLayout;
    groups->addWidget(schemeGroup, 1);
    groups->addWidget(conditionGroup, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addLayout(buttons);
    resize(900, 420);

    connect(saveButton, &QPushButton::clicked, this, [this] {
        model_.OnSaveScheme(*names_);
        ShowSchemes();
    });
    connect(deleteButton_, &QPushButton::clicked, this, [this] {
        model_.OnDeleteScheme(schemeList_->currentRow());
        ShowSchemes();
    });
    connect(schemeList_, &QListWidget::currentRowChanged, this,
            [this](int row) { deleteButton_->setEnabled(model_.CanDeleteScheme(row)); });
    connect(fieldList_, &QComboBox::currentIndexChanged, this, [this] { OnFieldChanged(); });
    connect(compareList_, &QComboBox::currentIndexChanged, this, [this] { OnCompareChanged(); });
    // Keeps model_.value in step with the edit; OnAdd reads the edit again as well.
    connect(valueEdit_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.value = text; });
    connect(setButton_, &QToolButton::clicked, this, [this] { OnEditSet(); });
    connect(addButton, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(removeButton, &QPushButton::clicked, this, [this] {
        QList<int> selected;
        for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
            selected << index.row();
        // The grid needs the same highest-first order, so its rows drop in step with the model's
        // without a full redraw.
        std::sort(selected.begin(), selected.end(), std::greater<int>());
        model_.OnRemoveConditions(selected);
        for (int row : selected) // highest first keeps the lower indexes valid
            grid_->removeRow(row);
    });
    connect(clearButton, &QPushButton::clicked, this, [this] {
        model_.OnClearConditions();
        ShowRows();
    });
    connect(grid_, &CButtonListCtrl::cellEdited, this,
            [this](int row, int column, const QString& text) {
                model_.SetCellText(row, column, text);
            });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    ShowValueControls();
    schemeList_->setMovement(QListView::Static);
    schemeList_->setResizeMode(QListView::Adjust);
    schemeList_->setWordWrap(true);
    // Sets the icon view's sizes and the button text that the menu otherwise sets.
    OnViewMenu(20000); // the list starts in icon view
}

CSolutionDlg::~CSolutionDlg() = default;

void CSolutionDlg::OnInitDialog() {
    model_.OnInitDialog();
    // Blocking keeps refilling the list from calling OnFieldChanged; clearing compareList_
    // unblocked reaches OnCompareChanged with -1, which returns at once.
    const QSignalBlocker block(fieldList_);
    fieldList_->clear();
    for (const DataSetField& field : model_.fields)
        fieldList_->addItem(field.name, field.type);
    fieldList_->setCurrentIndex(-1);
    compareList_->clear();
    ShowSchemes();
    ShowRows();
}

// Each exec() reloads the file and resets the dialog.
int CSolutionDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

// Reselects by row index, not by name, so after a delete the row may point at the next scheme. The
// blocker stops currentRowChanged, hence the explicit update of the delete button.
void CSolutionDlg::ShowSchemes() {
    static const QIcon icon = DataListIcon();
    const int selected = schemeList_->currentRow();
    const QSignalBlocker block(schemeList_);
    schemeList_->clear();
    for (const QString& name : model_.schemes)
        schemeList_->addItem(new QListWidgetItem(icon, name));
    if (selected >= 0 && selected < schemeList_->count())
        schemeList_->setCurrentRow(selected);
    else
        schemeList_->setCurrentRow(-1);
    deleteButton_->setEnabled(model_.CanDeleteScheme(schemeList_->currentRow()));
    currentLabel_->setText(model_.currentScheme);
}

void CSolutionDlg::ShowRows() {
    // Emptying first drops the old items, so every cell is rebuilt from the model; column 0
    // carries the field type in Qt::UserRole, and set comparisons get a button cell.
    grid_->setRowCount(0);
    grid_->setRowCount(int(model_.rows.size()));
    for (int row = 0; row < int(model_.rows.size()); ++row) {
        const ConditionRow& condition = model_.rows[size_t(row)];
        for (int column = 0; column < kColumnCount; ++column) {
            auto* cell = new QTableWidgetItem(CellText(condition, column));
            if (column == 0)
                cell->setData(Qt::UserRole, condition.fieldType);
            grid_->setItem(row, column, cell);
        }
        if (IsSetComparison(condition.compareType))
            grid_->AddButtonCell(row);
    }
    currentLabel_->setText(model_.currentScheme);
}

// Set mode hides the plain edit and shows the set edit and button; Disabled shows the plain edit
// greyed; Plain makes it editable.
void CSolutionDlg::ShowValueControls() {
    using Mode = SolutionDialogModel::ValueMode;
    const Mode mode = model_.valueMode;
    valueEdit_->setVisible(mode != Mode::Set);
    valueEdit_->setEnabled(mode == Mode::Plain);
    setEdit_->setVisible(mode == Mode::Set);
    setButton_->setVisible(mode == Mode::Set);
    // setText is skipped when the text already matches, which keeps the cursor and undo history
    // and avoids a textChanged that writes the same value back.
    if (valueEdit_->text() != model_.value)
        valueEdit_->setText(model_.value);
    setEdit_->setText(model_.setValue);
}

// 20000 selects the icon view; any other command the list view, whose empty grid size lets items
// take their own size.
void CSolutionDlg::OnViewMenu(int command) {
    if (command == 20000) {
        viewButton_->setText(QStringLiteral("图标"));
        schemeList_->setViewMode(QListView::IconMode);
        schemeList_->setIconSize(QSize(32, 32));
        schemeList_->setGridSize(QSize(90, 70));
    } else {
        viewButton_->setText(QStringLiteral("列表"));
        schemeList_->setViewMode(QListView::ListMode);
        schemeList_->setIconSize(QSize(16, 16));
        schemeList_->setGridSize(QSize());
    }
}

// Refilled under a blocker, so OnCompareChanged does not run; the model already cleared its
// comparison, but the value controls keep the previous mode.
void CSolutionDlg::OnFieldChanged() {
    model_.OnFieldChanged(fieldList_->currentIndex());
    const QSignalBlocker block(compareList_);
    compareList_->clear();
    compareList_->addItems(model_.comparisons);
    compareList_->setCurrentIndex(-1);
}

void CSolutionDlg::OnCompareChanged() {
    // A cleared list gives -1, which leaves the model and the value controls as they are.
    if (compareList_->currentIndex() < 0)
        return;
    model_.OnCompareChanged(compareList_->currentIndex());
    ShowValueControls();
}

// The list choices are read only when adding; the value is read again from the edit.
void CSolutionDlg::OnAdd() {
    model_.openingBracket = openingList_->currentIndex();
    model_.closingBracket = closingList_->currentIndex();
    model_.join = joinList_->currentIndex();
    model_.value = valueEdit_->text();
    if (model_.OnAddCondition())
        ShowRows();
}

void CSolutionDlg::OnSchemeClick(const QPoint& point) {
    QListWidgetItem* item = schemeList_->itemAt(point);
    // A click outside the items passes -1, which clears the rows and the current scheme.
    model_.OnSchemeClick(item ? schemeList_->row(item) : -1);
    ShowRows();
}

bool CSolutionDlg::eventFilter(QObject* object, QEvent* event) {
    if (object == schemeList_->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        OnSchemeClick(static_cast<QMouseEvent*>(event)->position().toPoint());
    // The base result is returned, so the list still handles the release itself.
    return QDialog::eventFilter(object, event);
}

void CSolutionDlg::OnEditSet() {
    // The editor opens on the current set text; cancelling it leaves the text unchanged.
    CArrayEditDlg dialog(this);
    dialog.setText = model_.setValue;
    if (dialog.exec() != QDialog::Accepted)
        return;
    model_.setValue = dialog.setText;
    setEdit_->setText(model_.setValue);
}

void CSolutionDlg::OnOK() {
    if (model_.OnOK())
        accept();
}

void CSolutionDlg::OnCancel() {
    // During a query Cancel stops the wait instead of closing.
    if (wait_->Waiting())
        wait_->Stop();
    else
        reject();
}

void CSolutionDlg::reject() {
    // Escape and the close box come here; the dialog closes only when RejectStopsWait returns
    // false.
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

} // namespace vantrix
