/*
 * Carries out the spreadsheet add-in's commands on an AddinSheet and starts the label designer for
 * them. Run maps a command name to a method. The print commands share Print, which checks the
 * sheet, collects data rows under the headings of row 1 and converts them to JSON. Print hands the
 * JSON to Send, which writes a temporary file and gives it, with the chosen label, to the designer
 * through the injected launcher. The label path comes from the ini file at construction and is
 * replaced after each confirmed print-setting dialog. StartDetachedProgram, the default launcher,
 * forks twice, so the designer runs in its own session.
 */
#include "addin/AddinCommands.h"

#include "addin/AddinPrompt.h"
#include "model/Encoding.h"
#include "model/IniFile.h"
#include "model/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrix {

namespace {

bool RowIsEmpty(const AddinSheet& sheet, int row, int headingCount) {
    // Only the heading columns count: a row with text further right but empty columns 1 to
    // headingCount is treated as empty.
    for (int column = 1; column <= headingCount; ++column) {
        if (!sheet.CellText(row, column).isEmpty())
            return false;
    }
    return true;
}

bool IsExistingFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

namespace {

// Closes every descriptor from `first` on but `keep`.
void CloseDescriptorsFrom(int first, int keep) {
#ifdef SYS_close_range
    // close_range closes an inclusive range, so keep splits it in two. With first 3 and keep 5, it
    // closes 3 to 4, then 6 upward. When keep equals first, only the upper part is needed.
    if (keep >= first) {
        if ((keep == first || syscall(SYS_close_range, first, keep - 1, 0) == 0) &&
            syscall(SYS_close_range, keep + 1, ~0U, 0) == 0)
            return;
    } else if (syscall(SYS_close_range, first, ~0U, 0) == 0) {
        return;
    }
#endif
    const long limit = sysconf(_SC_OPEN_MAX);
    for (int fd = first; fd < (limit > 0 ? limit : 65536); ++fd) {
        if (fd != keep)
            close(fd);
    }
}

// In the grandchild: a clean start for a program that outlives the one starting it.
[[noreturn]] void ExecClean(const char* path, char* const* argv, int errorPipe) {
    // The pipe must stay open past the dup2 calls below, which would overwrite a descriptor from 0
    // to 2, so it is first moved above standard error.
    if (errorPipe <= STDERR_FILENO)
        errorPipe = fcntl(errorPipe, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
    }
    CloseDescriptorsFrom(3, errorPipe);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // exec resets handlers by itself, but ignored signals and the blocked mask carry over into the
    // new program, so both are reset here.
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    execv(path, argv);
    // This is reached only when execv failed: its errno goes through the pipe to the waiting
    // parent, and the grandchild ends with 127.
    const int error = errno;
    (void)!write(errorPipe, &error, sizeof error);
    _exit(127);
}

} // namespace

bool StartDetachedProgram(const QString& program, const QStringList& args) {
    // Everything the children need is made before fork: they only make system calls.
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& arg : args)
        texts.push_back(QFile::encodeName(arg));
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    // The program keeps none of our descriptors: whoever reads our output until its end (the
    // spreadsheet glue) must not wait for the program too. Its own session, and a grandchild,
    // so nothing of ours waits for it or is signalled with it.
    int errorPipe[2];
    // O_CLOEXEC makes a successful exec close the grandchild's write end, which the parent then
    // reads as end of file.
    if (pipe2(errorPipe, O_CLOEXEC) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return false;
    }
    if (child == 0) {
        close(errorPipe[0]);
        setsid();
        // The intermediate child exits right after this fork, so the program ends up as no child
        // of this process. The parent waits only for the short-lived intermediate child.
        const pid_t grandchild = fork();
        if (grandchild == 0)
            ExecClean(path.constData(), argv.data(), errorPipe[1]);
        _exit(grandchild < 0 ? 1 : 0);
    }
    close(errorPipe[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // Closed on a successful exec; an errno when the program could not be run.
    int error = 0;
    ssize_t got = 0;
    do {
        // The read blocks until the grandchild either execs, which closes the write end, or writes
        // an errno. The intermediate child's copy of the write end closed when it exited.
        got = read(errorPipe[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(errorPipe[0]);
    // The result is true only when the second fork worked (exit code 0) and the read saw end of
    // file. A written errno makes got positive.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 0;
}

QStringList ReadHeadings(const AddinSheet& sheet) {
    QStringList headings;
    for (int column = 1; column <= sheet.ColumnCount(); ++column) {
        // Example: row 1 holding Name, Code, an empty cell, then Price yields Name and Code; Price
        // is never reached.
        QString text = sheet.CellText(1, column);
        if (text.isEmpty())
            break;
        headings << std::move(text);
    }
    return headings;
}

Json::Value RowsToPrintData(const AddinSheet& sheet, const QStringList& headings,
                            const std::vector<int>& rows) {
    Json::Value data(Json::arrayValue);
    for (int row : rows) {
        Json::Value object(Json::objectValue);
        // Headings map by position to columns 1 upward. A repeated heading keeps the value of its
        // last column, because the later assignment replaces the member.
        for (int n = 0; n < headings.size(); ++n)
            object[WideStringToUtf8(headings[n])] = WideStringToUtf8(sheet.CellText(row, n + 1));
        data.append(object);
    }
    return data;
}

AddinCommands::AddinCommands(const QString& programDir, const QString& iniPath,
                             PrintSettingRunner& settings, ProgramLauncher launcher)
    : programDir_(programDir), iniPath_(iniPath), settings_(settings),
      launcher_(std::move(launcher)) {
    if (QFileInfo(iniPath_).isFile()) {
        CIniFile(iniPath_).ReadString(QString::fromUtf16(kAddinIniSection),
                                      QString::fromUtf16(kAddinIniLabelKey), labelPath_);
    }
}

QString AddinCommands::DesignerPath() const {
    return programDir_ + QStringLiteral("/QVRStandard");
}

bool AddinCommands::Run(const QString& command, AddinSheet& sheet) {
    if (command == QLatin1String("PrintLine"))
        PrintLine(sheet);
    else if (command == QLatin1String("PrintPage"))
        PrintPage(sheet);
    else if (command == QLatin1String("PrintSelect"))
        PrintSelect(sheet);
    else if (command == QLatin1String("PrintConfig"))
        PrintConfig(sheet);
    else if (command == QLatin1String("DesignLabel"))
        DesignLabel();
    else
        return false;
    return true;
}

void AddinCommands::PrintLine(AddinSheet& sheet) {
    Print(sheet, Rows::Line);
}

void AddinCommands::PrintPage(AddinSheet& sheet) {
    Print(sheet, Rows::Page);
}

void AddinCommands::PrintSelect(AddinSheet& sheet) {
    Print(sheet, Rows::Selection);
}

void AddinCommands::Print(AddinSheet& sheet, Rows which) {
    AddinPrompt& prompt = GetAddinPrompt();
    // Accepting the prompt opens the print settings at once; the print itself is not retried
    // afterwards.
    if (!IsExistingFile(labelPath_)) {
        if (prompt.Message(QStringLiteral("请先设置标签！")))
            PrintConfig(sheet);
        return;
    }
    if (!sheet.IsWorksheet()) {
        prompt.Message(QStringLiteral("请选择一个Worksheet！"));
        return;
    }
    int activeRow = 0;
    int activeColumn = 0;
    // Only a data row can be printed on its own, because row 1 holds the headings.
    if (which == Rows::Line) {
        if (!sheet.ActiveCell(activeRow, activeColumn)) {
            prompt.Message(QStringLiteral("请选择一行记录！"));
            return;
        }
        if (activeRow == 1) {
            prompt.Message(QStringLiteral("不能打印表头！"));
            return;
        }
    }
    if (!sheet.HasCells()) {
        prompt.Message(QStringLiteral("获取单元格失败！"));
        return;
    }
    const QStringList headings = ReadHeadings(sheet);
    if (headings.isEmpty()) {
        prompt.Message(QStringLiteral("列名不能为空！"));
        return;
    }
    const auto count = static_cast<int>(headings.size());

    std::vector<int> rows;
    switch (which) {
    case Rows::Line:
        if (RowIsEmpty(sheet, activeRow, count)) {
            prompt.Message(QStringLiteral("所选行数据为空！"));
            return;
        }
        rows.push_back(activeRow);
        break;
    case Rows::Page:
        // A page is the block of rows from 2 down to the first empty row. With rows 2 to 5 filled
        // and row 6 empty, rows 2 to 5 are printed even if row 7 has data.
        for (int row = 2; row <= sheet.RowCount() && !RowIsEmpty(sheet, row, count); ++row)
            rows.push_back(row);
        break;
    case Rows::Selection: {
        std::vector<CellArea> areas;
        if (!sheet.SelectionAreas(areas)) {
            prompt.Message(QStringLiteral("获取选中范围失败！"));
            return;
        }
        for (const CellArea& area : areas) {
            // Each selected area is read from its top row to its first empty row, separately from
            // the others, in the order the areas are given.
            for (int row = area.firstRow; row <= area.lastRow && !RowIsEmpty(sheet, row, count);
                 ++row)
                rows.push_back(row);
        }
        break;
    }
    }
    if (rows.empty()) {
        prompt.Message(QStringLiteral("本页无打印数据！"));
        return;
    }
    Send(WriteStyledJson(RowsToPrintData(sheet, headings, rows)));
}

void AddinCommands::Send(const std::string& printData) {
    AddinPrompt& prompt = GetAddinPrompt();
    const QString designer = DesignerPath();
    if (!IsExistingFile(designer)) {
        prompt.Message(QStringLiteral("设计器程序不存在！"));
        return;
    }
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        prompt.Message(QStringLiteral("获取临时文件夹路径失败！"));
        return;
    }
    // Created exclusively with mode 0600; the designer deletes it after reading.
    QTemporaryFile file(folder + QStringLiteral("/ZLFXXXXXX.tmp"));
    // The file must outlive this object, because the designer opens it after this method has
    // returned.
    file.setAutoRemove(false);
    if (!file.open()) {
        prompt.Message(QStringLiteral("获取临时文件名失败！"));
        return;
    }
    const QString dataPath = file.fileName();
    const auto size = static_cast<qint64>(printData.size());
    if (file.write(printData.data(), size) != size || !file.flush()) {
        file.close();
        QFile::remove(dataPath);
        prompt.Message(QStringLiteral("创建打印数据文件失败！"));
        return;
    }
    file.close();
    launcher_(designer, {QStringLiteral("preview"), labelPath_, dataPath});
}

void AddinCommands::PrintConfig(AddinSheet& sheet) {
    PrintSettingResult result;
    // A cancelled dialog changes nothing, not even the label.
    if (!settings_.Run(programDir_, iniPath_, result))
        return;
    labelPath_ = result.chosenLabel;
    if (!result.templateWanted || result.fieldNames.isEmpty())
        return;
    if (!sheet.IsWorksheet() || !sheet.HasCells())
        return;
    // Checked before anything is written: a protected sheet would take the headings only
    // partly, or not at all, and keep its old data below them.
    if (sheet.IsProtected()) {
        GetAddinPrompt().Message(kMsgSheetProtected);
        return;
    }
    // The cleared block starts at A1 whatever the used range's first cell is.
    CellArea used;
    // Example: a used range covering rows 3 to 10 and columns 2 to 4 gives 8 rows and 3 columns. A
    // block that size is cleared from A1 before the new headings fill row 1 from column 1.
    if (sheet.UsedRange(used))
        sheet.ClearArea(
            {1, 1, used.lastRow - used.firstRow + 1, used.lastColumn - used.firstColumn + 1});
    for (int n = 0; n < result.fieldNames.size(); ++n)
        sheet.SetCellText(1, n + 1, result.fieldNames[n]);
}

void AddinCommands::DesignLabel() {
    const QString designer = DesignerPath();
    if (!IsExistingFile(designer)) {
        GetAddinPrompt().Message(QStringLiteral("设计器程序不存在！"));
        return;
    }
    launcher_(designer, {});
}

} // namespace vantrix
