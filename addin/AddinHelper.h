#pragma once

#include "addin/AddinCommands.h"

#include <QByteArray>
#include <QString>

namespace vantrix {

// One run of the helper program: `command` over the sheet snapshot in `input`; `output`
// receives the cell writes for the spreadsheet glue. The program folder and the ini file are
// the helper's own (GetProgramDir, GetAppIniPath). Returns the exit code: 0 when the command
// ran, 2 for an unknown command or a broken snapshot (described in `error`).
int RunAddinHelper(const QString& command, const QByteArray& input, QByteArray& output,
                   QString& error, PrintSettingRunner& settings,
                   ProgramLauncher launcher = StartDetachedProgram);

} // namespace vantrix
