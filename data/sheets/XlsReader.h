#pragma once

#include "data/sheets/SheetCell.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

namespace vantrix {

// An .xls workbook (BIFF8 in a compound file) held in memory. Only what a sheet of values
// needs is read: the sheet list, shared strings, number formats (to tell dates), the date
// mode and the cells with their values, formula results included. Every offset, count and
// chain from the file is checked before use; rows and cells are bounded by SheetLimits.
class XlsWorkbook {
public:
    XlsWorkbook();
    ~XlsWorkbook();
    XlsWorkbook(const XlsWorkbook&) = delete;
    XlsWorkbook& operator=(const XlsWorkbook&) = delete;

    // Reads the container, the workbook globals and the sheet list.
    bool Open(QByteArray bytes, QString& error);
    // The worksheets in workbook order (chart and macro sheets are left out).
    const QStringList& SheetNames() const { return sheetNames_; }
    // Whether the workbook counts its days from 1904-01-01 (else from 1900).
    bool Date1904() const;
    // Cells of sheet `index` (0 based, as in SheetNames()); `rows` is only written on success.
    bool ReadSheet(int index, SheetRows& rows, QString& error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    QStringList sheetNames_;
};

// The same for a file on disk.
bool ReadXlsSheetNames(const QString& path, QStringList& names, QString& error);
// Opens a workbook file for reading; anything but a regular file (a FIFO, a device, a folder)
// is refused with a message, never waited on.
bool OpenWorkbookFile(const QString& path, QFile& file, QString& error);
// A workbook file's bytes, refused with a message when it cannot be read or is larger than
// a workbook may be.
bool ReadWorkbookFile(const QString& path, QByteArray& bytes, QString& error);
// With `date1904`, also whether the workbook counts its days from 1904-01-01.
bool ReadXlsSheet(const QString& path, int index, SheetRows& rows, QString& error,
                  bool* date1904 = nullptr);

} // namespace vantrix
