/*
 * Converts between records held as ordered name/text pairs and the flat texts the row-editing
 * dialogs show. FillDataList uses FindFieldText to lay every record out under the first record's
 * field names, and the two Apply functions write edited texts back: by position for a single
 * record, by field name for the list.
 */
#include "data/RowForms.h"

#include <algorithm>

namespace vantrix {

const QString* FindFieldText(const FieldTexts& fields, const QString& name) {
    // A linear scan returning the first match, so when a name appears twice the earlier pair is
    // the one used.
    for (const auto& [field, text] : fields)
        if (field == name)
            return &text;
    return nullptr;
}

void ApplyDataForm(FieldTexts& values, const QStringList& edited) {
    // Only the shorter of the two lengths is written: with 3 fields and 2 edited texts the third
    // field keeps its text, and extra texts are dropped.
    for (size_t i = 0; i < values.size() && qsizetype(i) < edited.size(); ++i)
        values[i].second = edited[qsizetype(i)];
}

DataListGrid FillDataList(const std::vector<FieldTexts>& rows) {
    DataListGrid grid;
    if (rows.empty())
        return grid;
    for (const auto& field : rows.front())
        if (!grid.columns.contains(field.first))
            grid.columns << field.first;
    for (const FieldTexts& row : rows) {
        QStringList cells;
        for (const QString& column : grid.columns) {
            const QString* text = FindFieldText(row, column);
            cells << (text ? *text : QString());
        }
        grid.cells.push_back(cells);
    }
    return grid;
}

void ApplyDataList(std::vector<FieldTexts>& rows, const DataListGrid& edited) {
    for (size_t r = 0; r < rows.size() && r < edited.cells.size(); ++r) {
        FieldTexts& row = rows[r];
        for (qsizetype c = 0; c < edited.columns.size() && c < edited.cells[r].size(); ++c) {
            const QString& name = edited.columns[c];
            auto it = std::find_if(row.begin(), row.end(),
                                   [&](const auto& field) { return field.first == name; });
            // The first pair with the column's name is updated; a record lacking it gets a new
            // pair at its end.
            if (it != row.end())
                it->second = edited.cells[r][c];
            else
                row.emplace_back(name, edited.cells[r][c]);
        }
    }
}

} // namespace vantrix
