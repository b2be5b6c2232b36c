// The add-in manager: the package beside the designer, its state from unopkg, installing and
// removing it with fake unopkg programs and with the real one in a temporary profile.

#include "tests/addin/AddinTestSupport.h"
#include "tests/addin/LibreOfficeSupport.h"
#include "tests/common/TestSupport.h"

#include "addin/AddinManagerDialog.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>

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
    ASSERT_TRUE(model.WaitUntilIdle());
    EXPECT_EQ(model.ButtonText(0), "卸载");
    model.PressButton(0);
    ASSERT_TRUE(model.WaitUntilIdle());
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
    ASSERT_TRUE(model.WaitUntilIdle());
    EXPECT_EQ(model.ButtonText(0), "安装"); // a failed listing says nothing is installed
    model.PressButton(0);
    ASSERT_TRUE(model.WaitUntilIdle());
    model.Uninstall(0);
    ASSERT_TRUE(model.WaitUntilIdle());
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
    ASSERT_TRUE(model.WaitUntilIdle());
    ASSERT_EQ(model.ButtonText(0), "安装");
    model.PressButton(0);
    ASSERT_TRUE(model.WaitUntilIdle());
    EXPECT_EQ(prompt.messages, QStringList{"注册成功!"});
    EXPECT_EQ(model.ButtonText(0), "卸载");
    // The installed package knows the program folder it came from.
    QDirIterator found(profile.dir.path(), {QString::fromLatin1(kAddinProgramFolderEntry)},
                       QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(found.hasNext());
    EXPECT_EQ(ReadFile(found.next()), folder.path().toUtf8() + '\n');
    model.PressButton(0);
    ASSERT_TRUE(model.WaitUntilIdle());
    EXPECT_EQ(prompt.messages, (QStringList{"注册成功!", "卸载成功！"}));
    EXPECT_EQ(model.ButtonText(0), "安装");
}

TEST_F(ManagerTest, DialogShowsTheListAndTheRfidTab) {
    WriteScript(bin.path() + "/unopkg", "exit 0\n");
    PathOverride path(bin.path(), false);
    AddinManagerDialog dialog(designer);
    dialog.show();
    ASSERT_TRUE(dialog.Model().WaitUntilIdle());
    QTest::qWait(10); // the page shows the listing's result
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
    ASSERT_TRUE(dialog.Model().WaitUntilIdle());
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

// An unopkg that takes as long as the test wants, as a real one may on a slow machine or a
// busy profile: each verb runs until the file "<verb>.go" lies beside it (60 s at most). Each
// run appends its process id to "pids" and "start <verb>", "end <verb>" to "log"; the installed
// state is the file "installed".
void WriteSlowUnopkg(const QString& bin) {
    WriteScript(bin + "/unopkg", "d=\"${0%/*}\"\n"
                                 "echo $$ >> \"$d/pids\"\n"
                                 "echo \"start $1\" >> \"$d/log\"\n"
                                 "n=0\n"
                                 "while [ ! -f \"$d/$1.go\" ] && [ $n -lt 600 ]; do\n"
                                 "  sleep 0.1; n=$((n + 1))\n"
                                 "done\n"
                                 "case \"$1\" in\n"
                                 "  list) if [ -f \"$d/installed\" ]; then "
                                 "echo 'Identifier: com.vantrix.qvr.StandardAddin'; fi;;\n"
                                 "  add) touch \"$d/installed\";;\n"
                                 "  remove) rm -f \"$d/installed\";;\n"
                                 "esac\n"
                                 "echo \"end $1\" >> \"$d/log\"\n");
}

// True while the process `pid` runs (a zombie has ended).
bool Alive(qint64 pid) {
    const QByteArray stat = ReadFile(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    return close > 0 && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

TEST_F(ManagerTest, StalledUnopkgIsStoppedAtTheLimit) {
    WriteSlowUnopkg(bin.path());
    WriteFile(bin.path() + "/list.go", {}); // the add never ends by itself
    PathOverride path(bin.path(), true);
    AddinManagerModel model(designer);
    model.SetTimeLimits(10000, 1000);
    model.Refresh();
    ASSERT_TRUE(model.WaitUntilIdle());
    model.PressButton(0);
    EXPECT_TRUE(model.ActionRunning());
    EXPECT_FALSE(model.Cancel()); // an install that has started is not cancelled
    EXPECT_TRUE(model.ActionRunning());
    ASSERT_TRUE(model.WaitUntilIdle(60000));
    EXPECT_EQ(prompt.messages, QStringList{"注册失败!"});
    // unopkg and what it started have ended; the list was read again after the stop.
    EXPECT_EQ(QString::fromUtf8(ReadFile(bin.path() + "/log")).split('\n', Qt::SkipEmptyParts),
              (QStringList{"start list", "end list", "start add", "start list", "end list"}));
    const QList<QByteArray> pids = ReadFile(bin.path() + "/pids").split('\n');
    ASSERT_GE(pids.size(), 2);
    EXPECT_FALSE(Alive(pids[1].toLongLong())) << pids[1].toStdString(); // the add
    EXPECT_EQ(model.ButtonText(0), "安装");
}

// The X server's pointer to `at` (global), then the xdotool `action` words.
void RealInput(QPoint at, const QStringList& action) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"),
                  QStringList{QStringLiteral("mousemove"), QStringLiteral("--sync"),
                              QString::number(at.x()), QString::number(at.y())} +
                      action);
    ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool missing";
    EXPECT_TRUE(
        QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    QTest::qWait(50); // the input's events
}

void RealClick(QWidget* widget, QPoint local) {
    RealInput(widget->mapToGlobal(local), {QStringLiteral("click"), QStringLiteral("1")});
}

// The screen as the X server shows it; the event loop runs meanwhile.
QImage Screen(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/addin_xvfb";
    QDir().mkpath(folder);
    const QString file = folder + "/" + name + ".png";
    QProcess grab;
    grab.start("sh", {"-c", "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"", file});
    EXPECT_TRUE(grab.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor([&grab] { return grab.state() == QProcess::NotRunning; }, 10000));
    return QImage(file);
}

// Idle waits, as a person's pause leaves the loop: Qt sends its drawing to the X server then.
void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The page on a real X server with an unopkg that takes seconds: the window keeps answering
// while unopkg runs, a press that waits for a listing is dropped by Esc before it starts, and
// an install that has started is left to end and reports its result.
TEST_F(ManagerTest, SlowUnopkgLeavesThePageLive) {
    if (!testsupport::InXvfbChild()) {
        const auto run = testsupport::RunSelfUnderXvfb("ManagerTest.SlowUnopkgLeavesThePageLive");
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        return;
    }
    WriteSlowUnopkg(bin.path());
    PathOverride path(bin.path(), true);
    const auto log = [this] {
        return QString::fromUtf8(ReadFile(bin.path() + "/log")).split('\n', Qt::SkipEmptyParts);
    };
    // A timer of the window thread: the times it fired at.
    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> ticks;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(clock.elapsed()); });
    timer.start();
    const auto longestPause = [&](qint64 from, qint64 to) {
        qint64 last = from;
        qint64 longest = 0;
        for (qint64 tick : ticks) {
            if (tick < from || tick > to)
                continue;
            longest = std::max(longest, tick - last);
            last = tick;
        }
        return std::max(longest, to - last);
    };

    {
        // Opened: the listing runs. 安装 clicked meanwhile waits for it; Esc drops it.
        AddinManagerDialog dialog(designer);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* button = dialog.findChild<QPushButton*>("btnAction0");
        ASSERT_TRUE(button);
        ASSERT_EQ(dialog.Model().Running(), AddinManagerModel::Work::Listing);
        RealClick(button, button->rect().center());
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Model().ActionWaiting(); }, 2000));
        auto* footer = dialog.findChild<QLabel*>("footer");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return footer->text() == "检查完成后开始安装，按Esc可取消"; }, 2000))
            << footer->text().toStdString();
        EXPECT_FALSE(button->isEnabled());
        Screen("addin_manager_waiting");
        RealInput(dialog.mapToGlobal(dialog.rect().center()), {"key", "Escape"});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 2000));
    }
    // The listing was stopped, the install never ran.
    const qint64 listing = ReadFile(bin.path() + "/pids").trimmed().toLongLong();
    EXPECT_FALSE(Alive(listing)) << listing;
    Pause(500);
    EXPECT_EQ(log(), QStringList{"start list"});
    EXPECT_FALSE(QFileInfo::exists(bin.path() + "/installed"));
    EXPECT_TRUE(prompt.messages.isEmpty());

    // Listings now end at once; the install runs until the test lets it end.
    QFile::remove(bin.path() + "/log");
    WriteFile(bin.path() + "/list.go", {});
    AddinManagerDialog dialog(designer);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dialog.Model().Running() == AddinManagerModel::Work::None; }, 20000));
    Pause(100);
    auto* button = dialog.findChild<QPushButton*>("btnAction0");
    ASSERT_TRUE(button);
    ASSERT_EQ(button->text(), "安装");
    const qint64 clicked = clock.elapsed();
    RealClick(button, button->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.Model().ActionRunning(); }, 2000));
    auto* footer = dialog.findChild<QLabel*>("footer");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return footer->text() == "正在安装插件，完成前不能关闭…"; }, 2000));
    Pause(200);
    const QImage before = Screen("addin_manager_installing");
    // A click while unopkg runs is taken: the RFID tab comes up, and the screen shows it.
    auto* tabs = dialog.findChild<QTabWidget*>("tabs");
    RealClick(tabs->tabBar(), tabs->tabBar()->tabRect(1).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return tabs->currentIndex() == 1; }, 2000));
    Pause(200);
    const QImage after = Screen("addin_manager_installing_rfid");
    EXPECT_FALSE(before.isNull());
    EXPECT_NE(before, after);
    // Esc while the install runs: the page stays and the install goes on.
    RealInput(dialog.mapToGlobal(dialog.rect().center()), {"key", "Escape"});
    Pause(300);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.Model().ActionRunning());
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bin.path() + "/installed"));

    // The install ends: its result arrives, and the page shows it.
    WriteFile(bin.path() + "/add.go", {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompt.messages.isEmpty(); }, 30000));
    const qint64 done = clock.elapsed();
    EXPECT_EQ(prompt.messages, QStringList{"注册成功!"});
    // The window thread was never held while unopkg ran (a held thread shows the whole
    // install, seconds of it, as one pause).
    EXPECT_LT(longestPause(clicked, done), 1000);
    ASSERT_TRUE(dialog.Model().WaitUntilIdle(30000));
    Pause(100);
    EXPECT_EQ(dialog.findChild<QPushButton*>("btnAction0")->text(), "卸载");
    EXPECT_EQ(log(), (QStringList{"start list", "end list", "start add", "end add", "start list",
                                  "end list"}));
}

} // namespace
