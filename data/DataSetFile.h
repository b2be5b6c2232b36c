#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace vantrix {

// Data set files: one JSON object per saved query in the DataSet folder, named after the data
// set with ".json". "DataSource" is the path of the data-link file, "SQL" the query text and
// "Fields" (only when not empty) the result columns with their ADO type numbers.

// The ADO type numbers a data set keeps; every dialog that lists fields uses this one table.
inline constexpr std::array<int, 24> kAcceptedFieldTypes{2,   3,   4,   5,   6,   7,   8,   11,
                                                         14,  16,  17,  18,  19,  20,  21,  72,
                                                         131, 133, 134, 135, 200, 201, 202, 203};
bool IsAcceptedFieldType(int adoType);

// Field name to ADO type; sorted by name, so a written file does not depend on hashing.
using DataSetFieldMap = QMap<QString, int>;

struct DataSetField {
    QString name;
    int type = 0;
};

// What a data set file holds. A member that is present but not a string stays empty here.
struct DataSetContent {
    std::optional<QString> dataSource;
    std::optional<QString> sql;
    // Entries of "Fields" that are objects with a string "FieldName" and an integer
    // "FieldType", in file order; the rest are skipped.
    std::vector<DataSetField> fields;

    bool HasTexts() const { return dataSource && sql; }
};

enum class DataSetRead {
    Ok,         // an object with both "DataSource" and "SQL" (of any JSON type)
    NotDataSet, // not JSON, not an object, or a member missing
    Unreadable, // the file cannot be opened or read, or is far too large
};

// Parses the raw bytes as they are: a byte-order mark or another encoding does not parse.
DataSetRead ParseDataSetBytes(const QByteArray& bytes, DataSetContent& content);
DataSetRead ReadDataSetFile(const QString& path, DataSetContent& content);

// The file's bytes: the styled JSON layout in plain UTF-8, members in name order.
QByteArray EncodeDataSetFile(const QString& dataSourcePath, const QString& sql,
                             const DataSetFieldMap& fields);

enum class DataSetWrite { Ok, FolderFailed, WriteFailed };

// Writes folder/name.json through a temporary file, so a failed write keeps the old file. The
// data source path is the connection string less its leading "File Name=" (its first 10
// characters). The folder is made first (a file of that name gives way to it). A non-empty
// filePath (an existing data set's real file, "X.JSON" say) is written instead of
// folder/name.json.
DataSetWrite SaveDataSetFile(const QString& folder, const QString& connectionString,
                             const QString& sql, const DataSetFieldMap& fields, const QString& name,
                             const QString& filePath = {});
// The same with the messages: "保存失败：创建数据集目录失败！" or "操作失败：写入数据出错！".
bool WriteDataSetFile(const QString& folder, const QString& connectionString, const QString& sql,
                      const DataSetFieldMap& fields, const QString& name,
                      const QString& filePath = {});

// One data set of the folder as the manager lists it.
struct DataSetEntry {
    QString name;           // the file name less ".json"
    QString filePath;       // the real file, whatever the letter case of its extension
    QString dataSourceName; // the data source file's name without its last extension
    QString sql;
};

// The data sets of a folder, sorted by name; files that do not read keep empty columns. A
// missing folder (or a file in its place) gives an empty list.
std::vector<DataSetEntry> ListDataSets(const QString& folder);

// The name part of a data source path (after the last "/" or "\", so Windows-made paths show
// too) cut before its last "." unless that is the first character.
QString DataSourceNameOf(const QString& path);

// True when path names an existing file (not a folder): what a data set's data source must be.
bool DataSourceExists(const QString& path);

} // namespace vantrix
