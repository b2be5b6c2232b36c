#include "shell/DesignerApp.h"

#include "model/IniFile.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesignerInstance.h"
#include "shell/DesktopIntegration.h"
#include "shell/InstallationId.h"
#include "shell/MainFrame.h"
#include "shell/PreviewMode.h"
#include "shell/QuickEntryLibrary.h"
#include "shell/WelcomeDialog.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

namespace vantrix {

namespace {

// Install and uninstall tell what went wrong on standard error: they run from a terminal or
// a package script, with no window. The exit status.
int ReportProblems(const char* mode, const QStringList& problems) {
    for (const QString& problem : problems)
        std::fprintf(stderr, "QVRStandard %s: %s\n", mode, qPrintable(problem));
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

CQVRStandardApp::CQVRStandardApp() = default;
CQVRStandardApp::~CQVRStandardApp() = default;

bool CQVRStandardApp::InitInstance(const QStringList& arguments) {
    commandLine_ = ParseCommandLine(arguments);
    switch (commandLine_.mode) {
    case StartMode::Install:
        exitCode_ = ReportProblems(
            "install", InstallDesktopIntegration(GetProgramFilePath(), UserDesktopFolders()));
        return false;
    case StartMode::Uninstall:
        exitCode_ = ReportProblems("uninstall", UninstallDesktopIntegration(UserDesktopFolders()));
        return false;
    case StartMode::Preview:
        exitCode_ = RunPreview(commandLine_.labelFile(), commandLine_.dataFile()) ? 0 : 1;
        return false;
    case StartMode::Normal:
    case StartMode::Open:
        break;
    }
    // A file opened from the desktop goes to the designer running for this user and program
    // folder; only without one does this run become the designer.
    instance_ = std::make_unique<DesignerInstance>(DesignerSocketPath(GetProgramDir()));
    if (commandLine_.mode == StartMode::Open) {
        // Handed over one by one; once one is not taken, this run opens the rest.
        QStringList files;
        for (const QString& file : commandLine_.openFiles())
            files << AbsoluteRequestPath(file, QDir::currentPath());
        while (!files.isEmpty() && !files.front().isEmpty() && instance_->HandOver(files.front()))
            files.removeFirst();
        if (files.isEmpty()) {
            instance_.reset();
            return false;
        }
        for (const QString& file : files)
            instance_->Enqueue(file);
    } else {
        instance_->Listen();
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
    // Opened once nothing modal is up, then the window comes to the front (a window manager
    // may refuse to raise it).
    instance_->SetOpener([window = window_.get()](const QString& path) {
        // Closed: the designer is quitting, and the file opens in the next one.
        if (!window->isVisible())
            return false;
        window->OpenDocumentFile(path);
        if (window->isMinimized())
            window->showMaximized();
        window->raise();
        window->activateWindow();
        return true;
    });
    return true;
}

bool CQVRStandardApp::TakesOpenedFiles() const {
    return instance_ && instance_->IsListening();
}

int CQVRStandardApp::ExitInstance() {
    if (instance_)
        unopenedFiles_ = instance_->Close();
    instance_.reset();
    window_.reset();
    QuickEntry().Unload();
    return exitCode_;
}

} // namespace vantrix
