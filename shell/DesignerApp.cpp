#include "shell/DesignerApp.h"

#include "model/IniFile.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesktopIntegration.h"
#include "shell/InstallationId.h"
#include "shell/MainFrame.h"
#include "shell/PreviewMode.h"
#include "shell/QuickEntryLibrary.h"
#include "shell/WelcomeDialog.h"

#include <QGuiApplication>
#include <QScreen>

namespace vantrix {

CQVRStandardApp::CQVRStandardApp() = default;
CQVRStandardApp::~CQVRStandardApp() = default;

bool CQVRStandardApp::InitInstance(const QStringList& arguments) {
    commandLine_ = ParseCommandLine(arguments);
    switch (commandLine_.mode) {
    case StartMode::Install:
        InstallDesktopIntegration(GetProgramFilePath(), UserDesktopFolders());
        return false;
    case StartMode::Uninstall:
        UninstallDesktopIntegration(UserDesktopFolders());
        return false;
    case StartMode::Preview:
        exitCode_ = RunPreview(commandLine_.labelFile(), commandLine_.dataFile()) ? 0 : 1;
        return false;
    case StartMode::Normal:
    case StartMode::Open:
        break;
    }
    LoadAutoSaveSettings();
    GetMachineId();
    window_ = std::make_unique<CMainFrameStandard>();
    {
        CWelcomeDlg welcome;
        welcome.exec();
    }
    // Without a window manager "maximised" has no effect: the window takes the screen itself.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window_->setGeometry(screen->availableGeometry());
    window_->showMaximized();
    QuickEntry().Load(GetProgramDir());
    if (commandLine_.mode == StartMode::Open)
        window_->OpenDocumentFile(commandLine_.labelFile());
    return true;
}

int CQVRStandardApp::ExitInstance() {
    window_.reset();
    QuickEntry().Unload();
    return exitCode_;
}

} // namespace vantrix
