#include "canvas/dialogs/BarcodeEdit.h"

#include "barcode/BarcodeFrontEnd.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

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
    for (QChar ch : WithoutControlChars(typed)) {
        if (!IsValidBarcodeChar(symbology_, length, ch.unicode()))
            continue;
        kept += ch;
        ++length;
    }
    return kept;
}

void CBarcodeEdit::keyPressEvent(QKeyEvent* event) {
    // Enter belongs to the dialog (its default button), Tab to the focus chain, with any
    // modifier: neither puts a line break or a tab into a code.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore();
        return;
    default:
        break;
    }
    const QString typed = event->text();
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    // Keys whose text is a control character (Backspace, Delete, Esc) edit or leave; the
    // edit never inserts them.
    const bool character = !typed.isEmpty() && WithoutControlChars(typed) == typed;
    if (!shortcut && character && Filter(typed) != typed) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CBarcodeEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText())
        return;
    // Pasted or dropped text keeps every character but the control characters.
    insertPlainText(WithoutControlChars(source->text()));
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
