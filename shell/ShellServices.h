#pragma once

#include "model/DPaper.h"
#include "print/PrintJob.h"

#include <QString>
#include <QTime>
#include <cstdint>
#include <optional>

class QPoint;
class QWidget;

namespace vantrix {

class UIBaseCanvas;
class CQVRClientData;

// Time as the shell sees it: the tick count that drives auto-save and the local time of the
// status messages. Tests install a fake.
class ShellClock {
public:
    virtual ~ShellClock() = default;
    virtual uint32_t Tick() = 0; // milliseconds, wrapping
    virtual QTime LocalTime() = 0;
};

// The paper wizard for a new label; nothing when cancelled.
class PaperWizardRunner {
public:
    virtual ~PaperWizardRunner() = default;
    virtual std::optional<DPaper> RunNewLabel(bool wizardSwitch, QWidget* parent) = 0;
};

// The save-label dialog's answer: the category folder, the label name and the full path of
// the new file (folder + "/" + name + ".zlf").
struct SaveLabelChoice {
    QString categoryFolder;
    QString name;
    QString path;
};

class SaveLabelRunner {
public:
    virtual ~SaveLabelRunner() = default;
    virtual std::optional<SaveLabelChoice> Run(const QString& presetName, QWidget* parent) = 0;
};

// The quick-print dialog, run modally for one job.
class PrintDialogRunner {
public:
    virtual ~PrintDialogRunner() = default;
    virtual void Run(const PrintJobRecord& job, QWidget* parent) = 0;
};

// What the document tells the main frame: the coordinates pane, the properties and field
// panes, the user label pane and the format toolbar. The defaults do nothing.
class FrameHooks {
public:
    virtual ~FrameHooks() = default;
    virtual void ShowCoordinates(const QString& text) { (void)text; }
    virtual void ShowProperties(UIBaseCanvas& canvas) { (void)canvas; }
    virtual void RefreshFieldPane() {}
    virtual void RefreshUserLabels() {}
    virtual void SetTitle(QWidget* view, const QString& title) { (void)view, (void)title; }
    // A label file opened or first saved: first in the recent-file list.
    virtual void AddRecentFile(const QString& path) { (void)path; }
    // True when the file at path is the file of an open label other than view's.
    virtual bool IsOpenInOtherLabel(QWidget* view, const QString& path) {
        (void)view, (void)path;
        return false;
    }
    // The view's edit menu at a screen point.
    virtual void ShowContextMenu(QWidget* view, const QPoint& screenPoint) {
        (void)view, (void)screenPoint;
    }
};

// The process-wide services; the program installs its own, tests install fakes. Null
// restores the default.
ShellClock& Clock();
void SetClock(ShellClock* clock);
PaperWizardRunner& PaperWizard();
void SetPaperWizard(PaperWizardRunner* runner);
SaveLabelRunner& SaveLabelDialog();
void SetSaveLabelDialog(SaveLabelRunner* runner);
PrintDialogRunner& PrintDialog();
void SetPrintDialog(PrintDialogRunner* runner);
FrameHooks& Frame();
void SetFrame(FrameHooks* hooks);

// The process-wide folders and the bound items of the active label.
CQVRClientData& ClientData();

// "[hh:mm:ss] text" with the local time, to the status bar through the message sink.
void ShowStatusMessage(const QString& text);

} // namespace vantrix
