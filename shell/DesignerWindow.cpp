#include "shell/DesignerWindow.h"

#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "model/LabelLibrary.h"
#include "shell/AboutBox.h"
#include "shell/AutoSaveSettings.h"
#include "shell/DesignView.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTimer>

namespace vantrix {

namespace {

// The local label files among the dropped items.
QStringList DroppedLabelFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && path.endsWith(QStringLiteral(".zlf"), Qt::CaseInsensitive) &&
            QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

} // namespace

DesignerWindow::DesignerWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("130"));
    setWindowTitle(QStringLiteral("Lumetta标准版"));
    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setTabsClosable(true);
    mdi_->setTabsMovable(true);
    mdi_->setDocumentMode(true);
    setCentralWidget(mdi_);
    setAcceptDrops(true);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
        if (!window)
            return;
        if (auto* view = dynamic_cast<CQVRClientView*>(window->widget()))
            setWindowTitle(QStringLiteral("Lumetta标准版 - %1").arg(view->windowTitle()));
    });

    messagePane_ = new QLabel(this);
    messagePane_->setObjectName(QStringLiteral("pane1"));
    coordinatePane_ = new QLabel(this);
    coordinatePane_->setObjectName(QStringLiteral("pane2"));
    coordinatePane_->setMinimumWidth(180);
    // Command prompts of menus and buttons replace "就绪" for a while; the message and
    // coordinate panes stay in view beside them.
    statusBar()->addWidget(new QLabel(QStringLiteral("就绪"), this), 1);
    statusBar()->addPermanentWidget(messagePane_, 1);
    statusBar()->addPermanentWidget(coordinatePane_);
    buildMenus();
    SetFrame(this);
}

DesignerWindow::~DesignerWindow() {
    SetFrame(nullptr);
}

void DesignerWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(QStringLiteral("新建(&N)"), QKeySequence::New, this, [this] { NewDocument(); });
    file->addAction(QStringLiteral("打开(&O)..."), QKeySequence::Open, this, [this] {
        const QString path =
            Picker().OpenFile(this, QStringLiteral("打开"), QStringLiteral("Lumetta文件 (*.zlf)"));
        if (!path.isEmpty())
            OpenDocumentFile(path);
    });
    file->addAction(QStringLiteral("保存(&S)"), QKeySequence::Save, this, [this] {
        if (CQVRClientView* view = ActiveView())
            view->GetDocument()->SaveLabel();
    });
    file->addAction(QStringLiteral("另存为(&A)..."), this, [this] {
        if (CQVRClientView* view = ActiveView())
            view->GetDocument()->SaveLabelAs();
    });
    file->addAction(QStringLiteral("关闭窗口(&N)"), this, [this] { CloseActiveDocument(); });
    file->addSeparator();
    file->addAction(QStringLiteral("打印活动标签"), QKeySequence::Print, this, [this] {
        if (CQVRClientView* view = ActiveView())
            view->GetDocument()->PrintLabel();
    });
    file->addAction(QStringLiteral("快速录入(&I)"), this, [this] {
        if (CQVRClientView* view = ActiveView())
            view->QuickInput();
    });
    file->addSeparator();
    file->addAction(QStringLiteral("退出(&X)"), this, &QWidget::close);
    QMenu* tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    tools->addAction(QStringLiteral("设置程序参数"), this, [this] {
        CQVRSetup dialog(this);
        dialog.exec();
    });
    QMenu* help = menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    help->addAction(QStringLiteral("关于 Lumetta(&A)..."), this, [this] {
        CAboutDlg dialog(this);
        dialog.exec();
    });
}

QMdiSubWindow* DesignerWindow::addView(CQVRClientView* view) {
    QMdiSubWindow* window = mdi_->addSubWindow(view);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->installEventFilter(this);
    window->showMaximized();
    view->setFocus();
    return window;
}

CQVRClientView* DesignerWindow::NewDocument() {
    auto view = std::make_unique<CQVRClientView>();
    if (!view->GetDocument()->OnNewDocument())
        return nullptr;
    CQVRClientView* raw = view.release();
    addView(raw);
    return raw;
}

CQVRClientView* DesignerWindow::OpenDocumentFile(const QString& path) {
    if (CQVRClientView* open = FindDocument(path)) {
        ActivateView(open);
        AddRecentFile(open->GetDocument()->LabelPath());
        return open;
    }
    auto view = std::make_unique<CQVRClientView>();
    if (!view->GetDocument()->OnOpenDocument(path))
        return nullptr;
    CQVRClientView* raw = view.release();
    addView(raw);
    AddRecentFile(raw->GetDocument()->LabelPath());
    return raw;
}

CQVRClientView* DesignerWindow::FindDocument(const QString& path) const {
    const QString key = LabelFileKey(path);
    if (key.isEmpty())
        return nullptr;
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        auto* view = dynamic_cast<CQVRClientView*>(window->widget());
        if (view && LabelFileKey(view->GetDocument()->LabelPath()) == key)
            return view;
    }
    return nullptr;
}

void DesignerWindow::ActivateView(CQVRClientView* view) {
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (window->widget() == view) {
            mdi_->setActiveSubWindow(window);
            view->setFocus();
            return;
        }
    }
}

bool DesignerWindow::IsOpenInOtherLabel(QWidget* view, const QString& path) {
    CQVRClientView* open = FindDocument(path);
    return open && open != view;
}

CQVRClientView* DesignerWindow::ActiveView() const {
    QMdiSubWindow* window = mdi_->currentSubWindow();
    return window ? dynamic_cast<CQVRClientView*>(window->widget()) : nullptr;
}

void DesignerWindow::CloseActiveDocument() {
    if (QMdiSubWindow* window = mdi_->currentSubWindow())
        window->close();
}

void DesignerWindow::ShowStatusText(const QString& text) {
    messagePane_->setText(text);
}

void DesignerWindow::ShowCoordinates(const QString& text) {
    coordinatePane_->setText(text);
}

void DesignerWindow::SetTitle(QWidget* view, const QString& title) {
    if (mdi_->currentSubWindow() && mdi_->currentSubWindow()->widget() == view)
        setWindowTitle(QStringLiteral("Lumetta标准版 - %1").arg(title));
}

bool DesignerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close) {
        auto* window = qobject_cast<QMdiSubWindow*>(watched);
        auto* view = window ? dynamic_cast<CQVRClientView*>(window->widget()) : nullptr;
        // The save question does not name its label: it is asked over that label, in front.
        if (view && view->GetDocument()->IsModified())
            ActivateView(view);
        if (view && !view->GetDocument()->CanCloseDocument()) {
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void DesignerWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DroppedLabelFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DesignerWindow::dragMoveEvent(QDragMoveEvent* event) {
    if (!DroppedLabelFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void DesignerWindow::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedLabelFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    // Opened after the drop has finished: a label's own messages must not run inside the
    // drag and drop of the desktop.
    QTimer::singleShot(0, this, [this, files] {
        for (const QString& path : files)
            OpenDocumentFile(path);
    });
}

void DesignerWindow::closeEvent(QCloseEvent* event) {
    for (QMdiSubWindow* window : mdi_->subWindowList()) {
        if (!window->close()) {
            event->ignore();
            return;
        }
    }
    event->accept();
}

void ShowPromptsIn(WidgetUserPrompt& prompt, DesignerWindow* window) {
    prompt.SetParent(window);
    prompt.SetStatusHandler(
        [](void* context, const QString& text) {
            static_cast<DesignerWindow*>(context)->ShowStatusText(text);
        },
        window);
}

} // namespace vantrix
