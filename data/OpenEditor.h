#pragma once

#include <QAbstractItemView>
#include <QApplication>

namespace vantrix {

// Commits an in-place edit still open in `view`, so a button pressed meanwhile sees it.
inline void CommitOpenEditor(QAbstractItemView* view) {
    QWidget* editor = QApplication::focusWidget();
    if (editor && view->viewport()->isAncestorOf(editor))
        QMetaObject::invokeMethod(view, "commitData", Q_ARG(QWidget*, editor));
}

} // namespace vantrix
