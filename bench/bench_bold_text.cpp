// Bold against regular for 40 characters in 宋体 (a family without a bold style, so bold is
// emboldened), and in Arial (whose bold face leaves the characters to a fallback face without a
// bold, emboldened as well): word art and a plain text, painted on the canvas while dragged (the
// element moved a little on every paint) and printed to ZPL label after label.
#include "model/DLabel.h"
#include "model/DWordArt.h"
#include "model/LabelFile.h"
#include "model/TextLayout.h"
#include "print/ZLFParser.h"
#include "print/ZPLEncoder.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

using namespace vantrix;

namespace {

const QString& Characters() {
    static const QString text = QStringLiteral(
        "标签设计打印条码文字图片表格艺术字宋体粗体拖动画布速度测试中文字符共四十个汉字啊");
    return text;
}

constexpr float kZoom = 0.1f; // canvas pixels per 1/100 mm

// Argument 0 regular, 1 bold, in 宋体; 2 regular, 3 bold, in Arial.
std::unique_ptr<DElement> MakeElement(DPaper& paper, bool wordArt, int64_t variant) {
    const bool bold = variant % 2 != 0;
    const char16_t* face = variant >= 2 ? u"Arial" : u"宋体";
    if (wordArt) {
        auto art = std::make_unique<DWordArt>(&paper);
        art->x = 200;
        art->y = 200;
        art->width = 9000;
        art->height = 1200;
        art->font.lfHeight = 600;
        art->font.lfWeight = bold ? 700 : 400;
        art->font.setFaceName(face);
        art->text = Characters();
        return art;
    }
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->x = 200;
    text->y = 200;
    text->font.lfHeight = 400;
    text->font.lfWeight = bold ? 700 : 400;
    text->font.setFaceName(face);
    text->text = Characters();
    text->Relayout(true);
    return text;
}

// Canvas paints of the element, moved by a few pixels on each paint as a drag does.
void Drag(benchmark::State& state, bool wordArt) {
    DPaper paper;
    paper.labelWidth = 10000;
    paper.labelHeight = 2000;
    const std::unique_ptr<DElement> element = MakeElement(paper, wordArt, state.range(0));
    QImage image(1000, 200, QImage::Format_RGB32);
    const int32_t x0 = element->x;
    int step = 0;
    auto paint = [&] {
        element->x = x0 + 30 * (step++ % 8);
        image.fill(Qt::white);
        QPainter g(&image);
        g.setRenderHint(QPainter::Antialiasing);
        element->Draw(g, true, kZoom);
    };
    paint(); // the first paint, when the drag starts, fills whatever is kept
    for (auto _ : state) {
        paint();
        benchmark::DoNotOptimize(image.constBits());
    }
}

std::unique_ptr<BaseEncoder> MakeZpl(const QString&, int copies) {
    return std::make_unique<ZPLEncoder>(copies);
}

// Labels printed to ZPL one after another, the element the same on each.
void Print(benchmark::State& state, bool wordArt) {
    DPaper paper;
    paper.labelWidth = 10000;
    paper.labelHeight = 2000;
    paper.dpi = 203;
    paper.printerLanguage = QStringLiteral("ZPLII");
    std::unique_ptr<DElement> element = MakeElement(paper, wordArt, state.range(0));
    ElementMap elements;
    elements[element->GetId()] = std::move(element);
    std::vector<char> bytes;
    ZLFParser parser;
    const EncoderFactory previous = ZLFParser::SetEncoderFactory(&MakeZpl);
    if (EncodeZLFLabel(&paper, elements, bytes) != 1 ||
        parser.Parse(bytes.data(), static_cast<int>(bytes.size())) != 0) {
        state.SkipWithError("label refused");
        ZLFParser::SetEncoderFactory(previous);
        return;
    }
    size_t size = 0;
    std::vector<char> first; // the first label of the run fills whatever is kept
    parser.EncodePrintJob(true, 1, nullptr, first, false);
    for (auto _ : state) {
        std::vector<char> out;
        if (parser.EncodePrintJob(true, 1, nullptr, out, false) != 0)
            state.SkipWithError(parser.lastError.toStdString().c_str());
        size = out.size();
    }
    state.counters["bytes/label"] = static_cast<double>(size);
    ZLFParser::SetEncoderFactory(previous);
}

void BM_WordArtDrag(benchmark::State& state) {
    Drag(state, true);
}
void BM_WordArtPrint(benchmark::State& state) {
    Print(state, true);
}
void BM_TextDrag(benchmark::State& state) {
    Drag(state, false);
}
void BM_TextPrint(benchmark::State& state) {
    Print(state, false);
}

// The outline of an underlined word art text of "ab", `count` tabs (or spaces) and "cd": a tab
// takes no room, so the time should grow with the count as it does for spaces.
void Separated(benchmark::State& state, QChar separator) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    font.setUnderline(true);
    const QString text = QStringLiteral("ab") +
                         QString(static_cast<qsizetype>(state.range(0)), separator) +
                         QStringLiteral("cd");
    static double x = 0; // another origin each time: the same text at the same place is kept
    for (auto _ : state) {
        x += 1.0 / 64;
        benchmark::DoNotOptimize(TextOutline(font, text, QPointF(x, 50), 0).elementCount());
    }
}
void BM_WordArtTabs(benchmark::State& state) {
    Separated(state, u'\t');
}
void BM_WordArtSpaces(benchmark::State& state) {
    Separated(state, u' ');
}

// Argument 0 regular, 1 bold, in 宋体; 2 regular, 3 bold, in Arial.
BENCHMARK(BM_WordArtDrag)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordArtPrint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextDrag)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextPrint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Argument: tabs or spaces.
BENCHMARK(BM_WordArtTabs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WordArtSpaces)->Arg(10000)->Unit(benchmark::kMillisecond);

// Prints the usual table, then bold against regular for each benchmark.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One run stands for itself; of repetitions, the median.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Iteration)
                times_.emplace(run.run_name.str(), run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                times_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        std::printf("\nbold / regular (goal at most 2):   宋体   Arial\n");
        for (const char* name :
             {"BM_WordArtDrag", "BM_WordArtPrint", "BM_TextDrag", "BM_TextPrint"}) {
            std::printf("  %-16s", name);
            for (int face = 0; face < 2; ++face) {
                auto regular = times_.find(std::string(name) + "/" + std::to_string(2 * face));
                auto bold = times_.find(std::string(name) + "/" + std::to_string(2 * face + 1));
                if (regular != times_.end() && bold != times_.end() && regular->second > 0)
                    std::printf(" %7.2f", bold->second / regular->second);
            }
            std::printf("\n");
        }
        const auto time = [this](const char* name) {
            const auto it = times_.find(name);
            return it == times_.end() ? 0.0 : it->second;
        };
        const double tabs = time("BM_WordArtTabs/10000"), fewer = time("BM_WordArtTabs/1000"),
                     spaces = time("BM_WordArtSpaces/10000");
        if (tabs > 0 && fewer > 0 && spaces > 0)
            std::printf("\nword art, 10000 tabs / 1000 tabs (in proportion: about 10): %.2f\n"
                        "word art, 10000 tabs / 10000 spaces: %.2f\n",
                        tabs / fewer, tabs / spaces);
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
