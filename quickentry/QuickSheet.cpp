#include "quickentry/QuickSheet.h"

#include "data/db/Variant.h"
#include "data/sheets/NumberFormat.h"
#include "data/sheets/SheetDates.h"

#include <algorithm>

namespace vantrix {

SheetArea SheetArea::Span(CellPos a, CellPos b) {
    return {std::min(a.row, b.row), std::min(a.column, b.column), std::max(a.row, b.row),
            std::max(a.column, b.column)};
}

QString QuickSheet::Text(int row, int column) const {
    const auto r = rows_.find(row);
    if (r == rows_.end())
        return {};
    const auto c = r->second.find(column);
    return c == r->second.end() ? QString() : c->second;
}

std::optional<KeptValue> QuickSheet::Kept(int row, int column) const {
    const auto at = kept_.find({row, column});
    return at == kept_.end() ? std::nullopt : std::optional<KeptValue>(at->second);
}

void QuickSheet::SetText(int row, int column, const QString& text, std::optional<KeptValue> kept) {
    // A value whose format shows nothing is kept without a text.
    if (kept)
        kept_.insert_or_assign({row, column}, std::move(*kept));
    else
        kept_.erase({row, column});
    if (text.isEmpty()) {
        const auto r = rows_.find(row);
        if (r == rows_.end() || r->second.erase(column) == 0)
            return;
        if (r->second.empty())
            rows_.erase(r);
        if (--columns_[column] == 0)
            columns_.erase(column);
        return;
    }
    auto& cells = rows_[row];
    const auto [it, added] = cells.insert_or_assign(column, text);
    if (added)
        ++columns_[column];
}

std::optional<CellPos> QuickSheet::FindNext(const QString& needle, CellPos from) const {
    if (needle.isEmpty() || rows_.empty())
        return std::nullopt;
    const auto matches = [&](const QString& text) {
        return text.contains(needle, Qt::CaseInsensitive);
    };
    // Cells after `from` in its own row, then the rows below, then from the top down to `from`.
    if (const auto r = rows_.find(from.row); r != rows_.end())
        for (auto c = r->second.upper_bound(from.column); c != r->second.end(); ++c)
            if (matches(c->second))
                return CellPos{from.row, c->first};
    for (auto r = rows_.upper_bound(from.row); r != rows_.end(); ++r)
        for (const auto& [column, text] : r->second)
            if (matches(text))
                return CellPos{r->first, column};
    for (auto r = rows_.begin(); r != rows_.end() && r->first <= from.row; ++r)
        for (const auto& [column, text] : r->second) {
            if (r->first == from.row && column > from.column)
                break;
            if (matches(text))
                return CellPos{r->first, column};
        }
    return std::nullopt;
}

QString SheetCellText(const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Number:
        return FormatNumberCell(cell);
    case SheetCell::Kind::Text:
        return cell.text;
    case SheetCell::Kind::Bool:
        return VariantText(Variant::Bool(cell.flag));
    case SheetCell::Kind::Date:
        if (!cell.format.isEmpty())
            return FormatNumberCell(cell);
        return VariantText(Variant::DateTime(cell.date, cell.time));
    case SheetCell::Kind::Empty:
        break;
    }
    return {};
}

QString ClipboardText(const std::vector<QStringList>& rows) {
    QStringList lines;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& text : row) {
            if (text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r') ||
                text.contains(u'"'))
                cells << u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
            else
                cells << text;
        }
        lines << cells.join(u'\t');
    }
    return lines.join(u'\n');
}

std::vector<QStringList> RowsFromClipboardText(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellStarted = false; // something of the current cell has been read
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        if (!cellStarted && c == u'"') {
            // A quoted cell: up to the lone closing quote; what follows it up to the next
            // tab or line end still belongs to the cell.
            cellStarted = true;
            for (++i; i < n; ++i) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        cell += u'"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                cell += text[i];
            }
            continue;
        }
        if (c == u'\t') {
            row << cell;
            cell.clear();
            cellStarted = false;
            ++i;
            continue;
        }
        if (c == u'\n' || c == u'\r') {
            row << cell;
            rows.push_back(row);
            row.clear();
            cell.clear();
            cellStarted = false;
            i += c == u'\r' && i + 1 < n && text[i + 1] == u'\n' ? 2 : 1;
            continue;
        }
        cell += c;
        cellStarted = true;
        ++i;
    }
    if (cellStarted || !row.isEmpty()) {
        row << cell;
        rows.push_back(row);
    }
    return rows;
}

QuickSheet SheetFromRows(const QString& name, const SheetRows& rows, bool date1904) {
    QuickSheet sheet(name);
    // A workbook counts all its days one way, also those of numbers under a date format that
    // no date holds (a negative serial): any number or date read from it shows which.
    sheet.SetDate1904(date1904);
    for (const SheetRow& row : rows)
        for (const SheetValue& value : row.values)
            if ((value.cell.kind == SheetCell::Kind::Date ||
                 value.cell.kind == SheetCell::Kind::Number) &&
                value.cell.date1904)
                sheet.SetDate1904(true);
    for (const SheetRow& row : rows)
        for (const SheetValue& value : row.values) {
            const SheetCell& cell = value.cell;
            std::optional<KeptValue> kept;
            if (cell.kind == SheetCell::Kind::Number)
                kept = KeptValue{cell.kind, cell.number, cell.format};
            else if (cell.kind == SheetCell::Kind::Date)
                // The number the file held goes back as it was; a date without one is counted.
                kept = KeptValue{cell.kind,
                                 HoldsFileSerial(cell) && cell.date1904 == sheet.Date1904()
                                     ? cell.number
                                     : SerialFromDate(cell.date, cell.time, sheet.Date1904()),
                                 cell.format};
            else if (cell.kind == SheetCell::Kind::Bool)
                kept = KeptValue{cell.kind, cell.flag ? 1.0 : 0.0, {}};
            sheet.SetText(row.row, value.column, SheetCellText(cell), std::move(kept));
        }
    return sheet;
}

std::vector<SheetWriteCell> CellsToWrite(const QuickSheet& sheet) {
    std::vector<SheetWriteCell> cells;
    for (const auto& [row, columns] : sheet.Rows())
        for (const auto& [column, text] : columns) {
            if (const auto kept = sheet.Kept(row, column))
                cells.emplace_back(row, column, kept->kind, kept->number, kept->format, text);
            else
                cells.emplace_back(row, column, text);
        }
    for (const auto& [at, kept] : sheet.KeptValues())
        if (sheet.Text(at.first, at.second).isEmpty())
            cells.emplace_back(at.first, at.second, kept.kind, kept.number, kept.format);
    return cells;
}

} // namespace vantrix
