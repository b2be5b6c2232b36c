/*
 * Keeps one process-wide message sink. GetAddinPrompt returns the sink given to SetAddinPrompt, or
 * a function-static BoxAddinPrompt while none is set.
 */
#include "addin/AddinPrompt.h"

#include <QMessageBox>

namespace vantrix {

namespace {
AddinPrompt* g_prompt = nullptr;
}

bool BoxAddinPrompt::Message(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Lumetta标准版"), text, QMessageBox::Ok,
                    parent_);
    // Plain text, so markup in a message is shown as it is.
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Ok;
}

AddinPrompt& GetAddinPrompt() {
    static BoxAddinPrompt boxes;
    return g_prompt ? *g_prompt : boxes;
}

void SetAddinPrompt(AddinPrompt* prompt) {
    g_prompt = prompt;
}

} // namespace vantrix
