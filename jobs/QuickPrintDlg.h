#pragma once

#include "canvas/ui/UIControl.h"
#include "data/RowForms.h"
#include "jobs/PrintSender.h"
#include "jobs/SQLiteHelper.h"
#include "print/PrintJob.h"

#include <QDialog>
#include <optional>
#include <string>
#include <vector>

class QEventLoop;

namespace vantrix {

class UIHostWidget;
class UILabel;
class UIImageButton;
class UINumericUpDown;
class UICheckBox;
class UIBasePrint;

// The dialogs the quick-print dialog opens, injected so that its commands run headless.
class QuickPrintDialogs {
public:
    virtual ~QuickPrintDialogs() = default;
    // The query scheme dialog on a solution file: its rows (UTF-8 JSON) after OK.
    virtual std::optional<std::string> RunSolution(const QString& solutionPath) = 0;
    // Manual entry and spreadsheet import for these field names: its rows after OK.
    virtual std::optional<std::string> RunDataSource(const QStringList& fieldNames) = 0;
    // The row form of one record; true after OK with the edited texts in `values`.
    virtual bool RunRowForm(FieldTexts& values) = 0;
    // The batch list, one row per page; true after OK with the edited rows.
    virtual bool RunRowList(std::vector<FieldTexts>& rows) = 0;
    // The print settings dialog: the chosen port after OK.
    virtual std::optional<QString> RunPortSetting(const QString& currentPort) = 0;
};

// The real dialogs, each without a parent.
class WidgetQuickPrintDialogs : public QuickPrintDialogs {
public:
    std::optional<std::string> RunSolution(const QString& solutionPath) override;
    std::optional<std::string> RunDataSource(const QStringList& fieldNames) override;
    bool RunRowForm(FieldTexts& values) override;
    bool RunRowList(std::vector<FieldTexts>& rows) override;
    std::optional<QString> RunPortSetting(const QString& currentPort) override;
};

// "打印预览": prints a job page by page with copies, intervals, key checks and print logs.
// The whole client area is one drawn control tree: the options on the left, the print list
// on the right. Every message goes to the status line.
class CQVRPreviewStandard : public QDialog,
                            public OnClickListener,
                            public OnCheckChangedListener,
                            public OnValueChangedListener,
                            public OnDataItemDbClickListener {
public:
    enum ControlId {
        kBatchEdit = 997,
        kFilterDataSet = 998,
        kSetDataSource = 999,
        kPrint = 1000,
        kCancel = 1100,
        kChangePort = 1200,
    };

    // `dialogs` null gives the real dialogs.
    explicit CQVRPreviewStandard(PrintJobRecord* job, QWidget* parent = nullptr,
                                 QuickPrintDialogs* dialogs = nullptr);
    ~CQVRPreviewStandard() override;

    // Reads the options, loads the label and the data; run once by exec, or by a test.
    void OnInitDialog();
    int exec() override;
    // 0 when the print data loaded, -1 otherwise (with the reason in the status line).
    int LoadPrintData(const std::string& json);

    void OnClick(UIControl* sender) override;
    void OnCheckChanged(UIControl* sender, bool checked) override;
    void OnValueChanged(UIControl* sender, int value) override;
    void OnDataItemDbClick(UIControl* sender, int item) override;

    // The print run of the print button. Loading and sending run on a worker while the
    // window stays in its event loop. During a run 取消, the window's close and Esc stop it:
    // the item being sent gets a moment to end, then its send is cancelled and its outcome
    // is unknown. No second run starts while one is on.
    void Print();
    // The longest wait for one load or send, whatever the port does (its own limits are
    // shorter: TCP 5 s connect, 120 s send, 30 s reply; spooler 20 s a call; devices 30 s).
    static constexpr int kSendLimitMs = 180000;
    bool Running() const { return running_; }
    // Whether a print run of any quick-print dialog is on.
    static bool AnyRunning();
    void reject() override;
    KeyLookup IsKeyPrinted(const std::string& key) const;
    bool WriteLog(const std::string& key, const std::string& data) const;
    void ShowPrintingStatus();
    void SetItemResult(int item, int result);
    void SetItemResult(int item, int result, const QString& message);
    void ShowEndText(int total, int failures);
    // Runs the event loop for `milliseconds` (one pass for 0); ends at once when the
    // application is quitting or the run is stopped.
    void WaitWithMessages(unsigned milliseconds);
    // Time spent idle in the pauses of WaitWithMessages since the dialog was made.
    int64_t SleptNanoseconds() const { return sleptNs_; }

    UIHostWidget* Host() const { return host_; }
    UIControl* Root() const;
    UIControl* FindControl(int id) const;
    QString StatusText() const;
    QString TotalText() const;
    QString PortText() const;

    PrintJobRecord* job;
    UILabel* totalLabel = nullptr;
    UILabel* statusLabel = nullptr;
    UILabel* portLabel = nullptr;
    UILabel* uniqueKeyLabel = nullptr;
    UIImageButton* batchEditButton = nullptr;
    UIImageButton* filterButton = nullptr;
    UIImageButton* dataSourceButton = nullptr;
    UIImageButton* printButton = nullptr;
    UINumericUpDown* interval = nullptr;
    UINumericUpDown* copies = nullptr;
    UICheckBox* printDefaultBox = nullptr;
    UICheckBox* autoCloseBox = nullptr;
    UICheckBox* uniqueKeyBox = nullptr;
    UIBasePrint* list = nullptr;
    UIImageButton* cancelButton = nullptr;
    UIControl* optionsBox = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void setStatus(const QString& text);
    void setTotal(int64_t count);
    void repaintList();
    void runFilterDataSet();
    // Disables every control but 取消 for a run, and enables them again after it.
    void setRunning(bool on);
    // Asks the run on to stop: its pause and its send wait end.
    void StopRun();
    // Runs the window's event loop for `milliseconds`; StopRun ends it early.
    void pumpFor(unsigned milliseconds);
    // One slice of a wait for the print log's lock; true when the run is to stop.
    bool waitForLogLock(int milliseconds);

    UIHostWidget* host_;
    QuickPrintDialogs* dialogs_;
    std::unique_ptr<QuickPrintDialogs> ownDialogs_;
    bool initialized_ = false;
    bool quitting_ = false;
    bool running_ = false;
    bool stopRequested_ = false;
    bool closeRequested_ = false;
    bool printWasEnabled_ = false;
    int64_t sleptNs_ = 0;
    PrintLogRun* log_ = nullptr; // the print log of the run on
    std::unique_ptr<PrintSender> sender_;
    QEventLoop* pauseLoop_ = nullptr;
};

} // namespace vantrix
