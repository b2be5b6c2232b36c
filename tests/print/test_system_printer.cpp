/*
 * Checks printing through the system spooler against a test cupsd: where a page bitmap lands on a
 * device surface, how pages spooled by SpoolDocument reach a queue as one PDF, and how questions
 * to the spooler end when it is silent, stopped, asking for a password or cancelled. The usual
 * path is OpenSystemPrinter, then StartPage, DrawPageOnDevice and EndPage per page, then Submit.
 * The captured job is checked with pdfinfo, pdftoppm and a QR decoder. The spooler address and
 * limits set by PointSpoolerAt and SetSpoolerLimits carry over to later calls, so the tests that
 * change them set them back. Cancels come from a second thread that sleeps, then calls Cancel on a
 * shared SendCancel.
 */
#include "print/PrinterCatalog.h"
#include "print/SystemPrinter.h"
#include "print/ZLFContext.h"
#include "tests/common/SlowThreadExit.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/CupsTestServer.h"
#include "tests/print/SilentSpooler.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>

using namespace vantrix;
using testsupport::runProcess;

namespace {

// A page bitmap holding a QR Code drawn by zxing-cpp's writer.
QImage qrPage(const std::string& text, int size) {
    // UTF-8 encoding keeps the non-ASCII part of the text intact, so decoding the printed code
    // checks the text end to end.
    auto writer = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::UTF8);
    auto matrix = writer.encode(text, size, size);
    QImage page(size, size, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Only set modules are painted; every other pixel keeps the white fill.
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                page.setPixel(x, y, qRgb(0, 0, 0));
    return page;
}

// Loads a label of one 2D code holding `text` into the print context.
bool LoadCodeLabel(ZLFContext& context, const char* text) {
    // Builds the label bytes for one 2D code, 1500 by 1500 label units, and loads them; a Load
    // result of 0 counts as success.
    zlftest::Builder b;
    zlftest::Code2D code;
    code.w = code.h = 1500;
    code.text = text;
    b.Add(code);
    const QByteArray label = b.Build();
    return context.Load(label.constData(), static_cast<int>(label.size())) == 0;
}

// Reads the page count from pdfinfo's "Pages:" line; mid(6) skips those six characters. Gives -1
// when no such line appears, as when pdfinfo fails.
int pdfPages(const QString& pdf) {
    auto r = runProcess("pdfinfo", {pdf});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

// Worked cases: 800x600 on 4800x6600 scales by min(6, 11) = 6 to 4800x3600, centred at y = (6600 -
// 3600) / 2 = 1500. Without autoAdaptive the page keeps its own size at the origin. 600x800 on
// 1000x1000 scales by 1.25 to 750x1000 at x = 125. 333x100 gives 999x300 at y = 350.
TEST(SystemPrinter, PagePlacement) {
    struct Case {
        QSize page, device;
        bool autoAdaptive;
        QRect expected;
    } cases[] = {
        {{800, 600}, {4800, 6600}, true, QRect(0, 1500, 4800, 3600)},
        {{800, 600}, {4800, 6600}, false, QRect(0, 0, 800, 600)},
        {{600, 800}, {1000, 1000}, true, QRect(125, 0, 750, 1000)},
        {{333, 100},
         {1000, 1000},
         true,
         QRect(0, 350, 999, 300)}, // 333 * (1000 / 333) truncates to 999
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlacePageOnDevice(c.page, c.device, c.autoAdaptive), c.expected);

    // Drawn on an image standing in for the device surface.
    QImage device(480, 660, QImage::Format_RGB32);
    device.fill(Qt::white);
    QImage page(80, 60, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter p(&device);
    DrawPageOnDevice(p, device.size(), page, true);
    p.end();
    EXPECT_EQ(device.pixel(240, 149), qRgb(255, 255, 255));
    EXPECT_EQ(device.pixel(240, 150), qRgb(0, 0, 0));
    EXPECT_EQ(device.pixel(240, 509), qRgb(0, 0, 0));
    EXPECT_EQ(device.pixel(240, 510), qRgb(255, 255, 255));
}

TEST(SystemPrinter, SpoolerPrintsEveryCopy) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";

    PrinterDevice device;
    // An unknown queue answers NotFound, not a failure of the connection.
    EXPECT_EQ(OpenSystemPrinter("NoSuchPrinter", {100, 100}, 203, device), SpoolerAnswer::NotFound);
    ASSERT_EQ(OpenSystemPrinter(testsupport::CupsTestServer::kQueue, {400, 400}, 203, device),
              SpoolerAnswer::Answered);
    // The size passed in stays the printable area when the queue reports no media.
    EXPECT_EQ(device.area, QSize(400, 400)) << "a raw queue tells no media: the fallback holds";

    const QImage page = qrPage("QVR-打印-0001", 300);
    SpoolDocument doc(device);
    // Three copies become three pages of one document with a single Submit, not three jobs.
    for (int copy = 0; copy < 3; ++copy) {
        QPainter* painter = doc.StartPage();
        ASSERT_NE(painter, nullptr);
        DrawPageOnDevice(*painter, doc.area(), page, true);
        doc.EndPage();
    }
    ASSERT_TRUE(doc.Submit("Bitmap Printing"));

    // Gives the bytes of the first job the test server received.
    const QByteArray printed = cups.waitForJobs(1);
    ASSERT_TRUE(printed.startsWith("%PDF")) << "the job reaches the queue as one PDF document";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printed);
    }
    EXPECT_EQ(pdfPages(pdf), 3) << "one document with one page per copy";
    // Only the last page is rasterised, at the 203 dpi the device was opened with; pdftoppm puts
    // the page number in the file name.
    auto r = runProcess("pdftoppm",
                        {"-r", "203", "-f", "3", "-l", "3", "-png", pdf, dir.filePath("page")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage rendered(dir.filePath("page-3.png"));
    ASSERT_FALSE(rendered.isNull());
    auto decoded = testsupport::DecodeImage(rendered, "QRCode");
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.text, "QVR-打印-0001");
}

TEST(SystemPrinter, RefusedDocumentLeavesNoJobQueued) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    // The queue has no filter for PDF, so the document Submit sends is refused.
    ASSERT_TRUE(cups.AddQueueWithoutPdfFilter("NoPdf"));

    PrinterDevice device;
    ASSERT_EQ(OpenSystemPrinter("NoPdf", {400, 400}, 203, device), SpoolerAnswer::Answered);
    SpoolDocument doc(device);
    QPainter* painter = doc.StartPage();
    ASSERT_NE(painter, nullptr);
    DrawPageOnDevice(*painter, doc.area(), qrPage("QVR-0002", 300), true);
    doc.EndPage();
    EXPECT_FALSE(doc.Submit("Bitmap Printing")) << "the queue cannot print a PDF document";
    // The refused job must not stay in the queue.
    EXPECT_EQ(cups.OpenJobs(), QStringList()) << "the refused job is cancelled, not left queued";
}

// Every question to the spooler ends at its own limits when the spooler does not answer, and
// at once when it is cancelled: with limits of a minute, a cancelled question that ends
// says Stopped, which one ended by its limit would not.
TEST(SystemPrinter, SpoolerQuestionsEndAtTheirLimitsOrWhenCancelled) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    // SilentListener accepts and never answers; with true, the connect itself never completes, as
    // the case names say.
    testsupport::SilentListener silent;
    testsupport::SilentListener unreachable(true);
    enum Spooler { kSilent, kConnectHangs, kStopped };
    enum Question { kList, kDefaults, kDeviceMode };
    struct Case {
        const char* name;
        Spooler spooler;
        Question question;
        bool cancel;
        SpoolerAnswer expected;
    } cases[] = {
        {"list, never answered", kSilent, kList, false, SpoolerAnswer::NoAnswer},
        {"defaults, never answered, cancelled", kSilent, kDefaults, true, SpoolerAnswer::Stopped},
        {"list, connect never completes", kConnectHangs, kList, false, SpoolerAnswer::NoAnswer},
        {"device mode, connect never completes, cancelled", kConnectHangs, kDeviceMode, true,
         SpoolerAnswer::Stopped},
        {"defaults, cupsd stopped", kStopped, kDefaults, false, SpoolerAnswer::NoAnswer},
        {"list, cupsd stopped, cancelled", kStopped, kList, true, SpoolerAnswer::Stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::PointSpoolerAt(c.spooler == kSilent         ? silent.server()
                                    : c.spooler == kConnectHangs ? unreachable.server()
                                                                 : cups.socket());
        // SIGSTOP freezes cupsd, so its socket stays open but nothing answers.
        if (c.spooler == kStopped)
            ::kill(static_cast<pid_t>(cups.pid()), SIGSTOP);
        // Cancelled cases get a minute of limits, so only the cancel can end them within the 10
        // second bound below and give Stopped; the others rely on the short limits.
        SetSpoolerLimits(c.cancel ? SpoolerLimits{60000, 60000} : SpoolerLimits{1000, 1500});
        SendCancel cancel;
        std::thread stopper;
        if (c.cancel)
            stopper = std::thread([&cancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                cancel.Cancel();
            });
        QElapsedTimer clock;
        clock.start();
        SpoolerAnswer answer = SpoolerAnswer::Answered;
        QStringList names;
        PrinterDefaults defaults;
        DeviceModeInfo dm;
        switch (c.question) {
        case kList:
            answer = ListInstalledPrinters(names, &cancel);
            break;
        case kDefaults:
            answer = ReadPrinterDefaults(testsupport::CupsTestServer::kQueue, defaults, &cancel);
            break;
        case kDeviceMode:
            answer = ReadPrinterDeviceMode(testsupport::CupsTestServer::kQueue, dm, &cancel);
            break;
        }
        const qint64 waited = clock.elapsed();
        // Joined before the checks, so the thread never outlives the SendCancel it points at.
        if (stopper.joinable())
            stopper.join();
        if (c.spooler == kStopped)
            ::kill(static_cast<pid_t>(cups.pid()), SIGCONT);
        EXPECT_EQ(answer, c.expected);
        EXPECT_LT(waited, 10000);
        // A question that fails leaves the list empty rather than filled in part.
        EXPECT_TRUE(names.isEmpty());
    }
    // With the default limits restored, a final listing shows the server still answers and holds
    // only the test queue.
    SetSpoolerLimits({});
    testsupport::PointSpoolerAt(cups.socket());
    QStringList names;
    EXPECT_EQ(ListInstalledPrinters(names), SpoolerAnswer::Answered);
    EXPECT_EQ(names, QStringList{testsupport::CupsTestServer::kQueue});
}

// A question whose answer has come has ended its thread, libcups' and Qt's clean-up included:
// a program that leaves right after it never has that run while it exits.
TEST(SystemPrinter, AnAnsweredQuestionHasEndedItsThread) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    testsupport::PointSpoolerAt(cups.socket());
    // The question runs on the task's own thread; MarkThisThread lets slowexit::Ended report
    // whether that thread has fully ended.
    const auto task = SpoolerTask::Start([](const SendCancel& cancel) {
        slowexit::MarkThisThread();
        QStringList names;
        return ListInstalledPrinters(names, &cancel);
    });
    std::optional<SpoolerAnswer> answer;
    // Poll(false) gives no value until the answer has come, so this polls at kPollMs.
    while (!(answer = task->Poll(false)))
        std::this_thread::sleep_for(std::chrono::milliseconds(SpoolerTask::kPollMs));
    EXPECT_EQ(*answer, SpoolerAnswer::Answered);
    EXPECT_TRUE(slowexit::Ended()) << "the question's thread still runs";
}

// A page stopped while its printer is looked up never reached the spooler: the context says
// it certainly did not print, and no job is queued once the spooler runs again.
TEST(SystemPrinter, PageStoppedDuringThePrinterLookupIsNotSent) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    // The context is a shared instance, so its cancel pointer is cleared afterwards; otherwise
    // later prints would see a SendCancel that no longer exists.
    ZLFContext& context = ZLFContext::Instance();
    ASSERT_TRUE(LoadCodeLabel(context, "QVR-0003"));
    SendCancel cancel;
    context.cancel = &cancel;
    ::kill(static_cast<pid_t>(cups.pid()), SIGSTOP);
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel.Cancel();
    });
    const int result = context.PrintToLocalPrinter(
        false, true, "", 0, 1, testsupport::CupsTestServer::kQueue, false, false);
    stopper.join();
    ::kill(static_cast<pid_t>(cups.pid()), SIGCONT);
    context.cancel = nullptr;
    EXPECT_EQ(result, -101);
    EXPECT_EQ(context.outcome, SendOutcome::NotSent);
    // OutputBegun false shows that no byte of the document left for the spooler.
    EXPECT_FALSE(cancel.OutputBegun());
    EXPECT_EQ(cups.OpenJobs(), QStringList());
    // A short 500 ms wait for a job confirms that nothing reached the queue after cupsd resumed.
    EXPECT_TRUE(cups.waitForJobs(1, 500).isEmpty());
}

// A spooler that takes the job and its document and never confirms the document: the page
// ends unknown at the call's limit or at a cancel, never printed, whatever libcups last heard.
TEST(SystemPrinter, DocumentNeverConfirmedIsNotPrinted) {
    QProcess spooler;
    spooler.start(QStringLiteral("python3"),
                  {QStringLiteral(QVR_TEST_DATA_DIR "/../spooler_never_confirms.py")});
    // The script prints its port as its first line of output once it listens.
    ASSERT_TRUE(spooler.waitForReadyRead(10000)) << spooler.readAllStandardError().toStdString();
    const QString port = QString::fromLatin1(spooler.readLine().trimmed());
    testsupport::PointSpoolerAt(QStringLiteral("127.0.0.1:") + port);
    // The device is filled in by hand, not opened with OpenSystemPrinter.
    PrinterDevice device;
    device.name = QStringLiteral("Fake");
    device.area = QSize(200, 200);
    device.dpi = 203;
    // One pass ends at the short limits, the other at a cancel 500 ms in under minute-long limits.
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "at the call's limit");
        SetSpoolerLimits(cancelled ? SpoolerLimits{60000, 60000} : SpoolerLimits{1000, 1500});
        SpoolDocument doc(device);
        QPainter* painter = doc.StartPage();
        ASSERT_NE(painter, nullptr);
        DrawPageOnDevice(*painter, doc.area(), qrPage("QVR-0004", 150), true);
        doc.EndPage();
        SendCancel cancel;
        std::thread stopper;
        if (cancelled)
            stopper = std::thread([&cancel] {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                cancel.Cancel();
            });
        QElapsedTimer clock;
        clock.start();
        // Starts as Printed, so the check below shows that Submit wrote Unknown.
        SendOutcome outcome = SendOutcome::Printed;
        EXPECT_FALSE(doc.Submit(QStringLiteral("Bitmap Printing"), &cancel, &outcome));
        const qint64 waited = clock.elapsed();
        if (stopper.joinable())
            stopper.join();
        EXPECT_EQ(outcome, SendOutcome::Unknown) << "the document went out unconfirmed";
        // Unlike a page stopped during the lookup, this document did go out, which is why the
        // outcome is Unknown and not NotSent.
        EXPECT_TRUE(cancel.OutputBegun());
        EXPECT_LT(waited, 10000);
    }
    SetSpoolerLimits({});
    // Stops the script so it does not outlive the test process.
    spooler.kill();
    spooler.waitForFinished();
}

// A queue whose jobs need a user name and password (and a list of printers that needs them).
// On the loopback port the spooler asks for one: nothing is asked of anyone, the page fails at
// once saying why, and no job is left. On the socket the spooler knows the user from the peer
// credentials and the page prints.
TEST(SystemPrinter, QueueThatAsksForAPassword) {
    testsupport::CupsTestServer cups(true);
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    ASSERT_TRUE(cups.AddPasswordQueue("QVRJobsPassword", false));
    // The second argument, true here, makes listing printers also need a password: on the loopback
    // port the listing below is refused.
    ASSERT_TRUE(cups.AddPasswordQueue("QVRAllPassword", true));
    ZLFContext& context = ZLFContext::Instance();
    ASSERT_TRUE(LoadCodeLabel(context, "QVR-0005"));
    // Far above what a refusal takes.
    SetSpoolerLimits({60000, 60000});
    const QString wanted = QStringLiteral("打印失败：打印机要求用户名和密码！");
    struct Case {
        const char* queue;
        bool loopback;
        SpoolerAnswer defaults;
        int result;
        QString message;
    } cases[] = {
        {"QVRJobsPassword", true, SpoolerAnswer::Answered, -102, wanted},
        {"QVRAllPassword", true, SpoolerAnswer::Refused, -101, wanted},
        {"QVRJobsPassword", false, SpoolerAnswer::Answered, 0, "打印成功！"},
        {"QVRAllPassword", false, SpoolerAnswer::Answered, 0, "打印成功！"},
    };
    // On the socket the list holds three names: the server's test queue and the two password
    // queues.
    for (const bool loopback : {true, false}) {
        testsupport::PointSpoolerAt(loopback ? cups.loopback() : cups.socket());
        QStringList names;
        EXPECT_EQ(ListInstalledPrinters(names),
                  loopback ? SpoolerAnswer::Refused : SpoolerAnswer::Answered);
        EXPECT_EQ(names.size(), loopback ? 0 : 3);
    }
    int printed = 0;
    // printed counts successful pages so far; waitForJobs waits for that many jobs and expects one
    // "%PDF" header per job.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.queue) +
                     (c.loopback ? " on the loopback port" : " on the socket"));
        testsupport::PointSpoolerAt(c.loopback ? cups.loopback() : cups.socket());
        PrinterDefaults defaults;
        EXPECT_EQ(ReadPrinterDefaults(c.queue, defaults), c.defaults);
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(context.PrintToLocalPrinter(false, true, "", 0, 1, c.queue, false, false),
                  c.result);
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_EQ(context.message, c.message);
        // Only a page with result 0 reports Printed; every failure here is certain not to have
        // been sent.
        EXPECT_EQ(context.outcome, c.result == 0 ? SendOutcome::Printed : SendOutcome::NotSent);
        if (c.result == 0) {
            ++printed;
            EXPECT_EQ(cups.waitForJobs(printed).count("%PDF"), printed);
        } else {
            EXPECT_EQ(cups.OpenJobs(), QStringList());
        }
    }
    // Later tests expect the default limits and the socket address.
    SetSpoolerLimits({});
    testsupport::PointSpoolerAt(cups.socket());
}
