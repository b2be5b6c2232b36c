#pragma once

#include "barcode/LogFont.h"
#include "model/PathPoint.h"
#include "model/TextLayout.h"
#include "print/RasterImage.h"

#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <vector>

namespace vantrix {

// Pen dash entries for a line style (0 or any value outside 1..4: none, solid), in units of
// the pen width as the pen takes them; odd-length patterns are repeated to an even length.
std::vector<qreal> DashPatternForStyle(int dashStyle, qreal penWidth);
// Black pen of `penWidth` dots with the style's dashes, flat caps and mitred joins.
QPen RasterPen(int penWidth, int dashStyle);

// Font of a text raster, sized for the raster bitmaps: the record's height in dots is the
// line height (the print-time elements' font rules).
QFont RasterFont(const LogFontW& font);

// All sizes, pen widths and radii are in printer dots; any fill value below 0 means no
// fill, every other value fills black. Each returns a black-on-white 24-bit bitmap or null.
RasterBitmap RenderPolylineBitmap(int width, int height, int penWidth, int fill, int dashStyle,
                                  const std::vector<QPoint>& points);
RasterBitmap RenderEllipseBitmap(int width, int height, int penWidth, int dashStyle, int fill);
RasterBitmap RenderRoundRectBitmap(int width, int height, int radius, int penWidth, int dashStyle,
                                   int fill);
RasterBitmap RenderPathBitmap(int width, int height, const std::vector<PathPoint>& points);

// hAlign / vAlign: 0 near, 1 centre, 2 far. The bitmap is width x height, which clips the
// glyphs; with auto size, the text's own size grown to hold whatever of its glyphs prints beyond
// it (but for inverse text). `origin` (may be null) receives the bitmap's top-left pixel from the
// text's origin. Lines break as `design` lays them out and are scaled onto the bitmap; without
// it they are laid out in dots with the font's height as the line height.
RasterBitmap RenderTextBitmap(const QString& text, const LogFontW& font, int width, int height,
                              int hAlign, int vAlign, bool autoSize, bool singleLine, bool inverse,
                              bool areaInverse, const TextDesignBox& design = {},
                              QPoint* origin = nullptr);

// Word art laid out for a width x height box at the bitmap's origin (scale 1, no rotation)
// with the print-time word-art layout: filled black, or when `outline` drawn with a pen of
// `outlineWidth` dots. warpStyle and angleStep as the word-art element holds them. The bitmap is
// the box grown to hold whatever of the glyphs prints beyond it (a glyph turned on an arc);
// `origin` (may be null) receives its top-left pixel from the box's.
RasterBitmap RenderWordArtBitmap(const QString& text, const LogFontW& font, int width, int height,
                                 int warpStyle, int angleStep, int outlineWidth, bool outline,
                                 QPoint* origin = nullptr);

} // namespace vantrix
