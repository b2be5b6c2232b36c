/*
 * SchemeFolder builds a temporary program folder and points QVR_PROGRAM_DIR at it for the folder's
 * lifetime. Its writers are meant to be called in a chain: WriteDataSource's path goes into
 * WriteDataSet, and that path goes into WriteSolution. Each writer uses one fixed file name, so
 * calling it again overwrites the earlier file. Every writer returns an empty path on failure.
 * Because the variable is process-wide and the destructor unsets it, only one SchemeFolder should
 * be alive at a time. ParseRows turns a dialog's JSON result text into rows.
 */
#pragma once

#include "data/DataLinkFile.h"
#include "data/QuerySchemeDlg.h"
#include "model/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <json/reader.h>
#include <json/value.h>

#include <cstdlib>

namespace testsupport {

// A temporary program folder with one data source, one data set and a label's solution file.
class SchemeFolder {
public:
    // This fixed label id names the solution file that both WriteSolution and the dialog look up.
    static constexpr const char* kLabelId = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";

    // The last argument makes setenv replace any value already set.
    SchemeFolder() { setenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit().constData(), 1); }
    ~SchemeFolder() { unsetenv("QVR_PROGRAM_DIR"); }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // DataSource/<name>.udl holding the connection string.
    QString WriteDataSource(const QString& connectionString) const {
        QDir(dir_.path()).mkpath(QStringLiteral("DataSource"));
        const QString path = dir_.filePath(QStringLiteral("DataSource/src.udl"));
        // The empty path returned on failure lets callers assert with isEmpty.
        return vantrix::WriteDataLinkFile(path, connectionString) ? path : QString();
    }

    // DataSet/ds.json with the query and its fields (name, ADO type).
    QString WriteDataSet(const QString& udl, const QString& sql,
                         const std::vector<std::pair<QString, int>>& fields) const {
        // With no fields the "Fields" key is never created, because only append brings the array
        // into being.
        Json::Value root(Json::objectValue);
        root["DataSource"] = udl.toStdString();
        root["SQL"] = sql.toStdString();
        for (const auto& [name, type] : fields) {
            Json::Value field(Json::objectValue);
            field["FieldName"] = name.toStdString();
            field["FieldType"] = type;
            root["Fields"].append(field);
        }
        QDir(dir_.path()).mkpath(QStringLiteral("DataSet"));
        const QString path = dir_.filePath(QStringLiteral("DataSet/ds.json"));
        QFile f(path);
        const QByteArray bytes = QByteArray::fromStdString(root.toStyledString());
        // The path is returned only if the file opened and every byte was written.
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() ? path : QString();
    }

    // Solution/<label id>.ini with the binding pairs, found the way the print dialog finds it.
    QString WriteSolution(const QString& dataSet,
                          const std::vector<std::pair<QString, QString>>& pairs) const {
        QDir(dir_.path()).mkpath(QStringLiteral("Solution"));
        // The text uses CRLF line ends. Pairs are numbered from 0, so {{"姓名","name"}} gives
        // MappingCount=1, ElementName0=姓名 and FieldName0=name.
        QString text = QStringLiteral("[默认方案]\r\nDataSet=%1\r\nMappingCount=%2\r\n")
                           .arg(dataSet)
                           .arg(pairs.size());
        for (size_t i = 0; i < pairs.size(); ++i)
            text += QStringLiteral("ElementName%1=%2\r\nFieldName%1=%3\r\n")
                        .arg(i)
                        .arg(pairs[i].first, pairs[i].second);
        QString path;
        // This first lookup is used only for the target path, so its return value is ignored.
        vantrix::GetSolutionIniPath(QString::fromLatin1(kLabelId), path);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text.toUtf8()) < 0)
            return {};
        f.close();
        QString found;
        // A second lookup after writing returns the path only if it finds the file, which is the
        // same way the print dialog locates it.
        return vantrix::GetSolutionIniPath(QString::fromLatin1(kLabelId), found) ? found
                                                                                 : QString();
    }

private:
    QTemporaryDir dir_;
};

inline Json::Value ParseRows(const QByteArray& text) {
    Json::Value root;
    // The parse outcome is not checked, so tests rely on their own assertions about the returned
    // value.
    Json::Reader().parse(text.toStdString(), root);
    return root;
}

} // namespace testsupport
