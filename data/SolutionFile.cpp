#include "data/SolutionFile.h"

#include "data/SetEditor.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace vantrix {

namespace {

int BoundedCount(int count) {
    return std::clamp(count, 0, SolutionFile::kMaxCount);
}

QString Key(const char* name, int index) {
    return QLatin1String(name) + QString::number(index);
}

// The value as stored: a set on one line when it parses, everything else unchanged.
QString StoredValue(const ConditionRow& row) {
    std::set<QString> elements;
    if (IsSetComparison(row.compareType) && ParseStringSet(row.fieldValue, elements))
        return CompactSetText(elements);
    return row.fieldValue;
}

} // namespace

QString DefaultSchemeName() {
    return QStringLiteral("默认方案");
}

QString SchemeValueTooLongMessage() {
    return QStringLiteral("条件内容过长（超过259个字符），无法保存！");
}

bool SolutionFile::Exists() const {
    const QFileInfo info(ini_.path());
    return !ini_.path().isEmpty() && info.exists() && info.isFile();
}

SolutionBinding SolutionFile::ReadBinding() const {
    SolutionBinding binding;
    const QString section = DefaultSchemeName();
    const IniSnapshot ini = ini_.Snapshot();
    ini.ReadString(section, QStringLiteral("DataSet"), binding.dataSet);
    const int count = BoundedCount(ini.ReadInt(section, QStringLiteral("MappingCount"), 0));
    for (int i = 0; i < count; ++i) {
        QString element, field;
        ini.ReadString(section, Key("ElementName", i), element);
        ini.ReadString(section, Key("FieldName", i), field);
        binding.pairs.insert(element, field);
    }
    return binding;
}

QStringList SolutionFile::SchemeNames() const {
    QStringList names;
    ini_.GetSectionNames(names);
    names.removeIf([](const QString& name) {
        return name.compare(DefaultSchemeName(), Qt::CaseInsensitive) == 0;
    });
    return names;
}

std::vector<ConditionRow> SolutionFile::ReadScheme(const QString& name) const {
    std::vector<ConditionRow> rows;
    const IniSnapshot ini = ini_.Snapshot(); // the rows of one version of the file
    const int count = BoundedCount(ini.ReadInt(name, QStringLiteral("Count"), 0));
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        ConditionRow row;
        ini.ReadString(name, Key("PrefixLeft", i), row.prefixLeft);
        ini.ReadString(name, Key("FieldName", i), row.fieldName);
        ini.ReadString(name, Key("CompareType", i), row.compareType);
        ini.ReadString(name, Key("FieldValue", i), row.fieldValue);
        ini.ReadString(name, Key("PrefixRight", i), row.prefixRight);
        ini.ReadString(name, Key("ConnType", i), row.connType);
        row.fieldType = ini.ReadInt(name, Key("FieldType", i), 0);
        rows.push_back(row);
    }
    return rows;
}

SolutionFile::Save SolutionFile::SaveScheme(const QString& name,
                                            const std::vector<ConditionRow>& rows) const {
    std::vector<QStringList> values;
    for (const ConditionRow& row : rows) {
        const QStringList texts{row.prefixLeft,
                                row.fieldName,
                                row.compareType,
                                StoredValue(row),
                                row.prefixRight,
                                row.connType,
                                QString::number(row.fieldType)};
        for (const QString& text : texts)
            if (text.size() > CIniFile::kMaxValueLength || text.contains(QLatin1Char('\n')) ||
                text.contains(QLatin1Char('\r')))
                return Save::TooLong;
        values.push_back(texts);
    }
    if (!ini_.WriteInt(name, QStringLiteral("Count"), int(rows.size())))
        return Save::Failed;
    static const char* const keys[] = {"PrefixLeft",  "FieldName", "CompareType", "FieldValue",
                                       "PrefixRight", "ConnType",  "FieldType"};
    for (size_t i = 0; i < values.size(); ++i)
        for (int k = 0; k < 7; ++k)
            if (!ini_.WriteString(name, Key(keys[k], int(i)), values[i][k]))
                return Save::Failed;
    return Save::Ok;
}

bool SolutionFile::DeleteScheme(const QString& name) const {
    return ini_.DeleteSection(name);
}

} // namespace vantrix
