#pragma once

#include <QListWidget>

#include <functional>

class QMimeData;

namespace vantrix {

// The 60-pixel icon list of the picture and symbol panes (control 188): single selection,
// auto-arranged; dragging an item carries the pane's private data with the thumbnail, hot
// spot in its centre, to a design view (the only place that accepts it).
class IconDragList : public QListWidget {
public:
    static constexpr int kThumbSize = 60;

    explicit IconDragList(QWidget* parent = nullptr);
    // The drag data of the item at row; null when the item has none.
    void SetDragData(std::function<QMimeData*(int row)> makeData) {
        makeData_ = std::move(makeData);
    }
    QMimeData* DragDataFor(int row) const { return makeData_ ? makeData_(row) : nullptr; }

protected:
    void startDrag(Qt::DropActions supportedActions) override;

private:
    std::function<QMimeData*(int row)> makeData_;
};

// A pane body: the widget with a one-pixel frame in the button-shadow colour round the list.
QWidget* FramedListBody(QWidget* parent, QWidget* top, QWidget* list);

} // namespace vantrix
