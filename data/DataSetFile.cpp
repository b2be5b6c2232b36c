/*
 * Reads, writes and lists data set files, each a JSON object. Reading goes through
 * ReadDataSetFile, which caps the size before handing the bytes to ParseDataSetBytes. The parser
 * checks for the two required members and copies whichever texts and well-formed field entries it
 * finds. Writing runs the other way: EncodeDataSetFile builds the JSON, SaveDataSetFile makes the
 * folder and replaces the file, and WriteDataSetFile turns each failure into a message.
 * ListDataSets pairs the folder listing with a read of each file, so every matching file gets a
 * row even when it does not parse.
 */
#include "data/DataSetFile.h"

#include "canvas/UserPrompt.h"
#include "model/DataFolders.h"
#include "model/Encoding.h"
#include "model/FileReading.h"
#include "model/FileWriting.h"
#include "model/JsonWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <exception>
#include <memory>

namespace vantrix {

namespace {

// No data set comes near this; anything larger is not read into memory.
constexpr qint64 kMaxDataSetFileBytes = 16 * 1024 * 1024;

// Callers pass only values they have checked with isString, so the conversion goes through UTF-8
// and never sees another JSON type.
QString TextOf(const Json::Value& value) {
    return Utf8StringToWide(value.asString());
}

} // namespace

// A linear search of the 24-entry table; any number not in it, zero or a negative one included,
// gives false.
bool IsAcceptedFieldType(int adoType) {
    return std::find(kAcceptedFieldTypes.begin(), kAcceptedFieldTypes.end(), adoType) !=
           kAcceptedFieldTypes.end();
}

DataSetRead ParseDataSetBytes(const QByteArray& bytes, DataSetContent& content) {
    // Cleared first and filled only after every check passes, so each NotDataSet result leaves
    // content empty.
    content = DataSetContent{};
    // The bytes are parsed as they are; the reader would skip a byte-order mark on its own.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return DataSetRead::NotDataSet;
    // Comments are dropped and nesting is capped at 200 levels, so a deeply nested file ends in
    // the exception caught below rather than in deep recursion.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = 200;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* begin = bytes.constData();
    try {
        // The reader throws when nesting exceeds its stack limit.
        if (!reader->parse(begin, begin + bytes.size(), &root, &errors))
            return DataSetRead::NotDataSet;
    } catch (const std::exception&) {
        return DataSetRead::NotDataSet;
    }
    // Both members must be present but may be of any type: {"DataSource":1,"SQL":"x"} gives Ok
    // with only sql set.
    if (!root.isObject() || !root.isMember("DataSource") || !root.isMember("SQL"))
        return DataSetRead::NotDataSet;
    const Json::Value& dataSource = root["DataSource"];
    if (dataSource.isString())
        content.dataSource = TextOf(dataSource);
    const Json::Value& sql = root["SQL"];
    if (sql.isString())
        content.sql = TextOf(sql);
    const Json::Value& fields = root["Fields"];
    if (fields.isArray()) {
        for (const Json::Value& field : fields) {
            if (!field.isObject())
                continue;
            const Json::Value& name = field["FieldName"];
            const Json::Value& type = field["FieldType"];
            // Both parts must have the right type, so {"FieldName":"a","FieldType":"3"} is skipped
            // because its type is a string.
            if (!name.isString() || !type.isInt())
                continue;
            // Repeated names are all kept in file order, and the type is not compared with
            // kAcceptedFieldTypes here.
            content.fields.push_back({TextOf(name), type.asInt()});
        }
    }
    return DataSetRead::Ok;
}

DataSetRead ReadDataSetFile(const QString& path, DataSetContent& content) {
    content = DataSetContent{};
    QByteArray bytes;
    // Every result of the bounded read but Ok, a file over the 16 MiB cap included, becomes
    // Unreadable, so callers can tell a file that cannot be read from one that is not a data set.
    if (ReadRegularFileBounded(path, kMaxDataSetFileBytes, bytes) != BoundedRead::Ok)
        return DataSetRead::Unreadable;
    return ParseDataSetBytes(bytes, content);
}

QByteArray EncodeDataSetFile(const QString& dataSourcePath, const QString& sql,
                             const DataSetFieldMap& fields) {
    Json::Value root(Json::objectValue);
    root["DataSource"] = WideStringToUtf8(dataSourcePath);
    root["SQL"] = WideStringToUtf8(sql);
    // With no fields the "Fields" member is left out, and the parser reads a missing "Fields" as
    // an empty list.
    if (!fields.isEmpty()) {
        Json::Value list(Json::arrayValue);
        // QMap iterates in key order, so the same fields always give the same bytes.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            Json::Value field(Json::objectValue);
            field["FieldName"] = WideStringToUtf8(it.key());
            field["FieldType"] = it.value();
            list.append(field);
        }
        root["Fields"] = list;
    }
    const std::string text = WriteStyledJson(root);
    return QByteArray(text.data(), qsizetype(text.size()));
}

DataSetWrite SaveDataSetFile(const QString& folder, const QString& connectionString,
                             const QString& sql, const DataSetFieldMap& fields, const QString& name,
                             const QString& filePath) {
    // "File Name=C:/d/x.udl" gives "C:/d/x.udl"; a string of 10 characters or fewer gives an empty
    // path.
    const QByteArray bytes = EncodeDataSetFile(connectionString.mid(10), sql, fields);
    if (!EnsureFolder(folder))
        return DataSetWrite::FolderFailed;
    QString path = filePath;
    // The name is joined to the folder only when no filePath is given; a path that ChildPath
    // refuses counts as a write failure.
    if (path.isEmpty() && !ChildPath(folder, name + QStringLiteral(".json"), path))
        return DataSetWrite::WriteFailed;
    if (!WriteFileReplacing(path, bytes))
        return DataSetWrite::WriteFailed;
    return DataSetWrite::Ok;
}

bool WriteDataSetFile(const QString& folder, const QString& connectionString, const QString& sql,
                      const DataSetFieldMap& fields, const QString& name, const QString& filePath) {
    // WriteFailed breaks out of the switch to the shared message below, and so would any other
    // value.
    switch (SaveDataSetFile(folder, connectionString, sql, fields, name, filePath)) {
    case DataSetWrite::Ok:
        return true;
    case DataSetWrite::FolderFailed:
        Prompt().Message(QStringLiteral("保存失败：创建数据集目录失败！"));
        return false;
    case DataSetWrite::WriteFailed:
        break;
    }
    Prompt().Message(QStringLiteral("操作失败：写入数据出错！"));
    return false;
}

QString DataSourceNameOf(const QString& path) {
    // Takes whichever separator comes last; with neither, both searches give -1 and mid(0) keeps
    // the whole path.
    const qsizetype slash =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 spares a leading dot: ".udl" stays ".udl", while "a.b.udl" becomes "a.b".
    if (dot > 0)
        name.truncate(dot);
    return name;
}

bool DataSourceExists(const QString& path) {
    const QFileInfo info(path);
    // An empty path is turned down before any file check.
    return !path.isEmpty() && info.exists() && !info.isDir();
}

std::vector<DataSetEntry> ListDataSets(const QString& folder) {
    std::vector<DataSetEntry> entries;
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return entries;
    // The pattern matches without letter case, as on Windows; the real name is kept.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("*.json")},
                                                           QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& file : files) {
        DataSetEntry entry;
        // Drops the last five characters, ".json" in whatever letter case the pattern matched.
        entry.name = file.fileName().chopped(5);
        entry.filePath = file.filePath();
        DataSetContent content;
        // A file that fails to read or parse still adds its name and path, with the other columns
        // left empty.
        if (ReadDataSetFile(entry.filePath, content) == DataSetRead::Ok) {
            if (content.dataSource)
                entry.dataSourceName = DataSourceNameOf(*content.dataSource);
            if (content.sql)
                entry.sql = *content.sql;
        }
        entries.push_back(entry);
    }
    return entries;
}

} // namespace vantrix
