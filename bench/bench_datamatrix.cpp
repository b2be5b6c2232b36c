// Data Matrix encoding of a 100-byte text at automatic size: ours beside zint and zxing-cpp.
#include "barcode/DataMatrix.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <zint.h>

namespace {

const std::string& Text() {
    static const std::string text = [] {
        std::string t = "Order 4711-0815: 3 x label roll 100x150 mm, ship to Musterstrasse 12, "
                        "80331 Muenchen. Ref AB-2024-XY";
        t.resize(100, '.');
        return t;
    }();
    return text;
}

const unsigned char* Bytes() {
    return reinterpret_cast<const unsigned char*>(Text().data());
}

// The front end's call: one ASCII mode letter per byte.
void BM_Ours_AsciiModes(benchmark::State& state) {
    const std::string modes(Text().size(), 'A');
    for (auto _ : state) {
        int w = 0, h = 0;
        std::optional<std::string> encoding = modes;
        auto grid = vantrix::EncodeDataMatrix(&w, &h, &encoding, static_cast<int>(Text().size()),
                                              Bytes(), nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(grid.data());
    }
}

// The planned modes, as the zint and zxing writers also choose their own.
void BM_Ours_Planned(benchmark::State& state) {
    for (auto _ : state) {
        int w = 0, h = 0;
        std::optional<std::string> encoding;
        auto grid = vantrix::EncodeDataMatrix(&w, &h, &encoding, static_cast<int>(Text().size()),
                                              Bytes(), nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(grid.data());
    }
}

void BM_Zint(benchmark::State& state) {
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_DATAMATRIX;
        symbol->option_3 = DM_SQUARE;
        const int err = ZBarcode_Encode(symbol, Bytes(), static_cast<int>(Text().size()));
        benchmark::DoNotOptimize(err);
        benchmark::DoNotOptimize(symbol->encoded_data[0][0]);
        ZBarcode_Delete(symbol);
    }
}

void BM_ZxingWriter(benchmark::State& state) {
    const ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::DataMatrix);
    for (auto _ : state) {
        ZXing::BitMatrix matrix = writer.encode(Text(), 0, 0);
        benchmark::DoNotOptimize(matrix.width());
    }
}

BENCHMARK(BM_Ours_AsciiModes);
BENCHMARK(BM_Ours_Planned);
BENCHMARK(BM_Zint);
BENCHMARK(BM_ZxingWriter);

// Prints the usual table, then each of ours against each comparison.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (const char* ours : {"BM_Ours_AsciiModes", "BM_Ours_Planned"})
            for (const char* other : {"BM_Zint", "BM_ZxingWriter"}) {
                const auto a = times_.find(ours);
                const auto b = times_.find(other);
                if (a != times_.end() && b != times_.end() && b->second > 0)
                    std::printf("%s / %s = %.2f\n", ours, other, a->second / b->second);
            }
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
