#pragma once

#include "data/sheets/SheetCell.h"
#include "data/sheets/SheetFiles.h"

#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace vantrix {

// A cell position; row and column count from 0 (row 0 is the heading row).
struct CellPos {
    int row = 0;
    int column = 0;
    bool operator==(const CellPos&) const = default;
};

// A rectangle of cells, both corners included.
struct SheetArea {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    // The area spanned by two corners given in any order.
    static SheetArea Span(CellPos a, CellPos b);
    bool operator==(const SheetArea&) const = default;
};

// What an imported number, date or boolean cell holds in its file. It stays with the cell
// while the cell keeps the text it was imported with, so the export writes it back.
struct KeptValue {
    SheetCell::Kind kind = SheetCell::Kind::Number; // Number, Date or Bool
    double number = 0; // a date as its serial day number, a boolean as 0 or 1
    QString format;    // the number format code; empty for General
    bool operator==(const KeptValue&) const = default;
};

// The cell texts of one sheet, stored sparsely: an empty text is no cell. An imported cell
// may also keep its value from the file.
class QuickSheet {
public:
    explicit QuickSheet(const QString& name = QStringLiteral("Sheet1")) : name_(name) {}

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }

    QString Text(int row, int column) const;
    // Sets a cell's text; `kept` is the file's value behind it (none for a typed text).
    // An empty text with no value behind it is no cell.
    void SetText(int row, int column, const QString& text,
                 std::optional<KeptValue> kept = std::nullopt);
    // The file's value behind the cell, or none when its text was typed.
    std::optional<KeptValue> Kept(int row, int column) const;
    // Kept dates count their days from 1904-01-01 (else from 1900), as their workbook did.
    bool Date1904() const { return date1904_; }
    void SetDate1904(bool date1904) { date1904_ = date1904; }
    // One past the last row / column holding a cell (0 for an empty sheet).
    int RowCount() const { return rows_.empty() ? 0 : rows_.rbegin()->first + 1; }
    int ColumnCount() const { return columns_.empty() ? 0 : columns_.rbegin()->first + 1; }
    bool IsEmpty() const { return rows_.empty(); }

    // Row -> (column -> text) of every cell, in order.
    const std::map<int, std::map<int, QString>>& Rows() const { return rows_; }
    // (row, column) -> the file's value of every imported number, date and boolean cell, also
    // of one whose format shows nothing.
    const std::map<std::pair<int, int>, KeptValue>& KeptValues() const { return kept_; }

    // The next cell after `from` (row by row, wrapping round) whose text contains `needle`,
    // case-insensitively; `from` itself is tested last.
    std::optional<CellPos> FindNext(const QString& needle, CellPos from) const;

    bool operator==(const QuickSheet&) const = default;

private:
    QString name_;
    std::map<int, std::map<int, QString>> rows_;
    std::map<int, int> columns_; // cells held per column
    std::map<std::pair<int, int>, KeptValue> kept_;
    bool date1904_ = false;
};

// The text a spreadsheet file's cell shows in the sheet: the text print data carries for it.
// Numbers and dates under the cell's number format, booleans "TRUE"/"FALSE".
QString SheetCellText(const SheetCell& cell);

// Cells in the spreadsheet clipboard form: cells split by tabs, rows by line ends; a cell
// holding a tab, a line end or a quote goes in double quotes with its quotes doubled.
QString ClipboardText(const std::vector<QStringList>& rows);
// Clipboard text in that form back to rows of cells. Line ends are \r\n, \n or \r; the
// line end after the last row makes no further row.
std::vector<QStringList> RowsFromClipboardText(const QString& text);

// A sheet read from a file: its rows of cells become cell texts, each number, date and
// boolean keeping its value and format. Its days count from 1904-01-01 when `date1904` (the
// workbook's own day count) or when any of its numbers or dates came from such a workbook.
QuickSheet SheetFromRows(const QString& name, const SheetRows& rows, bool date1904 = false);

// The cells to export: kept values as numbers, dates and booleans under their formats,
// every other cell as its text.
std::vector<SheetWriteCell> CellsToWrite(const QuickSheet& sheet);

} // namespace vantrix
