#pragma once

#include <QString>

class QWidget;

namespace vantrix {

// The add-in's message sink. The helper program is kept free of the designer's widget layers,
// so it has this small sink of its own; the designer installs an adapter to its own sink when
// it opens the add-in manager.
class AddinPrompt {
public:
    virtual ~AddinPrompt() = default;
    // A message box with an OK button; true when it was closed with OK.
    virtual bool Message(const QString& text) = 0;
};

// Shows a QMessageBox with plain text.
class BoxAddinPrompt : public AddinPrompt {
public:
    explicit BoxAddinPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    bool Message(const QString& text) override;

private:
    QWidget* parent_;
};

AddinPrompt& GetAddinPrompt();
void SetAddinPrompt(AddinPrompt* prompt); // null restores the message-box sink

} // namespace vantrix
