// QVRStandardAddin: the spreadsheet add-in's helper program. The Calc extension runs it with
// the command as its argument and the active sheet's snapshot on standard input; it answers
// the cell writes on standard output. Message boxes and the print-setting dialog are its own.

#include "addin/AddinHelper.h"
#include "addin/PrintSettingDialog.h"
#include "model/QtTranslations.h"

#include <QApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    vantrix::InstallQtTranslations();
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("usage: QVRStandardAddin PrintLine|PrintPage|PrintSelect|PrintConfig|"
                   "DesignLabel < sheet-snapshot.json\n",
                   stderr);
        return 2;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        std::fputs("QVRStandardAddin: cannot read standard input\n", stderr);
        return 2;
    }
    const QByteArray input = in.readAll();

    vantrix::DialogPrintSettingRunner settings;
    QByteArray output;
    QString error;
    const int code = vantrix::RunAddinHelper(args[1], input, output, error, settings);
    if (code != 0) {
        std::fprintf(stderr, "QVRStandardAddin: %s\n", qPrintable(error));
        return code;
    }
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    return 0;
}
