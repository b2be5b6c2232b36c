#include "print/ZLFContext.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/CupsTestServer.h"
#include "tests/print/ZlfTestBuilder.h"

#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;
using testsupport::runProcess;

namespace {

// Two labels side by side, each with a QR Code bound to "code" (designed "DESIGNED") and an
// unbound one ("FIXED").
QByteArray twoColumnLabel() {
    zlftest::Builder b;
    b.paper.columns = 2;
    b.paper.columnGap = 200;
    b.paper.width = 4000;
    b.paper.height = 2000;
    b.paper.left = 100;
    b.paper.top = 100;
    zlftest::Code2D bound;
    bound.x = 200;
    bound.y = 200;
    bound.w = bound.h = 1500;
    bound.dataKey = "code";
    bound.text = "DESIGNED";
    b.Add(bound);
    zlftest::Code2D fixed = bound;
    fixed.x = 2200;
    fixed.dataKey.clear();
    fixed.text = "FIXED";
    b.Add(fixed);
    return b.Build();
}

ZLFContext& loaded(const QByteArray& label) {
    ZLFContext& context = ZLFContext::Instance();
    EXPECT_EQ(context.Load(label.constData(), static_cast<int>(label.size())), 0);
    return context;
}

// Decodes the QR Code found in a part of the page.
std::string decodeAt(const QImage& page, const QRect& area) {
    return testsupport::DecodeImage(page.copy(area), "QRCode").text;
}

int pdfPages(const QString& pdf) {
    auto r = runProcess("pdfinfo", {pdf});
    for (const QByteArray& line : r.out.split('\n'))
        if (line.startsWith("Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

} // namespace

TEST(RenderPage, EveryPlaceIsDrawnAndBound) {
    ZLFContext& context = loaded(twoColumnLabel());
    const KPaper& paper = context.parser.paper;
    const QRect left(paper.leftMargin, paper.topMargin, paper.labelWidth, paper.labelHeight);
    const QRect right = left.translated(paper.labelWidth + paper.columnGap, 0);
    const QRect leftCode(left.x(), left.y(), left.width() / 2, left.height());
    const QRect rightCode(right.x(), right.y(), right.width() / 2, right.height());

    struct Case {
        const char* json;
        bool defaults;
        const char* first;
        const char* second;
    } cases[] = {
        {R"([{"code":"ROW-0"},{"code":"ROW-1"}])", false, "ROW-0", "ROW-1"},
        {R"({"code":"ONLY"})", false, "ONLY", ""},        // the second place has no record
        {R"({"code":"ONLY"})", true, "ONLY", "DESIGNED"}, // ... and shows the designed content
        {"", true, "DESIGNED", "DESIGNED"},
    };
    for (const auto& c : cases) {
        QImage page;
        ASSERT_EQ(context.parser.RenderPage(c.defaults, c.json, false, false, page), 0) << c.json;
        EXPECT_EQ(page.width(),
                  2 * paper.labelWidth + paper.columnGap + paper.leftMargin + paper.rightMargin);
        EXPECT_EQ(decodeAt(page, leftCode), c.first) << c.json;
        EXPECT_EQ(decodeAt(page, rightCode), c.second) << c.json;
        const QRect fixedInSecond(right.x() + right.width() / 2, right.y(), right.width() / 2,
                                  right.height());
        EXPECT_EQ(decodeAt(page, fixedInSecond), "FIXED") << "unbound elements print everywhere";
    }

    QImage mono;
    ASSERT_EQ(context.parser.RenderPage(true, R"({"code":"MONO"})", true, false, mono), 0);
    EXPECT_EQ(mono.depth(), 1);
    EXPECT_EQ(decodeAt(mono.convertToFormat(QImage::Format_RGB32), leftCode), "MONO");

    QImage untouched;
    EXPECT_EQ(context.parser.RenderPage(true, "{not json", false, false, untouched), -2);
    EXPECT_EQ(context.parser.lastError, QString::fromUtf8("JSON格式不正确"));
    EXPECT_TRUE(untouched.isNull());
}

TEST(LocalPrinter, CopiesReachTheSpoolerAsPages) {
    testsupport::CupsTestServer cups;
    ASSERT_TRUE(cups.ready()) << "the test cupsd must start";
    ZLFContext& context = loaded(twoColumnLabel());

    EXPECT_EQ(context.PrintToLocalPrinter(false, true, R"({"code":"X"})", 0, 1, "NoSuchPrinter",
                                          true, false),
              -101);
    EXPECT_EQ(context.message, QString::fromUtf8("打印失败：无法访问目标打印机！"));

    EXPECT_EQ(context.PrintToLocalPrinter(false, true, "{broken", 0, 3,
                                          testsupport::CupsTestServer::kQueue, true, false),
              -2);
    EXPECT_EQ(context.message, QString::fromUtf8("打印失败：JSON格式不正确"));

    ASSERT_EQ(context.PrintToLocalPrinter(false, true, R"([{"code":"打印-42"}])", 0, 3,
                                          testsupport::CupsTestServer::kQueue, false, true),
              0)
        << context.message.toStdString();
    EXPECT_EQ(context.message, QString::fromUtf8("打印成功！"));

    const QByteArray printed = cups.waitForJobs(1);
    ASSERT_TRUE(printed.startsWith("%PDF")) << "only the good job reached the queue";
    EXPECT_EQ(printed.count("%PDF"), 1);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(printed);
    }
    EXPECT_EQ(pdfPages(pdf), 3);
    auto r = runProcess("pdftoppm",
                        {"-r", "203", "-f", "2", "-l", "2", "-png", pdf, dir.filePath("page")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QImage rendered(dir.filePath("page-2.png"));
    ASSERT_FALSE(rendered.isNull());
    const KPaper& paper = context.parser.paper;
    EXPECT_EQ(decodeAt(rendered, QRect(0, 0, paper.leftMargin + paper.labelWidth / 2,
                                       paper.topMargin + paper.labelHeight)),
              "打印-42");
}
