#pragma once

// What a sheet reader promises of the rows it returns, checked by the .xls and .xlsx harnesses.

#include "data/sheets/SheetCell.h"

namespace fuzzharness {

// Rows and their values in strict order inside the sheet bounds, every one holding a value,
// at most SheetLimits::kMaxCells values in all.
inline bool SheetRowsKeepPromise(const vantrix::SheetRows& rows) {
    using namespace vantrix;
    int64_t cells = 0;
    int previousRow = -1;
    for (const SheetRow& row : rows) {
        if (row.row <= previousRow || row.row >= SheetLimits::kMaxRows || row.values.empty())
            return false;
        previousRow = row.row;
        int previousColumn = -1;
        for (const SheetValue& value : row.values) {
            if (value.column <= previousColumn || value.column >= SheetLimits::kMaxColumns ||
                !value.cell.HoldsValue())
                return false;
            previousColumn = value.column;
        }
        cells += int64_t(row.values.size());
    }
    return cells <= SheetLimits::kMaxCells;
}

} // namespace fuzzharness
