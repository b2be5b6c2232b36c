// The add-in manager: the package beside the designer, its state from unopkg, installing and
// removing it with fake unopkg programs and with the real one in a temporary profile.

#include "tests/addin/AddinTestSupport.h"
#include "tests/addin/LibreOfficeSupport.h"

#include "addin/AddinManagerDialog.h"

#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

using namespace addintest;

namespace {

// PATH holds only `folder` (plus the rest of PATH when asked) while it lives.
class PathOverride {
public:
    PathOverride(const QString& folder, bool keepRest) : saved_(qgetenv("PATH")) {
        qputenv("PATH",
                (folder + (keepRest ? ":" + QString::fromLocal8Bit(saved_) : "")).toLocal8Bit());
    }
    ~PathOverride() { qputenv("PATH", saved_); }

private:
    QByteArray saved_;
};

void WriteScript(const QString& path, const QByteArray& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        designer = folder.path() + "/QVRStandard";
        const QString oxt = BuiltProgramFolder() + "/QVRStandardAddin.oxt";
        ASSERT_TRUE(QFile::copy(oxt, folder.path() + "/QVRStandardAddin.oxt")) << oxt.toStdString();
    }
    // One line per unopkg call, its arguments joined by spaces.
    QStringList Calls() {
        return QString::fromUtf8(ReadFile(bin.path() + "/calls")).split('\n', Qt::SkipEmptyParts);
    }
    static QString Call(const QString& verb, const QStringList& rest) {
        QStringList args{verb};
        if (geteuid() == 0)
            args << "--shared";
        return (args + rest).join(' ');
    }

    ProgramFolder folder;
    QTemporaryDir bin;
    QString designer;
    RecordingPrompt prompt;
};

TEST(AddinManager, PackageBesideTheDesigner) {
    EXPECT_EQ(AddinManagerModel("/opt/qvr/QVRStandard.exe").PackagePath(),
              "/opt/qvr/QVRStandardAddin.oxt");
    EXPECT_EQ(AddinManagerModel("/opt/qvr.d/QVRStandard").PackagePath(),
              "/opt/qvr.d/QVRStandardAddin.oxt");

    ProgramFolder empty;
    AddinManagerModel model(empty.path() + "/QVRStandard");
    QDir().mkpath(empty.path() + "/QVRStandardAddin.oxt"); // a folder is not listed
    model.Refresh();
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_EQ(model.FooterText(), "目前没有可用插件");
    model.PressButton(0); // no row: nothing happens
}

TEST_F(ManagerTest, WithoutUnopkg) {
    PathOverride path(bin.path(), false);
    AddinManagerModel model(designer);
    model.Refresh();
    ASSERT_EQ(model.Rows().size(), 1u);
    EXPECT_EQ(model.Rows()[0].title, "LumettaLibreOffice Calc插件");
    EXPECT_TRUE(model.Rows()[0].description.contains("LibreOffice Calc专属插件"));
    EXPECT_EQ(model.ButtonText(0), "安装");
    EXPECT_EQ(model.FooterText(), "共1个插件");
    model.PressButton(0);
    EXPECT_EQ(prompt.messages, QStringList{"找不到unopkg程序，请先安装LibreOffice！"});
}

TEST_F(ManagerTest, InstalledPackageIsRemovedByItsIdentifier) {
    WriteScript(bin.path() + "/unopkg",
                "echo \"$*\" >> \"${0%/*}/calls\"\n"
                "echo 'All deployed user extensions:'\necho\n"
                "echo 'Identifier: com.vantrix.qvr.StandardAddin'\necho '  Version: 1.0.0'\n");
    PathOverride path(bin.path(), false);
    AddinManagerModel model(designer);
    model.Refresh();
    EXPECT_EQ(model.ButtonText(0), "卸载");
    model.PressButton(0);
    EXPECT_EQ(Calls(),
              (QStringList{Call("list", {}), Call("remove", {"com.vantrix.qvr.StandardAddin"}),
                           Call("list", {})}));
    EXPECT_EQ(prompt.messages, QStringList{"卸载成功！"});
}

TEST_F(ManagerTest, FailingUnopkg) {
    WriteScript(bin.path() + "/unopkg",
                "echo \"$*\" >> \"${0%/*}/calls\"\n"
                "echo 'Identifier: com.vantrix.qvr.StandardAddinOther'\nexit 1\n");
    PathOverride path(bin.path(), false);
    AddinManagerModel model(designer);
    model.Refresh();
    EXPECT_EQ(model.ButtonText(0), "安装"); // a failed listing says nothing is installed
    model.PressButton(0);
    model.Uninstall(0);
    // The package installed is a copy that names this program folder.
    const QStringList calls = Calls();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], Call("list", {}));
    EXPECT_TRUE(calls[1].startsWith(Call("add", {"--force", ""})));
    EXPECT_TRUE(calls[1].endsWith("/QVRStandardAddin.oxt"));
    EXPECT_FALSE(calls[1].contains(folder.path()));
    EXPECT_EQ(calls[2], Call("remove", {"com.vantrix.qvr.StandardAddin"}));
    EXPECT_EQ(prompt.messages, (QStringList{"注册失败!", "卸载失败!"}));
}

TEST_F(ManagerTest, RealUnopkgAddListRemove) {
    const QString real = QStandardPaths::findExecutable("unopkg");
    ASSERT_FALSE(real.isEmpty());
    // The real unopkg, kept inside a temporary profile.
    LibreOfficeProfile profile;
    QByteArray env;
    for (const QString& a : profile.EnvArgs())
        env += " '" + a.toUtf8() + "'";
    WriteScript(bin.path() + "/unopkg", "exec '" + real.toUtf8() + "' \"$@\"" + env + "\n");
    PathOverride path(bin.path(), true);

    AddinManagerModel model(designer);
    model.Refresh();
    ASSERT_EQ(model.ButtonText(0), "安装");
    model.PressButton(0);
    EXPECT_EQ(prompt.messages, QStringList{"注册成功!"});
    EXPECT_EQ(model.ButtonText(0), "卸载");
    // The installed package knows the program folder it came from.
    QDirIterator found(profile.dir.path(), {QString::fromLatin1(kAddinProgramFolderEntry)},
                       QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    EXPECT_EQ(ReadFile(found.next()), folder.path().toUtf8() + '\n');
    model.PressButton(0);
    EXPECT_EQ(prompt.messages, (QStringList{"注册成功!", "卸载成功！"}));
    EXPECT_EQ(model.ButtonText(0), "安装");
}

TEST_F(ManagerTest, DialogShowsTheListAndTheRfidTab) {
    WriteScript(bin.path() + "/unopkg", "exit 0\n");
    PathOverride path(bin.path(), false);
    AddinManagerDialog dialog(designer);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "插件管理");
    auto* tabs = dialog.findChild<QTabWidget*>("tabs");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), "预置插件");
    EXPECT_EQ(tabs->tabText(1), "RFID插件");
    auto* button = dialog.findChild<QPushButton*>("btnAction0");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "安装");
    EXPECT_EQ(dialog.findChild<QLabel*>("footer")->text(), "共1个插件");
    EXPECT_EQ(dialog.findChild<QLabel*>("tdTitle")->text(), "LumettaLibreOffice Calc插件");
    const QString shot = qEnvironmentVariable("QVR_SCREENSHOT_DIR", QDir::tempPath());
    QTest::qWait(50); // let the layouts settle before the picture
    EXPECT_TRUE(dialog.grab().save(shot + "/addin_manager.png"));

    // Installing succeeds with this unopkg; the list is rebuilt.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompt.messages, QStringList{"注册成功!"});
    QTest::qWait(10);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("btnAction0"));

    // Nothing beside the program: the empty text.
    ProgramFolder bare;
    AddinManagerDialog empty(bare.path() + "/QVRStandard");
    EXPECT_FALSE(empty.findChild<QPushButton*>("btnAction0"));
    EXPECT_EQ(empty.findChild<QLabel*>("emptyText")->text(), "目前没有可用插件");
    tabs->setCurrentIndex(1);
    EXPECT_TRUE(dialog.grab().save(shot + "/addin_manager_rfid.png"));
}

} // namespace
