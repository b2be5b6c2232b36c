#include "data/sheets/XmlStrings.h"

namespace vantrix {

namespace {

bool IsHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Not allowed in an XML 1.0 document, even as a character reference.
bool XmlCannotCarry(char16_t c) {
    return c < 0x20 ? c != u'\t' && c != u'\n' && c != u'\r' : c == 0xFFFE || c == 0xFFFF;
}

void AppendEscape(QByteArray& out, char16_t c) {
    out += "_x" + QByteArray::number(c, 16).toUpper().rightJustified(4, '0') + '_';
}

// The entity or character reference written for `c`, or null. A carriage return is always
// one (a reader turns it into a line feed anywhere); a quote, a tab and a line feed only in an
// attribute (where a reader turns the blanks into spaces).
const char* EntityOf(char16_t c, bool attribute) {
    switch (c) {
    case u'&':
        return "&amp;";
    case u'<':
        return "&lt;";
    case u'>':
        return "&gt;";
    case u'\r':
        return "&#13;";
    case u'"':
        return attribute ? "&quot;" : nullptr;
    case u'\t':
        return attribute ? "&#9;" : nullptr;
    case u'\n':
        return attribute ? "&#10;" : nullptr;
    default:
        return nullptr;
    }
}

// Where the hex digits end when a "_x" and one to four hex digits start at `i`, or -1.
// LibreOffice takes "_x", one to four digits and "_" for a character (a control character or
// "_"), so a "_" is escaped before fewer digits as well.
qsizetype LookAlikeEnd(QStringView text, qsizetype i) {
    if (i + 2 >= text.size() || text[i] != u'_' || text[i + 1] != u'x')
        return -1;
    qsizetype end = i + 2;
    while (end < text.size() && end < i + 6 && IsHexDigit(text[end].unicode()))
        ++end;
    return end > i + 2 ? end : -1;
}

// Whether the "_" at `i` would start a pattern that a reader takes for a character with what is
// written after its digits: a "_", or an escape, whose own "_" would close the pattern.
bool ClosedByWhatFollows(QStringView text, qsizetype i) {
    const qsizetype end = LookAlikeEnd(text, i);
    if (end < 0 || end >= text.size())
        return false;
    const char16_t next = text[end].unicode();
    return next == u'_' || (!EntityOf(next, false) && XmlCannotCarry(next));
}

} // namespace

bool XmlCanHold(QStringView text) {
    for (const QChar c : text)
        if (XmlCannotCarry(c.unicode()))
            return false;
    return !HoldsLoneSurrogate(text);
}

bool HoldsLoneSurrogate(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isLowSurrogate())
            return true;
        if (text[i].isHighSurrogate() && !(i + 1 < text.size() && text[++i].isLowSurrogate()))
            return true;
    }
    return false;
}

bool XStringEscapeAt(QStringView text, qsizetype i) {
    if (i < 0 || i + 7 > text.size() || text[i] != u'_' || text[i + 1] != u'x' ||
        text[i + 6] != u'_')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!IsHexDigit(text[k].unicode()))
            return false;
    return true;
}

qsizetype IndexOfXStringEscape(QStringView text) {
    for (qsizetype i = text.indexOf(u'_'); i >= 0; i = text.indexOf(u'_', i + 1))
        if (XStringEscapeAt(text, i))
            return i;
    return -1;
}

bool HoldsXStringEscape(QStringView text) {
    return IndexOfXStringEscape(text) >= 0;
}

bool HoldsXStringLookAlike(QStringView text) {
    for (qsizetype i = text.indexOf(u'_'); i >= 0; i = text.indexOf(u'_', i + 1))
        if (const qsizetype end = LookAlikeEnd(text, i);
            end >= 0 && end < text.size() && text[end] == u'_')
            return true;
    return false;
}

QByteArray XStringElementText(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype plain = 0; // start of the characters not yet written
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = EntityOf(c, false);
        if (!entity && !(c == u'_' && ClosedByWhatFollows(text, i)) && !XmlCannotCarry(c))
            continue;
        out += text.mid(plain, i - plain).toUtf8();
        if (entity)
            out += entity;
        else
            AppendEscape(out, c); // a "_" that would start a pattern: "_x005F_"
        plain = i + 1;
    }
    out += text.mid(plain).toUtf8();
    return out;
}

QString UnescapeXString(const QString& text) {
    if (!HoldsXStringEscape(text))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (XStringEscapeAt(text, i)) {
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 6;
            continue;
        }
        out += text[i];
    }
    return out;
}

QByteArray XmlEscaped(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype plain = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (const char* entity = EntityOf(text[i].unicode(), true)) {
            out += text.mid(plain, i - plain).toUtf8();
            out += entity;
            plain = i + 1;
        }
    }
    out += text.mid(plain).toUtf8();
    return out;
}

} // namespace vantrix
