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
        return kind == o.kind && number == o.number && flag == o.flag && text == o.text &&
               date == o.date && time == o.time;
    }
};

// A sheet as rows from the first row of the sheet on; a row holds its cells from the first
// column up to its last cell holding a value, so rows may differ in length. The rows end with
// the last row holding a value.
using SheetRow = std::vector<SheetCell>;
using SheetRows = std::vector<SheetRow>;

// Bounds checked before anything is allocated for outside files.
struct SheetLimits {
    static constexpr int64_t kMaxRows = 1048576;          // the largest sheet Excel writes
    static constexpr int64_t kMaxColumns = 16384;         // column XFD
    static constexpr int64_t kMaxCells = 4000000;         // cells held for one sheet
    static constexpr int64_t kMaxFileBytes = 256LL << 20; // a whole workbook file
    static constexpr int64_t kMaxEntryBytes = 64LL << 20; // one inflated part of a .xlsx
    static constexpr int64_t kMaxEntries = 10000;         // parts of a .xlsx
};

} // namespace vantrix
