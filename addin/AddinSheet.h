#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <json/value.h>
#include <map>
#include <memory>
#include <vector>

namespace vantrix {

// A block of cells, 1-based and inclusive.
struct CellArea {
    int firstRow = 1;
    int firstColumn = 1;
    int lastRow = 1;
    int lastColumn = 1;
};

// What the add-in's commands use of the spreadsheet's active sheet. Rows and columns count
// from 1.
class AddinSheet {
public:
    virtual ~AddinSheet() = default;

    // False when the active sheet is no worksheet (another document, a chart).
    virtual bool IsWorksheet() const = 0;
    // False when the sheet's cells cannot be read.
    virtual bool HasCells() const = 0;
    virtual int RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    // The cell cursor; false when there is none.
    virtual bool ActiveCell(int& row, int& column) const = 0;
    // The selected areas in selection order; false when the selection is no cell range.
    virtual bool SelectionAreas(std::vector<CellArea>& areas) const = 0;
    // False when the sheet has no used range.
    virtual bool UsedRange(CellArea& area) const = 0;
    // True when the sheet is protected and its cells cannot be written.
    virtual bool IsProtected() const { return false; }
    // The cell's value as text; "" for an empty cell.
    virtual QString CellText(int row, int column) const = 0;
    virtual void SetCellText(int row, int column, const QString& text) = 0;
    // Empties every cell of `area`.
    virtual void ClearArea(const CellArea& area);
};

// A number as the cell text the add-in sends: plain decimal with up to 15 significant digits
// (the spreadsheet's own precision), "2" for 2.00.
QString NumberCellText(double value);
// A date cell's serial number counted from `nullDate`: the date in the locale's short form,
// with the time when the serial has a fraction (only the time for serials below one day).
QString DateCellText(double serial, const QDate& nullDate);

// The sheet as the spreadsheet glue hands it over: a JSON snapshot of the active sheet's size,
// used range, cursor, selection, protection and the rows a command reads. The rows come either
// as "cells" (a block from A1, one array per row) or as "cellRows" ([row, [values from column
// A]] pairs, only the rows the glue read); rows not in the snapshot read as empty. Clears and
// writes change the snapshot and are kept for the glue to apply, clears first.
class SnapshotSheet : public AddinSheet {
public:
    // Null and `error` set when the text is not a snapshot.
    static std::unique_ptr<SnapshotSheet> FromJson(const QByteArray& text, QString& error);

    bool IsWorksheet() const override { return worksheet_; }
    bool HasCells() const override { return hasCells_; }
    int RowCount() const override { return rows_; }
    int ColumnCount() const override { return columns_; }
    bool ActiveCell(int& row, int& column) const override;
    bool SelectionAreas(std::vector<CellArea>& areas) const override;
    bool UsedRange(CellArea& area) const override;
    bool IsProtected() const override { return protected_; }
    QString CellText(int row, int column) const override;
    void SetCellText(int row, int column, const QString& text) override;
    void ClearArea(const CellArea& area) override;

    struct Write {
        int row;
        int column;
        QString text;
    };
    const std::vector<Write>& Writes() const { return writes_; }
    const std::vector<CellArea>& Clears() const { return clears_; }
    // {"clears": [[first row, first column, last row, last column]...],
    //  "writes": [{"row", "column", "text"}...]}
    Json::Value WritesJson() const;

private:
    bool worksheet_ = false;
    bool hasCells_ = false;
    int rows_ = 0;
    int columns_ = 0;
    bool hasCursor_ = false;
    int cursorRow_ = 0;
    int cursorColumn_ = 0;
    bool hasSelection_ = false;
    std::vector<CellArea> selection_;
    bool hasUsed_ = false;
    CellArea used_;
    bool protected_ = false;
    std::map<int, QStringList> cells_; // row -> texts from column 1
    std::vector<CellArea> clears_;
    std::vector<Write> writes_;
};

} // namespace vantrix
