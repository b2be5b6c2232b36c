#pragma once

#include "data/db/DatabaseTask.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QDialog;
class QLabel;
class QPushButton;

namespace vantrix {

// A dialog's status line while database work runs: what is being waited for and "取消". The
// dialog stays live; its other controls are disabled until the wait is over, except those the
// dialog names as stop controls.
class DbWaitLine : public QWidget {
public:
    // Without `ownCancel` the dialog's own 取消 (passed to KeepEnabled) calls Stop().
    explicit DbWaitLine(QDialog* dialog, bool ownCancel = true);

    // Runs the work on its own thread and returns when it ended, was stopped, overran its
    // limit or was abandoned (DbTask). Shows `activity` meanwhile.
    DbWaitEnd Run(const QString& activity, const DbTask::Work& work);
    // The same wait for any other outside work: shows `activity` and asks `over` every
    // DbTask::kPollMs, with whether the person asked to stop, until it says the wait is over.
    void WaitUntil(const QString& activity, const std::function<bool(bool stop)>& over);
    DbRunner Runner();
    bool Waiting() const { return waiting_; }

    // 取消 (of the line or of the dialog) and Esc: ends the wait; the dialog stays.
    void Stop() { stop_ = true; }
    // The window's close: ends the wait, then closes the dialog (reject) once it is over.
    void StopAndClose() {
        stop_ = true;
        closeAfter_ = true;
    }
    // Controls that stay enabled during the wait (the dialog's own 取消).
    void KeepEnabled(QWidget* control) { keep_.push_back(control); }

    // The dialog's reject(): true when it only stopped a wait (then the dialog must stay).
    bool RejectStopsWait() {
        if (!waiting_)
            return false;
        StopAndClose();
        return true;
    }

private:
    void RestoreFocus(QWidget* focus, QPushButton* defaultButton);

    QDialog* dialog_;
    QLabel* text_;
    QPushButton* cancel_;
    std::vector<QWidget*> keep_;
    bool waiting_ = false;
    bool stop_ = false;
    bool closeAfter_ = false;
};

} // namespace vantrix
