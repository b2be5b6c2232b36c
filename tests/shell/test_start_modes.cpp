// Mode words, install and uninstall of the desktop entries and the MIME package, and the
// installation identifier.
#include "EntryJourneySupport.h"
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "model/IniFile.h"
#include "shell/CommandLine.h"
#include "shell/DesignerApp.h"
#include "shell/DesktopIntegration.h"
#include "shell/InstallationId.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>
#include <sys/stat.h>

using namespace vantrix;
using namespace shelltest;

namespace {

TEST(CommandLine, Word0PicksTheModeIgnoringCase) {
    // Each case gives the words as typed, the mode expected, and the words kept after parsing.
    struct Case {
        QStringList words;
        StartMode mode;
        QStringList kept;
    };
    // Word 0 is matched case-insensitively after a leading "/" or "-" is dropped. Preview needs at
    // least three words and keeps any extra ones, open needs at least two, and "installer" is not
    // taken as a prefix of install.
    const Case cases[] = {
        {{"INSTALL"}, StartMode::Install, {"INSTALL"}},
        {{"Install"}, StartMode::Install, {"Install"}},
        {{"/install"}, StartMode::Install, {"install"}},
        {{"-Uninstall"}, StartMode::Uninstall, {"Uninstall"}},
        {{"preview", "/tmp/a.zlf", "/tmp/ZLF1.tmp"},
         StartMode::Preview,
         {"preview", "/tmp/a.zlf", "/tmp/ZLF1.tmp"}},
        {{"PREVIEW", "a.zlf", "d.tmp", "extra"},
         StartMode::Preview,
         {"PREVIEW", "a.zlf", "d.tmp", "extra"}},
        // Two words: a normal start.
        {{"preview", "a.zlf"}, StartMode::Normal, {"preview", "a.zlf"}},
        {{"open", "x.zlf"}, StartMode::Open, {"open", "x.zlf"}},
        {{"OPEN", "/home/u/x.zlf"}, StartMode::Open, {"OPEN", "/home/u/x.zlf"}},
        {{"open"}, StartMode::Normal, {"open"}},
        // A bare path opens nothing; only word 0 loses its "/".
        {{"/home/u/x.zlf"}, StartMode::Normal, {"home/u/x.zlf"}},
        {{}, StartMode::Normal, {}},
        {{"installer"}, StartMode::Normal, {"installer"}},
    };
    // The words are printed on failure so that a failing case can be found among the others.
    for (const Case& c : cases) {
        const CQVRCommandLineInfo info = ParseCommandLine(c.words);
        EXPECT_EQ(info.mode, c.mode) << c.words.join(' ').toStdString();
        EXPECT_EQ(info.words, c.kept) << c.words.join(' ').toStdString();
    }
    // The label and data files are words 1 and 2 as they stand; a space inside a word is kept
    // because the words are already split.
    const CQVRCommandLineInfo preview = ParseCommandLine({"preview", "/a b/l.zlf", "/t/d.tmp"});
    EXPECT_EQ(preview.labelFile(), "/a b/l.zlf");
    EXPECT_EQ(preview.dataFile(), "/t/d.tmp");
    // A designer quitting hands several files to the next at once.
    EXPECT_EQ(ParseCommandLine({"open", "a.zlf", "/b c/d.zlf"}).openFiles(),
              (QStringList{"a.zlf", "/b c/d.zlf"}));
}

// Quotes only where the Desktop Entry format asks for them: xdg-open without a desktop keeps
// them in the program's name. "%" is doubled either way.
TEST(CommandLine, ExecArgumentQuoting) {
    // The cases cover a plain path, a lone "%" (doubled but not quoted), characters that need no
    // quotes, and characters that force quotes and escapes.
    const struct {
        QString argument;
        QString written;
    } cases[] = {
        {"/opt/q/QVRStandard", "/opt/q/QVRStandard"},
        {"/opt/q%r/QVRStandard", "/opt/q%%r/QVRStandard"},
        {"/opt/标签=1,2+3@x/QVRStandard", "/opt/标签=1,2+3@x/QVRStandard"},
        {"/a b%c/x", "\"/a b%%c/x\""},
        {"/a\"$`/x", "\"/a\\\\\"\\\\$\\\\`/x\""},
        {"/a\\b", "\"/a\\\\\\\\b\""},
        {"/a\nb", "\"/a\\nb\""},
        {"/a\tb", "\"/a\\tb\""},
        {"", "\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArgument(c.argument), c.written) << c.argument.toStdString();
    // Each reserved character alone makes the quotes.
    for (const QChar c : QStringLiteral("'><~|&;*?#()")) {
        const QString argument = QStringLiteral("/o/a") + c + QStringLiteral("b/x");
        EXPECT_EQ(DesktopExecArgument(argument), '"' + argument + '"') << argument.toStdString();
    }
}

// GLib's own reading of the entry (gio launch) starts the program install names, from its
// folder, whatever the folder is called.
TEST(CommandLine, GioStartsTheProgramTheEntryNames) {
    // These tools are required rather than optional: the test fails, and is not skipped, when
    // either is absent.
    ASSERT_TRUE(testsupport::haveProgram("gio"));
    ASSERT_TRUE(testsupport::haveProgram("desktop-file-validate"));
    QTemporaryDir root;
    const QString log = root.path() + "/started.log";
    // Not "%": GLib 2.74 looks the program up before it turns "%%" back into "%", so an
    // entry whose program path holds one does not start at all.
    for (const QString name :
         {"plain", "标签 程序", "a$b`c\"d\\e", "it's;(x)", "~tilde#1", "tab\there", "two\nlines"}) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = root.path() + "/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        // The script writes $0, its working folder and its arguments, one per line, to the file
        // named by STARTED_LOG.
        const QString program = folder + "/QVRStandard";
        // Notes its name, working folder and arguments, one a line.
        WriteBytes(program,
                   "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$(pwd)\" \"$@\" > \"$STARTED_LOG\"\n");
        ASSERT_TRUE(
            QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString entry = root.path() + "/entry.desktop";
        WriteBytes(entry, DesktopEntryText(program).toUtf8());
        const auto check = testsupport::runProcess("desktop-file-validate", {entry});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        // The old log is removed so that the wait below sees only this launch's output.
        QFile::remove(log);
        // The variable is set in this process so that gio and the program it starts inherit it.
        qputenv("STARTED_LOG", log.toUtf8());
        const auto launch = testsupport::runProcess("gio", {"launch", entry, "/tmp/a b.zlf"});
        EXPECT_EQ(launch.exitCode, 0) << launch.err.toStdString();
        // gio can return before the program has written its log, so the test waits up to ten
        // seconds for content, and then 100 ms more so the write can finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(log).size() > 0; }, 10000));
        QTest::qWait(100);
        // The program must see its own path, run from its own folder, and receive the mode word
        // open followed by the file path with its space intact.
        EXPECT_EQ(QString::fromUtf8(ReadBytes(log)),
                  program + "\n" + folder + "\nopen\n/tmp/a b.zlf\n");
    }
    qunsetenv("STARTED_LOG");
}

// Every file and folder below `root`, relative, with "/" after folders.
QSet<QString> Tree(const QString& root) {
    // Hidden and system entries are included, and folders get a trailing "/", so comparing two
    // sets also catches a folder left behind empty.
    QSet<QString> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.insert(QDir(root).relativeFilePath(it.filePath()) +
                       (it.fileInfo().isDir() ? "/" : ""));
    }
    return entries;
}

// Points HOME and the XDG data and config folders at a temporary home for each test and restores
// the old values afterwards.
class XdgHome : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        saved[0] = qgetenv("HOME");
        saved[1] = qgetenv("XDG_DATA_HOME");
        saved[2] = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + "/.local/share").toUtf8());
        qputenv("XDG_CONFIG_HOME", (home.path() + "/.config").toUtf8());
        // These folders are made before any snapshot is taken, so they count as present before
        // install and uninstall must leave them.
        QDir(home.path()).mkpath("Desktop");
        QDir(home.path()).mkpath(".local/share");
        QDir(home.path()).mkpath(".config");
    }
    void TearDown() override {
        qputenv("HOME", saved[0]);
        qputenv("XDG_DATA_HOME", saved[1]);
        qputenv("XDG_CONFIG_HOME", saved[2]);
    }
    QTemporaryDir home;
    QByteArray saved[3];
};

TEST_F(XdgHome, InstallAndUninstallThroughTheModeWords) {
    ASSERT_TRUE(testsupport::haveProgram("desktop-file-validate"));
    ASSERT_TRUE(testsupport::haveProgram("update-mime-database"));
    // A program folder with a space and a percent sign.
    QTemporaryDir programs;
    // A space and a percent sign in the folder make the Exec line need both quotes and "%%".
    const QString folder = programs.path() + "/Q V%R";
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("QVR_PROGRAM_DIR", folder.toUtf8());
    // The snapshot is taken before install so that uninstall can be checked to remove everything
    // install added, the MIME cache included.
    const QSet<QString> before = Tree(home.path());

    CQVRStandardApp app;
    // InitInstance returns false for install and makes no main window, so the application does not
    // go on to a normal start.
    EXPECT_FALSE(app.InitInstance({"Install"}));
    EXPECT_EQ(app.MainWindow(), nullptr);
    const QString desktop = home.path() + "/Desktop/com.vantrix.QVRStandard.desktop";
    const QString menu = home.path() + "/.local/share/applications/com.vantrix.QVRStandard.desktop";
    ASSERT_TRUE(QFileInfo::exists(desktop));
    ASSERT_TRUE(QFileInfo::exists(menu));
    EXPECT_TRUE(QFileInfo(desktop).isExecutable());
    for (const QString& entry : {desktop, menu}) {
        const auto check = testsupport::runProcess("desktop-file-validate", {entry});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString() << check.err.toStdString();
        // Empty output means the validator gave no warnings as well as no errors.
        EXPECT_TRUE(check.out.trimmed().isEmpty()) << check.out.toStdString();
    }
    const QString text = QString::fromUtf8(ReadBytes(menu));
    const QString program = GetProgramFilePath();
    // The program path is quoted because of the space, its "%" is doubled, and the mode word open
    // and %f follow it.
    EXPECT_TRUE(text.contains("Exec=\"" + QString(folder).replace("%", "%%") + "/" +
                              QFileInfo(program).fileName() + "\" open %f"))
        << text.toStdString();
    // update-mime-database derived the glob from our package.
    const QString globs = QString::fromUtf8(ReadBytes(home.path() + "/.local/share/mime/globs2"));
    // globs2 is produced by running update-mime-database over the installed package, so this
    // checks that the tool actually ran.
    EXPECT_TRUE(globs.contains("application/x-qvr-label:*.zlf")) << globs.toStdString();

    CQVRStandardApp again;
    // A fresh application and an upper-case word with a dash check that the mode parsing applies
    // to uninstall as well.
    EXPECT_FALSE(again.InitInstance({"-UNINSTALL"}));
    EXPECT_EQ(Tree(home.path()), before);
    qunsetenv("QVR_PROGRAM_DIR");
}

// A cache tool that is missing or fails: install and uninstall say so on standard error and
// end with 1, without a message box (the driver would note one). The rest is still done.
// Neither needs a display.
TEST(StartModes, InstallAndUninstallTellWhenACacheToolIsMissingOrFails) {
    // The real tools are found before PATH is narrowed for the child, so they can still be linked
    // or left out per case.
    const QString realDesktopTool = QStandardPaths::findExecutable("update-desktop-database");
    const QString realMimeTool = QStandardPaths::findExecutable("update-mime-database");
    ASSERT_FALSE(realDesktopTool.isEmpty());
    ASSERT_FALSE(realMimeTool.isEmpty());
    enum Tool { Real, Missing, Fails };
    const struct {
        const char* mode;
        Tool desktopTool, mimeTool;
        const char* named; // the tool the message names; none when everything works
        bool display = true;
    } cases[] = {
        {"install", Real, Real, nullptr},
        {"install", Real, Real, nullptr, false},
        {"uninstall", Real, Real, nullptr, false},
        {"install", Missing, Real, "update-desktop-database"},
        {"install", Fails, Real, "update-desktop-database"},
        {"install", Real, Missing, "update-mime-database"},
        {"install", Real, Fails, "update-mime-database"},
        {"uninstall", Fails, Real, "update-desktop-database"},
        {"uninstall", Real, Fails, "update-mime-database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.desktopTool) + " " +
                     std::to_string(c.mimeTool) + (c.display ? "" : " without a display"));
        journey::ChildFolders folders;
        const QString bin = folders.path("bin");
        QDir().mkpath(bin);
        // A Real tool is linked into bin; Fails writes a script that prints to standard error and
        // exits 3; Missing places nothing.
        const auto place = [&bin](const QString& name, const QString& real, Tool tool) {
            if (tool == Real) {
                EXPECT_TRUE(QFile::link(real, bin + "/" + name));
            }
            if (tool == Fails) {
                WriteBytes(bin + "/" + name, "#!/bin/sh\necho 'cache is broken' >&2\nexit 3\n");
                QFile::setPermissions(bin + "/" + name,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            }
        };
        place("update-desktop-database", realDesktopTool, c.desktopTool);
        place("update-mime-database", realMimeTool, c.mimeTool);
        QProcessEnvironment env = folders.DriverEnvironment(QPoint());
        env.insert("HOME", folders.path("home"));
        const QString applications = folders.path("xdg/data/applications");
        // The install for an uninstall case runs before PATH is narrowed below, so it uses the
        // inherited PATH with both real tools.
        if (QString(c.mode) == "uninstall") {
            // Installed earlier, beside another program's entry and MIME package, so both
            // caches are made again.
            QProcess install;
            install.setProcessEnvironment(env);
            install.start(journey::BuiltDesigner(), {"install"});
            ASSERT_TRUE(install.waitForFinished(60000));
            ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
            WriteBytes(applications + "/other.desktop",
                       "[Desktop Entry]\nType=Application\nName=Other\nExec=true %f\n"
                       "MimeType=text/x-other;\n");
            WriteBytes(folders.path("xdg/data/mime/packages/other.xml"),
                       "<?xml version=\"1.0\"?><mime-info "
                       "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">"
                       "<mime-type type=\"text/x-other\"><glob pattern=\"*.other\"/>"
                       "</mime-type></mime-info>");
        }
        // PATH holds only bin, so the tools the child can find are exactly those placed for this
        // case, and a Missing one cannot be found.
        env.insert("PATH", bin);
        if (!c.display) {
            // Removing these makes the child start without any display.
            for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(name);
        }
        QProcess run;
        run.setProcessEnvironment(env);
        run.start(journey::BuiltDesigner(), {QString::fromLatin1(c.mode)});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString err = QString::fromUtf8(run.readAllStandardError());
        // Exit 1 is expected only when a tool is named; otherwise standard error must stay empty.
        EXPECT_EQ(run.exitCode(), c.named ? 1 : 0) << err.toStdString();
        if (c.named)
            EXPECT_TRUE(err.contains(QString::fromLatin1(c.named))) << err.toStdString();
        else
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        // The driver records a message box in its events, so no event may mention a message.
        EXPECT_FALSE(folders.DriverEvents().join('\n').contains("message"))
            << folders.DriverEvents().join('\n').toStdString();
        // The entry itself is written, or removed, all the same.
        EXPECT_EQ(QFileInfo::exists(applications + "/com.vantrix.QVRStandard.desktop"),
                  QString(c.mode) == "install");
    }
}

TEST_F(XdgHome, InstallationIdIsMadeOncePrivately) {
    const QString folder = home.path() + "/.config/QVRStandard";
    // The first call creates the identifier in a folder that does not exist yet.
    const QString id = LoadInstallationId(folder);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    // A second call reads back the stored identifier instead of making a new one.
    EXPECT_EQ(LoadInstallationId(folder), id);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/InstallationId").constData(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the one file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A broken file is replaced by a new identifier.
    WriteBytes(folder + "/InstallationId", "garbage");
    // Content that does not parse as an identifier gives a fresh identifier instead of an error.
    const QString fresh = LoadInstallationId(folder);
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_NE(fresh, id);
    // The new identifier is stored, so it is returned again on the next call.
    EXPECT_EQ(LoadInstallationId(folder), fresh);
}

} // namespace
