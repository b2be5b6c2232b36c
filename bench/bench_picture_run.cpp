// A run of 100 labels of a 100 x 150 mm label holding one 80 x 80 mm picture, printed to ZPL
// and rendered as pages: the picture 8000 x 8000 pixels against the same drawing at
// 1000 x 1000. Each run loads the label afresh, as a print job does. The 100 labels that follow
// a first one are timed on their own too: what a run costs beyond decoding its picture.
#include "print/ZLFParser.h"
#include "print/ZPLEncoder.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>

using namespace vantrix;

namespace {

constexpr int kLabels = 100;

// A logo: rings, bars and a word on white, drawn for a square of `side` pixels. Made once per
// side.
const QByteArray& LogoPng(int side) {
    static std::map<int, QByteArray> made;
    QByteArray& png = made[side];
    if (png.isEmpty()) {
        QImage image(side, side, QImage::Format_RGB888);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(side / 1000.0, side / 1000.0);
        painter.setPen(QPen(QColor(20, 40, 120), 40));
        painter.setBrush(QColor(240, 180, 30));
        painter.drawEllipse(QRectF(100, 100, 800, 800));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(200, 30, 30));
        for (int i = 0; i < 5; ++i)
            painter.drawRect(QRectF(250 + i * 100, 300 + i * 40, 60, 400 - i * 80));
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(120);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(100, 760, 800, 160), Qt::AlignCenter, QStringLiteral("VANTRIX"));
        painter.end();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return png;
}

QByteArray PictureLabel(int side) {
    zlftest::Builder b;
    b.paper.width = 10000;
    b.paper.height = 15000;
    zlftest::Image picture;
    picture.x = 1000;
    picture.y = 1000;
    picture.w = 8000;
    picture.h = 8000;
    picture.picture = LogoPng(side);
    b.Add(picture);
    return b.Build();
}

std::unique_ptr<BaseEncoder> MakeZpl(const QString&, int copies) {
    return std::make_unique<ZPLEncoder>(copies);
}

void PrintLabel(ZLFParser& parser, bool page) {
    if (page) {
        QImage rendered;
        parser.RenderPage(true, nullptr, false, false, rendered);
        benchmark::DoNotOptimize(rendered.constBits());
    } else {
        std::vector<char> out;
        parser.EncodePrintJob(true, 1, nullptr, out, false);
        benchmark::DoNotOptimize(out.data());
    }
}

// A whole run (state.range(1) 0): the label loaded, then 100 labels. Or (1) the 100 labels
// after a first one, which is printed with the timer paused.
void PictureRun(benchmark::State& state, bool page) {
    ZLFParser::SetEncoderFactory(&MakeZpl);
    const QByteArray label = PictureLabel(static_cast<int>(state.range(0)));
    const bool afterFirst = state.range(1) != 0;
    ZLFParser parser;
    for (auto _ : state) {
        if (afterFirst)
            state.PauseTiming();
        // Loading a label drops what the previous run kept.
        if (parser.Parse(label.constData(), static_cast<int>(label.size())) != 0) {
            state.SkipWithError("label did not load");
            return;
        }
        if (afterFirst) {
            PrintLabel(parser, page);
            state.ResumeTiming();
        }
        for (int i = 0; i < kLabels; ++i)
            PrintLabel(parser, page);
    }
}

void BM_PictureRunZpl(benchmark::State& state) {
    PictureRun(state, false);
}
void BM_PictureRunPage(benchmark::State& state) {
    PictureRun(state, true);
}

// Two runs a measurement: a run with the large picture takes about a second, and the labels
// after a first one are timed after a paused second.
BENCHMARK(BM_PictureRunZpl)
    ->ArgsProduct({{8000, 1000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureRunPage)
    ->ArgsProduct({{8000, 1000}, {0, 1}})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                const std::string name = run.benchmark_name();
                times_[name.substr(0, name.find("/iterations:"))] = run.GetAdjustedRealTime();
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        auto time = [this](const std::string& name) {
            auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        for (const char* run : {"BM_PictureRunZpl", "BM_PictureRunPage"}) {
            const double large = time(std::string(run) + "/8000/0");
            const double small = time(std::string(run) + "/1000/0");
            const double largeAfter = time(std::string(run) + "/8000/1");
            const double smallAfter = time(std::string(run) + "/1000/1");
            if (large > 0 && small > 0 && largeAfter > 0 && smallAfter > 0)
                std::printf("%s %d labels: 8000 px %.0f ms, 1000 px %.0f ms, ratio %.2f; after "
                            "the first label %.0f and %.0f ms, ratio %.2f\n",
                            run, kLabels, large, small, large / small, largeAfter, smallAfter,
                            largeAfter / smallAfter);
        }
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
