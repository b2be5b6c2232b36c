/*
 * The label window widget. It owns the document and drives auto-save and the drawn controls from a
 * one-second timer. It answers the right button and the menu key with the frame's context menu.
 * Pictures and icons dragged from the panes become new label elements, icons travelling as the
 * QDataStream bytes EncodeIconDrag writes and DecodeIconDrag checks. Rows from the quick-entry
 * form are attached to a packed print job and sent to the print dialog.
 */
#include "shell/DesignView.h"

#include "canvas/PictureFile.h"
#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "model/DImage.h"
#include "model/DPath.h"
#include "model/ImageHelpers.h"
#include "shell/AutoSaveSettings.h"
#include "shell/QuickEntryLibrary.h"
#include "shell/ShellServices.h"

#include <QContextMenuEvent>
#include <QDataStream>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace vantrix {

namespace {

// Quick-entry callback: `context` is the view given at QuickInput. The unsigned argument is
// ignored, and it always returns 1.
int DeliverRows(void* context, unsigned, const char* utf8, size_t byteCount) {
    static_cast<CQVRClientView*>(context)->ReceiveRows(utf8, byteCount);
    return 1;
}

// Null mime data is refused.
bool CanTake(const QMimeData* data) {
    return data && (data->hasFormat(QLatin1String(kPictureMimeType)) ||
                    data->hasFormat(QLatin1String(kIconMimeType)));
}

// Caps a decoded count at 1,048,576 points so a forged count cannot force a huge allocation.
constexpr quint32 kMaxIconPoints = 1u << 20;

} // namespace

// Single precision makes each point 1 + 4 + 4 = 9 bytes after the 4-byte count, so 2 points give
// 22 bytes.
QByteArray EncodeIconDrag(const PathPointList& points) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    out << static_cast<quint32>(points.size());
    for (const PathPoint& p : points)
        out << static_cast<quint8>(p.type) << p.x << p.y;
    return bytes;
}

bool DecodeIconDrag(const QByteArray& bytes, PathPointList& points) {
    QDataStream in(bytes);
    in.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // The size test also rejects trailing bytes: a count of 2 passes with 22 bytes but fails with
    // 23.
    quint32 count = 0;
    in >> count;
    // Nine bytes per point: the count must fit what is there.
    if (in.status() != QDataStream::Ok || count == 0 || count > kMaxIconPoints ||
        static_cast<qint64>(count) * 9 != bytes.size() - 4)
        return false;
    // Read into a separate list so `points` is left unchanged when the stream fails.
    PathPointList read(count);
    for (PathPoint& p : read) {
        quint8 type = 0;
        in >> type >> p.x >> p.y;
        // The type byte is stored as read, with no range check.
        p.type = type;
    }
    if (in.status() != QDataStream::Ok)
        return false;
    points = std::move(read);
    return true;
}

// The document gets a reference to this view. The timer fires every 1000 ms and always passes the
// auto-save id.
CQVRClientView::CQVRClientView(QWidget* parent) : UIHostWidget(parent) {
    document_ = std::make_unique<CQVRStandardDoc>(*this);
    setAcceptDrops(true);
    connect(&autoSaveTimer_, &QTimer::timeout, this, [this] { OnViewTimer(kAutoSaveTimerId); });
    autoSaveTimer_.start(1000);
}

// The timer is stopped first so no tick reaches the document while it is being destroyed.
CQVRClientView::~CQVRClientView() {
    autoSaveTimer_.stop();
    document_.reset();
}

// Right-button releases show the menu and are not passed to the base class.
void CQVRClientView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        Frame().ShowContextMenu(this, event->globalPosition().toPoint());
        return;
    }
    UIHostWidget::mouseReleaseEvent(event);
}

void CQVRClientView::contextMenuEvent(QContextMenuEvent* event) {
    // A mouse's menu request is answered on the button's release.
    if (event->reason() != QContextMenuEvent::Mouse)
        Frame().ShowContextMenu(this, event->globalPos());
    event->accept();
}

void CQVRClientView::OnViewTimer(unsigned id) {
    CQVRStandardDoc* doc = GetDocument();
    if (!doc)
        return;
    const AutoSaveValues& settings = AutoSaveSettings();
    if (id == kAutoSaveTimerId && settings.on) {
        const uint32_t now = Clock().Tick();
        // Unsigned subtraction survives the tick counter wrapping: a last tick of 0xFFFFFFFB and
        // now = 5 give 10. An unmodified document only restarts its interval from now.
        if (static_cast<int64_t>(static_cast<uint32_t>(now - doc->LastSaveTick())) >=
            settings.IntervalMs()) {
            if (!doc->IsModified())
                doc->SetLastSaveTick(now);
            else
                doc->AutoSave();
        }
    }
    // The controls' timer step runs on every call, whether or not auto-save was due.
    Manager().ClearEventModifiers();
    Manager().OnTimer(id, Clock().Tick());
}

void CQVRClientView::ReceiveRows(const char* utf8, size_t byteCount) {
    // Null or empty rows are reported as an error and no job is built.
    if (!utf8 || byteCount == 0) {
        Prompt().Message(QStringLiteral("打印数据不能为空！"), UserPrompt::Buttons::Ok,
                         UserPrompt::Icon::Error);
        return;
    }
    CQVRStandardDoc* doc = GetDocument();
    if (!doc)
        return;
    const QString text = QString::fromUtf8(utf8, static_cast<qsizetype>(byteCount));
    PrintJobRecord job;
    // The job is packed from the document first, and the rows are attached as printData only when
    // packing succeeded.
    if (!doc->PackPrintJob(job)) {
        Prompt().Message(QStringLiteral("标签数据打包失败！"), UserPrompt::Buttons::Ok,
                         UserPrompt::Icon::Error);
        return;
    }
    job.printData = text.toStdString();
    doc->RunPrintDialog(job);
}

void CQVRClientView::QuickInput() {
    CQVRStandardDoc* doc = GetDocument();
    if (!doc) {
        Prompt().Message(QStringLiteral("GetDocument failed."));
        return;
    }
    const QuickEntryHost host{this, this, &DeliverRows};
    doc->QuickInput(host);
}

void CQVRClientView::DropImage(std::shared_ptr<const QImage> picture, const QPoint& screenPoint) {
    CQVRStandardDoc* doc = GetDocument();
    if (!doc || !picture || picture->isNull())
        return;
    UIBaseCanvas& canvas = doc->Canvas();
    // The box of the picture's own size, as the picture tool gives it, centred on the point.
    const QSize own = StoredPictureSize(picture);
    // Centring example: a 200×100 picture dropped at screen (500, 400) gets its top-left at screen
    // (400, 350), then client pixels, then design-area units.
    const QPoint client = mapFromGlobal(screenPoint - QPoint(own.width() / 2, own.height() / 2));
    // The picture is kept in the canvas list alongside the element that shows it.
    canvas.pictureList.push_back(picture);
    QPoint at = client - canvas.DesignAreaOrigin();
    canvas.PixelPointToUnits(at);
    const QPoint size = canvas.PictureSize(picture);
    auto element = std::make_unique<DImage>(&canvas.paper, at);
    element->width = size.x();
    element->height = size.y();
    element->picture = picture;
    canvas.AddElement(std::move(element));
    canvas.NotifySelectionChanged();
}

void CQVRClientView::DropPath(std::shared_ptr<const PathPointList> path,
                              const QPoint& screenPoint) {
    CQVRStandardDoc* doc = GetDocument();
    if (!doc || !path || path->empty())
        return;
    UIBaseCanvas& canvas = doc->Canvas();
    // The icon's box is the rounded bounding rectangle of its painted path, converted to units
    // like the position.
    const QRect bounds = BuildPainterPath(*path).boundingRect().toRect();
    const QPoint client =
        mapFromGlobal(screenPoint - QPoint(bounds.width() / 2, bounds.height() / 2));
    canvas.pathList.push_back(path);
    QPoint at = client - canvas.DesignAreaOrigin();
    canvas.PixelPointToUnits(at);
    QPoint size(bounds.width(), bounds.height());
    canvas.PixelSizeToUnits(size);
    auto element = std::make_unique<DPath>(&canvas.paper, at, path, size.x(), size.y());
    element->fillColor = 0;
    element->backgroundColor = static_cast<int32_t>(0xFFFFFFFF);
    canvas.AddElement(std::move(element));
    canvas.NotifySelectionChanged();
}

// Enter and move both accept, otherwise the drop would be refused.
void CQVRClientView::dragEnterEvent(QDragEnterEvent* event) {
    if (CanTake(event->mimeData()))
        event->acceptProposedAction();
}

void CQVRClientView::dragMoveEvent(QDragMoveEvent* event) {
    if (CanTake(event->mimeData()))
        event->acceptProposedAction();
}

void CQVRClientView::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    const QPoint screen = mapToGlobal(event->position().toPoint());
    // When both formats are present, the picture wins.
    if (data->hasFormat(QLatin1String(kPictureMimeType))) {
        // Read as the picture tool reads a file: a large picture comes reduced and keeps its bytes.
        auto picture =
            ReadPictureFile(QString::fromUtf8(data->data(QLatin1String(kPictureMimeType))), true);
        if (!picture)
            return;
        DropImage(std::move(picture), screen);
    } else if (data->hasFormat(QLatin1String(kIconMimeType))) {
        PathPointList points;
        if (!DecodeIconDrag(data->data(QLatin1String(kIconMimeType)), points))
            return;
        DropPath(std::make_shared<const PathPointList>(std::move(points)), screen);
    } else {
        return;
    }
    // Accepted only after the data was read; a failed read returns without accepting.
    event->acceptProposedAction();
}

} // namespace vantrix
