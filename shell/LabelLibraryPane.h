#pragma once

#include <QDockWidget>
#include <QHash>
#include <QIcon>
#include <QString>

#include <vector>

class QMdiArea;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrix {

class DesignerWindow;

// What the label panes ask of the application and its open documents.
class LabelLibraryHost {
public:
    virtual ~LabelLibraryHost() = default;
    // Opens a label file as a document, or activates it when it is open.
    virtual void OpenLabel(const QString& path) = 0;
    // Closes the open document whose file path equals path, without the save question.
    virtual bool CloseDocumentByPath(const QString& path) = 0;
    // Every open document takes the new path when its path lies at or below the old one.
    virtual void UpdateLabelPath(const QString& oldPath, const QString& newPath) = 0;
    // Posts the new-document command (57600).
    virtual void PostNewDocument() = 0;
};

// The host over the designer's main window and its tabbed label windows.
class DesignerLibraryHost : public LabelLibraryHost {
public:
    explicit DesignerLibraryHost(DesignerWindow& window) : window_(window) {}
    void OpenLabel(const QString& path) override;
    bool CloseDocumentByPath(const QString& path) override;
    void UpdateLabelPath(const QString& oldPath, const QString& newPath) override;
    void PostNewDocument() override;

private:
    DesignerWindow& window_;
};

// A label library pane: the tree (194) over one library folder. Items carry 0 (category,
// the root included) or 1 (label) and map to their full paths.
class CLabelLibraryPane : public QDockWidget {
public:
    CLabelLibraryPane(const QString& caption, const QString& paneId, const QString& rootText,
                      const QString& folder, LabelLibraryHost* host, QWidget* parent);

    void FillTree();
    void RefreshTree() { FillTree(); }
    void OpenLabel();
    void CopyLabel();

    QTreeWidget* Tree() const { return tree_; }
    QTreeWidgetItem* Root() const { return root_; }
    QString PathOf(QTreeWidgetItem* item) const { return itemPaths_.value(item); }
    // The item whose path equals path; null when none.
    QTreeWidgetItem* FindItem(const QString& path) const;
    // The menu the pane shows for the selected item; null when none is selected.
    virtual QMenu* BuildContextMenu() = 0;

protected:
    static bool IsLabel(QTreeWidgetItem* item);
    // The selected category, the category of the selected label, or the root.
    QTreeWidgetItem* CategoryOfSelection() const;

    QTreeWidget* tree_;
    QTreeWidgetItem* root_ = nullptr;
    QHash<QTreeWidgetItem*, QString> itemPaths_;
    QString rootText_;
    QString folder_;
    LabelLibraryHost* host_;
    std::vector<QIcon> icons_; // bitmap 178: 0 category, 2 label
    bool copyExclusion_ = false;
};

// Pane "预置标签" over SysLabels.
class CSysLabelViewStandard : public CLabelLibraryPane {
public:
    explicit CSysLabelViewStandard(LabelLibraryHost* host, QWidget* parent = nullptr);
    QMenu* BuildContextMenu() override;
};

// Pane "我的标签" over UserLabels, with rename, move, delete and new categories and labels.
class CUserLabelViewStandard : public CLabelLibraryPane {
public:
    static constexpr int kMaxNameLength = 50;

    explicit CUserLabelViewStandard(LabelLibraryHost* host, QWidget* parent = nullptr);
    QMenu* BuildContextMenu() override;

    // End of the in-place edit (text null or empty: cancelled).
    void RenameItem(QTreeWidgetItem* item, const QString& text);
    void DeleteItem();
    void BeginRename();
    void MoveItem();
    void NewCategory();
    void NewLabelInCategory();

    // The tree's question before an edit starts: once per permission, never the root.
    bool TakeEditPermission(QTreeWidgetItem* item);

private:
    void startEdit(QTreeWidgetItem* item);
    bool editPermitted_ = false;
};

} // namespace vantrix
