// The add-in's print request: the label and print-data files, their messages, which data
// file is deleted, and the job the quick-print dialog gets.
#include "ShellTestSupport.h"

#include "shell/DesignerApp.h"
#include "shell/LabelDocument.h"
#include "shell/PreviewMode.h"

#include <QFileInfo>
#include <QTemporaryFile>

using namespace vantrix;
using namespace shelltest;

namespace {

class Preview : public ::testing::Test {
protected:
    // A data file as the add-in makes it: ZLF*.tmp in the temporary folder.
    QString OwnDataFile(const QByteArray& bytes) {
        QTemporaryFile file(QDir::tempPath() + "/ZLFXXXXXX.tmp");
        file.setAutoRemove(false);
        EXPECT_TRUE(file.open());
        file.write(bytes);
        file.close();
        made << file.fileName();
        return file.fileName();
    }
    void TearDown() override {
        for (const QString& path : made)
            QFile::remove(path);
    }
    QString In(const QString& name) const { return dir.path() + "/" + name; }

    QTemporaryDir dir;
    QStringList made;
    RecordingPrompt prompt;
    RecordingPrintDialog dialog;
    const QByteArray label = SampleLabelBytes();
    const QByteArray data = QByteArray("[{\"名称\":\"苹果\",\"$打印份数$\":\"2\"}]");
};

TEST_F(Preview, TheCasesOfTheRequest) {
    struct Case {
        const char* name;
        bool labelExists;
        QByteArray labelBytes;
        bool dataExists;
        QByteArray dataBytes;
        QString message; // empty: the dialog runs
        bool dataKept;
    };
    const Case cases[] = {
        {"missing label", false, {}, true, data, "标签文件不存在", true},
        {"missing data", true, label, false, {}, "打印数据不存在", false},
        {"empty label", true, {}, true, data, "标签文件已损坏！", true},
        {"empty data", true, label, true, {}, "打印数据文件已损坏！", false},
        {"good", true, label, true, data, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompt.messages.clear();
        dialog.jobs.clear();
        const QString labelPath = In("l.zlf");
        QFile::remove(labelPath);
        if (c.labelExists)
            WriteBytes(labelPath, c.labelBytes);
        const QString dataPath =
            c.dataExists ? OwnDataFile(c.dataBytes) : QDir::tempPath() + "/ZLFmissing.tmp";
        CQVRStandardApp app;
        EXPECT_FALSE(app.InitInstance({"Preview", labelPath, dataPath}));
        // The program's exit status: a request that could not be shown is a failure.
        EXPECT_EQ(app.ExitInstance(), c.message.isEmpty() ? 0 : 1);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('|').toStdString();
            ASSERT_EQ(dialog.jobs.size(), 1u);
            EXPECT_EQ(dialog.jobs[0].kind, 0);
            EXPECT_EQ(dialog.jobs[0].labelBytes, c.labelBytes);
            EXPECT_EQ(QByteArray::fromStdString(dialog.jobs[0].printData), c.dataBytes);
        } else {
            EXPECT_EQ(prompt.messages, QStringList{c.message});
            EXPECT_TRUE(dialog.jobs.empty());
        }
        EXPECT_EQ(QFileInfo::exists(dataPath), c.dataExists && c.dataKept);
        // The label file is never touched.
        if (c.labelExists) {
            EXPECT_EQ(ReadBytes(labelPath), c.labelBytes);
        }
    }
}

TEST_F(Preview, DataFilesThatAreNotOursAreReadAndKept) {
    WriteBytes(In("l.zlf"), label);
    // A file outside the temporary folder, a link named like ours, and a ZLF file of
    // another name.
    const QString outside = In("ZLF123.tmp");
    WriteBytes(outside, data);
    const QString link = QDir::tempPath() + "/ZLFlink" + QString::number(getpid()) + ".tmp";
    QFile::remove(link);
    ASSERT_TRUE(QFile::link(outside, link));
    made << link;
    QTemporaryFile other(QDir::tempPath() + "/dataXXXXXX.json");
    ASSERT_TRUE(other.open());
    other.write(data);
    other.close();
    // A ".." after a linked folder in the temporary folder reads the file beside the link's
    // target: not ours, though the path spells one of ours.
    ASSERT_TRUE(QDir().mkpath(In("sub")));
    const QString own = OwnDataFile(data);
    const QString beside = In(QFileInfo(own).fileName());
    WriteBytes(beside, data);
    const QString linkedFolder = QDir::tempPath() + "/ZLFdir" + QString::number(getpid());
    QFile::remove(linkedFolder);
    ASSERT_TRUE(QFile::link(In("sub"), linkedFolder));
    made << linkedFolder;
    const QString throughLink = linkedFolder + "/../" + QFileInfo(own).fileName();
    EXPECT_FALSE(IsOwnPrintDataFile(throughLink, QDir::tempPath()));
    for (const QString& path : {outside, link, other.fileName(), throughLink}) {
        SCOPED_TRACE(path.toStdString());
        dialog.jobs.clear();
        EXPECT_TRUE(RunPreview(In("l.zlf"), path));
        ASSERT_EQ(dialog.jobs.size(), 1u);
        EXPECT_EQ(QByteArray::fromStdString(dialog.jobs[0].printData), data);
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(outside), data);
    EXPECT_EQ(ReadBytes(beside), data);
    EXPECT_EQ(ReadBytes(own), data);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // A folder in place of either file counts as missing.
    EXPECT_FALSE(RunPreview(dir.path(), outside));
    EXPECT_FALSE(RunPreview(In("l.zlf"), dir.path()));
    EXPECT_EQ(prompt.messages, (QStringList{"标签文件不存在", "打印数据不存在"}));
}

// A label or data file that is no regular file (a FIFO nobody writes, a device that never
// ends) or is larger than a label may be is a read error, met without waiting on it or
// reading it; the data file is then kept, as it is not ours.
TEST_F(Preview, FilesThatAreNotRegularOrTooLargeAreReadErrors) {
    WriteBytes(In("l.zlf"), label);
    WriteBytes(In("data.json"), data);
    FifoWatch labelFifo(In("fifo.zlf"));
    FifoWatch dataFifo(In("fifo.json"));
    WriteSparseFile(In("huge.zlf"), kMaxLabelFileBytes + 1);
    WriteSparseFile(In("huge.json"), kMaxLabelFileBytes + 1);
    const struct {
        QString label, data, message;
    } cases[] = {
        {labelFifo.path(), In("data.json"), "标签读取出错！"},
        {"/dev/zero", In("data.json"), "标签读取出错！"},
        {In("huge.zlf"), In("data.json"), "标签读取出错！"},
        {In("l.zlf"), dataFifo.path(), "打印数据读取出错！"},
        {In("l.zlf"), "/dev/zero", "打印数据读取出错！"},
        {In("l.zlf"), In("huge.json"), "打印数据读取出错！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label.toStdString() + " " + c.data.toStdString());
        prompt.messages.clear();
        EXPECT_FALSE(RunPreview(c.label, c.data));
        EXPECT_EQ(prompt.messages, QStringList{c.message});
        EXPECT_TRUE(QFileInfo::exists(c.data));
    }
    EXPECT_TRUE(dialog.jobs.empty());
    EXPECT_FALSE(labelFifo.WaitedOn());
    EXPECT_FALSE(dataFifo.WaitedOn());
}

} // namespace
