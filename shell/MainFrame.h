#pragma once

#include "shell/DesignerWindow.h"
#include "shell/DocumentCommands.h"
#include "shell/UpdateRules.h"

#include <QDateTime>
#include <QDialog>
#include <QObject>
#include <functional>
#include <map>
#include <memory>

class QAction;
class QActionGroup;
class QDockWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QUrl;

namespace vantrix {

class CColorMenuButton;
class PropertiesPane;
class CDataSourceWnd;
class CUserLabelViewStandard;
class DesignerLibraryHost;
class CFontNameBox;
class CFontSizeBox;
class CMenuPictureButton;
class CPenStyleComboBox;
class CPenWidthComboBox;

// The application looks 205 to 219 as palettes of the Fusion style; the chosen one is kept
// as "ApplicationLook" in the settings (default 215).
inline constexpr int kDefaultLook = 215;
int ReadApplicationLook();
QPalette LookPalette(int look, int lastOffice2007Look);

// The designer's main frame: tabbed labels with their tab menu, the menus, the four
// toolbars and their controls, the status bar, the docking panes and the looks. Commands
// are actions named by their ids; the document commands go to the active label.
class CMainFrame : public DesignerWindow, public FormatControls {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    QAction* Action(int id) const;
    // The documents' views in the order they were opened.
    QList<CQVRClientView*> Views() const;
    int CurrentLook() const { return look_; }
    void ApplyLook(int look);
    // Recomputes the toolbar buttons from the active label.
    void UpdateCommandStates();
    // Runs a command as the menu, an accelerator or a toolbar would.
    void RunCommand(int id);
    // The document-tab menu 501 for the active label (not shown).
    QMenu* TabMenu() const { return tabMenu_; }
    void UpdateTabMenu();
    // Pane 1 of the status bar, set at once.
    void SetStatusText(int pane, const QString& text);
    // The two colour operations the document uses for a single selection.
    void SetLineColorButton(int32_t color) { ShowLineColor(color); }
    void SetFillColorButton(int32_t color) { ShowFillColor(color); }

    // The list of open labels (command 132): activate or close one.
    std::unique_ptr<QDialog> MakeWindowList();

    // How the help file is opened; tests replace it.
    static std::function<bool(const QString& path)>& HelpOpener();
    // How the tutorial page is opened in the browser; tests replace it.
    static std::function<bool(const QUrl& page)>& WebOpener();
    static const QUrl& TutorialPage();

    // FormatControls
    QString FontNameText() const override;
    QString FontSizeText() const override;
    int32_t FontColor() const override;
    int32_t BackColor() const override;
    int32_t LineColor() const override;
    int32_t FillColor() const override;
    int LineWidthIndex() const override;
    int LineStyleIndex() const override;
    void ShowFontName(const QString& face) override;
    void ShowFontSize(const QString& text) override;
    void ShowFontColor(int32_t color) override;
    void ShowBackColor(int32_t color) override;
    void ShowLineColor(int32_t color) override;
    void ShowFillColor(int32_t color) override;

    // The contents of the properties pane (dock 151).
    PropertiesPane* Properties() const { return properties_; }

    // FrameHooks
    void ShowProperties(UIBaseCanvas& canvas) override;
    void RefreshFieldPane() override;
    void RefreshUserLabels() override;
    // The caption shows the label's name before the program's.
    void SetTitle(QWidget* view, const QString& title) override;
    void AddRecentFile(const QString& path) override;
    void ShowContextMenu(QWidget* view, const QPoint& screenPoint) override;

    // The edit menu 119 of the design view (not shown).
    QMenu* ContextMenu() const { return contextMenu_; }
    // The recent files, most recent first (at most four).
    const QStringList& RecentFiles() const { return recentFiles_; }

Q_SIGNALS:
    void fieldPaneRefilled();
    void propertiesPaneRefilled();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The print log (command 32929); the standard frame shows it.
    virtual void ShowPrintLog() = 0;

private:
    QAction* makeAction(int id, const QString& text, std::function<void()> run = {});
    void buildActions();
    void buildMenus();
    void showMenusFor(bool labelOpen);
    void buildToolbars();
    void buildDocks();
    void buildStatusBar();
    void fillBarsMenu();
    QToolBar* makeToolBar(const QString& id, const QString& title, Qt::ToolBarArea area);
    void addPictureButton(QToolBar* bar, int id, unsigned picture);
    void onActiveViewChanged();
    void closeDocuments(const QList<CQVRClientView*>& views);
    void closeTabs(int which);
    void openHelp();
    void showWindowList();
    void runOnActive(int id);
    void showRecentFiles();
    void saveRecentFiles();
    void openRecentFile(int index);

    std::map<int, QAction*> actions_;
    QActionGroup* looks_ = nullptr;
    int look_ = kDefaultLook;
    int lastOffice2007Look_ = kDefaultLook;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* barsMenu_ = nullptr;
    QMenu* dataMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QMenu* tabMenu_ = nullptr;
    QMenu* textToolMenu_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    QStringList recentFiles_;
    // The settings file's time stamp and size when the cloud state was last read.
    QDateTime cloudSettingsStamp_;
    qint64 cloudSettingsSize_ = -1;
    bool cloudEnabled_ = false;
    CFontNameBox* fontName_ = nullptr;
    CFontSizeBox* fontSize_ = nullptr;
    CColorMenuButton* fontColor_ = nullptr;
    CColorMenuButton* backColor_ = nullptr;
    CColorMenuButton* lineColor_ = nullptr;
    CColorMenuButton* fillColor_ = nullptr;
    CPenWidthComboBox* lineWidth_ = nullptr;
    CPenStyleComboBox* lineStyle_ = nullptr;
    CMenuPictureButton* textTool_ = nullptr;
    PropertiesPane* properties_ = nullptr;
    std::unique_ptr<DesignerLibraryHost> libraryHost_;
    CDataSourceWnd* fieldPane_ = nullptr;
    CUserLabelViewStandard* userLabels_ = nullptr;
    QObject* watchedView_ = nullptr;
    bool labelMenus_ = false;
};

// The frame the application creates: adds the print log, the add-in manager and the data
// dialogs.
class CMainFrameStandard : public CMainFrame {
    Q_OBJECT
public:
    explicit CMainFrameStandard(QWidget* parent = nullptr);

protected:
    void ShowPrintLog() override;
};

} // namespace vantrix
