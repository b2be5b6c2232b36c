// Files replaced through a temporary file: a write cut short by the file size limit fails
// and leaves the old file byte for byte.

#include "ZlfSamples.h"
#include "model/FileWriting.h"
#include "model/IniFile.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray SampleLabel() {
    DPaper paper;
    zlfsamples::FillPaper(paper);
    ElementMap map;
    zlfsamples::FillAllKinds(paper, map);
    return zlfsamples::Encode(paper, map);
}

// Lines of an ini file of about `size` bytes.
QByteArray IniText(int size) {
    QByteArray text = "[Main]\r\n";
    for (int i = 0; text.size() < size; ++i)
        text += "Key" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    return text;
}

TEST(FileWriting, ReplacesTheWholeFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("a.bin");
    WriteBytes(path, QByteArray(5000, 'o'));
    const QByteArray bytes(300, 'n');
    ASSERT_TRUE(WriteFileReplacing(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(QFile::permissions(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadUser | QFileDevice::WriteUser);
    QString error;
    EXPECT_FALSE(WriteFileReplacing(dir.filePath("missing/b.bin"), bytes, {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

// Each writer replaces a good file with more bytes than the limit allows, in a child.
// Buffered, Qt reported such a write as done and renamed the cut file over the old one.
TEST(FileWriting, AWriteCutShortKeepsTheOldFile) {
    constexpr qint64 kLimit = 1024;
    struct Case {
        const char* name;
        QByteArray old;
        std::function<bool(const QString& dir, const QString& path)> write;
    };
    const QByteArray label = SampleLabel();
    ASSERT_GT(label.size(), kLimit);
    const Case cases[] = {
        {"WriteFileReplacing", QByteArray(600, 'o'),
         [](const QString&, const QString& path) {
             return WriteFileReplacing(path, QByteArray(4000, 'n'));
         }},
        {"CIniFile", IniText(3000),
         [](const QString&, const QString& path) {
             return CIniFile(path).WriteString("Main", "Added", "value");
         }},
        {"CopyLabelFileWithNewId", "old label",
         [](const QString& dir, const QString& path) {
             return CopyLabelFileWithNewId(QDir(dir).filePath("source.zlf"), path);
         }},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("target");
        WriteBytes(path, c.old);
        WriteBytes(dir.filePath("source.zlf"), label); // a good label to copy
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        const QByteArray report = testsupport::RunWithFileSizeLimit(
            kLimit, [&] { return c.write(dir.path(), path) ? "written" : "failed"; });
        EXPECT_EQ(report, QByteArray("failed")) << c.name;
        EXPECT_EQ(ReadBytes(path), c.old) << c.name;
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before) << c.name;
    }
}

} // namespace
