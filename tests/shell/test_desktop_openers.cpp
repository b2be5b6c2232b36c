// A label opened from the desktop after "QVRStandard install": a file manager's double click
// (gio open) and xdg-open, under GNOME, XFCE and no desktop at all, find the designer through
// the caches install makes, and bring the label into the designer already running. After
// "uninstall" none finds it; a default the user chose stays theirs. Programs run as the
// desktop starts them, in a home of the test's own on an X server (the test runs itself
// again under xvfb-run).
#include "OpenRequestSupport.h"
#include "XvfbSupport.h"

using namespace vantrix;
using namespace openrequests;
using namespace xvfbtest;

namespace {

const QString kLabelType = QStringLiteral("application/x-qvr-label");
const QString kEntry = QStringLiteral("com.vantrix.QVRStandard.desktop");

// The program folder holds the program and its quick-entry library, as installed; HOME and
// the XDG folders are the test's.
void Prepare(const journey::ChildFolders& folders, Starts& starts) {
    ASSERT_TRUE(QFile::link(journey::BuiltDesigner(), folders.program() + "/QVRStandard"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QVR_BUILT_PROGRAM_DIR "/libQVRDataPrint.so"),
                            folders.program() + "/libQVRDataPrint.so"));
    QDir().mkpath(folders.path("home"));
    QDir().mkpath(folders.path("desk"));
    QProcessEnvironment& env = starts.Environment();
    env.insert("HOME", folders.path("home"));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XDG_DATA_DIRS");
    // A desktop with no browser to fall back on: for a file no program takes, xdg-open
    // without a desktop tries the web browsers, and a text one (lynx, www-browser) waits on
    // a terminal that is not there.
    env.insert("BROWSER", "false");
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "KDE_FULL_SESSION", "XDG_SESSION_DESKTOP"})
        env.remove(QString::fromLatin1(name));
}

// Runs `program` with `args` from `workingFolder` in the starts' environment, `desktop` as
// XDG_CURRENT_DESKTOP unless empty; its exit status (-1 when it did not end).
testsupport::ProcessResult Run(Starts& starts, const QString& program, const QStringList& args,
                               const QString& workingFolder = {}, const QString& desktop = {}) {
    QProcess p;
    QProcessEnvironment env = starts.Environment();
    if (!desktop.isEmpty())
        env.insert("XDG_CURRENT_DESKTOP", desktop);
    p.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    testsupport::ProcessResult result;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return result;
    }
    result.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    result.out = p.readAllStandardOutput();
    result.err = p.readAllStandardError();
    return result;
}

struct Opener {
    const char* what;
    const char* program;
    const char* desktop; // XDG_CURRENT_DESKTOP, or none
};
const Opener kOpeners[] = {
    {"gio open (a file manager)", "gio", ""},
    {"xdg-open on GNOME", "xdg-open", "GNOME"},
    {"xdg-open on XFCE", "xdg-open", "XFCE"},
    {"xdg-open without a desktop", "xdg-open", ""},
};

QStringList OpenerArgs(const Opener& o, const QString& file) {
    return QString(o.program) == "gio" ? QStringList{"open", file} : QStringList{file};
}

void EachOpenerReachesTheRunningDesigner() {
    journey::ChildFolders folders;
    Starts starts(folders, folders.path("state.log"));
    Prepare(folders, starts);
    const auto install = Run(starts, journey::BuiltDesigner(), {"install"});
    ASSERT_EQ(install.exitCode, 0) << install.err.toStdString();
    EXPECT_TRUE(install.err.isEmpty()) << install.err.toStdString();
    const auto mime = Run(starts, "gio", {"mime", kLabelType});
    EXPECT_TRUE(mime.out.contains("Default application for “" + kLabelType.toUtf8() +
                                  "”: " + kEntry.toUtf8()))
        << mime.out.toStdString();

    QProcess& designer = starts.Start({});
    ASSERT_TRUE(starts.Shows(designer, "|"));
    QStringList tabs;
    int n = 0;
    for (const Opener& o : kOpeners) {
        SCOPED_TRACE(o.what);
        // A label beside the working folder of the opener, named relatively.
        const QString name = QStringLiteral("k%1").arg(++n);
        shelltest::WriteBytes(folders.path("desk/" + name + ".zlf"), shelltest::SampleLabelBytes());
        const auto opened =
            Run(starts, o.program, OpenerArgs(o, name + ".zlf"), folders.path("desk"), o.desktop);
        EXPECT_EQ(opened.exitCode, 0) << opened.err.toStdString();
        tabs << name;
        EXPECT_TRUE(starts.Shows(designer, name + "|" + tabs.join(',')));
        EXPECT_EQ(starts.Labels().size(), 1u) << "a second designer runs";
    }
    Pause(300);
    Screen(QCoreApplication::applicationDirPath() + "/shell_xvfb_desktop_openers",
           "four_labels_from_four_openers");

    const auto uninstall = Run(starts, journey::BuiltDesigner(), {"uninstall"});
    ASSERT_EQ(uninstall.exitCode, 0) << uninstall.err.toStdString();
    shelltest::WriteBytes(folders.path("desk/k9.zlf"), shelltest::SampleLabelBytes());
    for (const Opener& o : kOpeners) {
        SCOPED_TRACE(std::string(o.what) + " after uninstall");
        const auto opened =
            Run(starts, o.program, OpenerArgs(o, "k9.zlf"), folders.path("desk"), o.desktop);
        EXPECT_NE(opened.exitCode, 0);
    }
    QTest::qWait(1000);
    EXPECT_EQ(starts.LabelsOf(designer), "k4|" + tabs.join(','));
    EXPECT_EQ(starts.Labels().size(), 1u);
}

// The user chose another program for labels: install and uninstall leave that choice, and
// the openers keep starting it; uninstall makes the cache again, so the other program keeps
// its file type and ours is gone from it.
void TheUsersOwnDefaultStays() {
    journey::ChildFolders folders;
    Starts starts(folders, folders.path("state.log"));
    Prepare(folders, starts);
    const QString applications = folders.path("xdg/data/applications");
    QDir().mkpath(applications);
    const QString chosen = folders.path("chosen.sh");
    shelltest::WriteBytes(chosen, "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/chosen.log\"\n");
    QFile::setPermissions(chosen, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    shelltest::WriteBytes(applications + "/chosen.desktop",
                          "[Desktop Entry]\nType=Application\nName=Chosen\nExec=" +
                              chosen.toUtf8() + " %f\nMimeType=" + kLabelType.toUtf8() + ";\n");
    ASSERT_EQ(Run(starts, "update-desktop-database", {applications}).exitCode, 0);
    const QString mimeapps = folders.path("xdg/config/mimeapps.list");
    const QByteArray choice =
        "[Default Applications]\n" + kLabelType.toUtf8() + "=chosen.desktop\n";
    shelltest::WriteBytes(mimeapps, choice);

    ASSERT_EQ(Run(starts, journey::BuiltDesigner(), {"install"}).exitCode, 0);
    EXPECT_EQ(shelltest::ReadBytes(mimeapps), choice);
    shelltest::WriteBytes(folders.path("desk/k1.zlf"), shelltest::SampleLabelBytes());
    EXPECT_EQ(Run(starts, "gio", {"open", "k1.zlf"}, folders.path("desk")).exitCode, 0);
    EXPECT_EQ(Run(starts, "xdg-open", {"k1.zlf"}, folders.path("desk")).exitCode, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shelltest::ReadBytes(folders.path("chosen.log")).count('\n') == 2; }, 10000));
    EXPECT_TRUE(starts.Labels().empty()) << "the designer was started";

    ASSERT_EQ(Run(starts, journey::BuiltDesigner(), {"uninstall"}).exitCode, 0);
    EXPECT_EQ(shelltest::ReadBytes(mimeapps), choice);
    const QByteArray cache = shelltest::ReadBytes(applications + "/mimeinfo.cache");
    EXPECT_TRUE(cache.contains(kLabelType.toUtf8() + "=chosen.desktop;")) << cache.toStdString();
    EXPECT_FALSE(cache.contains(kEntry.toUtf8())) << cache.toStdString();
}

} // namespace

TEST(DesktopOpenersXvfb, EachOpenerBringsTheLabelIntoTheRunningDesigner) {
    if (!testsupport::InXvfbChild()) {
        for (const char* program : {"gio", "xdg-open", "mimetype", "update-desktop-database"})
            ASSERT_TRUE(testsupport::haveProgram(program)) << program;
        RunInXvfb("DesktopOpenersXvfb.EachOpener*");
        return;
    }
    EachOpenerReachesTheRunningDesigner();
}

TEST(DesktopOpenersXvfb, TheUsersOwnDefaultStays) {
    if (!testsupport::InXvfbChild()) {
        RunInXvfb("DesktopOpenersXvfb.TheUsersOwnDefault*");
        return;
    }
    TheUsersOwnDefaultStays();
}
