#include "data/sheets/SheetCell.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace vantrix {

SheetFormatCode::SheetFormatCode(const QString& code) {
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return;
    d_ = new Data;
    d_->code = code;
}

const QString& SheetFormatCode::code() const {
    static const QString none;
    return d_ ? d_->code : none;
}

const SheetCell* SheetRow::Find(int column) const {
    const auto at =
        std::lower_bound(values.begin(), values.end(), column,
                         [](const SheetValue& value, int wanted) { return value.column < wanted; });
    return at != values.end() && at->column == column ? &at->cell : nullptr;
}

namespace {

// A row's vector grown by doubling gives its slack back once the row is complete.
void Trim(SheetRow& row) {
    if (row.values.capacity() > row.values.size())
        row.values.shrink_to_fit();
}

bool ColumnsAscend(const SheetRow& row) {
    return std::adjacent_find(row.values.begin(), row.values.end(),
                              [](const SheetValue& a, const SheetValue& b) {
                                  return a.column >= b.column;
                              }) == row.values.end();
}

// Values in column order, the last one given for a column staying.
void SortOneValueAColumn(SheetRow& row) {
    auto& values = row.values;
    std::stable_sort(values.begin(), values.end(),
                     [](const SheetValue& a, const SheetValue& b) { return a.column < b.column; });
    size_t kept = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i + 1 < values.size() && values[i + 1].column == values[i].column)
            continue;
        if (kept != i)
            values[kept] = std::move(values[i]);
        ++kept;
    }
    values.erase(values.begin() + std::ptrdiff_t(kept), values.end());
}

} // namespace

SheetRow& SheetRowsBuilder::RowFor(int row) {
    if (!rows_.empty() && rows_.back().row == row)
        return rows_.back();
    if (rowsInOrder_ && !rows_.empty() && row < rows_.back().row) {
        const auto at =
            std::lower_bound(rows_.begin(), rows_.end(), row,
                             [](const SheetRow& held, int wanted) { return held.row < wanted; });
        if (at->row == row)
            return *at;
        // Sorted once at the end rather than inserted here, which a file giving its rows
        // backwards would make quadratic.
        rowsInOrder_ = false;
    }
    // A row of a sheet given row by row is usually as long as the one before it.
    size_t expected = 0;
    if (!rows_.empty()) {
        expected = rows_.back().values.size();
        Trim(rows_.back());
    }
    rows_.push_back({row, {}});
    rows_.back().values.reserve(expected);
    return rows_.back();
}

bool SheetRowsBuilder::Put(int64_t row, int64_t column, SheetCell cell) {
    if (row < 0 || row >= SheetLimits::kMaxRows || column < 0 || column >= SheetLimits::kMaxColumns)
        return false;
    if (!cell.HoldsValue())
        return true;
    if (values_ >= SheetLimits::kMaxCells)
        return false;
    ++values_;
    SheetRow& target = RowFor(int(row));
    if (!target.values.empty() && target.values.back().column >= column)
        valuesInOrder_ = false;
    target.values.push_back({int(column), std::move(cell)});
    return true;
}

SheetRows SheetRowsBuilder::Take() {
    SheetRows rows = std::move(rows_);
    rows_ = {};
    if (!rowsInOrder_) {
        // Entries of one row keep the order they were made in, so later values stay later.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const SheetRow& a, const SheetRow& b) { return a.row < b.row; });
        size_t kept = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (kept > 0 && rows[kept - 1].row == rows[i].row) {
                auto& into = rows[kept - 1].values;
                into.insert(into.end(), std::make_move_iterator(rows[i].values.begin()),
                            std::make_move_iterator(rows[i].values.end()));
                rows[i].values = {};
                valuesInOrder_ = false;
                continue;
            }
            if (kept != i)
                rows[kept] = std::move(rows[i]);
            ++kept;
        }
        rows.erase(rows.begin() + std::ptrdiff_t(kept), rows.end());
    }
    for (SheetRow& row : rows) {
        if (!valuesInOrder_ && !ColumnsAscend(row))
            SortOneValueAColumn(row);
        Trim(row);
    }
    values_ = 0;
    rowsInOrder_ = true;
    valuesInOrder_ = true;
    return rows;
}

} // namespace vantrix
