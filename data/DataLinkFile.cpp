/*
 * Writes and reads data-link files as UTF-16LE text, and masks passwords in connection strings for
 * display. Encoding puts out a byte-order mark, two fixed header lines, the string and CR LF.
 * Reading skips an optional byte-order mark, joins byte pairs into code units and splits the text
 * into lines. It keeps only what follows the last line starting with ";", either joined without
 * line ends or one line per line feed. Files are read through a bounded read capped at 1 MiB.
 */
#include "data/DataLinkFile.h"

#include "model/FileReading.h"
#include "model/FileWriting.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace vantrix {

namespace {

// This is 1 MiB; a larger file makes ReadDataLinkText fail.
constexpr qint64 kMaxDataLinkBytes = 1 << 20;

// The low byte goes first in each code unit: 'A' (0x0041) appends 0x41 then 0x00. A character
// outside the BMP is written as its two surrogate units.
void AppendUtf16Le(QByteArray& out, const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        out.append(char(u & 0xFF));
        out.append(char(u >> 8));
    }
}

} // namespace

QByteArray EncodeDataLinkFile(const QString& connectionString) {
    QByteArray out("\xFF\xFE", 2);
    AppendUtf16Le(out, QStringLiteral("[oledb]\r\n"
                                      "; Everything after this line is an OLE DB initstring\r\n"));
    AppendUtf16Le(out, connectionString);
    AppendUtf16Le(out, QStringLiteral("\r\n"));
    return out;
}

bool WriteDataLinkFile(const QString& path, const QString& connectionString) {
    return WriteFileReplacing(path, EncodeDataLinkFile(connectionString),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString DataLinkTextFromBytes(const QByteArray& bytes, DataLinkReading reading) {
    qsizetype start = 0;
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE)
        start = 2;
    QString text;
    // The loop needs two bytes per unit, so an odd trailing byte is dropped.
    text.reserve((bytes.size() - start) / 2);
    for (qsizetype i = start; i + 1 < bytes.size(); i += 2)
        text.append(QChar(char16_t(uchar(bytes[i]) | (uchar(bytes[i + 1]) << 8))));

    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line end closes the last line rather than opening an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QString gathered;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Example: "[oledb]", "; comment", "DSN=x;" gathers "[oledb]", clears it at the comment
        // line and returns "DSN=x;".
        if (line.startsWith(QLatin1Char(';'))) {
            gathered.clear();
            continue;
        }
        if (reading == DataLinkReading::Joined) {
            if (!line.isEmpty())
                gathered += line;
        } else {
            // In Lines mode every kept line, empty or not, ends with '\n', so the result ends with
            // one too.
            gathered += line + QLatin1Char('\n');
        }
    }
    return gathered;
}

bool ReadDataLinkText(const QString& path, QString& text, DataLinkReading reading) {
    text.clear();
    QByteArray bytes;
    if (ReadRegularFileBounded(path, kMaxDataLinkBytes, bytes) != BoundedRead::Ok)
        return false;
    text = DataLinkTextFromBytes(bytes, reading);
    return true;
}

QString MaskConnectionSecrets(const QString& connectionString) {
    // Group 1 is the start or a ";", group 2 is the key with its "=", and group 3 is a braced
    // value or text up to the next ";". Only group 3 is replaced. "DSN=x;PWD={a;b};UID=u" becomes
    // "DSN=x;PWD=******;UID=u".
    static const QRegularExpression secret(
        QStringLiteral("(^|;)(\\s*(?:PWD|Password)\\s*=\\s*)(\\{[^}]*\\}|[^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    // The expression never matches text with a lone surrogate: such a half goes first, so the
    // secret is hidden all the same.
    QString masked = connectionString.isValidUtf16() ? connectionString
                                                     : QString::fromUtf8(connectionString.toUtf8());
    masked.replace(secret, QStringLiteral("\\1\\2******"));
    return masked;
}

} // namespace vantrix
