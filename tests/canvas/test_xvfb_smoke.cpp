// The one check on a real X server: the designer's canvas window with every element kind
// under Xvfb, grabbed with xwd and saved as canvas_xvfb.png beside the test program.
#include "CanvasTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ui/UIHostWidget.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QSet>
#include <QTest>

using namespace vantrix;

namespace {

QString ScreenshotPath() {
    return QCoreApplication::applicationDirPath() + "/canvas_xvfb.png";
}

// Runs inside Xvfb: shows the window, then grabs the whole screen.
void ShowAndGrab() {
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("QVR canvas"));
    auto* view = new UIHostWidget(&window);
    window.setCentralWidget(view);
    auto owned = std::make_unique<canvastest::RecordingCanvas>(&view->Manager());
    canvastest::RecordingCanvas& canvas = *owned;
    view->SetRoot(std::move(owned));
    canvas.paper.labelWidth = 10000;
    canvas.paper.labelHeight = 7000;
    canvas.paper.backgroundPattern = 2;
    canvas.paper.cornerRadius = 200;
    canvastest::AddEveryElementKind(canvas);
    canvas.ResetView();
    canvas.PushUndo(0);
    canvas.SelectOnly(canvas.elements.rbegin()->second.get());
    canvas.gridShown = true;
    window.resize(1000, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->repaint();
    QCoreApplication::processEvents();
    const QString target = ScreenshotPath();
    QFile::remove(target);
    const auto grab = testsupport::GrabXvfbScreen(target);
    ASSERT_EQ(grab.exitCode, 0) << grab.err.toStdString();
}

TEST(XvfbSmoke, CanvasWindowOnARealXServer) {
    if (testsupport::InXvfbChild()) {
        ShowAndGrab();
        return;
    }
    const auto run = testsupport::RunSelfUnderXvfb("XvfbSmoke.*");
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QImage shot(ScreenshotPath());
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    // Not a blank grab: the frame, the paper and the elements give many colours.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

} // namespace
