#pragma once

#include "barcode/LogFont.h"
#include "print/RasterImage.h"

#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace vantrix {

// One point of a vector icon as stored: the low byte of `type` is the path point type
// (0 start, 1 line, 3 cubic Bezier; 0x80 closes the figure).
struct PathPoint {
    int32_t type = 0;
    float x = 0;
    float y = 0;
};
static_assert(sizeof(PathPoint) == 12);

// The icon outline of `points` (odd-even fill).
QPainterPath BuildIconPath(const std::vector<PathPoint>& points);

// Pen dash entries for a line style (0 or any value outside 1..4: none, solid), in units of
// the pen width as the pen takes them; odd-length patterns are repeated to an even length.
std::vector<qreal> DashPatternForStyle(int dashStyle, qreal penWidth);
// Black pen of `penWidth` dots with the style's dashes, flat caps and mitred joins.
QPen RasterPen(int penWidth, int dashStyle);

// Font for a text or word-art raster: the face through the alias table (generic sans-serif
// when not installed), bold from weight 700, italic, underline, strike-out; the record's
// height in dots is the line height. `emPixels` receives the em size in pixels.
QFont RasterFont(const LogFontW& font, qreal* emPixels = nullptr);

// All sizes, pen widths and radii are in printer dots; any fill value below 0 means no
// fill, every other value fills black. Each returns a black-on-white 24-bit bitmap or null.
RasterBitmap RenderPolylineBitmap(int width, int height, int penWidth, int fill, int dashStyle,
                                  const std::vector<QPoint>& points);
RasterBitmap RenderEllipseBitmap(int width, int height, int penWidth, int dashStyle, int fill);
RasterBitmap RenderRoundRectBitmap(int width, int height, int radius, int penWidth, int dashStyle,
                                   int fill);
RasterBitmap RenderPathBitmap(int width, int height, const std::vector<PathPoint>& points);

// hAlign / vAlign: 0 near, 1 centre, 2 far.
RasterBitmap RenderTextBitmap(const QString& text, const LogFontW& font, int width, int height,
                              int hAlign, int vAlign, bool autoSize, bool singleLine, bool inverse,
                              bool areaInverse);

// Word art whose glyph outlines are already laid out for the box (origin at the bitmap's
// top-left, scale 1, no rotation): filled black, or outlined with `outlineWidth` dots.
RasterBitmap RenderWordArtBitmap(const QPainterPath& glyphs, int width, int height,
                                 int outlineWidth, bool outline);

} // namespace vantrix
