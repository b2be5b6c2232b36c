// The designer's windows as a user meets them on a real X server (Xvfb, 1366 x 768): the
// main window with a label open and every pane, the paper dialog, the insert wizards opened
// by their commands, the proof-print dialog and the quick-print dialog with rows. Each is
// saved as journey_screens/<name>.png beside the test program.
#include "DesignJourneySupport.h"
#include "tests/common/TestSupport.h"

#include "jobs/QuickPrintDlg.h"

#include <QDir>
#include <QDockWidget>
#include <QSet>

using namespace designjourney;

namespace {

const char* kChild = "QVR_JOURNEY_XVFB_CHILD";

QString ShotDir() {
    return QCoreApplication::applicationDirPath() + "/journey_screens";
}
QString ShotPath(const QString& name) {
    return ShotDir() + "/" + name + ".png";
}

// Shows the dialog's own pixels once it is on the screen.
void Grab(QWidget& window, const QString& name) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window)) << name.toStdString();
    QTest::qWait(150);
    EXPECT_TRUE(window.grab().save(ShotPath(name))) << name.toStdString();
}

// The program's quick-print runner: the dialog on a copy of the job, grabbed and closed.
class GrabbingPrintDialog : public PrintDialogRunner {
public:
    void Run(const PrintJobRecord& job, QWidget*) override {
        PrintJobRecord copy = job;
        CQVRPreviewStandard dialog(&copy);
        ModalAnswer grab(QStringLiteral("503"), [](QDialog& w) {
            Grab(w, QStringLiteral("quick_print"));
            w.reject();
        });
        dialog.exec();
        EXPECT_TRUE(grab.Answered());
    }
};

// Opens an insert command's wizard on the label, grabs it and cancels it.
void GrabInsert(Designer& d, int command, const char* dialogId, const QString& name,
                const QPoint& at) {
    ModalAnswer grab(QString::fromLatin1(dialogId), [&name](QDialog& w) {
        Grab(w, name);
        Click(w, "2");
    });
    d.Command(command);
    d.ClickAt(at);
    EXPECT_TRUE(grab.Answered()) << name.toStdString();
}

void ShowAndGrab() {
    QDir().mkpath(ShotDir());
    GrabbingPrintDialog printDialog;
    SetPrintDialog(&printDialog);
    // The program folder as installed: the symbol font, a picture of the user's and a preset
    // label.
    Designer d([](shelltest::ProgramFolder& folder) {
        for (const char* sub : {"Files/SysFonts", "Files/UserImages", "Files/SysLabels/食品"})
            QDir(folder.path(sub)).mkpath(".");
        QFile::copy(
            QStringLiteral("/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf"),
            folder.path("Files/SysFonts/fontawesome-webfont.ttf"));
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(0x2F, 0x7B, 0xD6));
        picture.save(folder.path("Files/UserImages/蓝色.png"));
        shelltest::WriteBytes(folder.path("Files/SysLabels/食品/面包.zlf"),
                              shelltest::SampleLabelBytes());
        shelltest::WriteBytes(folder.path("Files/UserLabels/价格标签.zlf"),
                              shelltest::SampleLabelBytes());
    });
    const QString path = d.folder.path("Files/UserLabels/价格标签.zlf");
    CQVRClientView* view = d.Open(path);
    ASSERT_NE(view, nullptr);
    // Every pane shown, the text selected so the properties pane shows it.
    for (QDockWidget* dock : d.frame->findChildren<QDockWidget*>())
        dock->show();
    UIBaseCanvas& canvas = d.Canvas();
    for (auto& [id, e] : canvas.elements)
        if (e->GetKind() == ElementKind::SingleLineText)
            frametest::Select(canvas, {e.get()});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.frame));
    QTest::qWait(300);
    auto screen = testsupport::GrabXvfbScreen(ShotPath("main_window"));
    ASSERT_EQ(screen.exitCode, 0) << screen.err.toStdString();
    // The panes behind the tabs.
    for (const char* id : {"134", "135"})
        d.frame->findChild<QDockWidget*>(QString::fromLatin1(id))->raise();
    QTest::qWait(300);
    screen = testsupport::GrabXvfbScreen(ShotPath("main_window_other_tabs"));
    ASSERT_EQ(screen.exitCode, 0) << screen.err.toStdString();

    // The insert wizards, from their commands and a click on the label.
    const QPoint at = view->rect().center();
    GrabInsert(d, 32913, "13250", QStringLiteral("text_wizard"), at);
    GrabInsert(d, 32914, "15016", QStringLiteral("multiline_text_wizard"), at);
    GrabInsert(d, 32839, "13251", QStringLiteral("barcode_wizard"), at);
    GrabInsert(d, 32840, "13380", QStringLiteral("code2d_wizard"), at);
    GrabInsert(d, 32835, "15017", QStringLiteral("table_wizard"), at);
    GrabInsert(d, 32841, "15209", QStringLiteral("word_art_wizard"), at);

    // The proof-print dialog of the label being designed.
    {
        ModalAnswer grab(QStringLiteral("13335"), [](QDialog& w) {
            Grab(w, QStringLiteral("proof_print"));
            w.reject();
        });
        d.Command(32803);
        EXPECT_TRUE(grab.Answered());
    }

    // The quick-print dialog with three rows, as the quick-entry form hands them over.
    const QByteArray rows =
        QStringLiteral(R"([{"名称":"苹果"},{"名称":"香蕉"},{"名称":"橙子"}])").toUtf8();
    view->ReceiveRows(rows.constData(), static_cast<size_t>(rows.size()));

    // The paper dialog of a new label.
    {
        ModalAnswer grab(QStringLiteral("13259"), [](QDialog& w) {
            Grab(w, QStringLiteral("paper_wizard"));
            Click(w, "2");
        });
        d.Command(57600);
        EXPECT_TRUE(grab.Answered());
    }
    EXPECT_TRUE(d.prompt.messages.isEmpty()) << d.prompt.messages.join('\n').toStdString();
    SetPrintDialog(nullptr);
}

// Enough different colours that the picture is more than an empty window.
int ColourCount(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

} // namespace

TEST(JourneyScreens, EveryWindowOnARealXServer) {
    if (qEnvironmentVariableIsSet(kChild)) {
        ShowAndGrab();
        return;
    }
    QDir(ShotDir()).removeRecursively();
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChild), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                "-screen 0 1366x768x24", QCoreApplication::applicationFilePath(),
                "--gtest_filter=JourneyScreens.*"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    for (const char* name :
         {"main_window", "main_window_other_tabs", "text_wizard", "multiline_text_wizard",
          "barcode_wizard", "code2d_wizard", "table_wizard", "word_art_wizard", "proof_print",
          "quick_print", "paper_wizard"}) {
        const QImage shot(ShotPath(QString::fromLatin1(name)));
        ASSERT_FALSE(shot.isNull()) << name;
        EXPECT_GT(ColourCount(shot), 20) << name;
    }
    const QImage main(ShotPath("main_window"));
    EXPECT_EQ(main.size(), QSize(1366, 768));
}
