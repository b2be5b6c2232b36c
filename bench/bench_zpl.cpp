// A reference label (two texts, a Code 128, a QR Code, a box, a line) printed for 1,000 records
// through the print context to ZPL bytes in memory, against the same label without its texts
// and against rendering the two text graphics alone.
#include "bench/ReferenceLabel.h"
#include "print/RasterOutput.h"
#include "print/ZLFContext.h"
#include "print/ZPLEncoder.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace vantrix;
using benchlabel::kRecords;
using benchlabel::Records;
using benchlabel::ReferenceLabel;

namespace {

// Builds a ZPLEncoder for the given copy count and ignores the name argument, so once installed
// every print job is encoded as ZPL whatever name it is asked for.
std::unique_ptr<BaseEncoder> MakeZpl(const QString&, int copies) {
    return std::make_unique<ZPLEncoder>(copies);
}

// Loads the label once, outside the timed loop, then each iteration encodes every record of
// Records() into one output vector; the two counters are set after the loop from the last
// iteration's totals.
void PrintRecords(benchmark::State& state, bool withTexts, bool unboundTexts = false) {
    ZLFParser::SetEncoderFactory(&MakeZpl);
    const QByteArray label = ReferenceLabel(withTexts, unboundTexts);
    // The context is a single shared instance, so each benchmark reloads it with its own label
    // before timing.
    ZLFContext& context = ZLFContext::Instance();
    // A non-zero result from Load means the label was refused; the run is reported as an error
    // instead of timing an unloaded context.
    if (context.Load(label.constData(), static_cast<int>(label.size())) != 0) {
        state.SkipWithError("label did not load");
        return;
    }
    size_t bytes = 0;
    for (auto _ : state) {
        // Reset on each iteration, so after the loop it holds the bytes of exactly one pass over
        // the records.
        bytes = 0;
        std::vector<char> out;
        for (const std::string& record : Records()) {
            // The same call the digest tool makes, but with its final stamp flag off; each record
            // string is the data for one label.
            context.parser.EncodePrintJob(false, 1, record.c_str(), out, false);
            bytes += out.size();
        }
    }
    // An iteration-invariant rate is the value times the iteration count over the elapsed time:
    // 1,000 records in 40 iterations over 2.5 s gives 16,000 labels/s.
    state.counters["labels/s"] = benchmark::Counter(static_cast<double>(kRecords),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    // The average ZPL size, e.g. 1,850,000 bytes over 1,000 records gives 1,850 bytes per label.
    state.counters["bytes/label"] = static_cast<double>(bytes) / kRecords;
}

void BM_PrintLabels(benchmark::State& state) {
    PrintRecords(state, true);
}

// The same label with texts that are the same on every record.
void BM_PrintLabelsUnboundTexts(benchmark::State& state) {
    PrintRecords(state, true, true);
}

void BM_PrintLabelsWithoutTexts(benchmark::State& state) {
    PrintRecords(state, false);
}

// The two text graphics of every record, rendered and written on their own.
void BM_TextGraphicsOnly(benchmark::State& state) {
    // Both fonts are built once, outside the timed loop, so only rendering and writing are
    // measured.
    const LogFontW big = zlftest::Font(32), small = zlftest::Font(24);
    for (auto _ : state) {
        std::string out;
        for (int i = 0; i < kRecords; ++i) {
            // Cleared for each record so the string never grows across records.
            out.clear();
            QPoint offset;
            // A 320 by 48 box with both alignments 0, only the second flag on, rotation 0 and
            // graphic name TEMP.GRF, the same arguments for both texts.
            TextToZplGraphic(QStringLiteral("Item %1").arg(i), big, 320, 48, 0, 0, false, true,
                             false, false, 0, "TEMP.GRF", out, &offset);
            // The batch changes every 50 records and the shelf letter cycles through 26: record
            // 127 gives "Batch 2, shelf X".
            TextToZplGraphic(
                QStringLiteral("Batch %1, shelf %2").arg(i / 50).arg(QChar('A' + i % 26)), small,
                320, 48, 0, 0, false, true, false, false, 0, "TEMP.GRF", out, &offset);
            // Keeps the compiler from dropping the rendering whose result is otherwise unused.
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// Reported in milliseconds, each benchmark running for at least 2 seconds.
BENCHMARK(BM_PrintLabels)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrintLabelsUnboundTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PrintLabelsWithoutTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TextGraphicsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A console reporter that also keeps each benchmark's time per iteration by name, so ratios can be
// printed once all runs are over.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        // Only plain iteration runs are kept, not aggregates; the name is cut at its first '/', so
        // "BM_PrintLabels/min_time:2.000" is stored as "BM_PrintLabels".
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] =
                    run.GetAdjustedRealTime();
        // The normal console output is still printed.
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        // A benchmark that did not run, for example one excluded by a filter, counts as 0.
        auto time = [this](const char* name) {
            auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        const double full = time("BM_PrintLabels");
        // Without the full label there is nothing to divide by, so no ratios are printed.
        if (full <= 0)
            return;
        // A full time of 250 ms prints 4,000 labels per second (1,000 x 1,000 / 250).
        std::printf("\n%d labels to ZPL in %.1f ms: %.0f labels per second\n", kRecords, full,
                    kRecords * 1000.0 / full);
        std::printf("  without the two texts:        %5.2f x the full label\n",
                    time("BM_PrintLabelsWithoutTexts") / full);
        std::printf("  text graphics alone:          %5.2f x the full label\n",
                    time("BM_TextGraphicsOnly") / full);
        // With full at 250 ms and no texts at 150 ms this prints 40 %.
        std::printf("  share of time in text graphics: %.0f %% (full minus without texts)\n",
                    100.0 * (full - time("BM_PrintLabelsWithoutTexts")) / full);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    // A platform the user has set is kept; otherwise the offscreen one lets fonts and painting
    // work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text rendering needs a QGuiApplication, and it has to exist before any benchmark runs.
    QGuiApplication app(argc, argv);
    // Removes the benchmark's own flags from the command line.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Runs after every benchmark has finished, so all the times are known.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
