// Reading large workbooks: dense sheets at the value cap, and style sheets with very many
// styles. The workbooks are made by the generators beside this file (python3 with xlwt).
//
// Dense sheets: every iteration reads the sheet in a child process of this program that does
// nothing else, so its maximum resident memory is what reading that sheet costs.
// Styles: the workbook of N styles and N number formats opened in this process; the time for
// twice the styles should be about twice the time.

#include "data/sheets/SheetFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrix;

namespace {

constexpr int kDenseXlsRows = 19999; // and one text cell: 3,999,801 values
constexpr int kDenseXlsxRows = 20000;
constexpr int kDenseColumns = 200;

QTemporaryDir& Scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The workbook a generator makes from its arguments, made once per run.
QString Generated(const char* script, const QStringList& args, const QString& name) {
    const QString path = Scratch().filePath(name);
    if (QFileInfo::exists(path))
        return path;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(QVR_BENCH_DIR "/") + QString::fromUtf8(script)} + args +
                     QStringList{path});
    if (!python.waitForFinished(-1) || python.exitCode() != 0)
        return {};
    return path;
}

QString DenseWorkbook(bool xls) {
    const int rows = xls ? kDenseXlsRows : kDenseXlsxRows;
    return Generated(xls ? "gen_dense_xls.py" : "gen_dense_xlsx.py",
                     {QString::number(rows), QString::number(kDenseColumns)},
                     xls ? QStringLiteral("dense.xls") : QStringLiteral("dense.xlsx"));
}

QString StylesWorkbook(int styles) {
    return Generated("gen_styles_xlsx.py", {QString::number(styles)},
                     QStringLiteral("styles-%1.xlsx").arg(styles));
}

// The child: reads the sheet and exits 0 when it holds `expected` values.
int ReadOnly(const char* path, const char* expected) {
    SheetRows rows;
    QString error;
    if (!ReadSheet(QString::fromLocal8Bit(path), QStringLiteral("S"), rows, error))
        return 2;
    int64_t values = 0;
    for (const SheetRow& row : rows)
        values += int64_t(row.values.size());
    return values == std::atoll(expected) ? 0 : 3;
}

void BM_ReadDenseSheet(benchmark::State& state) {
    const bool xls = state.range(0) == 0;
    const QString path = DenseWorkbook(xls);
    if (path.isEmpty()) {
        state.SkipWithError("the workbook could not be generated");
        return;
    }
    const int64_t values =
        xls ? int64_t(kDenseXlsRows) * kDenseColumns + 1 : int64_t(kDenseXlsxRows) * kDenseColumns;
    const QByteArray file = QFile::encodeName(path);
    const QByteArray count = QByteArray::number(values);
    long maxRss = 0;
    for (auto _ : state) {
        char* argv[] = {const_cast<char*>("bench_sheet_reading"), const_cast<char*>("--read-sheet"),
                        const_cast<char*>(file.constData()), const_cast<char*>(count.constData()),
                        nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("the reading process could not be started");
            return;
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the sheet did not read with all its values");
            return;
        }
        maxRss = std::max(maxRss, usage.ru_maxrss);
    }
    state.counters["max_rss_kb"] = double(maxRss);
    state.counters["values"] = double(values);
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_ReadDenseSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadStyles(benchmark::State& state) {
    const QString path = StylesWorkbook(int(state.range(0)));
    if (path.isEmpty()) {
        state.SkipWithError("the workbook could not be generated");
        return;
    }
    for (auto _ : state) {
        SheetRows rows;
        QString error;
        if (!ReadSheet(path, QStringLiteral("S"), rows, error) || rows.size() != 1) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["file_bytes"] = double(QFileInfo(path).size());
}
BENCHMARK(BM_ReadStyles)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--read-sheet") == 0)
        return ReadOnly(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
