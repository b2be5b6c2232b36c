#include "model/DataFolders.h"
#include "model/IniFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrix;
namespace fs = std::filesystem;

namespace {

fs::path native(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

void makeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds entries below root: "name/" is a folder, anything else a small file.
void makeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            ASSERT_TRUE(QDir().mkpath(root + QLatin1Char('/') + entry));
        else
            makeFile(root + QLatin1Char('/') + entry);
    }
}

QStringList shownNames(const std::vector<LabelFolderEntry>& entries) {
    QStringList names;
    for (const LabelFolderEntry& entry : entries)
        names << entry.displayName;
    return names;
}

QStringList fileNames(const std::vector<LabelFolderEntry>& entries) {
    QStringList names;
    for (const LabelFolderEntry& entry : entries)
        names << entry.fileName;
    return names;
}

class DataFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
    }
    QString at(const QString& name) const { return root_ + QLatin1Char('/') + name; }

    QTemporaryDir dir_;
    QString root_;
};

} // namespace

TEST_F(DataFoldersTest, PathsFollowTheProgramFolder) {
    const QString program = at(QStringLiteral("程序 dir"));
    ASSERT_TRUE(QDir().mkpath(program));
    qputenv("QVR_PROGRAM_DIR", QFile::encodeName(program));
    const QString files = program + QStringLiteral("/Files");
    const struct {
        QString actual;
        QString expected;
    } cases[] = {
        {GetDataRootDir(), files},
        {GetUserLabelsDir(), files + QStringLiteral("/UserLabels")},
        {GetSysLabelsDir(), files + QStringLiteral("/SysLabels")},
        {GetMyPresetsDir(), files + QStringLiteral("/SysLabels/") + QString::fromUtf8("我的预置")},
        {GetSrvLabelsDir(), files + QStringLiteral("/SrvLabels")},
        {GetSysFontsDir(), files + QStringLiteral("/SysFonts")},
        {GetUserImagesDir(), files + QStringLiteral("/UserImages")},
        {GetLogsDir(), files + QStringLiteral("/Logs")},
        {GetDataSourceDir(), program + QStringLiteral("/DataSource")},
        {GetDataSetDir(), program + QStringLiteral("/DataSet")},
        {GetSolutionDir(), program + QStringLiteral("/Solution")},
    };
    qunsetenv("QVR_PROGRAM_DIR");
    for (const auto& c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected.toStdString());
    // The solution file of a label lies in the solution folder.
    qputenv("QVR_PROGRAM_DIR", QFile::encodeName(program));
    QString solution;
    GetSolutionIniPath(QStringLiteral("0123ABCD-0123-4567-89AB-0123456789AB"), solution);
    EXPECT_TRUE(solution.startsWith(GetSolutionDir() + QLatin1Char('/')));
    qunsetenv("QVR_PROGRAM_DIR");
}

TEST_F(DataFoldersTest, EnsureFolderTable) {
    ASSERT_TRUE(QDir().mkpath(at("outside")));
    makeFile(at("outside/keep.txt"), "target");
    makeFile(at("outside/file.txt"), "linked file");

    const struct {
        const char* name;
        std::function<void(const QString&)> prepare; // given the path
        bool ok;
    } cases[] = {
        {"existing folder", [](const QString& p) { QDir().mkpath(p + "/inner"); }, true},
        {"regular file", [](const QString& p) { makeFile(p, "old"); }, true},
        {"missing with parent", [](const QString&) {}, true},
        {"link to folder",
         [this](const QString& p) {
             fs::create_directory_symlink(native(at("outside")), native(p));
         },
         true},
        {"link to file",
         [this](const QString& p) {
             fs::create_symlink(native(at("outside/file.txt")), native(p));
         },
         true},
        {"dangling link",
         [this](const QString& p) { fs::create_symlink(native(at("nowhere")), native(p)); }, true},
        {"fifo", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p), 0600), 0); },
         false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = at(QStringLiteral("case%1").arg(n++));
        c.prepare(path);
        const bool wasLinkToFolder = fs::is_symlink(fs::symlink_status(native(path))) &&
                                     fs::is_directory(fs::status(native(path)));
        EXPECT_EQ(EnsureFolder(path), c.ok);
        if (c.ok) {
            EXPECT_TRUE(fs::is_directory(fs::status(native(path))));
            EXPECT_EQ(fs::is_symlink(fs::symlink_status(native(path))), wasLinkToFolder);
        }
    }
    // Old contents stay in a folder that was already there.
    EXPECT_TRUE(QFileInfo(at("case0/inner")).isDir());
    // Links were replaced as links: their targets are untouched.
    EXPECT_EQ(readFile(at("outside/keep.txt")), QByteArray("target"));
    EXPECT_EQ(readFile(at("outside/file.txt")), QByteArray("linked file"));
    EXPECT_FALSE(fs::exists(native(at("nowhere"))));
    EXPECT_FALSE(QFileInfo(at("fifo")).isDir());

    // Failures make nothing.
    EXPECT_FALSE(EnsureFolder(at("missing/child")));
    EXPECT_FALSE(fs::exists(native(at("missing"))));
    makeFile(at("plain"), "plain");
    EXPECT_FALSE(EnsureFolder(at("plain/child"))); // below a regular file
    EXPECT_EQ(readFile(at("plain")), QByteArray("plain"));
    EXPECT_FALSE(EnsureFolder(QString()));
}

TEST_F(DataFoldersTest, ChildPathKeepsNamesToOneComponent) {
    const struct {
        QString name;
        bool ok;
    } cases[] = {
        {QStringLiteral("标签"), true},
        {QStringLiteral("a.zlf"), true},
        {QStringLiteral("..."), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("a\\b"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("/"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("../x"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QString::fromUtf16(u"a\0b", 3), false},
        {QString::fromUtf16(u"\0", 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QString path = QStringLiteral("stale");
        EXPECT_EQ(ChildPath(QStringLiteral("/no/such/dir"), c.name, path), c.ok);
        EXPECT_EQ(path, c.ok ? QStringLiteral("/no/such/dir/") + c.name : QString());
    }
}

TEST_F(DataFoldersTest, ListingGroupsAndNames) {
    makeTree(root_, {"b.zlf", "A.ZLF", "notes.txt", "x/", ".zlf", ".hidden/", "a.zlf/", "short",
                     "zlf", "c.zlf.bak", "d.Zlf"});
    LabelFolderListing listing;
    ASSERT_TRUE(ListLabelFolder(root_, listing));
    EXPECT_EQ(fileNames(listing.folders), QStringList({"a.zlf", "x"}));
    EXPECT_EQ(shownNames(listing.labels), QStringList({"", "A", "b", "d"}));
    EXPECT_EQ(fileNames(listing.labels), QStringList({".zlf", "A.ZLF", "b.zlf", "d.Zlf"}));

    // A file path or a missing path lists nothing.
    EXPECT_FALSE(ListLabelFolder(at("b.zlf"), listing));
    EXPECT_TRUE(listing.folders.empty() && listing.labels.empty());
    EXPECT_FALSE(ListLabelFolder(at("none"), listing));
    EXPECT_FALSE(ListLabelFolder(QString(), listing));
    ASSERT_TRUE(ListLabelFolder(at("x"), listing));
    EXPECT_TRUE(listing.folders.empty() && listing.labels.empty());
}

TEST_F(DataFoldersTest, ListingKeepsEveryFileAndSkipsUnusableNames) {
    // Names that collate equal are all listed; a.zlf and A.zlf are two labels.
    makeTree(root_, {"a.zlf", "A.zlf", QString::fromUtf8("a\u00ad.zlf"), "a.ZLF"});
    // A name that is not UTF-8 cannot be opened again through a QString path.
    const int fd =
        ::open((QFile::encodeName(root_) + "/bad\xff.zlf").constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(QDir().mkpath(at("bad")));
    ASSERT_EQ(::mkdir((QFile::encodeName(root_) + "/dir\xfe").constData(), 0700), 0);

    LabelFolderListing listing;
    ASSERT_TRUE(ListLabelFolder(root_, listing));
    EXPECT_EQ(fileNames(listing.folders), QStringList({"bad"}));
    // Lower case first; a soft hyphen is ignored by the collation, so "a" and "a\u00ad" tie
    // and code-point order puts the shorter first.
    EXPECT_EQ(fileNames(listing.labels),
              QStringList({"a.zlf", "a.ZLF", QString::fromUtf8("a\u00ad.zlf"), "A.zlf"}));
    // QDir cannot name these two to clean them up.
    ::unlink((QFile::encodeName(root_) + "/bad\xff.zlf").constData());
    ::rmdir((QFile::encodeName(root_) + "/dir\xfe").constData());
}

TEST_F(DataFoldersTest, ListingLeavesOutLinksToFolders) {
    makeTree(root_, {"lib/cat/", "lib/cat/one.zlf", "lib/sibling/", "lib/sibling/two.zlf",
                     "outside.zlf", "fifo-dir/"});
    const QString lib = at("lib");
    fs::create_directory_symlink(native(root_), native(lib + "/cat/up")); // to an ancestor
    fs::create_directory_symlink(native(lib + "/sibling"), native(lib + "/cat/side"));
    fs::create_symlink(native(at("outside.zlf")), native(lib + "/cat/linked.zlf"));
    fs::create_symlink(native(at("gone.zlf")), native(lib + "/cat/dangling.zlf"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(lib + "/cat/pipe.zlf"), 0600), 0);

    LabelFolderListing listing;
    ASSERT_TRUE(ListLabelFolder(lib, listing));
    EXPECT_EQ(fileNames(listing.folders), QStringList({"cat", "sibling"}));
    ASSERT_TRUE(ListLabelFolder(lib + "/cat", listing));
    EXPECT_TRUE(listing.folders.empty());
    EXPECT_EQ(fileNames(listing.labels), QStringList({"linked.zlf", "one.zlf"}));

    // The library folder itself may be a link.
    fs::create_directory_symlink(native(lib), native(at("liblink")));
    ASSERT_TRUE(ListLabelFolder(at("liblink"), listing));
    EXPECT_EQ(fileNames(listing.folders), QStringList({"cat", "sibling"}));
}

TEST_F(DataFoldersTest, RemovalNeverFollowsLinks) {
    makeTree(root_, {"outside/", "outside/keep.zlf", "outside/sub/", "outside/sub/deep.zlf", "cat/",
                     "cat/a.zlf", "cat/sub/", "cat/sub/b.zlf", "cat/sub/notes.txt"});
    fs::create_directory_symlink(native(at("outside")), native(at("cat/sub/outlink")));
    fs::create_symlink(native(at("outside/keep.zlf")), native(at("cat/file-link.zlf")));

    QStringList seen;
    EXPECT_TRUE(RemoveLabelFolder(at("cat"), [&](const QString& path) { seen << path; }));
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(at("cat")))));
    EXPECT_EQ(readFile(at("outside/keep.zlf")), QByteArray("x"));
    EXPECT_EQ(readFile(at("outside/sub/deep.zlf")), QByteArray("x"));
    seen.sort();
    EXPECT_EQ(seen, QStringList({at("cat/a.zlf"), at("cat/file-link.zlf"), at("cat/sub/b.zlf"),
                                 at("cat/sub/notes.txt"), at("cat/sub/outlink")}));

    // A link given as the path goes as a link, with or without a trailing slash.
    fs::create_directory_symlink(native(at("outside")), native(at("toplink")));
    EXPECT_TRUE(RemoveLabelFolder(at("toplink/")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(native(at("toplink")))));
    EXPECT_EQ(readFile(at("outside/keep.zlf")), QByteArray("x"));

    // A single file; a missing path.
    EXPECT_TRUE(RemoveLabelFolder(at("outside/keep.zlf")));
    EXPECT_FALSE(QFile::exists(at("outside/keep.zlf")));
    EXPECT_FALSE(RemoveLabelFolder(at("missing")));
    EXPECT_FALSE(RemoveLabelFolder(QString()));
}

TEST_F(DataFoldersTest, RemovalLeavesDotFoldersAndReportsIt) {
    makeTree(root_, {"cat/", "cat/a.zlf", "cat/.svn/", "cat/.svn/entries", "cat/.dotfile"});
    EXPECT_FALSE(RemoveLabelFolder(at("cat")));
    EXPECT_TRUE(QFile::exists(at("cat/.svn/entries")));
    EXPECT_FALSE(QFile::exists(at("cat/a.zlf")));
    EXPECT_FALSE(QFile::exists(at("cat/.dotfile")));
}
