#include "shell/ShellServices.h"

#include "canvas/ClientData.h"

#include "canvas/UserPrompt.h"
#include "canvas/ui/UIControl.h"
#include "jobs/PaperWizard.h"
#include "model/DataFolders.h"

#include <QInputDialog>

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

// Until the save-label dialog exists: a name in the user labels folder.
class DefaultSaveLabel : public SaveLabelRunner {
public:
    std::optional<SaveLabelChoice> Run(const QString& presetName, QWidget* parent) override {
        bool ok = false;
        const QString name =
            QInputDialog::getText(parent, QStringLiteral("保存标签"), QStringLiteral("标签名称："),
                                  QLineEdit::Normal, presetName, &ok);
        SaveLabelChoice choice;
        choice.categoryFolder = GetUserLabelsDir();
        if (!ok || !ChildPath(choice.categoryFolder, name + QStringLiteral(".zlf"), choice.path))
            return std::nullopt;
        choice.name = name;
        return choice;
    }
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
Slot<SaveLabelRunner, DefaultSaveLabel> g_saveLabel;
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
