// Painting the print list with 100 000 items against 100: only the visible thumbnails are
// drawn, so the time per paint should not grow with the items. Prints the ratio after the run.
#include "jobs/UIBasePrint.h"
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/LabelFile.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>

using namespace vantrix;

namespace {

// A manager without a host window.
class BenchManager : public UIBaseManager {
public:
    int GetDpiX() override { return 96; }
    int GetDpiY() override { return 96; }
    void InvalidateAll() override {}
    void InvalidateRect(const Rect*) override {}
    bool ClientToScreen(QPoint*) override { return true; }
    bool IsAltDown() override { return false; }
    bool IsCtrlDown() override { return false; }
    bool IsShiftDown() override { return false; }
};

QByteArray Label() {
    DPaper paper;
    paper.labelWidth = 6000;
    paper.labelHeight = 4000;
    paper.backgroundColor = 0xFFFFFF;
    ElementMap elements;
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetText(QStringLiteral("名称"));
    text->SetRect(Rect{200, 200, 5000, 800});
    text->dataFieldName = QStringLiteral("name");
    elements[text->GetId()] = std::move(text);
    auto code = std::make_unique<DBarcode>(&paper);
    code->SetProperties(QStringLiteral("X"), QStringLiteral("Code 128"), 2, 1200, 1, 2.0f, false,
                        true, false, false, false, nullptr);
    code->x = 200;
    code->y = 1200;
    code->dataFieldName = QStringLiteral("code");
    elements[code->GetId()] = std::move(code);
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, elements, bytes);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

void BM_PaintList(benchmark::State& state) {
    BenchManager manager;
    UIBasePrint list(&manager);
    const QByteArray label = Label();
    list.LoadLabel(0, label.constData(), static_cast<int>(label.size()));
    std::vector<PrintDataPage> pages(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string number = std::to_string(100000 + i);
        pages[i].data["name"] = Json::Value(std::string("记录 ").append(number));
        pages[i].data["code"] = Json::Value(std::string("C").append(number));
    }
    list.AppendPages(std::move(pages));
    list.SetSize(817, 900);
    list.Layout();
    // The middle of the list.
    list.offset = -(list.contentHeight / 2);
    list.Layout();
    QImage target(817, 900, QImage::Format_RGB32);
    QPainter g(&target);
    const Rect r = list.HostRect();
    for (auto _ : state) {
        list.pictureCache.clear();
        list.Paint(&g, r, r);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintList)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred)
                times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void PrintRatio() const {
        const double small = Time("BM_PaintList/100"), large = Time("BM_PaintList/100000");
        if (small > 0 && large > 0)
            std::printf("\npaint time, 100 000 items / 100 items: %.2f\n", large / small);
    }

private:
    // The median of repeated runs when there is one, else the single run.
    double Time(const std::string& name) const {
        for (const std::string& key : {name + "_median", name})
            if (auto it = times_.find(key); it != times_.end())
                return it->second;
        return 0;
    }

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
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
