#pragma once

#include "barcode/LogFont.h"

#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <cstdint>

namespace vantrix {

// The only way into the barcode engine. Symbology names compare case-insensitively.
// Paths are built in printer dots with the origin at the drawing's top-left corner; the
// caller's path should use Qt::OddEvenFill (bars, modules and text never overlap).

constexpr int kBarcodeNameCount = 18;
constexpr int kBarcode2DNameCount = 3;

// "Codabar" ... "Postnet", in the order the barcode editor offers them.
extern const char16_t* const BarcodeNames[kBarcodeNameCount];
// "QR Code", "PDF 417", "Data Matrix".
extern const char16_t* const Barcode2DNames[kBarcode2DNameCount];

// Sample content for previews: "" for an empty name, "123456" for an unknown one.
QString GetBarcodeSampleText(const QString& symbology);

// Whether the whole text may be given to the symbology. False for an empty name or text;
// true for an unknown name.
bool IsValidBarcodeText(const QString& symbology, const QString& text);

// Typing filter of the barcode text edit: whether `ch` may be added to a text that already
// has `currentLength` characters. False for an empty or unknown name.
bool IsValidBarcodeChar(const QString& symbology, int currentLength, char16_t ch);

// Content typed or pasted for a 1D code without its control characters and line breaks.
QString WithoutControlChars(const QString& text);

// Builds the bars and the human-readable line of a 1D symbology.
// moduleWidth and barHeight in dots; textAlignment 0 left, 1 centre, 2 right, 3 spread;
// wideRatio for the wide/narrow symbologies; font may be null (Arial, regular, step 9).
// Returns false, leaving path and size untouched, for an unknown name, a text the encoder
// refuses, or settings outside the limits of BarcodeDrawing.h.
bool BuildBarcodePath(QPainterPath& path, QSize& size, const QString& symbology,
                      const QString& text, int moduleWidth, int barHeight, int textAlignment,
                      bool showText, bool textAbove, float wideRatio, const LogFontW* font);

// Module widths the drawing of `symbology` with its human-readable line sets digits in beside
// the bars, left and right: 7 left for EAN 13, 7 on each side for UPC A and UPC E. None for
// any other name.
QMargins BarcodeSideDigitModules(const QString& symbology);

// The bitmap RenderPathToBitmap makes of BuildBarcodePath's drawing, drawn straight into the
// image (much faster where only a bitmap is needed). A null image where BuildBarcodePath
// returns false or RenderPathToBitmap returns a null image.
QImage RenderBarcodeBitmap(const QString& symbology, const QString& text, int moduleWidth,
                           int barHeight, int textAlignment, bool showText, bool textAbove,
                           float wideRatio, const LogFontW* font, uint32_t fillArgb,
                           uint32_t backgroundArgb);

// Builds the module drawing of "QR Code", "PDF 417" or "Data Matrix". Module sizes in dots
// (below 1 counts as 1). The QR arguments go unchanged to the QR encoder: error level 0-3,
// version 0 (smallest) or 1-40, auto-extent, mask -1 (automatic) or 0-7.
// Returns false, leaving path and size untouched, on an unknown name, an encoder failure or
// settings outside the limits.
bool BuildBarcode2DPath(QPainterPath& path, QSize& size, const QString& symbology,
                        const QString& text, int moduleWidth, int moduleHeight, int qrErrorLevel,
                        int qrVersion, bool qrAutoExtent, int qrMask);
// The size of the symbol BuildBarcode2DPath would draw, in dots; a QR Code's without drawing
// it. False as BuildBarcode2DPath fails.
bool Barcode2DSize(QSize& size, const QString& symbology, const QString& text, int moduleWidth,
                   int moduleHeight, int qrErrorLevel, int qrVersion, bool qrAutoExtent);

// A Format_ARGB32 image of `size` cleared with `backgroundArgb`, the path filled with
// `fillArgb` without antialiasing. A null image when a side is 0 or less, above the drawing
// limit, or the memory cannot be had. `reserved` is ignored.
QImage RenderPathToBitmap(const QPainterPath& path, const QSize& size, int reserved,
                          uint32_t fillArgb, uint32_t backgroundArgb);

} // namespace vantrix
