/*
 * Each fake answers an add-in interface from public fields that a test sets before the call and
 * reads afterwards. RecordingPrompt installs itself as the add-in prompt for as long as it lives.
 * ScriptedSettings records what the dialog was given. FakeSheet keeps its cells in a map.
 * ProgramFolder lays out files inside a temporary folder that is deleted together with it. A
 * second RecordingPrompt replaces the first, and whichever is destroyed first clears the prompt
 * for both.
 */
#pragma once

// Shared pieces of the add-in tests: a recording message sink, a scripted print-setting
// dialog, a sheet held in memory and a program folder with labels and a fake designer.

#include "addin/AddinCommands.h"
#include "addin/AddinPrompt.h"
#include "model/DLabel.h"
#include "model/LabelFile.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>

namespace addintest {

using namespace vantrix;

class RecordingPrompt : public AddinPrompt {
public:
    RecordingPrompt() { SetAddinPrompt(this); }
    ~RecordingPrompt() override { SetAddinPrompt(nullptr); }
    bool Message(const QString& text) override {
        messages << text;
        // Every message is recorded; `answer` is what the add-in gets back, true unless a test
        // changes it.
        return answer;
    }
    QStringList messages;
    bool answer = true;
};

class ScriptedSettings : public PrintSettingRunner {
public:
    bool Run(const QString& programDir, const QString& iniPath, PrintSettingResult& out) override {
        // The call count and both paths are recorded even when the dialog declines; `out` is
        // written only when `confirm` is set, so a cancel leaves it untouched.
        ++calls;
        seenProgramDir = programDir;
        seenIniPath = iniPath;
        if (!confirm)
            return false;
        out = result;
        return true;
    }
    int calls = 0;
    bool confirm = false;
    PrintSettingResult result;
    QString seenProgramDir, seenIniPath;
};

// Cells by (row, column); everything not set is empty.
class FakeSheet : public AddinSheet {
public:
    bool worksheet = true;
    bool cells = true;
    int rows = 1048576;
    int columns = 16384;
    bool hasCursor = true;
    // ActiveCell writes these coordinates even when hasCursor is false, so a test can check that
    // the caller ignores them.
    int cursorRow = 2, cursorColumn = 1;
    bool selectionIsRange = true;
    std::vector<CellArea> areas;
    bool hasUsed = true;
    CellArea used;
    std::map<std::pair<int, int>, QString> texts;

    void Set(int row, int column, const QString& text) { texts[{row, column}] = text; }

    bool IsWorksheet() const override { return worksheet; }
    bool HasCells() const override { return cells; }
    int RowCount() const override { return rows; }
    int ColumnCount() const override { return columns; }
    bool ActiveCell(int& row, int& column) const override {
        row = cursorRow;
        column = cursorColumn;
        return hasCursor;
    }
    bool SelectionAreas(std::vector<CellArea>& out) const override {
        // `out` receives `areas` whatever selectionIsRange says, so a test can supply areas and
        // still report a selection that is not a range.
        out = areas;
        return selectionIsRange;
    }
    bool UsedRange(CellArea& area) const override {
        area = used;
        return hasUsed;
    }
    QString CellText(int row, int column) const override {
        auto it = texts.find({row, column});
        // An unset cell reads as a null QString, the same as one set to an empty text.
        return it == texts.end() ? QString() : it->second;
    }
    void SetCellText(int row, int column, const QString& text) override {
        // Writes overwrite any earlier text, and later CellText calls see them.
        texts[{row, column}] = text;
    }
};

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    // Makes the parent folders first, so callers may name files in folders not yet created.
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile f(path);
    // Success needs both the open and a complete write; a short write counts as failure.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A label whose texts are bound to `fields`, in element order.
inline QByteArray LabelWithFields(const QStringList& fields) {
    DPaper paper;
    ElementMap map;
    for (const QString& field : fields) {
        // Each field gets its own single-line text with the same sample content; only the bound
        // field name differs.
        auto text = std::make_unique<DLabelSingleline>(&paper);
        text->text = QStringLiteral("sample");
        text->dataFieldName = field;
        map[text->GetId()] = std::move(text);
    }
    std::vector<char> out;
    EncodeZLFLabel(&paper, map, out);
    return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

// A program folder: the ini beside the helper, labels below Files/UserLabels.
struct ProgramFolder {
    // The temporary folder and everything written into it are removed when the ProgramFolder is
    // destroyed.
    QTemporaryDir dir;
    QString path() const { return dir.path(); }
    QString ini() const { return dir.path() + "/QVRStandardAddin.ini"; }
    QString labels() const { return dir.path() + "/Files/UserLabels"; }
    QString designer() const { return dir.path() + "/QVRStandard"; }
    QString AddLabel(const QString& relative, const QByteArray& bytes) const {
        const QString file = labels() + '/' + relative;
        // A failed write is reported as a test failure naming the file, but the path is still
        // returned.
        EXPECT_TRUE(WriteFile(file, bytes)) << file.toStdString();
        return file;
    }
    void SetLabel(const QString& label) const {
        // Replaces the whole ini with one section and one key, so earlier settings are lost; the
        // label path is written as UTF-8.
        WriteFile(ini(), "[QVRStandardAddin]\nLabelPath=" + label.toUtf8() + "\n");
    }
    // A designer that records its arguments and a copy of the data file, then "done".
    void AddRecordingDesigner() const {
        // Each run numbers itself by counting the .done markers already in calls/, so the first
        // run writes 0.argv, 0.argc and 0.done and the second 1.*. With three or more arguments it
        // also copies the third argument's file and records its octal mode. The .done marker is
        // written last, so once a test sees n.done the rest of run n is complete.
        const QByteArray script =
            "#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/calls\"\n"
            "mkdir -p \"$out\"\n"
            "n=$(ls \"$out\" | grep -c '\\.done$')\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$out/$n.argv\"\n"
            "printf '%s\\n' \"$#\" > \"$out/$n.argc\"\n"
            "if [ \"$#\" -ge 3 ]; then cp \"$3\" \"$out/$n.data\"; stat -c %a \"$3\" > "
            "\"$out/$n.mode\"; fi\n"
            "touch \"$out/$n.done\"\n";
        WriteFile(designer(), script);
        // Owner-only read, write and execute, so the shell can run the script.
        QFile::setPermissions(designer(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
    }
};

} // namespace addintest
