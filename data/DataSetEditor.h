#pragma once

#include "data/DataSetDlg.h"
#include "data/DataSetFile.h"
#include "data/DataSourceDlg.h"
#include "data/db/DatabaseTask.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QButtonGroup;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace vantrix {

class DbWaitLine;

// The data set editor without widgets: the data source, table and field lists, the SQL text and
// the commands. Messages and questions go through Prompt().
class DataSetEditorModel {
public:
    explicit DataSetEditorModel(const DataSetEditorRequest& request);

    const DataSetEditorRequest& Request() const { return request_; }

    QString currentName; // label 15093: empty until the data set has a name
    std::vector<DataSourceRow> dataSources;
    int dataSourceSelection = -1;
    QStringList tables;
    int tableSelection = -1;
    QStringList fields;
    std::vector<int> selectedFields; // indexes into fields
    QString sql;                     // the SQL box, lines separated by LF
    int filter = 1;                  // 1 user tables, 0 all, -1 system tables

    // Opening: the data source list, the name, and the data set's file when there is one.
    void OnInitDialog();

    void FillDataSources();
    bool GetConnectionOf(int index, QString& connection);
    bool GetSelectedConnection(QString& connection);
    void OnDataSourceChanged(int index);
    void LoadTables(const QString& connection);
    // True when the filter changed (and the tables were reloaded).
    bool SetFilter(int newFilter);
    void OnTableChanged(int index);
    void LoadFields(const QString& connection, const QString& table);

    // Describes the query of the SQL box (never runs it) and collects the columns of accepted
    // types; the SQL comes back with CR LF line breaks.
    bool TestQuery(QString& connection, QString& sqlText, DataSetFieldMap& fieldMap);
    void OnPreview(DataSetDialogRunner& runner);
    // True when the editor should end with OK (after a save under a new name).
    bool OnSave(NamePrompter& names);
    bool OnSaveAs(NamePrompter& names);
    void LoadDataSetFile(const QString& path);

    // Runs the table, field and query checks.
    DbRunner dbRunner = WaitForDatabase;

    void OnNewDataSource(ConnectionPrompter& connections, NamePrompter& names);
    void OnEditDataSource(ConnectionPrompter& connections);

    // The text an insert button puts in place of the selection (empty for an unknown id).
    static QString KeywordText(int id);
    static const std::vector<std::pair<int, QString>>& Keywords();
    // The selected table's name; empty without a selection.
    QString TableInsertText() const;
    // The selected fields in list order joined by ","; empty without a selection.
    QString FieldInsertText() const;

private:
    void ClearTables();
    bool RunDatabase(const QString& activity, const QString& connection, const QString& lead,
                     const std::function<bool(Connection&)>& call);
    QString WritePathFor(const QString& name) const;

    DataSetEditorRequest request_;
};

// Dialog 15053 "数据集编辑". Ends with OK after "另存为", otherwise with Cancel.
class CDataSetEditorDlg : public QDialog {
public:
    // Null helpers give the real preview, connection dialog and name dialog.
    explicit CDataSetEditorDlg(const DataSetEditorRequest& request, QWidget* parent = nullptr,
                               DataSetDialogRunner* runner = nullptr,
                               ConnectionPrompter* connections = nullptr,
                               NamePrompter* names = nullptr);
    ~CDataSetEditorDlg() override;

    DataSetEditorModel& Model() { return model_; }
    // Fills the lists and loads the data set; exec() calls it.
    void OnInitDialog();
    int exec() override;
    void reject() override;

private:
    void BuildControls();
    void ShowDataSources();
    void ShowTables();
    void ShowFields();
    void ShowAll();
    void Insert(const QString& text);
    void TakeSql();

    DataSetEditorModel model_;
    std::unique_ptr<DataSetDialogRunner> ownRunner_;
    std::unique_ptr<ConnectionPrompter> ownConnections_;
    std::unique_ptr<NamePrompter> ownNames_;
    DataSetDialogRunner* runner_;
    ConnectionPrompter* connections_;
    NamePrompter* names_;
    QLabel* name_ = nullptr;
    QComboBox* sources_ = nullptr;
    QListWidget* tables_ = nullptr;
    QListWidget* fields_ = nullptr;
    QPlainTextEdit* sql_ = nullptr;
    QButtonGroup* filters_ = nullptr;
    DbWaitLine* wait_ = nullptr;
};

} // namespace vantrix
