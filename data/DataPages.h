#pragma once

#include "data/db/Variant.h"
#include "data/sheets/SheetCell.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace vantrix {

// A spreadsheet cell as a field value, so it turns into text as database values do.
Variant SheetCellVariant(const SheetCell& cell);

// The data list of a print-data page: a name table (field names in order, a repeated name
// skipped; the first column after "#" is 1) and the rows, each with its "#" text.
class DataPageModel {
public:
    struct Row {
        QString number;    // "#" column: the row count plus 1 when the row was added
        QStringList cells; // one per name-table entry
    };

    void SetFieldNames(const QStringList& fieldNames);
    const QStringList& Names() const { return names_; }
    // Data-list column of a name (1 based), or 0 when the table does not hold it.
    int ColumnOf(const QString& name) const;

    const std::vector<Row>& Rows() const { return rows_; }
    // Appends a row numbered with the row count plus 1; `cells` is padded or cut to the names.
    void AppendRow(QStringList cells);
    void ClearRows() { rows_.clear(); }
    // Asks "您确定删除行[#]吗" and deletes row `index` on Yes. True when it was deleted.
    bool AskDeleteRow(int index);

    // The rows as JSON print data (styled text): one object per row with every field as a
    // string, or {"#": n} per row for a label without fields; "[]" for no rows.
    std::string GetRowsJson() const;

private:
    QStringList names_;
    std::vector<Row> rows_;
};

// Manual entry ("手动录入"): one edit value per field, added as a row of the data list.
class DataFormPageModel {
public:
    DataPageModel list;
    QStringList editValues; // one per name-table entry

    void SetFieldNames(const QStringList& fieldNames);
    // "添加": a row of the edit values; the edit values are emptied.
    void Add();
    // "重置": empties the edit values; adds no row.
    void Reset();
};

// Spreadsheet import ("文件导入"): sheets of imported files, each remembering its own file.
class DataFilePageModel {
public:
    struct Sheet {
        QString name;
        QString path;
    };
    DataPageModel list;
    std::vector<Sheet> sheets;

    void SetFieldNames(const QStringList& fieldNames) { list.SetFieldNames(fieldNames); }
    // "从Excel导入": picks a file and appends its sheet names.
    void Import();
    // A click on sheet row `index`: its records replace the data list when at least one
    // heading matches a field and at least one row below the headings holds a value in a
    // matched column; rows without such a value are no records.
    void ClickSheet(int index);
    // "生成Excel模板": writes a workbook whose first row holds the field names.
    void WriteTemplate();
};

} // namespace vantrix
