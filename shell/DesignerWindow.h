#pragma once

#include "shell/ShellServices.h"

#include <QMainWindow>

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace vantrix {

class CQVRClientView;
class WidgetUserPrompt;

// The designer's main window until the full frame with its panes and toolbars exists: the
// tabbed label windows, the status bar (pane 1 messages, pane 2 coordinates) and the file,
// tool and help commands of the shell.
class DesignerWindow : public QMainWindow, public FrameHooks {
public:
    explicit DesignerWindow(QWidget* parent = nullptr);
    ~DesignerWindow() override;

    // New (57600); the new view, or null when cancelled or refused.
    CQVRClientView* NewDocument();
    // Every open of a label file (57601, the recent files, a drop, the label panes, the
    // command line, the cloud list): a label whose file is already open is activated as it
    // is, with its unsaved changes; otherwise the file opens as a new document. Either way
    // the file goes to the top of the recent files. The view, or null.
    CQVRClientView* OpenDocumentFile(const QString& path);
    // The open label whose file is the one at path, or null.
    CQVRClientView* FindDocument(const QString& path) const;
    // Brings the view's tab to the front.
    void ActivateView(CQVRClientView* view);
    CQVRClientView* ActiveView() const;
    QMdiArea* MdiArea() const { return mdi_; }
    // The close question of the active label (57648).
    void CloseActiveDocument();

    void ShowStatusText(const QString& text);
    void ShowCoordinates(const QString& text) override;
    void SetTitle(QWidget* view, const QString& title) override;
    bool IsOpenInOtherLabel(QWidget* view, const QString& path) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Label files dropped from the desktop open as if chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QMdiSubWindow* addView(CQVRClientView* view);
    void buildMenus();

    QMdiArea* mdi_;
    QLabel* messagePane_;
    QLabel* coordinatePane_;
};

// Message boxes of `prompt` over `window`, its status texts in the window's pane 1.
void ShowPromptsIn(WidgetUserPrompt& prompt, DesignerWindow* window);

} // namespace vantrix
