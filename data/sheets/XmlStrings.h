#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vantrix {

// Strings in the XML parts of a workbook. XML 1.0 cannot carry most control characters,
// U+FFFE, U+FFFF or a lone surrogate; the workbook format writes a character of a text as
// "_xHHHH_" (four hex digits) instead, and a "_" that would start such a pattern as "_x005F_".

// Whether XML can hold every character of `text`: no control characters but the tab and line
// ends, no lone surrogates, no U+FFFE or U+FFFF.
bool XmlCanHold(QStringView text);

// Whether a "_xHHHH_" pattern starts at `i`.
bool XStringEscapeAt(QStringView text, qsizetype i);
// Where the first "_xHHHH_" pattern of `text` starts, or -1.
qsizetype IndexOfXStringEscape(QStringView text);
// Whether `text` holds a "_xHHHH_" pattern anywhere.
bool HoldsXStringEscape(QStringView text);
// Whether `text` holds "_x", one to four hex digits and "_" anywhere, which some readers take
// for a character.
bool HoldsXStringLookAlike(QStringView text);

// A cell text as the content of a <t> element, UTF-8: markup characters as entities, a
// carriage return as a character reference (which every reader keeps, where "_x000D_" is not
// undone by all), every other character XML cannot carry as "_xHHHH_", and a "_" as "_x005F_"
// where it would start a pattern with what is written after it ("_x" and one to four hex
// digits, which some readers take, and then the text's own "_" or the "_" that starts the
// escape of the next character). The text must not hold a lone surrogate.
QByteArray XStringElementText(QStringView text);

// The text of a <t> element back to the cell text: every "_xHHHH_" becomes its character.
QString UnescapeXString(const QString& text);

// A text as an attribute value or element content, UTF-8: markup characters and quotes as
// entities, the tab and line ends as character references (an XML reader turns them into
// spaces in an attribute, and a carriage return into a line feed anywhere).
QByteArray XmlEscaped(QStringView text);

// Whether `text` holds a surrogate that is not half of a pair, which no encoding can write.
bool HoldsLoneSurrogate(QStringView text);

} // namespace vantrix
