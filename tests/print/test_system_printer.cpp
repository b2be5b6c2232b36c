#include "print/SystemPrinter.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/CupsTestServer.h"

#include <QPainter>
#include <QTemporaryDir>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>

using namespace vantrix;
using testsupport::runProcess;

namespace {

// A page bitmap holding a QR Code drawn by zxing-cpp's writer.
QImage qrPage(const std::string& text, int size) {
    auto writer = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode)
                      .setEncoding(ZXing::CharacterSet::UTF8);
    auto matrix = writer.encode(text, size, size);
    QImage page(size, size, QImage::Format_RGB32);
    page.fill(Qt::white);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            if (matrix.get(x, y))
                page.setPixel(x, y, qRgb(0, 0, 0));
    return page;
}

int pdfPages(const QString& pdf) {
    auto r = runProcess("pdfinfo", {pdf});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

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
    EXPECT_FALSE(OpenSystemPrinter("NoSuchPrinter", {100, 100}, 203, device));
    ASSERT_TRUE(OpenSystemPrinter(testsupport::CupsTestServer::kQueue, {400, 400}, 203, device));
    EXPECT_EQ(device.area, QSize(400, 400)) << "a raw queue tells no media: the fallback holds";

    const QImage page = qrPage("QVR-打印-0001", 300);
    SpoolDocument doc(device);
    for (int copy = 0; copy < 3; ++copy) {
        QPainter* painter = doc.StartPage();
        ASSERT_NE(painter, nullptr);
        DrawPageOnDevice(*painter, doc.area(), page, true);
        doc.EndPage();
    }
    ASSERT_TRUE(doc.Submit("Bitmap Printing"));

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
    ASSERT_TRUE(cups.AddQueueWithoutPdfFilter("NoPdf"));

    PrinterDevice device;
    ASSERT_TRUE(OpenSystemPrinter("NoPdf", {400, 400}, 203, device));
    SpoolDocument doc(device);
    QPainter* painter = doc.StartPage();
    ASSERT_NE(painter, nullptr);
    DrawPageOnDevice(*painter, doc.area(), qrPage("QVR-0002", 300), true);
    doc.EndPage();
    EXPECT_FALSE(doc.Submit("Bitmap Printing")) << "the queue cannot print a PDF document";
    EXPECT_EQ(cups.OpenJobs(), QStringList()) << "the refused job is cancelled, not left queued";
}
