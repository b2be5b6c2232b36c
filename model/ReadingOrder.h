#pragma once

#include <QString>
#include <QStringList>

namespace vantrix {

// `text`'s characters from left to right as one line shows them, by the Unicode bidirectional
// algorithm (a right-to-left word's from its last to its first), a place each: a letter with the
// marks that belong to it (a grapheme cluster) in one place, in stored order, for drawing
// together; a character outside the BMP whole; a character with a mirror form (a bracket) in a
// right-to-left run as its mirror. Characters a line shows as nothing (directional marks and
// controls, zero-width spaces) take no place. For placing characters one by one in reading order.
QStringList VisualOrder(const QString& text);

} // namespace vantrix
