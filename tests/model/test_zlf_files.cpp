// Label files on disk: copy with a new id, read the id.

#include "ZlfSamples.h"
#include "model/Encoding.h"
#include "tests/common/OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace zlfsamples;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SampleLabel() {
    DPaper paper;
    FillPaper(paper);
    ElementMap map;
    FillAllKinds(paper, map);
    return Encode(paper, map);
}

TEST(ZlfFiles, CopyChangesOnlyTheLabelId) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.zlf");
    const QString target = dir.filePath("b.zlf");
    const QByteArray bytes = SampleLabel();
    WriteFile(source, bytes);
    WriteFile(target, "old contents");
    ASSERT_TRUE(CopyLabelFileWithNewId(source, target));

    const QByteArray copy = ReadFile(target);
    ASSERT_EQ(copy.size(), bytes.size());
    EXPECT_EQ(copy.left(72), bytes.left(72));
    EXPECT_EQ(copy.mid(122), bytes.mid(122));
    const QByteArray field = copy.mid(72, 50);
    EXPECT_EQ(field.mid(36), QByteArray(14, '\0'));
    EXPECT_TRUE(IsGuidText(QString::fromLatin1(field.left(36))));
    EXPECT_NE(field.left(36), bytes.mid(72, 36));

    QString id;
    ASSERT_TRUE(ReadLabelIdFromFile(target, id));
    EXPECT_EQ(id, QString::fromLatin1(field.left(36)));
    ASSERT_TRUE(ReadLabelIdFromFile(source, id));
    EXPECT_EQ(id, "0123ABCD-4567-89EF-0123-456789ABCDEF");
}

TEST(ZlfFiles, RefusedSourcesCreateNoTarget) {
    const QByteArray good = SampleLabel();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray v5 = good;
    v5[8] = 5;
    QByteArray tag = good;
    tag[0] = 'X';
    QByteArray longer = good + QByteArray(1, '\0');
    const Case cases[] = {
        {"version 5", v5},       {"tag", tag}, {"size", longer}, {"207 bytes", good.left(207)},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString source = dir.filePath("a.zlf");
        const QString target = dir.filePath("b.zlf");
        WriteFile(source, c.bytes);
        EXPECT_FALSE(CopyLabelFileWithNewId(source, target));
        EXPECT_FALSE(QFile::exists(target));
        QString id = "unchanged";
        EXPECT_FALSE(ReadLabelIdFromFile(source, id));
        EXPECT_EQ(id, "unchanged");
    }
    QTemporaryDir dir;
    QString id;
    EXPECT_FALSE(ReadLabelIdFromFile(dir.filePath("missing.zlf"), id));
    EXPECT_FALSE(CopyLabelFileWithNewId(dir.filePath("missing.zlf"), dir.filePath("b.zlf")));
}

TEST(ZlfFiles, FailedWriteKeepsTheOldTarget) {
    QTemporaryDir dir;
    const QString source = dir.filePath("a.zlf");
    WriteFile(source, SampleLabel());
    // A target in a folder that does not exist cannot be written.
    EXPECT_FALSE(CopyLabelFileWithNewId(source, dir.filePath("no/such/folder/b.zlf")));
    // A target that is a folder is not replaced.
    const QString folder = dir.filePath("folder.zlf");
    ASSERT_TRUE(QDir().mkdir(folder));
    EXPECT_FALSE(CopyLabelFileWithNewId(source, folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// A label path that names no regular file (a device, a FIFO, a folder, or a link to one) is
// refused without being read or waited on, and so is a file beyond the bound of a label; a
// label reached through a link still reads.
TEST(ZlfFiles, WhatIsNoRegularFileIsNeitherReadNorWaitedOn) {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.zlf");
    WriteFile(good, SampleLabel());
    ASSERT_TRUE(QFile::link(good, dir.filePath("good-link.zlf")));
    testsupport::FifoWatch fifo(dir.filePath("fifo.zlf"));
    ASSERT_TRUE(QFile::link(fifo.path(), dir.filePath("fifo-link.zlf")));
    ASSERT_TRUE(QDir().mkdir(dir.filePath("folder.zlf")));
    testsupport::WriteSparseFile(dir.filePath("huge.zlf"), kMaxLabelFileBytes + 1);
    for (const QString& source :
         {QStringLiteral("/dev/zero"), fifo.path(), dir.filePath("fifo-link.zlf"),
          dir.filePath("folder.zlf"), dir.filePath("huge.zlf")}) {
        SCOPED_TRACE(source.toStdString());
        QByteArray bytes;
        EXPECT_FALSE(ReadLabelFile(source, bytes));
        const QString target = dir.filePath("copy.zlf");
        EXPECT_FALSE(CopyLabelFileWithNewId(source, target));
        EXPECT_FALSE(QFile::exists(target));
        QString id = "unchanged";
        EXPECT_FALSE(ReadLabelIdFromFile(source, id));
        EXPECT_EQ(id, "unchanged");
    }
    EXPECT_FALSE(fifo.WaitedOn());
    QByteArray bytes;
    EXPECT_TRUE(ReadLabelFile(dir.filePath("good-link.zlf"), bytes));
    EXPECT_EQ(bytes, SampleLabel());
    QString id;
    EXPECT_TRUE(ReadLabelIdFromFile(dir.filePath("good-link.zlf"), id));
    EXPECT_TRUE(CopyLabelFileWithNewId(dir.filePath("good-link.zlf"), dir.filePath("copy.zlf")));
}

} // namespace
