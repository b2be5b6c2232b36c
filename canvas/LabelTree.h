#pragma once

#include <QHash>
#include <QString>
#include <QtCore/qnamespace.h>

class QTreeWidget;
class QTreeWidgetItem;

namespace vantrix {

// Data roles of column 0 that the label tree sets and the library panes read.
inline constexpr int kLabelTreeItemDataRole = Qt::UserRole;  // 0 folder, 1 label
inline constexpr int kLabelTreeImageRole = Qt::UserRole + 1; // image index, also when selected

inline constexpr int kLabelTreeFolderData = 0;
inline constexpr int kLabelTreeLabelData = 1;
inline constexpr int kLabelTreeFolderImage = 0;
inline constexpr int kLabelTreeLabelImage = 2;

// Adds the contents of folder below parent (the tree's top level when parent is null),
// recursively: sub-folders first, then label files without their ".zlf", each group in
// CollatedLess order. Every added item is recorded in itemPaths with folder + "/" + its
// name on disk. Items already under parent stay; a missing folder or a file adds nothing.
void FillLabelTree(QHash<QTreeWidgetItem*, QString>* itemPaths, QTreeWidget* tree,
                   QTreeWidgetItem* parent, const QString& folder);

} // namespace vantrix
