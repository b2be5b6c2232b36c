#pragma once

#include "data/DataSetFile.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class QTreeView;

namespace vantrix {

// What the manager hands the data set editor: both folders, the data set's file and name
// (empty for a new one) and the names already taken.
struct DataSetEditorRequest {
    QString dataSourceFolder;
    QString dataSetFolder;
    QString path;
    QString name;
    QStringList taken;
};

// Runs the editor (true when it ended with OK) and the preview; tests answer from a script.
class DataSetDialogRunner {
public:
    virtual ~DataSetDialogRunner() = default;
    virtual bool RunEditor(const DataSetEditorRequest& request) = 0;
    virtual void RunPreview(const QString& connectionString, const QString& sql) = 0;
};

// The runner that opens the real editor and preview dialogs.
std::unique_ptr<DataSetDialogRunner> MakeDialogDataSetRunner(QWidget* parent);

// The data set manager without widgets: the rows of the folder and the commands. Messages and
// questions go through Prompt().
class DataSetManagerModel {
public:
    enum ViewMenu { kIconView = 20000, kReportView = 20001 };

    DataSetManagerModel(const QString& dataSourceFolder, const QString& dataSetFolder);

    const QString& DataSourceFolder() const { return dataSourceFolder_; }
    const QString& DataSetFolder() const { return dataSetFolder_; }
    const std::vector<DataSetEntry>& Rows() const { return rows_; }
    // The selection mark: the row last selected, -1 for none.
    int selection = -1;

    // The view menu button: the list starts in the report view under "列表".
    bool iconView = false;
    int viewButtonId = kReportView;
    QString viewButtonText = QStringLiteral("列表");
    void OnViewMenu(int id);
    // A click on the button's face that chose no entry.
    void OnViewButton();

    void RefreshList();
    void OnAdd(DataSetDialogRunner& runner);
    void OnEdit(DataSetDialogRunner& runner);
    void OnDelete();
    void OnPreview(DataSetDialogRunner& runner);

private:
    const DataSetEntry* Selected() const;
    // The remove question for a selected data set whose file is gone.
    void AskRemoveMissing(int index);
    QStringList Names() const;

    QString dataSourceFolder_;
    QString dataSetFolder_;
    std::vector<DataSetEntry> rows_;
};

// Dialog 15020 "数据集配置": five command buttons, the view menu button 15091 and the data set
// list 15045 (a report view, or its icon view 15045.icons). It has no OK button; the close box
// and Escape end it.
class CDataSetDlg : public QDialog {
public:
    // A null runner opens the real editor and preview. The folders are DataSource and DataSet
    // beside the program.
    explicit CDataSetDlg(QWidget* parent = nullptr, DataSetDialogRunner* runner = nullptr);
    ~CDataSetDlg() override;

    DataSetManagerModel& Model() { return *model_; }
    // Reads the folder into the list (opening the dialog does this).
    void OnInitDialog();

    void Refresh();
    void Add();
    void Edit();
    void Delete();
    void Preview();
    void ChooseView(int id);

private:
    void ShowRows();
    void ShowView();
    void SelectionChanged(int row);

    std::unique_ptr<DataSetManagerModel> model_;
    std::unique_ptr<DataSetDialogRunner> ownRunner_;
    DataSetDialogRunner* runner_;
    QStandardItemModel* items_;
    QStackedWidget* views_;
    QTreeView* report_;
    QListView* icons_;
    QToolButton* viewButton_;
};

} // namespace vantrix
