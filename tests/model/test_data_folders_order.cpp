#include "model/DataFolders.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// glibc's own collation of zh_CN.UTF-8, compiled into a private locale folder so the
// machine's locale set-up does not matter.
class GlibcChineseOrder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        locales_ = new QTemporaryDir;
        ASSERT_TRUE(locales_->isValid());
        const testsupport::ProcessResult built = testsupport::runProcess(
            "localedef", {"-i", "zh_CN", "-f", "UTF-8", locales_->filePath("zh_CN.UTF-8")});
        ASSERT_EQ(built.exitCode, 0) << built.err.toStdString();
    }
    static void TearDownTestSuite() {
        delete locales_;
        locales_ = nullptr;
    }
    static QStringList sorted(const QStringList& names) {
        const testsupport::ProcessResult out = testsupport::runProcess(
            "env", {"LOCPATH=" + locales_->path(), "LC_ALL=zh_CN.UTF-8", "sort"},
            (names.join('\n') + '\n').toUtf8());
        EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
        QStringList lines = QString::fromUtf8(out.out).split('\n');
        lines.removeAll(QString());
        return lines;
    }
    static QTemporaryDir* locales_;
};

QTemporaryDir* GlibcChineseOrder::locales_ = nullptr;

QStringList shown(const std::vector<LabelFolderEntry>& entries) {
    QStringList names;
    for (const LabelFolderEntry& entry : entries)
        names << entry.displayName;
    return names;
}

} // namespace

TEST_F(GlibcChineseOrder, LabelFolderListingMatchesTheLocale) {
    // Distinct pinyin and distinct Latin letters, where both collations are defined alike.
    const QStringList names =
        QString::fromUtf8("张三 王五 李四 标签1 标签10 标签2 北京 上海 安全 中国 "
                          "广州 深圳 天津 apple Banana cherry Zebra delta Echo")
            .split(' ');
    const QStringList expected = sorted(names);
    ASSERT_EQ(expected.size(), names.size());
    // The oracle itself: pinyin order, and digits compared one by one.
    EXPECT_LT(expected.indexOf(QString::fromUtf8("李四")),
              expected.indexOf(QString::fromUtf8("王五")));
    EXPECT_LT(expected.indexOf(QString::fromUtf8("王五")),
              expected.indexOf(QString::fromUtf8("张三")));
    EXPECT_LT(expected.indexOf(QString::fromUtf8("标签10")),
              expected.indexOf(QString::fromUtf8("标签2")));

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.filePath("labels"));
    QDir().mkpath(dir.filePath("folders"));
    for (const QString& name : names) {
        QFile file(dir.filePath("labels/" + name + (name.size() % 2 ? ".zlf" : ".ZLF")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QDir().mkpath(dir.filePath("folders/" + name)));
    }
    LabelFolderListing listing;
    ASSERT_TRUE(ListLabelFolder(dir.filePath("labels"), listing));
    EXPECT_EQ(shown(listing.labels), expected);
    ASSERT_TRUE(ListLabelFolder(dir.filePath("folders"), listing));
    EXPECT_EQ(shown(listing.folders), expected);

    for (int i = 0; i + 1 < expected.size(); ++i) {
        EXPECT_TRUE(CollatedLess(expected[i], expected[i + 1])) << expected[i].toStdString();
        EXPECT_FALSE(CollatedLess(expected[i + 1], expected[i])) << expected[i].toStdString();
    }
}

TEST(CollatedLess, IsAStrictOrderWithoutTies) {
    const QString plain = QStringLiteral("a");
    const QString hyphen = QString::fromUtf8("a\u00ad");
    EXPECT_TRUE(CollatedLess(plain, hyphen));
    EXPECT_FALSE(CollatedLess(hyphen, plain));
    EXPECT_FALSE(CollatedLess(plain, plain));
    // Distinct names never tie, whatever the collation says of them.
    const QString astral = QString::fromUcs4(U"\U00010000");
    const QString replacement = QString(QChar(0xFFFD));
    EXPECT_NE(CollatedLess(astral, replacement), CollatedLess(replacement, astral));
}
