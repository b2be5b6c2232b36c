#include "model/DTable.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace vantrix {

namespace {

int64_t Sum(const std::vector<int32_t>& values) {
    int64_t sum = 0;
    for (int32_t v : values)
        sum += v;
    return sum;
}

int32_t NonNegative(int64_t value) {
    return SaturateToInt32(std::max<int64_t>(0, value));
}

// Pixel offsets of the rounded sizes: out[i] is the start of entry i, out[n] the end.
std::vector<int64_t> PixelEdges(const std::vector<int32_t>& sizes, double s) {
    std::vector<int64_t> edges(sizes.size() + 1, 0);
    for (size_t i = 0; i < sizes.size(); ++i)
        edges[i + 1] = edges[i] + ToPixels(sizes[i], s);
    return edges;
}

// The extent in pixels of `span` entries from `first`, the span cut at the grid's end.
int64_t SpanPixels(const std::vector<int64_t>& edges, size_t first, int32_t span) {
    const size_t count = edges.size() - 1;
    if (span < 1 || first >= count)
        return 0;
    const size_t last = std::min<size_t>(count, first + static_cast<size_t>(span));
    return edges[last] - edges[first];
}

} // namespace

void ScaleSizes(std::vector<int32_t>& sizes, const std::vector<int32_t>& kept, int64_t keptSum,
                int32_t newTotal) {
    if (sizes.empty() || sizes.size() != kept.size())
        return;
    const size_t n = sizes.size();
    if (newTotal <= 0) {
        std::fill(sizes.begin(), sizes.end(), 0);
        return;
    }
    int64_t remaining = newTotal;
    if (keptSum > 0) {
        const float f = static_cast<float>(newTotal) / static_cast<float>(keptSum);
        for (size_t i = 0; i + 1 < n; ++i) {
            const int64_t v = SaturateToInt32(std::round(static_cast<double>(kept[i]) * f));
            sizes[i] = NonNegative(std::min(remaining, v));
            remaining = std::max<int64_t>(0, remaining - v);
        }
    } else {
        const int64_t part = RoundHalfAwayFromZero(static_cast<double>(newTotal) / n);
        for (size_t i = 0; i + 1 < n; ++i) {
            sizes[i] = NonNegative(std::min(remaining, part));
            remaining = std::max<int64_t>(0, remaining - part);
        }
    }
    sizes[n - 1] = NonNegative(remaining);
}

DTable::DTable(DPaper* paper, const QPoint& origin, int rows, int columns, int columnWidth,
               int rowHeight, int penWidth_, ColorRef lineColor_, int32_t fillColor_,
               int32_t dashStyle_)
    : DElement(ElementKind::Table, paper), penWidth(penWidth_), lineColor(lineColor_),
      fillColor(fillColor_), dashStyle(dashStyle_) {
    x = origin.x();
    y = origin.y();
    if (rows > 0)
        rowHeights.assign(static_cast<size_t>(rows), rowHeight);
    if (columns > 0)
        columnWidths.assign(static_cast<size_t>(columns), columnWidth);
    if (rows > 0 && columns > 0)
        cells.assign(static_cast<size_t>(rows),
                     std::vector<MergeCell>(static_cast<size_t>(columns)));
}

DTable::DTable(const DTable& other, int32_t newId) : DTable(other) {
    SetId(newId);
}

void DTable::BeginTrack(const Rect&) {
    keptColumnWidths_ = columnWidths;
    keptRowHeights_ = rowHeights;
    keptWidthSum_ = Sum(columnWidths);
    keptHeightSum_ = Sum(rowHeights);
}

QString DTable::GetTypeName() const {
    return QStringLiteral("表格");
}

int32_t DTable::GetTotalWidth() const {
    return SaturateToInt32(Sum(columnWidths));
}

int32_t DTable::GetTotalHeight() const {
    return SaturateToInt32(Sum(rowHeights));
}

Rect DTable::GetRect() const {
    return BoxRect(x, y, GetTotalWidth(), GetTotalHeight());
}

void DTable::SetRect(const Rect& r) {
    x = r.left;
    y = r.top;
}

void DTable::SetAllColumnWidths(int32_t w) {
    std::fill(columnWidths.begin(), columnWidths.end(), w);
}

void DTable::SetAllRowHeights(int32_t h) {
    std::fill(rowHeights.begin(), rowHeights.end(), h);
}

MergeCell* DTable::Cell(int row, int column) {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= cells.size() ||
        static_cast<size_t>(column) >= cells[static_cast<size_t>(row)].size())
        return nullptr;
    return &cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

const MergeCell* DTable::Cell(int row, int column) const {
    return const_cast<DTable*>(this)->Cell(row, column);
}

bool DTable::HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack) {
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    const Rect r = GetRect();
    const double t = HitTolerance(GetPaper(), zoom);
    QPoint handles[8];
    HandlePoints(r, handles);
    for (int code = 0; code < 8; ++code) {
        if (std::fabs(q.x() - handles[code].x()) <= t &&
            std::fabs(q.y() - handles[code].y()) <= t) {
            SetHitInfo(out, code, 0, 0, r, this, beginTrack);
            return true;
        }
    }
    const int32_t dpi = GetPaper() ? GetPaper()->EffectiveDpi() : DPaper::kDefaultDpi;
    const double b = 2.0f / zoom * 2540.0f / static_cast<float>(dpi) + penWidth;
    const int rows = GetRowCount(), columns = GetColumnCount();
    if (rows > 1 && r.left <= q.x() && q.x() <= r.right) {
        int64_t edge = r.bottom;
        for (int k = rows - 1; k >= 1; --k) {
            edge -= rowHeights[static_cast<size_t>(k)];
            if (std::fabs(q.y() - static_cast<double>(edge)) <= b) {
                SetHitInfo(out, kHandleRowBorder, 0, k, r, this, beginTrack);
                return true;
            }
        }
    }
    if (columns > 1 && r.top <= q.y() && q.y() <= r.bottom) {
        int64_t edge = r.right;
        for (int k = columns - 1; k >= 1; --k) {
            edge -= columnWidths[static_cast<size_t>(k)];
            if (std::fabs(q.x() - static_cast<double>(edge)) <= b) {
                SetHitInfo(out, kHandleColumnBorder, k, 0, r, this, beginTrack);
                return true;
            }
        }
    }
    return false;
}

void DTable::MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                        int totalDy, int shift, const Rect& press) {
    QPoint step(stepDx, stepDy), total(totalDx, totalDy);
    if (rotation != 0) {
        const QTransform back = RotationAbout(-static_cast<double>(rotation), QPointF(0, 0));
        step = MapRounded(back, step);
        total = MapRounded(back, total);
    }
    int64_t L = press.left, T = press.top, Rt = press.right, B = press.bottom;
    auto adjust = [](std::vector<int32_t>& sizes, bool last, int64_t delta) {
        if (sizes.empty())
            return;
        int32_t& v = last ? sizes.back() : sizes.front();
        v = NonNegative(static_cast<int64_t>(v) + delta);
    };
    // Moves the border above entry k, keeping the sum of the two entries beside it.
    auto moveBorder = [](std::vector<int32_t>& sizes, int k, int64_t delta) {
        if (k < 1 || static_cast<size_t>(k) >= sizes.size())
            return;
        int32_t& before = sizes[static_cast<size_t>(k) - 1];
        int32_t& after = sizes[static_cast<size_t>(k)];
        const int64_t s = static_cast<int64_t>(before) + after;
        if (s <= 0)
            return;
        const int64_t v = std::min(std::max<int64_t>(0, after - delta), s);
        after = SaturateToInt32(v);
        before = SaturateToInt32(s - v);
    };
    auto growBefore = [](std::vector<int32_t>& sizes, int k, int64_t delta) {
        if (k < 1 || static_cast<size_t>(k) >= sizes.size())
            return;
        int32_t& before = sizes[static_cast<size_t>(k) - 1];
        before = NonNegative(static_cast<int64_t>(before) + delta);
    };
    const int64_t sdx = step.x(), sdy = step.y(), tdx = total.x(), tdy = total.y();
    if (!shift) {
        switch (code) {
        case 0:
            adjust(columnWidths, false, -sdx);
            adjust(rowHeights, false, -sdy);
            L = Rt - Sum(columnWidths);
            T = B - Sum(rowHeights);
            break;
        case 1:
            adjust(rowHeights, false, -sdy);
            T = B - Sum(rowHeights);
            break;
        case 2:
            adjust(columnWidths, true, sdx);
            adjust(rowHeights, false, -sdy);
            T = B - Sum(rowHeights);
            break;
        case 3:
            adjust(columnWidths, true, sdx);
            break;
        case 4:
            adjust(rowHeights, true, sdy);
            adjust(columnWidths, true, sdx);
            break;
        case 5:
            adjust(rowHeights, true, sdy);
            break;
        case 6:
            adjust(columnWidths, false, -sdx);
            adjust(rowHeights, true, sdy);
            L = Rt - Sum(columnWidths);
            break;
        case 7:
            adjust(columnWidths, false, -sdx);
            L = Rt - Sum(columnWidths);
            break;
        case kHandleRowBorder:
            moveBorder(rowHeights, third, sdy);
            break;
        case kHandleColumnBorder:
            moveBorder(columnWidths, index, sdx);
            break;
        default:
            return;
        }
    } else {
        const bool moveLeft = code == 0 || code == 6 || code == 7;
        const bool moveRight = code == 2 || code == 3 || code == 4;
        const bool moveTop = code == 0 || code == 1 || code == 2;
        const bool moveBottom = code == 4 || code == 5 || code == 6;
        if (moveLeft)
            L = std::min(L + tdx, Rt - 1);
        if (moveRight)
            Rt = std::max(Rt + tdx, L + 1);
        if (moveTop)
            T = std::min(T + tdy, B - 1);
        if (moveBottom)
            B = std::max(B + tdy, T + 1);
        if (moveLeft || moveRight)
            ScaleSizes(columnWidths, keptColumnWidths_, keptWidthSum_, SaturateToInt32(Rt - L));
        if (moveTop || moveBottom)
            ScaleSizes(rowHeights, keptRowHeights_, keptHeightSum_, SaturateToInt32(B - T));
        if (code == kHandleRowBorder)
            growBefore(rowHeights, third, sdy);
        else if (code == kHandleColumnBorder)
            growBefore(columnWidths, index, sdx);
        else if (!moveLeft && !moveRight && !moveTop && !moveBottom)
            return;
    }
    if (rotation != 0) {
        // Turn about the new origin without a jump on screen.
        const QPoint v =
            MapRounded(RotationAbout(rotation, QPointF(0, 0)),
                       QPoint(SaturateToInt32(L - press.left), SaturateToInt32(T - press.top)));
        const int64_t dx = press.left + static_cast<int64_t>(v.x()) - L;
        const int64_t dy = press.top + static_cast<int64_t>(v.y()) - T;
        L += dx;
        Rt += dx;
        T += dy;
        B += dy;
    }
    SetRect(Rect{SaturateToInt32(L), SaturateToInt32(T), SaturateToInt32(Rt), SaturateToInt32(B)});
}

void DTable::Draw(QPainter& g, bool selected, float s) const {
    const int xp = ToPixels(x, s), yp = ToPixels(y, s);
    const int W = ToPixels(GetTotalWidth(), s), H = ToPixels(GetTotalHeight(), s);
    RotationScope rotate(g, rotation, QPointF(xp, yp));
    if (fillColor >= 0)
        g.fillRect(QRectF(xp, yp, W, H), ColorRefToQColor(static_cast<ColorRef>(fillColor)));
    g.save();
    g.setPen(MakeShapePen(ToPixels(penWidth, s), lineColor, dashStyle));
    g.setBrush(Qt::NoBrush);
    g.drawLine(QPointF(xp, yp), QPointF(static_cast<double>(xp) + W, yp));
    g.drawLine(QPointF(xp, yp), QPointF(xp, static_cast<double>(yp) + H));
    const std::vector<int64_t> colEdges = PixelEdges(columnWidths, s);
    const std::vector<int64_t> rowEdges = PixelEdges(rowHeights, s);
    for (size_t r = 0; r < cells.size() && r < rowHeights.size(); ++r) {
        const double top = static_cast<double>(yp + rowEdges[r]);
        for (size_t c = 0; c < cells[r].size() && c < columnWidths.size(); ++c) {
            const MergeCell& cell = cells[r][c];
            if (cell.hidden)
                continue;
            const double left = static_cast<double>(xp + colEdges[c]);
            // Spans reaching past the grid end at its edge.
            const double w = static_cast<double>(SpanPixels(colEdges, c, cell.columnSpan));
            const double h = static_cast<double>(SpanPixels(rowEdges, r, cell.rowSpan));
            g.drawLine(QPointF(left, top + h), QPointF(left + w, top + h));
            g.drawLine(QPointF(left + w, top), QPointF(left + w, top + h));
        }
    }
    g.restore();
    if (selected)
        DrawSelectionFrame(g, QRectF(xp, yp, W, H));
}

std::unique_ptr<DElement> DTable::Clone() const {
    return std::make_unique<DTable>(*this);
}

} // namespace vantrix
