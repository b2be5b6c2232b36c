// The add-in helper as the end-to-end test runs it under soffice: the same run as
// QVRStandardAddin, but the print-setting dialog is confirmed with the label named by
// QVR_TEST_SETTING_LABEL (the template box ticked when QVR_TEST_SETTING_TEMPLATE is "1") and
// messages are appended to the file named by QVR_TEST_MESSAGES. QVR_TEST_STALL makes it hang.

#include "addin/AddinHelper.h"
#include "addin/AddinPrompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

class FilePrompt : public vantrix::AddinPrompt {
public:
    bool Message(const QString& text) override {
        QFile file(qEnvironmentVariable("QVR_TEST_MESSAGES"));
        if (file.open(QIODevice::Append))
            file.write(text.toUtf8() + '\n');
        return true;
    }
};

class ScriptedSettings : public vantrix::PrintSettingRunner {
public:
    bool Run(const QString& programDir, const QString& iniPath,
             vantrix::PrintSettingResult& result) override {
        vantrix::PrintSettingModel model(programDir, iniPath);
        vantrix::LabelTreeNode label;
        label.path = qEnvironmentVariable("QVR_TEST_SETTING_LABEL");
        label.isLabel = true;
        if (!model.Confirm(&label, qEnvironmentVariable("QVR_TEST_SETTING_TEMPLATE") == "1"))
            return false;
        result = model.Result();
        return true;
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // A helper that hangs: while the file named by QVR_TEST_STALL exists, the run marks its
    // start, sleeps far beyond the glue's time limit and would then mark its end.
    const QString stall = qEnvironmentVariable("QVR_TEST_STALL");
    if (!stall.isEmpty() && QFile::exists(stall)) {
        QFile(stall + ".started").open(QIODevice::WriteOnly);
        QThread::sleep(120);
        QFile(stall + ".finished").open(QIODevice::WriteOnly);
    }
    const QStringList args = app.arguments();
    if (args.size() != 2)
        return 2;
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    FilePrompt prompt;
    vantrix::SetAddinPrompt(&prompt);
    ScriptedSettings settings;
    QByteArray output;
    QString error;
    const int code = vantrix::RunAddinHelper(args[1], in.readAll(), output, error, settings);
    if (code != 0) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return code;
    }
    std::fwrite(output.constData(), 1, static_cast<size_t>(output.size()), stdout);
    return 0;
}
