#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

namespace vantrix {

// One cell as the file stores it. A date is its calendar date and clock time; a time-only
// cell has the date 1899-12-30, as OLE dates do. A number or date keeps the number format code
// the file gives it (empty for General); cells compare by what they hold, not by the format.
// A date read from a file also keeps the file's serial day number (`number`) and whether it
// counts from 1904 (`flag`): elapsed times and conditions of its format see that number.
struct SheetCell {
    enum class Kind { Empty, Number, Text, Bool, Date };
    Kind kind = Kind::Empty;
    double number = 0; // Number
    bool flag = false; // Bool
    QString text;      // Text
    QDate date;        // Date
    QTime time;        // Date
    QString format;    // Number, Date

    static SheetCell Num(double v) { return {Kind::Number, v, false, {}, {}, {}, {}}; }
    static SheetCell Txt(const QString& v) { return {Kind::Text, 0, false, v, {}, {}, {}}; }
    static SheetCell Boolean(bool v) { return {Kind::Bool, 0, v, {}, {}, {}, {}}; }
    static SheetCell DateTime(const QDate& d, const QTime& t) {
        return {Kind::Date, 0, false, {}, d, t, {}};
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

// A cell holding a value, and its column (from 0).
struct SheetValue {
    int column = 0;
    SheetCell cell;
    bool operator==(const SheetValue&) const = default;
};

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

// Bounds checked before anything is allocated for outside files.
struct SheetLimits {
    static constexpr int64_t kMaxRows = 1048576;          // the largest sheet Excel writes
    static constexpr int64_t kMaxColumns = 16384;         // column XFD
    static constexpr int64_t kMaxCells = 4000000;         // values held for one sheet
    static constexpr int64_t kMaxFileBytes = 256LL << 20; // a whole workbook file
    static constexpr int64_t kMaxEntryBytes = 64LL << 20; // one inflated part of a .xlsx
    static constexpr int64_t kMaxEntries = 10000;         // parts of a .xlsx
};

// Gathers the cells of a sheet in the order a file gives them. A cell holding no value is
// not kept; a later value for the same cell replaces the earlier one.
class SheetRowsBuilder {
public:
    // False for a cell beyond the sheet's bounds or a value past kMaxCells.
    bool Put(int64_t row, int64_t column, SheetCell cell);
    // The rows in order; the builder is empty afterwards.
    SheetRows Take();

private:
    struct Placed {
        int row;
        int column;
        SheetCell cell;
    };
    std::vector<Placed> placed_;
};

} // namespace vantrix
