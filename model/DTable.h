#pragma once

#include "model/DElement.h"

#include <vector>

namespace vantrix {

// One cell of a table's merge grid. The top-left cell of a merged area carries the spans;
// the cells it covers are hidden and draw no lines.
struct MergeCell {
    int32_t rowSpan = 1;
    int32_t columnSpan = 1;
    uint8_t hidden = 0;

    friend bool operator==(const MergeCell&, const MergeCell&) = default;
};

// Handle codes of the inner borders: third = row index for rows, index = column index for
// columns (the border above row k or left of column k).
constexpr int32_t kHandleRowBorder = 9;
constexpr int32_t kHandleColumnBorder = 10;

// A grid of rows and columns. Its size is the sum of its column widths and row heights;
// the row and column counts are fixed at construction (the sizes of the two arrays).
class DTable : public DElement {
public:
    // Counts below 1 give empty arrays; cells exist only when both counts are positive.
    DTable(DPaper* paper, const QPoint& origin, int rows, int columns, int columnWidth,
           int rowHeight, int penWidth, ColorRef lineColor, int32_t fillColor, int32_t dashStyle);
    // Deep copy keeping the id.
    DTable(const DTable& other) = default;
    // Deep copy under a new id.
    DTable(const DTable& other, int32_t newId);

    // Keeps the sizes at the press for a Shift drag.
    void BeginTrack(const Rect& pressRect) override;
    QString GetTypeName() const override;
    Rect GetRect() const override;
    // Moves the origin only.
    void SetRect(const Rect& r) override;
    // The eight handles, then the inner row borders (code 9) and column borders (code 10).
    bool HitTestHandles(const QPoint& p, ElementHitInfo& out, float zoom, bool beginTrack) override;
    // Without Shift the edge row or column changes; with Shift every row or column scales
    // from the sizes kept at the press.
    void MoveHandle(int code, int index, int third, int stepDx, int stepDy, int totalDx,
                    int totalDy, int shift, const Rect& pressRect) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    int32_t GetTotalWidth() const;
    int32_t GetTotalHeight() const;
    int32_t GetRowCount() const { return static_cast<int32_t>(rowHeights.size()); }
    int32_t GetColumnCount() const { return static_cast<int32_t>(columnWidths.size()); }
    // Every column to one width, every row to one height (the property dialog).
    void SetAllColumnWidths(int32_t width);
    void SetAllRowHeights(int32_t height);
    // The cell at (row, column), null outside the grid.
    MergeCell* Cell(int row, int column);
    const MergeCell* Cell(int row, int column) const;

    int32_t penWidth = 0;
    ColorRef lineColor = 0;
    int32_t fillColor = -1; // negative = none
    int32_t dashStyle = 0;
    // Row and column counts are the sizes of these; do not resize them.
    std::vector<int32_t> rowHeights;
    std::vector<int32_t> columnWidths;
    std::vector<std::vector<MergeCell>> cells; // [row][column]

private:
    // Sizes kept by BeginTrack for scaling.
    std::vector<int32_t> keptColumnWidths_;
    std::vector<int32_t> keptRowHeights_;
    int64_t keptWidthSum_ = 0;
    int64_t keptHeightSum_ = 0;
};

// Distributes `kept` (summing to keptSum) over the new total in proportion; the last
// entry takes the rest, so the sum is exactly newTotal (or every entry 0 for a total of 0
// or less). Nothing changes when the lengths differ or are 0.
void ScaleSizes(std::vector<int32_t>& sizes, const std::vector<int32_t>& kept, int64_t keptSum,
                int32_t newTotal);

} // namespace vantrix
