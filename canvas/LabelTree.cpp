/*
 * Builds a QTreeWidget outline of a label folder on disk. ListLabelFolder supplies the folder's
 * sub-folders and label files. appendItem creates each child item and tags column 0 with its image
 * and folder-or-label data roles. FillLabelTree recurses into every sub-folder, so each folder's
 * contents nest under that folder's item.
 */
#include "canvas/LabelTree.h"

#include "model/DataFolders.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace vantrix {

namespace {

QTreeWidgetItem* appendItem(QTreeWidgetItem* parent, const QString& text, int image, int data) {
    auto* item = new QTreeWidgetItem(parent, QStringList{text}); // appended, owned by parent
    item->setData(0, kLabelTreeImageRole, image);
    item->setData(0, kLabelTreeItemDataRole, data);
    return item;
}

} // namespace

void FillLabelTree(QHash<QTreeWidgetItem*, QString>* itemPaths, QTreeWidget* tree,
                   QTreeWidgetItem* parent, const QString& folder) {
    if (!tree)
        return;
    LabelFolderListing listing;
    if (!ListLabelFolder(folder, listing))
        return;
    QTreeWidgetItem* under = parent ? parent : tree->invisibleRootItem();
    for (const LabelFolderEntry& entry : listing.folders) {
        const QString path = folder + QLatin1Char('/') + entry.fileName;
        QTreeWidgetItem* item =
            appendItem(under, entry.displayName, kLabelTreeFolderImage, kLabelTreeFolderData);
        if (itemPaths)
            itemPaths->insert(item, path);
        // Recursing right after the folder's item is created puts the sub-folder's items beneath
        // it. Those items come before the label files of the current folder.
        FillLabelTree(itemPaths, tree, item, path);
    }
    for (const LabelFolderEntry& entry : listing.labels) {
        QTreeWidgetItem* item =
            appendItem(under, entry.displayName, kLabelTreeLabelImage, kLabelTreeLabelData);
        if (itemPaths)
            itemPaths->insert(item, folder + QLatin1Char('/') + entry.fileName);
    }
}

} // namespace vantrix
