#include "data/sheets/SheetCell.h"

#include <algorithm>

namespace vantrix {

const SheetCell* SheetRow::Find(int column) const {
    const auto at =
        std::lower_bound(values.begin(), values.end(), column,
                         [](const SheetValue& value, int wanted) { return value.column < wanted; });
    return at != values.end() && at->column == column ? &at->cell : nullptr;
}

bool SheetRowsBuilder::Put(int64_t row, int64_t column, SheetCell cell) {
    if (row < 0 || row >= SheetLimits::kMaxRows || column < 0 || column >= SheetLimits::kMaxColumns)
        return false;
    if (!cell.HoldsValue())
        return true;
    if (int64_t(placed_.size()) >= SheetLimits::kMaxCells)
        return false;
    placed_.push_back({int(row), int(column), std::move(cell)});
    return true;
}

SheetRows SheetRowsBuilder::Take() {
    // Files give cells row by row almost always: sort only when they do not.
    const auto before = [](const Placed& a, const Placed& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(placed_.begin(), placed_.end(), before))
        std::stable_sort(placed_.begin(), placed_.end(), before);
    SheetRows rows;
    for (size_t i = 0; i < placed_.size(); ++i) {
        Placed& placed = placed_[i];
        // Of several values for one cell the last one given stays.
        if (i + 1 < placed_.size() && placed_[i + 1].row == placed.row &&
            placed_[i + 1].column == placed.column)
            continue;
        if (rows.empty() || rows.back().row != placed.row)
            rows.push_back({placed.row, {}});
        rows.back().values.push_back({placed.column, std::move(placed.cell)});
    }
    placed_.clear();
    placed_.shrink_to_fit();
    return rows;
}

} // namespace vantrix
