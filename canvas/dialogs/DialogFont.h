#pragma once

#include "barcode/LogFont.h"

#include <QFont>
#include <QString>

namespace vantrix {

// Element fonts as the dialogs hold them: the element's record, height in model units
// (1/100 mm). The font dialog works in points; 9 pt is 318 units, 12 pt 423.

// The font of a new text or word art: "宋体", weight 400, 12 pt (423 units).
LogFontW NewElementFont();

// Whole points of a height in model units; 0 for a height that is not positive.
int FontPointsFromUnits(int32_t heightUnits);
int32_t FontUnitsFromPoints(int points);

// "face(Npt)", or empty for a height that is not positive.
QString FontDescription(const LogFontW& font);

// The style of the installed `family` nearest a weight and slant: the slant first, then the
// weight; among equals the one Qt draws them with (DejaVu Sans at 400: "Book", not
// "Condensed"). Empty for a family that lists no styles.
QString NearestFamilyStyle(const QString& family, int weight, bool slanted);

// The font the font dialog opens on: the installed family the face is drawn with (宋体 is
// drawn with a CJK family), the font's size, and the family's own style nearest the font's
// weight and slant, by name ("Book", "Roman", "Light"...), as the dialog selects it by name.
QFont ToPickerFont(const LogFontW& font);

// `base` with the face, size and style of the font dialog's choice; every other field kept.
// What the choice leaves as the dialog opened it (the drawn family, the size, the style)
// keeps `base`'s own value.
LogFontW FromPickerFont(const LogFontW& base, const QFont& picked);

} // namespace vantrix
