#include "barcode/FontResolver.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QMutex>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStringList>

namespace vantrix {

namespace {

struct Alias {
    const char16_t* face;
    const char16_t* family;
};

// Windows faces used by labels and the metric-compatible or CJK families that stand in.
constexpr Alias kAliases[] = {
    {u"Arial", u"Liberation Sans"},
    {u"Times New Roman", u"Liberation Serif"},
    {u"Courier New", u"Liberation Mono"},
    {u"宋体", u"WenQuanYi Zen Hei"},
    {u"新宋体", u"WenQuanYi Zen Hei"},
    {u"SimSun", u"WenQuanYi Zen Hei"},
    {u"NSimSun", u"WenQuanYi Zen Hei"},
    {u"黑体", u"WenQuanYi Zen Hei"},
    {u"SimHei", u"WenQuanYi Zen Hei"},
    {u"微软雅黑", u"WenQuanYi Zen Hei"},
    {u"Microsoft YaHei", u"WenQuanYi Zen Hei"},
    {u"楷体", u"WenQuanYi Zen Hei"},
    {u"仿宋", u"WenQuanYi Zen Hei"},
};

} // namespace

QString FontFamilyAlias(const QString& face) {
    for (const Alias& a : kAliases)
        if (face.compare(QString::fromUtf16(a.face), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(a.family);
    return face;
}

QString ResolveFontFamily(const QString& face) {
    // The installed families are read once; each face is looked up once.
    static QMutex mutex;
    static QStringList installed;
    static bool haveInstalled = false;
    static QHash<QString, QString> resolved;
    QMutexLocker lock(&mutex);
    const auto known = resolved.constFind(face);
    if (known != resolved.constEnd())
        return *known;
    if (!haveInstalled) {
        installed = QFontDatabase::families();
        haveInstalled = true;
    }
    QString found;
    const QString alias = FontFamilyAlias(face);
    for (const QString& candidate : {alias, face}) {
        for (const QString& family : installed) {
            if (family.compare(candidate, Qt::CaseInsensitive) == 0) {
                found = family;
                break;
            }
        }
        if (!found.isEmpty())
            break;
    }
    if (resolved.size() >= 4096) // faces come from files: keep the table bounded
        resolved.clear();
    resolved.insert(face, found);
    return found;
}

DrawnFace ResolveDrawnFace(const QString& face) {
    static QMutex mutex;
    static QHash<QString, DrawnFace> resolved;
    static QString genericSans;
    QMutexLocker lock(&mutex);
    const auto known = resolved.constFind(face);
    if (known != resolved.constEnd())
        return *known;
    DrawnFace found{ResolveFontFamily(face)};
    if (found.family.isEmpty()) {
        // The family Qt's font matching (fontconfig) picks for the name is the one it draws.
        found.family = QFontInfo(QFont(FontFamilyAlias(face))).family();
        if (genericSans.isEmpty())
            genericSans = QFontInfo(QFont(QStringLiteral("sans-serif"))).family();
        found.missing = found.family == genericSans;
    }
    if (resolved.size() >= 4096) // faces come from files: keep the table bounded
        resolved.clear();
    resolved.insert(face, found);
    return found;
}

bool FamilyHasBoldFace(const QString& family) {
    static QMutex mutex;
    static QHash<QString, bool> known;
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(family);
    if (it != known.constEnd())
        return *it;
    bool bold = false;
    for (const QString& style : QFontDatabase::styles(family))
        bold = bold || QFontDatabase::weight(family, style) >= QFont::DemiBold;
    if (known.size() >= 4096)
        known.clear();
    known.insert(family, bold);
    return bold;
}

FaceStyle InstalledFaceStyle(const QString& family, const QString& style) {
    static QMutex mutex;
    static QHash<QString, FaceStyle> known;
    const QString key = family + QChar(0) + style;
    QMutexLocker lock(&mutex);
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    FaceStyle found;
    const int weight = QFontDatabase::weight(family, style);
    if (weight >= 0) {
        found.bold = weight >= QFont::DemiBold;
    } else {
        // A style the database lists under another name ("Condensed Bold" for "Bold"): by its
        // words.
        for (const char* word : {"bold", "demi", "heavy", "black"})
            found.bold = found.bold || style.contains(QLatin1String(word), Qt::CaseInsensitive);
    }
    found.italic = style.contains(QStringLiteral("italic"), Qt::CaseInsensitive) ||
                   style.contains(QStringLiteral("oblique"), Qt::CaseInsensitive);
    if (known.size() >= 4096)
        known.clear();
    known.insert(key, found);
    return found;
}

QPainterPath BoldStroke(const QPainterPath& outline, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(outline).translated(width / 2, 0);
}

} // namespace vantrix
