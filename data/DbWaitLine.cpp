#include "data/DbWaitLine.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace vantrix {

DbWaitLine::DbWaitLine(QDialog* dialog, bool ownCancel)
    : QWidget(dialog), dialog_(dialog), text_(new QLabel(this)),
      cancel_(new QPushButton(QStringLiteral("取消"), this)) {
    setObjectName(QStringLiteral("dbWait"));
    text_->setObjectName(QStringLiteral("dbWaitText"));
    cancel_->setObjectName(QStringLiteral("dbWaitCancel"));
    cancel_->setAutoDefault(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text_, 1);
    layout->addWidget(cancel_);
    connect(cancel_, &QPushButton::clicked, this, [this] { Stop(); });
    cancel_->setVisible(ownCancel);
    hide();
}

DbRunner DbWaitLine::Runner() {
    QPointer<DbWaitLine> self(this);
    return [self](const QString& activity, const DbTask::Work& work) {
        return self ? self->Run(activity, work) : WaitForDatabase(activity, work);
    };
}

DbWaitEnd DbWaitLine::Run(const QString& activity, const DbTask::Work& work) {
    const std::shared_ptr<DbTask> task = DbTask::Start(work);
    DbWaitEnd end = DbWaitEnd::Finished;
    WaitUntil(activity, [&](bool stop) {
        const std::optional<DbWaitEnd> e = task->Poll(stop);
        if (e)
            end = *e;
        return e.has_value();
    });
    return end;
}

namespace {

// The dialog's default button: the one Enter presses.
QPushButton* DefaultButton(QDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isDefault() && button->window() == dialog)
            return button;
    return nullptr;
}

} // namespace

void DbWaitLine::WaitUntil(const QString& activity, const std::function<bool(bool stop)>& over) {
    // Disabling the focused control hands the focus to 取消, which would then take Enter: the
    // focus and the default button go back to where they were when the wait is over.
    const QPointer<QWidget> focus = dialog_->focusWidget();
    const QPointer<QPushButton> defaultButton = DefaultButton(dialog_);
    // No second command while this one waits.
    std::vector<QPointer<QWidget>> disabled;
    for (QWidget* child : dialog_->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(child) ||
                             qobject_cast<QComboBox*>(child) || qobject_cast<QLineEdit*>(child) ||
                             qobject_cast<QAbstractItemView*>(child) ||
                             qobject_cast<QPlainTextEdit*>(child);
        if (!control || isAncestorOf(child) || !child->isEnabled() ||
            std::find(keep_.begin(), keep_.end(), child) != keep_.end())
            continue;
        child->setEnabled(false);
        disabled.emplace_back(child);
    }
    text_->setText(activity);
    show();
    raise();
    waiting_ = true;
    stop_ = false;
    closeAfter_ = false;

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(DbTask::kPollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (over(stop_)) {
            poll.stop();
            loop.quit();
        }
    });
    poll.start();
    loop.exec();

    waiting_ = false;
    hide();
    for (const QPointer<QWidget>& child : disabled)
        if (child)
            child->setEnabled(true);
    RestoreFocus(focus, defaultButton);
    if (closeAfter_) {
        QPointer<QDialog> dialog(dialog_);
        QTimer::singleShot(0, dialog, [dialog] {
            if (dialog)
                dialog->reject();
        });
    }
}

void DbWaitLine::RestoreFocus(QWidget* focus, QPushButton* defaultButton) {
    if (focus && focus->isEnabled() && focus->isVisible()) {
        focus->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* now = dialog_->focusWidget(); now && now != focus) {
        // The control is gone or the dialog had no focus yet: the first control in the tab
        // order takes it, as when the dialog is activated.
        for (QWidget* w = dialog_->nextInFocusChain(); w != dialog_; w = w->nextInFocusChain()) {
            if (w->window() == dialog_ && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
                w->isEnabled() && w->isVisible()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    // A focused button that takes Enter itself is the default one while it has the focus.
    const auto* focused = qobject_cast<QPushButton*>(dialog_->focusWidget());
    if (defaultButton && !defaultButton->isDefault() && !(focused && focused->autoDefault()))
        defaultButton->setDefault(true);
}

} // namespace vantrix
