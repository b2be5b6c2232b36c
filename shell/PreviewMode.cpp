#include "shell/PreviewMode.h"

#include "canvas/UserPrompt.h"
#include "model/FileReading.h"
#include "model/LabelFile.h"
#include "model/LabelLibrary.h"
#include "print/PrintJob.h"
#include "shell/ShellServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrix {

namespace {

enum class ReadResult { Ok, Empty, Failed };

// Reads the whole file; a file error, a file that is not a regular one (a FIFO would hold
// the run for ever, /dev/zero fill the memory) or one larger than a label file may be is a
// failure. The print data of a job is bounded alike: rows of text, far below that.
ReadResult ReadWholeFile(const QString& path, QByteArray& out) {
    QByteArray bytes;
    if (ReadRegularFileBounded(path, kMaxLabelFileBytes, bytes) != BoundedRead::Ok)
        return ReadResult::Failed;
    if (bytes.isEmpty())
        return ReadResult::Empty;
    out = std::move(bytes);
    return ReadResult::Ok;
}

bool IsExistingFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

void Fail(const char* text) {
    Prompt().Message(QString::fromUtf8(text), UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
}

} // namespace

bool IsOwnPrintDataFile(const QString& path, const QString& tempFolder) {
    // The file the system reads for path: "link/.." is the parent of the link's target.
    const QFileInfo info(PathAsOpened(path));
    static const QRegularExpression name(QStringLiteral("^ZLF.*\\.tmp$"));
    if (!name.match(info.fileName()).hasMatch())
        return false;
    if (info.absolutePath() != PathAsOpened(tempFolder))
        return false;
    struct stat st {};
    const QByteArray local = QFile::encodeName(info.absoluteFilePath());
    return ::lstat(local.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool RunPreview(const QString& labelPath, const QString& dataPath) {
    if (!IsExistingFile(labelPath)) {
        Fail("标签文件不存在");
        return false;
    }
    if (!IsExistingFile(dataPath)) {
        Fail("打印数据不存在");
        return false;
    }
    PrintJobRecord job;
    job.kind = 0;
    switch (ReadWholeFile(labelPath, job.labelBytes)) {
    case ReadResult::Empty:
        Fail("标签文件已损坏！");
        return false;
    case ReadResult::Failed:
        Fail("标签读取出错！");
        return false;
    case ReadResult::Ok:
        break;
    }
    QByteArray data;
    const ReadResult dataRead = ReadWholeFile(dataPath, data);
    if (IsOwnPrintDataFile(dataPath, QDir::tempPath()))
        QFile::remove(dataPath);
    switch (dataRead) {
    case ReadResult::Empty:
        Fail("打印数据文件已损坏！");
        return false;
    case ReadResult::Failed:
        Fail("打印数据读取出错！");
        return false;
    case ReadResult::Ok:
        break;
    }
    job.printData.assign(data.constData(), static_cast<size_t>(data.size()));
    PrintDialog().Run(job, nullptr);
    return true;
}

} // namespace vantrix
