#pragma once

#include <QString>
#include <QStringList>

namespace vantrix {

enum class StartMode { Normal, Install, Uninstall, Preview, Open };

// The words after the program name and the mode word 0 selects (ignoring case). Only word 0
// loses one leading "/" or "-": other words are paths.
struct CQVRCommandLineInfo {
    QStringList words;
    StartMode mode = StartMode::Normal;

    // preview: the label file and the print-data file.
    QString labelFile() const { return words.value(1); }
    QString dataFile() const { return words.value(2); }
    // open: the files to open.
    QStringList openFiles() const { return words.mid(1); }
};

// `arguments` without the program name.
CQVRCommandLineInfo ParseCommandLine(const QStringList& arguments);

} // namespace vantrix
