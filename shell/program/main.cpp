#include "canvas/UserPrompt.h"
#include "model/QtTranslations.h"
#include "shell/CommandLine.h"
#include "shell/DesignerApp.h"
#include "shell/DesignerInstance.h"
#include "shell/DesignerWindow.h"
#include "shell/LibraryDialogs.h"
#include "shell/QuickPrintRunner.h"
#include "shell/ShellServices.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

// Install and uninstall write files and run the cache tools, with no window: they need no
// display, as from a terminal over ssh. -1 for any other start.
int RunWithoutDisplay(int argc, char** argv) {
    using namespace vantrix;
    QStringList words;
    for (int i = 1; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    const StartMode mode = ParseCommandLine(words).mode;
    if (mode != StartMode::Install && mode != StartMode::Uninstall)
        return -1;
    QCoreApplication app(argc, argv);
    CQVRStandardApp designer;
    designer.InitInstance(QCoreApplication::arguments().mid(1));
    return designer.ExitInstance();
}

} // namespace

int main(int argc, char** argv) {
    using namespace vantrix;
    if (const int status = RunWithoutDisplay(argc, argv); status >= 0)
        return status;
    // Without a display the widgets cannot start: say so instead of aborting.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        !std::getenv("QT_QPA_PLATFORM")) {
        std::fputs("QVRStandard: no display found (DISPLAY is not set). Start it on a desktop "
                   "or under xvfb-run.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QVRStandard"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));
    InstallQtTranslations();

    WidgetUserPrompt prompt;
    SetPrompt(&prompt);
    QuickPrintDialogRunner printDialog;
    SetPrintDialog(&printDialog);
    LabelEditorRunner saveDialog;
    SetSaveLabelDialog(&saveDialog);
    CQVRStandardApp designer;
    int result = 0;
    const bool started = designer.InitInstance(app.arguments().mid(1));
    if (started) {
        ShowPromptsIn(prompt, designer.MainWindow());
        result = app.exec();
    }
    const int exitCode = designer.ExitInstance();
    // Files handed over while the designer was quitting: its socket is closed by now, so
    // the designer started for them becomes the one that takes the next.
    StartDesignerFor(QCoreApplication::applicationFilePath(), designer.UnopenedFiles());
    SetSaveLabelDialog(nullptr);
    SetPrintDialog(nullptr);
    SetPrompt(nullptr);
    // A run that ended in start-up (install, uninstall, preview) exits with its own status.
    return started ? result : exitCode;
}
