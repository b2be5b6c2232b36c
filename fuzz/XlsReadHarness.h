#pragma once

// One untrusted .xls file through the workbook reader, shared by the fuzz target and the
// corpus regression test. Returns false when a promise of the reader is broken.

#include "data/sheets/XlsReader.h"

#include <QByteArray>

namespace fuzzharness {

inline bool ReadXlsBytes(const QByteArray& bytes) {
    using namespace vantrix;
    XlsWorkbook book;
    QString error;
    if (!book.Open(bytes, error))
        return !error.isEmpty() && book.SheetNames().isEmpty();
    for (int i = 0; i < book.SheetNames().size(); ++i) {
        SheetRows rows{{SheetCell::Txt(QStringLiteral("kept"))}};
        error.clear();
        if (!book.ReadSheet(i, rows, error)) {
            if (error.isEmpty() || rows.size() != 1)
                return false;
            continue;
        }
        if (int64_t(rows.size()) > SheetLimits::kMaxRows || (!rows.empty() && rows.back().empty()))
            return false;
        int64_t cells = 0;
        for (const SheetRow& row : rows) {
            if (int64_t(row.size()) > SheetLimits::kMaxColumns)
                return false;
            cells += int64_t(row.size());
        }
        if (cells > SheetLimits::kMaxCells)
            return false;
    }
    return true;
}

} // namespace fuzzharness
