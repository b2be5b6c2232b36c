#include "shell/ShellServices.h"

#include "canvas/ClientData.h"

#include "canvas/UserPrompt.h"
#include "canvas/ui/UIControl.h"
#include "jobs/PaperWizard.h"

namespace vantrix {

namespace {

class SystemClock : public ShellClock {
public:
    uint32_t Tick() override { return TickCountNow(); }
    QTime LocalTime() override { return QTime::currentTime(); }
};

class DialogPaperWizard : public PaperWizardRunner {
public:
    std::optional<DPaper> RunNewLabel(bool wizardSwitch, QWidget* parent) override {
        CPaperWizard wizard(wizardSwitch ? 1 : 0, parent);
        if (wizard.exec() != QDialog::Accepted)
            return std::nullopt;
        return wizard.paper;
    }
};

// The default while the program has installed no save-label dialog: nothing is saved.
class NoSaveLabel : public SaveLabelRunner {
public:
    std::optional<SaveLabelChoice> Run(const QString&, QWidget*) override { return std::nullopt; }
};

// The default while the program has installed no print dialog: nothing is printed.
class NoPrintDialog : public PrintDialogRunner {
public:
    void Run(const PrintJobRecord&, QWidget*) override {}
};

template <class T, class D> struct Slot {
    T* current = nullptr;
    D fallback;
    T& get() { return current ? *current : fallback; }
};

Slot<ShellClock, SystemClock> g_clock;
Slot<PaperWizardRunner, DialogPaperWizard> g_wizard;
Slot<SaveLabelRunner, NoSaveLabel> g_saveLabel;
Slot<PrintDialogRunner, NoPrintDialog> g_print;
Slot<FrameHooks, FrameHooks> g_frame;

} // namespace

ShellClock& Clock() {
    return g_clock.get();
}
void SetClock(ShellClock* clock) {
    g_clock.current = clock;
}
PaperWizardRunner& PaperWizard() {
    return g_wizard.get();
}
void SetPaperWizard(PaperWizardRunner* runner) {
    g_wizard.current = runner;
}
SaveLabelRunner& SaveLabelDialog() {
    return g_saveLabel.get();
}
void SetSaveLabelDialog(SaveLabelRunner* runner) {
    g_saveLabel.current = runner;
}
PrintDialogRunner& PrintDialog() {
    return g_print.get();
}
void SetPrintDialog(PrintDialogRunner* runner) {
    g_print.current = runner;
}
FrameHooks& Frame() {
    return g_frame.get();
}
void SetFrame(FrameHooks* hooks) {
    g_frame.current = hooks;
}

CQVRClientData& ClientData() {
    static CQVRClientData data;
    return data;
}

void ShowStatusMessage(const QString& text) {
    const QTime t = Clock().LocalTime();
    Prompt().Status(QString::asprintf("[%02d:%02d:%02d] ", t.hour(), t.minute(), t.second()) +
                    text);
}

} // namespace vantrix
