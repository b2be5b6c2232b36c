#pragma once

#include "barcode/LogFont.h"
#include "model/BasicTypes.h"
#include "model/DElement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace vantrix {

class DPaper;

// What a row of the properties grid holds and how it is edited.
enum class PropertyKind { Integer, Length, Text, Colour, Font, File, Style };

// One row of a page. The value is an int (integer), a float in millimetres (length), a
// QString (text, file, style) or a ColorRef (colour); a font row keeps its record in `font`.
struct PropertyRow {
    QString group; // empty: a top-level row
    QString name;  // display name, also the key of the edit
    PropertyKind kind = PropertyKind::Text;
    QVariant value;
    QString description;
    int32_t data = 0; // element id, 0 for the paper and the identification rows
    bool readOnly = false;
    QStringList options; // text rows picked from a list only
    int spinMin = 0;     // spin range, when spinMax > spinMin
    int spinMax = 0;
    QString autoLabel; // colour rows: the automatic entry
    ColorRef autoColor = 0;
    QString fileFilter; // file rows, in Qt form
    QString defaultSuffix;
    LogFontW font; // font rows
    // The name the canvas knows the row under, when it differs from the display name.
    QString canvasName;

    bool HasSpin() const { return spinMax > spinMin; }
    QString CanvasName() const { return canvasName.isEmpty() ? name : canvasName; }
};

// A widget-free page: the rows in the order they are added, group members after the
// top-level rows, groups in their order of first appearance.
struct PropertyPage {
    int32_t elementId = 0; // 0 for the paper page
    ElementKind kind = ElementKind::Select;
    std::vector<PropertyRow> rows;

    const PropertyRow* Find(const QString& name) const;
    QStringList Groups() const;
    // The members' values as the group row shows them.
    QString GroupText(const QString& group) const;
};

// Lengths: hundredths of a millimetre to the float millimetres a row holds, and "%.2f".
float UnitsToMillimetres(int32_t units);
QString FormatLength(float millimetres);
// Typed text to millimetres by the C locale, trimmed; nothing when it is not a number.
std::optional<float> ParseLength(const QString& text);
// The paper's background pattern name; the number is clamped to 0..3.
QString PatternName(int pattern);
const QStringList& PatternNames();
// Font rows: a positive height in hundredths of a millimetre becomes minus the points.
int32_t FontRowHeight(int32_t height);
// What the canvas stores for the point size p the font dialog gives back as height -p.
int32_t FontHeightFromRow(int32_t rowHeight);
// The value column's text of a row.
QString FormatValue(const PropertyRow& row);
QString FormatColour(const PropertyRow& row, ColorRef colour);

// Builders: the paper page, and the page of an element of kinds 1..12 (nothing otherwise).
PropertyPage BuildPaperPage(const DPaper& paper);
std::optional<PropertyPage> BuildElementPage(const DElement& element);

// The filter of the picture row, in Qt form.
extern const char* const kPictureRowFilter;

} // namespace vantrix
