#include "shell/SymbolPane.h"

#include "model/DataFolders.h"
#include "shell/DesignView.h"
#include "shell/IconDragList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>

#include <algorithm>

namespace vantrix {

std::vector<SymbolFont> LoadSymbolFontFiles(const QString& folder) {
    std::vector<SymbolFont> fonts;
    if (!QFileInfo(folder).isDir())
        return fonts;
    const QFileInfoList infos = QDir(folder).entryInfoList({QStringLiteral("*.ttf")},
                                                           QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& info : infos) {
        QRawFont font(info.filePath(), 100);
        if (!font.isValid())
            continue;
        fonts.push_back({info.filePath(), font.familyName(), font});
    }
    return fonts;
}

std::vector<QPainterPath> BuildGlyphOutlines(const QRawFont& font) {
    std::vector<QPainterPath> outlines;
    if (!font.isValid())
        return outlines;
    const double box = IconDragList::kThumbSize;
    for (char32_t code = 0xF000; code <= 0xF0FF; ++code) {
        if (!font.supportsCharacter(code))
            continue;
        const QString text = QString::fromUcs4(&code, 1);
        const QList<quint32> indexes = font.glyphIndexesForString(text);
        if (indexes.size() != 1 || indexes.front() == 0)
            continue;
        const QPainterPath path = font.pathForGlyph(indexes.front());
        const QRectF bounds = path.boundingRect();
        if (path.elementCount() == 0 || bounds.width() <= 0 || bounds.height() <= 0)
            continue;
        QTransform toBox;
        const double scale = box / std::max(bounds.width(), bounds.height());
        toBox.scale(scale, scale);
        toBox.translate(-bounds.left(), -bounds.top());
        outlines.push_back(toBox.map(path));
    }
    return outlines;
}

QImage MakeGlyphThumbnail(const QPainterPath& outline) {
    const int size = IconDragList::kThumbSize;
    QImage thumb(size, size, QImage::Format_RGB32);
    thumb.fill(Qt::white);
    QPainter p(&thumb);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(outline, Qt::black);
    return thumb;
}

PathPointList PathPointsFromPainterPath(const QPainterPath& path) {
    PathPointList points;
    auto closeFigure = [&points] {
        if (!points.empty())
            points.back().type |= kPathPointCloseSubpath;
    };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        uint8_t type = kPathPointLine;
        if (e.isMoveTo()) {
            closeFigure();
            type = kPathPointStart;
        } else if (e.isCurveTo() || e.type == QPainterPath::CurveToDataElement) {
            type = kPathPointBezier;
        }
        points.push_back({type, static_cast<float>(e.x), static_cast<float>(e.y)});
    }
    closeFigure();
    return points;
}

CSysImageViewStandard::CSysImageViewStandard(QWidget* parent)
    : QDockWidget(QStringLiteral("预置图标"), parent) {
    setObjectName(QStringLiteral("136"));
    fontBox_ = new QComboBox;
    fontBox_->setObjectName(QStringLiteral("186"));
    fontBox_->setMaxVisibleItems(10);
    fontBox_->installEventFilter(this);
    list_ = new IconDragList;
    list_->SetDragData([this](int row) { return DragDataFor(row); });
    setWidget(FramedListBody(this, fontBox_, list_));
    setFocusProxy(list_);
    connect(fontBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            BuildGlyphList(index);
    });
    LoadSymbolFonts();
}

bool CSysImageViewStandard::eventFilter(QObject* watched, QEvent* event) {
    // The wheel never changes the font while the list is closed.
    if (watched == fontBox_ && event->type() == QEvent::Wheel && !fontBox_->view()->isVisible())
        return true;
    return QDockWidget::eventFilter(watched, event);
}

void CSysImageViewStandard::LoadSymbolFonts() {
    const QSignalBlocker block(fontBox_);
    fontBox_->clear();
    fonts_ = LoadSymbolFontFiles(GetSysFontsDir());
    for (const SymbolFont& font : fonts_)
        fontBox_->addItem(font.family);
    if (fontBox_->count() > 0) {
        fontBox_->setCurrentIndex(0);
        list_->setFocus();
        BuildGlyphList(0);
    } else {
        list_->clear();
        outlines_.clear();
    }
}

void CSysImageViewStandard::BuildGlyphList(int fontIndex) {
    list_->setUpdatesEnabled(false);
    list_->clear();
    outlines_.clear();
    if (fontIndex >= 0 && static_cast<size_t>(fontIndex) < fonts_.size())
        outlines_ = BuildGlyphOutlines(fonts_[fontIndex].font);
    int number = 1;
    for (const QPainterPath& outline : outlines_)
        new QListWidgetItem(QIcon(QPixmap::fromImage(MakeGlyphThumbnail(outline))),
                            QString::number(number++), list_);
    list_->setUpdatesEnabled(true);
}

QMimeData* CSysImageViewStandard::DragDataFor(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= outlines_.size())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(QLatin1String(kIconMimeType),
                  EncodeIconDrag(PathPointsFromPainterPath(outlines_[row])));
    return data;
}

} // namespace vantrix
