/*
 * Models for the two print-data pages. DataPageModel keeps the field names without duplicates and
 * the rows. The form model appends its edit values as a row. The file model lists sheet names from
 * spreadsheets and, when a sheet is clicked, maps its headings to field columns and replaces the
 * rows. GetRowsJson turns the rows into JSON print data. Setting the field names clears the rows,
 * so it must come before any row is added.
 */
#include "data/DataPages.h"

#include "canvas/UserPrompt.h"
#include "data/sheets/SheetFiles.h"
#include "model/Encoding.h"
#include "model/JsonWriter.h"

#include <algorithm>
#include <json/value.h>

namespace vantrix {

Variant SheetCellVariant(const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Number:
        return Variant::R8(cell.number);
    case SheetCell::Kind::Text:
        return Variant::String(cell.text);
    case SheetCell::Kind::Bool:
        return Variant::Bool(cell.flag);
    case SheetCell::Kind::Date:
        return Variant::DateTime(cell.date, cell.time);
    case SheetCell::Kind::Empty:
        break;
    }
    return Variant();
}

// ["a","b","a"] keeps ["a","b"]. The rows are cleared because their cells were laid out for the
// old names.
void DataPageModel::SetFieldNames(const QStringList& fieldNames) {
    names_.clear();
    for (const QString& name : fieldNames)
        if (!names_.contains(name))
            names_ << name;
    rows_.clear();
}

int DataPageModel::ColumnOf(const QString& name) const {
    // indexOf gives -1 for a missing name, so the result is 0. "a" at index 0 gives 1, since
    // data-list column 0 is "#".
    return int(names_.indexOf(name)) + 1;
}

void DataPageModel::AppendRow(QStringList cells) {
    cells.resize(names_.size());
    // The number is taken from the count at this moment and stored with the row; AskDeleteRow does
    // not renumber the rows that remain.
    rows_.push_back({QString::number(rows_.size() + 1), std::move(cells)});
}

bool DataPageModel::AskDeleteRow(int index) {
    if (index < 0 || size_t(index) >= rows_.size())
        return false;
    if (!Prompt().AskYesNo(QStringLiteral("您确定删除行[%1]吗").arg(rows_[size_t(index)].number)))
        return false;
    rows_.erase(rows_.begin() + index);
    return true;
}

std::string DataPageModel::GetRowsJson() const {
    Json::Value rows(Json::arrayValue);
    for (size_t r = 0; r < rows_.size(); ++r) {
        Json::Value record(Json::objectValue);
        // With no names, row r becomes {"#": r+1}. Otherwise each name maps to its cell as UTF-8
        // text, and a cell the row lacks becomes "".
        if (names_.isEmpty()) {
            record["#"] = Json::Value(Json::Int(r + 1));
        } else {
            for (qsizetype c = 0; c < names_.size(); ++c)
                record[WideStringToUtf8(names_[c])] = WideStringToUtf8(rows_[r].cells.value(c));
        }
        rows.append(record);
    }
    return WriteStyledJson(rows);
}

void DataFormPageModel::SetFieldNames(const QStringList& fieldNames) {
    list.SetFieldNames(fieldNames);
    editValues = QStringList();
    editValues.resize(list.Names().size());
}

// The edit values are copied into the row (AppendRow pads or cuts them), and only then does Reset
// empty them.
void DataFormPageModel::Add() {
    list.AppendRow(editValues);
    Reset();
}

void DataFormPageModel::Reset() {
    for (QString& value : editValues)
        value.clear();
}

void DataFilePageModel::Import() {
    const QString path = Picker().OpenFile(nullptr, QStringLiteral("从Excel导入"),
                                           QStringLiteral("Excel (*.xls *.xlsx)"));
    if (path.isEmpty())
        return;
    QStringList names;
    QString error;
    if (!ReadSheetNames(path, names, error)) {
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return;
    }
    // Sheets are appended, so importing a file twice lists its sheets twice; each entry keeps the
    // file it came from.
    for (const QString& name : names)
        sheets.push_back({name, path});
}

void DataFilePageModel::ClickSheet(int index) {
    if (index < 0 || size_t(index) >= sheets.size())
        return;
    const Sheet& sheet = sheets[size_t(index)];
    SheetRows cells;
    QString error;
    if (!ReadSheet(sheet.path, sheet.name, cells, error)) {
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        return;
    }
    // Heading column -> data-list column, in column order; the first heading of a name wins.
    std::vector<std::pair<int, int>> matched;
    QStringList seen;
    // Headings are taken only when the first row read is sheet row 0. Without headings nothing
    // matches, and the data list is left as it was.
    const bool headed = !cells.empty() && cells[0].row == 0;
    if (headed) {
        for (const SheetValue& value : cells[0].values) {
            const QString heading = VariantText(SheetCellVariant(value.cell));
            const int column = list.ColumnOf(heading);
            // With headings "名称","价格","名称" in columns 0–2 and fields "价格","名称", matched becomes
            // (0→2),(1→1). The later "名称" in column 2 is skipped.
            if (column > 0 && !seen.contains(heading)) {
                seen << heading;
                matched.emplace_back(value.column, column);
            }
        }
    }
    // A record is a row holding a value in a matched column.
    std::vector<QStringList> records;
    for (size_t r = headed ? 1 : 0; r < cells.size() && !matched.empty(); ++r) {
        QStringList values;
        for (const SheetValue& value : cells[r].values) {
            // This binary search relies on matched being in rising sheet-column order, as the
            // headings were read in that order.
            const auto at = std::lower_bound(
                matched.begin(), matched.end(), value.column,
                [](const std::pair<int, int>& match, int column) { return match.first < column; });
            if (at == matched.end() || at->first != value.column)
                continue;
            // Space for a row is made only at its first matched value, so a row with values only
            // in unmatched columns produces no record.
            if (values.isEmpty())
                values.resize(list.Names().size());
            // at->second is a 1-based data-list column, while the row's cells start at the first
            // field.
            values[at->second - 1] = VariantText(SheetCellVariant(value.cell));
        }
        if (!values.isEmpty())
            records.push_back(std::move(values));
    }
    // When no record was found, the current rows stay.
    if (records.empty())
        return;
    list.ClearRows();
    for (const QStringList& values : records)
        list.AppendRow(values);
}

void DataFilePageModel::WriteTemplate() {
    // A label without fields is static, so a template would hold no headings.
    if (list.Names().isEmpty()) {
        Prompt().Message(QStringLiteral("此标签为静态标签，无需使用模板！"));
        return;
    }
    const QString path =
        PickSaveFile(nullptr, QStringLiteral("生成Excel模板"), QStringLiteral("Excel (*.xlsx)"),
                     QStringLiteral("template.xlsx"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    QString error;
    switch (WriteHeadingWorkbook(path, list.Names(), error)) {
    case HeadingWriteResult::Ok:
        break;
    case HeadingWriteResult::ReplaceFailed:
        Prompt().Message(QStringLiteral("覆盖文件失败！"), UserPrompt::Buttons::Ok,
                         UserPrompt::Icon::Error);
        break;
    case HeadingWriteResult::BuildFailed:
        Prompt().Message(error, UserPrompt::Buttons::Ok, UserPrompt::Icon::Error);
        break;
    }
}

} // namespace vantrix
