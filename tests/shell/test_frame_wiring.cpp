// The frame's wiring to the program's dialogs: the save-label dialog, the cloud commands,
// proof print, the print log, the view's context menu and the recent files.
#include "FrameTestSupport.h"

#include "CloudTestServer.h"
#include "tests/common/TestSupport.h"

#include "data/NameEntry.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/SettingsFile.h"
#include "model/DataFolders.h"
#include "model/IniFile.h"
#include "shell/InstallationId.h"
#include "shell/LibraryDialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <ctime>
#include <gtest/gtest.h>
#include <json/reader.h>

using namespace vantrix;
using namespace frametest;

namespace {

QPushButton* ButtonOf(QWidget* dialog, const char* id) {
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(id));
    EXPECT_NE(button, nullptr) << id;
    return button;
}

// The program's save-label dialog, installed as the program does.
struct RealSaveDialog {
    LabelEditorRunner runner;
    RealSaveDialog() { SetSaveLabelDialog(&runner); }
    ~RealSaveDialog() {
        SetSaveLabelDialog(nullptr);
        RememberedSaveCategory() = {};
    }
};

} // namespace

TEST(FrameWiring, NewLabelIsSavedThroughTheSaveLabelDialog) {
    FrameFixture f;
    RealSaveDialog dialog;
    const QString users = f.folder.path("Files/UserLabels");
    ASSERT_TRUE(QDir(users).mkpath("食品"));
    ASSERT_TRUE(shelltest::ReadBytes(users + "/食品/饮料.zlf").isEmpty());
    shelltest::WriteBytes(users + "/食品/饮料.zlf", "taken");
    // The category the user label pane's "新建标签" remembered.
    RememberedSaveCategory() = {users + "/食品", QStringLiteral("我的标签>食品")};
    ASSERT_NE(f.frame.NewDocument(), nullptr);

    QStringList seen;
    WhenModal("474", [&](QWidget* modal) {
        seen << modal->findChild<QLineEdit*>("1001")->text();
        auto* name = modal->findChild<CFileNameEdit*>("1003");
        seen << name->text();
        // A name that is taken keeps the dialog open; another one saves.
        name->setText(QStringLiteral("饮料"));
        ButtonOf(modal, "1")->click();
        seen << (modal->isVisible() ? "open" : "closed");
        name->setText(QStringLiteral("果汁"));
        ButtonOf(modal, "1")->click();
    });
    f.frame.RunCommand(32800);

    EXPECT_EQ(seen, (QStringList{"我的标签>食品", "新建标签", "open"}));
    EXPECT_EQ(f.prompt.messages, QStringList{"名称重复！"});
    const QString saved = users + "/食品/果汁.zlf";
    CQVRStandardDoc* doc = f.frame.ActiveView()->GetDocument();
    EXPECT_EQ(doc->Canvas().filePath, saved);
    EXPECT_EQ(doc->Name(), "果汁");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(f.prompt.statuses.value(0), "[09:05:07] 保存成功！");
    EXPECT_EQ(shelltest::ReadBytes(users + "/食品/饮料.zlf"), "taken");
    const QByteArray bytes = shelltest::ReadBytes(saved);
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    EXPECT_EQ(DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &paper, elements,
                             images, paths, true),
              ZLFStatus::Ok);
    EXPECT_EQ(paper.labelWidth, 6000);

    // Cancel saves nothing and leaves the label as it was.
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    WhenModal("474", [](QWidget* modal) { ButtonOf(modal, "2")->click(); });
    f.frame.RunCommand(32800);
    EXPECT_TRUE(f.frame.ActiveView()->GetDocument()->Canvas().filePath.isEmpty());
    EXPECT_EQ(QDir(users + "/食品").entryList(QDir::Files).size(), 2);
}
