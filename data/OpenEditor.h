#pragma once

#include <QAbstractItemView>

namespace vantrix {

// Commits an in-place edit still open in `view`, so a button pressed meanwhile sees it. The
// view ignores widgets that are not its editors.
inline void CommitOpenEditor(QAbstractItemView* view) {
    const QList<QWidget*> children =
        view->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* editor : children)
        if (editor->isVisible())
            QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
}

} // namespace vantrix
