#pragma once

#include "data/sheets/SheetCell.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace vantrix {

// A .xlsx workbook held in memory: its sheets and their parts are found through the
// package relationships. Sizes, rows and columns are checked before anything is inflated or
// allocated (see SheetLimits).
class XlsxWorkbook {
public:
    XlsxWorkbook();
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // Reads the workbook part, its sheet list, shared strings and cell styles.
    bool Open(QByteArray bytes, QString& error);
    const QStringList& SheetNames() const { return sheetNames_; }
    // Whether the workbook counts its days from 1904-01-01 (else from 1900).
    bool Date1904() const;
    // Cells of sheet `index` (0 based, workbook order).
    bool ReadSheet(int index, SheetRows& rows, QString& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QStringList sheetNames_;
};

} // namespace vantrix
