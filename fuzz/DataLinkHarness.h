#pragma once

// Untrusted data-link (.udl) bytes through both line rules and the secret masking, shared by
// the fuzz target and the corpus regression test. Returns false when a promise is broken.

#include "data/DataLinkFile.h"

#include <QByteArray>
#include <QStringList>

namespace fuzzharness {

namespace datalink {

inline QStringView TrimAscii(QStringView s) {
    const auto blank = [](QChar c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (!s.isEmpty() && blank(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && blank(s.back()))
        s.chop(1);
    return s;
}

// Every PWD or Password item of the masked string shows stars where its value began.
inline bool SecretsHidden(const QString& masked) {
    for (const QString& item : masked.split(u';')) {
        const qsizetype eq = item.indexOf(u'=');
        if (eq < 0)
            continue;
        const QStringView name = TrimAscii(QStringView(item).left(eq));
        if (name.compare(u"PWD", Qt::CaseInsensitive) != 0 &&
            name.compare(u"Password", Qt::CaseInsensitive) != 0)
            continue;
        if (!TrimAscii(QStringView(item).mid(eq + 1)).startsWith(u"******"))
            return false;
    }
    return true;
}

} // namespace datalink

inline bool ReadDataLinkBytes(const QByteArray& bytes) {
    using namespace vantrix;
    const QString joined = DataLinkTextFromBytes(bytes, DataLinkReading::Joined);
    const QString lines = DataLinkTextFromBytes(bytes, DataLinkReading::Lines);
    // Every character comes from two bytes of the file (a line feed from each line end).
    if (joined.size() > bytes.size() / 2 + 1 || lines.size() > bytes.size() + 1)
        return false;
    return datalink::SecretsHidden(MaskConnectionSecrets(joined));
}

} // namespace fuzzharness
