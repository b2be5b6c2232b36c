// Code 128 and EAN 13 encoding of typical texts: our encoders beside zint, same texts, same
// run. Prints the time ratio ours / zint after the table.
#include "barcode/LinearCodes.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <zint.h>

using namespace vantrix::LinearCodes;

namespace {

const std::vector<std::string> kCode128Texts = {
    "ABC-12345678", "Hello World 2026", "0123456789012345", "SN:7F3A-0042-X", "LOT 20261213 A1",
};
const std::vector<std::string> kEan13Texts = {
    "123456789012", "690123456789", "978020137962", "400638133393", "501234567890",
};

std::vector<std::u16string> Wide(const std::vector<std::string>& texts) {
    std::vector<std::u16string> out;
    for (const std::string& t : texts)
        out.emplace_back(t.begin(), t.end());
    return out;
}

template <class Encoder> void Ours(benchmark::State& state, const std::vector<std::string>& in) {
    const std::vector<std::u16string> texts = Wide(in);
    std::size_t i = 0;
    for (auto _ : state) {
        std::u16string text = texts[i++ % texts.size()];
        std::u16string pattern;
        Encoder encoder;
        encoder.Encode(text, pattern, true);
        benchmark::DoNotOptimize(pattern.data());
    }
}

void Zint(benchmark::State& state, int symbology, const std::vector<std::string>& texts) {
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ % texts.size()];
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(text.data()),
                                       static_cast<int>(text.size()));
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(symbol->width);
        ZBarcode_Delete(symbol);
    }
}

void BM_Code128_Ours(benchmark::State& s) {
    Ours<Code128Encoder>(s, kCode128Texts);
}
void BM_Code128_Zint(benchmark::State& s) {
    Zint(s, BARCODE_CODE128, kCode128Texts);
}
void BM_EAN13_Ours(benchmark::State& s) {
    Ours<EAN13Encoder>(s, kEan13Texts);
}
void BM_EAN13_Zint(benchmark::State& s) {
    Zint(s, BARCODE_EANX, kEan13Texts);
}

BENCHMARK(BM_Code128_Ours);
BENCHMARK(BM_Code128_Zint);
BENCHMARK(BM_EAN13_Ours);
BENCHMARK(BM_EAN13_Zint);

// Keeps the mean time per iteration of every run for the ratio lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* name : {"Code128", "EAN13"}) {
        const std::string ours = std::string("BM_") + name + "_Ours";
        const std::string zint = std::string("BM_") + name + "_Zint";
        if (reporter.times.count(ours) && reporter.times.count(zint) && reporter.times[zint] > 0)
            std::printf("%-8s ours / zint time ratio: %.3f\n", name,
                        reporter.times[ours] / reporter.times[zint]);
    }
    benchmark::Shutdown();
    return 0;
}
