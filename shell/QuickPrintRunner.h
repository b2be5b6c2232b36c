#pragma once

#include "jobs/QuickPrintDlg.h"
#include "shell/ShellServices.h"

namespace vantrix {

// The program's print dialog: preview mode, the print command and quick-entry rows open the
// quick-print dialog on a copy of the job; the dialog is a window of its own, without a
// parent.
class QuickPrintDialogRunner : public PrintDialogRunner {
public:
    void Run(const PrintJobRecord& job, QWidget*) override {
        PrintJobRecord copy = job;
        CQVRPreviewStandard dialog(&copy);
        dialog.exec();
    }
};

} // namespace vantrix
