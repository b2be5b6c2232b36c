/*
 * Tests FillLabelTree, which walks a folder on disk and adds items for its subfolders and .zlf
 * label files under a given parent, recording each item's full path in a map. Each label-tree test
 * builds real folders under a temporary directory and fills the tree under a top item already
 * mapped to that directory. It then compares a flattened text dump of the items with the expected
 * order, icons and item data. The last test covers CQVRClientData's derived data paths and its
 * binding list.
 */
#include "canvas/ClientData.h"
#include "canvas/LabelTree.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>

using namespace vantrix;

namespace {

// Entries ending in a slash become folders and the rest become empty files, with each path
// relative to root.
void makeTree(const QString& root, const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString path = root + QLatin1Char('/') + entry;
        if (entry.endsWith(QLatin1Char('/'))) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        }
    }
}

// One line per item, indented by depth: "text image data".
void describe(QTreeWidgetItem* item, int depth, QStringList& lines) {
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // One line per item: two spaces per depth, then the text, the image role and the item-data
        // role. In the expected dumps folders read 0 0 and labels 2 1.
        lines << QString(depth * 2, QLatin1Char(' ')) +
                     QStringLiteral("%1 %2 %3")
                         .arg(child->text(0))
                         .arg(child->data(0, kLabelTreeImageRole).toInt())
                         .arg(child->data(0, kLabelTreeItemDataRole).toInt());
        describe(child, depth + 1, lines);
    }
}

class LabelTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.path();
        // The top item stands for the temporary folder in paths_ and serves as the fill's parent;
        // it is the tenth mapped entry counted later.
        top_ = new QTreeWidgetItem(&tree_, QStringList{QStringLiteral("我的标签")});
        paths_.insert(top_, root_);
    }
    QStringList lines() {
        QStringList out;
        describe(tree_.invisibleRootItem(), 0, out);
        return out;
    }

    QTemporaryDir dir_;
    QString root_;
    QTreeWidget tree_;
    QTreeWidgetItem* top_ = nullptr;
    QHash<QTreeWidgetItem*, QString> paths_;
};

} // namespace

TEST_F(LabelTreeTest, FoldersFirstThenLabelsInCollatedOrder) {
    // A mix of cases the walk must tell apart: an upper-case extension, a file that is not a
    // label, nested and empty folders, a file named just .zlf, a hidden folder, a folder whose
    // name ends in .zlf, and Han names.
    makeTree(root_, {"b.zlf", "A.ZLF", "notes.txt", "x/", "x/inner.zlf", "x/empty/", ".zlf",
                     ".hidden/", ".hidden/secret.zlf", "a.zlf/", QString::fromUtf8("张/"),
                     QString::fromUtf8("李.zlf")});
    FillLabelTree(&paths_, &tree_, top_, root_);
    // Han before Latin, as the Chinese collation orders them; ".zlf" shows as "".
    const QStringList expected = {
        QString::fromUtf8("我的标签 0 0"), QString::fromUtf8("  张 0 0"),
        QStringLiteral("  a.zlf 0 0"),     QStringLiteral("  x 0 0"),
        QStringLiteral("    empty 0 0"),   QStringLiteral("    inner 2 1"),
        QStringLiteral("   2 1"),          QString::fromUtf8("  李 2 1"),
        QStringLiteral("  A 2 1"),         QStringLiteral("  b 2 1"),
    };
    // Within each parent, folders come before labels. The folder a.zlf keeps its whole name and
    // A.ZLF counts as a label. notes.txt and the hidden folder with its label are left out, while
    // the file .zlf appears with empty text.
    EXPECT_EQ(lines(), expected) << lines().join('\n').toStdString();

    // Every added item maps to its folder or file on disk, the extension kept.
    EXPECT_EQ(paths_.size(), 10);
    QStringList mapped = paths_.values();
    mapped.sort();
    QStringList expectedPaths = {root_,
                                 root_ + "/.zlf",
                                 root_ + "/A.ZLF",
                                 root_ + "/a.zlf",
                                 root_ + "/b.zlf",
                                 root_ + "/x",
                                 root_ + "/x/empty",
                                 root_ + "/x/inner.zlf",
                                 root_ + QString::fromUtf8("/张"),
                                 root_ + QString::fromUtf8("/李.zlf")};
    expectedPaths.sort();
    EXPECT_EQ(mapped, expectedPaths);
    for (auto it = paths_.cbegin(); it != paths_.cend(); ++it) {
        if (it.key() == top_)
            continue;
        // Item data 1 marks a label, which must map to a file and have no children. Item data 0
        // maps to a folder.
        const bool isLabel = it.key()->data(0, kLabelTreeItemDataRole).toInt() == 1;
        EXPECT_EQ(QFileInfo(it.value()).isFile(), isLabel) << it.value().toStdString();
        EXPECT_TRUE(!isLabel || it.key()->childCount() == 0);
    }
}

TEST_F(LabelTreeTest, NothingIsAddedForAFileOrAMissingPath) {
    makeTree(root_, {"only.zlf"});
    // A path that is a file, a missing path and an empty string each add and map nothing.
    for (const QString& folder : {root_ + "/only.zlf", root_ + "/missing", QString()}) {
        FillLabelTree(&paths_, &tree_, top_, folder);
        EXPECT_EQ(top_->childCount(), 0);
        EXPECT_EQ(paths_.size(), 1);
    }
    // A null map or tree is tolerated.
    FillLabelTree(nullptr, &tree_, top_, root_);
    // With a null map the item for only.zlf is still added.
    EXPECT_EQ(top_->childCount(), 1);
    FillLabelTree(&paths_, nullptr, top_, root_);
    // With a null tree nothing more is added.
    EXPECT_EQ(top_->childCount(), 1);
}

TEST_F(LabelTreeTest, ItemsAlreadyThereStayAndTopLevelWorks) {
    makeTree(root_, {"one.zlf", "cat/"});
    // An item present before the fill stays first, and new items follow it, folder before label.
    auto* kept = new QTreeWidgetItem(top_, QStringList{QStringLiteral("kept")});
    FillLabelTree(&paths_, &tree_, top_, root_);
    ASSERT_EQ(top_->childCount(), 3);
    EXPECT_EQ(top_->child(0), kept);
    EXPECT_EQ(top_->child(1)->text(0), QStringLiteral("cat"));
    EXPECT_EQ(top_->child(2)->text(0), QStringLiteral("one"));

    // Without a parent the items go to the top level, after what is there.
    FillLabelTree(&paths_, &tree_, nullptr, root_);
    // The top level now holds the earlier top item, then cat and one from the second fill.
    ASSERT_EQ(tree_.topLevelItemCount(), 3);
    EXPECT_EQ(tree_.topLevelItem(0), top_);
    EXPECT_EQ(paths_.value(tree_.topLevelItem(2)), root_ + "/one.zlf");
}

TEST_F(LabelTreeTest, LinkedFoldersAreNotEntered) {
    makeTree(root_, {"cat/", "cat/a.zlf", "other/", "other/b.zlf"});
    namespace fs = std::filesystem;
    const auto native = [](const QString& p) {
        return fs::path(QFile::encodeName(p).toStdString());
    };
    // A link back to the root and a link to the sibling folder, both inside cat. Neither appears,
    // so the walk neither loops nor lists other's label a second time.
    fs::create_directory_symlink(native(root_), native(root_ + "/cat/loop"));
    fs::create_directory_symlink(native(root_ + "/other"), native(root_ + "/cat/side"));
    FillLabelTree(&paths_, &tree_, top_, root_);
    EXPECT_EQ(lines(), QStringList({QString::fromUtf8("我的标签 0 0"), "  cat 0 0", "    a 2 1",
                                    "  other 0 0", "    b 2 1"}));
}

TEST(ClientData, PathsFromTheProgramFolderAndBindings) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CQVRClientData data;
    EXPECT_TRUE(data.programFolder().isEmpty());
    EXPECT_TRUE(data.dataRoot().isEmpty());
    // InitDataPaths takes the program folder from QVR_PROGRAM_DIR. The variable is unset right
    // after, so no other test sees it.
    qputenv("QVR_PROGRAM_DIR", QFile::encodeName(dir.path()));
    data.InitDataPaths();
    qunsetenv("QVR_PROGRAM_DIR");
    EXPECT_EQ(data.programFolder(), dir.path());
    // Each data folder is derived from the program folder: Files, then SysFonts, UserImages and
    // Logs inside it.
    EXPECT_EQ(data.dataRoot(), dir.path() + "/Files");
    EXPECT_EQ(data.symbolFontFolder(), dir.path() + "/Files/SysFonts");
    EXPECT_EQ(data.userPictureFolder(), dir.path() + "/Files/UserImages");
    EXPECT_EQ(data.logsFolder(), dir.path() + "/Files/Logs");

    // bindings() on the non-const object is writable, and the const reference below reads back the
    // same two entries.
    data.bindings().push_back({3, kBindBarcode1D, true, QString::fromUtf8("条码")});
    data.bindings().push_back({5, kBindImage, false, QStringLiteral("photo")});
    const CQVRClientData& reader = data;
    ASSERT_EQ(reader.bindings().size(), 2u);
    EXPECT_EQ(reader.bindings()[0].kind, 3);
    EXPECT_EQ(reader.bindings()[1].fieldName, QStringLiteral("photo"));
}
