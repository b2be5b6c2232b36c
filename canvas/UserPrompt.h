#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vantrix {

// The one message sink of the program: message boxes, balloon tips and status texts all go
// through it, so commands run headless and tests read the exact texts.
class UserPrompt {
public:
    enum class Icon { None, Information, Warning, Error, Question };
    // YesNoDefaultNo: 否 is the default button, for a question whose 是 replaces a file.
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, YesNoDefaultNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~UserPrompt() = default;

    // A message box; returns the button pressed (Ok for a plain box). Esc or the box's close
    // button answer Cancel, also where the box has no Cancel button.
    virtual Answer Message(const QString& text, Buttons buttons = Buttons::Ok,
                           Icon icon = Icon::None, const QString& caption = {}) = 0;
    // A balloon tip pointing at `anchor` (a control of an open dialog); title and icon may be
    // empty.
    virtual void Balloon(QWidget* anchor, const QString& text, const QString& title = {},
                         Icon icon = Icon::None) = 0;
    // A text for the main window's status bar.
    virtual void Status(const QString& text) = 0;

    // Shorthands.
    void Info(const QString& text) { Message(text, Buttons::Ok, Icon::Information); }
    bool AskYesNo(const QString& text) {
        return Message(text, Buttons::YesNo, Icon::Question) == Answer::Yes;
    }
};

// Shows real QMessageBox windows and balloon tips; status texts go to a callback when one is set.
class WidgetUserPrompt : public UserPrompt {
public:
    explicit WidgetUserPrompt(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    using StatusHandler = void (*)(void* context, const QString& text);
    void SetStatusHandler(StatusHandler handler, void* context) {
        statusHandler_ = handler;
        statusContext_ = context;
    }

    Answer Message(const QString& text, Buttons buttons, Icon icon,
                   const QString& caption) override;
    void Balloon(QWidget* anchor, const QString& text, const QString& title, Icon icon) override;
    void Status(const QString& text) override;

private:
    QWidget* parent_ = nullptr;
    StatusHandler statusHandler_ = nullptr;
    void* statusContext_ = nullptr;
};

// The process-wide sink; the program installs its own at start, tests install a recorder.
UserPrompt& Prompt();
void SetPrompt(UserPrompt* prompt); // null restores the widget sink

// Open and save file pickers, injected like the message sink.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // `filter` in Qt form, e.g. "图片 (*.bmp *.jpg *.jpeg *.png *.gif)". Empty result = cancelled.
    virtual QString OpenFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& directory = {}) = 0;
    // `defaultSuffix` (no dot) completes a name typed without an extension before the dialog
    // asks whether an existing file is replaced.
    virtual QString SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                             const QString& proposedPath = {},
                             const QString& defaultSuffix = {}) = 0;
    // Several files at once; by default one pick of OpenFile. Empty result = cancelled.
    virtual QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& filter,
                                  const QString& directory = {}) {
        const QString file = OpenFile(parent, caption, filter, directory);
        return file.isEmpty() ? QStringList() : QStringList{file};
    }
    virtual QString ChooseFolder(QWidget* parent, const QString& caption,
                                 const QString& directory = {}) = 0;
};

class DialogFilePicker : public FilePicker {
public:
    QString OpenFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& directory) override;
    QStringList OpenFiles(QWidget* parent, const QString& caption, const QString& filter,
                          const QString& directory) override;
    QString SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& proposedPath, const QString& defaultSuffix) override;
    QString ChooseFolder(QWidget* parent, const QString& caption,
                         const QString& directory) override;
};

FilePicker& Picker();
void SetPicker(FilePicker* picker); // null restores the dialog picker

// The save dialog's question before `path` replaces an existing file, in Qt's own words, with
// 否 as its default as in Qt's; true is Yes.
bool AskReplaceFile(const QString& path, const QString& caption);
// A save dialog whose name gets `suffix` (no dot) when it has no extension. A name the picker
// returns without one is completed here and, when that file exists, asked about again, since
// the picker asked about the name without it. Empty = cancelled or not to be replaced.
QString PickSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& proposedPath, const QString& suffix);

} // namespace vantrix
