/*
 * Stores a query binding and named condition schemes as sections of an ini file. The default
 * scheme's section holds the binding (the data set name and element/field pairs) and is left out
 * of SchemeNames; every other section is a scheme with a Count key and seven keys per row, each
 * suffixed with the row index. Reads work on one snapshot of the file, counts are clamped to
 * kMaxCount, and SaveScheme checks every value before it writes anything.
 */
#include "data/SolutionFile.h"

#include "data/SetEditor.h"

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace vantrix {

namespace {

int BoundedCount(int count) {
    // A negative Count reads as 0 and one above kMaxCount as kMaxCount, so a damaged value cannot
    // size a huge row vector.
    return std::clamp(count, 0, SolutionFile::kMaxCount);
}

// A scheme name that the ini file would store as another name, or as the binding's section.
bool IsSchemeSectionName(const QString& name) {
    // Rejects the empty name, names with leading or trailing spaces such as " A", and the default
    // scheme's name in any letter case.
    return !name.isEmpty() && name == name.trimmed() &&
           name.compare(DefaultSchemeName(), Qt::CaseInsensitive) != 0;
}

QString Key(const char* name, int index) {
    // Key("FieldName", 3) gives "FieldName3".
    return QLatin1String(name) + QString::number(index);
}

// The value as stored: a set on one line when it parses, everything else unchanged.
QString StoredValue(const ConditionRow& row) {
    std::set<QString> elements;
    // Only set comparisons are rewritten; a set value that does not parse is stored exactly as
    // typed.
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
    // A missing MappingCount reads as 0 and gives a binding with no pairs.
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
    // Matched without case, the same way IsSchemeSectionName rejects the name when saving.
    names.removeIf([](const QString& name) {
        return name.compare(DefaultSchemeName(), Qt::CaseInsensitive) == 0;
    });
    return names;
}

std::vector<ConditionRow> SolutionFile::ReadScheme(const QString& name) const {
    const IniSnapshot ini = ini_.Snapshot(); // the rows of one version of the file
    const IniKeys& keys = ini.Keys(name);
    const auto count = std::find_if(keys.begin(), keys.end(), [](const auto& key) {
        return key.first.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0;
    });
    // A section without a Count key gives no rows, and every row key is then ignored; rows that
    // have no keys keep default values.
    std::vector<ConditionRow> rows(size_t(BoundedCount(
        count == keys.end() ? 0 : ProfileInt(count->second.left(CIniFile::kMaxValueLength), 0))));
    // One pass over the section's keys instead of a look-up per key: "<Name><row>", the row
    // in plain decimal as the writer puts it.
    static const QLatin1String names[] = {QLatin1String("PrefixLeft"),  QLatin1String("FieldName"),
                                          QLatin1String("CompareType"), QLatin1String("FieldValue"),
                                          QLatin1String("PrefixRight"), QLatin1String("ConnType"),
                                          QLatin1String("FieldType")};
    // From the last key back, so the first key of a name is the one that stays.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const auto& [key, value] = *it;
        for (int k = 0; k < 7; ++k) {
            if (!key.startsWith(names[k], Qt::CaseInsensitive))
                continue;
            const QStringView digits = QStringView(key).mid(names[k].size());
            // Empty digits and a leading zero are rejected (except "0" itself), so "FieldName01"
            // never aliases row 1.
            bool ok = !digits.isEmpty() && (digits.size() == 1 || digits[0] != u'0');
            size_t index = 0;
            for (const QChar c : digits) {
                // Checking the index before each digit keeps it small: with 3 rows, "FieldName12"
                // reaches 12 and is dropped after the loop, and a long digit string stops early
                // instead of overflowing.
                if (!ok || c < u'0' || c > u'9' || index >= rows.size()) {
                    ok = false;
                    break;
                }
                index = index * 10 + size_t(c.unicode() - u'0');
            }
            if (!ok || index >= rows.size())
                break;
            ConditionRow& row = rows[index];
            const QString text = value.left(CIniFile::kMaxValueLength);
            QString* const fields[] = {&row.prefixLeft, &row.fieldName,   &row.compareType,
                                       &row.fieldValue, &row.prefixRight, &row.connType};
            // k 0 to 5 are the text fields in the order of `names`; k 6 is FieldType, parsed as an
            // integer with 0 as default.
            if (k < 6)
                *fields[k] = text;
            else
                row.fieldType = ProfileInt(text, 0);
            break;
        }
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
        // Every row is checked before anything is written, so TooLong (a value over
        // kMaxValueLength or with a line break) leaves the file unchanged.
        for (const QString& text : texts)
            if (text.size() > CIniFile::kMaxValueLength || text.contains(QLatin1Char('\n')) ||
                text.contains(QLatin1Char('\r')))
                return Save::TooLong;
        values.push_back(texts);
    }
    // Returns Failed at the first write that fails; row keys beyond the new Count from an older
    // save stay in the section, and ReadScheme ignores them.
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
