#pragma once

// Test-only table of face names as labels store them, one of each way a name finds its family:
// installed, through the designer's alias table, through the system's font configuration
// (fontconfig), or through nothing at all. Each names the family that must draw it, and
// fc-match, an outside judge, says the same for every name the alias table does not hold.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <string_view>

namespace testsupport {

struct StoredFace {
    const char16_t* face;   // as a label stores it
    const char* how;        // how the name finds its family
    const char16_t* family; // the face it must draw as (a name fc-match and Qt both know)
    const char16_t* text;
};

// fonts-liberation2, fonts-dejavu-core, fonts-wqy-zenhei and fonts-urw-base35 hold the families;
// fontconfig's own rules map Georgia to a serif, Times, Helvetica, Courier and Palatino to the
// URW families, and a name it knows nothing of to its sans-serif family.
inline const StoredFace kStoredFaces[] = {
    {u"Liberation Sans", "installed", u"Liberation Sans", u"Hamburg 123"},
    {u"DejaVu Sans", "installed", u"DejaVu Sans", u"Hamburg 123"},
    {u"Nimbus Roman", "installed", u"Nimbus Roman", u"Hamburg 123"},
    {u"Arial", "aliased", u"Liberation Sans", u"Hamburg 123"},
    {u"宋体", "aliased", u"WenQuanYi Zen Hei", u"宋体 Hamburg"},
    {u"Georgia", "substituted", u"DejaVu Serif", u"Hamburg 123"},
    {u"Times", "substituted", u"Nimbus Roman", u"Hamburg 123"},
    {u"Helvetica", "substituted", u"Nimbus Sans", u"Hamburg 123"},
    {u"Courier", "substituted", u"Nimbus Mono PS", u"Hamburg 123"},
    {u"Palatino", "substituted", u"P052", u"Hamburg 123"},
    {u"Qvr Made Up Face", "nothing maps", u"DejaVu Sans", u"Hamburg 123"},
};

// The family fc-match gives for `name`; empty when fc-match cannot run.
inline QString FcMatchFamily(const QString& name) {
    QProcess fc;
    fc.start(QStringLiteral("fc-match"),
             {QStringLiteral("-f"), QStringLiteral("%{family[0]}"), name});
    if (!fc.waitForFinished(30000) || fc.exitCode() != 0)
        return QString();
    return QString::fromUtf8(fc.readAllStandardOutput()).trimmed();
}

// What the system itself maps the face to agrees with the table: else the machine's font set-up
// differs from the one the table was written for.
inline bool SystemAgrees(const StoredFace& face) {
    return face.how == std::string_view("aliased") ||
           FcMatchFamily(QString::fromStdU16String(face.face)) ==
               QString::fromStdU16String(face.family);
}

} // namespace testsupport
