// The about box, and the designer's windows on a real X server: the main window with a
// label open, the about box and the settings dialog, each grabbed with xwd into
// build/tests/shell_xvfb/.
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "shell/AboutBox.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesignView.h"
#include "shell/DesignerApp.h"
#include "shell/DesignerWindow.h"
#include "shell/WelcomeDialog.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vantrix;
using namespace shelltest;

namespace {

const char* kChildVariable = "QVR_SHELL_XVFB_CHILD";

QString ShotFolder() {
    return QCoreApplication::applicationDirPath() + "/shell_xvfb";
}

TEST(AboutBox, WelcomeLine) {
    EXPECT_EQ(WelcomeProductLine(), QString("Lumetta标准版  V" QVR_VERSION " Build 0"));
    CWelcomeDlg welcome;
    EXPECT_EQ(welcome.size(), QSize(500, 480));
    // Closes itself after three seconds.
    welcome.exec();
    EXPECT_EQ(welcome.result(), QDialog::Accepted);
}

TEST(AboutBox, VersionAndButtons) {
    EXPECT_EQ(AboutVersionText(), QString("Lumetta标准版 V" QVR_VERSION " Build 0"));
    CAboutDlg dialog;
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(dialog.size(), QSize(502, 350));
    auto* version = dialog.findChild<QLabel*>("txtVersion");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), AboutVersionText());
    ASSERT_NE(dialog.findChild<QWidget*>("toolbar"), nullptr);
    dialog.show();
    // A double click on the title row does nothing.
    const QPoint before = dialog.pos();
    QTest::mouseDClick(dialog.findChild<QWidget*>("toolbar"), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.pos(), before);
    dialog.findChild<QPushButton*>("btnOK")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.show();
    dialog.findChild<QToolButton*>("btnCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

void Grab(const QString& name) {
    QCoreApplication::processEvents();
    QTest::qWait(500);
    const QString target = ShotFolder() + "/" + name + ".png";
    QFile::remove(target);
    const auto grab = testsupport::runProcess(
        "sh", {"-c", "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"", target});
    ASSERT_EQ(grab.exitCode, 0) << grab.err.toStdString();
}

// Runs inside Xvfb: the designer opened with "open <label>", then its dialogs.
void ShowAndGrab() {
    ProgramFolder program;
    RecordingPrompt prompt;
    // The installation identifier goes to a config folder of the test's own.
    qputenv("XDG_CONFIG_HOME", program.path("config").toUtf8());
    // The quick-entry library of the build sits beside the program.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/../shell/libQVRDataPrint.so",
                            program.path("libQVRDataPrint.so")));
    const QString label = program.path("Files/UserLabels/价签.zlf");
    WriteBytes(label, SampleLabelBytes());
    CQVRStandardApp app;
    // The welcome picture shows for three seconds before the main window.
    bool welcomeSeen = false;
    QTimer::singleShot(1000, [&welcomeSeen] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "500" && w->isVisible())
                welcomeSeen = true;
        Grab("welcome");
    });
    ASSERT_TRUE(app.InitInstance({"open", label}));
    EXPECT_TRUE(welcomeSeen);
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
    DesignerWindow* window = app.MainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->ShowStatusText("[09:05:07] 保存成功！");
    ASSERT_NE(window->ActiveView(), nullptr);
    EXPECT_EQ(window->ActiveView()->windowTitle(), "价签");
    Grab("main_window");

    {
        CAboutDlg about(window);
        about.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        Grab("about_box");
    }
    {
        CQVRSetup setup(window);
        setup.adjustSize();
        setup.move(window->geometry().center() - setup.rect().center());
        setup.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
        setup.repaint();
        Grab("settings");
    }
    app.ExitInstance();
    EXPECT_TRUE(QFileInfo::exists(program.path("config/QVRStandard/InstallationId")));
}

TEST(XvfbScreens, DesignerWindowsOnARealXServer) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        ShowAndGrab();
        return;
    }
    QDir().mkpath(ShotFolder());
    const QString self = QCoreApplication::applicationFilePath();
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChildVariable), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                "-screen 0 1280x800x24", self, "--gtest_filter=XvfbScreens.*"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const char* name : {"welcome", "main_window", "about_box", "settings"}) {
        SCOPED_TRACE(name);
        const QImage shot(ShotFolder() + "/" + name + ".png");
        ASSERT_FALSE(shot.isNull()) << "no screenshot";
        QSet<QRgb> colours;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                colours.insert(shot.pixel(x, y));
        EXPECT_GT(colours.size(), 20);
    }
}

} // namespace
