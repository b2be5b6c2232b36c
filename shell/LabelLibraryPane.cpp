/*
 * Shows label library folders as dock-pane trees. CLabelLibraryPane builds the tree with
 * FillLabelTree and keeps itemPaths_, mapping each item to its path on disk. The system pane only
 * opens and refreshes. The user pane adds copy, move, rename, delete, new category and new label,
 * and passes open, close and path changes to a LabelLibraryHost. DesignerLibraryHost implements
 * that host on the designer window. In-place renaming is gated: startEdit grants a one-shot
 * permission that RenameTree::edit consumes, and the delegate's text reaches RenameItem only
 * through a deferred call.
 */
#include "shell/LabelLibraryPane.h"

#include "canvas/LabelTree.h"
#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "model/DataFolders.h"
#include "model/LabelFile.h"
#include "model/LabelLibrary.h"
#include "shell/DesignView.h"
#include "shell/DesignerWindow.h"
#include "shell/FieldPane.h"
#include "shell/LibraryDialogs.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>

namespace vantrix {

namespace {

// Sub-windows whose widget is not a CQVRClientView are skipped.
std::vector<CQVRClientView*> OpenViews(QMdiArea* mdi) {
    std::vector<CQVRClientView*> views;
    for (QMdiSubWindow* window : mdi->subWindowList())
        if (auto* view = dynamic_cast<CQVRClientView*>(window->widget()))
            views.push_back(view);
    return views;
}

// The in-place edit: at most 50 characters; the typed text goes to RenameItem, never into
// the item.
class RenameDelegate : public QStyledItemDelegate {
public:
    RenameDelegate(CUserLabelViewStandard* pane, QObject* parent)
        : QStyledItemDelegate(parent), pane_(pane) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(CUserLabelViewStandard::kMaxNameLength);
        return editor;
    }
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        // The path is carried instead of the item pointer because RenameItem may rebuild the tree.
        // The item is looked up again by path when the timer fires, and nothing happens if it is
        // gone.
        const QString path = index.data(Qt::UserRole + 2).toString();
        const QString text = line->text();
        // The rename may rebuild the tree; let the editor close first.
        QPointer<CUserLabelViewStandard> pane(pane_);
        // The pane is the timer's context and is also checked through the QPointer, so a pane
        // destroyed before the zero-delay call runs is skipped.
        QTimer::singleShot(0, pane_, [pane, path, text] {
            if (!pane)
                return;
            if (QTreeWidgetItem* target = pane->FindItem(path))
                pane->RenameItem(target, text);
        });
    }

private:
    CUserLabelViewStandard* pane_;
};

// Asks the pane before every edit start: only the pane's own rename may open the editor.
class RenameTree : public QTreeWidget {
public:
    explicit RenameTree(QWidget* parent) : QTreeWidget(parent) {}
    CUserLabelViewStandard* pane = nullptr;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        // AllEditTriggers is the trigger editItem uses. Every listed trigger needs the pane's
        // permission, and any other trigger goes straight to the base class.
        if (trigger == AllEditTriggers || trigger == EditKeyPressed || trigger == DoubleClicked ||
            trigger == SelectedClicked || trigger == AnyKeyPressed) {
            if (!pane || !pane->TakeEditPermission(itemFromIndex(index)))
                return false;
        }
        return QTreeWidget::edit(index, trigger, event);
    }
};

QAction* AddCommand(QMenu* menu, const QString& text, const char* id, QObject* receiver,
                    std::function<void()> run) {
    QAction* action = menu->addAction(text);
    action->setObjectName(QLatin1String(id));
    // The receiver is the connection's context, so the command stops running once the receiver is
    // destroyed.
    QObject::connect(action, &QAction::triggered, receiver, std::move(run));
    return action;
}

} // namespace

void DesignerLibraryHost::OpenLabel(const QString& path) {
    window_.OpenDocumentFile(path);
}

bool DesignerLibraryHost::CloseDocumentByPath(const QString& path) {
    // Deleting a link leaves the file it names: only a label opened through that very link
    // goes with it.
    const bool link = QFileInfo(path).isSymLink();
    const QString entry = LabelEntryKey(path);
    // A plain path is matched by FindDocument. A link is matched only through the entry key of
    // each open document's LabelPath.
    CQVRClientView* view = link ? nullptr : window_.FindDocument(path);
    for (QMdiSubWindow* window : window_.MdiArea()->subWindowList()) {
        auto* open = dynamic_cast<CQVRClientView*>(window->widget());
        if (!open)
            continue;
        if (open == view || (link && LabelEntryKey(open->GetDocument()->LabelPath()) == entry)) {
            delete window; // no close event, so no save question
            // Returns after the first match, so one call closes at most one view.
            return true;
        }
    }
    return false;
}

void DesignerLibraryHost::UpdateLabelPath(const QString& oldPath, const QString& newPath) {
    for (CQVRClientView* view : OpenViews(window_.MdiArea()))
        view->GetDocument()->UpdateLabelPath(oldPath, newPath);
}

void DesignerLibraryHost::PostNewDocument() {
    QPointer<DesignerWindow> window(&window_);
    // Queued, so the new document starts after the current menu handler returns. The QPointer
    // skips it if the window is gone by then.
    QMetaObject::invokeMethod(
        &window_,
        [window] {
            if (window)
                window->NewDocument();
        },
        Qt::QueuedConnection);
}

CLabelLibraryPane::CLabelLibraryPane(const QString& caption, const QString& paneId,
                                     const QString& rootText, const QString& folder,
                                     LabelLibraryHost* host, QWidget* parent)
    : QDockWidget(caption, parent), rootText_(rootText), folder_(folder), host_(host),
      icons_(LoadPictureStrip(178, 16, qRgb(255, 0, 255))) {
    setObjectName(paneId);
    auto* tree = new RenameTree(this);
    tree_ = tree;
    tree_->setObjectName(QStringLiteral("194"));
    tree_->setHeaderHidden(true);
    tree_->setIconSize(QSize(16, 16));
    // No user action opens an editor by itself. Renames go through startEdit.
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (IsLabel(item))
            OpenLabel();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Right-clicking an item makes it current first, so BuildContextMenu works on it. A click
        // on empty space keeps the previous current item.
        if (QTreeWidgetItem* item = tree_->itemAt(at))
            tree_->setCurrentItem(item);
        if (QMenu* menu = BuildContextMenu()) {
            menu->exec(tree_->viewport()->mapToGlobal(at));
            // The menu is deleted later, after exec returns, so no signal from it arrives at a
            // deleted object.
            menu->deleteLater();
        }
    });
    auto* refresh = new QAction(QStringLiteral("刷新"), tree_);
    refresh->setObjectName(QStringLiteral("32905"));
    refresh->setShortcut(Qt::Key_F5);
    // F5 works only while the tree or one of its children has focus.
    refresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QAction::triggered, this, [this] { RefreshTree(); });
    tree_->addAction(refresh);
    setWidget(tree_);
    setFocusProxy(tree_);
}

bool CLabelLibraryPane::IsLabel(QTreeWidgetItem* item) {
    // A null item is not a label.
    return item && item->data(0, kLabelTreeItemDataRole).toInt() == kLabelTreeLabelData;
}

QTreeWidgetItem* CLabelLibraryPane::FindItem(const QString& path) const {
    // A linear search over the map. The result is null when no item has that path.
    for (auto it = itemPaths_.cbegin(); it != itemPaths_.cend(); ++it)
        if (it.value() == path)
            return it.key();
    return nullptr;
}

QTreeWidgetItem* CLabelLibraryPane::CategoryOfSelection() const {
    QTreeWidgetItem* item = tree_->currentItem();
    // With no current item, the root stands for the selection. A label stands for its parent
    // category, and a category for itself.
    if (!item)
        return root_;
    return IsLabel(item) ? item->parent() : item;
}

// Every item is deleted and rebuilt, so item pointers taken before a call are invalid afterwards.
// The root is mapped before the fill, and each item gets its path in UserRole+2. An image index
// outside the strip leaves that item without an icon.
void CLabelLibraryPane::FillTree() {
    const std::vector<QIcon>& icons = icons_;
    tree_->setUpdatesEnabled(false);
    tree_->clear();
    itemPaths_.clear();
    root_ = new QTreeWidgetItem(tree_);
    root_->setText(0, rootText_);
    root_->setData(0, kLabelTreeItemDataRole, kLabelTreeFolderData);
    root_->setData(0, kLabelTreeImageRole, kLabelTreeFolderImage);
    itemPaths_.insert(root_, folder_);
    if (QFileInfo(folder_).isDir())
        FillLabelTree(&itemPaths_, tree_, root_, folder_);
    for (auto it = itemPaths_.cbegin(); it != itemPaths_.cend(); ++it) {
        it.key()->setData(0, Qt::UserRole + 2, it.value());
        const int image = it.key()->data(0, kLabelTreeImageRole).toInt();
        if (image >= 0 && static_cast<size_t>(image) < icons.size())
            it.key()->setIcon(0, icons[image]);
        it.key()->setFlags(it.key()->flags() | Qt::ItemIsEditable);
    }
    tree_->setCurrentItem(root_);
    root_->setExpanded(true);
    tree_->setUpdatesEnabled(true);
}

void CLabelLibraryPane::OpenLabel() {
    QTreeWidgetItem* item = tree_->currentItem();
    // Items missing from the map, or a missing host, are ignored.
    if (!IsLabel(item) || !itemPaths_.contains(item) || !host_)
        return;
    host_->OpenLabel(itemPaths_.value(item));
}

void CLabelLibraryPane::CopyLabel() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!IsLabel(item) || !itemPaths_.contains(item))
        return;
    const QString source = itemPaths_.value(item);
    SaveCategory chosen;
    // The exclusion flag is passed to the chooser. Choose returning false means the copy was
    // cancelled.
    if (!Categories().Choose(source, copyExclusion_, chosen))
        return;
    if (!EnsureFolder(chosen.folder)) {
        Prompt().Message(QStringLiteral("复制失败：无法创建目录"));
        return;
    }
    const QString fileName = QFileInfo(source).fileName();
    QString target = chosen.folder + QLatin1Char('/') + fileName;
    // If the name is taken, CopyNames asks for another target. No answer cancels the copy.
    if (LibraryPathExists(target)) {
        const std::optional<QString> other = CopyNames().Ask(chosen.folder, fileName);
        if (!other)
            return;
        target = *other;
    }
    // The tree is refilled only after a successful copy.
    if (CopyLabelFileWithNewId(source, target))
        FillTree();
    else
        Prompt().Message(QStringLiteral("复制失败！"));
}

CSysLabelViewStandard::CSysLabelViewStandard(LabelLibraryHost* host, QWidget* parent)
    : CLabelLibraryPane(QStringLiteral("预置标签"), QStringLiteral("134"),
                        QStringLiteral("预置标签"), GetSysLabelsDir(), host, parent) {
    // The flag is set before FillTree, which the base constructor does not call itself.
    copyExclusion_ = true;
    FillTree();
}

QMenu* CSysLabelViewStandard::BuildContextMenu() {
    QTreeWidgetItem* item = tree_->currentItem();
    // With no current item there is no menu. The caller deletes the menu after exec.
    if (!item)
        return nullptr;
    auto* menu = new QMenu(this);
    if (IsLabel(item)) {
        menu->setObjectName(QStringLiteral("201"));
        menu->setTitle(QStringLiteral("标签管理器"));
        AddCommand(menu, QStringLiteral("打开(&O)"), "139", this, [this] { OpenLabel(); });
    } else {
        menu->setObjectName(QStringLiteral("202"));
        menu->setTitle(QStringLiteral("预置标签"));
    }
    AddCommand(menu, QStringLiteral("刷新\tF5"), "32905", this, [this] { RefreshTree(); });
    return menu;
}

CUserLabelViewStandard::CUserLabelViewStandard(LabelLibraryHost* host, QWidget* parent)
    : CLabelLibraryPane(QStringLiteral("我的标签"), QStringLiteral("133"),
                        QStringLiteral("我的标签"), GetUserLabelsDir(), host, parent) {
    // The cast relies on the base constructor creating tree_ as a RenameTree.
    static_cast<RenameTree*>(tree_)->pane = this;
    tree_->setItemDelegate(new RenameDelegate(this, tree_));
    struct Key {
        const char* id;
        QKeySequence keys;
        void (CUserLabelViewStandard::*run)();
    };
    // The entry with a null member runs CopyLabel. Object names match the menu command ids.
    const Key keys[] = {
        {"57634", QKeySequence(Qt::CTRL | Qt::Key_C), nullptr},
        {"32901", QKeySequence(Qt::CTRL | Qt::Key_M), &CUserLabelViewStandard::MoveItem},
        {"32900", QKeySequence(Qt::CTRL | Qt::Key_R), &CUserLabelViewStandard::BeginRename}};
    for (const Key& key : keys) {
        auto* action = new QAction(tree_);
        action->setObjectName(QLatin1String(key.id));
        action->setShortcut(key.keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        auto run = key.run;
        connect(action, &QAction::triggered, this, [this, run] {
            if (run)
                (this->*run)();
            else
                CopyLabel();
        });
        tree_->addAction(action);
    }
    FillTree();
}

// On the root, rename and move are disabled, while delete stays enabled.
QMenu* CUserLabelViewStandard::BuildContextMenu() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return nullptr;
    const bool isRoot = item == root_;
    auto* menu = new QMenu(this);
    if (IsLabel(item)) {
        menu->setObjectName(QStringLiteral("176"));
        menu->setTitle(QStringLiteral("资源管理器"));
        AddCommand(menu, QStringLiteral("打开(&O)"), "139", this, [this] { OpenLabel(); });
        AddCommand(menu, QStringLiteral("复制到(&C)\tCtrl+C"), "57634", this,
                   [this] { CopyLabel(); });
        AddCommand(menu, QStringLiteral("移动到(&M)\tCtrl+M"), "32901", this,
                   [this] { MoveItem(); });
        AddCommand(menu, QStringLiteral("重命名(&R)\tCtrl+R"), "32900", this,
                   [this] { BeginRename(); });
        AddCommand(menu, QStringLiteral("刷新\tF5"), "32905", this, [this] { RefreshTree(); });
        AddCommand(menu, QStringLiteral("删除(&D)"), "57632", this, [this] { DeleteItem(); });
    } else {
        menu->setObjectName(QStringLiteral("190"));
        menu->setTitle(QStringLiteral("类别管理器"));
        QMenu* add = menu->addMenu(QStringLiteral("添加(&A)"));
        AddCommand(add, QStringLiteral("新建标签(&L)"), "32903", this,
                   [this] { NewLabelInCategory(); });
        AddCommand(add, QStringLiteral("新建类别(&C)"), "32904", this, [this] { NewCategory(); });
        AddCommand(menu, QStringLiteral("重命名(&R)"), "32900", this, [this] {
            BeginRename();
        })->setEnabled(!isRoot);
        AddCommand(menu, QStringLiteral("移动到(&M)"), "32901", this, [this] {
            MoveItem();
        })->setEnabled(!isRoot);
        AddCommand(menu, QStringLiteral("刷新\tF5"), "32905", this, [this] { RefreshTree(); });
        AddCommand(menu, QStringLiteral("删除(&D)"), "57632", this, [this] { DeleteItem(); });
    }
    return menu;
}

bool CUserLabelViewStandard::TakeEditPermission(QTreeWidgetItem* item) {
    // The flag is cleared on every call, so one startEdit allows at most one edit attempt. The
    // root is always refused.
    const bool permitted = editPermitted_;
    editPermitted_ = false;
    return permitted && item && item != root_;
}

void CUserLabelViewStandard::startEdit(QTreeWidgetItem* item) {
    // The permission must be set before editItem, which reaches RenameTree::edit at once.
    editPermitted_ = true;
    tree_->setCurrentItem(item);
    tree_->editItem(item, 0);
}

void CUserLabelViewStandard::BeginRename() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (item && item != root_)
        startEdit(item);
}

void CUserLabelViewStandard::RenameItem(QTreeWidgetItem* item, const QString& text) {
    switch (CheckLibraryName(text)) {
    // An empty name is ignored without any message.
    case LibraryNameCheck::Empty:
        return;
    case LibraryNameCheck::ForbiddenChars:
        Prompt().Message(QStringLiteral("文件名不能包含任何下列字符:\r\n\\ / : * ? \" < > |"));
        return;
    case LibraryNameCheck::Ok:
        break;
    }
    if (!item || !itemPaths_.contains(item)) {
        Prompt().Message(QStringLiteral("无法获取类别所在路径"));
        return;
    }
    const QString oldPath = itemPaths_.value(item);
    // A path that is gone can be removed from the tree and map. No file is touched.
    if (!LibraryPathExists(oldPath)) {
        if (Prompt().AskYesNo(
                QStringLiteral("选中项目对应的路径不存在,是否将该项从列表中删除？"))) {
            itemPaths_.remove(item);
            delete item;
        }
        return;
    }
    QTreeWidgetItem* parent = item->parent();
    if (!parent || !itemPaths_.contains(parent)) {
        Prompt().Message(QStringLiteral("无法获取上级类别所在路径"));
        return;
    }
    const bool label = IsLabel(item);
    // The label flag is passed to RenamedEntryPath. An empty result or an existing path is
    // reported as a duplicate name.
    const QString newPath = RenamedEntryPath(itemPaths_.value(parent), text, label);
    if (newPath.isEmpty() || LibraryPathExists(newPath)) {
        Prompt().Message(label ? QStringLiteral("标签名称重复") : QStringLiteral("类别名称重复"));
        return;
    }
    if (MoveLibraryEntry(oldPath, newPath) != LibraryMoveStatus::Done) {
        Prompt().Message(QStringLiteral("重命名失败！"));
        return;
    }
    // The map, text and path role are updated only after the move succeeds, so a rejected name
    // leaves the old text in place.
    itemPaths_[item] = newPath;
    item->setText(0, text);
    item->setData(0, Qt::UserRole + 2, newPath);
    // A renamed category changes the paths of everything under it, so the whole tree is rebuilt.
    // `item` must not be used after this.
    if (!label)
        FillTree();
    if (host_)
        host_->UpdateLabelPath(oldPath, newPath);
}

void CUserLabelViewStandard::DeleteItem() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return;
    const QString path = itemPaths_.value(item);
    if (IsLabel(item)) {
        if (!Prompt().AskYesNo(QStringLiteral("您确定要删除标签“%1”吗？").arg(item->text(0))))
            return;
        // Confirmation comes before the existence check, so a missing file ends the deletion
        // silently after the answer.
        if (path.isEmpty() || !LibraryPathExists(path))
            return;
        if (host_)
            host_->CloseDocumentByPath(path);
        if (!QFile::remove(path)) {
            Prompt().Message(QStringLiteral("删除标签失败！"));
            return;
        }
        FillTree();
        return;
    }
    if (!Prompt().AskYesNo(
            QStringLiteral("您确定要删除类别“%1”及其子类别和标签吗？").arg(item->text(0))))
        return;
    if (path.isEmpty() || !LibraryPathExists(path))
        return;
    // The host is copied so the callback does not depend on `this`. Each file removed inside the
    // folder first closes its open document.
    LabelLibraryHost* host = host_;
    const bool removed = RemoveLabelFolder(path, [host](const QString& file) {
        if (host)
            host->CloseDocumentByPath(file);
    });
    if (!removed)
        Prompt().Message(QStringLiteral("删除类别失败！"));
    else
        FillTree();
}

void CUserLabelViewStandard::MoveItem() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item || item == root_ || !itemPaths_.contains(item))
        return;
    const QString path = itemPaths_.value(item);
    SaveCategory chosen;
    // Categories are chosen with exclusion, labels without.
    if (!Categories().Choose(path, !IsLabel(item), chosen))
        return;
    if (!EnsureFolder(chosen.folder)) {
        Prompt().Message(QStringLiteral("移动失败：无法创建目录"));
        return;
    }
    const QString target = chosen.folder + QLatin1Char('/') + QFileInfo(path).fileName();
    // An existing entry with the same name blocks the move. No other name is offered.
    if (LibraryPathExists(target)) {
        Prompt().Message(QStringLiteral("移动失败：目标类别下存在同名标签！"));
        return;
    }
    if (MoveLibraryEntry(path, target) == LibraryMoveStatus::Done)
        FillTree();
    else
        Prompt().Message(QStringLiteral("移动失败！"));
}

void CUserLabelViewStandard::NewCategory() {
    QTreeWidgetItem* parent = CategoryOfSelection();
    if (!parent || !itemPaths_.contains(parent))
        return;
    const QString parentPath = itemPaths_.value(parent);
    // A missing parent folder is created, with the data root created first when that is missing
    // too.
    if (!QFileInfo(parentPath).isDir()) {
        if (!QFileInfo(GetDataRootDir()).isDir() && !EnsureFolder(GetDataRootDir())) {
            Prompt().Message(QStringLiteral("根目录不存在！"));
            return;
        }
        if (!EnsureFolder(parentPath)) {
            Prompt().Message(QStringLiteral("上级类别目录不存在！"));
            return;
        }
    }
    // An empty name means no free child name was found, and nothing is created.
    const QString name = UniqueChildName(parentPath, QStringLiteral("新建类别"), false);
    if (name.isEmpty())
        return;
    const QString path = parentPath + QLatin1Char('/') + name;
    if (!EnsureFolder(path) || !QFileInfo(path).isDir()) {
        Prompt().Message(QStringLiteral("创建类别目录失败！"));
        return;
    }
    // The item is built by hand instead of through FillTree, so startEdit can open its editor at
    // once. It gets the strip's first icon.
    const std::vector<QIcon>& icons = icons_;
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setData(0, kLabelTreeItemDataRole, kLabelTreeFolderData);
    item->setData(0, kLabelTreeImageRole, kLabelTreeFolderImage);
    item->setData(0, Qt::UserRole + 2, path);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (!icons.empty())
        item->setIcon(0, icons[0]);
    itemPaths_.insert(item, path);
    parent->setExpanded(true);
    startEdit(item);
}

void CUserLabelViewStandard::NewLabelInCategory() {
    SaveCategory& remembered = RememberedSaveCategory();
    // Cleared first, so a category that was chosen earlier does not carry over when the current
    // one has no path.
    remembered = {};
    QTreeWidgetItem* category = CategoryOfSelection();
    if (!category)
        return;
    if (itemPaths_.contains(category)) {
        QString text = category->text(0);
        for (QTreeWidgetItem* up = category->parent(); up; up = up->parent())
            text = up->text(0) + QLatin1Char('>') + text;
        remembered = {itemPaths_.value(category), text};
    }
    if (host_)
        host_->PostNewDocument();
}

} // namespace vantrix
