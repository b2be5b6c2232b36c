#pragma once

#include <QDate>
#include <QExplicitlySharedDataPointer>
#include <QString>
#include <QTime>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantrix {

// A number format code as cells keep it: every cell of one style shares one copy, so a cell
// pays a pointer for its code, not a string. Reads as the code's text; General reads as "".
class SheetFormatCode {
public:
    SheetFormatCode() = default;
    explicit SheetFormatCode(const QString& code);
    SheetFormatCode& operator=(const QString& code) { return *this = SheetFormatCode(code); }
    const QString& code() const;
    operator const QString&() const { return code(); }
    bool isEmpty() const { return !d_ || d_->code.isEmpty(); }

private:
    struct Data : QSharedData {
        QString code;
    };
    QExplicitlySharedDataPointer<Data> d_;
};

// One cell as the file stores it. A date is its calendar date and clock time; a time-only
// cell has the date 1899-12-30, as OLE dates do. A number or date keeps the number format code
// the file gives it (empty for General); cells compare by what they hold, not by the format.
// A date read from a file also keeps the file's serial day number (`number`); a number or date
// read from a file keeps whether the file counts days from 1904 (`date1904`): elapsed times,
// conditions and date sections of its format see that number in that system.
// The members are ordered to pack: a sheet may hold millions of cells.
struct SheetCell {
    enum class Kind : uint8_t { Empty, Number, Text, Bool, Date };
    double number = 0;      // Number
    QString text;           // Text
    QDate date;             // Date
    SheetFormatCode format; // Number, Date
    QTime time;             // Date
    Kind kind = Kind::Empty;
    bool flag : 1 = false;     // Bool
    bool date1904 : 1 = false; // Number, Date: read from a workbook whose days count from 1904

    static SheetCell Num(double v) {
        SheetCell cell;
        cell.kind = Kind::Number;
        cell.number = v;
        return cell;
    }
    static SheetCell Txt(const QString& v) {
        SheetCell cell;
        cell.kind = Kind::Text;
        cell.text = v;
        return cell;
    }
    static SheetCell Boolean(bool v) {
        SheetCell cell;
        cell.kind = Kind::Bool;
        cell.flag = v;
        return cell;
    }
    static SheetCell DateTime(const QDate& d, const QTime& t) {
        SheetCell cell;
        cell.kind = Kind::Date;
        cell.date = d;
        cell.time = t;
        return cell;
    }
    bool operator==(const SheetCell& o) const {
        if (kind != o.kind)
            return false;
        switch (kind) {
        case Kind::Number:
            return number == o.number;
        case Kind::Text:
            return text == o.text;
        case Kind::Bool:
            return flag == o.flag;
        case Kind::Date:
            return date == o.date && time == o.time;
        case Kind::Empty:
            break;
        }
        return true;
    }
    // An empty cell or an empty text (a formula giving "") is no value.
    bool HoldsValue() const {
        return kind != Kind::Empty && !(kind == Kind::Text && text.isEmpty());
    }
};

// Bounds checked before anything is allocated for outside files.
struct SheetLimits {
    static constexpr int64_t kMaxRows = 1048576;          // the largest sheet Excel writes
    static constexpr int64_t kMaxColumns = 16384;         // column XFD
    static constexpr int64_t kMaxCells = 4000000;         // values held for one sheet
    static constexpr int64_t kMaxFileBytes = 256LL << 20; // a whole workbook file
    static constexpr int64_t kMaxEntryBytes = 64LL << 20; // one inflated part of a .xlsx
    static constexpr int64_t kMaxEntries = 10000;         // parts of a .xlsx
};

// A cell holding a value, and its column (from 0). The column sits in the cell's tail
// padding, which [[no_unique_address]] lets it use: a sheet may hold millions of values.
struct SheetValue {
    SheetValue() = default;
    SheetValue(int column, SheetCell cell) : cell(std::move(cell)), column(int16_t(column)) {}
    [[no_unique_address]] SheetCell cell;
    int16_t column = 0;
    bool operator==(const SheetValue&) const = default;
};
static_assert(SheetLimits::kMaxColumns - 1 <= INT16_MAX);
// What a value costs in a dense sheet at kMaxCells.
static_assert(sizeof(void*) != 8 || sizeof(SheetValue) <= 56);

// A row holding values: its index (from 0) and its values from left to right.
struct SheetRow {
    int row = 0;
    std::vector<SheetValue> values;

    // The value in `column`, or nullptr when that cell holds none.
    const SheetCell* Find(int column) const;
    bool operator==(const SheetRow&) const = default;
};

// A sheet as its rows holding values, from top to bottom. Only cells holding values are
// kept, so a sheet costs what its values cost however far out they sit.
using SheetRows = std::vector<SheetRow>;

// Gathers the cells of a sheet in the order a file gives them. A cell holding no value is
// not kept; a later value for the same cell replaces the earlier one. Cells go straight into
// their rows, so a sheet given row by row (as files almost always are) is never copied.
class SheetRowsBuilder {
public:
    // False for a cell beyond the sheet's bounds or a value past kMaxCells.
    bool Put(int64_t row, int64_t column, SheetCell cell);
    // The rows in order; the builder is empty afterwards.
    SheetRows Take();

private:
    SheetRow& RowFor(int row);

    SheetRows rows_;
    int64_t values_ = 0;
    bool rowsInOrder_ = true;   // rows_ ascend by row, one entry a row
    bool valuesInOrder_ = true; // every row's values ascend by column, one a column
};

} // namespace vantrix
