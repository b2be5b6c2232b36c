#pragma once

#include "quickentry/QVRDataPrint.h"
#include "quickentry/QuickEntryRows.h"
#include "quickentry/QuickSheetModel.h"

#include <QDialog>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrix {

class SheetView;

// The quick-entry form "快速打印工具": a sheet whose first row holds the label's field names;
// each print command hands the chosen rows to the host as JSON print data and waits until the
// host returns.
class TFrmLabelTool : public QDialog {
    Q_OBJECT
public:
    explicit TFrmLabelTool(QWidget* parent = nullptr);
    ~TFrmLabelTool() override;

    // The receiver of the rows, read once; a null host or callback receives nothing.
    void SetHost(const QvrQuickEntryHost* host);

    QString MyPath;        // label path; kept, not used by the form
    QString MyFName;       // label name; kept, not used by the form
    QString MyFDataSource; // the field list as handed over
    int FieldCount = 0;    // headings counted by the last print command

    QuickSheetModel& SheetModel() { return model_; }
    SheetView& Sheet() { return *sheet_; }

    // Runs one print command on the sheet as it stands.
    void PrintRows(PrintCommand command);

public Q_SLOTS:
    void btnInportClick();
    void btnOutPutClick();
    void btnPrintOneClick() { PrintRows(PrintCommand::ThisRow); }
    void btnPrintAllClick() { PrintRows(PrintCommand::AllRows); }
    void Button2Click() { PrintRows(PrintCommand::SelectedAreas); }
    void Button3Click() { PrintRows(PrintCommand::RowRange); }
    void btnCloseClick() { reject(); }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void btnSendMesClick();
    void ShowFindBar();
    void FindNext();

    QuickSheetModel model_;
    SheetView* sheet_ = nullptr;
    QCheckBox* chPreview_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findText_ = nullptr;
    QLabel* findResult_ = nullptr;
    std::string memo1_; // the payload between building and sending
    void* context_ = nullptr;
    decltype(QvrQuickEntryHost::deliverRows) deliverRows_ = nullptr;
    bool shown_ = false;
};

} // namespace vantrix
