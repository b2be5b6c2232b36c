#pragma once

// One untrusted .xlsx package through the workbook reader, shared by the fuzz target and the
// corpus regression test. Returns false when a promise of the reader is broken.

#include "data/sheets/XlsxReader.h"
#include "fuzz/SheetRowsPromise.h"

#include <QByteArray>

namespace fuzzharness {

inline bool ReadXlsxPackage(const QByteArray& bytes) {
    using namespace vantrix;
    XlsxWorkbook book;
    QString error;
    if (!book.Open(bytes, error))
        return !error.isEmpty() && book.SheetNames().isEmpty();
    for (int i = 0; i < book.SheetNames().size(); ++i) {
        SheetRows rows{{0, {{0, SheetCell::Txt(QStringLiteral("kept"))}}}};
        error.clear();
        if (!book.ReadSheet(i, rows, error)) {
            if (error.isEmpty() || rows.size() != 1)
                return false;
            continue;
        }
        if (!SheetRowsKeepPromise(rows))
            return false;
    }
    return true;
}

} // namespace fuzzharness
