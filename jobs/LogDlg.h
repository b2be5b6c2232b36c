#pragma once

#include "jobs/SQLiteHelper.h"
#include "print/PrintJob.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <functional>
#include <string>

class QButtonGroup;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrix {

// The time a log row shows: its moment in local time, "YYYY-MM-DD HH:MM:SS".
QString LocalLogTime(int64_t utcSeconds);

// The rows' print data as one array of records: each text that parses is added, an array
// (a multi-record page) with its elements, anything else as it is; texts that do not parse
// are skipped.
Json::Value LogRowsToPrintData(const QStringList& texts);

// "打印日志": a label tree, a date range and a search text; lists the rows of the chosen
// label's print log, reprints selected rows and clears a log. The tree, the query, the
// reprint and the clearing are left to a subclass.
class CLogDlg : public QDialog {
public:
    explicit CLogDlg(QWidget* parent = nullptr);

    virtual void FillTree() = 0;
    void SortAscending();
    void SortDescending();
    virtual void Query() = 0;
    virtual void Reprint() = 0;
    virtual void ClearLog() = 0;

    // The list's lines from the rows, in time order or reversed.
    void RefillList();
    // The selected lines' print data, top to bottom; false (with a message) without any.
    bool GetSelectedRowsJson(std::string& json);

    QTreeWidget* tree() const { return tree_; }
    QTreeWidget* list() const { return list_; }

protected:
    // Runs FillTree once the subclass exists.
    void showEvent(QShowEvent* event) override;
    void Initialise();

    bool descending_ = false;
    PrintLogArray rows_;
    QTreeWidget* tree_;
    QTreeWidget* list_;
    QDateEdit* from_;
    QDateEdit* to_;
    QComboBox* filter_;
    QLineEdit* search_;
    bool filled_ = false;
};

// The print log dialog on the local log files of the user's labels.
class CLogLocalDlg : public CLogDlg {
public:
    explicit CLogLocalDlg(QWidget* parent = nullptr);

    // What a reprint hands its pages to (the quick-print dialog, run modally).
    using QuickPrintHook = std::function<void(const PrintJobRecord& job)>;
    static void SetQuickPrintHook(QuickPrintHook hook);

    void FillTree() override;
    void Query() override;
    void Reprint() override;
    void ClearLog() override;

    const QString& labelId() const { return labelId_; }
    const QString& labelPath() const { return labelPath_; }

private:
    // A failed query shows no rows and leaves no label to reprint from or clear.
    void Fail(const QString& message);

    QString labelId_;
    QString labelPath_;
    QHash<QTreeWidgetItem*, QString> itemPaths_;
};

} // namespace vantrix
