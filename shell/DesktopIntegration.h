#pragma once

#include <QString>
#include <QStringList>

namespace vantrix {

// Where install writes: the desktop folder, the applications menu folder and the user's
// shared-mime-info database. Empty folders count as unavailable.
struct DesktopFolders {
    QString desktop;
    QString applications;
    QString mime;
};

// The user's folders by the XDG rules.
DesktopFolders UserDesktopFolders();

// One argument of an Exec line by the Desktop Entry rules: "%" doubled; quoted only when it
// holds a reserved character (xdg-open without a desktop keeps quotes in the program name),
// with " ` $ \ escaped inside the quotes; then the string escapes ("\\", "\n"...).
QString DesktopExecArgument(const QString& argument);

// The desktop entry that starts `program` with "open %f" for label files.
QString DesktopEntryText(const QString& program);

// Writes the desktop entry to the desktop (executable) and to the applications folder and
// the MIME package for *.zlf, then runs update-mime-database and update-desktop-database,
// whose caches the desktop's openers read. What went wrong, one line each; empty when
// everything was done. The user's own defaults (mimeapps.list) are left alone.
QStringList InstallDesktopIntegration(const QString& program, const DesktopFolders& folders);
// Removes what install wrote and updates both caches; a MIME database left without packages
// is removed whole (it holds only what update-mime-database derived), an applications
// folder left with nothing but its cache too.
QStringList UninstallDesktopIntegration(const DesktopFolders& folders);

} // namespace vantrix
