#pragma once

#include "canvas/UserPrompt.h"
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/DShapes.h"
#include "model/LabelFile.h"
#include "shell/QuickPrintRunner.h"
#include "shell/ShellServices.h"
#include "tests/common/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace shelltest {

using namespace vantrix;

// Records every message, balloon and status text; answers from a script (then Ok/No).
class RecordingPrompt : public UserPrompt {
public:
    RecordingPrompt() { SetPrompt(this); }
    ~RecordingPrompt() override { SetPrompt(nullptr); }
    Answer Message(const QString& text, Buttons buttons, Icon, const QString&) override {
        messages << text;
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.erase(answers.begin());
            return a;
        }
        return buttons == Buttons::Ok ? Answer::Ok : Answer::No;
    }
    void Balloon(QWidget*, const QString& text, const QString&, Icon) override { messages << text; }
    void Status(const QString& text) override { statuses << text; }

    QStringList messages;
    QStringList statuses;
    std::vector<Answer> answers;
};

class FakeClock : public ShellClock {
public:
    FakeClock() { SetClock(this); }
    ~FakeClock() override { SetClock(nullptr); }
    uint32_t Tick() override { return tick; }
    QTime LocalTime() override { return QTime(9, 5, 7); }
    uint32_t tick = 1000;
};

class RecordingPrintDialog : public PrintDialogRunner {
public:
    RecordingPrintDialog() { SetPrintDialog(this); }
    ~RecordingPrintDialog() override { SetPrintDialog(nullptr); }
    void Run(const PrintJobRecord& job, QWidget*) override { jobs.push_back(job); }
    std::vector<PrintJobRecord> jobs;
};

// The program's quick-print dialog, installed while it lives.
class ProgramPrintDialog : public QuickPrintDialogRunner {
public:
    ProgramPrintDialog() { SetPrintDialog(this); }
    ~ProgramPrintDialog() override { SetPrintDialog(nullptr); }
};

// The paper wizard answering OK with a 60 x 40 mm label and a new id.
class FixedPaperWizard : public PaperWizardRunner {
public:
    FixedPaperWizard() { SetPaperWizard(this); }
    ~FixedPaperWizard() override { SetPaperWizard(nullptr); }
    std::optional<DPaper> RunNewLabel(bool, QWidget*) override {
        DPaper paper;
        paper.labelWidth = 6000;
        paper.labelHeight = 4000;
        paper.labelId = QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555");
        return paper;
    }
};

// Answers the save-label dialog with a fixed category and name, or cancels.
class ScriptedSaveLabel : public SaveLabelRunner {
public:
    ScriptedSaveLabel() { SetSaveLabelDialog(this); }
    ~ScriptedSaveLabel() override { SetSaveLabelDialog(nullptr); }
    std::optional<SaveLabelChoice> Run(const QString& presetName, QWidget*) override {
        presets << presetName;
        if (cancel)
            return std::nullopt;
        return SaveLabelChoice{folder, name, folder + "/" + name + ".zlf"};
    }
    QString folder;
    QString name = QStringLiteral("我的标签");
    bool cancel = false;
    QStringList presets;
};

// A temporary program folder (QVR_PROGRAM_DIR) with its Files tree, and a runtime folder of
// its own (mode 0700) for the designer's socket, away from a real desktop session.
class ProgramFolder {
public:
    ProgramFolder() : savedRuntime_(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("QVR_PROGRAM_DIR", dir.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        for (const char* sub : {"Files/UserLabels", "Files/SysLabels", "Files/SrvLabels"})
            QDir(dir.path()).mkpath(sub);
    }
    ~ProgramFolder() {
        qunsetenv("QVR_PROGRAM_DIR");
        if (savedRuntime_.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    }
    QString path(const QString& relative) const { return dir.path() + "/" + relative; }
    QTemporaryDir dir;
    QTemporaryDir runtime;

private:
    QByteArray savedRuntime_;
};

// A small label: a box, a text bound to "名称" and a Code 128.
inline QByteArray SampleLabelBytes() {
    DPaper paper;
    paper.labelWidth = 6000;
    paper.labelHeight = 4000;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = QStringLiteral("11111111-2222-3333-4444-555555555555");
    ElementMap elements;
    auto add = [&elements](std::unique_ptr<DElement> e) { elements[e->GetId()] = std::move(e); };
    add(std::make_unique<DBox>(&paper, QPoint(200, 200), QPoint(5800, 3800)));
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->x = 500;
    text->y = 400;
    text->text = QStringLiteral("品名");
    text->dataFieldName = QStringLiteral("名称");
    text->width = 4000;
    text->height = 600;
    add(std::move(text));
    auto barcode = std::make_unique<DBarcode>(&paper);
    barcode->x = 500;
    barcode->y = 1500;
    barcode->SetProperties(QStringLiteral("12345678"), QStringLiteral("Code 128"), 2, 1200, 1, 2.0f,
                           false, true, false, false, false, nullptr);
    add(std::move(barcode));
    std::vector<char> out;
    EncodeZLFLabel(&paper, elements, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using testsupport::FifoWatch;
using testsupport::WriteSparseFile;

} // namespace shelltest
