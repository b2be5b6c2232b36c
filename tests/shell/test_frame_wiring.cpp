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

// The installation identifier in a temporary config folder.
struct TempConfig {
    QTemporaryDir dir;
    QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    TempConfig() { qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); }
    ~TempConfig() { qputenv("XDG_CONFIG_HOME", saved); }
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

TEST(FrameWiring, CloudCommandsNeedTheServiceAndOpenAFetchedLabelWithoutPath) {
    TempConfig config;
    FrameFixture f;
    shelltest::ScriptedSaveLabel saveDialog;
    CloudTestServer server;
    ASSERT_TRUE(server.Start());
    QAction* upload = f.frame.Action(32954);
    QAction* list = f.frame.Action(32956);

    // No service address: both off, with or without a label.
    f.frame.UpdateCommandStates();
    EXPECT_FALSE(list->isEnabled());
    ASSERT_NE(f.frame.NewDocument(), nullptr);
    EXPECT_FALSE(upload->isEnabled());
    f.frame.CloseActiveDocument();
    shelltest::WriteBytes(GetAppIniPath(), QStringLiteral("[DEFAULT]\nCloudHost=127.0.0.1\n"
                                                          "CloudPort=%1\nCloudCaFile=%2\n")
                                               .arg(server.port())
                                               .arg(server.caFile())
                                               .toUtf8());
    f.frame.UpdateCommandStates();
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(upload->isEnabled()); // no label

    server.Answer("/GetStorageInfo.ashx", 200,
                  R"({"ret":0,"msg":"","data":{"Labels":[{"FID":"F7","FName":"云标签"}]}})");
    server.Answer("/GetLabelFile.ashx", 200, shelltest::SampleLabelBytes());
    WhenModal("3075", [](QWidget* modal) {
        modal->findChild<QTableWidget*>("3088")->setCurrentCell(0, 0);
        ButtonOf(modal, "3091")->click();
    });
    f.frame.RunCommand(32956);

    ASSERT_NE(f.frame.ActiveView(), nullptr) << f.prompt.messages.join('|').toStdString();
    CQVRStandardDoc* doc = f.frame.ActiveView()->GetDocument();
    EXPECT_EQ(doc->Name(), "云标签");
    EXPECT_TRUE(doc->Canvas().filePath.isEmpty());
    EXPECT_EQ(doc->Canvas().elements.size(), 3u);
    EXPECT_FALSE(doc->IsModified());
    const QJsonArray requests = server.Requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(1)["form"].toObject()["LabelId"].toArray(), QJsonArray{"F7"});
    EXPECT_EQ(requests.at(1)["form"].toObject()["MachineId"].toArray(), QJsonArray{GetMachineId()});

    // Without a path of its own the label must be saved before it can be uploaded.
    EXPECT_TRUE(upload->isEnabled());
    f.frame.RunCommand(32954);
    EXPECT_EQ(f.prompt.messages, QStringList{"请选保存标签！"});
    EXPECT_EQ(server.Requests().size(), 2);
    saveDialog.folder = f.folder.path("Files/UserLabels");
    f.frame.RunCommand(32800);
    EXPECT_EQ(saveDialog.presets, QStringList{"新建标签"});
    ASSERT_FALSE(doc->Canvas().filePath.isEmpty());
    server.Answer("/SaveLabel.ashx", 200, R"({"ret":0,"msg":""})");
    f.frame.RunCommand(32954);
    ASSERT_EQ(server.Requests().size(), 3);
    EXPECT_EQ(server.Requests().at(2)["path"].toString(), "/SaveLabel.ashx");
    EXPECT_EQ(f.prompt.statuses.last(), "[09:05:07] 标签上传到云端成功！");
}
