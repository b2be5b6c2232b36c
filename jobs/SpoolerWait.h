#pragma once

#include "print/PrinterCatalog.h"

#include <QString>
#include <functional>

class QDialog;
class QDialogButtonBox;
class QLabel;
class QWidget;

namespace vantrix {

class DbWaitLine;

// The wait line of a dialog that asks the spooler, shown above its buttons: while a wait runs
// the dialog's 取消 (of `buttons`) stops it and the dialog stays; Esc and closing the window
// stop it and close (the dialog's reject() must ask DbWaitLine::RejectStopsWait first).
DbWaitLine* MakeSpoolerWaitLine(QDialog* dialog, QDialogButtonBox* buttons);

// Asks the spooler on a thread of its own while `wait` shows `activity` in the dialog and
// lets the person stop it (取消, Esc, closing the window); without a wait line the work runs
// here. The work's results must be in state it owns, since a stopped work may outlive the
// dialog.
SpoolerAnswer AskSpooler(DbWaitLine* wait, const QString& activity, SpoolerTask::Work work);

// Calls `ask` once, from the event loop, after `dialog` is first shown: a question asked then
// has the dialog on screen with its wait line.
void AskWhenFirstShown(QDialog* dialog, std::function<void()> ask);

// The label under a printer list that says why the list is empty: hidden while it is not.
QLabel* MakePrinterListNote(QWidget* parent);

// Asks the spooler for the installed printers behind `wait` and gives their names; when the
// spooler could not be reached or the person stopped, none, and `note` says which.
QStringList AskInstalledPrinters(DbWaitLine* wait, QLabel* note);

} // namespace vantrix
