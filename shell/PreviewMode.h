#pragma once

#include <QString>

namespace vantrix {

// True when `path` is a print-data file the add-in made for us: the user's own regular file
// (not a link) named ZLF*.tmp directly in the temporary folder. Only such a file is deleted
// after reading; any other file is read and kept.
bool IsOwnPrintDataFile(const QString& path, const QString& tempFolder);

// The spreadsheet add-in's print request: reads the label file and the print-data file into
// a job of kind 0 and runs the quick-print dialog for it. Failures go to the message sink.
// True when the dialog ran.
bool RunPreview(const QString& labelPath, const QString& dataPath);

} // namespace vantrix
