#pragma once

#include <QString>

class QPainterPath;

namespace vantrix {

// Maps a face name stored in a label ("Arial", "宋体", ...) to an installed font family
// through one fixed alias table. Returns an empty string when neither the face nor its
// alias is installed. Needs a QGuiApplication. A font made from a stored face takes its family
// from ResolveDrawnFace instead.
QString ResolveFontFamily(const QString& face);

// The alias of `face` in the table, or `face` itself when it has none.
QString FontFamilyAlias(const QString& face);

// The family that draws a stored face, the same for every element kind and every output.
struct DrawnFace {
    // An installed family: the face or its alias when installed, else the family the system's
    // font configuration substitutes for it (a serif for "Georgia", Nimbus Roman for "Times").
    QString family;
    // Nothing installed, aliased or mapped by the system's configuration names the face: the
    // family is then the generic sans-serif family, which the system gives for any unknown name.
    bool missing = false;
};

// Every font made from a stored face name takes its family here. Resolved once per face name.
// Needs a QGuiApplication.
DrawnFace ResolveDrawnFace(const QString& face);

// Whether the installed `family` has a bold style of its own (weight 600 or more). Bold text
// in a family without one is drawn emboldened: each glyph's outline widened by
// kSyntheticBoldPerEm of the em, and each character's advance by as much.
bool FamilyHasBoldFace(const QString& family);
constexpr double kSyntheticBoldPerEm = 1.0 / 24;

// The slant of a face drawn italic without an italic of its own, as Qt slants one: each point of
// a glyph moved right by this share of its height above the baseline.
constexpr double kSyntheticSlant = 0x366A / 65536.0;

// The style of one installed face (a family and one of its style names): bold at weight 600 or
// more, italic for an italic or oblique face. Needs a QGuiApplication.
struct FaceStyle {
    bool bold = false;
    bool italic = false;
};
FaceStyle InstalledFaceStyle(const QString& family, const QString& style);

// The ink an emboldened glyph adds to its `outline`: the outline stroked `width` wide, moved
// right by half of that, so the glyph keeps its left edge and grows into its wider advance.
QPainterPath BoldStroke(const QPainterPath& outline, double width);

} // namespace vantrix
