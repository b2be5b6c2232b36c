#include "model/IniFile.h"

#include "model/Encoding.h"
#include "model/FileWriting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrix {

namespace {

struct Line {
    enum Kind { Other, Section, Key } kind = Other;
    QString name; // section name or key name, trimmed
    QString value;
};

QStringList readLines(const QString& path, bool* exists = nullptr) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (exists)
            *exists = false;
        return {};
    }
    if (exists)
        *exists = true;
    QByteArray bytes = file.readAll();
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                  (bytes.size() - 2) / 2);
    else if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else
        text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Line parseLine(const QString& raw) {
    Line line;
    const QString text = raw.trimmed();
    if (text.startsWith(QLatin1Char('['))) {
        qsizetype close = text.indexOf(QLatin1Char(']'));
        line.kind = Line::Section;
        line.name = (close < 0 ? text.mid(1) : text.mid(1, close - 1)).trimmed();
        return line;
    }
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')))
        return line;
    qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.kind = Line::Key;
    line.name = text.left(eq).trimmed();
    QString value = text.mid(eq + 1).trimmed();
    if (value.size() >= 2 &&
        ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
         (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))))
        value = value.mid(1, value.size() - 2);
    line.value = value;
    return line;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Finds the value of section/key (first section, first key wins).
bool lookup(const QStringList& lines, const QString& section, const QString& key, QString& value) {
    bool inSection = false;
    bool seenSection = false;
    for (const QString& raw : lines) {
        Line line = parseLine(raw);
        if (line.kind == Line::Section) {
            if (inSection)
                return false; // only the first section of that name counts
            inSection = sameName(line.name, section) && !seenSection;
            seenSection = seenSection || inSection;
        } else if (inSection && line.kind == Line::Key && sameName(line.name, key.trimmed())) {
            value = line.value;
            return true;
        }
    }
    return false;
}

// Writes the lines with CR LF ends through a temporary file.
bool writeLines(const QString& path, const QStringList& lines) {
    QByteArray bytes = lines.join(QLatin1String("\r\n")).toUtf8();
    if (!lines.isEmpty())
        bytes += "\r\n";
    return WriteFileReplacing(path, bytes);
}

} // namespace

int CIniFile::GetSectionNames(QStringList& out) const {
    out.clear();
    int count = 0;
    for (const QString& raw : readLines(path_)) {
        Line line = parseLine(raw);
        if (line.kind != Line::Section || line.name.isEmpty())
            continue;
        bool duplicate = false;
        for (const QString& name : out)
            duplicate = duplicate || sameName(name, line.name);
        if (duplicate || out.size() >= kMaxSections)
            continue;
        out.append(line.name);
        count += static_cast<int>(line.name.size()) + 1;
    }
    return count;
}

int CIniFile::ReadString(const QString& section, const QString& key, QString& value) const {
    value.clear();
    QString found;
    if (!lookup(readLines(path_), section, key, found))
        return 0;
    value = found.left(kMaxValueLength);
    return static_cast<int>(value.size());
}

int CIniFile::ReadInt(const QString& section, const QString& key, int defaultValue) const {
    QString text;
    if (ReadString(section, key, text) == 0)
        return defaultValue;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > 0xFFFFFFFFll)
            value = 0xFFFFFFFFll; // saturate; the low 32 bits are kept like the platform
    }
    return static_cast<int>(static_cast<uint32_t>(negative ? -value : value));
}

bool CIniFile::WriteInt(const QString& section, const QString& key, int value) const {
    return WriteString(section, key, QString::number(value));
}

bool CIniFile::WriteString(const QString& section, const QString& key, const QString& value) const {
    if (path_.isEmpty() || section.trimmed().isEmpty() || key.trimmed().isEmpty())
        return false;
    QStringList lines = readLines(path_);
    const QString entry = key.trimmed() + QLatin1Char('=') + value;

    qsizetype sectionAt = -1;
    qsizetype insertAt = -1; // after the last key line of the section
    bool replaced = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        Line line = parseLine(lines[i]);
        if (line.kind == Line::Section) {
            if (sectionAt >= 0)
                break;
            if (sameName(line.name, section.trimmed())) {
                sectionAt = i;
                insertAt = i + 1;
            }
        } else if (sectionAt >= 0 && line.kind == Line::Key) {
            if (sameName(line.name, key.trimmed())) {
                lines[i] = line.name + QLatin1Char('=') + value; // the stored key name stays
                replaced = true;
                break;
            }
            insertAt = i + 1;
        }
    }
    if (!replaced) {
        if (sectionAt >= 0) {
            lines.insert(insertAt, entry);
        } else {
            lines.append(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'));
            lines.append(entry);
        }
    }

    return writeLines(path_, lines);
}

bool CIniFile::DeleteSection(const QString& section) const {
    if (path_.isEmpty() || section.trimmed().isEmpty())
        return false;
    bool exists = false;
    const QStringList lines = readLines(path_, &exists);
    if (!exists)
        return true;
    QStringList kept;
    bool inSection = false;
    bool removed = false;
    for (const QString& raw : lines) {
        const Line line = parseLine(raw);
        if (line.kind == Line::Section)
            inSection = sameName(line.name, section.trimmed());
        if (inSection)
            removed = true;
        else
            kept.append(raw);
    }
    if (!removed)
        return true;
    return writeLines(path_, kept);
}

QString GetProgramDir() {
    const QByteArray overrideDir = qgetenv("QVR_PROGRAM_DIR");
    if (!overrideDir.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(overrideDir));
    QString file = GetProgramFilePath();
    qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return file;
    return file.left(slash);
}

QString GetProgramFilePath() {
    QString exe = QCoreApplication::instance()
                      ? QCoreApplication::applicationFilePath()
                      : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const QByteArray overrideDir = qgetenv("QVR_PROGRAM_DIR");
    if (!overrideDir.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(overrideDir)) + QLatin1Char('/') +
               QFileInfo(exe).fileName();
    return exe;
}

QString GetAppIniPath() {
    return GetProgramFilePath() + QStringLiteral(".ini");
}

QString GetBindIniPath() {
    return GetProgramDir() + QStringLiteral("/bind.ini");
}

bool GetSolutionIniPath(const QString& name, QString& path) {
    path.clear();
    if (!IsGuidText(name))
        return false;
    path = GetProgramDir() + QStringLiteral("/Solution/") + name + QStringLiteral(".ini");
    QFileInfo info(path);
    return info.exists() && info.isFile();
}

} // namespace vantrix
