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

// A scheme name that the ini file would store as another name, or as the binding's section.
bool IsSchemeSectionName(const QString& name) {
    return !name.isEmpty() && name == name.trimmed() &&
           name.compare(DefaultSchemeName(), Qt::CaseInsensitive) != 0;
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
    ini_.ReadString(section, QStringLiteral("DataSet"), binding.dataSet);
    const int count = BoundedCount(ini_.ReadInt(section, QStringLiteral("MappingCount"), 0));
    for (int i = 0; i < count; ++i) {
        QString element, field;
        ini_.ReadString(section, Key("ElementName", i), element);
        ini_.ReadString(section, Key("FieldName", i), field);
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
    const int count = BoundedCount(ini_.ReadInt(name, QStringLiteral("Count"), 0));
    for (int i = 0; i < count; ++i) {
        ConditionRow row;
        ini_.ReadString(name, Key("PrefixLeft", i), row.prefixLeft);
        ini_.ReadString(name, Key("FieldName", i), row.fieldName);
        ini_.ReadString(name, Key("CompareType", i), row.compareType);
        ini_.ReadString(name, Key("FieldValue", i), row.fieldValue);
        ini_.ReadString(name, Key("PrefixRight", i), row.prefixRight);
        ini_.ReadString(name, Key("ConnType", i), row.connType);
        row.fieldType = ini_.ReadInt(name, Key("FieldType", i), 0);
        rows.push_back(row);
    }
    return rows;
}

SolutionFile::Save SolutionFile::SaveScheme(const QString& name,
                                            const std::vector<ConditionRow>& rows) const {
    if (!IsSchemeSectionName(name))
        return Save::Failed;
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
    if (!IsSchemeSectionName(name))
        return false;
    return ini_.DeleteSection(name);
}

} // namespace vantrix
