// PDF417 encoding of a 200-byte mixed text: our encoder beside zint and zxing-cpp's writer.
#include "barcode/Pdf417.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

std::string MixedText() {
    std::string text;
    for (int i = 0; text.size() < 200; ++i)
        text += "Item " + std::to_string(1000 + i * 37) + ": Qty=12, Lot A-7b; " +
                "ship to Rm 5 (east). ";
    text.resize(200);
    return text;
}

const std::string kText = MixedText();

void BM_Pdf417_Ours(benchmark::State& state) {
    for (auto _ : state) {
        vantrix::Pdf417Params p{};
        p.text = kText.data();
        p.textLength = static_cast<int>(kText.size());
        p.options = vantrix::kPdf417InvertBitmap;
        p.aspectRatio = 0.5f;
        p.rowHeight = 3.0f;
        vantrix::PaintPdf417(p);
        if (p.errorCode != vantrix::kPdf417Ok)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(p.bitmap.data());
    }
}

void BM_Pdf417_Zint(benchmark::State& state) {
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_PDF417;
        const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(kText.data()),
                                       static_cast<int>(kText.size()));
        if (rc >= ZINT_ERROR)
            state.SkipWithError("zint failed");
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
    }
}

void BM_Pdf417_ZxingWriter(benchmark::State& state) {
    const ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::PDF417);
    for (auto _ : state) {
        ZXing::BitMatrix matrix = writer.encode(kText, 0, 0);
        if (matrix.width() == 0)
            state.SkipWithError("zxing failed");
        benchmark::DoNotOptimize(matrix);
    }
}

BENCHMARK(BM_Pdf417_Ours);
BENCHMARK(BM_Pdf417_Zint);
BENCHMARK(BM_Pdf417_ZxingWriter);

// Console output plus the ratio of each comparison to our encoder.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        const auto ours = times_.find("BM_Pdf417_Ours");
        if (ours == times_.end() || ours->second <= 0)
            return;
        for (const auto& [name, time] : times_)
            std::printf("ratio %s / BM_Pdf417_Ours = %.2f\n", name.c_str(), time / ours->second);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
