#pragma once

#include <QString>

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

// One argument of an Exec line, quoted by the Desktop Entry rules ("%" doubled, the
// characters " ` $ \ escaped inside the quotes, then the string escape of "\").
QString DesktopExecArgument(const QString& argument);

// The desktop entry that starts `program` with "open %f" for label files.
QString DesktopEntryText(const QString& program);

// Writes the desktop entry to the desktop (executable) and to the applications folder and
// the MIME package for *.zlf, then runs update-mime-database. Failures are silent; true
// when everything was written.
bool InstallDesktopIntegration(const QString& program, const DesktopFolders& folders);
// Removes what install wrote; a MIME database left without packages is removed whole (it
// holds only what update-mime-database derived), an empty applications folder too.
bool UninstallDesktopIntegration(const DesktopFolders& folders);

} // namespace vantrix
