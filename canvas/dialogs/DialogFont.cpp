#include "canvas/dialogs/DialogFont.h"

#include "barcode/Rounding.h"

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

QFont ToPickerFont(const LogFontW& font) {
    QFont f(QString::fromStdU16String(font.faceName()));
    f.setPointSize(std::max(1, FontPointsFromUnits(font.lfHeight)));
    const int weight = font.lfWeight > 0 ? std::clamp(font.lfWeight, 100, 900) : 400;
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(font.lfItalic != 0);
    f.setUnderline(font.lfUnderline != 0);
    f.setStrikeOut(font.lfStrikeOut != 0);
    return f;
}

LogFontW FromPickerFont(const LogFontW& base, const QFont& picked) {
    LogFontW font = base;
    font.setFaceName(picked.family().toStdU16String());
    const double points = picked.pointSizeF();
    if (points > 0)
        font.lfHeight = FontUnitsFromPoints(RoundHalfAwayFromZero(points));
    font.lfWeight = picked.weight();
    font.lfItalic = picked.italic() ? 1 : 0;
    font.lfUnderline = picked.underline() ? 1 : 0;
    font.lfStrikeOut = picked.strikeOut() ? 1 : 0;
    return font;
}

} // namespace vantrix
