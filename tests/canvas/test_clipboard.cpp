// The canvas's clipboard on a real X server: xclip, run while our event loop serves the
// selection, sees the label type and its bytes; bytes put by xclip paste into the canvas.
#include "CanvasCommandSupport.h"
#include "model/LabelFile.h"
#include "tests/common/TestSupport.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vantrix;
using canvastest::CommandFixture;

namespace {

const char* kChildVariable = "QVR_CLIPBOARD_CHILD";

// Runs xclip and keeps the event loop turning until it ends, so that this process can answer
// the selection requests xclip makes of it.
QByteArray RunXclip(const QStringList& args, int* exitCode = nullptr) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"), args);
    loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
    }
    if (exitCode)
        *exitCode = xclip.exitStatus() == QProcess::NormalExit ? xclip.exitCode() : -1;
    return xclip.readAllStandardOutput();
}

void CopyAndPasteThroughXclip() {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CommandFixture f(6500, 4500, 203);
    DPaper* p = &f.c().paper;
    auto* code = f.Add(std::make_unique<DBarcode2D>(p));
    code->SetProperties(QStringLiteral("剪贴板"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1, true);
    auto* text = f.AddText(500, 600, QStringLiteral("复制的文本"), QStringLiteral("品名"));
    DBox* box = f.AddBox(100, 100, 3000, 2000);
    box->cornerRadius = 200;
    f.Select({text, box, code});
    ASSERT_TRUE(f.c().Copy());

    const QByteArray targets = RunXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"});
    EXPECT_TRUE(targets.split('\n').contains(QByteArray(kZlfMimeType))) << targets.toStdString();

    int status = -1;
    const QByteArray bytes =
        RunXclip({"-selection", "clipboard", "-t", kZlfMimeType, "-o"}, &status);
    EXPECT_EQ(status, 0);
    ElementMap ordered;
    ordered[1] = text->Clone();
    ordered[2] = box->Clone();
    ordered[3] = code->Clone();
    std::vector<char> expected;
    EncodeZLFLabel(p, ordered, expected);
    EXPECT_EQ(bytes, QByteArray(expected.data(), qsizetype(expected.size())));
    QFile copy(QCoreApplication::applicationDirPath() + "/clipboard_copy.zlf");
    if (copy.open(QIODevice::WriteOnly))
        copy.write(bytes);

    // Bytes put by another program: a label of one line.
    DPaper other;
    ElementMap lines;
    auto line = std::make_unique<DLine>(&other, QPoint(0, 0), QPoint(2000, 0));
    lines[line->GetId()] = std::move(line);
    std::vector<char> lineBytes;
    EncodeZLFLabel(&other, lines, lineBytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.zlf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lineBytes.data(), qsizetype(lineBytes.size()));
    file.close();
    RunXclip({"-selection", "clipboard", "-t", kZlfMimeType, "-i", path}, &status);
    ASSERT_EQ(status, 0);
    // Our copy stays cached until the server tells us xclip took the selection over.
    QElapsedTimer waited;
    waited.start();
    while (QGuiApplication::clipboard()->ownsClipboard() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_FALSE(QGuiApplication::clipboard()->ownsClipboard());
    EXPECT_TRUE(f.c().CanPaste());
    EXPECT_TRUE(f.c().Paste());
    ASSERT_EQ(f.c().SelectedCount(), 1);
    const DElement* pasted = f.c().selectionMap.begin()->second;
    EXPECT_EQ(pasted->GetKind(), ElementKind::Line);
    EXPECT_EQ(QPoint(pasted->x, pasted->y), QPoint(160, 160));
    // Take the selection back, so the forked xclip that served it ends.
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
}

TEST(Clipboard, XclipSeesTheCopyAndItsPastePastes) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        CopyAndPasteThroughXclip();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("xclip"));
    ASSERT_TRUE(testsupport::haveProgram("xvfb-run"));
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChildVariable), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a",
                QCoreApplication::applicationFilePath(), "--gtest_filter=Clipboard.*"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test")) << run.out.toStdString();
}

} // namespace
