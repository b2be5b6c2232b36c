/*
 * Implements the data set editor as a model without widgets, DataSetEditorModel, and a dialog,
 * CDataSetEditorDlg, that builds the controls, passes each user action to the model and then
 * redraws its lists from the model's fields through the Show methods. The model holds the data
 * source rows, the table and field lists with their selections, the table filter and the SQL text.
 * Every database call goes through RunDatabase, which hands a lambda to dbRunner; the dialog sets
 * dbRunner from its wait line while building the controls. exec posts OnInitDialog, which lists
 * the data sources and then loads the request's file. Saving only prepares and describes the query
 * to build the field map before writing the data set file.
 */
#include "data/DataSetEditor.h"

#include "canvas/UserPrompt.h"
#include "data/DbWaitLine.h"
#include "data/db/Database.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrix {

namespace {

// Shows a database or wait failure as an error message with a single OK button through the shared
// prompt.
void ShowError(const QString& text) {
    Prompt().Message(text, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
}

// Whether the table filter lets a catalogue row of that type through.
bool FilterAdmits(int filter, const QString& type) {
    // The catalogue type is compared without regard to letter case, so "table" and "TABLE" both
    // match.
    const auto is = [&type](const char* name) {
        return type.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // Filter 1 lets user tables and views through, -1 lets system tables and views through, and
    // any other value, such as 0 for 全部, lets every row through.
    switch (filter) {
    case 1:
        return is("TABLE") || is("VIEW");
    case -1:
        return is("SYSTEM TABLE") || is("SYSTEM VIEW");
    default:
        return true;
    }
}

// The table name as the driver quotes identifiers, quotes inside doubled, so a name with a
// blank or a reserved word can be used.
QString QuotedIdentifier(const QString& name, const QString& quote) {
    // With no quote string from the driver the name is used bare. Example: the name my"tab with
    // the quote " becomes "my""tab".
    if (quote.isEmpty())
        return name;
    QString inner = name;
    inner.replace(quote, quote + quote);
    return quote + inner + quote;
}

// The SQL box's text as the file keeps it: every line break CR LF.
QString WithCrLf(QString text) {
    // CR LF pairs are first folded to LF so they do not become CR CR LF; then every LF becomes CR
    // LF. Example: "a\r\nb\nc" becomes "a\nb\nc", then "a\r\nb\r\nc".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

// Maps each taken name to its position in the list; a repeated name keeps its later position
// because insert replaces the earlier value.
QMap<QString, int> TakenMap(const QStringList& names) {
    QMap<QString, int> taken;
    for (int i = 0; i < names.size(); ++i)
        taken.insert(names[i], i);
    return taken;
}

} // namespace

// Only copies the request; nothing is read until OnInitDialog.
DataSetEditorModel::DataSetEditorModel(const DataSetEditorRequest& request) : request_(request) {}

// The filter is reset to user tables before any tables load. A new data set has an empty name and
// path, so the current name and the SQL are left as they are.
void DataSetEditorModel::OnInitDialog() {
    filter = 1;
    FillDataSources();
    if (!request_.name.isEmpty())
        currentName = request_.name;
    if (!request_.path.isEmpty())
        LoadDataSetFile(request_.path);
}

// Replaces the whole list with a fresh read of the data source folder and drops the selection, so
// the combo box shows no choice after a refresh.
void DataSetEditorModel::FillDataSources() {
    // The data source manager's listing: the real file of each name is kept.
    DataSourceModel listing(request_.dataSourceFolder);
    listing.Refresh();
    dataSources = listing.Rows();
    dataSourceSelection = -1;
}

// Gives "File Name=" plus the row's file path, or false with the connection cleared. If the file
// is gone the user may remove the row; the selection then follows its row. Example: with the
// selection at 3, removing index 1 moves it to 2, while removing index 3 itself clears it to -1.
bool DataSetEditorModel::GetConnectionOf(int index, QString& connection) {
    connection.clear();
    if (index < 0 || size_t(index) >= dataSources.size())
        return false;
    const QString path = dataSources[size_t(index)].filePath;
    if (QFileInfo::exists(path)) {
        connection = QStringLiteral("File Name=") + path;
        return true;
    }
    if (Prompt().AskYesNo(QStringLiteral("选中的数据源不存在，是否从列表中移除此项？"))) {
        dataSources.erase(dataSources.begin() + index);
        if (dataSourceSelection == index)
            dataSourceSelection = -1;
        else if (dataSourceSelection > index)
            --dataSourceSelection;
    }
    return false;
}

// Unlike GetConnectionOf, this tells the user to choose a data source when none is selected or the
// selection is out of range.
bool DataSetEditorModel::GetSelectedConnection(QString& connection) {
    if (dataSourceSelection < 0 || size_t(dataSourceSelection) >= dataSources.size()) {
        connection.clear();
        Prompt().Message(QStringLiteral("请选择一个数据源！"));
        return false;
    }
    return GetConnectionOf(dataSourceSelection, connection);
}

// Fields belong to the selected table, so the tables, the table selection, the fields and the
// chosen fields are cleared together.
void DataSetEditorModel::ClearTables() {
    tables.clear();
    tableSelection = -1;
    fields.clear();
    selectedFields.clear();
}

// An index out of range, such as -1 from a cleared combo box, empties the table side. A valid
// index loads that source's tables only when its file exists.
void DataSetEditorModel::OnDataSourceChanged(int index) {
    dataSourceSelection = index;
    if (index < 0 || size_t(index) >= dataSources.size()) {
        dataSourceSelection = -1;
        ClearTables();
        return;
    }
    QString connection;
    if (GetConnectionOf(index, connection))
        LoadTables(connection);
}

// Runs `call` (true on success) on an opened connection through the runner and gives
// whether it succeeded; a failure or an overrun has been shown.
bool DataSetEditorModel::RunDatabase(const QString& activity, const QString& connection,
                                     const QString& lead,
                                     const std::function<bool(Connection&)>& call) {
    // The outcome is shared with the lambda, which captures it by value, so the state stays alive
    // for as long as either side holds it.
    struct Outcome {
        bool opened = false;
        bool ok = false;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const DbWaitEnd end = dbRunner(activity, [outcome, connection, call](Connection& db) {
        // call runs only when the connection opened; the driver's error text is kept for either
        // failure.
        outcome->opened = db.Open(connection);
        outcome->ok = outcome->opened && call(db);
        if (!outcome->ok)
            outcome->error = db.Error();
    });
    // When the wait did not end normally, a non-empty failure text is shown and an empty one shows
    // nothing; either way the result is false.
    if (QString failure; !DbWaitFinished(end, lead, failure)) {
        if (!failure.isEmpty())
            ShowError(failure);
        return false;
    }
    // The lead names the step that failed; when the connection never opened, the connection
    // failure lead is used instead.
    if (!outcome->ok)
        ShowError(DatabaseErrorText(outcome->opened ? lead : QStringLiteral("连接数据库失败："),
                                    outcome->error));
    return outcome->ok;
}

// The lists are cleared first, so a failed read leaves them empty rather than showing the previous
// source's tables.
void DataSetEditorModel::LoadTables(const QString& connection) {
    ClearTables();
    auto catalogue = std::make_shared<std::vector<TableInfo>>();
    if (!RunDatabase(QStringLiteral("正在读取数据表..."), connection,
                     QStringLiteral("读取数据表失败："),
                     [catalogue](Connection& db) { return db.Tables(*catalogue); }))
        return;
    // Keeps, in catalogue order, only the names the current filter admits.
    for (const TableInfo& table : *catalogue)
        if (FilterAdmits(filter, table.type))
            tables << table.name;
}

// Returns false without reloading when the filter is unchanged, so the dialog can skip redrawing.
// Otherwise it reloads the selected source's tables, or clears them when no source is selected.
bool DataSetEditorModel::SetFilter(int newFilter) {
    if (newFilter == filter)
        return false;
    filter = newFilter;
    if (dataSourceSelection < 0 || size_t(dataSourceSelection) >= dataSources.size()) {
        ClearTables();
        return true;
    }
    QString connection;
    if (GetConnectionOf(dataSourceSelection, connection))
        LoadTables(connection);
    return true;
}

// An index out of range, such as -1 from a cleared list, empties the fields. A valid one reads the
// columns through the selected source's connection, which can also ask to remove a source whose
// file is gone.
void DataSetEditorModel::OnTableChanged(int index) {
    tableSelection = index;
    if (index < 0 || index >= tables.size()) {
        tableSelection = -1;
        fields.clear();
        selectedFields.clear();
        return;
    }
    const QString table = tables[index];
    QString connection;
    if (GetSelectedConnection(connection))
        LoadFields(connection, table);
}

// The field list always starts with "*", even when the read fails. The chosen fields are reset
// because their indexes refer to the old list.
void DataSetEditorModel::LoadFields(const QString& connection, const QString& table) {
    fields = QStringList{QStringLiteral("*")};
    selectedFields.clear();
    auto columns = std::make_shared<std::vector<ColumnInfo>>();
    if (!RunDatabase(QStringLiteral("正在读取字段..."), connection,
                     QStringLiteral("读取字段失败："), [columns, table](Connection& db) {
                         // Described only: nothing runs, so no row is read.
                         const QString sqlText =
                             QStringLiteral("SELECT * FROM %1 WHERE 1=2")
                                 .arg(QuotedIdentifier(table, db.IdentifierQuote()));
                         return db.Describe(sqlText, *columns);
                     }))
        return;
    // Only columns that IsAcceptedFieldType allows are listed, in the order the driver described
    // them.
    for (const ColumnInfo& column : *columns)
        if (IsAcceptedFieldType(column.adoType))
            fields << column.name;
}

// The checks run in order: a selected data source, then SQL that is not empty, then the describe
// step. On success it fills the connection, the CR LF text to be written and a map from each
// accepted column to its type; a repeated column name keeps the last type. fieldMap is cleared
// first, so a failure never leaves old entries.
bool DataSetEditorModel::TestQuery(QString& connection, QString& sqlText,
                                   DataSetFieldMap& fieldMap) {
    fieldMap.clear();
    if (!GetSelectedConnection(connection))
        return false;
    if (sql.isEmpty()) {
        Prompt().Message(QStringLiteral("SQL不能为空！"));
        return false;
    }
    sqlText = WithCrLf(sql);
    auto columns = std::make_shared<std::vector<ColumnInfo>>();
    // Prepared and described, never executed: saving must not run what was typed.
    if (!RunDatabase(QStringLiteral("正在检查查询..."), connection,
                     QStringLiteral("检查查询失败："),
                     [columns, sqlText](Connection& db) { return db.Describe(sqlText, *columns); }))
        return false;
    for (const ColumnInfo& column : *columns)
        if (IsAcceptedFieldType(column.adoType))
            fieldMap[column.name] = column.adoType;
    return true;
}

// Makes the same source and empty-SQL checks as TestQuery but describes nothing; the runner gets
// the SQL with CR LF breaks.
void DataSetEditorModel::OnPreview(DataSetDialogRunner& runner) {
    QString connection;
    if (!GetSelectedConnection(connection))
        return;
    if (sql.isEmpty()) {
        Prompt().Message(QStringLiteral("SQL不能为空！"));
        return;
    }
    runner.RunPreview(connection, WithCrLf(sql));
}

// Any other name, or a new data set, passes an empty path to WriteDataSetFile.
QString DataSetEditorModel::WritePathFor(const QString& name) const {
    // An existing data set keeps its real file, whatever the letter case of its extension.
    return name == request_.name ? request_.path : QString();
}

// With no current name this acts as Save As. Otherwise the file is written only after the query
// has been described.
bool DataSetEditorModel::OnSave(NamePrompter& names) {
    if (currentName.isEmpty())
        return OnSaveAs(names);
    QString connection, sqlText;
    DataSetFieldMap fieldMap;
    if (TestQuery(connection, sqlText, fieldMap))
        WriteDataSetFile(request_.dataSetFolder, connection, sqlText, fieldMap, currentName,
                         WritePathFor(currentName));
    return false;
}

// The name is asked for only after the query passes, so a bad query never reaches the name prompt.
// A cancelled prompt or a failed write returns false and leaves currentName unchanged.
bool DataSetEditorModel::OnSaveAs(NamePrompter& names) {
    QString connection, sqlText;
    DataSetFieldMap fieldMap;
    if (!TestQuery(connection, sqlText, fieldMap))
        return false;
    const std::optional<QString> name = names.AskName(TakenMap(request_.taken));
    if (!name || !WriteDataSetFile(request_.dataSetFolder, connection, sqlText, fieldMap, *name))
        return false;
    currentName = *name;
    return true;
}

// An unreadable file shows an error. Any other result that is not Ok returns silently with nothing
// loaded.
void DataSetEditorModel::LoadDataSetFile(const QString& path) {
    DataSetContent content;
    const DataSetRead read = ReadDataSetFile(path, content);
    if (read == DataSetRead::Unreadable) {
        Prompt().Message(QStringLiteral("读取数据集文件出错！"));
        return;
    }
    if (read != DataSetRead::Ok)
        return;
    if (content.dataSource) {
        if (!DataSourceExists(*content.dataSource)) {
            Prompt().Message(QStringLiteral("注意：当前数据集所绑定的数据源不存在！"));
            dataSourceSelection = -1;
        } else {
            // The rows are searched without regard to letter case, and only the first match is
            // used.
            const QString name = DataSourceNameOf(*content.dataSource);
            // Looked up and its tables loaded, but not selected.
            for (size_t i = 0; i < dataSources.size(); ++i) {
                if (dataSources[i].name.compare(name, Qt::CaseInsensitive) != 0)
                    continue;
                QString connection;
                if (GetConnectionOf(int(i), connection))
                    LoadTables(connection);
                break;
            }
        }
    }
    // The SQL is kept with LF breaks for the text box; saving and preview turn them back into CR
    // LF with WithCrLf.
    if (content.sql) {
        sql = *content.sql;
        sql.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
}

void DataSetEditorModel::OnNewDataSource(ConnectionPrompter& connections, NamePrompter& names) {
    // The data source manager's own command: its list is the folder, so a name whose file
    // exists is refused even when this list no longer shows it.
    DataSourceModel sources(request_.dataSourceFolder);
    sources.Refresh();
    // Comparing the row counts before and after tells whether OnNew added a file. The new row is
    // then taken as the last one of the refreshed listing and appended to this list.
    const size_t before = sources.Rows().size();
    sources.OnNew(connections, names);
    if (sources.Rows().size() > before)
        dataSources.push_back(sources.Rows().back());
}

// The selected entry is looked up in a fresh listing by its file path, because this list can be
// out of date. The edit then runs on that listing with its selection set to the matching row.
void DataSetEditorModel::OnEditDataSource(ConnectionPrompter& connections) {
    if (dataSourceSelection < 0 || size_t(dataSourceSelection) >= dataSources.size()) {
        Prompt().Message(QStringLiteral("请选择一个数据源！"));
        return;
    }
    const QString path = dataSources[size_t(dataSourceSelection)].filePath;
    DataSourceModel sources(request_.dataSourceFolder);
    sources.Refresh();
    const auto& rows = sources.Rows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&path](const DataSourceRow& r) { return r.filePath == path; });
    if (row == rows.end()) {
        QString unused;
        GetConnectionOf(dataSourceSelection, unused); // asks whether to remove the entry
        return;
    }
    sources.selection = int(row - rows.begin());
    sources.OnEdit(connections);
}

// Each pair holds a button's object name and the text it inserts. The blanks keep each keyword
// apart from the text around it, and the JOIN and IN entries leave gaps for the table, the
// condition or the list. The order here is the order of the button grid.
const std::vector<std::pair<int, QString>>& DataSetEditorModel::Keywords() {
    static const std::vector<std::pair<int, QString>> keywords{
        {14129, QStringLiteral(" SELECT ")},
        {14143, QStringLiteral(" * ")},
        {14130, QStringLiteral(" FROM ")},
        {14131, QStringLiteral(" WHERE ")},
        {14132, QStringLiteral(" LEFT JOIN  ON ")},
        {14133, QStringLiteral(" RIGHT JOIN  ON ")},
        {14134, QStringLiteral(" INNER JOIN  ON ")},
        {14139, QStringLiteral(" IN () ")},
        {14140, QStringLiteral(" NOT IN () ")},
        {14141, QStringLiteral(" IS NULL ")},
        {14142, QStringLiteral(" IS NOT NULL ")},
        {14135, QStringLiteral(" ORDER BY ")},
        {14137, QStringLiteral(" ASC ")},
        {14138, QStringLiteral(" DESC ")},
    };
    return keywords;
}

// Searches the list in order; an unknown id gives an empty string, which Insert ignores.
QString DataSetEditorModel::KeywordText(int id) {
    for (const auto& [keywordId, text] : Keywords())
        if (keywordId == id)
            return text;
    return {};
}

// Empty when no table is selected, so Insert does nothing. The name goes in without identifier
// quotes.
QString DataSetEditorModel::TableInsertText() const {
    if (tableSelection < 0 || tableSelection >= tables.size())
        return {};
    return tables[tableSelection];
}

// Drops indexes out of range, sorts and removes duplicates, so the text follows the list order,
// not the click order. Example: chosen {3, 1, 3, 9} with 5 fields keeps 1 and 3 and gives
// fields[1] and fields[3] joined by a comma with no blank.
QString DataSetEditorModel::FieldInsertText() const {
    std::vector<int> chosen;
    for (int index : selectedFields)
        if (index >= 0 && index < fields.size())
            chosen.push_back(index);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    QStringList names;
    for (int index : chosen)
        names << fields[index];
    return names.join(QLatin1Char(','));
}

namespace {

// autoDefault is off, so no button becomes the dialog's default and Enter does not press one.
QPushButton* AddButton(QWidget* parent, const char* id, const QString& text) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Each collaborator that is not supplied is made here and owned by the matching own member;
// supplied ones stay the caller's. The plain pointers used later always point to one or the other.
CDataSetEditorDlg::CDataSetEditorDlg(const DataSetEditorRequest& request, QWidget* parent,
                                     DataSetDialogRunner* runner, ConnectionPrompter* connections,
                                     NamePrompter* names)
    : QDialog(parent), model_(request) {
    if (!runner) {
        ownRunner_ = MakeDialogDataSetRunner(this);
        runner = ownRunner_.get();
    }
    if (!connections) {
        ownConnections_ = MakeDialogConnectionPrompter(this);
        connections = ownConnections_.get();
    }
    if (!names) {
        ownNames_ = MakeDialogNamePrompter(this);
        names = ownNames_.get();
    }
    runner_ = runner;
    connections_ = connections;
    names_ = names;
    setObjectName(QStringLiteral("15053"));
    setWindowTitle(QStringLiteral("数据集编辑"));
    BuildControls();
    resize(760, 600);
}

CDataSetEditorDlg::~CDataSetEditorDlg() = default;

void CDataSetEditorDlg::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;

    auto* current = new QGroupBox(QStringLiteral("当前数据集"), this);
    auto* currentLayout = new QHBoxLayout(current);
    name_ = new QLabel(current);
    name_->setObjectName(QStringLiteral("15093"));
    name_->setMinimumWidth(120);
    currentLayout->addWidget(name_, 1);
    auto* save = AddButton(current, "15060", QStringLiteral("保存"));
    auto* saveAs = AddButton(current, "15065", QStringLiteral("另存为"));
    saveAs->hide();
    auto* preview = AddButton(current, "13232", QStringLiteral("预览"));
    auto* cancel = AddButton(current, "2", QStringLiteral("取消"));
    for (QPushButton* b : {save, saveAs, preview, cancel})
        currentLayout->addWidget(b);
    // The status line of a database wait; 取消 stops it.
    wait_ = new DbWaitLine(this, false);
    wait_->KeepEnabled(cancel);
    // The model has no database runner until this line, so RunDatabase can only work after
    // BuildControls.
    model_.dbRunner = wait_->Runner();
    top->addWidget(current, 1);

    auto* source = new QGroupBox(QStringLiteral("数据源"), this);
    auto* sourceLayout = new QHBoxLayout(source);
    sources_ = new QComboBox(source);
    sources_->setObjectName(QStringLiteral("15052"));
    sources_->setMinimumWidth(140);
    sourceLayout->addWidget(sources_, 1);
    auto* refresh = AddButton(source, "15098", QStringLiteral("刷新"));
    auto* newSource = AddButton(source, "15053", QStringLiteral("新建"));
    auto* editSource = AddButton(source, "15054", QStringLiteral("编辑"));
    for (QPushButton* b : {refresh, newSource, editSource})
        sourceLayout->addWidget(b);
    top->addWidget(source, 1);
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    auto* tableBox = new QGroupBox(QStringLiteral("数据表"), this);
    auto* tableLayout = new QVBoxLayout(tableBox);
    tables_ = new QListWidget(tableBox);
    tables_->setObjectName(QStringLiteral("15036"));
    tables_->setSelectionMode(QAbstractItemView::SingleSelection);
    tableLayout->addWidget(tables_, 1);
    auto* filterRow = new QHBoxLayout;
    filters_ = new QButtonGroup(this);
    const struct {
        const char* id;
        const char* text;
        int filter;
    } radios[] = {{"14127", "用户", 1}, {"14125", "系统", -1}, {"14126", "全部", 0}};
    for (const auto& r : radios) {
        auto* radio = new QRadioButton(QString::fromUtf8(r.text), tableBox);
        radio->setObjectName(QString::fromLatin1(r.id));
        // Only the user radio starts checked, which matches filter 1.
        radio->setChecked(r.filter == 1);
        // Button ids are the filter plus one: QButtonGroup takes -1 for "assign an id".
        filters_->addButton(radio, r.filter + 1);
        filterRow->addWidget(radio);
    }
    filterRow->addStretch(1);
    auto* addTable = AddButton(tableBox, "15056", QStringLiteral("添加表到SQL"));
    filterRow->addWidget(addTable);
    tableLayout->addLayout(filterRow);
    middle->addWidget(tableBox, 1);

    auto* fieldBox = new QGroupBox(QStringLiteral("表字段"), this);
    auto* fieldLayout = new QVBoxLayout(fieldBox);
    fields_ = new QListWidget(fieldBox);
    fields_->setObjectName(QStringLiteral("15037"));
    fields_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fieldLayout->addWidget(fields_, 1);
    auto* addField = AddButton(fieldBox, "15057", QStringLiteral("添加字段到SQL"));
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addStretch(1);
    fieldRow->addWidget(addField);
    fieldLayout->addLayout(fieldRow);
    middle->addWidget(fieldBox, 1);
    layout->addLayout(middle, 1);

    auto* sqlBox = new QGroupBox(QStringLiteral("SQL"), this);
    auto* sqlLayout = new QHBoxLayout(sqlBox);
    sql_ = new QPlainTextEdit(sqlBox);
    sql_->setObjectName(QStringLiteral("14024"));
    sql_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    sqlLayout->addWidget(sql_, 1);
    auto* keywordGrid = new QGridLayout;
    keywordGrid->setSpacing(4);
    int slot = 0;
    for (const auto& [id, text] : DataSetEditorModel::Keywords()) {
        // Each keyword button uses its id as object name and the trimmed text as label, while a
        // click inserts the untrimmed text with its blanks.
        auto* button = AddButton(sqlBox, QByteArray::number(id).constData(), text.trimmed());
        const QString inserted = text;
        connect(button, &QPushButton::clicked, this, [this, inserted] { Insert(inserted); });
        // Three buttons per row: slot 4 lands in row 1, column 1, and 清空 takes slot 14 after the
        // 14 keywords, which is row 4, column 2.
        keywordGrid->addWidget(button, slot / 3, slot % 3);
        ++slot;
    }
    auto* clear = AddButton(sqlBox, "14128", QStringLiteral("清空"));
    keywordGrid->addWidget(clear, slot / 3, slot % 3);
    sqlLayout->addLayout(keywordGrid);
    layout->addWidget(sqlBox, 1);
    layout->addWidget(wait_);

    // Each command that reads the SQL first copies it from the text box into the model with
    // TakeSql.
    connect(save, &QPushButton::clicked, this, [this] {
        TakeSql();
        if (model_.OnSave(*names_)) {
            name_->setText(model_.currentName);
            accept();
        }
    });
    connect(saveAs, &QPushButton::clicked, this, [this] {
        TakeSql();
        if (model_.OnSaveAs(*names_)) {
            name_->setText(model_.currentName);
            accept();
        }
    });
    connect(preview, &QPushButton::clicked, this, [this] {
        TakeSql();
        model_.OnPreview(*runner_);
        // Checking the source can remove a missing data source, so the combo box is redrawn.
        ShowDataSources();
    });
    // While a database wait runs, 取消 stops the wait instead of closing the dialog.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (wait_->Waiting())
            wait_->Stop();
        else
            reject();
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        model_.FillDataSources();
        ShowDataSources();
    });
    connect(newSource, &QPushButton::clicked, this, [this] {
        model_.OnNewDataSource(*connections_, *names_);
        ShowDataSources();
    });
    connect(editSource, &QPushButton::clicked, this, [this] {
        model_.OnEditDataSource(*connections_);
        ShowDataSources();
    });
    // The Show methods block this widget's signals, so redrawing the lists does not call back into
    // this handler.
    connect(sources_, &QComboBox::currentIndexChanged, this, [this](int index) {
        model_.OnDataSourceChanged(index);
        ShowAll();
    });
    // The button id minus one gives back the filter: ids 2, 0 and 1 become 1, -1 and 0.
    connect(filters_, &QButtonGroup::idClicked, this, [this](int id) {
        if (model_.SetFilter(id - 1))
            ShowAll();
    });
    connect(tables_, &QListWidget::currentRowChanged, this, [this](int row) {
        model_.OnTableChanged(row);
        ShowDataSources(); // an entry whose file is gone may have been removed
        ShowFields();
    });
    const auto insertTable = [this] { Insert(model_.TableInsertText()); };
    connect(addTable, &QPushButton::clicked, this, insertTable);
    connect(tables_, &QListWidget::itemDoubleClicked, this, insertTable);
    // The model's field selection is rebuilt from the widget on every change, in row order.
    connect(fields_, &QListWidget::itemSelectionChanged, this, [this] {
        model_.selectedFields.clear();
        for (int i = 0; i < fields_->count(); ++i)
            if (fields_->item(i)->isSelected())
                model_.selectedFields.push_back(i);
    });
    const auto insertFields = [this] { Insert(model_.FieldInsertText()); };
    connect(addField, &QPushButton::clicked, this, insertFields);
    connect(fields_, &QListWidget::itemDoubleClicked, this, insertFields);
    // 清空 empties only the text box; the model's SQL changes only through TakeSql.
    connect(clear, &QPushButton::clicked, sql_, &QPlainTextEdit::clear);
}

// The model has reset the filter to 1, so the user radio, button id 2, is checked again to match.
void CDataSetEditorDlg::OnInitDialog() {
    model_.OnInitDialog();
    name_->setText(model_.currentName);
    if (auto* user = filters_->button(2))
        user->setChecked(true);
    sql_->setPlainText(model_.sql);
    ShowAll();
}

int CDataSetEditorDlg::exec() {
    // Loading the data set's tables waits on its database: once the window shows, so that the
    // wait can be seen and stopped.
    QTimer::singleShot(0, this, &CDataSetEditorDlg::OnInitDialog);
    return QDialog::exec();
}

// Escape and the close box both arrive here; when RejectStopsWait gives true the dialog stays
// open.
void CDataSetEditorDlg::reject() {
    if (!wait_->RejectStopsWait())
        QDialog::reject();
}

void CDataSetEditorDlg::TakeSql() {
    model_.sql = sql_->toPlainText();
}

// Empty text is ignored, so an insert with nothing selected changes neither the text nor the
// focus.
void CDataSetEditorDlg::Insert(const QString& text) {
    if (text.isEmpty())
        return;
    sql_->insertPlainText(text);
    sql_->setFocus();
}

// Signals are blocked so rebuilding the list does not fire currentIndexChanged and start a reload;
// an index of -1 leaves no entry chosen.
void CDataSetEditorDlg::ShowDataSources() {
    const QSignalBlocker block(sources_);
    sources_->clear();
    for (const DataSourceRow& row : model_.dataSources)
        sources_->addItem(row.name);
    sources_->setCurrentIndex(model_.dataSourceSelection);
}

// The same blocking keeps the rebuild from reaching OnTableChanged, which would read the fields
// again.
void CDataSetEditorDlg::ShowTables() {
    const QSignalBlocker block(tables_);
    tables_->clear();
    tables_->addItems(model_.tables);
    tables_->setCurrentRow(model_.tableSelection);
}

// The selection is restored from the model's indexes, skipping any that are out of range.
void CDataSetEditorDlg::ShowFields() {
    const QSignalBlocker block(fields_);
    fields_->clear();
    fields_->addItems(model_.fields);
    for (int index : model_.selectedFields)
        if (index >= 0 && index < fields_->count())
            fields_->item(index)->setSelected(true);
}

// Redraws the sources, then the tables, then the fields.
void CDataSetEditorDlg::ShowAll() {
    ShowDataSources();
    ShowTables();
    ShowFields();
}

} // namespace vantrix
