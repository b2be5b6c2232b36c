// Reading a 1,000-row query scheme from a 64 KB solution file against reading that file once
// (bytes decoded and cut into trimmed lines): the scheme's 7,000 keys must not each go back to
// the file. Every iteration sees a file changed just before, so each read parses anew.

#include "data/SolutionFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/stat.h>

using namespace vantrix;

namespace {

// The 64 KB scheme file with Count=1000 in a folder of its own.
class SchemeFile {
public:
    SchemeFile() {
        QFile::copy(QStringLiteral(QVR_SCHEME_FILE), path());
        QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QString path() const { return dir_.filePath(QStringLiteral("scheme.ini")); }
    // A new modification time: the next read cannot take an earlier parse.
    void Touch() const { utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), nullptr, 0); }

private:
    QTemporaryDir dir_;
};

void BM_ReadScheme1000(benchmark::State& state) {
    const SchemeFile file;
    const SolutionFile solution(file.path());
    size_t rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        rows = solution.ReadScheme(QStringLiteral("s0")).size();
        benchmark::DoNotOptimize(rows);
    }
    if (rows != 1000)
        state.SkipWithError("the scheme did not read 1000 rows");
}
BENCHMARK(BM_ReadScheme1000)->Unit(benchmark::kMicrosecond);

void BM_ReadFileOnce(benchmark::State& state) {
    const SchemeFile file;
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        QFile in(file.path());
        in.open(QIODevice::ReadOnly);
        QString text = QString::fromUtf8(in.readAll());
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        qsizetype keys = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            keys += line.trimmed().contains(QLatin1Char('='));
        benchmark::DoNotOptimize(keys);
    }
}
BENCHMARK(BM_ReadFileOnce)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
