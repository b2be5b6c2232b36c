#pragma once

#include "data/DataSetFile.h"
#include "data/DataSourceDlg.h"
#include "data/GridEdit.h"
#include "data/QueryScheme.h"
#include "data/SolutionFile.h"
#include "data/db/DatabaseTask.h"

#include <QByteArray>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace vantrix {

class DbWaitLine;

// The query scheme dialog without widgets: the binding, the data set's fields, the scheme
// list, the input controls' state, the conditions and the commands. Messages and questions go
// through Prompt().
class SolutionDialogModel {
public:
    explicit SolutionDialogModel(const QString& solutionFilePath);

    const SolutionFile& File() const { return file_; }

    // From the binding and its data set.
    QString sql;
    QString connectionString;
    QMap<QString, int> fieldTypes;
    std::vector<DataSetField> fields; // the field list, in data-set order
    QMap<QString, QString> binding;   // label data field -> data set field

    QStringList schemes; // "默认方案" first
    QString currentScheme;
    std::vector<ConditionRow> rows;

    // The input controls: list indexes (-1 for no selection) and the two value edits.
    int openingBracket = -1;
    int field = -1;
    QStringList comparisons; // what the comparison list offers for the field
    int comparison = -1;
    QString value;    // edit 15080
    QString setValue; // edit 15095
    int closingBracket = -1;
    int join = -1;
    enum class ValueMode { Plain, Disabled, Set };
    ValueMode valueMode = ValueMode::Plain;

    // The time number of the derived table's name.
    std::function<int32_t()> clock = CurrentTimeNumber;

    // UTF-8 JSON rows, set by a successful OnOK only.
    std::optional<QByteArray> result;

    bool LoadBinding();
    void OnInitDialog();
    void OnFieldChanged(int index);
    void OnCompareChanged(int index);
    bool OnAddCondition();
    void OnRemoveConditions(QList<int> selected);
    void OnClearConditions();
    // index into schemes; -1 for a click beside every item.
    void OnSchemeClick(int index);
    void OnSaveScheme(NamePrompter& names);
    // The default scheme holds the binding and is never deleted.
    bool CanDeleteScheme(int index) const;
    void OnDeleteScheme(int index);
    // An in-place edit of the grid.
    void SetCellText(int row, int column, const QString& text);
    // Runs the query through `runner`; true when the dialog ends with OK and result is set.
    bool OnOK();

    DbRunner runner = WaitForDatabase;

private:
    bool SaveScheme(const QString& name);

    SolutionFile file_;
};

// Dialog 15031 "条件过滤": the scheme list on the left, the condition inputs and the grid 15088
// on the right.
class CSolutionDlg : public QDialog {
public:
    // A null prompter gives the name dialog.
    explicit CSolutionDlg(const QString& solutionFilePath, QWidget* parent = nullptr,
                          NamePrompter* names = nullptr);
    ~CSolutionDlg() override;

    SolutionDialogModel& Model() { return model_; }
    // The result after OK.
    const std::optional<QByteArray>& Result() const { return model_.result; }

    void OnInitDialog();
    int exec() override;
    void reject() override;

    CButtonListCtrl* Grid() const { return grid_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void ShowSchemes();
    void ShowRows();
    void ShowValueControls();
    void OnViewMenu(int command);
    void OnFieldChanged();
    void OnCompareChanged();
    void OnAdd();
    void OnSchemeClick(const QPoint& point);
    void OnEditSet();
    void OnOK();
    void OnCancel();

    SolutionDialogModel model_;
    DbWaitLine* wait_ = nullptr;
    std::unique_ptr<NamePrompter> ownNames_;
    NamePrompter* names_;
    QListWidget* schemeList_;
    QToolButton* viewButton_;
    QPushButton* deleteButton_;
    QComboBox* openingList_;
    QComboBox* fieldList_;
    QComboBox* compareList_;
    QLineEdit* valueEdit_;
    QLineEdit* setEdit_;
    QToolButton* setButton_;
    QComboBox* closingList_;
    QComboBox* joinList_;
    QLabel* currentLabel_;
    CButtonListCtrl* grid_;
};

} // namespace vantrix
