// Journey: the label printed from the designer through a queue of the system spooler (a
// cupsd of the test's own); every PDF page's barcodes carry the row typed in.
#include "JourneySupport.h"
#include "tests/print/CupsTestServer.h"

#include <gtest/gtest.h>

using namespace vantrix;
using namespace journey;

namespace {

// The PDF documents of a spool file that several jobs were appended to.
QList<QByteArray> SplitPdfs(const QByteArray& spooled) {
    QList<QByteArray> documents;
    qsizetype at = spooled.indexOf("%PDF-");
    while (at >= 0) {
        const qsizetype next = spooled.indexOf("%PDF-", at + 5);
        documents << spooled.mid(at, next < 0 ? -1 : next - at);
        at = next;
    }
    return documents;
}

TEST(Journey, RowsThroughTheSystemSpoolerAsPdfPages) {
    ASSERT_TRUE(testsupport::haveProgram("pdftoppm"));
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";

    Designer designer;
    SetPort(testsupport::CupsTestServer::kQueue, "LOCAL");
    ASSERT_NE(designer.frame, nullptr);
    ASSERT_TRUE(OpenPrintJourneyLabel(designer));

    const std::vector<std::vector<QString>> rows{
        {QStringLiteral("苹果 A-1"), QStringLiteral("NO-0001")},
        {QStringLiteral("香蕉 B-2"), QStringLiteral("NO-0002")},
    };
    PrintRun run;
    PrintManualRows(designer, rows, 0, run);
    EXPECT_EQ(run.status, "打印完成！总计：2 成功：2 失败：0");
    EXPECT_EQ(run.failed, QStringList());

    const QList<QByteArray> documents = SplitPdfs(cups.waitForJobs(2));
    ASSERT_EQ(documents.size(), 2);
    QTemporaryDir dir;
    for (int i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(i);
        const QString pdf = dir.filePath(QStringLiteral("job%1.pdf").arg(i));
        shelltest::WriteBytes(pdf, documents[i]);
        const QString stem = dir.filePath(QStringLiteral("job%1").arg(i));
        const auto r =
            testsupport::runProcess("pdftoppm", {"-r", "203", "-singlefile", "-png", pdf, stem});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QImage page(stem + ".png");
        ASSERT_FALSE(page.isNull());
        EXPECT_EQ(testsupport::DecodeImage(page, "Code128").text, rows[size_t(i)][1].toStdString());
        EXPECT_EQ(testsupport::DecodeImage(page, "QRCode").text, rows[size_t(i)][0].toStdString());
    }
}

} // namespace
