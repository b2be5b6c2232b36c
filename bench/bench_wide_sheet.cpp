// Reading a wide and sparse sheet against reading the same values in column A: 241 rows, each
// with one value in column XFD, as in the 7.5 KB workbook that once took 270 MB and seconds.
// A sheet holds only its values, so the two should cost about the same. Each benchmark also
// reports the process's maximum resident memory; run.sh runs the wide one in a process of its
// own, so that figure is what reading that sheet costs.

#include "data/sheets/SheetFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace vantrix;

namespace {

constexpr int kRows = 241;

// A workbook in a folder of its own with one value a row in `column`.
class SparseWorkbook {
public:
    explicit SparseWorkbook(int column) {
        std::vector<SheetWriteCell> cells;
        for (int row = 0; row < kRows; ++row)
            cells.push_back({row, column, QStringLiteral("值%1").arg(row + 1)});
        QString error;
        ok_ =
            WriteWorkbook(path(), QStringLiteral("S"), cells, false, error) == SheetWriteResult::Ok;
    }
    bool ok() const { return ok_; }
    QString path() const { return dir_.filePath(QStringLiteral("sparse.xlsx")); }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

void ReadSparse(benchmark::State& state, int column) {
    const SparseWorkbook book(column);
    if (!book.ok()) {
        state.SkipWithError("the workbook could not be written");
        return;
    }
    for (auto _ : state) {
        SheetRows rows;
        QString error;
        if (!ReadSheet(book.path(), QStringLiteral("S"), rows, error) || rows.size() != kRows) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_kb"] = double(usage.ru_maxrss);
    state.counters["file_bytes"] = double(QFileInfo(book.path()).size());
}

void BM_ReadWideSheet(benchmark::State& state) {
    ReadSparse(state, 16383); // column XFD
}
BENCHMARK(BM_ReadWideSheet)->Unit(benchmark::kMillisecond);

void BM_ReadNarrowSheet(benchmark::State& state) {
    ReadSparse(state, 0);
}
BENCHMARK(BM_ReadNarrowSheet)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
