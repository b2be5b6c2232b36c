#include "barcode/ParityRaster.h"

#include "barcode/BarcodeDrawing.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrix {

namespace {

// Subpaths per QPainter fill; even-odd coverage is a parity, so groups may be filled apart.
constexpr int kSubpathsPerGroup = 8;

// A subpath [begin, end) that is an axis-aligned rectangle on whole dots, as addRect makes.
bool AsWholeRect(const QPainterPath& path, int begin, int end, int64_t r[4]) {
    if (end - begin != 5)
        return false;
    QPointF p[5];
    for (int k = 0; k < 5; ++k) {
        const QPainterPath::Element& e = path.elementAt(begin + k);
        if (k > 0 && !e.isLineTo())
            return false;
        p[k] = QPointF(e.x, e.y);
        if (!(std::fabs(e.x) <= 1e9 && std::fabs(e.y) <= 1e9) || e.x != double(int64_t(e.x)) ||
            e.y != double(int64_t(e.y)))
            return false;
    }
    if (p[4] != p[0])
        return false;
    const bool horizontalFirst = p[1].y() == p[0].y() && p[2].x() == p[1].x() &&
                                 p[3].y() == p[2].y() && p[0].x() == p[3].x();
    const bool verticalFirst = p[1].x() == p[0].x() && p[2].y() == p[1].y() &&
                               p[3].x() == p[2].x() && p[0].y() == p[3].y();
    if (!horizontalFirst && !verticalFirst)
        return false;
    r[0] = int64_t(std::min(p[0].x(), p[2].x()));
    r[1] = int64_t(std::min(p[0].y(), p[2].y()));
    r[2] = int64_t(std::max(p[0].x(), p[2].x()));
    r[3] = int64_t(std::max(p[0].y(), p[2].y()));
    return true;
}

// Copies the subpath [begin, end) of `from` into `to`.
void AppendSubpath(QPainterPath& to, const QPainterPath& from, int begin, int end) {
    for (int k = begin; k < end; ++k) {
        const QPainterPath::Element& e = from.elementAt(k);
        if (e.isMoveTo()) {
            to.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            to.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && k + 2 < end) {
            const QPainterPath::Element& c2 = from.elementAt(k + 1);
            const QPainterPath::Element& ep = from.elementAt(k + 2);
            to.cubicTo(e.x, e.y, c2.x, c2.y, ep.x, ep.y);
            k += 2;
        }
    }
}

// Source-over of a solid colour on an opaque or translucent background, unpremultiplied.
QRgb BlendOver(QRgb fill, QRgb background) {
    const int fa = qAlpha(fill), ba = qAlpha(background);
    if (fa == 255 || ba == 0)
        return fill;
    if (fa == 0)
        return background;
    const double sa = fa / 255.0, da = ba / 255.0 * (1 - sa);
    const double oa = sa + da;
    auto channel = [&](int s, int d) { return int(std::lround((s * sa + d * da) / oa)); };
    return qRgba(channel(qRed(fill), qRed(background)), channel(qGreen(fill), qGreen(background)),
                 channel(qBlue(fill), qBlue(background)), int(std::lround(oa * 255)));
}

// The coverage of `path` inside `area` (image coordinates). False when memory fails.
bool RasterizeInto(ParityRaster::Mask& mask, const QPainterPath& path, const QRect& area) {
    mask.x = area.x(), mask.y = area.y();
    mask.width = area.width(), mask.height = area.height();
    mask.bits.clear();
    if (area.isEmpty())
        return true;
    QImage image(area.size(), QImage::Format_Grayscale8);
    if (image.isNull())
        return false;
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.translate(-area.x(), -area.y());
    painter.fillPath(path, QBrush(Qt::white));
    painter.end();
    mask.bits.resize(size_t(area.width()) * size_t(area.height()));
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(mask.bits.data() + size_t(y) * size_t(area.width()), image.constScanLine(y),
                    size_t(area.width()));
    return true;
}

QRect MaskArea(const QPainterPath& path) {
    return path.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1);
}

} // namespace

ParityRaster::ParityRaster(uint32_t fillArgb, uint32_t backgroundArgb)
    : background_(backgroundArgb) {
    flip_ = backgroundArgb ^ BlendOver(fillArgb, backgroundArgb);
    inGroup_ = kSubpathsPerGroup;
}

void ParityRaster::Reserve(size_t rects) {
    rects_.reserve(rects);
}

void ParityRaster::AddRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    // Bars of adjacent modules join into one run (the same parity, fewer toggles).
    if (!rects_.empty()) {
        Rect& last = rects_.back();
        if (last.x1 == x0 && last.y0 == y0 && last.y1 == y1 && x0 < x1 && y0 < y1) {
            last.x1 = x1;
            return;
        }
    }
    rects_.push_back({x0, y0, x1, y1});
}

void ParityRaster::AddPath(const QPainterPath& path) {
    const int count = path.elementCount();
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && !path.elementAt(end).isMoveTo())
            ++end;
        int64_t r[4];
        if (AsWholeRect(path, i, end, r)) {
            AddRect(r[0], r[1], r[2], r[3]);
        } else {
            if (inGroup_ == kSubpathsPerGroup) {
                groups_.emplace_back();
                groups_.back().setFillRule(Qt::OddEvenFill);
                inGroup_ = 0;
            }
            AppendSubpath(groups_.back(), path, i, end);
            ++inGroup_;
        }
        i = end;
    }
}

void ParityRaster::AddMask(const Mask& mask) {
    masks_.push_back(&mask);
}

bool ParityRaster::RasterizeAll(const std::vector<std::pair<const QPainterPath*, Mask*>>& paths) {
    int width = 0, height = 0;
    std::vector<QRect> areas;
    areas.reserve(paths.size());
    for (const auto& [path, mask] : paths) {
        areas.push_back(MaskArea(*path));
        width = std::max(width, areas.back().width());
        height = std::max(height, areas.back().height());
    }
    if (width == 0 || height == 0)
        return true;
    // One scratch image for all: each path is drawn at its top-left corner, inside its area.
    QImage image(width, height, QImage::Format_Grayscale8);
    if (image.isNull())
        return false;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < paths.size(); ++i) {
        const QRect& area = areas[i];
        Mask& mask = *paths[i].second;
        mask.x = area.x(), mask.y = area.y();
        mask.width = area.width(), mask.height = area.height();
        mask.bits.assign(size_t(area.width()) * size_t(area.height()), 0);
        if (area.isEmpty())
            continue;
        for (int y = 0; y < area.height(); ++y)
            std::memset(bits + y * stride, 0, size_t(area.width()));
        painter.resetTransform();
        painter.translate(-area.x(), -area.y());
        painter.fillPath(*paths[i].first, QBrush(Qt::white));
        for (int y = 0; y < area.height(); ++y)
            std::memcpy(mask.bits.data() + size_t(y) * size_t(area.width()), bits + y * stride,
                        size_t(area.width()));
    }
    return true;
}

QImage ParityRaster::Finish(const QSize& size) {
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0 || w > kMaxBarcodeExtent || h > kMaxBarcodeExtent)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    uchar* const bits = image.bits(); // detaches once; scanLine() would check every call
    const qsizetype stride = image.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    const size_t rowBytes = size_t(w) * sizeof(QRgb);

    // Rows between two consecutive rectangle edges (and the image's top and bottom) are
    // alike: draw the first, copy it, so that every row is written once.
    std::erase_if(rects_, [w, h](Rect& r) {
        r.x0 = std::clamp<int64_t>(r.x0, 0, w), r.x1 = std::clamp<int64_t>(r.x1, 0, w);
        r.y0 = std::clamp<int64_t>(r.y0, 0, h), r.y1 = std::clamp<int64_t>(r.y1, 0, h);
        return r.x0 >= r.x1 || r.y0 >= r.y1;
    });
    // Bars share their top and bottom: skip repeats before sorting.
    std::vector<int> edges{0, h};
    for (const Rect& r : rects_) {
        for (const int64_t edge : {r.y0, r.y1})
            if (edges[edges.size() - 2] != int(edge) && edges.back() != int(edge))
                edges.push_back(int(edge));
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    const auto byTop = [](const Rect& a, const Rect& b) { return a.y0 < b.y0; };
    if (!std::is_sorted(rects_.begin(), rects_.end(), byTop))
        std::sort(rects_.begin(), rects_.end(), byTop);
    std::vector<const Rect*> active;
    size_t next = 0;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        std::erase_if(active, [top](const Rect* r) { return r->y1 <= top; });
        while (next < rects_.size() && rects_[next].y0 <= top)
            active.push_back(&rects_[next++]);
        QRgb* const first = line(top);
        std::fill_n(first, w, background_);
        for (const Rect* r : active)
            for (int64_t x = r->x0; x < r->x1; ++x)
                first[x] ^= flip_;
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(line(y), first, rowBytes);
    }

    const QRect bounds(0, 0, w, h);
    Mask scratch;
    auto apply = [&](const Mask& mask) {
        const QRect area = QRect(mask.x, mask.y, mask.width, mask.height) & bounds;
        if (area.isEmpty() || mask.bits.empty())
            return;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const uint8_t* src = mask.bits.data() + size_t(y - mask.y) * size_t(mask.width) +
                                 size_t(area.x() - mask.x);
            QRgb* row = line(y) + area.x();
            for (int x = 0; x < area.width(); ++x)
                if (src[x])
                    row[x] ^= flip_;
        }
    };
    for (const QPainterPath& group : groups_) {
        if (!RasterizeInto(scratch, group, MaskArea(group) & bounds))
            return QImage();
        apply(scratch);
    }
    for (const Mask* mask : masks_)
        apply(*mask);
    return image;
}

} // namespace vantrix
