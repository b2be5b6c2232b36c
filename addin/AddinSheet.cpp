/*
 * Turns the JSON snapshot the spreadsheet glue sends into a SnapshotSheet, and renders number and
 * date cells as the text commands read. FromJson checks every size, area and cell against the
 * sheet's bounds before any command sees the sheet. After that, reads come from cells_.
 * SetCellText and ClearArea both change cells_ and log each write and each clipped clear, and
 * WritesJson hands that log back to the glue.
 */
#include "addin/AddinSheet.h"

#include "model/Encoding.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <json/reader.h>

namespace vantrix {

namespace {

// Calc's largest sheet is 1048576 x 16384; leave room for larger ones, refuse nonsense.
constexpr int64_t kMaxSheetRows = int64_t{1} << 28;
constexpr int64_t kMaxSheetColumns = int64_t{1} << 20;

// Accepts only an integer from 1 to `limit`. A value of 0, a value above the limit and a fraction
// such as 3.5 all fail. The limit also keeps the value inside int before the cast.
bool ReadCount(const Json::Value& v, int64_t limit, int& out) {
    if (!v.isIntegral() || v.asLargestInt() < 1 || v.asLargestInt() > limit)
        return false;
    out = static_cast<int>(v.asLargestInt());
    return true;
}

// Expects [firstRow, firstColumn, lastRow, lastColumn], each at least 1, with first not after last
// and last inside the sheet. On a 10 x 5 sheet, [2,1,10,5] passes, while [3,1,2,1] and [1,1,1,6]
// fail.
bool ReadArea(const Json::Value& v, int rows, int columns, CellArea& out) {
    if (!v.isArray() || v.size() != 4)
        return false;
    int64_t n[4];
    for (Json::ArrayIndex i = 0; i < 4; ++i) {
        if (!v[i].isIntegral())
            return false;
        n[i] = v[i].asLargestInt();
    }
    if (n[0] < 1 || n[1] < 1 || n[0] > n[2] || n[1] > n[3] || n[2] > rows || n[3] > columns)
        return false;
    out = {static_cast<int>(n[0]), static_cast<int>(n[1]), static_cast<int>(n[2]),
           static_cast<int>(n[3])};
    return true;
}

// A null cell gives empty text and a string is kept as it is. A number goes through
// NumberCellText, {"date": serial} through DateCellText, and {"error": text} gives that text.
// Booleans, arrays and other objects return false, and that rejects the whole snapshot.
bool ReadCell(const Json::Value& v, const QDate& nullDate, QString& out) {
    if (v.isNull()) {
        out.clear();
    } else if (v.isString()) {
        out = Utf8StringToWide(v.asString());
    } else if (v.isNumeric() && !v.isBool()) {
        out = NumberCellText(v.asDouble());
    } else if (v.isObject() && v.isMember("date") && v["date"].isNumeric()) {
        out = DateCellText(v["date"].asDouble(), nullDate);
    } else if (v.isObject() && v.isMember("error") && v["error"].isString()) {
        out = Utf8StringToWide(v["error"].asString());
    } else {
        return false;
    }
    return true;
}

} // namespace

// Writes an empty text into each non-empty cell of the area, so a sheet needs only CellText and
// SetCellText. Cells that are already empty get no write.
void AddinSheet::ClearArea(const CellArea& area) {
    for (int row = area.firstRow; row <= area.lastRow; ++row)
        for (int column = area.firstColumn; column <= area.lastColumn; ++column)
            if (!CellText(row, column).isEmpty())
                SetCellText(row, column, QString());
}

// Infinities and NaN keep Qt's own text, and zero is "0". Any other value uses %g with 15 digits,
// upper-cased so an exponent reads 1E+20. For example, 2.0 gives "2" and 0.1+0.2 gives "0.3".
QString NumberCellText(double value) {
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0"); // also for -0
    return QString::number(value, 'g', 15).toUpper();
}

QString DateCellText(double serial, const QDate& nullDate) {
    // Non-finite serials, serials beyond 3e6 either way, and an invalid null date come out as
    // plain numbers.
    if (!std::isfinite(serial) || std::fabs(serial) > 3.0e6 || !nullDate.isValid())
        return NumberCellText(serial);
    double days = std::floor(serial);
    auto ms = static_cast<int64_t>(std::llround((serial - days) * 86400000.0));
    // A fraction that rounds to a whole day moves to the next midnight. For example, 2.9999999999
    // becomes day 3 with no time, never 24:00:00.
    if (ms >= 86400000) {
        days += 1;
        ms = 0;
    }
    const QDate date = nullDate.addDays(static_cast<qint64>(days));
    // Dividing and multiplying by 1000 drops the milliseconds, so 12:00:00.7 shows as 12:00:00.
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms / 1000 * 1000));
    const QLocale locale = QLocale::system();
    const QString timeText = time.toString(QStringLiteral("HH:mm:ss"));
    if (days == 0 && ms > 0)
        return timeText;
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    return ms == 0 ? dateText : dateText + QLatin1Char(' ') + timeText;
}

// Checks the parts in this order: size, cursor, selection, used range, cell rows. The first bad
// part sets `error` and returns null. A snapshot that is not a worksheet is returned right after
// that flag, with everything else left unset.
std::unique_ptr<SnapshotSheet> SnapshotSheet::FromJson(const QByteArray& text, QString& error) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    bool parsed = false;
    try {
        // The reader throws when nesting exceeds its stack limit.
        parsed = reader->parse(text.constData(), text.constData() + text.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    if (!parsed || !root.isObject()) {
        error = QStringLiteral("the sheet snapshot is not a JSON object");
        return nullptr;
    }
    auto sheet = std::unique_ptr<SnapshotSheet>(new SnapshotSheet);
    sheet->worksheet_ = root.get("worksheet", false).asBool();
    if (!sheet->worksheet_)
        return sheet;

    const auto fail = [&error](const char* what) {
        error = QStringLiteral("bad sheet snapshot: %1").arg(QLatin1String(what));
        return nullptr;
    };
    if (!ReadCount(root["rows"], kMaxSheetRows, sheet->rows_) ||
        !ReadCount(root["columns"], kMaxSheetColumns, sheet->columns_))
        return fail("size");
    const int rows = sheet->rows_;
    const int columns = sheet->columns_;

    const Json::Value& cursor = root["cursor"];
    // A [row, column] cursor is widened to a one-cell area so that ReadArea can bound-check it.
    // Any other shape leaves `pair` empty, and ReadArea rejects that.
    if (!cursor.isNull()) {
        CellArea at;
        Json::Value pair(Json::arrayValue);
        if (cursor.isArray() && cursor.size() == 2) {
            pair.append(cursor[0]);
            pair.append(cursor[1]);
            pair.append(cursor[0]);
            pair.append(cursor[1]);
        }
        if (!ReadArea(pair, rows, columns, at))
            return fail("cursor");
        sheet->hasCursor_ = true;
        sheet->cursorRow_ = at.firstRow;
        sheet->cursorColumn_ = at.firstColumn;
    }

    const Json::Value& selection = root["selection"];
    // An empty array still counts as a selection with no areas, while an absent key means no
    // selection.
    if (selection.isArray()) {
        sheet->hasSelection_ = true;
        for (const Json::Value& a : selection) {
            CellArea area;
            if (!ReadArea(a, rows, columns, area))
                return fail("selection");
            sheet->selection_.push_back(area);
        }
    } else if (!selection.isNull()) {
        return fail("selection");
    }

    const Json::Value& used = root["used"];
    if (!used.isNull()) {
        if (!ReadArea(used, rows, columns, sheet->used_))
            return fail("used range");
        sheet->hasUsed_ = true;
    }

    // Stays the null date unless "nullDate" holds three ints that form a valid date. A bad value
    // is ignored and does not fail the snapshot.
    QDate nullDate(1899, 12, 30);
    const Json::Value& nd = root["nullDate"];
    if (nd.isArray() && nd.size() == 3 && nd[0].isInt() && nd[1].isInt() && nd[2].isInt()) {
        const QDate d(nd[0].asInt(), nd[1].asInt(), nd[2].asInt());
        if (d.isValid())
            nullDate = d;
    }

    sheet->protected_ = root.get("protected", false).asBool();

    // A row may hold fewer cells than `columns` but never more, and one unreadable cell rejects
    // the row.
    const auto readRow = [&](const Json::Value& row, QStringList& texts) {
        if (!row.isArray() || static_cast<int64_t>(row.size()) > columns)
            return false;
        texts.reserve(row.size());
        for (const Json::Value& cell : row) {
            QString t;
            if (!ReadCell(cell, nullDate, t))
                return false;
            texts << t;
        }
        return true;
    };
    const Json::Value& cells = root["cells"];
    const Json::Value& cellRows = root["cellRows"];
    // "cells" numbers its rows from 1 in array order. "cellRows" then overwrites every row it
    // names, so it wins over "cells", and a later pair wins over an earlier one. An empty array
    // still sets hasCells_.
    if (cells.isArray()) {
        if (static_cast<int64_t>(cells.size()) > rows)
            return fail("cells");
        sheet->hasCells_ = true;
        int number = 0;
        for (const Json::Value& row : cells) {
            QStringList texts;
            if (!readRow(row, texts))
                return fail("cells");
            sheet->cells_[++number] = std::move(texts);
        }
    } else if (!cells.isNull()) {
        return fail("cells");
    }
    if (cellRows.isArray()) {
        sheet->hasCells_ = true;
        for (const Json::Value& pair : cellRows) {
            if (!pair.isArray() || pair.size() != 2 || !pair[0].isIntegral() ||
                pair[0].asLargestInt() < 1 || pair[0].asLargestInt() > rows)
                return fail("cell rows");
            QStringList texts;
            if (!readRow(pair[1], texts))
                return fail("cell rows");
            sheet->cells_[static_cast<int>(pair[0].asLargestInt())] = std::move(texts);
        }
    } else if (!cellRows.isNull()) {
        return fail("cell rows");
    }
    return sheet;
}

// Leaves `row` and `column` untouched when there is no cursor.
bool SnapshotSheet::ActiveCell(int& row, int& column) const {
    if (!hasCursor_)
        return false;
    row = cursorRow_;
    column = cursorColumn_;
    return true;
}

// Always copies selection_, which is empty when there is none, and returns whether the snapshot
// had a selection.
bool SnapshotSheet::SelectionAreas(std::vector<CellArea>& areas) const {
    areas = selection_;
    return hasSelection_;
}

bool SnapshotSheet::UsedRange(CellArea& area) const {
    if (hasUsed_)
        area = used_;
    return hasUsed_;
}

// Rows not stored, columns below 1 and columns past the row's stored length all read as "". For
// example, a row stored as ["a","b"] gives "" for column 3.
QString SnapshotSheet::CellText(int row, int column) const {
    const auto it = cells_.find(row);
    if (it == cells_.end() || column < 1)
        return {};
    return column <= it->second.size() ? it->second[column - 1] : QString();
}

// A write outside the sheet is dropped and not logged. Otherwise the row is padded with empty
// texts up to the column, and every write is logged in call order, repeats included.
void SnapshotSheet::SetCellText(int row, int column, const QString& text) {
    if (row < 1 || column < 1 || row > rows_ || column > columns_)
        return;
    QStringList& texts = cells_[row];
    while (texts.size() < column)
        texts << QString();
    texts[column - 1] = text;
    writes_.push_back({row, column, text});
}

// Clips the area to the sheet first, so rows 0 to 5 on a 3-row sheet become 1 to 3. An area that
// clips to nothing is neither applied nor logged. Stored rows are emptied, never removed, and the
// glue receives the clipped area.
void SnapshotSheet::ClearArea(const CellArea& area) {
    const CellArea clipped{std::max(area.firstRow, 1), std::max(area.firstColumn, 1),
                           std::min(area.lastRow, rows_), std::min(area.lastColumn, columns_)};
    if (clipped.firstRow > clipped.lastRow || clipped.firstColumn > clipped.lastColumn)
        return;
    for (auto it = cells_.lower_bound(clipped.firstRow);
         it != cells_.end() && it->first <= clipped.lastRow; ++it)
        for (int column = clipped.firstColumn;
             column <= clipped.lastColumn && column <= it->second.size(); ++column)
            it->second[column - 1].clear();
    clears_.push_back(clipped);
}

// Both arrays are always present, empty when nothing changed, and the texts go back as UTF-8.
Json::Value SnapshotSheet::WritesJson() const {
    Json::Value root(Json::objectValue);
    Json::Value& clears = root["clears"] = Json::Value(Json::arrayValue);
    for (const CellArea& a : clears_) {
        Json::Value item(Json::arrayValue);
        item.append(a.firstRow);
        item.append(a.firstColumn);
        item.append(a.lastRow);
        item.append(a.lastColumn);
        clears.append(item);
    }
    Json::Value& list = root["writes"] = Json::Value(Json::arrayValue);
    for (const Write& w : writes_) {
        Json::Value item(Json::objectValue);
        item["row"] = w.row;
        item["column"] = w.column;
        item["text"] = WideStringToUtf8(w.text);
        list.append(item);
    }
    return root;
}

} // namespace vantrix
