#include "canvas/dialogs/BarcodeEdit.h"

#include "barcode/BarcodeFrontEnd.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace vantrix {

CBarcodeEdit::CBarcodeEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
}

void CBarcodeEdit::SetSymbology(const QString& symbology) {
    symbology_ = symbology;
    if (!IsValidBarcodeText(symbology_, toPlainText()))
        clear();
}

QString CBarcodeEdit::Filter(const QString& typed) const {
    QString kept;
    int length = static_cast<int>(toPlainText().size());
    for (QChar ch : typed) {
        if (ch.unicode() > 31 && !IsValidBarcodeChar(symbology_, length, ch.unicode()))
            continue;
        kept += ch;
        ++length;
    }
    return kept;
}

void CBarcodeEdit::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (!shortcut && !typed.isEmpty() && Filter(typed) != typed) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CBarcodeEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        const QString kept = Filter(commit);
        if (kept != commit) {
            QInputMethodEvent filtered(event->preeditString(), event->attributes());
            filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&filtered);
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

} // namespace vantrix
