#pragma once

#include "barcode/LogFont.h"
#include "model/BasicTypes.h"

#include <QFont>
#include <QImage>

class QPainter;

namespace vantrix {

// The bitmap resource ":/bmp/<id>"; a null image when it is missing.
QImage LoadBitmapResource(unsigned bitmapId);

// A GDI font record as a Qt font in pixels: a negative height is the character height, a
// positive one the cell height; the face goes through the font alias table.
QFont MakeUIFont(const LogFontW& font);

// Bitmaps drawn unsmoothed; nothing is drawn when the bitmap does not load.
// The whole bitmap at its natural size at dest's top-left corner.
void DrawBitmap(QPainter* dc, const Rect& dest, unsigned bitmapId);
// The whole bitmap stretched into dest.
void DrawBitmapStretched(QPainter* dc, const Rect& dest, unsigned bitmapId);
// Nine-grid with the stretchable centre in bitmap pixels; an empty centre stretches the whole.
void DrawBitmapNineGrid(QPainter* dc, const Rect& dest, const Rect& center, unsigned bitmapId);
void DrawImageStretched(QPainter& g, const Rect& dest, unsigned bitmapId);
// Bitmap 12504 (the scroll thumb) drawn nine-grid.
void DrawImageNineGrid(QPainter& g, const Rect& dest, const Rect& center);

// The same drawings from an image in hand.
void DrawImageStretched(QPainter& g, const Rect& dest, const QImage& image);
void DrawImageNineGrid(QPainter& g, const Rect& dest, const Rect& center, const QImage& image);

} // namespace vantrix
