#pragma once

#include "shell/CommandLine.h"

#include <QStringList>
#include <memory>

namespace vantrix {

class DesignerInstance;
class DesignerWindow;

// The application: picks the mode from the command line, runs install, uninstall and preview
// to their end, or builds the designer's main window and binds the quick-entry library.
class CQVRStandardApp {
public:
    CQVRStandardApp();
    ~CQVRStandardApp();

    // `arguments` without the program name. False when the run ends here (install,
    // uninstall, preview); true when the main window is up and the event loop should run.
    bool InitInstance(const QStringList& arguments);
    const CQVRCommandLineInfo& CommandLine() const { return commandLine_; }
    DesignerWindow* MainWindow() const { return window_.get(); }
    // Whether this designer takes the files opened from the desktop.
    bool TakesOpenedFiles() const;
    // The run's exit status when it ended in InitInstance: 1 when the preview could not
    // start (its message was shown) or install or uninstall was not done whole, else 0.
    int ExitInstance();
    // After ExitInstance: the files handed to this designer that it did not open (it was
    // quitting); they go to a designer started for them.
    const QStringList& UnopenedFiles() const { return unopenedFiles_; }

private:
    CQVRCommandLineInfo commandLine_;
    std::unique_ptr<DesignerInstance> instance_;
    std::unique_ptr<DesignerWindow> window_;
    QStringList unopenedFiles_;
    int exitCode_ = 0;
};

} // namespace vantrix
