// QR Code encoding of a 100-byte URL at level M with automatic mask: our encoder beside zint
// and zxing-cpp's writer.
#include "barcode/QrEncoder.h"

#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

const std::string kUrl = "https://labels.example.com/print/job?id=20240517-0042&sku=QVR-7781"
                         "&lot=B12&qty=250&site=shanghai-035";

void BM_QrEncoder(benchmark::State& state) {
    for (auto _ : state) {
        vantrix::QrEncoder qr;
        const int ok = qr.EncodeData(1, 0, true, -1, kUrl.c_str(), 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(qr.modules.data());
    }
}

void BM_Zint(benchmark::State& state) {
    for (auto _ : state) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = BARCODE_QRCODE;
        symbol->input_mode = DATA_MODE;
        symbol->option_1 = 2; // M
        const int result =
            ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(kUrl.data()),
                            static_cast<int>(kUrl.size()));
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(symbol->encoded_data);
        ZBarcode_Delete(symbol);
    }
}

void BM_ZxingWriter(benchmark::State& state) {
    for (auto _ : state) {
        const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                                            .setEccLevel(4) // M
                                            .setMargin(0)
                                            .encode(kUrl, 0, 0);
        benchmark::DoNotOptimize(matrix.width());
    }
}

BENCHMARK(BM_QrEncoder);
BENCHMARK(BM_Zint);
BENCHMARK(BM_ZxingWriter);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto& t = reporter.times;
    if (t.count("BM_QrEncoder") && t.at("BM_QrEncoder") > 0) {
        const double ours = t.at("BM_QrEncoder");
        if (t.count("BM_Zint"))
            std::printf("zint / QrEncoder time ratio: %.2f\n", t.at("BM_Zint") / ours);
        if (t.count("BM_ZxingWriter"))
            std::printf("zxing-cpp writer / QrEncoder time ratio: %.2f\n",
                        t.at("BM_ZxingWriter") / ours);
    }
    benchmark::Shutdown();
    return 0;
}
