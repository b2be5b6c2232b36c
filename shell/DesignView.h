#pragma once

#include "canvas/ui/UIHostWidget.h"
#include "model/PathPoint.h"
#include "shell/LabelDocument.h"

#include <QImage>
#include <QTimer>
#include <memory>

namespace vantrix {

// Drag data of the picture and icon panes: a picture file's path as UTF-8, or an icon's
// points as a QDataStream of quint32 count and (quint8 type, float x, float y) per point.
inline constexpr char kPictureMimeType[] = "application/x-qvr-picture-file";
inline constexpr char kIconMimeType[] = "application/x-qvr-icon-path";

// The window of one open label: hosts the document's canvas, runs the one-second auto-save
// timer, takes pictures and icons dropped from the panes and the rows of the quick-entry
// form. The view owns its document.
class CQVRClientView : public UIHostWidget {
public:
    static constexpr unsigned kAutoSaveTimerId = 666666;

    explicit CQVRClientView(QWidget* parent = nullptr);
    ~CQVRClientView() override;

    CQVRStandardDoc* GetDocument() { return document_.get(); }

    // The timer step: auto-save for the view's own timer, then the drawn controls' ticks.
    void OnViewTimer(unsigned id);
    // Rows from the quick-entry form (utf8 may be null).
    void ReceiveRows(const char* utf8, size_t byteCount);
    // Commands 32952 and 32817.
    void QuickInput();
    // A picture or an icon dropped at a screen point; the label takes it.
    void DropImage(std::shared_ptr<const QImage> picture, const QPoint& screenPoint);
    void DropPath(std::shared_ptr<const PathPointList> path, const QPoint& screenPoint);

protected:
    // The right button's release shows the edit menu; so does the keyboard's menu key.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<CQVRStandardDoc> document_;
    QTimer autoSaveTimer_;
};

// The icon drag payload and back; false for broken data.
QByteArray EncodeIconDrag(const PathPointList& points);
bool DecodeIconDrag(const QByteArray& bytes, PathPointList& points);

} // namespace vantrix
