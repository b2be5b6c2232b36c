// The main frame: toolbars, panes, menus, document tabs, looks, the selection shown in the
// font toolbar, the button pictures and a screenshot under Xvfb.
#include "FrameTestSupport.h"
#include "tests/common/TestSupport.h"

#include "canvas/ClientData.h"
#include "canvas/dialogs/PenStyleComboBox.h"
#include "model/DataFolders.h"
#include "resources/ArtResources.h"
#include "shell/FieldPane.h"
#include "shell/ToolbarControls.h"

#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace frametest;

namespace {

// Collects the texts of the menu bar's top-level entries in order, with their "&" mnemonics kept,
// so a test can compare the whole bar as one joined string.
QStringList MenuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* a : window.menuBar()->actions())
        titles << a->text();
    return titles;
}

// Gives one entry per toolbar action: "|" for a separator, otherwise the object name of the widget
// the toolbar made for the action, or an empty string when there is no such widget. Joined with
// spaces, this is the layout string the toolbar test compares, so any change of order, separator
// or object name shows up there.
QStringList WidgetNames(QToolBar* bar) {
    QStringList names;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        names << (a->isSeparator() ? QStringLiteral("|") : w ? w->objectName() : QString());
    }
    return names;
}

// Makes active the MDI subwindow that wraps the given view. A view found in no subwindow leaves
// the active one unchanged. Activation goes through the MDI area, so the frame reacts as it does
// to a real tab switch; the pane-refill test counts on this.
void Activate(CMainFrame& frame, CQVRClientView* view) {
    for (QMdiSubWindow* w : frame.MdiArea()->subWindowList())
        if (w->widget() == view)
            frame.MdiArea()->setActiveSubWindow(w);
}

// Largest difference of any channel between two images of the same size.
int MaxDifference(const QImage& a, const QImage& b) {
    // Both images are converted to ARGB32 so pixel() returns comparable QRgb values whatever
    // format the grab came in. Alpha is not compared. The loops take their bounds from a only, so
    // b must be at least as large.
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            // Keeps the largest channel difference seen so far. For example, p = (10,20,30) and q
            // = (12,20,25) give 2, 0 and 5, so worst becomes 5 unless it is already higher.
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

} // namespace

// Checks the frame as built, with no document open: the four toolbars, with their titles, exact
// layouts and areas; the text tool's drop menu; the six panes and how they are tabbed and docked;
// one tooltip picture; two shortcuts; and the font combo boxes.
TEST(Frame, ToolbarsPanesAndStatusBar) {
    FrameFixture f;
    // Each pair is a toolbar's object name, which is its numeric id as a string, and its expected
    // window title.
    const std::pair<const char*, const char*> bars[] = {
        {"130", "主工具栏"}, {"452", "字体工具栏"}, {"440", "对象工具栏"}, {"430", "对齐工具栏"}};
    for (const auto& [id, title] : bars) {
        auto* bar = f.frame.findChild<QToolBar*>(QString::fromUtf8(id));
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_EQ(bar->windowTitle(), QString::fromUtf8(title));
    }
    // Each token is an object name and "|" is a separator. Every separator in the toolbar must
    // line up with a "|" here, and a widget that had no object name would show as an empty token.
    EXPECT_EQ(WidgetNames(f.frame.findChild<QToolBar*>("130")).join(' ').toStdString(),
              "57600 57601 32800 32802 32803 32817 | 32805 32806 | 32815 32816 33817 | 32807 "
              "32808 | 32809 32810 32811 | 32812 32813 32954 57664");
    EXPECT_EQ(WidgetNames(f.frame.findChild<QToolBar*>("452")).join(' ').toStdString(),
              "32850 | 32851 | 32852 32853 32854 32855 | 32856 32857 | 32859 32860 32861 32862 "
              "32863 32864 | 32867 32868 | 32869 32870");
    EXPECT_EQ(WidgetNames(f.frame.findChild<QToolBar*>("440")).join(' ').toStdString(),
              "32830 32831 32832 32833 32834 32835 32837 32841 32838 32839 32840");
    EXPECT_EQ(WidgetNames(f.frame.findChild<QToolBar*>("430")).join(' ').toStdString(),
              "32820 32821 32822 32823 32824 32825 | 32880 32881 | 32826 32827 32828 32829 | "
              "32891 32892 32893 32894");
    EXPECT_EQ(f.frame.toolBarArea(f.frame.findChild<QToolBar*>("440")), Qt::LeftToolBarArea);
    // The button 32837 on the left toolbar must carry a drop menu. That menu's name and its two
    // actions are checked below, each action written as "objectName:text".
    auto* textTool = f.frame.findChild<QToolButton*>("32837");
    ASSERT_NE(textTool->menu(), nullptr);
    EXPECT_EQ(textTool->menu()->objectName(), QStringLiteral("502"));
    QStringList kinds;
    for (QAction* a : textTool->menu()->actions())
        kinds << a->objectName() + ":" + a->text();
    EXPECT_EQ(kinds.join(' ').toStdString(), "32913:单行文本 32914:多行文本");
    EXPECT_EQ(f.frame.toolBarArea(f.frame.findChild<QToolBar*>("430")), Qt::RightToolBarArea);

    // Each dock is looked up by its id turned into an object name, and its window title must match
    // the caption.
    const std::pair<int, const char*> panes[] = {{135, "我的图标"}, {136, "预置图标"},
                                                 {133, "我的标签"}, {134, "预置标签"},
                                                 {152, "数据件"},   {151, "属性"}};
    for (const auto& [id, caption] : panes) {
        auto* dock = f.frame.findChild<QDockWidget*>(QString::number(id));
        ASSERT_NE(dock, nullptr) << id;
        EXPECT_EQ(dock->windowTitle(), QString::fromUtf8(caption));
    }
    auto dock = [&f](const char* id) { return f.frame.findChild<QDockWidget*>(id); };
    // 133 and 134 share one tab group and 135 and 136 share another. The two groups are kept
    // apart, and 152 is tabbed with nothing.
    EXPECT_TRUE(f.frame.tabifiedDockWidgets(dock("133")).contains(dock("134")));
    EXPECT_TRUE(f.frame.tabifiedDockWidgets(dock("135")).contains(dock("136")));
    EXPECT_FALSE(f.frame.tabifiedDockWidgets(dock("133")).contains(dock("135")));
    EXPECT_TRUE(f.frame.tabifiedDockWidgets(dock("152")).isEmpty());
    EXPECT_EQ(f.frame.dockWidgetArea(dock("133")), Qt::LeftDockWidgetArea);
    EXPECT_EQ(f.frame.dockWidgetArea(dock("151")), Qt::RightDockWidgetArea);
    EXPECT_EQ(f.frame.findChild<QWidget*>("pane2")->width(), 200);

    // The tooltip carries the text and a reference to the resource picture ":/png/451". The next
    // lines check that this resource really loads, so the tooltip cannot show a missing image.
    EXPECT_EQ(f.frame.Action(32824)->toolTip().contains(QStringLiteral("对平居中对齐")), true);
    EXPECT_TRUE(f.frame.Action(32824)->toolTip().contains(":/png/451"));
    EXPECT_FALSE(QImage(PngResourcePath(451)).isNull());
    EXPECT_EQ(f.frame.Action(32807)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(f.frame.Action(32814)->shortcut(), QKeySequence(Qt::Key_Delete));
    // Default font name, default size "8", sixteen size entries and a fixed width of 60 for the
    // size box.
    EXPECT_EQ(f.frame.findChild<QComboBox*>("32850")->currentText(), QStringLiteral("宋体"));
    auto* size = f.frame.findChild<QComboBox*>("32851");
    EXPECT_EQ(size->currentText(), QStringLiteral("8"));
    EXPECT_EQ(size->count(), 16);
    EXPECT_EQ(size->width(), 60);
}

// With no label open there are four menus. A new document adds the two menus between 文件 and 视图 and
// after 数据. Closing it returns the bar to four.
TEST(Frame, MenusFollowWhetherALabelIsOpen) {
    FrameFixture f;
    EXPECT_EQ(MenuTitles(f.frame).join(' ').toStdString(), "文件(&F) 视图(&V) 数据(&D) 帮助(&H)");
    f.frame.NewDocument();
    EXPECT_EQ(MenuTitles(f.frame).join(' ').toStdString(),
              "文件(&F) 编辑(&E) 视图(&V) 数据(&D) 窗口(&W) 帮助(&H)");
    // Menu items share the toolbar's action: cut is off with nothing selected.
    EXPECT_FALSE(f.frame.Action(32815)->isEnabled());
    f.frame.CloseActiveDocument();
    // Flushing DeferredDelete events destroys anything scheduled with deleteLater, so the menu bar
    // is read only after the closed view is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(MenuTitles(f.frame).join(' ').toStdString(), "文件(&F) 视图(&V) 数据(&D) 帮助(&H)");
}

// Tab-menu enabling: with one label only 32909 is enabled. With three labels, 32910 is always
// enabled, 32911 is enabled unless the first tab is active, and 32912 is enabled unless the last
// tab is active.
TEST(Frame, TabMenuEnablingByPosition) {
    FrameFixture f;
    CQVRClientView* one = f.frame.NewDocument();
    // Enabling is worked out only when UpdateTabMenu runs, so the test calls it after each change
    // of active tab.
    f.frame.UpdateTabMenu();
    EXPECT_TRUE(f.frame.Action(32909)->isEnabled());
    for (int id : {32910, 32911, 32912})
        EXPECT_FALSE(f.frame.Action(id)->isEnabled()) << id;
    CQVRClientView* two = f.frame.NewDocument();
    CQVRClientView* three = f.frame.NewDocument();
    EXPECT_EQ(f.frame.Views(), (QList<CQVRClientView*>{one, two, three}));
    EXPECT_EQ(f.frame.windowTitle(), QStringLiteral("新建标签 (3) - Lumetta标准版"));
    const struct {
        CQVRClientView* active;
        bool left, right;
    } cases[] = {{one, false, true}, {two, true, true}, {three, true, false}};
    for (const auto& c : cases) {
        Activate(f.frame, c.active);
        f.frame.UpdateTabMenu();
        EXPECT_TRUE(f.frame.Action(32910)->isEnabled());
        EXPECT_EQ(f.frame.Action(32911)->isEnabled(), c.left);
        EXPECT_EQ(f.frame.Action(32912)->isEnabled(), c.right);
    }
    Activate(f.frame, one);
    // Triggered with the first tab active, 32912 closes the two labels after it. Neither was
    // modified, so no question stops it.
    f.frame.Action(32912)->trigger();
    EXPECT_EQ(f.frame.Views(), QList<CQVRClientView*>{one});
}

// Two and three are modified, so closing the tabs after one asks about each of them in tab order.
// Two gets Yes, but the scripted save dialog cancels, so the save fails and two stays open. Three
// gets No and closes unsaved. The single preset proves the save dialog opened only once.
TEST(Frame, CloseRightKeepsTheLabelWhoseSaveFails) {
    FrameFixture f;
    shelltest::ScriptedSaveLabel save;
    save.cancel = true;
    CQVRClientView* one = f.frame.NewDocument();
    CQVRClientView* two = f.frame.NewDocument();
    CQVRClientView* three = f.frame.NewDocument();
    // Pushing an undo step marks the label as modified, which is what makes closing it ask the
    // save question.
    two->GetDocument()->Canvas().PushUndo(3);
    three->GetDocument()->Canvas().PushUndo(3);
    // The answers are used in the order the questions come.
    f.prompt.answers = {UserPrompt::Answer::Yes, UserPrompt::Answer::No};
    Activate(f.frame, one);
    f.frame.Action(32912)->trigger();
    EXPECT_EQ(f.prompt.messages,
              QStringList({QStringLiteral("设计器中的标签已改变，是否保存更改？"),
                           QStringLiteral("设计器中的标签已改变，是否保存更改？")}));
    EXPECT_EQ(save.presets.size(), 1);
    EXPECT_EQ(f.frame.Views(), (QList<CQVRClientView*>{one, two}));

    // Close the others from the second: the first goes, the modified second stays active.
    f.prompt.messages.clear();
    Activate(f.frame, two);
    // One was never modified, so it closes with no question. Two is the tab that stays, so it is
    // left alone.
    f.frame.Action(32910)->trigger();
    EXPECT_EQ(f.frame.Views(), QList<CQVRClientView*>{two});
    EXPECT_TRUE(f.prompt.messages.isEmpty());
}

// Esc or the close button on the save question (the sink's Cancel) keeps the labels open and
// modified, whatever closes them, and the program running; nothing is saved.
TEST(Frame, DismissedSaveQuestionKeepsTheLabelsOpen) {
    // Each case names a way of closing, the action that does it, and how many save questions it
    // must ask.
    const struct {
        const char* how;
        std::function<void(CMainFrame&)> close;
        int questions; // both labels are asked when each closes on its own
    } closers[] = {
        {"关闭", [](CMainFrame& frame) { frame.Action(57602)->trigger(); }, 1},
        {"关闭窗口", [](CMainFrame& frame) { frame.Action(57648)->trigger(); }, 1},
        {"关闭所有标签", [](CMainFrame& frame) { frame.Action(32909)->trigger(); }, 2},
        {"关闭其他标签",
         [](CMainFrame& frame) {
             // Activating the first label first means 32910 closes only the second one.
             Activate(frame, frame.Views().front());
             frame.Action(32910)->trigger();
         },
         1},
        {"the tab's close button",
         [](CMainFrame& frame) {
             // An ASSERT inside this void lambda returns only from the lambda. The loop still goes
             // on to the checks below, which then fail.
             auto* tabs = frame.findChild<QTabBar*>(QStringLiteral("documentTabs"));
             ASSERT_NE(tabs, nullptr);
             QWidget* button = tabs->tabButton(tabs->currentIndex(), QTabBar::RightSide);
             ASSERT_NE(button, nullptr);
             QTest::mouseClick(button, Qt::LeftButton);
         },
         1},
        {"退出", [](CMainFrame& frame) { frame.Action(57665)->trigger(); }, 1},
        {"the main window's close", [](CMainFrame& frame) { frame.close(); }, 1},
    };
    for (const auto& c : closers) {
        SCOPED_TRACE(c.how);
        // A fresh fixture and fresh scripted save for each case, so one closer's leftovers cannot
        // affect the next.
        FrameFixture f;
        shelltest::ScriptedSaveLabel save;
        CQVRClientView* one = f.frame.NewDocument();
        CQVRClientView* two = f.frame.NewDocument();
        for (CQVRClientView* view : {one, two})
            view->GetDocument()->Canvas().PushUndo(3);
        // Two Cancels are queued, which is enough for either expected count. Where only one
        // question is asked, the second answer is never used.
        f.prompt.answers = {UserPrompt::Answer::Cancel, UserPrompt::Answer::Cancel};
        c.close(f.frame);
        EXPECT_EQ(f.prompt.messages,
                  QStringList(c.questions, QStringLiteral("设计器中的标签已改变，是否保存更改？")));
        EXPECT_EQ(f.frame.Views(), (QList<CQVRClientView*>{one, two}));
        for (CQVRClientView* view : {one, two})
            EXPECT_TRUE(view->GetDocument()->IsModified());
        // The frame is still visible, so neither quitting nor the main window's close went
        // through.
        EXPECT_TRUE(f.frame.isVisible());
        EXPECT_TRUE(save.presets.isEmpty());
    }
}

// 57603 on a new, unsaved label opens the label save dialog with the label's name as the preset.
// The file then appears in the folder the scripted dialog was given.
TEST(Frame, TabSaveRunsTheLabelsSave) {
    FrameFixture f;
    shelltest::ScriptedSaveLabel save;
    save.folder = f.folder.path("Files/UserLabels");
    f.frame.NewDocument();
    f.frame.Action(57603)->trigger();
    EXPECT_EQ(save.presets, QStringList{QStringLiteral("新建标签")});
    EXPECT_TRUE(QFile::exists(save.folder + "/我的标签.zlf"));
}

// The chosen look is written to the settings key "ApplicationLook" and read back by the next
// frame. With nothing stored it is 215, and only the current look's action is checked.
TEST(Frame, LookSurvivesASettingsReopenAndDefaultsTo215) {
    TempSettings settings;
    {
        shelltest::RecordingPrompt prompt;
        CMainFrameStandard frame;
        EXPECT_EQ(frame.CurrentLook(), 215);
        EXPECT_TRUE(frame.Action(215)->isChecked());
        frame.Action(208)->trigger();
        EXPECT_EQ(frame.CurrentLook(), 208);
        EXPECT_TRUE(frame.Action(208)->isChecked());
        EXPECT_FALSE(frame.Action(215)->isChecked());
    }
    EXPECT_EQ(QSettings().value("ApplicationLook").toInt(), 208);
    shelltest::RecordingPrompt prompt;
    CMainFrameStandard again;
    EXPECT_EQ(again.CurrentLook(), 208);
    EXPECT_TRUE(again.Action(208)->isChecked());
    // The black look gives a dark window with light text.
    again.Action(216)->trigger();
    // Lightness runs from 0 to 255, so below 128 means a dark window and above 128 means light
    // text.
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 128);
}

// The spies are made after both labels are opened, so those earlier activations are not counted.
// Each Activate then emits each refill signal once, giving counts of 1 and then 2.
TEST(Frame, TabSwitchRefillsTheFieldAndPropertiesPanes) {
    FrameFixture f;
    CQVRClientView* one = f.frame.NewDocument();
    CQVRClientView* two = f.frame.NewDocument();
    QSignalSpy fields(&f.frame, &CMainFrame::fieldPaneRefilled);
    QSignalSpy properties(&f.frame, &CMainFrame::propertiesPaneRefilled);
    Activate(f.frame, one);
    EXPECT_EQ(fields.count(), 1);
    EXPECT_EQ(properties.count(), 1);
    Activate(f.frame, two);
    EXPECT_EQ(fields.count(), 2);
    EXPECT_EQ(properties.count(), 2);
}

// Selecting one element makes the font toolbar show its format: the text's face, size in points
// and colours, then the box's line and fill colours. Controls the box does not set keep their last
// value.
TEST(Frame, SelectionShowsItsFormatInTheFontToolbar) {
    FrameFixture f;
    f.frame.NewDocument();
    UIBaseCanvas& canvas = f.Canvas();
    DLabel& text = Add(canvas, Text(canvas, 500, 500));
    text.font.setFaceName(u"黑体");
    // 16 points written in hundredths of a millimetre: 16 × 2540 / 72 is about 564. FontSizeText
    // turns it back into points, since 564 × 72 / 2540 is about 15.99, and shows "16".
    text.font.lfHeight = MulDiv(16, 2540, 72);
    text.textColor = MakeColorRef(255, 0, 0);
    // -1 is the "none" colour; the colour buttons offer it as a separate entry.
    text.backgroundColor = -1;
    DBox& box = Add(canvas, Box(canvas, 100, 100, 900, 900));
    box.lineColor = MakeColorRef(0, 0, 255);
    box.fillColor = static_cast<int32_t>(MakeColorRef(0, 255, 0));
    auto* width = f.frame.findChild<QComboBox*>("32869");
    auto* style = f.frame.findChild<QComboBox*>("32870");
    // Width and style are set before any selection. After the box is selected they still read 3
    // and 2.
    width->setCurrentIndex(3);
    style->setCurrentIndex(2);

    Select(canvas, {&text});
    EXPECT_EQ(f.frame.FontNameText(), QStringLiteral("黑体"));
    // Points, as the text dialog and the properties pane show them.
    EXPECT_EQ(f.frame.FontSizeText(), QStringLiteral("16"));
    EXPECT_EQ(f.frame.FontColor(), static_cast<int32_t>(MakeColorRef(255, 0, 0)));
    EXPECT_EQ(f.frame.BackColor(), -1);
    Select(canvas, {&box});
    EXPECT_EQ(f.frame.LineColor(), static_cast<int32_t>(MakeColorRef(0, 0, 255)));
    EXPECT_EQ(f.frame.FillColor(), static_cast<int32_t>(MakeColorRef(0, 255, 0)));
    EXPECT_EQ(f.frame.FontNameText(), QStringLiteral("黑体"));
    EXPECT_EQ(width->currentIndex(), 3);
    EXPECT_EQ(style->currentIndex(), 2);
    // Two selected: nothing is written back.
    box.lineColor = 0;
    Select(canvas, {&box, &text});
    EXPECT_EQ(f.frame.LineColor(), static_cast<int32_t>(MakeColorRef(0, 0, 255)));
}

// HelpOpener is a replaceable static opener. It is saved, swapped for one that only records the
// path, and put back at the end.
TEST(Frame, HelpFileMissingOrOpened) {
    FrameFixture f;
    QStringList opened;
    auto keep = CMainFrame::HelpOpener();
    CMainFrame::HelpOpener() = [&opened](const QString& path) {
        opened << path;
        return true;
    };
    const QString help = f.folder.path("QVR_标准版_v3.8.chm");
    QDir().mkpath(help); // a folder of that name is not the help file
    f.frame.Action(32943)->trigger();
    EXPECT_EQ(f.prompt.messages, QStringList{QStringLiteral("帮助文档丢失！")});
    QDir().rmdir(help);
    // Now it is a real file, so the help action opens it and shows no new message.
    shelltest::WriteBytes(help, "chm");
    f.frame.Action(32943)->trigger();
    // Still only the one message left from the missing-file attempt.
    EXPECT_EQ(f.prompt.messages.size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/QVR_标准版_v3.8.chm")));
    CMainFrame::HelpOpener() = keep;
}

// A disabled toolbar button must look like the disabled frame of its toolbar picture, drawn at the
// centre over the background. The screenshot and the built image are compared channel by channel.
TEST(Frame, DisabledButtonShowsFrameOne) {
    FrameFixture f;
    f.frame.NewDocument();
    auto* cut = f.frame.findChild<QToolButton*>("32815");
    ASSERT_NE(cut, nullptr);
    ASSERT_FALSE(cut->isEnabled());
    const QImage shot = cut->grab().toImage();
    const ToolbarPicture picture = ToolbarPicture::Load(480);
    ASSERT_FALSE(picture.isNull());
    auto expected = [&shot](const QPixmap& frame) {
        QImage image(shot.size(), QImage::Format_ARGB32);
        image.fill(shot.pixel(0, 0)); // the corners show the background only
        QPainter p(&image);
        // Centres the frame in the button. For example, a 16-pixel-wide frame in a 24-pixel-wide
        // button starts at x = (24 − 16) / 2 = 4.
        p.drawPixmap((image.width() - frame.width()) / 2, (image.height() - frame.height()) / 2,
                     frame);
        return image;
    };
    // A difference of up to 2 allows for rounding when the button is drawn. Being more than 40
    // away from the normal frame shows the disabled frame is really the one in use.
    EXPECT_LE(MaxDifference(shot, expected(picture.disabled)), 2);
    EXPECT_GT(MaxDifference(shot, expected(picture.normal)), 40);
}

// Only 32857 and 32868 offer the "none" entry. Every colour menu holds 32 swatch buttons, and
// palette entries 17 and 31 have fixed values.
TEST(Frame, ColourButtonsNoneOutlineAndPalette) {
    FrameFixture f;
    for (const auto& [id, none] :
         {std::pair{32856, false}, {32857, true}, {32867, false}, {32868, true}}) {
        auto* button = f.frame.findChild<CColorMenuButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->HasNoneEntry(), none) << id;
        EXPECT_EQ(button->menu()->findChild<QAction*>("none") != nullptr, none) << id;
        EXPECT_EQ(button->menu()->findChildren<QToolButton*>().size(), 32) << id;
    }
    EXPECT_EQ(ToolbarPalette()[17], MakeColorRef(88, 48, 224));
    EXPECT_EQ(ToolbarPalette()[31], MakeColorRef(96, 96, 96));

    auto* fill = f.frame.findChild<CColorMenuButton*>("32868");
    fill->SetColor(-1);
    QImage shot = fill->grab().toImage();
    // The colour strip is the bottom 12 rows of the button. With "none" it is an open black
    // outline: the left, top and bottom edges are black and the middle row is not. A real colour
    // fills the same strip, edges included.
    const int top = shot.height() - 12;
    EXPECT_EQ(QColor(shot.pixel(3, top + 2)), QColor(Qt::black));  // left edge
    EXPECT_EQ(QColor(shot.pixel(10, top)), QColor(Qt::black));     // top edge
    EXPECT_EQ(QColor(shot.pixel(10, top + 5)), QColor(Qt::black)); // bottom edge
    EXPECT_NE(QColor(shot.pixel(10, top + 3)), QColor(Qt::black)); // inside: open
    fill->SetColor(static_cast<int32_t>(MakeColorRef(255, 0, 0)));
    shot = fill->grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(10, top + 3)), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(3, top + 2)), QColor(Qt::red));

    // "其他..." takes the colour dialog's choice and sends the command.
    auto keep = CColorMenuButton::ColorDialog();
    CColorMenuButton::ColorDialog() = [](QWidget*, ColorRef& c) {
        c = MakeColorRef(1, 2, 3);
        return true;
    };
    fill->ChooseOther();
    EXPECT_EQ(fill->Color(), static_cast<int32_t>(MakeColorRef(1, 2, 3)));
    CColorMenuButton::ColorDialog() = keep;
}

// The window list shows one row per open label, with the active label, the second, as the current
// row. Close shuts the selected row's label and the list drops that row. Activate accepts the
// dialog and makes the selected label active.
TEST(Frame, WindowListActivatesAndCloses) {
    FrameFixture f;
    CQVRClientView* one = f.frame.NewDocument();
    CQVRClientView* two = f.frame.NewDocument();
    auto dialog = f.frame.MakeWindowList();
    auto* list = dialog->findChild<QListWidget*>("windows");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("新建标签"));
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(0);
    dialog->findChild<QPushButton*>("close")->click();
    EXPECT_EQ(f.frame.Views(), QList<CQVRClientView*>{two});
    EXPECT_EQ(list->count(), 1);
    (void)one;
    list->setCurrentRow(0);
    dialog->findChild<QPushButton*>("activate")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(f.frame.ActiveView(), two);
}

namespace {

// When this variable is set, the test process is the child started under Xvfb and does the drawing
// and grabbing itself.
const char* kChildVariable = "QVR_FRAME_XVFB_CHILD";

// The screenshot goes next to the test binary, where both the child and the parent process can
// find it.
QString ScreenshotPath() {
    return QCoreApplication::applicationDirPath() + "/shell_frame_xvfb.png";
}

// xwd dumps the root window, xwdtopnm and pnmtopng turn it into a PNG, and sh takes the target
// path as $0. Without pipefail the exit code is that of pnmtopng alone. The old file is removed
// first so a stale shot cannot pass.
void GrabScreen(const QString& target) {
    QFile::remove(target);
    const auto grab = testsupport::runProcess(
        "sh", {"-c", "xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng > \"$0\"", target});
    ASSERT_EQ(grab.exitCode, 0) << grab.err.toStdString();
}

// Opens the sample label, selects its single-line text elements one after another, and shows the
// frame at 1600×1000, the size of the Xvfb screen. It grabs the whole screen, then opens a second
// label and grabs the window list by itself.
void ShowFrameAndGrab() {
    FrameFixture f;
    const QString label = f.folder.path("Files/UserLabels/价格标签.zlf");
    shelltest::WriteBytes(label, shelltest::SampleLabelBytes());
    CQVRClientView* view = f.frame.OpenDocumentFile(label);
    ASSERT_NE(view, nullptr);
    UIBaseCanvas& canvas = view->GetDocument()->Canvas();
    for (auto& [id, e] : canvas.elements)
        if (e->GetKind() == ElementKind::SingleLineText)
            Select(canvas, {e.get()});
    f.frame.setGeometry(0, 0, 1600, 1000);
    f.frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // Exposure can come before all painting is done. qWait keeps processing events for 200 ms so
    // the grab shows the drawn frame.
    QTest::qWait(200);
    GrabScreen(ScreenshotPath());
    // The open-labels list over the frame.
    f.frame.NewDocument();
    auto list = f.frame.MakeWindowList();
    list->move(600, 300);
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    QTest::qWait(100);
    list->grab().save(QCoreApplication::applicationDirPath() + "/shell_window_list_xvfb.png");
}

} // namespace

// Run normally, the test starts itself again under xvfb-run with the child variable set, then
// checks the two pictures the child wrote. Run as the child, it only draws and grabs.
TEST(FrameXvfb, WholeFrameWithALabelOpen) {
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        ShowFrameAndGrab();
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    // env sets the child variable and the xcb platform, then runs xvfb-run. -a picks a free
    // display, -s passes the 24-bit 1600×1000 screen to the server, and the filter limits the
    // child to this suite.
    const auto run = testsupport::runProcess(
        "env", {QString("%1=1").arg(kChildVariable), "QT_QPA_PLATFORM=xcb", "xvfb-run", "-a", "-s",
                "-screen 0 1600x1000x24", self, "--gtest_filter=FrameXvfb.*"});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    const QImage shot(ScreenshotPath());
    ASSERT_FALSE(shot.isNull()) << "no screenshot";
    QSet<QRgb> colours;
    // Every third pixel is sampled, about 534 × 334 points for a 1600×1000 shot. More than 40
    // distinct colours means the frame was really drawn rather than left blank.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 40);
    const QImage list(QCoreApplication::applicationDirPath() + "/shell_window_list_xvfb.png");
    ASSERT_FALSE(list.isNull());
    EXPECT_GT(list.width(), 150);
}

// Hiding pane 151 and hiding the status bar through its menu item are both carried into the next
// frame. The status bar's action 59393 follows its visibility. The popup menu of toolbars and
// panes lists them all.
TEST(Frame, PaneLayoutIsKeptAcrossRuns) {
    TempSettings settings;
    shelltest::RecordingPrompt prompt;
    {
        CMainFrameStandard frame;
        frame.show();
        frame.findChild<QDockWidget*>("151")->hide();
        // The status bar hidden through 视图 > 状态栏.
        QAction* statusBarItem = nullptr;
        for (QAction* menu : frame.menuBar()->actions())
            if (menu->menu() && menu->text() == QStringLiteral("视图(&V)"))
                for (QAction* a : menu->menu()->actions())
                    if (a->text() == QStringLiteral("状态栏(&S)"))
                        statusBarItem = a;
        ASSERT_NE(statusBarItem, nullptr);
        statusBarItem->trigger();
        ASSERT_FALSE(frame.statusBar()->isVisible());
        // No label is open, so close is accepted without a question. The frame is then destroyed
        // at the end of the block, before the next one reads the layout.
        ASSERT_TRUE(frame.close());
    }
    CMainFrameStandard again;
    again.show();
    EXPECT_FALSE(again.findChild<QDockWidget*>("151")->isVisible());
    EXPECT_TRUE(again.findChild<QDockWidget*>("152")->isVisible());
    EXPECT_FALSE(again.statusBar()->isVisible()) << "the hidden status bar came back";
    EXPECT_FALSE(again.Action(59393)->isChecked());
    // Shown again, it stays shown.
    again.Action(59393)->trigger();
    EXPECT_TRUE(again.statusBar()->isVisible());
    {
        // Again is neither closed nor destroyed here, so the third frame sees the status bar
        // setting stored when it was shown again, not one stored at close.
        CMainFrameStandard third;
        third.show();
        EXPECT_TRUE(third.statusBar()->isVisible());
        EXPECT_TRUE(third.Action(59393)->isChecked());
    }
    // The toolbars-and-panes menu lists every toolbar and pane with a check mark.
    QMenu* list = again.createPopupMenu();
    QStringList names;
    for (QAction* a : list->actions())
        if (!a->isSeparator())
            names << a->text();
    // createPopupMenu hands ownership of the new menu to the caller, so it is deleted once its
    // texts are read.
    delete list;
    for (const char* name :
         {"主工具栏", "字体工具栏", "对象工具栏", "对齐工具栏", "我的标签", "属性", "数据件"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(name))) << name;
}

// Opening a label fills the field tree 191 from the canvas bindings. Acting on a row selects the
// element bound to it.
TEST(Frame, OpeningALabelFillsTheFieldPaneFromTheCanvas) {
    FrameFixture f;
    const QString path = f.folder.path("Files/UserLabels/a.zlf");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(shelltest::SampleLabelBytes());
    file.close();
    ASSERT_NE(f.frame.OpenDocumentFile(path), nullptr);
    auto* list = f.frame.findChild<QTreeWidget*>("191");
    ASSERT_NE(list, nullptr);
    // The sample label binds one text to "名称".
    ASSERT_EQ(list->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_TRUE(row->text(0) == "名称" || row->text(1) == "名称");
    // A double-click selects the bound element in the label.
    list->setCurrentItem(list->topLevelItem(0));
    // The handler is called directly rather than simulating a mouse double-click. It acts on the
    // current item set just above.
    f.frame.findChild<CDataSourceWnd*>("152")->OnFieldDblClk();
    ASSERT_EQ(f.Canvas().selectionMap.size(), 1u);
    EXPECT_EQ(f.Canvas().selectionMap.begin()->second->GetId(),
              ClientData().bindings().front().elementId);
}

// Labels opened from the cloud's cache (SrvLabels) stay off the recent-file list; labels
// opened from anywhere else go on it, the latest first.
TEST(Frame, RecentFileListLeavesOutTheCloudCache) {
    // The four recent-file slots are 57616 to 57619, and only the visible ones are read.
    FrameFixture f;
    const QString mine = f.folder.path("Files/UserLabels/mine.zlf");
    const QString cached = GetSrvLabelsDir() + "/fetched.zlf";
    // This file's name contains "SrvLabels" but it lies outside the cache, so the test shows that
    // exclusion goes by location, not by the text of the name.
    const QString elsewhere = f.folder.path("elsewhere/SrvLabels-like.zlf");
    for (const QString& path : {mine, cached, elsewhere}) {
        QDir().mkpath(QFileInfo(path).path());
        shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
        ASSERT_NE(f.frame.OpenDocumentFile(path), nullptr) << path.toStdString();
    }
    QStringList shown;
    for (int id = 57616; id <= 57619; ++id)
        if (f.frame.Action(id)->isVisible())
            shown << f.frame.Action(id)->text();
    EXPECT_EQ(shown, QStringList({"&1 " + elsewhere, "&2 " + mine}));
    // Nor does a cached label come back from the stored list, however its path is written: a
    // ".." after a link to a folder in the cache stays in the cache.
    ASSERT_TRUE(QDir().mkpath(GetSrvLabelsDir() + "/sub"));
    // elsewhere/lnk points into the cache, so "elsewhere/lnk/../fetched.zlf" leads on disk to the
    // cached file. Tidying the path as plain text would instead give elsewhere/fetched.zlf.
    ASSERT_TRUE(QFile::link(GetSrvLabelsDir() + "/sub", f.folder.path("elsewhere/lnk")));
    for (const QString& stored : {cached, f.folder.path("elsewhere/lnk/../fetched.zlf")}) {
        SCOPED_TRACE(stored.toStdString());
        // A stored entry is written straight into the settings. The new frame reads it when it is
        // built, and the entry must not appear in any slot.
        QSettings().setValue(QStringLiteral("Recent File List/File1"), stored);
        CMainFrameStandard again;
        for (int id = 57616; id <= 57619; ++id)
            EXPECT_FALSE(again.Action(id)->text().contains(QStringLiteral("fetched.zlf")));
    }
}

// A path whose ".." follows a linked folder reads the file below the link's target: that file
// is the label's path, its recent entry and its key, its save writes there, and the file the
// path spells as text is never touched. A label outside the user's labels reached so has no
// file path, so its save asks for a new name instead of writing over a user's label.
TEST(Frame, ALinkedFolderThenDotDotKeepsTheFileRead) {
    // users/lnk points to users/C/sub, so users/lnk/../k.zlf reads users/C/k.zlf ("read"), while
    // the same path tidied as text gives users/k.zlf ("spelt"). users/out points to elsewhere/sub,
    // so its "../k.zlf" reaches elsewhere/k.zlf ("outside").
    FrameFixture f;
    shelltest::ScriptedSaveLabel saveDialog;
    saveDialog.folder = f.folder.path("Files/UserLabels/C");
    const QString users = f.folder.path("Files/UserLabels");
    const QString read = users + "/C/k.zlf";
    const QString spelt = users + "/k.zlf";
    const QString outside = f.folder.path("elsewhere/k.zlf");
    ASSERT_TRUE(QDir().mkpath(users + "/C/sub"));
    ASSERT_TRUE(QDir().mkpath(f.folder.path("elsewhere/sub")));
    for (const QString& path : {read, spelt, outside})
        shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    ASSERT_TRUE(QFile::link(users + "/C/sub", users + "/lnk"));
    ASSERT_TRUE(QFile::link(f.folder.path("elsewhere/sub"), users + "/out"));
    // Activates the view, deletes one element with 32814, the command whose shortcut is Delete, so
    // the label becomes modified, then runs 32800. After that the label must be unmodified again.
    auto deleteOneAndSave = [&](CQVRClientView* view) {
        f.frame.ActivateView(view);
        UIBaseCanvas& canvas = view->GetDocument()->Canvas();
        Select(canvas, {canvas.elements.begin()->second.get()});
        f.frame.RunCommand(32814);
        ASSERT_TRUE(view->GetDocument()->IsModified());
        f.frame.RunCommand(32800);
        EXPECT_FALSE(view->GetDocument()->IsModified());
    };

    CQVRClientView* view = f.frame.OpenDocumentFile(users + "/lnk/../k.zlf");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument()->LabelPath(), read);
    EXPECT_EQ(view->GetDocument()->Canvas().filePath, read);
    EXPECT_EQ(f.frame.RecentFiles(), QStringList{read});
    // Opening the resolved path finds the view already open, because the label's key is the file
    // read, not the text of the path.
    EXPECT_EQ(f.frame.OpenDocumentFile(read), view);
    // Spelt is a different file, so it opens in its own view and goes to the front of the recent
    // list.
    CQVRClientView* other = f.frame.OpenDocumentFile(spelt);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, view);
    EXPECT_EQ(f.frame.RecentFiles(), (QStringList{spelt, read}));

    deleteOneAndSave(view);
    // The save wrote to the file that was read. Spelt is unchanged and no save dialog opened.
    const QByteArray edited = shelltest::ReadBytes(read);
    EXPECT_NE(edited, shelltest::SampleLabelBytes());
    EXPECT_EQ(shelltest::ReadBytes(spelt), shelltest::SampleLabelBytes());
    EXPECT_TRUE(saveDialog.presets.isEmpty());

    // Closed and opened again by its recent entry: the file read, with the change.
    const size_t elements = view->GetDocument()->Canvas().elements.size();
    for (QMdiSubWindow* window : f.frame.MdiArea()->subWindowList())
        if (window->widget() == view)
            window->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(f.frame.Views().size(), 1);
    // The recent list is now {spelt, read}, so the second slot, 57617, reopens read.
    f.frame.Action(57617)->trigger();
    ASSERT_EQ(f.frame.Views().size(), 2);
    EXPECT_EQ(f.frame.ActiveView()->GetDocument()->Canvas().filePath, read);
    EXPECT_EQ(f.frame.ActiveView()->GetDocument()->Canvas().elements.size(), elements);

    // Outside is not among the user's labels. The label still reads it, but its file path stays
    // empty, so its save goes through the dialog and writes 我的标签.zlf into folder C, leaving
    // outside and spelt as they were.
    CQVRClientView* far = f.frame.OpenDocumentFile(users + "/out/../k.zlf");
    ASSERT_NE(far, nullptr);
    EXPECT_NE(far, other);
    EXPECT_EQ(far->GetDocument()->LabelPath(), outside);
    EXPECT_TRUE(far->GetDocument()->Canvas().filePath.isEmpty());
    deleteOneAndSave(far);
    EXPECT_EQ(saveDialog.presets, QStringList{"新建标签"});
    EXPECT_EQ(far->GetDocument()->Canvas().filePath, saveDialog.folder + "/我的标签.zlf");
    EXPECT_TRUE(QFileInfo(saveDialog.folder + "/我的标签.zlf").isFile());
    EXPECT_EQ(shelltest::ReadBytes(outside), shelltest::SampleLabelBytes());
    EXPECT_EQ(shelltest::ReadBytes(spelt), shelltest::SampleLabelBytes());
}

// Save as onto the file of another open label would be undone by that label's own save: it
// is refused with a message, however the path is written, and the file is left as it was.
// Onto its own file or any other it writes. The recent-file list holds one entry per file.
TEST(Frame, SaveAsNeverWritesOverAnotherOpenLabel) {
    // The picker answers only SaveFile, and with a path chosen per case. It is installed here and
    // removed with SetPicker(nullptr) after the cases.
    FrameFixture f;
    struct Picker : FilePicker {
        QString OpenFile(QWidget*, const QString&, const QString&, const QString&) override {
            return {};
        }
        QString SaveFile(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
            return answer;
        }
        QString ChooseFolder(QWidget*, const QString&, const QString&) override { return {}; }
        QString answer;
    } picker;
    SetPicker(&picker);
    const QString a = f.folder.path("Files/UserLabels/a.zlf");
    const QString b = f.folder.path("Files/UserLabels/b.zlf");
    for (const QString& path : {a, b})
        shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    // "labels" is a second spelling of the user labels folder, reached through a link.
    ASSERT_TRUE(QFile::link(f.folder.path("Files/UserLabels"), f.folder.path("labels")));
    ASSERT_NE(f.frame.OpenDocumentFile(a), nullptr);
    CQVRClientView* second = f.frame.OpenDocumentFile(b);
    ASSERT_NE(second, nullptr);
    frametest::Select(second->GetDocument()->Canvas(),
                      {second->GetDocument()->Canvas().elements.begin()->second.get()});
    f.frame.RunCommand(32814);
    ASSERT_TRUE(second->GetDocument()->IsModified());
    // The bytes the modified second label encodes to, which any save as that goes through must
    // write.
    const QByteArray edited = [&] {
        std::vector<char> out;
        UIBaseCanvas& c = second->GetDocument()->Canvas();
        EncodeZLFLabel(&c.paper, c.elements, out);
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }();

    // Refused: a itself; a through the link; and a through the link without extension, where
    // ".zlf" is added, the replace question gets Yes and the refusal follows. Written: A.zlf,
    // which differs from a.zlf by case, and b, the label's own file.
    const struct {
        QString answer;
        QString written;             // the file written, or empty when refused
        bool askedToReplace = false; // ".zlf" is added and a.zlf exists: Yes to the question
    } cases[] = {
        {a, {}},
        {f.folder.path("labels/a.zlf"), {}},
        {f.folder.path("labels/a"), {}, true},
        {f.folder.path("Files/UserLabels/A.zlf"), f.folder.path("Files/UserLabels/A.zlf")},
        {b, b},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        f.prompt.messages.clear();
        if (c.askedToReplace)
            f.prompt.answers = {UserPrompt::Answer::Yes};
        picker.answer = c.answer;
        // Save as runs on the active label, the second one opened.
        f.frame.RunCommand(32935);
        // After every case a's file still holds the sample bytes.
        EXPECT_EQ(shelltest::ReadBytes(a), shelltest::SampleLabelBytes());
        if (c.written.isEmpty()) {
            EXPECT_EQ(f.prompt.messages.size(), c.askedToReplace ? 2 : 1);
            // value() returns an empty string on an empty list, so a missing message fails the
            // check instead of reading out of range.
            EXPECT_EQ(f.prompt.messages.value(f.prompt.messages.size() - 1),
                      "该标签已在设计器中打开，不能覆盖！");
        } else {
            EXPECT_TRUE(f.prompt.messages.isEmpty());
            EXPECT_EQ(shelltest::ReadBytes(c.written), edited);
        }
        // No case opens or closes a view.
        EXPECT_EQ(f.frame.Views().size(), 2);
    }
    SetPicker(nullptr);

    // a closed and opened again through the link: still one entry for it.
    f.frame.MdiArea()->subWindowList(QMdiArea::CreationOrder).first()->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(f.frame.Views().size(), 1);
    ASSERT_NE(f.frame.OpenDocumentFile(f.folder.path("labels/a.zlf")), nullptr);
    // Reopened through the link, a takes first place under that spelling and replaces its earlier
    // entry instead of adding a second one; b follows.
    EXPECT_EQ(f.frame.RecentFiles(), (QStringList{f.folder.path("labels/a.zlf"), b}));
}
