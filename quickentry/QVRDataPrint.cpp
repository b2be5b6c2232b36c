#include "quickentry/QVRDataPrint.h"

#include "canvas/UserPrompt.h"
#include "model/QtTranslations.h"
#include "quickentry/TFrmLabelTool.h"

#include <QApplication>
#include <QThread>
#include <exception>
#include <memory>

using vantrix::TFrmLabelTool;

namespace {

QString FromUtf8(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

} // namespace

extern "C" QVR_DATAPRINT_EXPORT int SetDllFormPRec(const QvrQuickEntryHost* host,
                                                   const char* labelPathUtf8,
                                                   const char* labelNameUtf8,
                                                   const char* fieldListUtf8) {
    // The form needs the caller's widget application and its UI thread.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return 1;
    // A host other than the designer may not have loaded Qt's own Chinese texts.
    vantrix::InstallQtTranslations();
    // Message boxes of the form belong to it while it runs; the sink is restored on every exit.
    struct PromptScope {
        explicit PromptScope(vantrix::UserPrompt* prompt) { vantrix::SetPrompt(prompt); }
        ~PromptScope() { vantrix::SetPrompt(nullptr); }
    };
    try {
        auto form = std::make_unique<TFrmLabelTool>(host ? host->view : nullptr);
        form->SetHost(host);
        form->MyPath = FromUtf8(labelPathUtf8);
        form->MyFName = FromUtf8(labelNameUtf8);
        form->MyFDataSource = FromUtf8(fieldListUtf8);
        vantrix::WidgetUserPrompt prompt(form.get());
        const PromptScope scope(&prompt);
        form->exec();
        return 0;
    } catch (const std::exception&) {
        return 1;
    }
}
