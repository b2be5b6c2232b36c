// The program's own message sink on a real X server: after a real mouse click (xdotool) each
// kind of balloon tip, a message box and a status text are still on the screen a second later;
// real keys on the save question and in the barcode wizard's content. Each test runs itself
// again under xvfb-run; the screenshots go to build/tests/shell_xvfb_prompts/.
#include "DesignJourneySupport.h"
#include "FrameTestSupport.h"
#include "XvfbSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/BalloonTip.h"
#include "canvas/dialogs/Barcode2DWizard.h"
#include "canvas/dialogs/BarcodeEditor.h"
#include "canvas/dialogs/BarcodeWizard.h"
#include "canvas/dialogs/WordArtDialogs.h"
#include "data/DataSourceDlg.h"
#include "data/NameEntry.h"
#include "jobs/PaperWizard.h"
#include "model/QtTranslations.h"
#include "shell/LibraryDialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

QString ShotFolder() {
    return QCoreApplication::applicationDirPath() + "/shell_xvfb_prompts";
}

using xvfbtest::Pause;
using xvfbtest::RealClick;
using xvfbtest::RealKeys;
using xvfbtest::RunInXvfb;
using xvfbtest::TakeKeyboard;

// The screen as the X server shows it, saved under `name`.
QImage Screen(const QString& name) {
    return xvfbtest::Screen(ShotFolder(), name);
}

template <class T> T* Child(QWidget* parent, const char* name) {
    auto* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

void ClickOK(QWidget* dialog) {
    RealClick(Child<QPushButton>(dialog, "1"));
}

// A click into the name, then "a<" typed on the X server's keyboard.
void TypeRefusedChar(QWidget* dialog) {
    RealClick(Child<QLineEdit>(dialog, "15063"));
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("a<")});
    ASSERT_TRUE(xdotool.waitForStarted());
    EXPECT_TRUE(
        QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    QTest::qWait(50);
    EXPECT_EQ(Child<QLineEdit>(dialog, "15063")->text(), QStringLiteral("a"));
}

struct BalloonCase {
    const char* kind;
    const char* anchor; // the control the balloon points at
    QString text;
    std::function<std::unique_ptr<QDialog>(const QString& folder)> open;
    // What the user does; by default a click on 确定.
    std::function<void(QWidget* dialog)> act = ClickOK;
};

void ShowEachBalloonKind() {
    WidgetUserPrompt prompt;
    SetPrompt(&prompt);
    QTemporaryDir folder;
    shelltest::WriteBytes(folder.path() + "/价签.zlf", shelltest::SampleLabelBytes());
    auto setText = [](QDialog* dialog, const char* id, const QString& text) {
        if (auto* edit = Child<QLineEdit>(dialog, id))
            edit->setText(text);
    };
    const BalloonCase cases[] = {
        {"paper_radius", "14052", "圆角半径不能超过宽度的1/2",
         [setText](const QString&) {
             auto dialog = std::make_unique<CPaperWizard>(0);
             setText(dialog.get(), "14052", "50");
             return dialog;
         }},
        // A zero in 行数 or 列数 points at that box, not at the valid DPI.
        {"paper_rows", "14105", "DPI、行数和列数必须大于0！",
         [setText](const QString&) {
             auto dialog = std::make_unique<CPaperWizard>(0);
             setText(dialog.get(), "13218", "300");
             setText(dialog.get(), "14105", "0");
             return dialog;
         }},
        {"paper_columns", "13223", "DPI、行数和列数必须大于0！",
         [setText](const QString&) {
             auto dialog = std::make_unique<CPaperWizard>(0);
             setText(dialog.get(), "13218", "300");
             setText(dialog.get(), "13223", "0");
             return dialog;
         }},
        {"barcode_content", "13221", "内容不能为空",
         [](const QString&) {
             return std::make_unique<CBarcodeWizard>(QStringList{}, BarcodeWizardValues{});
         }},
        {"code2d_content", "13221", "内容不能为空！",
         [](const QString&) {
             return std::make_unique<CBarcode2DWizard>(QStringList{}, Barcode2DWizardValues{});
         }},
        {"wordart_content", "13204", "内容不能为空！",
         [](const QString&) { return std::make_unique<CLabelArtWizard>(); }},
        {"bar_height", "14108", "条码高度不能为0",
         [setText](const QString&) {
             auto dialog = std::make_unique<CBarcodeEditor>(BarcodeEditorValues{});
             setText(dialog.get(), "14108", "0");
             return dialog;
         }},
        {"copy_name_taken", "1005", "标签名称重复！",
         [](const QString& in) { return std::make_unique<CCopyDlg>(in, "价签.zlf"); }},
        {"name_refused_chars", "15063", "文件名不能包含任何下列字符:\n\\ / : * ? \" < > |",
         [](const QString&) { return std::make_unique<CFileNameDlg>(); }, TypeRefusedChar},
    };
    for (const BalloonCase& c : cases) {
        SCOPED_TRACE(c.kind);
        std::unique_ptr<QDialog> dialog = c.open(folder.path());
        bool checked = false;
        testsupport::WhenModal(dialog->objectName(), [&](QWidget* shown) {
            checked = true;
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
            c.act(shown);
            Pause(1000);
            BalloonTip* balloon = BalloonTip::Current();
            const QImage screen = Screen(QString::fromLatin1(c.kind));
            ASSERT_NE(balloon, nullptr) << "no balloon a second after the click";
            EXPECT_TRUE(shown->isVisible());
            EXPECT_EQ(balloon->Text(), c.text);
            EXPECT_EQ(balloon->Anchor()->objectName(), QLatin1String(c.anchor));
            // The user types where the balloon points.
            if (balloon->Anchor()->focusPolicy() != Qt::NoFocus) {
                EXPECT_EQ(shown->focusWidget(), balloon->Anchor());
            }
            EXPECT_EQ(Child<QLabel>(balloon, "balloonText")->textFormat(), Qt::PlainText);
            // On the screen: the balloon's colour inside its right margin, halfway down.
            const QRect at(balloon->mapToGlobal(QPoint(0, 0)), balloon->size());
            const QPoint inside(at.right() - 4, at.center().y());
            ASSERT_TRUE(screen.rect().contains(inside));
            EXPECT_EQ(screen.pixel(inside) & 0xFFFFFF, 0xFFFFE1u);
            shown->close();
        });
        dialog->exec();
        EXPECT_TRUE(checked);
        EXPECT_EQ(BalloonTip::Current(), nullptr) << "the balloon outlived its dialog";
    }
    SetPrompt(nullptr);
}

// The main window with the real message sink, shown with the keyboard, and the sample label
// opened from the user's labels.
struct ShownLabel {
    shelltest::ProgramFolder program;
    frametest::TempSettings settings;
    WidgetUserPrompt prompt;
    CMainFrameStandard frame;
    const QString path = program.path("Files/UserLabels/价签.zlf");
    const QByteArray saved = shelltest::SampleLabelBytes();
    CQVRClientView* view = nullptr;

    ShownLabel() {
        SetPrompt(&prompt);
        ShowPromptsIn(prompt, &frame);
        shelltest::WriteBytes(path, saved);
        frame.setGeometry(0, 0, 1000, 700);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        TakeKeyboard(&frame);
        view = frame.OpenDocumentFile(path);
        EXPECT_NE(view, nullptr);
    }
    ~ShownLabel() {
        for (CQVRClientView* open : frame.Views())
            open->GetDocument()->Canvas().MarkSaved();
        SetPrompt(nullptr);
    }
};

enum class Closer { CloseMenu, ExitMenu, WindowClose };
enum class Reply { Esc, CloseButton, No, Yes };

// A saved label opened, an element moved with an arrow key, the label closed by `closer` and
// the save question answered by `reply`: only 否 and 是 let the label (or the program) go.
void CloseAModifiedLabel(Closer closer, Reply reply, const QString& shot) {
    ShownLabel shown;
    CMainFrameStandard& frame = shown.frame;
    CQVRClientView* view = shown.view;
    ASSERT_NE(view, nullptr);
    CQVRStandardDoc* doc = view->GetDocument();
    frametest::Select(doc->Canvas(), {doc->Canvas().elements.begin()->second.get()});
    view->setFocus();
    RealKeys({"Right"});
    ASSERT_TRUE(QTest::qWaitFor([doc] { return doc->IsModified(); }, 5000));

    QString asked;
    testsupport::WhenModal("QMessageBox", [&](QWidget* w) {
        auto* box = static_cast<QMessageBox*>(w);
        asked = box->text();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        TakeKeyboard(box);
        if (!shot.isEmpty())
            Screen(shot);
        switch (reply) {
        case Reply::Esc:
            RealKeys({"Escape"});
            break;
        case Reply::CloseButton:
            box->windowHandle()->close(); // as the window manager's close asks
            break;
        case Reply::No:
            RealKeys({"alt+n"});
            break;
        case Reply::Yes:
            RealKeys({"alt+y"});
            break;
        }
    });
    switch (closer) {
    case Closer::CloseMenu:
        RealKeys({"alt+f", "c"});
        break;
    case Closer::ExitMenu:
        RealKeys({"alt+f", "x"});
        break;
    case Closer::WindowClose:
        frame.windowHandle()->close();
        break;
    }
    const bool kept = reply == Reply::Esc || reply == Reply::CloseButton;
    const bool whole = closer != Closer::CloseMenu; // the program closes with the label
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return !asked.isEmpty() && !QApplication::activeModalWidget() &&
                   (kept || (whole ? !frame.isVisible() : frame.Views().isEmpty()));
        },
        10000));
    EXPECT_EQ(asked, QStringLiteral("设计器中的标签已改变，是否保存更改？"));
    EXPECT_EQ(frame.isVisible(), kept || !whole) << "the program's window";
    if (kept) {
        EXPECT_EQ(frame.Views(), QList<CQVRClientView*>{view});
        EXPECT_TRUE(doc->IsModified());
    } else if (!whole) {
        EXPECT_TRUE(frame.Views().isEmpty());
    }
    const QByteArray onDisk = shelltest::ReadBytes(shown.path);
    if (reply == Reply::Yes) {
        EXPECT_NE(onDisk, shown.saved) << "是 saves the moved element";
    } else {
        EXPECT_EQ(onDisk, shown.saved) << "nothing else writes the file";
    }
}

void CloseQuestionCases() {
    ASSERT_TRUE(InstallQtTranslations());
    const struct {
        Closer closer;
        Reply reply;
        const char* shot;
    } cases[] = {
        {Closer::CloseMenu, Reply::Esc, "save_question"},
        {Closer::CloseMenu, Reply::CloseButton, ""},
        {Closer::CloseMenu, Reply::No, ""},
        {Closer::CloseMenu, Reply::Yes, ""},
        {Closer::ExitMenu, Reply::Esc, ""},
        {Closer::ExitMenu, Reply::CloseButton, ""},
        {Closer::ExitMenu, Reply::No, ""},
        {Closer::WindowClose, Reply::Esc, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "closer " << static_cast<int>(c.closer) << ", reply "
                                        << static_cast<int>(c.reply));
        CloseAModifiedLabel(c.closer, c.reply, QString::fromLatin1(c.shot));
    }
}

// The 1D tool, a drag on the label, Tab to the content, 12345 and Enter: the wizard closes
// and the saved label holds the code "12345" and no control character.
void TypeABarcodeAndPressEnter() {
    ShownLabel shown;
    CMainFrameStandard& frame = shown.frame;
    CQVRClientView* view = shown.view;
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = view->GetDocument()->Canvas();
    const size_t before = canvas.elements.size();

    bool typed = false;
    testsupport::WhenModal("13251", [&](QWidget* wizard) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard));
        TakeKeyboard(wizard);
        QWidget* content = Child<QPlainTextEdit>(wizard, "13221");
        ASSERT_NE(content, nullptr);
        for (int tabs = 0; tabs < 12 && wizard->focusWidget() != content; ++tabs) {
            QWidget* from = wizard->focusWidget();
            RealKeys({"Tab"});
            if (!QTest::qWaitFor([&] { return wizard->focusWidget() != from; }, 2000))
                break;
        }
        ASSERT_EQ(wizard->focusWidget(), content) << "Tab never reached the content";
        RealKeys({"1", "2", "3", "4", "5", "Return"});
        typed = true;
        // Enter that the wizard does not take leaves it open: 确定 then, as the person did.
        QPointer<QWidget> open(wizard);
        QTimer::singleShot(5000, [open] {
            if (open && open->isVisible()) {
                ADD_FAILURE() << "Enter left the wizard open";
                if (auto* ok = open->findChild<QPushButton*>(QStringLiteral("1")))
                    ok->click();
            }
        });
    });
    frame.Action(32839)->trigger();
    const QPoint from = designjourney::WindowPointOf(canvas, QPoint(3000, 2600));
    const QPoint to = designjourney::WindowPointOf(canvas, QPoint(5500, 3600));
    const QPoint a = view->mapToGlobal(from);
    const QPoint b = view->mapToGlobal(to);
    const auto drag = testsupport::runProcess(
        "xdotool", {"mousemove", QString::number(a.x()), QString::number(a.y()), "mousedown", "1",
                    "mousemove", QString::number((a.x() + b.x()) / 2), QString::number(a.y() + 5),
                    "mousemove", QString::number(b.x()), QString::number(b.y()), "mouseup", "1"});
    EXPECT_EQ(drag.exitCode, 0) << drag.err.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.elements.size() > before; }, 15000));
    EXPECT_TRUE(typed);
    frame.Action(32800)->trigger();
    const QByteArray bytes = shelltest::ReadBytes(shown.path);
    EXPECT_FALSE(bytes.contains("12345\n")) << "a line feed after the typed content";
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> pictures;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    QStringList codes;
    if (DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &paper, elements,
                       pictures, paths, true) == ZLFStatus::Ok)
        for (const auto& [id, e] : elements)
            if (auto* code = dynamic_cast<const DBarcode*>(e.get()))
                codes << code->text;
    EXPECT_EQ(codes, (QStringList{QStringLiteral("12345678"), QStringLiteral("12345")}));
}

} // namespace

// Esc and the close button on "设计器中的标签已改变，是否保存更改？" keep the label open and
// the program running; 否 closes without saving, 是 saves. Enter in the 1D wizard's content
// confirms it with the content as typed.
TEST(PromptsXvfb, RealKeysKeepTheLabelAndTheBarcodeContent) {
    if (testsupport::InXvfbChild()) {
        CloseQuestionCases();
        TypeABarcodeAndPressEnter();
        return;
    }
    ASSERT_TRUE(testsupport::haveProgram("xdotool"));
    RunInXvfb("PromptsXvfb.RealKeys*");
}

TEST(PromptsXvfb, EveryBalloonKindStaysUpAfterAMouseClickOnOK) {
    if (testsupport::InXvfbChild()) {
        ShowEachBalloonKind();
        return;
    }
    RunInXvfb("PromptsXvfb.EveryBalloonKind*");
}

// "删除" without a chosen data source: the box is up a second later, titled with the product's
// name, its button in Chinese, and a click on it closes it.
TEST(PromptsXvfb, MessageBoxStaysUpUntilItsButtonIsClicked) {
    if (!testsupport::InXvfbChild()) {
        RunInXvfb("PromptsXvfb.MessageBox*");
        return;
    }
    ASSERT_TRUE(InstallQtTranslations());
    WidgetUserPrompt prompt;
    SetPrompt(&prompt);
    QTemporaryDir folder;
    // The program's boxes belong to its main window.
    QMainWindow window;
    window.setGeometry(0, 0, 1024, 768);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    prompt.SetParent(&window);
    CDataSourceDlg manager(folder.path(), &window);
    bool boxSeen = false;
    testsupport::WhenModal("15036", [&](QWidget* shown) {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        testsupport::WhenModal("QMessageBox", [&](QWidget* w) {
            boxSeen = true;
            auto* box = static_cast<QMessageBox*>(w);
            Pause(1000);
            Screen(QStringLiteral("message_box"));
            EXPECT_TRUE(box->isVisible());
            EXPECT_EQ(QApplication::activeModalWidget(), box);
            EXPECT_EQ(box->text(), QStringLiteral("请选择一个数据源！"));
            // Its title as the X server holds it: the product's name.
            const auto name = testsupport::runProcess(
                "xdotool", {"getwindowname", QString::number(box->winId())});
            EXPECT_EQ(name.exitCode, 0) << name.err.toStdString();
            EXPECT_EQ(QString::fromUtf8(name.out).trimmed(), QStringLiteral("Lumetta标准版"));
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            ASSERT_NE(ok, nullptr);
            EXPECT_EQ(ok->text(), QStringLiteral("确定"));
            RealClick(ok);
        });
        RealClick(Child<QPushButton>(shown, "15100"));
        EXPECT_TRUE(boxSeen);
        EXPECT_EQ(QApplication::activeModalWidget(), shown) << "the box is still open";
        shown->close();
    });
    manager.exec();
    SetPrompt(nullptr);
}

// A click on the save button: "保存成功！" is in the status bar a second later, with the
// pointer still on the button.
TEST(PromptsXvfb, StatusTextStaysInTheStatusBarAfterAClick) {
    if (!testsupport::InXvfbChild()) {
        RunInXvfb("PromptsXvfb.StatusText*");
        return;
    }
    ShownLabel shown;
    CMainFrameStandard& frame = shown.frame;
    CQVRClientView* view = shown.view;
    ASSERT_NE(view, nullptr);
    // An edit, so that saving has something to do: the first element nudged.
    UIBaseCanvas& canvas = view->GetDocument()->Canvas();
    frametest::Select(canvas, {canvas.elements.begin()->second.get()});
    QTest::keyClick(view, Qt::Key_Right);
    ASSERT_TRUE(view->GetDocument()->IsModified());
    frame.UpdateCommandStates();
    RealClick(Child<QToolButton>(&frame, "32800"));
    Pause(1000);
    Screen(QStringLiteral("status_text"));
    auto* pane = Child<QLabel>(&frame, "pane1");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->text().endsWith(QStringLiteral("保存成功！"))) << pane->text().toStdString();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_FALSE(view->GetDocument()->IsModified());
}
