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

bool HoldsXStringEscape(QStringView text) {
    for (qsizetype i = text.indexOf(u'_'); i >= 0; i = text.indexOf(u'_', i + 1))
        if (XStringEscapeAt(text, i))
            return true;
    return false;
}

QByteArray XStringElementText(QStringView text) {
    QByteArray out;
    out.reserve(text.size() + 16);
    qsizetype plain = 0; // start of the characters not yet written
    const auto flush = [&](qsizetype end) {
        out += text.mid(plain, end - plain).toUtf8();
        plain = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (c) {
        case u'&':
            flush(i);
            out += "&amp;";
            continue;
        case u'<':
            flush(i);
            out += "&lt;";
            continue;
        case u'>':
            flush(i);
            out += "&gt;";
            continue;
        case u'\r':
            flush(i);
            out += "&#13;";
            continue;
        case u'_':
            if (XStringEscapeAt(text, i)) {
                flush(i);
                out += "_x005F_";
            }
            continue;
        default:
            if (XmlCannotCarry(c)) {
                flush(i);
                AppendEscape(out, c);
            }
            continue;
        }
    }
    flush(text.size());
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
        const char* entity = nullptr;
        switch (text[i].unicode()) {
        case u'&':
            entity = "&amp;";
            break;
        case u'<':
            entity = "&lt;";
            break;
        case u'>':
            entity = "&gt;";
            break;
        case u'"':
            entity = "&quot;";
            break;
        case u'\t':
            entity = "&#9;";
            break;
        case u'\n':
            entity = "&#10;";
            break;
        case u'\r':
            entity = "&#13;";
            break;
        default:
            continue;
        }
        out += text.mid(plain, i - plain).toUtf8();
        out += entity;
        plain = i + 1;
    }
    out += text.mid(plain).toUtf8();
    return out;
}

} // namespace vantrix
