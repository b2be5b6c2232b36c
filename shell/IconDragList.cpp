/*
 * Builds the drag-only icon list used by the picture and symbol panes, with FramedListBody to
 * place it under an optional top widget inside a one-pixel frame.
 */
#include "shell/IconDragList.h"

#include <QDrag>
#include <QFrame>
#include <QMimeData>
#include <QVBoxLayout>

namespace vantrix {

IconDragList::IconDragList(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("188"));
    setViewMode(QListView::IconMode);
    setIconSize(QSize(kThumbSize, kThumbSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSpacing(4);
    setWordWrap(true);
    setDragEnabled(true);
    setAcceptDrops(false);
    setDragDropMode(QAbstractItemView::DragOnly);
    setFrameShape(QFrame::NoFrame);
}

void IconDragList::startDrag(Qt::DropActions) {
    // The drag uses the current row, and the data comes from the pane's callback. With no data, no
    // drag starts.
    const int row = currentRow();
    QMimeData* data = DragDataFor(row);
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const QPixmap thumb = item(row)->icon().pixmap(kThumbSize, kThumbSize);
    drag->setPixmap(thumb);
    drag->setHotSpot(QPoint(thumb.width() / 2, thumb.height() / 2));
    // Only a copy is offered, so the list never removes the dragged item.
    drag->exec(Qt::CopyAction);
}

// `top` may be null. The frame takes stretch 1 so the list fills the remaining height, and its
// 1-pixel margin keeps the list off the border.
QWidget* FramedListBody(QWidget* parent, QWidget* top, QWidget* list) {
    auto* body = new QWidget(parent);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (top)
        layout->addWidget(top);
    auto* frame = new QFrame(body);
    frame->setObjectName(QStringLiteral("listFrame"));
    frame->setStyleSheet(QStringLiteral("QFrame#listFrame { border: 1px solid palette(dark); }"));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->addWidget(list);
    layout->addWidget(frame, 1);
    return body;
}

} // namespace vantrix
