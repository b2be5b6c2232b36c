// Reading a 1,000-row query scheme against reading its solution file once (bytes decoded and
// cut into trimmed lines): the scheme's keys must not each go back to the file. Two files: the
// 64 KB file with Count=1000 that once took seconds, and a scheme with all seven keys of its
// 1,000 rows. Every iteration sees a file changed just before, so each read parses anew.

#include "data/SolutionFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>

using namespace vantrix;

namespace {

QByteArray FullScheme() {
    QByteArray text = "[s0]\r\nCount=1000\r\n";
    for (int i = 0; i < 1000; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "PrefixLeft" + n + "=(\r\nFieldName" + n + "=名称\r\nCompareType" + n +
                "=等于\r\nFieldValue" + n + "=value " + n + "\r\nPrefixRight" + n +
                "=)\r\nConnType" + n + "=与\r\nFieldType" + n + "=202\r\n";
    }
    return text;
}

// A solution file in a folder of its own: the 64 KB one, or the full scheme.
class SchemeFile {
public:
    explicit SchemeFile(bool full) {
        if (full) {
            QFile out(path());
            out.open(QIODevice::WriteOnly);
            out.write(FullScheme());
        } else {
            QFile::copy(QStringLiteral(QVR_SCHEME_FILE), path());
            QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    QString path() const { return dir_.filePath(QStringLiteral("scheme.ini")); }
    // A new modification time: the next read cannot take an earlier parse.
    void Touch() const { utimensat(AT_FDCWD, QFile::encodeName(path()).constData(), nullptr, 0); }

private:
    QTemporaryDir dir_;
};

void BM_ReadScheme1000(benchmark::State& state) {
    const SchemeFile file(state.range(0) != 0);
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
BENCHMARK(BM_ReadScheme1000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ReadFileOnce(benchmark::State& state) {
    const SchemeFile file(state.range(0) != 0);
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
BENCHMARK(BM_ReadFileOnce)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
