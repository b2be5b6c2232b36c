#include "print/Placeholders.h"

#include <utility>
#include <vector>

namespace vantrix {

namespace {

// ECMAScript \s: WhiteSpace and LineTerminator, including every Zs space such as U+3000.
bool IsSpace(char16_t c) {
    switch (c) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x00A0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

qsizetype SkipSpaces(const QString& s, qsizetype i) {
    while (i < s.size() && IsSpace(s[i].unicode()))
        ++i;
    return i;
}

// {\s*0\s*} at position i: the end of the match, or -1.
qsizetype MatchOwnKey(const QString& s, qsizetype i) {
    if (s[i] != u'{')
        return -1;
    i = SkipSpaces(s, i + 1);
    if (i >= s.size() || s[i] != u'0')
        return -1;
    i = SkipSpaces(s, i + 1);
    if (i >= s.size() || s[i] != u'}')
        return -1;
    return i + 1;
}

// {\s*"([^"]+)"\s*} at position i: the end of the match and the name, or -1.
qsizetype MatchMember(const QString& s, qsizetype i, QString& name) {
    if (s[i] != u'{')
        return -1;
    i = SkipSpaces(s, i + 1);
    if (i >= s.size() || s[i] != u'"')
        return -1;
    const qsizetype nameStart = i + 1;
    // The name holds no quote, so it ends at the next one.
    const qsizetype close = s.indexOf(u'"', nameStart);
    if (close < 0 || close == nameStart)
        return -1;
    i = SkipSpaces(s, close + 1);
    if (i >= s.size() || s[i] != u'}')
        return -1;
    name = s.mid(nameStart, close - nameStart);
    return i + 1;
}

// Non-overlapping matches from left to right, as a regex iterator finds them.
std::vector<QString> FindOwnKeyMatches(const QString& s) {
    std::vector<QString> found;
    for (qsizetype i = 0; i < s.size();) {
        const qsizetype end = MatchOwnKey(s, i);
        if (end < 0) {
            ++i;
            continue;
        }
        found.push_back(s.mid(i, end - i));
        i = end;
    }
    return found;
}

std::vector<std::pair<QString, QString>> FindMemberMatches(const QString& s) {
    std::vector<std::pair<QString, QString>> found;
    for (qsizetype i = 0; i < s.size();) {
        QString name;
        const qsizetype end = MatchMember(s, i, name);
        if (end < 0) {
            ++i;
            continue;
        }
        found.emplace_back(s.mid(i, end - i), name);
        i = end;
    }
    return found;
}

void ReplaceFirst(QString& text, const QString& what, const QString& with) {
    const qsizetype at = text.indexOf(what);
    if (at >= 0)
        text.replace(at, what.size(), with);
}

// The record of a row, or null when the row does not exist.
const Json::Value* SelectRow(const Json::Value& data, unsigned row) {
    if (data.isNull() || data.isObject())
        return row == 0 ? &data : nullptr;
    if (data.isArray())
        return row < data.size() ? &data[row] : nullptr;
    return nullptr;
}

} // namespace

bool HasPlaceholders(const QString& text) {
    QString unused;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (MatchOwnKey(text, i) >= 0)
            return true;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (MatchMember(text, i, unused) >= 0)
            return true;
    return false;
}

bool ReplacePlaceholders(const QString& formatText, const QString& key, const Json::Value& record,
                         QString& out) {
    QString work = formatText;
    const std::vector<QString> ownKeys = FindOwnKeyMatches(work);
    if (!ownKeys.empty()) {
        const QString replacement = QStringLiteral("{\"") + key + QStringLiteral("\"}");
        for (const QString& match : ownKeys)
            ReplaceFirst(work, match, replacement);
    }
    for (const auto& [match, name] : FindMemberMatches(work)) {
        const qsizetype at = work.indexOf(match);
        if (at < 0)
            continue;
        QString value;
        if (!GetRecordValueText(record, name, value))
            value.clear();
        work.replace(at, match.size(), value);
    }
    const qsizetype nul = work.indexOf(QChar(u'\0'));
    out = nul >= 0 ? work.left(nul) : work;
    return true;
}

bool ReplacePlaceholdersForRow(const QString& formatText, const QString& key,
                               const Json::Value& data, unsigned row, QString& out) {
    const Json::Value* record = SelectRow(data, row);
    if (!record)
        return false;
    return ReplacePlaceholders(formatText, key, *record, out);
}

bool GetRecordValueUtf8(const Json::Value& record, const QString& name, std::string& out) {
    if (!record.isObject())
        return false; // null has no members; other kinds are not records
    const QByteArray utf8 = name.toUtf8();
    const Json::Value* member = record.find(utf8.constData(), utf8.constData() + utf8.size());
    if (!member || !member->isString())
        return false;
    out = member->asString();
    return true;
}

bool GetRecordValueText(const Json::Value& record, const QString& name, QString& out) {
    std::string utf8;
    if (!GetRecordValueUtf8(record, name, utf8))
        return false;
    out = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    return true;
}

bool GetRowValueUtf8(const Json::Value& data, unsigned row, const QString& name, std::string& out) {
    const Json::Value* record = SelectRow(data, row);
    return record && GetRecordValueUtf8(*record, name, out);
}

bool GetRowValueText(const Json::Value& data, unsigned row, const QString& name, QString& out) {
    const Json::Value* record = SelectRow(data, row);
    return record && GetRecordValueText(*record, name, out);
}

} // namespace vantrix
