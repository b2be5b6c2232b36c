#pragma once

#include "shell/PropertyPage.h"

#include <QStyledItemDelegate>
#include <QWidget>

class QLabel;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

namespace vantrix {

class PropertyGrid;

// Opens the editor of each kind of row and hands its result to the grid.
class PropertyDelegate : public QStyledItemDelegate {
public:
    explicit PropertyDelegate(PropertyGrid* grid);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

private:
    QWidget* ButtonEditor(QWidget* parent, int row, int buttonWidth) const;
    PropertyGrid* grid_;
};

// The property grid: a tree of name and value columns showing one page, with value-list
// groups, a description area, modified values in bold and an alphabetical order. Every
// accepted edit is emitted as (display name, value, data word): lengths as float
// millimetres, colours as ColorRef, integers as int, texts as QString, fonts as the 92-byte
// record in a QByteArray.
class PropertyGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStyleButtonWidth = 30;

    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    void SetPage(PropertyPage page);
    void Clear();
    const PropertyPage& Page() const { return page_; }
    void ExpandAll();
    void SetAlphabetical(bool alphabetical);
    bool IsAlphabetical() const { return alphabetical_; }

    QTreeView* Tree() const { return tree_; }
    QLabel* DescriptionArea() const { return description_; }
    // The value cell of a row by display name; invalid when absent.
    QModelIndex ValueIndex(const QString& name) const;
    QString ValueText(const QString& name) const;
    bool IsModified(const QString& name) const;

    // Stores an edited value into row `row` and emits it; an unchanged value does nothing.
    void CommitEdit(int row, const QVariant& value);
    // The row of the page behind a model index; -1 for groups and nothing.
    int RowOf(const QModelIndex& index) const;

Q_SIGNALS:
    void propertyChanged(const QString& name, const QVariant& value, int data);

private:
    void Rebuild();
    QList<QStandardItem*> MakeItems(int row);
    void ShowValue(int row);
    void ShowDescription(const QModelIndex& index);

    PropertyPage page_;
    PropertyPage original_;
    bool alphabetical_ = false;
    QTreeView* tree_;
    QStandardItemModel* model_;
    QLabel* description_;
    PropertyDelegate* delegate_;
};

} // namespace vantrix
