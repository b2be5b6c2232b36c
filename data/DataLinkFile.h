#pragma once

#include <QByteArray>
#include <QString>

namespace vantrix {

// Data-link files (".udl"): a UTF-16LE text with a byte-order mark, the "[oledb]" line, the
// comment line, then the connection string and CR LF. Here the string is an ODBC one.

// The bytes of a data-link file for a connection string.
QByteArray EncodeDataLinkFile(const QString& connectionString);

// Writes the file whole through a temporary file (a failed write keeps the old file), readable
// by the owner only since it may hold a password. False when anything fails.
bool WriteDataLinkFile(const QString& path, const QString& connectionString);

// How the lines of a data-link file are gathered.
enum class DataLinkReading {
    // The list's rule: empty lines skipped, every other line appended as it is.
    Joined,
    // The edit's rule: every line (empty ones too) appended with a line feed.
    Lines,
};

// Reads the file as UTF-16LE text line by line; a non-empty line starting with ";" discards
// what was gathered. False (and an empty text) when the file cannot be opened or read, or is
// larger than any data-link file can reasonably be.
bool ReadDataLinkText(const QString& path, QString& text,
                      DataLinkReading reading = DataLinkReading::Joined);
// The same rule over bytes already read.
QString DataLinkTextFromBytes(const QByteArray& bytes,
                              DataLinkReading reading = DataLinkReading::Joined);

// The connection string for showing: the values of PWD and Password replaced by "******".
QString MaskConnectionSecrets(const QString& connectionString);

} // namespace vantrix
