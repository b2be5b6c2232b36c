// The label document with real label files: open, new, save, save as, close, the modified
// state, failing writes and renamed paths.
#include "ShellTestSupport.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DataFolders.h"
#include "model/Encoding.h"
#include "shell/DesignView.h"
#include "shell/DesignerWindow.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WhenModal.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace vantrix;
using namespace shelltest;

namespace {

// Each test gets its own program folder and test doubles. The view is declared last, so it is
// constructed after all the other members and destroyed before them.
class Document : public ::testing::Test {
protected:
    void SetUp() override {
        // The new-label counter is reset so that every test's first new label is "新建标签" with no
        // number. NewLabelNamesCountUpAndTheWizardCanCancel relies on this when it counts up to
        // "(3)" and "(4)".
        CQVRStandardDoc::ResetNewLabelCounter();
        // The scripted save-label dialog answers with this category folder, so a first save of a
        // label with no kept path lands in Files/UserLabels/食品.
        saveLabel.folder = program.path("Files/UserLabels/食品");
    }
    CQVRStandardDoc& Doc() { return *view.GetDocument(); }
    // Writes bytes under the program folder, creating the missing parent folders first. It returns
    // the absolute path that the assertions compare against.
    QString Put(const QString& relative, const QByteArray& bytes) {
        const QString path = program.path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        WriteBytes(path, bytes);
        return path;
    }

    ProgramFolder program;
    RecordingPrompt prompt;
    FakeClock clock;
    ScriptedSaveLabel saveLabel;
    FixedPaperWizard wizard;
    // These are the sample label bytes. Later checks compare files byte for byte against them to
    // prove a file was left untouched.
    const QByteArray label = SampleLabelBytes();
    CQVRClientView view;
};

// A preset under SysLabels opens with its name and title. Its read path is kept in LabelPath, but
// filePath stays empty. The first save therefore has to ask for a name, and it writes a new file
// instead of the preset.
TEST_F(Document, SavingAPresetLabelAsksForANameAndLeavesThePresetAlone) {
    const QString preset = Put("Files/SysLabels/预置/价签.zlf", label);
    ASSERT_TRUE(Doc().OnOpenDocument(preset));
    EXPECT_EQ(Doc().Name(), "价签");
    EXPECT_EQ(view.windowTitle(), "价签");
    EXPECT_TRUE(Doc().Canvas().filePath.isEmpty());
    EXPECT_EQ(Doc().LabelPath(), preset);
    EXPECT_FALSE(Doc().IsModified());
    // An undo snapshot marks the label as modified, as the ModifiedState steps show.
    Doc().Canvas().PushUndo(3);
    const QString oldId = Doc().Canvas().paper.labelId;

    // The fake clock's tick is set here, so the save tick can be checked as exactly 5000 after the
    // save.
    clock.tick = 5000;
    ASSERT_TRUE(Doc().SaveLabel());
    // Exactly one save-label dialog ran, and it recorded 新建标签.
    EXPECT_EQ(saveLabel.presets, QStringList{"新建标签"});
    EXPECT_EQ(ReadBytes(preset), label);
    const QString saved = saveLabel.folder + "/我的标签.zlf";
    EXPECT_EQ(Doc().Canvas().filePath, saved);
    EXPECT_EQ(Doc().LabelPath(), saved);
    EXPECT_EQ(Doc().Name(), "我的标签");
    EXPECT_EQ(view.windowTitle(), "我的标签");
    EXPECT_FALSE(Doc().IsModified());
    EXPECT_EQ(Doc().LastSaveTick(), 5000u);
    // Saving away from a preset gives the label a fresh GUID id, so the saved copy no longer
    // carries the preset's id.
    EXPECT_NE(Doc().Canvas().paper.labelId, oldId);
    EXPECT_TRUE(IsGuidText(Doc().Canvas().paper.labelId));
    EXPECT_EQ(prompt.statuses, QStringList{"[09:05:07] 保存成功！"});

    // The saved file opens again with the new id and keeps its path.
    CQVRClientView other;
    // A second view reads the saved file independently. This proves the new id and the kept path
    // were written to disk, not only held in memory.
    ASSERT_TRUE(other.GetDocument()->OnOpenDocument(saved));
    EXPECT_EQ(other.GetDocument()->Canvas().paper.labelId, Doc().Canvas().paper.labelId);
    EXPECT_EQ(other.GetDocument()->Canvas().filePath, saved);

    // A second save writes over the file without asking.
    Doc().Canvas().PushUndo(3);
    // filePath is set by now, so this save writes straight to it. The dialog's record stays at one
    // entry.
    ASSERT_TRUE(Doc().SaveLabel());
    EXPECT_EQ(saveLabel.presets.size(), 1);
}

// Only a file whose path lies below Files/UserLabels keeps its filePath when opened. UserLabels2
// shows that a shared name prefix is not enough: the match has to be a whole folder component.
TEST_F(Document, OnlyPathsBelowUserLabelsAreKept) {
    struct Case {
        QString relative;
        bool kept;
    };
    const Case cases[] = {
        {"Files/UserLabels/a.zlf", true},   {"Files/UserLabels/分类/b.zlf", true},
        {"Files/UserLabels2/x.zlf", false}, {"Files/SrvLabels/c.zlf", false},
        {"elsewhere/d.zlf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        const QString path = Put(c.relative, label);
        CQVRClientView v;
        ASSERT_TRUE(v.GetDocument()->OnOpenDocument(path));
        // A path outside user labels is still opened; only its kept filePath is cleared to an
        // empty string.
        EXPECT_EQ(v.GetDocument()->Canvas().filePath, c.kept ? path : QString());
    }
    // The folder is not below itself. ".." is resolved before comparing, so
    // UserLabels/../UserLabels/x.zlf counts as inside, while UserLabels/../x.zlf does not.
    EXPECT_FALSE(IsPathBelow(GetUserLabelsDir(), GetUserLabelsDir()));
    EXPECT_TRUE(IsPathBelow(GetUserLabelsDir() + "/../UserLabels/x.zlf", GetUserLabelsDir()));
    EXPECT_FALSE(IsPathBelow(GetUserLabelsDir() + "/../x.zlf", GetUserLabelsDir()));
    // Through a link to the folder, or to a label in it; a link inside it stays inside.
    ASSERT_TRUE(QFile::link(GetUserLabelsDir(), program.path("labels")));
    ASSERT_TRUE(QFile::link(GetUserLabelsDir() + "/a.zlf", program.path("a-link.zlf")));
    ASSERT_TRUE(QFile::link(program.path("elsewhere/d.zlf"), GetUserLabelsDir() + "/d.zlf"));
    EXPECT_TRUE(IsPathBelow(program.path("labels/a.zlf"), GetUserLabelsDir()));
    EXPECT_TRUE(IsPathBelow(program.path("a-link.zlf"), GetUserLabelsDir()));
    EXPECT_TRUE(IsPathBelow(GetUserLabelsDir() + "/d.zlf", GetUserLabelsDir()));
    // The link to the folder is itself not below the folder, just as the folder is not below
    // itself.
    EXPECT_FALSE(IsPathBelow(program.path("labels"), GetUserLabelsDir()));
    EXPECT_FALSE(IsPathBelow(program.path("elsewhere/d.zlf"), GetUserLabelsDir()));
    // A ".." after a linked folder leaves the link's target, wherever the link lies.
    ASSERT_TRUE(QDir().mkpath(program.path("elsewhere/sub")));
    ASSERT_TRUE(QDir().mkpath(GetUserLabelsDir() + "/分类/sub"));
    ASSERT_TRUE(QFile::link(program.path("elsewhere/sub"), GetUserLabelsDir() + "/out"));
    ASSERT_TRUE(QFile::link(GetUserLabelsDir() + "/分类/sub", program.path("in")));
    // out/../d.zlf goes through out to elsewhere/sub and then up to elsewhere/d.zlf, which is
    // outside. in/../b.zlf resolves to UserLabels/分类/b.zlf, which is inside.
    EXPECT_FALSE(IsPathBelow(GetUserLabelsDir() + "/out/../d.zlf", GetUserLabelsDir()));
    EXPECT_TRUE(IsPathBelow(program.path("in/../b.zlf"), GetUserLabelsDir()));
    // The base path is resolved the same way: UserLabels/out/.. means elsewhere, so
    // elsewhere/d.zlf counts as below it.
    EXPECT_TRUE(IsPathBelow(program.path("elsewhere/d.zlf"), GetUserLabelsDir() + "/out/.."));
}

// A label is kept by its absolute path, so the working folder cannot move it; a link to the
// user's labels is followed when a category is renamed, and the label's path follows too.
TEST_F(Document, OpenPathsAreAbsoluteAndRenamesFollowLinkedPaths) {
    const QString path = Put("Files/UserLabels/C/x.zlf", label);
    // The working folder is changed only around the open. It is restored right after, so only
    // OnOpenDocument sees the relative base.
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(program.path("Files")));
    ASSERT_TRUE(Doc().OnOpenDocument("UserLabels/C/../C/x.zlf"));
    ASSERT_TRUE(QDir::setCurrent(saved));
    // The relative path "UserLabels/C/../C/x.zlf" is kept in absolute, cleaned form. It equals the
    // path Put returned.
    EXPECT_EQ(Doc().Canvas().filePath, path);
    EXPECT_EQ(Doc().LabelPath(), path);

    ASSERT_TRUE(QFile::link(GetUserLabelsDir(), program.path("labels")));
    CQVRClientView linked;
    ASSERT_TRUE(linked.GetDocument()->OnOpenDocument(program.path("labels/C/x.zlf")));
    // A label opened through a link keeps the path as given, through the link, rather than the
    // link's target.
    EXPECT_EQ(linked.GetDocument()->Canvas().filePath, program.path("labels/C/x.zlf"));
    // The category is renamed on disk first, then each document is told. Both end on the real D
    // path, including the one that was opened through the link.
    ASSERT_TRUE(
        QDir().rename(program.path("Files/UserLabels/C"), program.path("Files/UserLabels/D")));
    for (CQVRClientView* v : {&view, &linked})
        v->GetDocument()->UpdateLabelPath(program.path("Files/UserLabels/C"),
                                          program.path("Files/UserLabels/D"));
    for (CQVRClientView* v : {&view, &linked}) {
        EXPECT_EQ(v->GetDocument()->Canvas().filePath, program.path("Files/UserLabels/D/x.zlf"));
        EXPECT_EQ(v->GetDocument()->LabelPath(), program.path("Files/UserLabels/D/x.zlf"));
    }
}

TEST_F(Document, RefusedAndUnreadableFiles) {
    QByteArray broken = label;
    // XOR-ing the first byte with 0x55 damages the file without changing its size. The open must
    // then fail with the damaged-file message.
    broken[0] = static_cast<char>(broken[0] ^ 0x55);
    const QString path = Put("Files/UserLabels/坏.zlf", broken);
    EXPECT_FALSE(Doc().OnOpenDocument(path));
    EXPECT_EQ(prompt.messages, QStringList{"标签文件已损坏！"});
    prompt.messages.clear();
    // A file that does not exist gives a different message, the read failure.
    EXPECT_FALSE(Doc().OnOpenDocument(program.path("Files/UserLabels/none.zlf")));
    EXPECT_EQ(prompt.messages, QStringList{"标签读取失败"});
}

// IsModified follows whether the undo position matches the last opened or saved state. Undoing
// past a save counts as modified again, and a new document starts clean.
TEST_F(Document, ModifiedState) {
    const QString path = Put("Files/UserLabels/a.zlf", label);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    UIBaseCanvas& canvas = Doc().Canvas();
    struct Step {
        const char* what;
        std::function<void()> act;
        bool modified;
    };
    const Step steps[] = {
        {"opened", [] {}, false},
        {"changed", [&] { canvas.PushUndo(3); }, true},
        {"undo to the opened state", [&] { canvas.Undo(); }, false},
        {"redo", [&] { canvas.Redo(); }, true},
        {"saved", [&] { ASSERT_TRUE(Doc().SaveLabel()); }, false},
        {"undo past the save", [&] { canvas.Undo(); }, true},
        {"redo back to the save", [&] { canvas.Redo(); }, false},
        {"new label", [&] { ASSERT_TRUE(Doc().OnNewDocument()); }, false},
        {"changed again", [&] { canvas.PushUndo(4); }, true},
    };
    for (const Step& s : steps) {
        s.act();
        // The step's name is streamed into a failing expectation, so the failing step is named in
        // the output.
        EXPECT_EQ(Doc().IsModified(), s.modified) << s.what;
    }
}

// A wizard that returns no paper cancels the new label without using up a number. Four calls to
// NewDocument with one cancelled yield "新建标签", "(2)" and "(3)".
TEST_F(Document, NewLabelNamesCountUpAndTheWizardCanCancel) {
    struct NoWizard : PaperWizardRunner {
        std::optional<DPaper> RunNewLabel(bool wizardSwitch, QWidget*) override {
            // The cancelling wizard also checks that NewDocument asks it with the wizard switch
            // set to true.
            EXPECT_TRUE(wizardSwitch);
            return std::nullopt;
        }
    } cancelled;
    DesignerWindow window;
    EXPECT_NE(window.NewDocument(), nullptr);
    SetPaperWizard(&cancelled);
    EXPECT_EQ(window.NewDocument(), nullptr);
    SetPaperWizard(&wizard);
    EXPECT_NE(window.NewDocument(), nullptr);
    CQVRClientView* third = window.NewDocument();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->GetDocument()->Name(), "新建标签 (3)");
    // The label takes the wizard's paper and id; it is new, so it has no file.
    EXPECT_EQ(third->GetDocument()->Canvas().paper.labelWidth, 6000);
    EXPECT_EQ(third->GetDocument()->Canvas().paper.labelId, "AAAAAAAA-2222-3333-4444-555555555555");
    EXPECT_TRUE(third->GetDocument()->Canvas().filePath.isEmpty());
    EXPECT_FALSE(third->GetDocument()->IsModified());
    QStringList titles;
    for (QMdiSubWindow* w : window.MdiArea()->subWindowList())
        titles << w->widget()->windowTitle();
    EXPECT_EQ(titles, (QStringList{"新建标签", "新建标签 (2)", "新建标签 (3)"}));
    // Closing does not give numbers back.
    window.MdiArea()->closeAllSubWindows();
    EXPECT_EQ(window.NewDocument()->GetDocument()->Name(), "新建标签 (4)");
}

TEST_F(Document, CloseQuestion) {
    DesignerWindow window;
    CQVRClientView* v = window.NewDocument();
    ASSERT_NE(v, nullptr);
    // Without this snapshot the label would be unmodified and would close without any question.
    v->GetDocument()->Canvas().PushUndo(3);
    // Yes, then the save-label dialog is cancelled: the label stays open.
    saveLabel.cancel = true;
    prompt.answers = {UserPrompt::Answer::Yes};
    window.CloseActiveDocument();
    EXPECT_EQ(prompt.messages, QStringList{"设计器中的标签已改变，是否保存更改？"});
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    // No closes without saving; an unmodified label closes without a question.
    prompt.answers = {UserPrompt::Answer::No};
    // No discards the changes and closes the window without saving.
    window.CloseActiveDocument();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 0);
    prompt.messages.clear();
    window.NewDocument();
    window.CloseActiveDocument();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 0);
}

// Saves in a child whose file size limit stops the write; the child reports the messages.
TEST_F(Document, AFailingWriteKeepsTheOldFile) {
    const QString path = Put("Files/UserLabels/a.zlf", label);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    // Make the label bigger than the limit.
    UIBaseCanvas& canvas = Doc().Canvas();
    // 4000 copies of U+4E2D make the saved label larger than the original file, so the write goes
    // past the limit.
    auto text = std::make_unique<DLabelMultiline>(&canvas.paper);
    text->text = QString(4000, QChar(0x4E2D));
    canvas.AddElement(std::move(text));
    const QByteArray report = testsupport::RunWithFileSizeLimit(label.size(), [&] {
        const bool saved = Doc().SaveLabel();
        const bool modified = Doc().IsModified();
        return (prompt.messages.join('|') + (saved ? "|saved" : "|failed") +
                (modified ? "|modified" : "|clean"))
            .toUtf8();
    });
    EXPECT_EQ(QString::fromUtf8(report), "保存失败：写入文件出错！|failed|modified");
    // The old file is byte for byte as before, and no other file is left in its folder after the
    // failed write.
    EXPECT_EQ(ReadBytes(path), label);
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{"a.zlf"});
}

TEST_F(Document, SaveAsWritesACopyAndChangesNothing) {
    // The picker records the filter and the proposed name it is given, then returns whatever
    // answer is set.
    struct Picker : FilePicker {
        QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
            return {};
        }
        QString SaveFile(QWidget*, const QString&, const QString& filter, const QString& proposed,
                         const QString&) override {
            seen << filter << proposed;
            return answer;
        }
        QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
        QStringList seen;
        QString answer;
    } picker;
    SetPicker(&picker);
    const QString path = Put("Files/UserLabels/a.zlf", label);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    Doc().Canvas().PushUndo(3);
    // The answer has no extension, so the copy is written as copy.zlf.
    picker.answer = program.path("copy");
    Doc().SaveLabelAs();
    // The proposed name is the current file's name, a.zlf.
    EXPECT_EQ(picker.seen, (QStringList{"Lumetta文件 (*.zlf)", "a.zlf"}));
    const QByteArray copy = ReadBytes(program.path("copy.zlf"));
    EXPECT_FALSE(copy.isEmpty());
    // Save As writes only a copy: the name, title, kept path and modified state all stay on the
    // open file.
    EXPECT_EQ(Doc().Name(), "a");
    EXPECT_EQ(view.windowTitle(), "a");
    EXPECT_EQ(Doc().Canvas().filePath, path);
    EXPECT_TRUE(Doc().IsModified());
    EXPECT_EQ(ReadBytes(path), label);
    // The copy opens to the same elements.
    CQVRClientView other;
    ASSERT_TRUE(other.GetDocument()->OnOpenDocument(program.path("copy.zlf")));
    EXPECT_EQ(other.GetDocument()->Canvas().elements.size(), Doc().Canvas().elements.size());
    // A folder cannot be written.
    ASSERT_TRUE(QDir().mkpath(program.path("dir.zlf")));
    picker.answer = program.path("dir.zlf");
    Doc().SaveLabelAs();
    EXPECT_EQ(prompt.messages, QStringList{"保存出错"});
    // Clears the picker hook before the local picker goes out of scope.
    SetPicker(nullptr);
}

// "other" typed over an existing other.zlf. Qt's own dialog completes the name before it asks;
// a picker that returns the name as typed gets the same question from the program. Typed
// "dot.", the name Qt leaves alone and the program completes to dot..zlf, is asked about by the
// program's own question, which has the default button of Qt's: Enter keeps the file.
TEST_F(Document, SaveAsAsksBeforeReplacingTheCompletedName) {
    ASSERT_TRUE(Doc().OnOpenDocument(Put("Files/UserLabels/a.zlf", label)));
    const QByteArray before("the other label");
    const QString other = Put("other.zlf", before);
    QStringList qtAsked;
    QList<QMessageBox::StandardButton> defaults; // of each question asked
    // The question is answered by a click on `answer`, or with `key` pressed where the
    // keyboard is (and `answer` clicked only if the key left the question open).
    const auto saveAsTyping = [&](const QString& typed, QMessageBox::StandardButton answer,
                                  Qt::Key key = Qt::Key_unknown) {
        // The handler waits for the real file dialog. It selects all of the proposed name with
        // Ctrl+A, so the typed path replaces that name rather than adding to it.
        testsupport::WhenModal("QFileDialog", [&, typed, answer](QWidget* dialog) {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name) {
                ADD_FAILURE() << "no file name box";
                dialog->close();
                return;
            }
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            name->setFocus();
            QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(name, typed);
            // A second handler waits for the overwrite question. It records the question's text
            // and its default button, then answers it.
            testsupport::WhenModal("QMessageBox", [&, answer, key](QWidget* box) {
                auto* question = static_cast<QMessageBox*>(box);
                qtAsked << question->text();
                defaults << question->standardButton(question->defaultButton());
                if (key == Qt::Key_unknown) {
                    question->button(answer)->click();
                    return;
                }
                box->activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(box));
                // The key goes to the focused button, as a person's would. Clicking `answer`
                // afterwards only happens if the key left the box open, so a wrong key fails
                // without hanging the test.
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, key);
                EXPECT_FALSE(box->isVisible());
                if (box->isVisible())
                    question->button(answer)->click();
            });
            // The keys go where a person's go: to the completer's list while it shows.
            QWidget* popup = QApplication::activePopupWidget();
            // Return goes to the completer's popup while it is showing; otherwise it goes to the
            // name box.
            QTest::keyClick(popup ? popup : name, Qt::Key_Return);
            // If the dialog is still open after the question, as after a No, Escape cancels it so
            // SaveLabelAs returns.
            if (dialog->isVisible())
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        Doc().SaveLabelAs();
    };
    // Qt completes "other" to other.zlf and asks about it. Answering No keeps the old bytes.
    saveAsTyping(program.path("other"), QMessageBox::No);
    ASSERT_EQ(qtAsked.size(), 1);
    EXPECT_TRUE(qtAsked[0].startsWith("other.zlf")) << qtAsked[0].toStdString();
    EXPECT_EQ(ReadBytes(other), before);
    // Answering Yes replaces the file, and only one more question is recorded.
    saveAsTyping(program.path("other"), QMessageBox::Yes);
    EXPECT_EQ(qtAsked.size(), 2);
    const QByteArray saved = ReadBytes(other);
    EXPECT_NE(saved, before);
    CQVRClientView copy;
    ASSERT_TRUE(copy.GetDocument()->OnOpenDocument(other));
    EXPECT_EQ(copy.GetDocument()->Canvas().elements.size(), Doc().Canvas().elements.size());

    // "dot." gets no question from Qt. The third recorded question therefore comes from the
    // program's own box, shown for real because the prompt hook is cleared.
    const QString dotted = Put("dot..zlf", before);
    SetPrompt(nullptr); // the program's own question, as a real message box
    saveAsTyping(program.path("dot."), QMessageBox::No, Qt::Key_Return);
    SetPrompt(&prompt);
    ASSERT_EQ(qtAsked.size(), 3);
    EXPECT_TRUE(qtAsked[2].startsWith("dot..zlf")) << qtAsked[2].toStdString();
    // The program's box has the same default button as Qt's first question.
    EXPECT_EQ(defaults[2], defaults[0]);
    EXPECT_EQ(ReadBytes(dotted), before);

    // This picker returns the name exactly as it was typed, so any question about replacing a file
    // has to come from the program.
    struct Picker : FilePicker {
        QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
            return {};
        }
        QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
            return answer;
        }
        QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
        QString answer;
    } picker;
    SetPicker(&picker);
    struct Row {
        QString picked;
        std::vector<UserPrompt::Answer> answers;
        bool asked;
        bool replaced;
    };
    // For "other", the program asks with the same text as Qt's first question. No and Cancel keep
    // the file, and Yes replaces it. "other.zlf" is taken as already asked about and is written
    // without a question.
    const Row rows[] = {
        {program.path("other"), {UserPrompt::Answer::No}, true, false},
        {program.path("other"), {UserPrompt::Answer::Cancel}, true, false},
        {program.path("other"), {UserPrompt::Answer::Yes}, true, true},
        // The picker asked about this name itself.
        {program.path("other.zlf"), {}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.picked.toStdString());
        // The file is reset before each row, so a replaced file can be told apart from a kept one.
        WriteBytes(other, before);
        prompt.messages.clear();
        prompt.answers = row.answers;
        picker.answer = row.picked;
        Doc().SaveLabelAs();
        EXPECT_EQ(prompt.messages, row.asked ? QStringList{qtAsked[0]} : QStringList());
        // The document does not change between saves, so a replacement writes the same bytes as
        // the earlier Qt save.
        EXPECT_EQ(ReadBytes(other), row.replaced ? saved : before);
    }
    // A new name typed without the extension is saved with it, without a question.
    picker.answer = program.path("new");
    prompt.messages.clear();
    Doc().SaveLabelAs();
    EXPECT_TRUE(prompt.messages.isEmpty());
    // "new" does not exist, so it is completed to new.zlf and written with no question.
    EXPECT_EQ(ReadBytes(program.path("new.zlf")), saved);
    SetPicker(nullptr);
}

TEST_F(Document, RenamedCategoriesAndLabelsMoveTheOpenPath) {
    // The categories A and AB share a prefix. Renaming A must move only the label below A.
    const QString inA = Put("Files/UserLabels/A/x.zlf", label);
    Put("Files/UserLabels/AB/x.zlf", label);
    CQVRClientView other;
    ASSERT_TRUE(Doc().OnOpenDocument(inA));
    ASSERT_TRUE(other.GetDocument()->OnOpenDocument(program.path("Files/UserLabels/AB/x.zlf")));
    // The category A is renamed to C.
    ASSERT_TRUE(
        QDir().rename(program.path("Files/UserLabels/A"), program.path("Files/UserLabels/C")));
    for (CQVRClientView* v : {&view, &other})
        v->GetDocument()->UpdateLabelPath(program.path("Files/UserLabels/A"),
                                          program.path("Files/UserLabels/C"));
    EXPECT_EQ(Doc().Canvas().filePath, program.path("Files/UserLabels/C/x.zlf"));
    EXPECT_EQ(other.GetDocument()->Canvas().filePath, program.path("Files/UserLabels/AB/x.zlf"));
    // The label itself is renamed.
    ASSERT_TRUE(QFile::rename(program.path("Files/UserLabels/C/x.zlf"),
                              program.path("Files/UserLabels/C/新名.zlf")));
    // Renaming the label file itself also updates the document's name and window title.
    Doc().UpdateLabelPath(program.path("Files/UserLabels/C/x.zlf"),
                          program.path("Files/UserLabels/C/新名.zlf"));
    EXPECT_EQ(Doc().Name(), "新名");
    EXPECT_EQ(view.windowTitle(), "新名");
    // A new path that does not exist changes nothing.
    Doc().UpdateLabelPath(program.path("Files/UserLabels/C"), program.path("Files/UserLabels/D"));
    EXPECT_EQ(Doc().Canvas().filePath, program.path("Files/UserLabels/C/新名.zlf"));
}

TEST_F(Document, PrintNeedsASavedLabel) {
    // The recording dialog collects the print jobs that PrintLabel hands over.
    RecordingPrintDialog dialog;
    // A new label has no file, so printing stops with a prompt and no job is recorded.
    ASSERT_TRUE(Doc().OnNewDocument());
    Doc().PrintLabel();
    EXPECT_EQ(prompt.messages, QStringList{"请先保存标签！"});
    EXPECT_TRUE(dialog.jobs.empty());
    const QString path = Put("Files/UserLabels/a.zlf", label);
    ASSERT_TRUE(Doc().OnOpenDocument(path));
    Doc().PrintLabel();
    ASSERT_EQ(dialog.jobs.size(), 1u);
    // The job carries the bytes read from the file and its path, along with print data. That print
    // data must parse as a JSON array and be non-empty.
    EXPECT_EQ(dialog.jobs[0].kind, 1);
    EXPECT_EQ(dialog.jobs[0].labelBytes, label);
    EXPECT_EQ(dialog.jobs[0].labelPath, path);
    // One page of sample records from the canvas.
    EXPECT_TRUE(
        QJsonDocument::fromJson(QByteArray::fromStdString(dialog.jobs[0].printData)).isArray());
    EXPECT_FALSE(dialog.jobs[0].printData.empty());
}

} // namespace
