/*
 * Runs one add-in command on a sheet snapshot for the helper program and returns the sheet's
 * resulting cell writes as styled JSON. A snapshot that does not parse, or a command Run rejects,
 * yields exit code 2 with empty output.
 */
#include "addin/AddinHelper.h"

#include "model/IniFile.h"
#include "model/JsonWriter.h"

namespace vantrix {

int RunAddinHelper(const QString& command, const QByteArray& input, QByteArray& output,
                   QString& error, PrintSettingRunner& settings, ProgramLauncher launcher) {
    output.clear();
    std::unique_ptr<SnapshotSheet> sheet = SnapshotSheet::FromJson(input, error);
    if (!sheet)
        return 2;
    AddinCommands commands(GetProgramDir(), GetAppIniPath(), settings, std::move(launcher));
    if (!commands.Run(command, *sheet)) {
        error = QStringLiteral("unknown command: %1").arg(command);
        return 2;
    }
    output = QByteArray::fromStdString(WriteStyledJson(sheet->WritesJson()));
    return 0;
}

} // namespace vantrix
