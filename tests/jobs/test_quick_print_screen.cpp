// The quick-print dialog with rows on a real X server: run under Xvfb, grabbed with xwd and
// saved as quick_print_xvfb.png beside the test program.
#include "PrintDialogTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/UIBasePrint.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

// Both the Xvfb child and the parent use this path beside the executable, so the parent can read
// what the child grabbed.
QString ScreenshotPath() {
    return QCoreApplication::applicationDirPath() + "/quick_print_xvfb.png";
}

void ShowAndGrab() {
    ProgramFolder folder;
    folder.Set("DEFAULT", "PrintPort", "NETWORK1");
    folder.Set("DEFAULT", "PrintPortType", "NETWORK");
    folder.Set("DEFAULT", "UniqueKey", "1");
    LabelLayout layout;
    layout.code128 = true;
    layout.picture = true;
    layout.cornerRadius = 300;
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel(layout);
    job.printData =
        R"([{"name":"产品 A-001","code":"A-001","pic":")" + PngBase64(QColor(0x2F, 0x7B, 0xD6)) +
        R"("},{"name":"产品 B-002","code":"B-002"},{"name":"产品 C-003","code":"C-003"}])";
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
    dlg.OnInitDialog();
    // 3 rows × 2 copies = 6 items. The first is marked printed and the second failed with a
    // message, so both states appear in the shot.
    dlg.copies->value = 2;
    dlg.copies->RaiseValueChanged();
    dlg.list->SetItemState(0, PrintItemState::kPrinted, {});
    dlg.list->SetItemState(1, PrintItemState::kFailed,
                           QStringLiteral("打印失败：无法连接目标打印机！"));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // The wait, the forced repaint and processEvents let the drawn host finish painting before xwd
    // grabs the screen.
    QTest::qWait(200);
    dlg.Host()->repaint();
    QCoreApplication::processEvents();
    const QString target = ScreenshotPath();
    // Removing an old shot keeps a stale file from passing the parent's checks.
    QFile::remove(target);
    const auto grab = testsupport::GrabXvfbScreen(target);
    ASSERT_EQ(grab.exitCode, 0) << grab.err.toStdString();
}

TEST(XvfbScreen, QuickPrintDialogWithRows) {
    // In the child the dialog is shown and grabbed. The parent reruns this binary under Xvfb,
    // filtered to this suite, and then inspects the file.
    if (testsupport::InXvfbChild()) {
        ShowAndGrab();
        return;
    }
    const auto run = testsupport::RunSelfUnderXvfb("XvfbScreen.*");
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QImage shot(ScreenshotPath());
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    QSet<QRgb> colours;
    // Samples every third pixel. More than 20 distinct colours means the grab shows a drawn dialog
    // rather than a blank screen.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

} // namespace
