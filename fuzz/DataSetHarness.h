#pragma once

// Untrusted data set file bytes through the parser, shared by the fuzz target and the corpus
// regression test. What parses as a data set is written again and must read back the same.
// Returns false when a promise is broken.

#include "data/DataSetFile.h"

#include <QByteArray>

namespace fuzzharness {

inline bool ReadDataSetBytes(const QByteArray& bytes) {
    using namespace vantrix;
    DataSetContent content;
    const DataSetRead read = ParseDataSetBytes(bytes, content);
    if (read != DataSetRead::Ok)
        return read == DataSetRead::NotDataSet && !content.dataSource && !content.sql &&
               content.fields.empty();
    if (!content.HasTexts())
        return true;
    DataSetFieldMap fields;
    for (const DataSetField& field : content.fields)
        fields.insert(field.name, field.type);
    DataSetContent again;
    if (ParseDataSetBytes(EncodeDataSetFile(*content.dataSource, *content.sql, fields), again) !=
        DataSetRead::Ok)
        return false;
    if (again.dataSource != content.dataSource || again.sql != content.sql ||
        again.fields.size() != size_t(fields.size()))
        return false;
    for (const DataSetField& field : again.fields)
        if (fields.value(field.name, field.type + 1) != field.type)
            return false;
    return true;
}

} // namespace fuzzharness
