#pragma once

#include "data/db/DatabaseTask.h"

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QTableWidget;

namespace vantrix {

class DbWaitLine;

// One data source: its name (the file name without ".udl"), its connection string and the
// file it was listed from.
struct DataSourceRow {
    QString name;
    QString connectionString;
    QString filePath;
};

// Stands in for the connection prompts: a new connection string (nothing when cancelled), and
// the edit of an existing one (true when confirmed).
class ConnectionPrompter {
public:
    virtual ~ConnectionPrompter() = default;
    virtual std::optional<QString> PromptNew() = 0;
    virtual bool PromptEdit(QString& connectionString) = 0;
};

// Asks for a new name that is none of the taken ones; nothing when cancelled.
class NamePrompter {
public:
    virtual ~NamePrompter() = default;
    virtual std::optional<QString> AskName(const QMap<QString, int>& taken) = 0;
};

// The prompters that show the connection dialog and the name dialog over `parent`; with
// `sectionNames` the name must also do as an ini section name.
std::unique_ptr<ConnectionPrompter> MakeDialogConnectionPrompter(QWidget* parent);
std::unique_ptr<NamePrompter> MakeDialogNamePrompter(QWidget* parent, bool sectionNames = false);

// The data source manager without widgets: the rows and the five commands. Messages and
// questions go through Prompt().
class DataSourceModel {
public:
    explicit DataSourceModel(const QString& folder);

    const QString& Folder() const { return folder_; }
    const std::vector<DataSourceRow>& Rows() const { return rows_; }
    // The selection mark: the row last selected, -1 for none.
    int selection = -1;

    void Refresh();
    void OnNew(ConnectionPrompter& connections, NamePrompter& names);
    void OnEdit(ConnectionPrompter& connections);
    void OnDelete();
    void OnTestConnection();

    DbRunner runner = WaitForDatabase;

private:
    // The selected row, or null after "请选择一个数据源！".
    const DataSourceRow* Selected();
    void RemoveRow(int index);

    QString folder_;
    std::vector<DataSourceRow> rows_;
};

// Dialog 15036 "数据源配置": the five command buttons above the list 15101. It has no OK
// button; the close box ends it.
class CDataSourceDlg : public QDialog {
public:
    // Null prompters give the connection dialog and the name dialog.
    explicit CDataSourceDlg(const QString& folder, QWidget* parent = nullptr,
                            ConnectionPrompter* connections = nullptr,
                            NamePrompter* names = nullptr);
    ~CDataSourceDlg() override;

    DataSourceModel& Model() { return model_; }
    // Fills the list from the folder (opening the dialog does this).
    void OnInitDialog();
    void reject() override;

private:
    void ShowRows();
    void New();
    void Edit();
    void Delete();
    void Test();

    DataSourceModel model_;
    std::unique_ptr<ConnectionPrompter> ownConnections_;
    std::unique_ptr<NamePrompter> ownNames_;
    ConnectionPrompter* connections_;
    NamePrompter* names_;
    QTableWidget* list_;
    DbWaitLine* wait_ = nullptr;
};

} // namespace vantrix
