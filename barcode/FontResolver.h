#pragma once

#include <QString>

namespace vantrix {

// Maps a face name stored in a label ("Arial", "宋体", ...) to an installed font family
// through one fixed alias table. Returns an empty string when neither the face nor its
// alias is installed. Needs a QGuiApplication.
QString ResolveFontFamily(const QString& face);

// The alias of `face` in the table, or `face` itself when it has none.
QString FontFamilyAlias(const QString& face);

// Whether the installed `family` has a bold style of its own (weight 600 or more). Bold text
// in a family without one is drawn emboldened: each glyph's outline widened by
// kSyntheticBoldPerEm of the em, and each character's advance by as much.
bool FamilyHasBoldFace(const QString& family);
constexpr double kSyntheticBoldPerEm = 1.0 / 24;

} // namespace vantrix
