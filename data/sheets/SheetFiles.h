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

// The cells of the sheet named `sheet` (exact name as stored); with `date1904`, also whether
// the workbook counts its days from 1904-01-01, which its cells may not show.
bool ReadSheet(const QString& path, const QString& sheet, SheetRows& rows, QString& error,
               bool* date1904 = nullptr);

// One cell of a workbook to write; row and column count from 0. A text cell holds `text`; a
// number, date or boolean cell holds `number` (a date as its serial day number, a boolean as
// 0 or 1) shown under the number format `format` (empty: General), and `text` is what it
// shows, written in its place when no workbook can hold the number (infinite or NaN).
struct SheetWriteCell {
    SheetWriteCell(int row, int column, QString text)
        : row(row), column(column), text(std::move(text)) {}
    SheetWriteCell(int row, int column, SheetCell::Kind kind, double number, QString format,
                   QString text = {})
        : row(row), column(column), text(std::move(text)), kind(kind), number(number),
          format(std::move(format)) {}

    int row = 0;
    int column = 0;
    QString text;
    SheetCell::Kind kind = SheetCell::Kind::Text;
    double number = 0;
    QString format;
};

// "B7" for row 6, column 1 (both from 0).
QString SheetCellName(int row, int column);

// The most characters (UTF-16 units) one cell holds.
inline constexpr qsizetype kMaxCellTextLength = 32767;

// The most characters (UTF-16 units) a sheet's name holds.
inline constexpr qsizetype kMaxSheetNameLength = 31;

// Writes an .xlsx workbook with one sheet `sheetName` holding `cells`, its serial days
// counted from 1904-01-01 when `date1904`, else from 1900. Every text, name and number format
// code is written so that spreadsheet programs read it back as it is: a text's characters that
// XML cannot carry go in the format's own "_xHHHH_" escapes, number format codes go whole,
// however long, with their tabs and line ends.
// What cannot be written that way fails the whole write with a message naming the sheet or
// the cell: a sheet name that no sheet may have (empty, too long, holding [ ] : * ? / \ or
// characters no workbook holds, or quoted at an end), a text longer than a cell holds or
// holding a lone surrogate, a number format holding control characters. So does a sheet name
// or number format holding a "_xHHHH_" of its own, which programs read differently.
// The workbook is built in a private temporary folder and then saved over `path` through a
// temporary file beside it, so an existing file survives every failure.
enum class SheetWriteResult { Ok, BuildFailed, ReplaceFailed };
SheetWriteResult WriteWorkbook(const QString& path, const QString& sheetName,
                               const std::vector<SheetWriteCell>& cells, bool date1904,
                               QString& error);

// A workbook with one sheet "Sheet1" whose first row holds `headings` in order.
using HeadingWriteResult = SheetWriteResult;
HeadingWriteResult WriteHeadingWorkbook(const QString& path, const QStringList& headings,
                                        QString& error);

} // namespace vantrix
