#include "canvas/dialogs/DialogFont.h"

#include "barcode/FontResolver.h"
#include "barcode/Rounding.h"

#include <QFontDatabase>
#include <algorithm>
#include <cmath>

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
    return f;
}

LogFontW FromPickerFont(const LogFontW& base, const QFont& picked) {
    // What the picker gives back untouched: its family, the family's style nearest to the
    // font's (WenQuanYi Zen Hei has one, Medium, for bold and italic alike) and the size.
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
    font.lfUnderline = picked.underline() ? 1 : 0;
    font.lfStrikeOut = picked.strikeOut() ? 1 : 0;
    return font;
}

} // namespace vantrix
