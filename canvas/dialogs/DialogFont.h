#pragma once

#include "barcode/LogFont.h"

#include <QFont>
#include <QString>
#include <optional>
#include <utility>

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

// The styles a label draws a face in: bold (weight above 699) or not, italic or not, each
// named as the font database lists it for the installed family the face is drawn with.
// A family with one style draws all four with it (emboldened, slanted); a style the label
// never draws (DejaVu's Condensed and ExtraLight, a family's third weight) is in no slot.
struct LabelStyles {
    QString family;
    QString style[2][2]; // [bold][italic]; empty where no listed style draws it

    bool Draws(const QString& name) const;
    // Of the bold and italic that draw `name`, the pair nearest to those given; none for a
    // style the label does not draw.
    std::optional<std::pair<int, int>> Nearest(const QString& name, int bold, int italic) const;
};
LabelStyles LabelDrawnStyles(const QString& face);

// The font the font dialog opens on: the installed family the face is drawn with (宋体 is
// drawn with a CJK family), the font's size, and the family's style the label draws the font
// with, by name ("Book", "Light", "Demi"...), as the dialog selects it by name.
QFont ToPickerFont(const LogFontW& font);

// `base` with the face, size and style of the font dialog's choice; every other field kept.
// A style is stored as what draws it: weight 700 or 400, italic or not. What the choice leaves
// as the dialog opened it (the drawn family, the size) keeps `base`'s own value, and so does a
// weight or slant the chosen style also draws (600 and 400 both draw DejaVu Sans Book; a
// one-style family draws bold and italic alike).
LogFontW FromPickerFont(const LogFontW& base, const QFont& picked);

} // namespace vantrix
