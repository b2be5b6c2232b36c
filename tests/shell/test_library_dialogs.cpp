// The category, save-label and copy-label dialogs over temporary program folders.
#include "ShellTestSupport.h"

#include "data/NameEntry.h"
#include "model/DataFolders.h"
#include "shell/LibraryDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace vantrix;
using namespace shelltest;

namespace {

QStringList Texts(QTreeWidget* tree) {
    QStringList texts;
    std::function<void(QTreeWidgetItem*, const QString&)> walk = [&](QTreeWidgetItem* item,
                                                                     const QString& prefix) {
        texts << prefix + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), prefix + item->text(0) + ">");
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), {});
    return texts;
}

QTreeWidgetItem* Find(QTreeWidget* tree, const QString& text) {
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        users = program.path("Files/UserLabels");
        for (const char* folder : {"A/B/C", "AB", ".hidden"})
            ASSERT_TRUE(QDir(users).mkpath(folder));
        WriteBytes(users + "/A/x.zlf", SampleLabelBytes());
    }
    ProgramFolder program;
    RecordingPrompt prompt;
    QString users;
};

TEST_F(DialogTest, CategoryTreeHidesOnlyTheMovedCategory) {
    // Moving category A hides A and its sub-tree; AB stays.
    CClassTreeStandard move(users + "/A", true);
    EXPECT_EQ(move.objectName(), "472");
    EXPECT_EQ(move.windowTitle(), "请选择所属类别");
    EXPECT_EQ(Texts(move.Tree()),
              (QStringList{"我的标签", "我的标签>AB", "预置标签", "预置标签>我的预置"}));
    // Copying a label hides nothing; neither does a category when the flag is clear.
    for (const auto& [path, exclusion] :
         {std::pair{users + "/A/x.zlf", true}, std::pair{users + "/A", false}}) {
        CClassTreeStandard copy(path, exclusion);
        const QStringList texts = Texts(copy.Tree());
        EXPECT_TRUE(texts.contains("我的标签>A>B>C"));
        EXPECT_EQ(texts.size(), 7);
    }
    // Without SysLabels there is no "预置标签".
    ASSERT_TRUE(QDir(program.path("Files/SysLabels")).removeRecursively());
    CClassTreeStandard noPresets(users, false);
    EXPECT_FALSE(Texts(noPresets.Tree()).contains("预置标签"));
}

TEST_F(DialogTest, CategoryChoice) {
    CClassTreeStandard dialog(users + "/A/x.zlf", false);
    dialog.show();
    QTreeWidget* tree = dialog.findChild<QTreeWidget*>("1000");
    ASSERT_EQ(tree, dialog.Tree());
    tree->setCurrentItem(nullptr);
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(prompt.messages, QStringList{"请选择所属分类！"});
    EXPECT_TRUE(dialog.isVisible());

    // "预置标签" has no folder: a double-click neither closes nor reports anything.
    prompt.messages.clear();
    QTreeWidgetItem* presets = Find(tree, "预置标签");
    tree->setCurrentItem(presets);
    Q_EMIT tree->itemDoubleClicked(presets, 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_TRUE(dialog.isVisible());

    // "我的预置" is chosen although its folder does not exist yet.
    ASSERT_FALSE(QFileInfo::exists(GetMyPresetsDir()));
    QTreeWidgetItem* mine = Find(tree, "我的预置");
    tree->setCurrentItem(mine);
    Q_EMIT tree->itemDoubleClicked(mine, 0);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FolderPath(), GetMyPresetsDir());
    EXPECT_EQ(dialog.DisplayText(), "预置标签>我的预置");
    EXPECT_EQ(dialog.ItemValue(), 1);

    CClassTreeStandard again(users, false);
    again.Tree()->setCurrentItem(Find(again.Tree(), "C"));
    again.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.FolderPath(), users + "/A/B/C");
    EXPECT_EQ(again.DisplayText(), "我的标签>A>B>C");
    EXPECT_EQ(again.ItemValue(), 0);
}

class OneCategory : public CategoryChooser {
public:
    OneCategory() { SetCategories(this); }
    ~OneCategory() override { SetCategories(nullptr); }
    bool Choose(const QString& path, bool exclusion, SaveCategory& chosen) override {
        asked = path;
        askedExclusion = exclusion;
        chosen = answer;
        return true;
    }
    SaveCategory answer;
    QString asked;
    bool askedExclusion = true;
};

TEST_F(DialogTest, SaveDialogProposesTheRememberedCategory) {
    RememberedSaveCategory() = {users + "/A/B", "我的标签>A>B"};
    {
        CLabelEditor dialog;
        EXPECT_EQ(dialog.objectName(), "474");
        dialog.Model().name = "新建标签";
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1001")->text(), "我的标签>A>B");
        EXPECT_TRUE(dialog.findChild<QLineEdit*>("1001")->isReadOnly());
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1003")->text(), "新建标签");
    }
    // The remembered folder was deleted meanwhile.
    ASSERT_TRUE(QDir(users + "/A/B").removeRecursively());
    CLabelEditor dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.CategoryEdit()->text(), "我的标签");
    EXPECT_EQ(dialog.Model().folder, users);
    RememberedSaveCategory() = {};

    OneCategory categories;
    categories.answer = {users + "/A", "我的标签>A"};
    dialog.findChild<QPushButton*>("1002")->click();
    EXPECT_EQ(categories.asked, users);
    EXPECT_FALSE(categories.askedExclusion);
    EXPECT_EQ(dialog.CategoryEdit()->text(), "我的标签>A");

    struct Case {
        QString name;
        QString message;
    };
    for (const Case& c : {Case{"", "请输入名称！"}, Case{"x", "名称重复！"}}) {
        prompt.messages.clear();
        dialog.NameEdit()->setText(c.name);
        dialog.findChild<QPushButton*>("1")->click();
        EXPECT_EQ(prompt.messages, QStringList{c.message});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    // The file system decides the letter case: "X" is another file here.
    prompt.messages.clear();
    dialog.NameEdit()->setText("X");
    dialog.OnOK();
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Model().resultPath, users + "/A/X.zlf");
    EXPECT_EQ(dialog.Model().name, "X");
}

TEST_F(DialogTest, CopyDialogProposesTheStemAndRefusesTakenNames) {
    CCopyDlg dialog(users + "/A", "a.b.zlf");
    EXPECT_EQ(dialog.objectName(), "504");
    EXPECT_EQ(dialog.windowTitle(), "复制标签");
    EXPECT_EQ(dialog.findChild<QPushButton*>("2"), nullptr);
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1005")->text(), "a.b");

    dialog.show();
    dialog.NameEdit()->clear();
    dialog.findChild<QPushButton*>("1")->click();
    dialog.NameEdit()->setText("x");
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(prompt.messages, (QStringList{"请输入标签名称！", "标签名称重复！"}));
    EXPECT_TRUE(dialog.isVisible());
    // Typed full stops are dropped by the name edit.
    dialog.NameEdit()->clear();
    QTest::keyClicks(dialog.NameEdit(), "y.2");
    EXPECT_EQ(dialog.NameEdit()->text(), "y2");
    prompt.messages.clear();
    dialog.findChild<QPushButton*>("1")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.ResultPath(), users + "/A/y2.zlf");

    CCopyDlg plain(users, "noext");
    plain.OnInitDialog();
    EXPECT_EQ(plain.NameEdit()->text(), "noext");
}

} // namespace
