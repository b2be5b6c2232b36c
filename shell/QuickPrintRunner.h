#pragma once

#include "jobs/QuickPrintDlg.h"
#include "shell/ShellServices.h"

#include <QApplication>

namespace vantrix {

// The program's print dialog: preview mode, the print command and quick-entry rows open the
// quick-print dialog on a copy of the job; the dialog is a window of its own, without a
// parent.
class QuickPrintDialogRunner : public PrintDialogRunner {
public:
    void Run(const PrintJobRecord& job, QWidget*) override {
        // A dialog opened while a run goes on would hold that run until it closed.
        if (CQVRPreviewStandard::AnyRunning()) {
            QApplication::beep();
            return;
        }
        PrintJobRecord copy = job;
        CQVRPreviewStandard dialog(&copy);
        dialog.exec();
    }
};

} // namespace vantrix
