// A full 100 x 150 mm label at 203 dpi, rendered with text, reduced to one bit and written as
// a compressed ZPL graphic and as PCX, against QImage::save to PNG of the same bitmap.
#include "bench/FullLabel.h"
#include "print/RasterOutput.h"

#include <QBuffer>
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace vantrix;

namespace {

RasterBitmap RenderLabel() {
    return benchlabel::RenderFullLabel();
}

const QImage& RenderedLabel() {
    static const QImage image = *RenderLabel();
    return image;
}

const QImage& MonoLabel() {
    static const QImage image =
        *ConvertToMonochrome(std::make_unique<QImage>(RenderedLabel()), true);
    return image;
}

void BM_Render(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RenderLabel());
}

void BM_Monochrome(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ConvertToMonochrome(std::make_unique<QImage>(RenderedLabel()), true));
}

void BM_WriteZpl(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::string out;
        AppendZplGraphic(std::make_unique<QImage>(MonoLabel()), "TEMP.GRF", out);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WritePcx(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<char> out;
        AppendPcxImage(std::make_unique<QImage>(MonoLabel()), out);
        bytes = out.size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FullLabelZpl(benchmark::State& state) {
    for (auto _ : state) {
        std::string out;
        AppendZplGraphic(ConvertToMonochrome(RenderLabel(), true), "TEMP.GRF", out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_FullLabelPcx(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<char> out;
        AppendPcxImage(ConvertToMonochrome(RenderLabel(), false), out);
        benchmark::DoNotOptimize(out.data());
    }
}

void SavePng(benchmark::State& state, const QImage& image) {
    size_t bytes = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        bytes = static_cast<size_t>(png.size());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_PngSaveMono(benchmark::State& state) {
    SavePng(state, MonoLabel());
}
void BM_PngSaveRendered(benchmark::State& state) {
    SavePng(state, RenderedLabel());
}

BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Monochrome)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteZpl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePcx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLabelZpl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLabelPcx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSaveMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSaveRendered)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios against the PNG save of the one-bit bitmap.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        auto time = [this](const char* name) {
            auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        const double png = time("BM_PngSaveMono");
        if (png <= 0)
            return;
        std::printf("\nRatios to QImage::save PNG of the same one-bit label (%.3f ms):\n", png);
        for (const char* name : {"BM_Render", "BM_Monochrome", "BM_WriteZpl", "BM_WritePcx",
                                 "BM_FullLabelZpl", "BM_FullLabelPcx", "BM_PngSaveRendered"})
            if (time(name) > 0)
                std::printf("  %-20s %7.2f x\n", name, time(name) / png);
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
