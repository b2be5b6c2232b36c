// Mode words, install and uninstall of the desktop entries and the MIME package, and the
// installation identifier.
#include "ShellTestSupport.h"
#include "tests/common/TestSupport.h"

#include "model/IniFile.h"
#include "shell/CommandLine.h"
#include "shell/DesignerApp.h"
#include "shell/DesktopIntegration.h"
#include "shell/InstallationId.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <sys/stat.h>

using namespace vantrix;
using namespace shelltest;

namespace {

TEST(CommandLine, Word0PicksTheModeIgnoringCase) {
    struct Case {
        QStringList words;
        StartMode mode;
        QStringList kept;
    };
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
    for (const Case& c : cases) {
        const CQVRCommandLineInfo info = ParseCommandLine(c.words);
        EXPECT_EQ(info.mode, c.mode) << c.words.join(' ').toStdString();
        EXPECT_EQ(info.words, c.kept) << c.words.join(' ').toStdString();
    }
    const CQVRCommandLineInfo preview = ParseCommandLine({"preview", "/a b/l.zlf", "/t/d.tmp"});
    EXPECT_EQ(preview.labelFile(), "/a b/l.zlf");
    EXPECT_EQ(preview.dataFile(), "/t/d.tmp");
}

TEST(CommandLine, ExecArgumentQuoting) {
    EXPECT_EQ(DesktopExecArgument("/opt/q/QVRStandard"), "\"/opt/q/QVRStandard\"");
    EXPECT_EQ(DesktopExecArgument("/a b%c/x"), "\"/a b%%c/x\"");
    EXPECT_EQ(DesktopExecArgument("/a\"$`/x"), "\"/a\\\\\"\\\\$\\\\`/x\"");
    EXPECT_EQ(DesktopExecArgument("/a\\b"), "\"/a\\\\\\\\b\"");
}

// Every file and folder below `root`, relative, with "/" after folders.
QSet<QString> Tree(const QString& root) {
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
    const QString folder = programs.path() + "/Q V%R";
    ASSERT_TRUE(QDir().mkpath(folder));
    qputenv("QVR_PROGRAM_DIR", folder.toUtf8());
    const QSet<QString> before = Tree(home.path());

    CQVRStandardApp app;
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
        EXPECT_TRUE(check.out.trimmed().isEmpty()) << check.out.toStdString();
    }
    const QString text = QString::fromUtf8(ReadBytes(menu));
    const QString program = GetProgramFilePath();
    EXPECT_TRUE(text.contains("Exec=\"" + QString(folder).replace("%", "%%") + "/" +
                              QFileInfo(program).fileName() + "\" open %f"))
        << text.toStdString();
    // update-mime-database derived the glob from our package.
    const QString globs = QString::fromUtf8(ReadBytes(home.path() + "/.local/share/mime/globs2"));
    EXPECT_TRUE(globs.contains("application/x-qvr-label:*.zlf")) << globs.toStdString();

    CQVRStandardApp again;
    EXPECT_FALSE(again.InitInstance({"-UNINSTALL"}));
    EXPECT_EQ(Tree(home.path()), before);
    qunsetenv("QVR_PROGRAM_DIR");
}

TEST_F(XdgHome, InstallationIdIsMadeOncePrivately) {
    const QString folder = home.path() + "/.config/QVRStandard";
    const QString id = LoadInstallationId(folder);
    ASSERT_FALSE(id.isEmpty());
    EXPECT_FALSE(QUuid::fromString(id).isNull());
    EXPECT_EQ(LoadInstallationId(folder), id);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder + "/InstallationId").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the one file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A broken file is replaced by a new identifier.
    WriteBytes(folder + "/InstallationId", "garbage");
    const QString fresh = LoadInstallationId(folder);
    EXPECT_FALSE(fresh.isEmpty());
    EXPECT_NE(fresh, id);
    EXPECT_EQ(LoadInstallationId(folder), fresh);
}

} // namespace
