// The label library panes over temporary program folders, with real label documents open
// in the designer's window: rename, copy, move, delete, new categories and new labels.
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DataFolders.h"
#include "shell/DesignView.h"
#include "shell/DesignerWindow.h"
#include "shell/LabelDocument.h"
#include "shell/LabelLibraryPane.h"
#include "shell/LibraryDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>

#include <unistd.h>

using namespace vantrix;
using namespace shelltest;

namespace {

const QString kForbiddenText = "文件名不能包含任何下列字符:\r\n\\ / : * ? \" < > |";

// Answers the category dialog with a scripted folder, recording what it was asked.
class ScriptedCategories : public CategoryChooser {
public:
    // Registers itself as the category chooser for as long as it lives and clears the registration
    // on destruction, so each test's instance must go out of scope before another test installs
    // one.
    ScriptedCategories() { SetCategories(this); }
    ~ScriptedCategories() override { SetCategories(nullptr); }
    // Each call appends the asked path and the exclusion flag, so tests can check both how often
    // and how the chooser was asked. An empty folder answers as a cancel by returning false;
    // otherwise the folder comes back with a fixed display text.
    bool Choose(const QString& path, bool exclusion, SaveCategory& chosen) override {
        asked << path;
        exclusions.push_back(exclusion);
        if (folder.isEmpty())
            return false;
        chosen = {folder, "我的标签>x"};
        return true;
    }
    QString folder;
    QStringList asked;
    std::vector<bool> exclusions;
};

// Registers itself as the copy-name asker for its lifetime. Each question is recorded as
// "folder|fileName", and the unset default answer (no value) acts as a cancel.
class ScriptedCopyNames : public CopyNameAsker {
public:
    ScriptedCopyNames() { SetCopyNames(this); }
    ~ScriptedCopyNames() override { SetCopyNames(nullptr); }
    std::optional<QString> Ask(const QString& folder, const QString& fileName) override {
        asked << folder + "|" + fileName;
        return answer;
    }
    QStringList asked;
    std::optional<QString> answer;
};

// Builds a library where the folders "A" and "AB" share a prefix, "A/In" nests a category, and
// "a.zlf" and "A.zlf" differ only by case. The tests rely on the filesystem telling those two
// files apart.
class LibraryPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        users = program.path("Files/UserLabels");
        for (const char* folder : {"A", "AB", "B", "A/In"})
            ASSERT_TRUE(QDir(users).mkpath(folder));
        for (const char* label : {"A/x.zlf", "AB/y.zlf", "a.zlf", "A.zlf", "A/In/z.zlf"})
            WriteBytes(users + "/" + label, SampleLabelBytes());
        // The pane is built after the files are written, so its first fill already lists them.
        pane = std::make_unique<CUserLabelViewStandard>(&host);
    }

    // Uses EXPECT rather than ASSERT, so a missing item is reported while the test goes on with a
    // null pointer.
    QTreeWidgetItem* Item(const QString& relative) {
        QTreeWidgetItem* item = pane->FindItem(users + "/" + relative);
        EXPECT_NE(item, nullptr) << relative.toStdString();
        return item;
    }
    CQVRClientView* Open(const QString& relative) {
        CQVRClientView* view = window.OpenDocumentFile(users + "/" + relative);
        EXPECT_NE(view, nullptr);
        return view;
    }
    // Sorted, so comparisons do not depend on window order. Every subwindow is taken to hold a
    // CQVRClientView.
    QStringList OpenPaths() {
        QStringList paths;
        for (QMdiSubWindow* sub : window.MdiArea()->subWindowList())
            paths << dynamic_cast<CQVRClientView*>(sub->widget())->GetDocument()->Canvas().filePath;
        paths.sort();
        return paths;
    }
    QStringList Texts(QTreeWidgetItem* parent) {
        QStringList texts;
        for (int i = 0; i < parent->childCount(); ++i)
            texts << parent->child(i)->text(0);
        return texts;
    }

    // Members are built in declaration order and destroyed in reverse. The window comes before the
    // host that is given it, and the pane is declared last, so it is destroyed first.
    ProgramFolder program;
    RecordingPrompt prompt;
    FixedPaperWizard paperWizard;
    FakeClock clock;
    QString users;
    DesignerWindow window;
    DesignerLibraryHost host{window};
    std::unique_ptr<CUserLabelViewStandard> pane;
};

TEST_F(LibraryPaneTest, TreeAndMenus) {
    EXPECT_EQ(pane->objectName(), "133");
    EXPECT_EQ(pane->windowTitle(), "我的标签");
    EXPECT_EQ(pane->Tree()->objectName(), "194");
    // Categories are listed before labels, and labels show without their ".zlf" extension. That is
    // why "A" appears twice: once for the folder, once for A.zlf.
    EXPECT_EQ(Texts(pane->Root()), (QStringList{"A", "AB", "B", "a", "A"}));
    EXPECT_EQ(pane->PathOf(pane->Root()), users);

    // On the root, actions 32900 and 32901 exist but are disabled, and 32903 is present. A
    // selected label gets a different menu with 32900 enabled, and having nothing selected gives
    // no menu at all.
    pane->Tree()->setCurrentItem(pane->Root());
    std::unique_ptr<QMenu> menu(pane->BuildContextMenu());
    EXPECT_EQ(menu->objectName(), "190");
    EXPECT_FALSE(menu->findChild<QAction*>("32900")->isEnabled());
    EXPECT_FALSE(menu->findChild<QAction*>("32901")->isEnabled());
    ASSERT_NE(menu->findChild<QAction*>("32903"), nullptr);
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    menu.reset(pane->BuildContextMenu());
    EXPECT_EQ(menu->objectName(), "176");
    EXPECT_TRUE(menu->findChild<QAction*>("32900")->isEnabled());
    pane->Tree()->setCurrentItem(nullptr);
    EXPECT_EQ(pane->BuildContextMenu(), nullptr);

    // Only the pane's own rename opens the editor, once, and never on the root.
    EXPECT_FALSE(pane->TakeEditPermission(Item("A")));
    pane->Tree()->setCurrentItem(pane->Root());
    pane->BeginRename();
    EXPECT_FALSE(pane->TakeEditPermission(pane->Root()));
}

TEST_F(LibraryPaneTest, InPlaceEditTakesFiftyCharactersAndRenamesOnEnter) {
    // The pane must be shown and exposed before the tree can create its in-place line editor
    // inside the viewport.
    pane->resize(300, 400);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    pane->Tree()->setCurrentItem(Item("a.zlf"));
    pane->BeginRename();
    QLineEdit* editor = pane->Tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->maxLength(), 50);
    editor->selectAll();
    editor->insert("新名字");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits, closes, and then the rename runs: each a queued step.
    EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(users + "/新名字.zlf"); }, 2000));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(users + "/新名字.zlf"));
    ASSERT_NE(pane->FindItem(users + "/新名字.zlf"), nullptr);
    EXPECT_EQ(pane->FindItem(users + "/新名字.zlf")->text(0), "新名字");

    // A refused name: the item keeps its text, the file its name.
    pane->Tree()->setCurrentItem(Item("A.zlf"));
    pane->BeginRename();
    editor = pane->Tree()->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("a|b");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !prompt.messages.isEmpty(); }, 2000));
    EXPECT_EQ(prompt.messages, QStringList{kForbiddenText});
    EXPECT_EQ(Item("A.zlf")->text(0), "A");
}

// Each case names an item, the text it is renamed to, and either the expected prompt or the file
// that must exist afterwards.
TEST_F(LibraryPaneTest, RenameTable) {
    struct Case {
        QString item;
        QString text;
        QString message;   // empty: renamed
        QString afterPath; // the renamed file, when renamed
    };
    QList<Case> cases;
    // Each of the nine characters listed in kForbiddenText is embedded between other letters, so
    // the check cannot depend on the character's position.
    for (const char* c : {"\"", "*", "/", ":", "<", ">", "?", "\\", "|"})
        cases.push_back({"a.zlf", QString("n%1m").arg(c), kForbiddenText, {}});
    // A leading dot is refused with the same message as the forbidden characters.
    cases.push_back({"a.zlf", ".dot", kForbiddenText, {}});
    // Empty text counts as a cancel: no prompt appears and a.zlf stays where it is.
    cases.push_back({"a.zlf", "", {}, "a.zlf"}); // cancelled: nothing at all
    // Renaming a.zlf to its own name "a" is still reported as a duplicate. "A" collides with
    // A.zlf, and category "A" collides with "AB".
    cases.push_back({"a.zlf", "a", "标签名称重复", {}});
    cases.push_back({"a.zlf", "A", "标签名称重复", {}});
    cases.push_back({"A", "AB", "类别名称重复", {}});
    // A dot inside the name is allowed. ".zlf" is appended, giving v1.2.zlf, and the item then
    // shows "v1.2".
    cases.push_back({"a.zlf", "v1.2", {}, "v1.2.zlf"});
    // The cases run in order against the same files. a.zlf has to survive every refused case until
    // the last one renames it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompt.messages.clear();
        QTreeWidgetItem* item = Item(c.item);
        const QString before = item->text(0);
        pane->RenameItem(item, c.text);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
            EXPECT_TRUE(QFile::exists(users + "/" + c.afterPath));
        } else {
            EXPECT_EQ(prompt.messages, QStringList{c.message});
            EXPECT_EQ(item->text(0), before);
            EXPECT_TRUE(QFile::exists(users + "/" + c.item));
        }
    }
    EXPECT_FALSE(QFile::exists(users + "/a.zlf"));
    EXPECT_EQ(Item("v1.2.zlf")->text(0), "v1.2");

    // A vanished label: the question, and Yes takes the item out of the tree.
    ASSERT_TRUE(QFile::remove(users + "/A.zlf"));
    prompt.messages.clear();
    prompt.answers = {UserPrompt::Answer::Yes};
    pane->RenameItem(Item("A.zlf"), "new");
    EXPECT_EQ(prompt.messages, QStringList{"选中项目对应的路径不存在,是否将该项从列表中删除？"});
    EXPECT_EQ(pane->FindItem(users + "/A.zlf"), nullptr);
    EXPECT_FALSE(QFile::exists(users + "/new.zlf"));
}

// "A" is a prefix of "AB", yet only documents under the whole component "A/" move: y.zlf keeps its
// path, and the nested z.zlf follows to "C/In".
TEST_F(LibraryPaneTest, CategoryRenameMovesOpenDocumentsByWholeComponents) {
    Open("A/x.zlf");
    Open("AB/y.zlf");
    Open("A/In/z.zlf");
    pane->RenameItem(Item("A"), "C");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    EXPECT_TRUE(QFile::exists(users + "/C/x.zlf"));
    EXPECT_EQ(OpenPaths(),
              (QStringList{users + "/AB/y.zlf", users + "/C/In/z.zlf", users + "/C/x.zlf"}));
    // The tree was rebuilt.
    EXPECT_EQ(Texts(pane->Root()), (QStringList{"AB", "B", "C", "a", "A"}));
    EXPECT_EQ(Texts(Item("C")), (QStringList{"In", "x"}));

    // A label rename: the open document takes the new path and title.
    pane->RenameItem(Item("AB/y.zlf"), "价签");
    EXPECT_EQ(OpenPaths(),
              (QStringList{users + "/AB/价签.zlf", users + "/C/In/z.zlf", users + "/C/x.zlf"}));

    // A move tells no document.
    ScriptedCategories categories;
    categories.folder = users + "/B";
    pane->Tree()->setCurrentItem(Item("C"));
    pane->MoveItem();
    EXPECT_EQ(categories.asked, QStringList{users + "/C"});
    EXPECT_EQ(categories.exclusions, std::vector<bool>{true});
    EXPECT_TRUE(QFile::exists(users + "/B/C/x.zlf"));
    EXPECT_TRUE(OpenPaths().contains(users + "/C/x.zlf"));
    ASSERT_NE(pane->FindItem(users + "/B/C"), nullptr);
}

TEST_F(LibraryPaneTest, CopyGetsANewIdAndAskForAnotherNameOnACollision) {
    ScriptedCategories categories;
    ScriptedCopyNames names;
    // B/Sub does not exist yet, so the copy must create the folder.
    categories.folder = users + "/B/Sub"; // made by the copy
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->CopyLabel();
    EXPECT_EQ(categories.exclusions, std::vector<bool>{false});
    const QString copy = users + "/B/Sub/x.zlf";
    ASSERT_TRUE(QFile::exists(copy)) << prompt.messages.join('|').toStdString();
    EXPECT_TRUE(names.asked.isEmpty());

    // cmp -l prints each differing byte with a 1-based offset and exits with 1 when the files
    // differ. Every difference must fall within offsets 72 through 121, so nothing outside that
    // window changed.
    const auto cmp = testsupport::runProcess("cmp", {"-l", users + "/A/x.zlf", copy});
    EXPECT_EQ(cmp.exitCode, 1);
    const QStringList lines = QString::fromUtf8(cmp.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString& line : lines) {
        const int offset = line.simplified().section(' ', 0, 0).toInt() - 1; // cmp counts from 1
        EXPECT_GE(offset, 72) << line.toStdString();
        EXPECT_LE(offset, 121) << line.toStdString();
    }
    QString id;
    ASSERT_TRUE(ReadLabelIdFromFile(copy, id));
    // The copy's id must be an upper-case hexadecimal GUID in the 8-4-4-4-12 form.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                    .match(id)
                    .hasMatch())
        << id.toStdString();
    ASSERT_NE(pane->FindItem(copy), nullptr); // the tree was rebuilt

    // Again: the name is taken, so the copy dialog is asked; cancel copies nothing.
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->CopyLabel();
    EXPECT_EQ(names.asked, QStringList{users + "/B/Sub|x.zlf"});
    EXPECT_EQ(QDir(users + "/B/Sub").entryList(QDir::Files).size(), 1);
    // With a new name given, the second copy gets an id that differs from the first copy's id.
    names.answer = users + "/B/Sub/x2.zlf";
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->CopyLabel();
    QString other;
    ASSERT_TRUE(ReadLabelIdFromFile(users + "/B/Sub/x2.zlf", other));
    EXPECT_NE(other, id);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();

    // A folder that cannot be made.
    WriteBytes(users + "/B/file", "x");
    categories.folder = users + "/B/file/deeper";
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->CopyLabel();
    EXPECT_EQ(prompt.messages, QStringList{"复制失败：无法创建目录"});
}

// A label whose file has become a FIFO since the pane was filled, or is far larger than any
// label: the copy is refused without waiting on it or reading it.
TEST_F(LibraryPaneTest, CopyRefusesWhatIsNoLabelFile) {
    ScriptedCategories categories;
    categories.folder = users + "/B";
    // huge.zlf is empty when the tree is filled, so it is listed as a label before its contents
    // are swapped out.
    WriteBytes(users + "/huge.zlf", "");
    pane->FillTree();
    QTreeWidgetItem* a = Item("a.zlf");
    QTreeWidgetItem* huge = Item("huge.zlf");
    // After the fill, a.zlf is replaced by a FIFO. Opening it for reading would block, and
    // FifoWatch records whether anyone did.
    QFile::remove(users + "/a.zlf");
    FifoWatch fifo(users + "/a.zlf");
    // A sparse file one byte past kMaxLabelFileBytes, made without writing that many bytes.
    WriteSparseFile(users + "/huge.zlf", kMaxLabelFileBytes + 1);
    for (QTreeWidgetItem* item : {a, huge}) {
        prompt.messages.clear();
        pane->Tree()->setCurrentItem(item);
        pane->CopyLabel();
        EXPECT_EQ(prompt.messages, QStringList{"复制失败！"});
    }
    // The FIFO was never waited on, and neither refused copy left a file in B.
    EXPECT_FALSE(fifo.WaitedOn());
    EXPECT_TRUE(QDir(users + "/B").entryList(QDir::Files).isEmpty());
}

TEST_F(LibraryPaneTest, MoveRefusesTakenNames) {
    ScriptedCategories categories;
    // B/x.zlf holds other content. The refused move must leave that file untouched and the source
    // still in place.
    WriteBytes(users + "/B/x.zlf", "other");
    categories.folder = users + "/B";
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->MoveItem();
    EXPECT_EQ(categories.exclusions, std::vector<bool>{false});
    EXPECT_EQ(prompt.messages, QStringList{"移动失败：目标类别下存在同名标签！"});
    EXPECT_EQ(ReadBytes(users + "/B/x.zlf"), "other");
    EXPECT_TRUE(QFile::exists(users + "/A/x.zlf"));
    pane->Tree()->setCurrentItem(pane->Root());
    // MoveItem returns on the root before asking the chooser, so the count of questions stays at
    // one.
    pane->MoveItem(); // the root never moves
    EXPECT_EQ(categories.asked.size(), 1);
}

TEST_F(LibraryPaneTest, DeleteClosesExactlyTheDocumentsInside) {
    // An unsaved A.zlf stays open when a.zlf is deleted.
    CQVRClientView* upper = Open("A.zlf");
    upper->GetDocument()->Canvas().PushUndo(3);
    ASSERT_TRUE(upper->GetDocument()->IsModified());
    prompt.answers = {UserPrompt::Answer::Yes};
    pane->Tree()->setCurrentItem(Item("a.zlf"));
    pane->DeleteItem();
    EXPECT_EQ(prompt.messages, QStringList{"您确定要删除标签“a”吗？"});
    EXPECT_FALSE(QFile::exists(users + "/a.zlf"));
    EXPECT_EQ(OpenPaths(), QStringList{users + "/A.zlf"});

    // A category with open (and modified) documents and a link to an outside folder.
    QTemporaryDir outside;
    WriteBytes(outside.path() + "/keep.zlf", "keep");
    // A symlink inside A points outside the library. Deleting A must remove the link itself
    // without emptying the folder it points to.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(users + "/A/link").constData()),
              0);
    // x.zlf is modified, yet only the confirmation prompt appears and it is closed anyway. y.zlf
    // in AB stays open.
    Open("A/x.zlf")->GetDocument()->Canvas().PushUndo(3);
    Open("A/In/z.zlf");
    Open("AB/y.zlf");
    prompt.messages.clear();
    prompt.answers = {UserPrompt::Answer::Yes};
    pane->Tree()->setCurrentItem(Item("A"));
    pane->DeleteItem();
    EXPECT_EQ(prompt.messages, QStringList{"您确定要删除类别“A”及其子类别和标签吗？"});
    EXPECT_FALSE(QFileInfo::exists(users + "/A"));
    EXPECT_EQ(ReadBytes(outside.path() + "/keep.zlf"), "keep");
    EXPECT_EQ(OpenPaths(), (QStringList{users + "/A.zlf", users + "/AB/y.zlf"}));
    EXPECT_EQ(pane->FindItem(users + "/A"), nullptr);

    // No: nothing happens. The root: the whole folder, then the root alone.
    prompt.answers = {UserPrompt::Answer::No};
    pane->Tree()->setCurrentItem(pane->Root());
    pane->DeleteItem();
    EXPECT_TRUE(QFileInfo::exists(users + "/AB/y.zlf"));
    prompt.answers = {UserPrompt::Answer::Yes};
    pane->Tree()->setCurrentItem(pane->Root());
    pane->DeleteItem();
    EXPECT_FALSE(QFileInfo::exists(users));
    EXPECT_EQ(pane->Root()->childCount(), 0);
    EXPECT_TRUE(OpenPaths().isEmpty());
}

// The pane finds an open label by its file, whichever path it was opened by: 打开 brings it
// back instead of a second copy, a rename moves it and a delete closes it. Deleting a link
// closes only a label opened through that very link, never the one its file belongs to.
TEST_F(LibraryPaneTest, OpenRenameAndDeleteFindTheFileHoweverItWasOpened) {
    window.show(); // the tabbed area activates its windows only while shown
    // "labels" links to the user folder, so a.zlf can be opened under a second path that leads to
    // the same file.
    ASSERT_TRUE(QFile::link(users, program.path("labels")));
    CQVRClientView* lower = window.OpenDocumentFile(program.path("labels/a.zlf"));
    ASSERT_NE(lower, nullptr);
    CQVRClientView* upper = Open("A.zlf");
    ASSERT_NE(upper, lower);
    lower->GetDocument()->Canvas().PushUndo(3);
    pane->Tree()->setCurrentItem(Item("a.zlf"));
    // OpenLabel activates the document already open through the link instead of adding a second
    // window, and its unsaved change survives.
    pane->OpenLabel();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 2);
    EXPECT_EQ(window.ActiveView(), lower);
    EXPECT_TRUE(lower->GetDocument()->IsModified());

    // The rename finds the document opened through the link and gives it the new path inside the
    // user folder.
    pane->RenameItem(Item("a.zlf"), "b2");
    EXPECT_EQ(lower->GetDocument()->Canvas().filePath, users + "/b2.zlf");
    EXPECT_EQ(OpenPaths(), (QStringList{users + "/A.zlf", users + "/b2.zlf"}));
    prompt.answers = {UserPrompt::Answer::Yes};
    pane->Tree()->setCurrentItem(Item("b2.zlf"));
    pane->DeleteItem();
    EXPECT_EQ(prompt.messages, QStringList{"您确定要删除标签“b2”吗？"});
    EXPECT_EQ(OpenPaths(), QStringList{users + "/A.zlf"});

    // A link to A.zlf, deleted from the library while A.zlf is open and changed.
    const QString link = users + "/B/lnk.zlf";
    ASSERT_TRUE(QFile::link(users + "/A.zlf", link));
    upper->GetDocument()->Canvas().PushUndo(3);
    // Opening through the link returns upper, the document already holding that file. Closing by
    // the link path then fails because upper was not opened through it. Closing by labels/A.zlf,
    // which reaches the same file as upper's path, succeeds.
    EXPECT_EQ(window.OpenDocumentFile(link), upper);
    EXPECT_FALSE(host.CloseDocumentByPath(link));
    EXPECT_EQ(OpenPaths(), QStringList{users + "/A.zlf"});
    EXPECT_TRUE(host.CloseDocumentByPath(program.path("labels/A.zlf")));
    EXPECT_TRUE(OpenPaths().isEmpty());
    // Once a document is opened through the link itself, closing by that link path closes it.
    CQVRClientView* throughLink = window.OpenDocumentFile(link);
    ASSERT_NE(throughLink, nullptr);
    EXPECT_TRUE(host.CloseDocumentByPath(link));
    EXPECT_TRUE(OpenPaths().isEmpty());
}

TEST_F(LibraryPaneTest, NewCategoriesAndANewLabelInACategory) {
    pane->Tree()->setCurrentItem(Item("B"));
    // The second new category under B gets a " (2)" suffix instead of colliding with the first.
    pane->NewCategory();
    pane->Tree()->setCurrentItem(Item("B"));
    pane->NewCategory();
    EXPECT_TRUE(QFileInfo(users + "/B/新建类别").isDir());
    EXPECT_TRUE(QFileInfo(users + "/B/新建类别 (2)").isDir());
    EXPECT_EQ(Texts(Item("B")), (QStringList{"新建类别", "新建类别 (2)"}));
    EXPECT_TRUE(prompt.messages.isEmpty());

    // A label selected: its category. The command remembers it and posts the new document.
    ASSERT_TRUE(QDir(users).mkpath("A/B"));
    pane->RefreshTree();
    pane->Tree()->setCurrentItem(Item("A/B"));
    pane->NewLabelInCategory();
    EXPECT_EQ(RememberedSaveCategory().folder, users + "/A/B");
    EXPECT_EQ(RememberedSaveCategory().displayText, "我的标签>A>B");
    // The new document is posted as an event and only appears once processEvents runs it.
    EXPECT_TRUE(window.MdiArea()->subWindowList().isEmpty()); // posted, not run
    QCoreApplication::processEvents();
    EXPECT_EQ(window.MdiArea()->subWindowList().size(), 1);
    // With a label selected, its parent category A is remembered.
    pane->Tree()->setCurrentItem(Item("A/x.zlf"));
    pane->NewLabelInCategory();
    EXPECT_EQ(RememberedSaveCategory().displayText, "我的标签>A");
    QCoreApplication::processEvents();
    // RememberedSaveCategory hands out a reference that outlives this test, so it is reset before
    // the test ends.
    RememberedSaveCategory() = {};

    // The user folder itself is missing: it is made again for the new category.
    ASSERT_TRUE(QDir(users).removeRecursively());
    pane->Tree()->setCurrentItem(pane->Root());
    pane->NewCategory();
    EXPECT_TRUE(QFileInfo(users + "/新建类别").isDir());
}

TEST(PresetLibraryPane, TreeAndCopyWithExclusion) {
    ProgramFolder program;
    RecordingPrompt prompt;
    const QString presets = program.path("Files/SysLabels");
    ASSERT_TRUE(QDir(presets).mkpath("我的预置"));
    // The hidden folder and the .txt file are left out, while "b.ZLF" is listed as "b" despite its
    // upper-case extension.
    ASSERT_TRUE(QDir(presets).mkpath(".hidden"));
    WriteBytes(presets + "/我的预置/p.zlf", SampleLabelBytes());
    WriteBytes(presets + "/b.ZLF", SampleLabelBytes());
    WriteBytes(presets + "/notes.txt", "x");
    // A host that only records opened paths and ignores every other call.
    struct : LabelLibraryHost {
        void OpenLabel(const QString& path) override { opened << path; }
        bool CloseDocumentByPath(const QString&) override { return false; }
        void UpdateLabelPath(const QString&, const QString&) override {}
        void PostNewDocument() override {}
        QStringList opened;
    } host;
    CSysLabelViewStandard pane(&host);
    EXPECT_EQ(pane.objectName(), "134");
    EXPECT_EQ(pane.Root()->text(0), "预置标签");
    ASSERT_EQ(pane.Root()->childCount(), 2);
    EXPECT_EQ(pane.Root()->child(0)->text(0), "我的预置");
    EXPECT_EQ(pane.Root()->child(1)->text(0), "b");

    pane.Tree()->setCurrentItem(pane.Root()->child(0));
    std::unique_ptr<QMenu> menu(pane.BuildContextMenu());
    EXPECT_EQ(menu->objectName(), "202");
    // Because a category opens nothing, the host ends up with exactly one recorded path: the
    // preset label's.
    pane.OpenLabel(); // a category opens nothing
    pane.Tree()->setCurrentItem(pane.Root()->child(1));
    menu.reset(pane.BuildContextMenu());
    EXPECT_EQ(menu->objectName(), "201");
    pane.OpenLabel();
    EXPECT_EQ(host.opened, QStringList{presets + "/b.ZLF"});

    ScriptedCategories categories;
    // Copying a preset asks with exclusion set to true, and the copy keeps the file name with its
    // original case.
    categories.folder = program.path("Files/UserLabels");
    pane.CopyLabel();
    EXPECT_EQ(categories.exclusions, std::vector<bool>{true});
    EXPECT_TRUE(QFile::exists(program.path("Files/UserLabels/b.ZLF")));
}

} // namespace
