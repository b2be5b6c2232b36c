/*
 * Implements the widget-backed message sink and file picker, plus the process-wide accessors that
 * return an installed override or else a built-in static instance. Message builds a modal
 * QMessageBox, maps the Buttons choice to standard buttons and watches for Esc or window close so
 * that a dismissal can answer Cancel. Balloon falls back to a plain message box when it has no
 * anchor. AskReplaceFile and PickSaveFile sit on top of Prompt() and Picker(), so whatever sink
 * and picker are installed also receive their questions and dialogs.
 */
#include "canvas/UserPrompt.h"

#include "canvas/BalloonTip.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>

namespace vantrix {

namespace {

// Icon::None leaves the switch and reaches the NoIcon return, so a box shown with None has no
// icon.
QMessageBox::Icon ToBoxIcon(UserPrompt::Icon icon) {
    switch (icon) {
    case UserPrompt::Icon::Information:
        return QMessageBox::Information;
    case UserPrompt::Icon::Warning:
        return QMessageBox::Warning;
    case UserPrompt::Icon::Error:
        return QMessageBox::Critical;
    case UserPrompt::Icon::Question:
        return QMessageBox::Question;
    case UserPrompt::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Notes whether a box was put away by Esc or its window's close rather than by a button.
class DismissWatch : public QObject {
public:
    bool dismissed = false;

protected:
    // The filter only records the event. Returning the base filter's result lets every event,
    // including Esc and Close, reach the box, which still closes and returns from exec() as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel)) ||
            event->type() == QEvent::Close)
            dismissed = true;
        return QObject::eventFilter(watched, event);
    }
};

// Null means no override is installed, and Prompt() and Picker() then hand out their static
// defaults. The pointers are not owned: SetPrompt and SetPicker only store them, so an installed
// object must outlive its use.
UserPrompt* g_prompt = nullptr;
FilePicker* g_picker = nullptr;

} // namespace

UserPrompt::Answer WidgetUserPrompt::Message(const QString& text, Buttons buttons, Icon icon,
                                             const QString& caption) {
    // An empty caption gets the program's fixed title instead.
    QMessageBox box(ToBoxIcon(icon), caption.isEmpty() ? QStringLiteral("Lumetta标准版") : caption,
                    text, QMessageBox::NoButton, parent_);
    // Plain text keeps any markup characters in the message from being rendered as rich text.
    box.setTextFormat(Qt::PlainText);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    }
    // Qt lets Esc and the close button press 否 of a Yes/No box; here they answer Cancel,
    // which no button gives, so a question whose 否 discards something can keep it.
    DismissWatch watch;
    box.installEventFilter(&watch);
    const int pressed = box.exec();
    // A plain Ok box ignores the dismissal and maps exec()'s result through the switch below.
    // Every other button set answers Cancel.
    if (watch.dismissed && buttons != Buttons::Ok)
        return Answer::Cancel;
    // Any result other than Ok, Yes or No maps to Cancel.
    switch (pressed) {
    case QMessageBox::Ok:
        return Answer::Ok;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

void WidgetUserPrompt::Balloon(QWidget* anchor, const QString& text, const QString& title,
                               Icon icon) {
    // Without an anchor, the balloon becomes an Ok message box with no icon and the title as its
    // caption; the requested icon is dropped.
    if (!anchor) {
        Message(text, Buttons::Ok, Icon::None, title);
        return;
    }
    // Focus first: the balloon outlives the focus change, and the user types where it points.
    if (anchor->isEnabled() && anchor->focusPolicy() != Qt::NoFocus)
        anchor->setFocus();
    // Question has no balloon counterpart, so, like Information, it shows the information icon.
    const BalloonTip::Icon shown = icon == Icon::Error     ? BalloonTip::Icon::Error
                                   : icon == Icon::Warning ? BalloonTip::Icon::Warning
                                   : icon == Icon::None    ? BalloonTip::Icon::None
                                                           : BalloonTip::Icon::Information;
    BalloonTip::Show(anchor, text, title, shown);
}

void WidgetUserPrompt::Status(const QString& text) {
    // When no handler is set, status texts are dropped silently.
    if (statusHandler_)
        statusHandler_(statusContext_, text);
}

UserPrompt& Prompt() {
    // The default is built on the first call, has no parent widget and lives until exit; it is
    // used whenever no override is installed.
    static WidgetUserPrompt widgetPrompt;
    return g_prompt ? *g_prompt : widgetPrompt;
}

void SetPrompt(UserPrompt* prompt) {
    g_prompt = prompt;
}

QString DialogFilePicker::OpenFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& directory) {
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

QStringList DialogFilePicker::OpenFiles(QWidget* parent, const QString& caption,
                                        const QString& filter, const QString& directory) {
    return QFileDialog::getOpenFileNames(parent, caption, directory, filter);
}

QString DialogFilePicker::SaveFile(QWidget* parent, const QString& caption, const QString& filter,
                                   const QString& proposedPath, const QString& defaultSuffix) {
    // Without a suffix the static convenience call is enough. A default suffix needs a dialog
    // object to set it on.
    if (defaultSuffix.isEmpty())
        return QFileDialog::getSaveFileName(parent, caption, proposedPath, filter);
    QFileDialog dialog(parent, caption, proposedPath, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Qt completes a native dialog's name only after that dialog asked about the name without
    // the suffix; its own dialog completes the name first.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // value(0) gives an empty string when nothing was selected, and callers read that as
    // cancelled.
    return dialog.selectedFiles().value(0);
}

QString DialogFilePicker::ChooseFolder(QWidget* parent, const QString& caption,
                                       const QString& directory) {
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

bool AskReplaceFile(const QString& path, const QString& caption) {
    // The text is looked up in Qt's QFileDialog translation context, so it can use Qt's own
    // translated wording. Only the file name, not the full path, fills %1.
    const QString text =
        QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
            .arg(QFileInfo(path).fileName());
    return Prompt().Message(text, UserPrompt::Buttons::YesNoDefaultNo, UserPrompt::Icon::Warning,
                            caption) == UserPrompt::Answer::Yes;
}

QString PickSaveFile(QWidget* parent, const QString& caption, const QString& filter,
                     const QString& proposedPath, const QString& suffix) {
    QString path = Picker().SaveFile(parent, caption, filter, proposedPath, suffix);
    // A cancel (empty path) or a name that already has an extension is returned as is. For
    // example, "label" with suffix "png" becomes "label.png" below, while "label.txt" stays
    // unchanged.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    path += QLatin1Char('.') + suffix;
    // The picker only checked the name without the suffix, so an existing completed file is asked
    // about here. A refusal returns empty, which reads as cancelled.
    if (QFileInfo::exists(path) && !AskReplaceFile(path, caption))
        return {};
    return path;
}

FilePicker& Picker() {
    static DialogFilePicker dialogPicker;
    return g_picker ? *g_picker : dialogPicker;
}

void SetPicker(FilePicker* picker) {
    g_picker = picker;
}

} // namespace vantrix
