/*
 * Builds the designer's main window: command actions keyed by id, the menu bar, four toolbars, six
 * docked panes and the status bar. Every action sits in actions_. By default its trigger goes to
 * RunCommand, which handles frame commands itself and passes document commands to the active
 * view's document through runOnActive. UpdateCommandStates runs after most commands and view
 * changes and applies the states that the active document reports. The menus switch between a
 * no-label and a label layout as document windows come and go. The look, layout, status bar
 * visibility and recent files persist in QSettings.
 */
#include "shell/MainFrame.h"

#include "addin/AddinManagerDialog.h"
#include "canvas/ClientData.h"
#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "canvas/dialogs/PenStyleComboBox.h"
#include "data/DataSetDlg.h"
#include "data/DataSourceDlg.h"
#include "jobs/LogDlg.h"
#include "model/DataFolders.h"
#include "model/IniFile.h"
#include "model/LabelLibrary.h"
#include "shell/AboutBox.h"
#include "shell/AutoSaveSettings.h"
#include "shell/CloudListDlg.h"
#include "shell/CloudStorage.h"
#include "shell/DesignView.h"
#include "shell/FieldPane.h"
#include "shell/FrameCommandTexts.h"
#include "shell/InstallationId.h"
#include "shell/LabelLibraryPane.h"
#include "shell/PicturePane.h"
#include "shell/PropertiesPane.h"
#include "shell/ShellServices.h"
#include "shell/SymbolPane.h"
#include "shell/ToolbarControls.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// The settings key of the chosen look, shared by ReadApplicationLook and ApplyLook.
constexpr char kLookKey[] = "ApplicationLook";
const QString kProgramTitle = QStringLiteral("Lumetta标准版");
constexpr char kStateKey[] = "MainFrame/State";
// The window state leaves the status bar out: whether it is shown is kept on its own.
constexpr char kStatusBarKey[] = "MainFrame/StatusBar";
// The recent files as "Recent File List/File1" to "File4", menu commands 57616 to 57619.
constexpr int kRecentFileCount = 4;
constexpr int kFirstRecentFileId = 57616;
// Turns a zero-based slot into a one-based key: index 0 reads "Recent File List/File1".
QString RecentFileKey(int index) {
    return QStringLiteral("Recent File List/File%1").arg(index + 1);
}

// A file inside the cloud's cache folder SrvLabels.
bool IsCloudCacheFile(const QString& path) {
    // Both paths are normalised the same way. The appended slash stops the cache folder itself,
    // and any sibling folder whose name merely starts with the same text, from matching.
    const QString cache = PathAsOpened(GetSrvLabelsDir());
    return PathAsOpened(path).startsWith(cache + QLatin1Char('/'));
}

// The panes: caption, id, left or right side.
struct PaneInfo {
    const char* caption;
    int id;
};
// This order is also the order of the panes in the toolbars-and-panes menu. Only the properties
// pane (151) takes its caption from this table.
constexpr PaneInfo kPanes[] = {{"我的图标", 135}, {"预置图标", 136}, {"我的标签", 133},
                               {"预置标签", 134}, {"数据件", 152},   {"属性", 151}};

// The button pictures of the plain toolbar buttons, in button order; 0 is a separator.
struct ButtonInfo {
    int id;
    unsigned picture;
};
// Every nonzero id here must already have an action from buildActions, because addPictureButton
// looks it up in actions_.
constexpr ButtonInfo kMainButtons[] = {
    {57600, 313}, {57601, 314}, {32800, 320}, {32802, 316}, {32803, 315}, {32817, 329}, {0, 0},
    {32805, 319}, {32806, 326}, {0, 0},       {32815, 480}, {32816, 481}, {33817, 482}, {0, 0},
    {32807, 322}, {32808, 317}, {0, 0},       {32809, 324}, {32810, 325}, {32811, 323}, {0, 0},
    {32812, 311}, {32813, 321}, {32954, 332}, {57664, 312}};
constexpr ButtonInfo kObjectButtons[] = {{32830, 442}, {32831, 446}, {32832, 448}, {32833, 444},
                                         {32834, 443}, {32835, 449}, {32837, 450}, {32841, 499},
                                         {32838, 445}, {32839, 441}, {32840, 447}};
constexpr ButtonInfo kAlignButtons[] = {{32820, 437}, {32821, 435}, {32822, 432}, {32823, 434},
                                        {32824, 433}, {32825, 436}, {0, 0},       {32880, 491},
                                        {32881, 492}, {0, 0},       {32826, 487}, {32827, 488},
                                        {32828, 489}, {32829, 490}, {0, 0},       {32891, 478},
                                        {32892, 476}, {32893, 479}, {32894, 477}};

// Commands the document answers (the rest belong to the frame or the view).
bool IsDocumentCommand(int id) {
    static const int kIds[] = {32800, 32935, 32802, 32807, 32808, 32815, 32816, 33817, 32814, 32818,
                               32805, 32806, 32809, 32810, 32811, 32812, 32825, 32826, 32827, 32828,
                               32829, 32880, 32881, 32891, 32892, 32893, 32894, 32906, 32907, 32830,
                               32831, 32832, 32833, 32834, 32835, 32913, 32914, 32838, 32839, 32840,
                               32841, 32850, 32851, 32852, 32853, 32854, 32855, 32856, 32857, 32859,
                               32860, 32861, 32862, 32863, 32864, 32865, 32866, 32867, 32868, 32869,
                               32870, 32872, 32820, 32821, 32822, 32823, 32824};
    // A linear search over the fixed table; ids outside it belong to the frame or the view.
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// Width and height in pixels of every picture button; the text tool adds 12 pixels along one side.
constexpr int kButtonSize = 30;

// Undo, redo, cut, copy, paste, delete and select all: keys of the design view.
constexpr int kViewKeyCommands[] = {32807, 32808, 32815, 32816, 33817, 32814, 32818};
// Only these commands are scoped to the view instead of the frame; buildActions and
// onActiveViewChanged treat them apart.
bool IsViewKeyCommand(int id) {
    return std::find(std::begin(kViewKeyCommands), std::end(kViewKeyCommands), id) !=
           std::end(kViewKeyCommands);
}

CQVRClientView* ViewOf(QMdiSubWindow* window) {
    // Null both for a missing window and for a window whose widget is not a label view.
    return window ? dynamic_cast<CQVRClientView*>(window->widget()) : nullptr;
}

} // namespace

int ReadApplicationLook() {
    QSettings settings;
    bool ok = false;
    // A stored value that is not a number falls back to kDefaultLook. A number outside the known
    // range passes through here, and ApplyLook's range check then ignores it.
    const int look = settings.value(kLookKey, kDefaultLook).toInt(&ok);
    return ok ? look : kDefaultLook;
}

QPalette LookPalette(int look, int lastOffice2007Look) {
    // Looks 211 to 214 borrow the colours of the last Office 2007 style look, so they never reach
    // the switch below as themselves.
    if (look >= 211 && look <= 214)
        look = lastOffice2007Look;
    // Window, button, highlight and (for dark looks) text colours per look.
    struct Colours {
        QColor window, button, highlight, text;
    };
    // These starting colours serve look 205 and any value the switch does not list.
    Colours c{QColor(0xD4, 0xD0, 0xC8), QColor(0xD4, 0xD0, 0xC8), QColor(0x0A, 0x24, 0x6A),
              Qt::black};
    switch (look) {
    case 206:
        c = {QColor(0xF0, 0xEF, 0xEA), QColor(0xEB, 0xEA, 0xE4), QColor(0x31, 0x6A, 0xC5),
             Qt::black};
        break;
    case 207:
        c = {QColor(0xEC, 0xE9, 0xD8), QColor(0xF4, 0xF3, 0xEE), QColor(0x31, 0x6A, 0xC5),
             Qt::black};
        break;
    case 208:
        c = {QColor(0xC3, 0xDA, 0xF9), QColor(0xE3, 0xEF, 0xFF), QColor(0x31, 0x6A, 0xC5),
             Qt::black};
        break;
    case 209:
        c = {QColor(0xEE, 0xED, 0xE5), QColor(0xF5, 0xF4, 0xEE), QColor(0x31, 0x6A, 0xC5),
             Qt::black};
        break;
    case 210:
        c = {QColor(0xE9, 0xEC, 0xEE), QColor(0xF0, 0xF2, 0xF5), QColor(0x33, 0x99, 0xFF),
             Qt::black};
        break;
    case 215:
        c = {QColor(0xD5, 0xE4, 0xF2), QColor(0xE4, 0xEE, 0xF9), QColor(0x3D, 0x7B, 0xC7),
             Qt::black};
        break;
    case 216:
        c = {QColor(0x53, 0x53, 0x53), QColor(0x6A, 0x6A, 0x6A), QColor(0xE8, 0x9B, 0x34),
             Qt::white};
        break;
    case 217:
        c = {QColor(0xE2, 0xE5, 0xEB), QColor(0xEE, 0xF0, 0xF4), QColor(0x6F, 0x86, 0xA8),
             Qt::black};
        break;
    case 218:
        c = {QColor(0xD3, 0xE7, 0xE3), QColor(0xE6, 0xF2, 0xEF), QColor(0x2F, 0x8C, 0x7D),
             Qt::black};
        break;
    case 219:
        c = {QColor(0xE9, 0xEE, 0xF5), QColor(0xF4, 0xF7, 0xFB), QColor(0x33, 0x99, 0xFF),
             Qt::black};
        break;
    default:
        break;
    }
    // The palette starts from Qt's default, and only the roles set below change.
    QPalette p;
    p.setColor(QPalette::Window, c.window);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Button, c.button);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, c.button);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Highlight, c.highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xE1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    // On the dark look, where text is white, disabled window text uses a lighter grey so that it
    // still stands out from the dark background.
    p.setColor(QPalette::Disabled, QPalette::WindowText,
               c.text == Qt::white ? QColor(0xB0, 0xB0, 0xB0) : QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x90, 0x90, 0x90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x90, 0x90, 0x90));
    return p;
}

std::function<bool(const QString&)>& CMainFrame::HelpOpener() {
    // Returned by reference so that another opener can be assigned in its place. The default hands
    // the local file to the desktop's handler and returns whether that succeeded.
    static std::function<bool(const QString&)> opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

std::function<bool(const QUrl&)>& CMainFrame::WebOpener() {
    // The same replaceable pattern as HelpOpener, used for web pages.
    static std::function<bool(const QUrl&)> opener = [](const QUrl& page) {
        return QDesktopServices::openUrl(page);
    };
    return opener;
}

const QUrl& CMainFrame::TutorialPage() {
    static const QUrl page(QStringLiteral("https://www.corvane.example/video/"));
    return page;
}

CMainFrame::CMainFrame(QWidget* parent) : DesignerWindow(parent) {
    // A stored Office 2007 style look (215 to 218) also becomes the look that 211 to 214 borrow.
    look_ = ReadApplicationLook();
    if (look_ >= 215 && look_ <= 218)
        lastOffice2007Look_ = look_;
    setObjectName(QStringLiteral("130"));
    setDockNestingEnabled(true);
    // Actions are built first because menus, toolbars and docks all look them up in actions_.
    // fillBarsMenu needs the docks and toolbars to exist already.
    buildActions();
    buildMenus();
    buildToolbars();
    buildDocks();
    buildStatusBar();
    fillBarsMenu();

    // The document tabs: a close button on the active tab, menu 501 on a right click.
    MdiArea()->setTabsClosable(true);
    // The tab bar exists only when the area shows tabs; without one, the tab menu has nothing to
    // open it.
    if (auto* tabs = MdiArea()->findChild<QTabBar*>()) {
        tabs->setObjectName(QStringLiteral("documentTabs"));
        tabs->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tabs, &QTabBar::customContextMenuRequested, this, [this, tabs](const QPoint& at) {
            // A right click first activates the clicked tab's window, so menu 501 acts on that
            // label. A click outside any tab gives -1 and leaves the active window unchanged.
            const int index = tabs->tabAt(at);
            const QList<QMdiSubWindow*> windows = MdiArea()->subWindowList();
            if (index >= 0 && index < windows.size())
                MdiArea()->setActiveSubWindow(windows[index]);
            // The tab commands' enabled states are refreshed for the now-active tab before the
            // menu opens.
            UpdateTabMenu();
            tabMenu_->exec(tabs->mapToGlobal(at));
        });
    }
    connect(MdiArea(), &QMdiArea::subWindowActivated, this, [this] { onActiveViewChanged(); });
    // Paste availability depends on the clipboard, so any clipboard change refreshes the states.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
            [this] { UpdateCommandStates(); });

    QSettings settings;
    // QMainWindow restores toolbars and docks by object name, so this runs only after all of them
    // are named.
    restoreState(settings.value(kStateKey).toByteArray());
    ApplyLook(look_);
    // The frame starts with the no-label menus; onActiveViewChanged switches them when a window
    // appears.
    showMenusFor(false);
    UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
    // The windows close after this part of the frame is gone: no more updates.
    MdiArea()->disconnect(this);
    QApplication::clipboard()->disconnect(this);
    // The event filter is taken off the watched view so that the view's later events no longer
    // reach a frame being destroyed.
    if (watchedView_)
        watchedView_->removeEventFilter(this);
    watchedView_ = nullptr;
}

QAction* CMainFrame::Action(int id) const {
    // Unlike actions_[id], looking up an unknown id here returns null without adding an entry.
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

QAction* CMainFrame::makeAction(int id, const QString& text, std::function<void()> run) {
    // The action is owned by the frame and named by its id. It gets a status tip and tooltip only
    // when the command text tables have them.
    auto* action = new QAction(text, this);
    action->setObjectName(QString::number(id));
    const QString prompt = CommandPrompt(id);
    if (!prompt.isEmpty())
        action->setStatusTip(prompt);
    const QString tooltip = CommandTooltip(id);
    if (!tooltip.isEmpty())
        action->setToolTip(ToolbarTooltip(tooltip, prompt));
    // An action without its own handler routes its id through RunCommand.
    if (!run)
        run = [this, id] { RunCommand(id); };
    connect(action, &QAction::triggered, this, std::move(run));
    // A second makeAction with the same id replaces the map entry, while the earlier action stays
    // a child of the frame.
    actions_[id] = action;
    return action;
}

void CMainFrame::buildActions() {
    // Document commands: texts from their strings (the tooltip part).
    for (int id :
         {32800, 32935, 32802, 32803, 32954, 32807, 32808, 32815, 32816, 33817, 32814, 32818, 32805,
          32806, 32809, 32810, 32811, 32812, 32820, 32821, 32822, 32823, 32824, 32825, 32826, 32827,
          32828, 32829, 32880, 32881, 32891, 32892, 32893, 32894, 32906, 32907, 32830, 32831, 32832,
          32833, 32834, 32835, 32837, 32838, 32839, 32840, 32841, 32850, 32851, 32852, 32853, 32854,
          32855, 32856, 32857, 32859, 32860, 32861, 32862, 32863, 32864, 32865, 32866, 32867, 32868,
          32869, 32870, 32872, 32817, 32813, 57600, 57601, 57664})
        makeAction(id, CommandTooltip(id));
    // These actions get their checked state from ComputeCommandStates, applied in
    // UpdateCommandStates.
    for (int id :
         {32805, 32806, 32812, 32852, 32853, 32854, 32855, 32859, 32860, 32861, 32862, 32863,
          32864, 32830, 32831, 32832, 32833, 32834, 32835, 32837, 32838, 32839, 32840, 32841})
        actions_[id]->setCheckable(true);
    makeAction(32913, QStringLiteral("单行文本"));
    makeAction(32914, QStringLiteral("多行文本"));

    // Menu texts of the shared commands.
    const std::pair<int, const char*> menuTexts[] = {
        {57600, "新建(&N)"},      {57601, "打开(&O)..."}, {32800, "保存(&S)"},
        {32935, "另存为(&A)..."}, {32807, "撤销(&U)"},    {32808, "重做(&Y)"},
        {32815, "剪切(&T)"},      {32816, "复制(&C)"},    {33817, "粘贴"},
        {32814, "删除(&D)"},      {32818, "全选(&A)"},    {57664, "关于 Lumetta(&A)..."}};
    // These texts replace the tooltip text given above with the menu text and its accelerator.
    for (const auto& [id, text] : menuTexts)
        actions_[id]->setText(QString::fromUtf8(text));
    const std::pair<int, QKeySequence> keys[] = {
        {57600, QKeySequence(Qt::CTRL | Qt::Key_N)}, {57601, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {32800, QKeySequence(Qt::CTRL | Qt::Key_S)}, {32814, QKeySequence(Qt::Key_Delete)},
        {32816, QKeySequence(Qt::CTRL | Qt::Key_C)}, {32815, QKeySequence(Qt::CTRL | Qt::Key_X)},
        {33817, QKeySequence(Qt::CTRL | Qt::Key_V)}, {32808, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {32807, QKeySequence(Qt::CTRL | Qt::Key_Z)}, {32818, QKeySequence(Qt::CTRL | Qt::Key_A)}};
    for (const auto& [id, key] : keys)
        actions_[id]->setShortcut(key);
    // The edit keys belong to the label being edited: they act while its view has the focus,
    // and a pane's own keys (the label tree's copy, an edit's select-all) stay the pane's.
    for (int id : kViewKeyCommands)
        actions_[id]->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    // Close and close-window both close the active document. The tab menu's save runs the document
    // save command on the active view.
    makeAction(57602, QStringLiteral("关闭(&C)"), [this] { CloseActiveDocument(); });
    makeAction(57603, QStringLiteral("保存(&S)"), [this] { runOnActive(32800); });
    makeAction(57648, QStringLiteral("关闭窗口(&N)"), [this] { CloseActiveDocument(); });
    makeAction(57665, QStringLiteral("退出(&X)"), [this] { close(); });
    makeAction(32956, QStringLiteral("打开云端标签"));
    makeAction(32952, QStringLiteral("快速录入(&I)"));
    makeAction(32929, QStringLiteral("打印日志(&L)"), [this] { ShowPrintLog(); });
    makeAction(32943, QStringLiteral("帮助手册(&H)"), [this] { openHelp(); });
    makeAction(32941, QStringLiteral("视频教程(&V)"), [] {
        // A browser that does not start is not reported.
        WebOpener()(TutorialPage());
    });
    makeAction(32947, QStringLiteral("插件管理(&E)"), [this] {
        AddinManagerDialog dialog(GetProgramFilePath(), this);
        dialog.exec();
    });
    makeAction(32930, QStringLiteral("数据源配置(&S)"), [this] {
        CDataSourceDlg dialog(GetDataSourceDir(), this);
        dialog.exec();
    });
    makeAction(32931, QStringLiteral("数据集配置(&C)"), [this] {
        CDataSetDlg dialog(this);
        dialog.exec();
    });
    makeAction(132, QStringLiteral("窗口(&W)..."), [this] { showWindowList(); });
    // The toggle stores the new state at once, so the next start shows or hides the bar the same
    // way.
    QAction* statusBarAction = makeAction(59393, QStringLiteral("状态栏(&S)"), [this] {
        const bool shown = !statusBar()->isVisible();
        statusBar()->setVisible(shown);
        QSettings().setValue(kStatusBarKey, shown);
    });
    statusBarAction->setCheckable(true);
    {
        // Read here so that the bar is already hidden before the window first shows. The bar is
        // shown when the key is missing.
        const bool shown = QSettings().value(kStatusBarKey, true).toBool();
        statusBarAction->setChecked(shown);
        if (!shown)
            statusBar()->hide();
    }

    looks_ = new QActionGroup(this);
    // The group is exclusive, so checking one look unchecks the previous one.
    looks_->setExclusive(true);
    const std::pair<int, const char*> lookTexts[] = {{205, "Windows 2000风格"},
                                                     {206, "Office XP风格"},
                                                     {207, "Windows XP风格"},
                                                     {208, "Office 2003风格"},
                                                     {209, "Visual Studio 2005风格"},
                                                     {210, "Visual Studio 2008风格"},
                                                     {215, "蓝色样式(&B)"},
                                                     {216, "黑色样式(&L)"},
                                                     {217, "银色样式(&S)"},
                                                     {218, "水绿色样式(&A)"},
                                                     {219, "Windows 7"}};
    for (const auto& [id, text] : lookTexts) {
        // An init-capture copies the id, since C++17 does not allow a structured binding to be
        // captured directly.
        QAction* a = makeAction(id, QString::fromUtf8(text), [this, id = id] { ApplyLook(id); });
        a->setCheckable(true);
        looks_->addAction(a);
    }

    // The tab commands of menu 501.
    makeAction(32909, QStringLiteral("关闭所有标签(&A)"), [this] { closeTabs(32909); });
    makeAction(32910, QStringLiteral("关闭其他标签(&O)"), [this] { closeTabs(32910); });
    makeAction(32911, QStringLiteral("关闭左侧标签(&L)"), [this] { closeTabs(32911); });
    makeAction(32912, QStringLiteral("关闭右侧标签(&R)"), [this] { closeTabs(32912); });
    // Menu 501 reuses the frame's actions, so its enabled states come from UpdateTabMenu.
    tabMenu_ = new QMenu(this);
    tabMenu_->setObjectName(QStringLiteral("501"));
    tabMenu_->addAction(actions_[57603]);
    tabMenu_->addAction(actions_[57602]);
    tabMenu_->addSeparator();
    for (int id : {32909, 32910, 32911, 32912})
        tabMenu_->addAction(actions_[id]);

    // Menu 502: the text kinds of the text-tool button.
    textToolMenu_ = new QMenu(this);
    textToolMenu_->setObjectName(QStringLiteral("502"));
    textToolMenu_->addAction(actions_[32913]);
    textToolMenu_->addAction(actions_[32914]);

    // Menu 119: the design view's edit menu.
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("119"));
    for (int id : {32815, 32816, 33817, 32814, 0, 32906, 32907}) {
        if (id == 0)
            contextMenu_->addSeparator();
        else
            contextMenu_->addAction(actions_[id]);
    }

    for (int i = 0; i < kRecentFileCount; ++i)
        makeAction(kFirstRecentFileId + i, {}, [this, i] { openRecentFile(i); });
    QSettings settings;
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString path = settings.value(RecentFileKey(i)).toString();
        // Empty keys, exact duplicates and files from the cloud cache are skipped, so the list can
        // come out shorter than four.
        if (!path.isEmpty() && !recentFiles_.contains(path) && !IsCloudCacheFile(path))
            recentFiles_ << path;
    }
    showRecentFiles();

    // Adding the actions to the frame keeps their shortcuts working while their menu is off the
    // bar, such as the window menu when no label is open. The view-key commands stay out here;
    // onActiveViewChanged adds them to each view.
    for (auto& [id, action] : actions_)
        if (!IsViewKeyCommand(id))
            addAction(action); // shortcuts work while the menus are hidden
}

void CMainFrame::buildMenus() {
    fileMenu_ = new QMenu(QStringLiteral("文件(&F)"), this);
    // The entries are rebuilt each time the menu opens, so files deleted since the last opening
    // drop off.
    connect(fileMenu_, &QMenu::aboutToShow, this, [this] { showRecentFiles(); });
    editMenu_ = new QMenu(QStringLiteral("编辑(&E)"), this);
    viewMenu_ = new QMenu(QStringLiteral("视图(&V)"), this);
    dataMenu_ = new QMenu(QStringLiteral("数据(&D)"), this);
    windowMenu_ = new QMenu(QStringLiteral("窗口(&W)"), this);
    helpMenu_ = new QMenu(QStringLiteral("帮助(&H)"), this);

    // Filled with the panes and toolbars once they exist.
    barsMenu_ = viewMenu_->addMenu(QStringLiteral("工具栏和停靠窗口(&T)"));
    barsMenu_->menuAction()->setObjectName(QStringLiteral("59392"));
    viewMenu_->addAction(actions_[59393]);
    QMenu* looks = viewMenu_->addMenu(QStringLiteral("应用程序外观(&A)"));
    for (int id : {205, 206, 207, 208, 209, 210})
        looks->addAction(actions_[id]);
    // The Office 2007 style looks form their own submenu; looks 211 to 214 have no menu entry.
    QMenu* office = looks->addMenu(QStringLiteral("Office 2007风格"));
    for (int id : {215, 216, 217, 218})
        office->addAction(actions_[id]);

    helpMenu_->addAction(actions_[32943]);
    helpMenu_->addAction(actions_[32941]);
    helpMenu_->addAction(actions_[32947]);
    helpMenu_->addSeparator();
    helpMenu_->addAction(actions_[57664]);
}

// Menu 130 while no label is open, menu 131 while one is.
void CMainFrame::showMenusFor(bool labelOpen) {
    // Remembered so that onActiveViewChanged rebuilds the menus only when the open state flips.
    labelMenus_ = labelOpen;
    // Each menu is cleared and refilled, so calling this twice leaves no duplicate entries.
    fileMenu_->clear();
    fileMenu_->addAction(actions_[57600]);
    fileMenu_->addAction(actions_[57601]);
    if (labelOpen) {
        fileMenu_->addAction(actions_[57602]);
        fileMenu_->addAction(actions_[32800]);
        fileMenu_->addAction(actions_[32935]);
    }
    fileMenu_->addSeparator();
    // The cloud entry shows its (C) accelerator only in the no-label layout.
    actions_[32956]->setText(labelOpen ? QStringLiteral("打开云端标签")
                                       : QStringLiteral("打开云端标签(C)"));
    fileMenu_->addAction(actions_[32956]);
    fileMenu_->addSeparator();
    for (int i = 0; i < kRecentFileCount; ++i)
        fileMenu_->addAction(actions_[kFirstRecentFileId + i]);
    fileMenu_->addSeparator();
    fileMenu_->addAction(actions_[57665]);

    editMenu_->clear();
    for (int id : {32807, 32808, 0, 32815, 32816, 33817, 32814, 0, 32818}) {
        if (id == 0)
            editMenu_->addSeparator();
        else
            editMenu_->addAction(actions_[id]);
    }
    dataMenu_->clear();
    if (labelOpen)
        dataMenu_->addAction(actions_[32952]);
    dataMenu_->addAction(actions_[32930]);
    dataMenu_->addAction(actions_[32931]);
    dataMenu_->addSeparator();
    dataMenu_->addAction(actions_[32929]);
    windowMenu_->clear();
    windowMenu_->addAction(actions_[57648]);
    windowMenu_->addAction(actions_[132]);

    // The bar itself is rebuilt. The edit and window menus appear only while a label is open; the
    // view, data and help menus appear always.
    QMenuBar* bar = menuBar();
    bar->clear();
    bar->addMenu(fileMenu_);
    if (labelOpen)
        bar->addMenu(editMenu_);
    bar->addMenu(viewMenu_);
    bar->addMenu(dataMenu_);
    if (labelOpen)
        bar->addMenu(windowMenu_);
    bar->addMenu(helpMenu_);
}

QToolBar* CMainFrame::makeToolBar(const QString& id, const QString& title, Qt::ToolBarArea area) {
    auto* bar = new QToolBar(title, this);
    bar->setObjectName(id);
    // The pictures are 24 pixels inside 30-pixel buttons.
    bar->setIconSize(QSize(24, 24));
    addToolBar(area, bar);
    return bar;
}

void CMainFrame::addPictureButton(QToolBar* bar, int id, unsigned picture) {
    // A zero id in the button tables stands for a separator.
    if (id == 0) {
        bar->addSeparator();
        return;
    }
    auto* button = new CToolbarPictureButton(picture, bar);
    // The button takes its text, tooltip, enabled state and checked state from the action.
    button->setDefaultAction(actions_[id]);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setObjectName(QString::number(id));
    bar->addWidget(button);
}

void CMainFrame::buildToolbars() {
    QToolBar* main =
        makeToolBar(QStringLiteral("130"), QStringLiteral("主工具栏"), Qt::TopToolBarArea);
    for (const ButtonInfo& b : kMainButtons)
        addPictureButton(main, b.id, b.picture);

    // The font toolbar starts a second row below the main toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    QToolBar* font =
        makeToolBar(QStringLiteral("452"), QStringLiteral("字体工具栏"), Qt::TopToolBarArea);
    // Picking a face or a size runs the box's command through RunCommand.
    fontName_ = new CFontNameBox([this] { RunCommand(32850); }, font);
    fontName_->setObjectName(QStringLiteral("32850"));
    fontName_->setToolTip(actions_[32850]->toolTip());
    font->addWidget(fontName_);
    font->addSeparator();
    fontSize_ = new CFontSizeBox([this] { RunCommand(32851); }, font);
    fontSize_->setObjectName(QStringLiteral("32851"));
    fontSize_->setToolTip(actions_[32851]->toolTip());
    font->addWidget(fontSize_);
    font->addSeparator();
    for (const ButtonInfo& b : {ButtonInfo{32852, 453}, {32853, 454}, {32854, 455}, {32855, 456}})
        addPictureButton(font, b.id, b.picture);
    font->addSeparator();
    // Each colour button uses its command's action. The none flag is set for the back and fill
    // colours, which also start at -1; the font and line colours start at 0.
    auto colourButton = [this, font](int id, unsigned picture, bool none, int32_t initial) {
        auto* button = new CColorMenuButton(picture, none, font);
        button->setDefaultAction(actions_[id]);
        button->setObjectName(QString::number(id));
        button->SetColor(initial);
        font->addWidget(button);
        return button;
    };
    fontColor_ = colourButton(32856, 457, false, 0);
    backColor_ = colourButton(32857, 458, true, -1);
    font->addSeparator();
    for (const ButtonInfo& b : {ButtonInfo{32859, 460},
                                {32860, 461},
                                {32861, 462},
                                {32862, 463},
                                {32863, 464},
                                {32864, 465}})
        addPictureButton(font, b.id, b.picture);
    font->addSeparator();
    lineColor_ = colourButton(32867, 468, false, 0);
    fillColor_ = colourButton(32868, 469, true, -1);
    font->addSeparator();
    lineWidth_ = new CPenWidthComboBox(font);
    lineWidth_->setObjectName(QStringLiteral("32869"));
    lineWidth_->setToolTip(actions_[32869]->toolTip());
    // activated fires only when the user picks an entry, so showing a document's value by setting
    // the index does not run the command again.
    connect(lineWidth_, &QComboBox::activated, this, [this] { RunCommand(32869); });
    font->addWidget(lineWidth_);
    lineStyle_ = new CPenStyleComboBox(font);
    lineStyle_->setObjectName(QStringLiteral("32870"));
    lineStyle_->AddPenStyles();
    // The style box starts with nothing selected.
    lineStyle_->setCurrentIndex(-1);
    lineStyle_->setFixedWidth(80);
    lineStyle_->setToolTip(actions_[32870]->toolTip());
    connect(lineStyle_, &QComboBox::activated, this, [this] { RunCommand(32870); });
    font->addWidget(lineStyle_);

    QToolBar* objects =
        makeToolBar(QStringLiteral("440"), QStringLiteral("对象工具栏"), Qt::LeftToolBarArea);
    for (const ButtonInfo& b : kObjectButtons) {
        // Only the text tool (32837) gets a menu button; every other object tool is a plain
        // picture button.
        if (b.id != 32837) {
            addPictureButton(objects, b.id, b.picture);
            continue;
        }
        textTool_ = new CMenuPictureButton(b.picture, objects);
        textTool_->setObjectName(QStringLiteral("32837"));
        textTool_->setDefaultAction(actions_[32837]);
        textTool_->setText(QStringLiteral("文本对象"));
        textTool_->setMenu(textToolMenu_);
        // With MenuButtonPopup, the main part of the button triggers 32837 and the arrow part
        // opens menu 502.
        textTool_->setPopupMode(QToolButton::MenuButtonPopup);
        // Room for the drop-down triangle below the picture on the vertical toolbar.
        textTool_->setFixedSize(kButtonSize, kButtonSize + 12);
        connect(objects, &QToolBar::orientationChanged, textTool_, [this](Qt::Orientation o) {
            // The extra 12 pixels go on the side where the arrow sits: 30 by 42 on a vertical bar,
            // 42 by 30 on a horizontal one.
            textTool_->setFixedSize(o == Qt::Vertical ? QSize(kButtonSize, kButtonSize + 12)
                                                      : QSize(kButtonSize + 12, kButtonSize));
        });
        objects->addWidget(textTool_);
    }

    QToolBar* align =
        makeToolBar(QStringLiteral("430"), QStringLiteral("对齐工具栏"), Qt::RightToolBarArea);
    for (const ButtonInfo& b : kAlignButtons)
        addPictureButton(align, b.id, b.picture);
}

void CMainFrame::buildDocks() {
    // The host is created before the label panes, which keep a raw pointer to it; the frame owns
    // it.
    libraryHost_ = std::make_unique<DesignerLibraryHost>(*this);
    std::map<int, QDockWidget*> docks;
    for (const PaneInfo& pane : kPanes) {
        QDockWidget* dock = nullptr;
        // 133 and 134 become the label panes, 135 and 136 the picture panes and 152 the field
        // pane; any other id becomes the properties dock.
        switch (pane.id) {
        case 133:
            dock = userLabels_ = new CUserLabelViewStandard(libraryHost_.get(), this);
            break;
        case 134:
            dock = new CSysLabelViewStandard(libraryHost_.get(), this);
            break;
        case 135:
            dock = new CUserImageViewStandard(this);
            break;
        case 136:
            dock = new CSysImageViewStandard(this);
            break;
        case 152:
            dock = fieldPane_ = new CDataSourceWnd(&ClientData().bindings(), this);
            // A field chosen in the pane selects its element in the active label, when one exists.
            fieldPane_->SetSelectElement([this](int id) {
                if (CQVRClientView* view = ActiveView())
                    view->GetDocument()->SelectElementById(id);
            });
            break;
        default:
            dock = new QDockWidget(QString::fromUtf8(pane.caption), this);
            dock->setObjectName(QString::number(pane.id));
            properties_ = new PropertiesPane(dock);
            dock->setWidget(properties_);
            break;
        }
        // Every pane can be closed, moved and floated; the toolbars-and-panes menu toggles a
        // closed one back.
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        docks[pane.id] = dock;
    }
    // properties_ is set only by the default branch above. The host gives the pane the active
    // canvas (null without a label), element selection and view repainting, each looked up at call
    // time.
    properties_->SetHost({[this]() -> UIBaseCanvas* {
                              CQVRClientView* view = ActiveView();
                              return view ? &view->GetDocument()->Canvas() : nullptr;
                          },
                          [this](int id) {
                              if (CQVRClientView* view = ActiveView())
                                  view->GetDocument()->SelectElementById(id);
                          },
                          [this] {
                              if (CQVRClientView* view = ActiveView())
                                  view->update();
                          }});
    // The left side has my labels above my pictures, each tabbed with its preset counterpart. The
    // right side has fields above properties, and raise picks the visible tab in each left group.
    addDockWidget(Qt::LeftDockWidgetArea, docks[133]);
    splitDockWidget(docks[133], docks[135], Qt::Vertical);
    tabifyDockWidget(docks[133], docks[134]);
    tabifyDockWidget(docks[135], docks[136]);
    addDockWidget(Qt::RightDockWidgetArea, docks[152]);
    splitDockWidget(docks[152], docks[151], Qt::Vertical);
    docks[133]->raise();
    docks[136]->raise();
    // Both side areas start 200 pixels wide.
    resizeDocks({docks[133], docks[152]}, {200, 200}, Qt::Horizontal);
}

// The panes, then the toolbars, each with its check mark.
void CMainFrame::fillBarsMenu() {
    // A dock is found by an object name equal to its pane id; a dock named otherwise is left out
    // of the menu.
    for (const PaneInfo& pane : kPanes)
        if (auto* dock =
                findChild<QDockWidget*>(QString::number(pane.id), Qt::FindDirectChildrenOnly))
            barsMenu_->addAction(dock->toggleViewAction());
    barsMenu_->addSeparator();
    for (const char* id : {"130", "452", "440", "430"})
        if (auto* bar = findChild<QToolBar*>(QLatin1String(id), Qt::FindDirectChildrenOnly))
            barsMenu_->addAction(bar->toggleViewAction());
}

void CMainFrame::buildStatusBar() {
    // The width is set only when a status label named "pane2" exists; otherwise nothing changes.
    if (auto* coordinates = findChild<QLabel*>(QStringLiteral("pane2")))
        coordinates->setFixedWidth(200);
}

void CMainFrame::SetStatusText(int pane, const QString& text) {
    // Pane 1 is the status text, pane 2 the coordinates and any other number a temporary message.
    // The repaint draws the text at once instead of waiting for the event loop.
    if (pane == 1)
        ShowStatusText(text);
    else if (pane == 2)
        ShowCoordinates(text);
    else
        statusBar()->showMessage(text);
    statusBar()->repaint();
}

void CMainFrame::ApplyLook(int look) {
    // Numbers outside 205 to 219 are ignored, with no change.
    if (look < 205 || look > 219)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    look_ = look;
    if (look >= 215 && look <= 218)
        lastOffice2007Look_ = look;
    // The style is switched to Fusion only when another style is active, so repeated look changes
    // do not recreate it.
    if (QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(LookPalette(look, lastOffice2007Look_));
    // Looks 211 to 214 have no action, so in that case the group is left with none checked.
    if (QAction* a = Action(look))
        a->setChecked(true);
    else if (looks_->checkedAction())
        looks_->checkedAction()->setChecked(false);
    QSettings settings;
    settings.setValue(kLookKey, look);
    update();
    QApplication::restoreOverrideCursor();
}

QList<CQVRClientView*> CMainFrame::Views() const {
    QList<CQVRClientView*> views;
    // Creation order keeps the list stable when activation changes; the tab commands and the
    // window list index into it.
    for (QMdiSubWindow* window : MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (CQVRClientView* view = ViewOf(window))
            views << view;
    return views;
}

void CMainFrame::runOnActive(int id) {
    // Without an active view the command is dropped, and only the states are refreshed.
    if (CQVRClientView* view = ActiveView())
        RunDocumentCommand(*view->GetDocument(), id, this);
    UpdateCommandStates();
}

void CMainFrame::RunCommand(int id) {
    switch (id) {
    case 57600:
        NewDocument();
        break;
    case 57601: {
        const QString path =
            Picker().OpenFile(this, QStringLiteral("打开"), QStringLiteral("Lumetta文件 (*.zlf)"));
        // An empty path means the picker was cancelled.
        if (!path.isEmpty())
            OpenDocumentFile(path);
        break;
    }
    case 32813: {
        CQVRSetup dialog(this);
        dialog.exec();
        break;
    }
    case 57664: {
        CAboutDlg dialog(this);
        dialog.exec();
        break;
    }
    case 32817:
    // Both ids run the active view's quick input.
    case 32952:
        if (CQVRClientView* view = ActiveView())
            view->QuickInput();
        break;
    case 32837:
        // The text tool answers by opening its button's menu.
        if (textTool_ && textTool_->isVisible())
            textTool_->showMenu();
        break;
    case 32803:
        if (CQVRClientView* view = ActiveView())
            view->GetDocument()->ProofPrint();
        break;
    case 32954:
        // Uploads the active label's canvas under its name, with this machine's id and the
        // endpoint read from the settings.
        if (CQVRClientView* view = ActiveView())
            UploadDocumentToCloud(view->GetDocument()->Canvas(), view->GetDocument()->Name(), this,
                                  GetMachineId(), CloudEndpointFromSettings());
        break;
    case 32956:
        // A fetched label opens from the cache and so has no file path of its own.
        RunCloudListDialog(this, &GetMachineId, [this](const QString& path) {
            return OpenDocumentFile(path) != nullptr;
        });
        break;
    default:
        // Ids that are neither handled above nor document commands do nothing.
        if (IsDocumentCommand(id))
            runOnActive(id);
        break;
    }
    // The states are refreshed after every command, including cancelled dialogs.
    UpdateCommandStates();
}

void CMainFrame::UpdateCommandStates() {
    CQVRClientView* view = ActiveView();
    // Without a label the document's buttons have no one to answer them.
    for (auto& [id, action] : actions_) {
        // First pass: every document command, plus the text tool, quick input and proof print,
        // follows only whether a view is active. The document's own states below refine this.
        if (IsDocumentCommand(id) || id == 32837 || id == 32817 || id == 32803)
            action->setEnabled(view != nullptr);
    }
    // The cloud commands need the service's address from the settings file, read again only
    // when the file has changed.
    const QFileInfo settingsFile(GetAppIniPath());
    const QDateTime stamp = settingsFile.exists() ? settingsFile.lastModified() : QDateTime();
    const qint64 size = settingsFile.exists() ? settingsFile.size() : -1;
    // The endpoint is read again only when the file's stamp or size differs from the last check. A
    // missing file gives a null stamp, so the check then reruns on every call until the file
    // appears.
    if (stamp != cloudSettingsStamp_ || size != cloudSettingsSize_ || stamp.isNull()) {
        cloudSettingsStamp_ = stamp;
        cloudSettingsSize_ = size;
        cloudEnabled_ = CloudCommandsEnabled(CloudEndpointFromSettings());
    }
    const bool cloud = cloudEnabled_;
    // Uploading needs the cloud and an active label; opening from the cloud needs only the cloud.
    actions_[32954]->setEnabled(cloud && view != nullptr);
    actions_[32956]->setEnabled(cloud);
    for (int id : {57602, 57603, 57648, 32952})
        actions_[id]->setEnabled(view != nullptr);
    for (QWidget* w : {static_cast<QWidget*>(fontName_), static_cast<QWidget*>(fontSize_),
                       static_cast<QWidget*>(lineWidth_), static_cast<QWidget*>(lineStyle_)})
        w->setEnabled(view != nullptr);
    // Without a view, no per-command states are computed; the first pass has already disabled
    // everything that needs a view.
    if (!view)
        return;
    const std::map<int, CommandState> states =
        ComputeCommandStates(ReadUpdateInput(*view->GetDocument()));
    // A state without an enabled or checked value leaves that part of the action as the first pass
    // set it.
    for (const auto& [id, state] : states) {
        QAction* action = Action(id);
        if (!action)
            continue;
        if (state.enabled)
            action->setEnabled(*state.enabled);
        if (state.checked)
            action->setChecked(*state.checked);
    }
    // The boxes follow their commands' rules.
    auto follow = [this](QWidget* w, int id) { w->setEnabled(actions_[id]->isEnabled()); };
    follow(fontName_, 32850);
    follow(fontSize_, 32851);
    follow(lineWidth_, 32869);
    follow(lineStyle_, 32870);
}

void CMainFrame::onActiveViewChanged() {
    CQVRClientView* view = ActiveView();
    // The menu layout follows whether any window exists, even when none is active.
    const bool open = !MdiArea()->subWindowList().isEmpty();
    if (open != labelMenus_)
        showMenusFor(open);
    setWindowTitle(view ? QStringLiteral("%1 - %2").arg(view->windowTitle(), kProgramTitle)
                        : QString(kProgramTitle));
    if (view) {
        // The delete action serves as a marker: a view that already has it has all the view-key
        // actions, so they are added once per view.
        if (!view->actions().contains(actions_[32814]))
            for (int id : kViewKeyCommands)
                view->addAction(actions_[id]);
        // The event filter moves from the old view to the new one. The destroyed connection clears
        // watchedView_, so the destructor never touches a deleted view.
        if (watchedView_ != view) {
            if (watchedView_)
                watchedView_->removeEventFilter(this);
            view->installEventFilter(this);
            watchedView_ = view;
            connect(view, &QObject::destroyed, this, [this, view] {
                if (watchedView_ == view)
                    watchedView_ = nullptr;
            });
        }
        CQVRStandardDoc* doc = view->GetDocument();
        // The document then republishes its fields and its selection to the panes.
        doc->OnDataSourceChanged(nullptr);
        doc->OnSelectItemsChanged(nullptr, 0);
    } else {
        // No label: its fields, properties and pointer position are not shown any more.
        ClientData().bindings().clear();
        RefreshFieldPane();
        properties_->ShowNothing();
        ShowCoordinates(QString());
        Q_EMIT propertiesPaneRefilled();
    }
    UpdateTabMenu();
    UpdateCommandStates();
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedView_) {
        switch (event->type()) {
        // The refresh is deferred to the next pass of the event loop, so the states are read after
        // the canvas has handled the event.
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
            // The canvas may have changed its tool or selection by itself.
            QTimer::singleShot(0, this, [this] { UpdateCommandStates(); });
            break;
        default:
            break;
        }
    }
    // The event is always passed on; the filter only watches.
    return DesignerWindow::eventFilter(watched, event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // The base class decides whether closing goes ahead, and the layout is saved only when it
    // does.
    DesignerWindow::closeEvent(event);
    if (event->isAccepted()) {
        QSettings settings;
        settings.setValue(kStateKey, saveState());
    }
}

void CMainFrame::UpdateTabMenu() {
    const QList<CQVRClientView*> views = Views();
    const qsizetype active = views.indexOf(ActiveView());
    // With three labels and the first one active, close-others and close-right are enabled but
    // close-left is not. With the last one active, close-others and close-left are enabled. With
    // one label, or none active, only close-all is enabled.
    const bool several = views.size() >= 2 && active >= 0;
    actions_[32909]->setEnabled(true);
    actions_[32910]->setEnabled(several);
    actions_[32911]->setEnabled(several && active != 0);
    actions_[32912]->setEnabled(several && active != views.size() - 1);
}

void CMainFrame::closeDocuments(const QList<CQVRClientView*>& views) {
    for (CQVRClientView* view : views) {
        // Each label closes through its own question; a failed save keeps it open.
        for (QMdiSubWindow* window : MdiArea()->subWindowList()) {
            if (window->widget() == view) {
                window->close();
                break;
            }
        }
    }
    // Pending deferred deletions run now, so windows that were deleted on close are gone before
    // callers call Views() again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void CMainFrame::closeTabs(int which) {
    // The states are recomputed first, so a stale enabled flag cannot lead to closing the wrong
    // tabs.
    UpdateTabMenu();
    if (!actions_[which]->isEnabled())
        return;
    const QList<CQVRClientView*> views = Views();
    const qsizetype active = views.indexOf(ActiveView());
    QList<CQVRClientView*> chosen;
    for (qsizetype i = 0; i < views.size(); ++i) {
        // With A, B, C and D open and B active, close-others takes A, C and D; close-left takes A;
        // close-right takes C and D.
        const bool take = which == 32909   ? true
                          : which == 32910 ? i != active
                          : which == 32911 ? i < active
                                           : i > active;
        if (take)
            chosen << views[i];
    }
    closeDocuments(chosen);
}

void CMainFrame::openHelp() {
    // The help file sits in the program folder under a fixed name.
    const QString path = GetProgramDir() + QStringLiteral("/QVR_标准版_v3.8.chm");
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        Prompt().Message(QStringLiteral("帮助文档丢失！"));
        return;
    }
    // The opener's result is ignored.
    HelpOpener()(path);
}

std::unique_ptr<QDialog> CMainFrame::MakeWindowList() {
    // The dialog is returned instead of run, so the caller decides how to show it; showWindowList
    // runs it modally and then discards it.
    auto dialog = std::make_unique<QDialog>(this);
    dialog->setObjectName(QStringLiteral("132"));
    dialog->setWindowTitle(QStringLiteral("窗口"));
    auto* list = new QListWidget(dialog.get());
    list->setObjectName(QStringLiteral("windows"));
    for (CQVRClientView* view : Views())
        list->addItem(view->windowTitle());
    // indexOf gives -1 when no view is active, which leaves no row selected.
    list->setCurrentRow(static_cast<int>(Views().indexOf(ActiveView())));
    auto* activate = new QPushButton(QStringLiteral("激活(&A)"), dialog.get());
    activate->setObjectName(QStringLiteral("activate"));
    auto* closeButton = new QPushButton(QStringLiteral("关闭窗口(&C)"), dialog.get());
    closeButton->setObjectName(QStringLiteral("close"));
    auto* done = new QPushButton(QStringLiteral("关闭"), dialog.get());
    done->setObjectName(QStringLiteral("2"));
    auto* side = new QVBoxLayout;
    side->addWidget(activate);
    side->addWidget(closeButton);
    side->addStretch();
    side->addWidget(done);
    auto* layout = new QHBoxLayout(dialog.get());
    layout->addWidget(list);
    layout->addLayout(side);
    auto chosen = [this, list]() -> CQVRClientView* {
        // Views() is read again at click time, so a row maps to whichever window holds that
        // position now.
        const QList<CQVRClientView*> now = Views();
        const int row = list->currentRow();
        return row >= 0 && row < now.size() ? now[row] : nullptr;
    };
    QDialog* raw = dialog.get();
    connect(activate, &QPushButton::clicked, raw, [this, chosen, raw] {
        if (CQVRClientView* view = chosen())
            ActivateView(view);
        // The dialog closes after Activate even when no row is selected.
        raw->accept();
    });
    connect(closeButton, &QPushButton::clicked, raw, [this, chosen, list] {
        if (CQVRClientView* view = chosen()) {
            closeDocuments({view});
            // The row is removed only when the view really closed; a label kept open by its save
            // question stays listed.
            if (!Views().contains(view))
                delete list->takeItem(list->currentRow());
        }
    });
    connect(done, &QPushButton::clicked, raw, &QDialog::reject);
    return dialog;
}

void CMainFrame::showWindowList() {
    MakeWindowList()->exec();
}

// With a selection, the element page shows the entry with the greatest key in selectionMap.
void CMainFrame::ShowProperties(UIBaseCanvas& canvas) {
    ShowSelectionFormat(canvas, *this);
    // The paper, or the element selected last.
    if (canvas.selectionMap.empty())
        properties_->ShowPaperPage(canvas.elements, &canvas.paper);
    else
        properties_->ShowElementPage(canvas.elements, canvas.selectionMap.rbegin()->second);
    Q_EMIT propertiesPaneRefilled();
    UpdateCommandStates();
}

void CMainFrame::SetTitle(QWidget* view, const QString& title) {
    // Titles from views that are not active are ignored; a view's title reaches the frame when
    // onActiveViewChanged runs for it.
    if (view && view == ActiveView())
        setWindowTitle(QStringLiteral("%1 - %2").arg(title, kProgramTitle));
}

void CMainFrame::RefreshFieldPane() {
    fieldPane_->RefreshFieldList();
    Q_EMIT fieldPaneRefilled();
    UpdateCommandStates();
}

void CMainFrame::AddRecentFile(const QString& path) {
    // Labels fetched from the cloud open from its cache: they are not the user's files.
    if (IsCloudCacheFile(path))
        return;
    // One entry per file, however its path was written.
    recentFiles_.removeIf([&path](const QString& f) { return IsSameLabelFile(f, path); });
    // For example, [A, B, C, D] with C reopened becomes [C, A, B, D], and a new file E then gives
    // [E, C, A, B].
    recentFiles_.prepend(path);
    while (recentFiles_.size() > kRecentFileCount)
        recentFiles_.removeLast();
    saveRecentFiles();
    showRecentFiles();
}

void CMainFrame::showRecentFiles() {
    int shown = 0;
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = actions_[kFirstRecentFileId + i];
        // A file moved or deleted since is left off the menu but kept in the list.
        const bool exists = i < recentFiles_.size() && QFileInfo(recentFiles_[i]).isFile();
        // Slots without an existing file are hidden, and the numbers count only the shown entries:
        // when slot 2's file is missing, slot 3 is labelled &2.
        action->setVisible(exists);
        // "&1 /path/name.zlf": the ampersands of the path are shown as they are.
        action->setText(
            exists ? QStringLiteral("&%1 %2").arg(++shown).arg(
                         QString(recentFiles_[i]).replace(QLatin1Char('&'), QStringLiteral("&&")))
                   : QString());
    }
}

void CMainFrame::saveRecentFiles() {
    QSettings settings;
    for (int i = 0; i < kRecentFileCount; ++i) {
        // Keys beyond the end of the list are removed, so a shortened list does not pick up old
        // entries at the next start.
        if (i < recentFiles_.size())
            settings.setValue(RecentFileKey(i), recentFiles_[i]);
        else
            settings.remove(RecentFileKey(i));
    }
}

void CMainFrame::openRecentFile(int index) {
    if (index < 0 || index >= recentFiles_.size())
        return;
    const QString path = recentFiles_[index];
    // A file that no longer opens leaves the list.
    if (!OpenDocumentFile(path)) {
        // removeAll matches the path exactly as stored.
        recentFiles_.removeAll(path);
        saveRecentFiles();
        showRecentFiles();
    }
}

void CMainFrame::ShowContextMenu(QWidget* view, const QPoint& screenPoint) {
    // Requests from a view that is not active are ignored. The states are refreshed so the menu
    // matches the current selection, and popup returns without waiting.
    if (view != ActiveView())
        return;
    UpdateCommandStates();
    contextMenu_->popup(screenPoint);
}

void CMainFrame::RefreshUserLabels() {
    // Refills the whole user label tree from its folder.
    userLabels_->RefreshTree();
}

// The accessors below read or set the toolbar boxes and colour buttons as they stand. A combo
// index reads -1 when nothing is selected.
QString CMainFrame::FontNameText() const {
    return fontName_->currentText();
}
QString CMainFrame::FontSizeText() const {
    return fontSize_->currentText();
}
int32_t CMainFrame::FontColor() const {
    return fontColor_->Color();
}
int32_t CMainFrame::BackColor() const {
    return backColor_->Color();
}
int32_t CMainFrame::LineColor() const {
    return lineColor_->Color();
}
int32_t CMainFrame::FillColor() const {
    return fillColor_->Color();
}
int CMainFrame::LineWidthIndex() const {
    return lineWidth_->currentIndex();
}
int CMainFrame::LineStyleIndex() const {
    return lineStyle_->currentIndex();
}
void CMainFrame::ShowFontName(const QString& face) {
    fontName_->ShowFace(face);
}
void CMainFrame::ShowFontSize(const QString& text) {
    fontSize_->ShowSize(text);
}
void CMainFrame::ShowFontColor(int32_t color) {
    fontColor_->SetColor(color);
}
void CMainFrame::ShowBackColor(int32_t color) {
    backColor_->SetColor(color);
}
void CMainFrame::ShowLineColor(int32_t color) {
    lineColor_->SetColor(color);
}
void CMainFrame::ShowFillColor(int32_t color) {
    fillColor_->SetColor(color);
}

CMainFrameStandard::CMainFrameStandard(QWidget* parent) : CMainFrame(parent) {}

void CMainFrameStandard::ShowPrintLog() {
    // Reprinted rows go to the program's quick-print dialog.
    CLogLocalDlg::SetQuickPrintHook(
        [](const PrintJobRecord& job) { PrintDialog().Run(job, nullptr); });
    // The hook is set again each time the dialog opens, before the dialog is built.
    CLogLocalDlg dialog;
    dialog.exec();
}

} // namespace vantrix
