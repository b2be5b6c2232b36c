#pragma once

#include "data/sheets/SheetCell.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace vantrix {

// Spreadsheet files, .xls (BIFF in a compound file) and .xlsx, told apart by their first bytes.
// Every failure returns false with a message for the user in `error`; outputs are only
// written on success.

// The sheet names in workbook order.
bool ReadSheetNames(const QString& path, QStringList& names, QString& error);

// The cells of the sheet named `sheet` (exact name as stored).
bool ReadSheet(const QString& path, const QString& sheet, SheetRows& rows, QString& error);

// One text cell of a workbook to write; row and column count from 0.
struct SheetTextCell {
    int row = 0;
    int column = 0;
    QString text;
};

// "B7" for row 6, column 1 (both from 0).
QString SheetCellName(int row, int column);

// The most characters (UTF-16 units) one cell holds.
inline constexpr qsizetype kMaxCellTextLength = 32767;

// Writes an .xlsx workbook with one sheet `sheetName` holding `cells` as text cells. A text
// longer than a cell holds fails the whole write with a message naming the cell.
// The workbook is built in a private temporary folder and then saved over `path` through a
// temporary file beside it, so an existing file survives every failure.
enum class SheetWriteResult { Ok, BuildFailed, ReplaceFailed };
SheetWriteResult WriteTextWorkbook(const QString& path, const QString& sheetName,
                                   const std::vector<SheetTextCell>& cells, QString& error);

// A workbook with one sheet "Sheet1" whose first row holds `headings` in order.
using HeadingWriteResult = SheetWriteResult;
HeadingWriteResult WriteHeadingWorkbook(const QString& path, const QStringList& headings,
                                        QString& error);

} // namespace vantrix
