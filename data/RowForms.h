#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace vantrix {

// One record's fields as name/text pairs, in the caller's order.
using FieldTexts = std::vector<std::pair<QString, QString>>;

// Text of `name` in `fields`, or null when it is missing.
const QString* FindFieldText(const FieldTexts& fields, const QString& name);

// The one-record form: one edit per field; OK writes the edited texts back in order.
void ApplyDataForm(FieldTexts& values, const QStringList& edited);

// The list form: the columns are the first record's fields; a field missing in a record
// shows empty. Later records' extra fields are neither shown nor changed.
struct DataListGrid {
    QStringList columns;
    std::vector<QStringList> cells; // one row per record, one text per column
};
DataListGrid FillDataList(const std::vector<FieldTexts>& rows);
// OK: every shown cell is written into its record; a column missing there is appended.
void ApplyDataList(std::vector<FieldTexts>& rows, const DataListGrid& edited);

} // namespace vantrix
