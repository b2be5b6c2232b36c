// Path building and rendering of the front end against zint rendering the same symbol to a
// bitmap in memory. Prints the time ratio of each pair after the run.
#include "barcode/BarcodeFrontEnd.h"

#include <benchmark/benchmark.h>
#include <zint.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace vantrix;

namespace {

const char kCode128Text[] = "QVR-LABEL-0123456789";
const char kQrText[] = "https://example.com/label/0123456789?lot=A17&qty=250";

// Module width 2 dots for both: zint draws 2 pixels per module at scale 1. The bitmap as the
// print path makes it, straight from the bars.
void Ours1D(benchmark::State& state, bool showText) {
    const QString text = QString::fromLatin1(kCode128Text);
    for (auto _ : state) {
        QImage image = RenderBarcodeBitmap("Code 128", text, 2, 100, 1, showText, false, 2.0f,
                                           nullptr, 0xFF000000u, 0xFFFFFFFFu);
        if (image.isNull())
            state.SkipWithError("Code 128 refused");
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A new value for every label of a job: a fixed prefix and a number in letters and digits,
// so that the glyphs move with the value and most of them miss the glyph cache.
std::string CounterText(int n) {
    std::string digits;
    for (unsigned v = unsigned(n) * 7919u; v > 0 || digits.empty(); v /= 36)
        digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[v % 36]);
    return std::string(kCode128Text, 10) + digits;
}

void Ours1DCounter(benchmark::State& state) {
    int counter = 0;
    for (auto _ : state) {
        const QString text = QString::fromStdString(CounterText(++counter));
        QImage image = RenderBarcodeBitmap("Code 128", text, 2, 100, 1, true, false, 2.0f, nullptr,
                                           0xFF000000u, 0xFFFFFFFFu);
        if (image.isNull())
            state.SkipWithError("Code 128 refused");
        benchmark::DoNotOptimize(image.constBits());
    }
}

void Zint(benchmark::State& state, int symbology, const char* text, bool showText,
          bool counter = false) {
    std::string value = text;
    int count = 0;
    for (auto _ : state) {
        if (counter)
            value = CounterText(++count);
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = symbology;
        symbol->scale = 1.0f;
        symbol->show_hrt = showText ? 1 : 0;
        if (symbology == BARCODE_QRCODE)
            symbol->option_1 = 2; // level M
        else
            symbol->height = 50.0f; // 100 pixels
        const int rc = ZBarcode_Encode_and_Buffer(
            symbol, reinterpret_cast<const unsigned char*>(value.data()), int(value.size()), 0);
        if (rc >= ZINT_ERROR)
            state.SkipWithError(symbol->errtxt);
        benchmark::DoNotOptimize(symbol->bitmap);
        ZBarcode_Delete(symbol);
    }
}

void BM_Code128_Ours(benchmark::State& state) {
    Ours1D(state, false);
}
void BM_Code128_Zint(benchmark::State& state) {
    Zint(state, BARCODE_CODE128, kCode128Text, false);
}
void BM_Code128Text_Ours(benchmark::State& state) {
    Ours1D(state, true);
}
void BM_Code128Text_Zint(benchmark::State& state) {
    Zint(state, BARCODE_CODE128, kCode128Text, true);
}

void BM_Code128Counter_Ours(benchmark::State& state) {
    Ours1DCounter(state);
}
void BM_Code128Counter_Zint(benchmark::State& state) {
    Zint(state, BARCODE_CODE128, kCode128Text, true, true);
}

void BM_QrCode_Ours(benchmark::State& state) {
    const QString text = QString::fromLatin1(kQrText);
    for (auto _ : state) {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        QSize size;
        if (!BuildBarcode2DPath(path, size, "QR Code", text, 2, 2, 1, 0, true, -1))
            state.SkipWithError("QR Code refused");
        QImage image = RenderPathToBitmap(path, size, 0, 0xFF000000u, 0xFFFFFFFFu);
        benchmark::DoNotOptimize(image.constBits());
    }
}
void BM_QrCode_Zint(benchmark::State& state) {
    Zint(state, BARCODE_QRCODE, kQrText, false);
}

BENCHMARK(BM_Code128_Ours);
BENCHMARK(BM_Code128_Zint);
BENCHMARK(BM_Code128Text_Ours);
BENCHMARK(BM_Code128Text_Zint);
BENCHMARK(BM_Code128Counter_Ours);
BENCHMARK(BM_Code128Counter_Zint);
BENCHMARK(BM_QrCode_Ours);
BENCHMARK(BM_QrCode_Zint);

// Console output as usual, and the per-iteration times kept for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void PrintRatios() const {
        std::printf("\nours / zint (time per symbol, lower is faster for us):\n");
        for (const char* name : {"Code128", "Code128Text", "Code128Counter", "QrCode"}) {
            const double ours = Time(std::string("BM_") + name + "_Ours");
            const double zint = Time(std::string("BM_") + name + "_Zint");
            if (ours > 0 && zint > 0)
                std::printf("  %-14s %.2f\n", name, ours / zint);
        }
    }

private:
    // The median of repeated runs when there is one, else the single run.
    double Time(const std::string& name) const {
        for (const std::string& key : {name + "_median", name}) {
            const auto it = times_.find(key);
            if (it != times_.end())
                return it->second;
        }
        return 0;
    }

    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // glyph outlines need the font database
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
