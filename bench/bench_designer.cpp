// The designer's own costs against the print context's on the same work. Prints the ratio of
// each pair after the run:
//   print-loop-10000/context    10 000 rows printed through the quick-print dialog's print loop,
//                               against the print context sending the same page texts; both
//                               to the null device as the LPT port
//   print-loop-own-300/context-paced
//                               300 rows through the shown dialog's print loop with its log,
//                               the time asleep in the pauses taken out, against the print
//                               context sending the same page texts with the same pauses
//   print-log-write             one print log write of a run, in ms per row
//   quick-print-open-100000/100 opening the quick-print dialog (rows loaded, laid out and
//                               painted once) on 100 000 rows against 100 rows
//   canvas-repaint-1000/page-render
//                               one repaint of the canvas holding a label of 1 000 elements,
//                               against the print context's page render of the same label
#include "tests/canvas/CanvasTestSupport.h"

#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/UIBasePrint.h"
#include "model/IniFile.h"
#include "model/LabelFile.h"
#include "print/ZLFContext.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <map>
#include <string>

using namespace vantrix;

namespace {

const QString kNullPort = QStringLiteral("/dev/null");

// Print data of `count` records, each with its own key and code.
std::string Rows(int count) {
    std::string json = "[";
    for (int i = 0; i < count; ++i) {
        char record[96];
        std::snprintf(record, sizeof record, R"(%s{"name":"产品 %06d","code":"C%06d"})",
                      i ? "," : "", i, i);
        json += record;
    }
    return json + "]";
}

// A temporary program folder: the settings file and the print logs.
class ProgramFolder {
public:
    ProgramFolder() {
        qputenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit());
        QDir(dir_.path()).mkpath(QStringLiteral("Files/Logs"));
    }
    ~ProgramFolder() { qunsetenv("QVR_PROGRAM_DIR"); }
    void Set(const QString& section, const QString& key, const QString& value) const {
        CIniFile(GetAppIniPath()).WriteString(section, key, value);
    }

private:
    QTemporaryDir dir_;
};

// The quick-print dialog's own dialogs; none is opened here.
class NoDialogs : public QuickPrintDialogs {
public:
    std::optional<std::string> RunSolution(const QString&) override { return std::nullopt; }
    std::optional<std::string> RunDataSource(const QStringList&) override { return std::nullopt; }
    bool RunRowForm(FieldTexts&) override { return false; }
    bool RunRowList(std::vector<FieldTexts>&) override { return false; }
    std::optional<QString> RunPortSetting(const QString&) override { return std::nullopt; }
};

// The quick-print job: a 40 x 30 mm ZPL II label with an id (so every page is logged), a key
// text bound to "name" and a Code 128 bound to "code" printed as a graphic; `count` rows.
PrintJobRecord Job(int count) {
    DPaper paper;
    paper.labelWidth = 4000;
    paper.labelHeight = 3000;
    paper.backgroundColor = 0xFFFFFF;
    paper.labelId = QStringLiteral("3D2B7C41-5E0A-4F6B-9C1D-8A7E2F304B59");
    paper.printerLanguage = QStringLiteral("ZPLII");
    ElementMap elements;
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetText(QStringLiteral("默认名称"));
    text->SetRect(Rect{100, 100, 3000, 600});
    text->dataFieldName = QStringLiteral("name");
    text->keyword = true;
    elements[text->GetId()] = std::move(text);
    auto code = std::make_unique<DBarcode>(&paper);
    code->SetProperties(QStringLiteral("DESIGNED-1"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                        false, false, false, false, false, nullptr);
    code->x = 200;
    code->y = 900;
    code->printAsGraphic = true;
    code->dataFieldName = QStringLiteral("code");
    elements[code->GetId()] = std::move(code);
    std::vector<char> bytes;
    EncodeZLFLabel(&paper, elements, bytes);
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    job.printData = Rows(count);
    return job;
}

// The page texts the dialog sends for the job's rows.
std::vector<std::string> PageTexts(const PrintJobRecord& job) {
    Json::Value records;
    std::string error;
    std::vector<PrintDataPage> pages;
    if (ParsePrintData(job.printData, records, error))
        GroupPrintRecords(records, 1, 1, pages);
    std::vector<std::string> texts;
    for (const PrintDataPage& page : pages)
        texts.push_back(PageText(page));
    return texts;
}

void BM_PrintLoop(benchmark::State& state) {
    ProgramFolder folder;
    folder.Set("DEFAULT", "PrintPort", kNullPort);
    folder.Set("DEFAULT", "PrintPortType", "LPT");
    folder.Set("DEFAULT", "PrintInterval", "0");
    const int rows = static_cast<int>(state.range(0));
    const PrintJobRecord job = Job(rows);
    NoDialogs dialogs;
    const QString done = QStringLiteral("打印完成！总计：%1 成功：%1 失败：0").arg(rows);
    for (auto _ : state) {
        state.PauseTiming();
        auto dlg = std::make_unique<CQVRPreviewStandard>(const_cast<PrintJobRecord*>(&job), nullptr,
                                                         &dialogs);
        dlg->OnInitDialog();
        state.ResumeTiming();
        dlg->Print();
        state.PauseTiming();
        if (dlg->StatusText() != done)
            state.SkipWithError(dlg->StatusText().toStdString().c_str());
        dlg.reset();
        state.ResumeTiming();
    }
}

void BM_ContextAlone(benchmark::State& state) {
    const PrintJobRecord job = Job(static_cast<int>(state.range(0)));
    const std::vector<std::string> texts = PageTexts(job);
    ZLFContext& context = ZLFContext::Instance();
    for (auto _ : state) {
        if (context.Load(job.labelBytes.constData(), static_cast<int>(job.labelBytes.size())) !=
            0) {
            state.SkipWithError("label refused");
            break;
        }
        for (const std::string& text : texts)
            if (context.PrintToLpt(false, false, text.c_str(), 0, 1, kNullPort) != 0) {
                state.SkipWithError(context.message.toStdString().c_str());
                break;
            }
    }
}

BENCHMARK(BM_PrintLoop)->Arg(10000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ContextAlone)->Arg(10000)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

// The print loop's own cost: the run of the shown dialog with its log, the time asleep in the
// pauses between items taken out (what remains is sending, logging, repainting and the events).
void BM_PrintLoopOwn(benchmark::State& state) {
    ProgramFolder folder;
    folder.Set("DEFAULT", "PrintPort", kNullPort);
    folder.Set("DEFAULT", "PrintPortType", "LPT");
    folder.Set("DEFAULT", "PrintInterval", "0");
    const int rows = static_cast<int>(state.range(0));
    const PrintJobRecord job = Job(rows);
    NoDialogs dialogs;
    const QString done = QStringLiteral("打印完成！总计：%1 成功：%1 失败：0").arg(rows);
    for (auto _ : state) {
        auto dlg = std::make_unique<CQVRPreviewStandard>(const_cast<PrintJobRecord*>(&job), nullptr,
                                                         &dialogs);
        dlg->OnInitDialog();
        dlg->show();
        QCoreApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        const int64_t sleptBefore = dlg->SleptNanoseconds();
        dlg->Print();
        const int64_t own = timer.nsecsElapsed() - (dlg->SleptNanoseconds() - sleptBefore);
        state.SetIterationTime(static_cast<double>(own) / 1e9);
        if (dlg->StatusText() != done)
            state.SkipWithError(dlg->StatusText().toStdString().c_str());
    }
}
BENCHMARK(BM_PrintLoopOwn)
    ->Arg(300)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The print context sending the same page texts with the loop's two 20 ms pauses per label,
// the pauses taken out: a send after a pause finds colder caches than one straight after
// another, so this is the peer of the loop's own cost.
void BM_ContextPaced(benchmark::State& state) {
    const PrintJobRecord job = Job(static_cast<int>(state.range(0)));
    const std::vector<std::string> texts = PageTexts(job);
    ZLFContext& context = ZLFContext::Instance();
    for (auto _ : state) {
        if (context.Load(job.labelBytes.constData(), static_cast<int>(job.labelBytes.size())) !=
            0) {
            state.SkipWithError("label refused");
            break;
        }
        int64_t own = 0;
        for (const std::string& text : texts) {
            QThread::msleep(20);
            QThread::msleep(20);
            QElapsedTimer timer;
            timer.start();
            if (context.PrintToLpt(false, false, text.c_str(), 0, 1, kNullPort) != 0) {
                state.SkipWithError(context.message.toStdString().c_str());
                break;
            }
            own += timer.nsecsElapsed();
        }
        state.SetIterationTime(static_cast<double>(own) / 1e9);
    }
}
BENCHMARK(BM_ContextPaced)
    ->Arg(300)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One run's print log: `rows` rows written one after the other, each its own transaction.
void BM_PrintLogWrite(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const std::vector<std::string> texts = PageTexts(Job(rows));
    for (auto _ : state) {
        state.PauseTiming();
        ProgramFolder folder;
        state.ResumeTiming();
        PrintLogRun log(QStringLiteral("3D2B7C41-5E0A-4F6B-9C1D-8A7E2F304B59"));
        for (int i = 0; i < rows; ++i)
            if (!log.Write("产品 " + std::to_string(i), texts[static_cast<size_t>(i)]))
                state.SkipWithError(log.lastError().toStdString().c_str());
        log.Close();
    }
    state.counters["ms_per_row"] = benchmark::Counter(
        static_cast<double>(rows),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PrintLogWrite)->Arg(1000)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_OpenQuickPrint(benchmark::State& state) {
    ProgramFolder folder;
    const PrintJobRecord job = Job(static_cast<int>(state.range(0)));
    NoDialogs dialogs;
    for (auto _ : state) {
        CQVRPreviewStandard dlg(const_cast<PrintJobRecord*>(&job), nullptr, &dialogs);
        dlg.OnInitDialog();
        dlg.show();
        const QPixmap shot = dlg.Host()->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
        if (dlg.list->ItemCount() != state.range(0))
            state.SkipWithError("rows not loaded");
    }
}
BENCHMARK(BM_OpenQuickPrint)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// The part of opening that must grow with the rows: parsing them and grouping them in pages.
void BM_ParseRows(benchmark::State& state) {
    const PrintJobRecord job = Job(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Json::Value records;
        std::string error;
        std::vector<PrintDataPage> pages;
        if (!ParsePrintData(job.printData, records, error))
            state.SkipWithError(error.c_str());
        GroupPrintRecords(records, 1, 1, pages);
        benchmark::DoNotOptimize(pages.data());
    }
}
BENCHMARK(BM_ParseRows)->Arg(100000)->Unit(benchmark::kMillisecond);

// A 100 x 150 mm label of 1 000 elements in a grid of 10 x 100: texts, boxes, lines, Code 128
// and QR Code symbols in turn, none bound, so that the page render prints what the canvas shows.
void FillLabel(UIBaseCanvas& canvas) {
    DPaper* paper = &canvas.paper;
    for (int i = 0; i < 1000; ++i) {
        const int x = 200 + (i % 10) * 960, y = 200 + (i / 10) * 146;
        std::unique_ptr<DElement> e;
        switch ((i + i / 10) % 5) {
        case 0: {
            auto text = std::make_unique<DLabelSingleline>(paper);
            text->SetText(QStringLiteral("文本 %1").arg(i));
            text->SetRect(Rect{x, y, x + 900, y + 140});
            text->font.lfHeight = 120;
            e = std::move(text);
            break;
        }
        case 1:
            e = std::make_unique<DBox>(paper, QPoint(x, y), QPoint(x + 900, y + 140));
            break;
        case 2:
            e = std::make_unique<DLine>(paper, QPoint(x, y + 70), QPoint(x + 900, y + 70));
            break;
        case 3: {
            auto code = std::make_unique<DBarcode>(paper);
            code->SetProperties(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')),
                                QStringLiteral("Code 128"), 1, 140, 1, 2.0f, false, false, false,
                                false, false, nullptr);
            code->x = x;
            code->y = y;
            e = std::move(code);
            break;
        }
        default: {
            auto code = std::make_unique<DBarcode2D>(paper);
            code->SetProperties(QStringLiteral("Q%1").arg(i), QStringLiteral("QR Code"), 2, 2, 0,
                                -1, 1, true);
            code->x = x;
            code->y = y;
            e = std::move(code);
            break;
        }
        }
        canvas.elements[e->GetId()] = std::move(e);
    }
}

struct ThousandElements {
    canvastest::CanvasFixture canvas{1280, 800, 10000, 15000};
    QByteArray labelBytes;

    ThousandElements() {
        FillLabel(*canvas.canvas);
        std::vector<char> bytes;
        EncodeZLFLabel(&canvas.canvas->paper, canvas.canvas->elements, bytes);
        labelBytes = QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
};

void BM_CanvasRepaint(benchmark::State& state) {
    ThousandElements label;
    label.canvas.Paint(); // the first paint fills whatever the elements keep
    for (auto _ : state) {
        const QImage image = label.canvas.Paint();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PageRender(benchmark::State& state) {
    ThousandElements label;
    ZLFContext& context = ZLFContext::Instance();
    if (context.Load(label.labelBytes.constData(), static_cast<int>(label.labelBytes.size())) !=
            0 ||
        context.parser.elements.size() != 1000) {
        state.SkipWithError("label refused");
        return;
    }
    for (auto _ : state) {
        QImage page;
        if (context.parser.RenderPage(true, nullptr, false, false, page) != 0)
            state.SkipWithError(context.parser.lastError.toStdString().c_str());
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(BM_CanvasRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageRender)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred) {
                // Repetitions fixed in the source show in the name; the pairs go without them.
                std::string name = run.benchmark_name();
                if (const size_t at = name.find("/repeats:"); at != std::string::npos)
                    name.erase(at, name.find_first_of("/_", at + 1) - at);
                times_[name] = run.GetAdjustedRealTime();
                cpu_[name] = run.GetAdjustedCPUTime();
            }
    }

    void PrintRatios() const {
        std::printf("\nour time / their time (wall, median of repetitions):\n");
        for (const auto& [label, ours, theirs] :
             {std::tuple{"print-loop-10000/context", "BM_PrintLoop/10000/iterations:1",
                         "BM_ContextAlone/10000/iterations:1"},
              std::tuple{"print-loop-own-300/context-paced",
                         "BM_PrintLoopOwn/300/iterations:1/manual_time",
                         "BM_ContextPaced/300/iterations:1/manual_time"},
              std::tuple{"quick-print-open-100000/100", "BM_OpenQuickPrint/100000",
                         "BM_OpenQuickPrint/100"},
              std::tuple{"canvas-repaint-1000/page-render", "BM_CanvasRepaint", "BM_PageRender"}}) {
            const double a = Time(times_, ours), b = Time(times_, theirs);
            const double ca = Time(cpu_, ours), cb = Time(cpu_, theirs);
            if (a > 0 && b > 0)
                std::printf("  %-32s %8.2f   (CPU time %.2f)\n", label, a / b,
                            cb > 0 ? ca / cb : 0.0);
        }
    }

private:
    // The median of repeated runs when there is one, else the single run.
    static double Time(const std::map<std::string, double>& times, const std::string& name) {
        for (const std::string& key : {name + "_median", name})
            if (auto it = times.find(key); it != times.end())
                return it->second;
        return 0;
    }

    std::map<std::string, double> times_, cpu_;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
