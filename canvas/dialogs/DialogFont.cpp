#include "canvas/dialogs/DialogFont.h"

#include "barcode/FontResolver.h"
#include "barcode/Rounding.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

namespace vantrix {

LogFontW NewElementFont() {
    LogFontW font;
    font.lfHeight = FontUnitsFromPoints(12);
    font.lfWeight = FW_NORMAL;
    font.setFaceName(u"宋体");
    return font;
}

int FontPointsFromUnits(int32_t heightUnits) {
    return heightUnits > 0 ? MulDiv(heightUnits, 72, 2540) : 0;
}

int32_t FontUnitsFromPoints(int points) {
    return MulDiv(points, 2540, 72);
}

QString FontDescription(const LogFontW& font) {
    if (font.lfHeight <= 0)
        return {};
    return QStringLiteral("%1(%2pt)")
        .arg(QString::fromStdU16String(font.faceName()))
        .arg(FontPointsFromUnits(font.lfHeight));
}

namespace {

QString DrawnFamily(const LogFontW& font) {
    return ResolveDrawnFace(QString::fromStdU16String(font.faceName())).family;
}

} // namespace

QString NearestFamilyStyle(const QString& family, int weight, bool slanted) {
    QFont wanted(family);
    wanted.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
    wanted.setItalic(slanted);
    const QString drawn = QFontInfo(wanted).styleName();
    // Ordered by slant, weight, whether Qt draws it, then the lighter below 500 and the
    // heavier above, as font matching breaks a tie.
    using Distance = std::tuple<bool, int, bool, bool>;
    QString nearest;
    std::optional<Distance> best;
    for (const QString& style : QFontDatabase::styles(family)) {
        const QFont f = QFontDatabase::font(family, style, 12);
        const int w = f.weight();
        const Distance d{(f.style() != QFont::StyleNormal) != slanted, std::abs(w - weight),
                         style != drawn, weight <= 500 ? w > weight : w < weight};
        if (!best || d < *best) {
            best = d;
            nearest = style;
        }
    }
    return nearest;
}

QFont ToPickerFont(const LogFontW& font) {
    // The picker knows installed families only and would replace a stored name such as 宋体
    // with its default family: it opens on the family that is drawn.
    QFont f(DrawnFamily(font));
    f.setPointSize(std::max(1, FontPointsFromUnits(font.lfHeight)));
    const int weight = font.lfWeight > 0 ? std::clamp(font.lfWeight, 100, 900) : 400;
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(font.lfItalic != 0);
    f.setUnderline(font.lfUnderline != 0);
    f.setStrikeOut(font.lfStrikeOut != 0);
    // The dialog looks the style up by name; without one it asks for "Normal" or "Bold", which
    // DejaVu ("Book") and URW ("Roman", "Light") lack, and shows the first style listed.
    const QString style = NearestFamilyStyle(f.family(), weight, font.lfItalic != 0);
    if (!style.isEmpty())
        f.setStyleName(style);
    return f;
}

LogFontW FromPickerFont(const LogFontW& base, const QFont& picked) {
    // What the picker gives back untouched: its family, the family's style nearest to the
    // font's (WenQuanYi Zen Hei has one, Regular, for bold and italic alike) and the size.
    const QFont opened = ToPickerFont(base);
    const QFont shown = QFontDatabase::font(opened.family(), QFontDatabase::styleString(opened),
                                            opened.pointSize());
    LogFontW font = base;
    // What the person kept stays as stored: the face name (宋体 is drawn with another
    // family), the height between whole points, the weight and slant the family lacks.
    if (picked.family().compare(opened.family(), Qt::CaseInsensitive) != 0)
        font.setFaceName(picked.family().toStdU16String());
    const double points = picked.pointSizeF();
    if (points > 0 && points != opened.pointSizeF())
        font.lfHeight = FontUnitsFromPoints(RoundHalfAwayFromZero(points));
    if (picked.weight() != shown.weight() || picked.italic() != shown.italic()) {
        font.lfWeight = picked.weight();
        font.lfItalic = picked.italic() ? 1 : 0;
    }
    if (picked.underline() != (base.lfUnderline != 0))
        font.lfUnderline = picked.underline() ? 1 : 0;
    if (picked.strikeOut() != (base.lfStrikeOut != 0))
        font.lfStrikeOut = picked.strikeOut() ? 1 : 0;
    return font;
}

} // namespace vantrix
