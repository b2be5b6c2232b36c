#pragma once

// Untrusted settings and solution file bytes through the ini reader and the solution file,
// shared by the fuzz target and the corpus regression test. Every value the reader gives is
// compared with a plain scan of the lines under the profile rules. Returns false when a
// promise is broken.

#include "data/SolutionFile.h"
#include "model/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace fuzzharness {

namespace inireference {

struct Entry {
    bool section = false;
    QString name;
    QString value;
};

inline std::vector<Entry> Entries(const QByteArray& bytes) {
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);
    std::vector<Entry> entries;
    for (QString line : text.replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n')) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            entries.push_back(
                {true, (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (line.startsWith(u';') || eq < 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                                  (value.startsWith(u'\'') && value.endsWith(u'\''))))
            value = value.mid(1, value.size() - 2);
        entries.push_back({false, line.left(eq).trimmed(), value});
    }
    return entries;
}

// The first section of the name, the first key of the name in it.
inline QString Lookup(const std::vector<Entry>& entries, const QString& section,
                      const QString& key) {
    bool in = false;
    for (const Entry& e : entries) {
        if (e.section) {
            if (in)
                return {};
            in = e.name.compare(section, Qt::CaseInsensitive) == 0;
        } else if (in && e.name.compare(key.trimmed(), Qt::CaseInsensitive) == 0) {
            return e.value.left(vantrix::CIniFile::kMaxValueLength);
        }
    }
    return {};
}

} // namespace inireference

inline bool ReadIniBytes(const QByteArray& bytes) {
    using namespace vantrix;
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("solution.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            return true; // nothing to read: not the reader's fault
    }
    const CIniFile ini(path);
    QStringList names;
    ini.GetSectionNames(names);
    if (names.size() > CIniFile::kMaxSections)
        return false;
    for (qsizetype i = 0; i < names.size(); ++i)
        for (qsizetype j = 0; j < i; ++j)
            if (names[i].isEmpty() || names[i].compare(names[j], Qt::CaseInsensitive) == 0)
                return false;

    // Every section and key named in the file (a bounded number) reads as the plain scan says.
    const std::vector<inireference::Entry> entries = inireference::Entries(bytes);
    QStringList sections{DefaultSchemeName()};
    QStringList keys{QStringLiteral("Count")};
    for (const inireference::Entry& e : entries)
        (e.section ? sections : keys).append(e.name);
    sections = sections.mid(0, 24);
    keys = keys.mid(0, 48);
    // The parse of this version for most reads; the first few go through the file each time.
    const IniSnapshot snapshot = ini.Snapshot();
    for (qsizetype si = 0; si < sections.size(); ++si)
        for (qsizetype ki = 0; ki < keys.size(); ++ki) {
            const QString expected = inireference::Lookup(entries, sections[si], keys[ki]);
            QString value;
            snapshot.ReadString(sections[si], keys[ki], value);
            if (value != expected)
                return false;
            if (si < 4 && ki < 8) {
                ini.ReadString(sections[si], keys[ki], value);
                if (value != expected)
                    return false;
            }
        }

    const SolutionFile solution(path);
    const SolutionBinding binding = solution.ReadBinding();
    if (binding.pairs.size() > SolutionFile::kMaxCount)
        return false;
    const QStringList schemes = solution.SchemeNames();
    for (qsizetype i = 0; i < schemes.size() && i < 8; ++i) {
        const std::vector<ConditionRow> rows = solution.ReadScheme(schemes[i]);
        if (rows.size() > size_t(SolutionFile::kMaxCount))
            return false;
        // The one-pass read gives what a look-up of every key gives (the first rows).
        const IniSnapshot file = ini.Snapshot();
        for (size_t r = 0; r < rows.size() && r < 40; ++r) {
            const auto key = [&](const char* name) {
                return QLatin1String(name) + QString::number(r);
            };
            ConditionRow row;
            file.ReadString(schemes[i], key("PrefixLeft"), row.prefixLeft);
            file.ReadString(schemes[i], key("FieldName"), row.fieldName);
            file.ReadString(schemes[i], key("CompareType"), row.compareType);
            file.ReadString(schemes[i], key("FieldValue"), row.fieldValue);
            file.ReadString(schemes[i], key("PrefixRight"), row.prefixRight);
            file.ReadString(schemes[i], key("ConnType"), row.connType);
            row.fieldType = file.ReadInt(schemes[i], key("FieldType"), 0);
            if (!(rows[r] == row))
                return false;
        }
    }
    return true;
}

} // namespace fuzzharness
