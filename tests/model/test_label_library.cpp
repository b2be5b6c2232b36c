#include "model/LabelLibrary.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

using namespace vantrix;

namespace {

void makeFile(const QString& path, const QByteArray& bytes = "x") {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void symlinkTo(const QString& target, const QString& link) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
}

TEST(LabelLibraryNames, TypedNameChecks) {
    struct Case {
        const char* text;
        LibraryNameCheck expected;
    };
    const Case cases[] = {
        {"", LibraryNameCheck::Empty},
        {"a\"b", LibraryNameCheck::ForbiddenChars},
        {"a*b", LibraryNameCheck::ForbiddenChars},
        {"a/b", LibraryNameCheck::ForbiddenChars},
        {"a:b", LibraryNameCheck::ForbiddenChars},
        {"a<b", LibraryNameCheck::ForbiddenChars},
        {"a>b", LibraryNameCheck::ForbiddenChars},
        {"a?b", LibraryNameCheck::ForbiddenChars},
        {"a\\b", LibraryNameCheck::ForbiddenChars},
        {"a|b", LibraryNameCheck::ForbiddenChars},
        {".hidden", LibraryNameCheck::ForbiddenChars}, // would vanish from the tree
        {"..", LibraryNameCheck::ForbiddenChars},
        {"a.b", LibraryNameCheck::Ok},
        {"价签 1", LibraryNameCheck::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckLibraryName(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(LabelLibraryNames, StemsAndPaths) {
    EXPECT_EQ(FileNameStem("a.b.zlf"), "a.b");
    EXPECT_EQ(FileNameStem("a"), "a");
    EXPECT_EQ(RenamedEntryPath("/x", "a.b", true), "/x/a.b.zlf");
    EXPECT_EQ(RenamedEntryPath("/x", "B", false), "/x/B");
    EXPECT_EQ(RenamedEntryPath("/x", "..", false), "");
    EXPECT_TRUE(IsSameOrBelow("/x/A", "/x/A"));
    EXPECT_TRUE(IsSameOrBelow("/x/A/b.zlf", "/x/A"));
    EXPECT_FALSE(IsSameOrBelow("/x/AB/b.zlf", "/x/A"));
    EXPECT_FALSE(IsSameOrBelow("/x/a/b.zlf", "/x/A"));
}

TEST(LabelLibraryNames, FreeNamesAreNumbered) {
    QTemporaryDir dir;
    const QString root = dir.path();
    EXPECT_EQ(UniqueChildName(root, "新建类别", false), "新建类别");
    ASSERT_TRUE(QDir(root).mkdir("新建类别"));
    EXPECT_EQ(UniqueChildName(root, "新建类别", false), "新建类别 (2)");
    ASSERT_TRUE(QDir(root).mkdir("新建类别 (2)"));
    EXPECT_EQ(UniqueChildName(root, "新建类别", false), "新建类别 (3)");

    makeFile(root + "/a.png");
    EXPECT_EQ(UniqueChildName(root, "a.png", true), "a (2).png");
    // A dangling link takes its name too.
    symlinkTo(root + "/nowhere", root + "/a (2).png");
    EXPECT_EQ(UniqueChildName(root, "a.png", true), "a (3).png");
    // Without splitting, the number goes after the whole name; only exact names are taken.
    makeFile(root + "/b.zlf");
    EXPECT_EQ(UniqueChildName(root, "b.zlf", false), "b.zlf (2)");
    EXPECT_EQ(UniqueChildName(root, "B.zlf", true), "B.zlf");
    EXPECT_EQ(UniqueChildName(root, "../x", true), "");
}

TEST(LabelLibraryMove, NeverReplacesAndNeverEntersItself) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("A/B"));
    makeFile(root + "/A/x.zlf", "one");
    makeFile(root + "/y.zlf", "two");

    EXPECT_EQ(MoveLibraryEntry(root + "/gone.zlf", root + "/z.zlf"),
              LibraryMoveStatus::SourceMissing);
    EXPECT_EQ(MoveLibraryEntry(root + "/y.zlf", root + "/A/x.zlf"),
              LibraryMoveStatus::TargetExists);
    EXPECT_EQ(readFile(root + "/A/x.zlf"), "one");
    EXPECT_EQ(readFile(root + "/y.zlf"), "two");
    EXPECT_EQ(MoveLibraryEntry(root + "/A", root + "/A/B/A"), LibraryMoveStatus::Failed);
    EXPECT_TRUE(QFile::exists(root + "/A/x.zlf"));

    EXPECT_EQ(MoveLibraryEntry(root + "/A", root + "/C"), LibraryMoveStatus::Done);
    EXPECT_EQ(readFile(root + "/C/x.zlf"), "one");
    EXPECT_EQ(MoveLibraryEntry(root + "/y.zlf", root + "/C/B/y.zlf"), LibraryMoveStatus::Done);
    EXPECT_EQ(readFile(root + "/C/B/y.zlf"), "two");
}

// Which paths find an open label: the same file however it is written, never a file whose
// name differs only in case, nor one of the same name in another folder.
TEST(LabelLibraryFileKeys, SameFileHoweverWritten) {
    QTemporaryDir dir;
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath("a"));
    ASSERT_TRUE(QDir(root).mkpath("b"));
    makeFile(root + "/a/k3.zlf", "k3");
    makeFile(root + "/a/K3.zlf", "K3");
    makeFile(root + "/b/k3.zlf", "other");
    symlinkTo(root + "/a/k3.zlf", root + "/link.zlf");
    symlinkTo(root + "/a", root + "/linked");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root + "/b"));

    const QString k3 = root + "/a/k3.zlf";
    struct Case {
        QString other;
        bool same;
    };
    const Case cases[] = {
        {k3, true},
        {root + "/a/./k3.zlf", true},
        {root + "//a//k3.zlf", true},
        {root + "/b/../a/k3.zlf", true},
        {"../a/k3.zlf", true}, // relative to the working folder
        {root + "/link.zlf", true},
        {root + "/linked/k3.zlf", true},
        {root + "/a/K3.zlf", false},
        {root + "/a/k3.ZLF", false},
        {root + "/b/k3.zlf", false},
        {"k3.zlf", false}, // b/k3.zlf
        {root + "/a", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameLabelFile(k3, c.other), c.same) << c.other.toStdString();
    EXPECT_FALSE(IsSameLabelFile("", ""));

    // A label whose file has gone (renamed, deleted) is still found by the path it had.
    EXPECT_TRUE(IsSameLabelFile(root + "/a/gone.zlf", root + "/linked/gone.zlf"));
    EXPECT_TRUE(IsSameLabelFile(root + "/a/old/x.zlf", root + "/linked/../a/old/x.zlf"));
    EXPECT_FALSE(IsSameLabelFile(root + "/a/gone.zlf", root + "/a/Gone.zlf"));

    // A link's own entry is not the file it names.
    EXPECT_EQ(LabelEntryKey(root + "/link.zlf"), LabelFileKey(root) + "/link.zlf");
    EXPECT_EQ(LabelEntryKey(root + "/linked/k3.zlf"), LabelFileKey(k3));
    EXPECT_EQ(LabelEntryKey("../a/k3.zlf"), LabelFileKey(k3));
    EXPECT_EQ(LabelEntryKey(""), "");

    // A missing tail below a link: the key of a folder is the start of its labels' keys.
    EXPECT_TRUE(IsSameOrBelow(LabelFileKey(root + "/linked/old/x.zlf"), LabelFileKey(root + "/a")));
    EXPECT_FALSE(IsSameOrBelow(LabelFileKey(root + "/ab/x.zlf"), LabelFileKey(root + "/a")));
    EXPECT_TRUE(QDir::setCurrent(saved));
}

// The path kept for what the system opens: a ".." after a linked folder leaves the link's
// target, not the folder holding the link. Checked against the system's own resolution
// (realpath, and the file a write through the raw path creates); links met without a ".."
// after them are kept as written.
TEST(LabelLibraryFileKeys, PathAsOpenedNamesTheFileTheSystemOpens) {
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    const QString hp = root + "/hp";
    ASSERT_TRUE(QDir(hp).mkpath("other/sub/deep"));
    makeFile(root + "/k.zlf", "root");
    makeFile(hp + "/k.zlf", "hp");
    makeFile(hp + "/other/k.zlf", "other");
    makeFile(hp + "/other/sub/s.zlf", "sub");
    symlinkTo("other/sub", hp + "/lnk");
    symlinkTo("other/sub/deep", hp + "/deeplnk");
    symlinkTo("other/k.zlf", hp + "/file-link.zlf");
    symlinkTo("k.zlf", hp + "/other/flink.zlf");
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(hp));

    struct Case {
        QString path;
        QString kept;
    };
    const Case cases[] = {
        {hp + "/k.zlf", hp + "/k.zlf"},
        {hp + "/./other//k.zlf", hp + "/other/k.zlf"},
        {"other/k.zlf", hp + "/other/k.zlf"},
        {hp + "/lnk/s.zlf", hp + "/lnk/s.zlf"},
        {hp + "/lnk/../k.zlf", hp + "/other/k.zlf"},
        {"lnk/../k.zlf", hp + "/other/k.zlf"},
        {hp + "/lnk/deep/../../k.zlf", hp + "/other/k.zlf"},
        {hp + "/deeplnk/../../k.zlf", hp + "/other/k.zlf"},
        {hp + "/lnk/../../lnk/s.zlf", hp + "/lnk/s.zlf"},
        {hp + "/lnk/../flink.zlf", hp + "/other/flink.zlf"},
        {hp + "/file-link.zlf", hp + "/file-link.zlf"},
        {hp + "/other/../k.zlf", hp + "/k.zlf"},
        {hp + "/lnk/../gone.zlf", hp + "/other/gone.zlf"},
        {"/../" + hp.mid(1) + "/k.zlf", hp + "/k.zlf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString kept = PathAsOpened(c.path);
        EXPECT_EQ(kept.toStdString(), c.kept.toStdString());
        const QString real = QFileInfo(c.path).canonicalFilePath();
        if (!real.isEmpty()) {
            EXPECT_EQ(QFileInfo(kept).canonicalFilePath().toStdString(), real.toStdString());
            EXPECT_EQ(readFile(kept), readFile(c.path));
            EXPECT_EQ(LabelFileKey(c.path).toStdString(), real.toStdString());
        } else {
            // A missing file: the one a write through the path creates.
            makeFile(c.path, "new");
            EXPECT_EQ(readFile(kept), "new");
            QFile::remove(kept);
        }
    }
    EXPECT_EQ(PathAsOpened(""), "");

    EXPECT_FALSE(IsSameLabelFile(hp + "/lnk/../k.zlf", hp + "/k.zlf"));
    EXPECT_TRUE(IsSameLabelFile(hp + "/lnk/../k.zlf", hp + "/other/k.zlf"));
    EXPECT_TRUE(IsSameLabelFile(hp + "/lnk/../gone.zlf", hp + "/other/gone.zlf"));
    EXPECT_FALSE(IsSameLabelFile(hp + "/lnk/../gone.zlf", hp + "/gone.zlf"));
    // The entry of a link reached through "..": the link in the folder the system reaches.
    EXPECT_EQ(LabelEntryKey(hp + "/lnk/../flink.zlf"), hp + "/other/flink.zlf");
    EXPECT_EQ(LabelEntryKey(hp + "/lnk/../k.zlf"), hp + "/other/k.zlf");
    EXPECT_TRUE(QDir::setCurrent(saved));
}

QStringList names(const std::vector<CategoryNode>& nodes, const QString& prefix = {}) {
    QStringList out;
    for (const CategoryNode& node : nodes) {
        out << prefix + node.name;
        out += names(node.children, prefix + node.name + "/");
    }
    return out;
}

TEST(LabelLibraryCategories, FileSystemOrderExclusionAndLinks) {
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char* folder : {"乙", "A", "b", "A/x", "A/x/deep", "A/AB", ".hidden", "b/c"})
        ASSERT_TRUE(QDir(root).mkpath(QString::fromUtf8(folder)));
    makeFile(root + "/label.zlf");
    QTemporaryDir outside;
    ASSERT_TRUE(QDir(outside.path()).mkdir("inner"));
    symlinkTo(outside.path(), root + "/b/link");

    // The order is the file system's, as Python's os.listdir reads it.
    const auto listed = testsupport::runProcess(
        "/usr/bin/python3",
        {"-c",
         "import os,sys\n"
         "r=sys.argv[1]\n"
         "def walk(p,pre):\n"
         "  for n in os.listdir(p):\n"
         "    f=os.path.join(p,n)\n"
         "    if n.startswith('.') or os.path.islink(f) or not os.path.isdir(f): continue\n"
         "    print(pre+n); walk(f,pre+n+'/')\n"
         "walk(r,'')\n",
         root});
    ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
    const QStringList expected = QString::fromUtf8(listed.out).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(names(ListCategoryTree(root, {})), expected);
    EXPECT_EQ(expected.size(), 7);

    // Exclusion leaves out exactly that folder and its sub-tree; "A/AB" is not below "A/x".
    const QStringList withoutX = names(ListCategoryTree(root, root + "/A/x"));
    EXPECT_FALSE(withoutX.contains("A/x"));
    EXPECT_FALSE(withoutX.contains("A/x/deep"));
    EXPECT_TRUE(withoutX.contains("A/AB"));
    EXPECT_EQ(withoutX.size(), 5);
    // Paths compare exactly: another letter case excludes nothing.
    EXPECT_EQ(names(ListCategoryTree(root, root + "/a")).size(), 7);
    EXPECT_TRUE(ListCategoryTree(root + "/label.zlf", {}).empty());
}

} // namespace
