#pragma once

#include "barcode/LogFont.h"

#include <QImage>
#include <QMargins>
#include <QPainterPath>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

namespace vantrix {

// Limits on the settings that reach the drawing from label files. Anything outside them is
// refused (false, path and size untouched) instead of overflowing or asking for a giant
// bitmap.
constexpr int kMaxModuleWidth = 100;     // dots, 1D module width and 2D module sizes
constexpr int kMaxBarcodeExtent = 10000; // dots, width and height of any drawing

// 1D drawing families. Patterns are '1'/'0' strings: module notation (one character a
// module, '1' dark) or element notation (bar, space, ... with '1' wide). a = module width,
// b = bar height, both in dots. All reset the path first and return true, unless a setting
// is outside the limits above.
bool BuildModuleBars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                     int a, int b, int textAlignment, bool showText, bool textAbove,
                     const LogFontW* font);
bool BuildWideNarrowBars(QPainterPath& path, QSize& size, const QString& text,
                         const QString& pattern, int a, int b, int textAlignment, bool showText,
                         bool textAbove, const LogFontW* font, float wideRatio);
bool BuildEAN8Bars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font);
bool BuildEAN13Bars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                    int a, int b, bool showText, const LogFontW* font);
bool BuildUPCABars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font);
bool BuildUPCEBars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font);
bool BuildPostNetBars(QPainterPath& path, QSize& size, const QString& pattern, int a);

// The families above by name; wideRatio is used by WideNarrow only, text and font not by
// PostNet.
enum class BarFamily { Module, WideNarrow, EAN8, EAN13, UPCA, UPCE, PostNet };
bool BuildBars(QPainterPath& path, QSize& size, BarFamily family, const QString& text,
               const QString& pattern, int a, int b, int textAlignment, bool showText,
               bool textAbove, const LogFontW* font, float wideRatio);
// Module widths an EAN or UPC drawing with text sets its digits in beside the bars, left
// and right (the bars start after the left one); none for the other families.
QMargins SideDigitModules(BarFamily family);
// The bitmap RenderPathToBitmap (BarcodeFrontEnd.h) makes of BuildBars' path, drawn straight:
// bars as pixel runs, glyphs from a per-thread cache of their coverage. A null image when
// BuildBars would return false or the bitmap would be null.
QImage RenderBarsToBitmap(BarFamily family, const QString& text, const QString& pattern, int a,
                          int b, int textAlignment, bool showText, bool textAbove,
                          const LogFontW* font, float wideRatio, uint32_t fillArgb,
                          uint32_t backgroundArgb);

// 2D symbols: encode the text (as UTF-8) and draw the module matrix. Module width a and
// height b below 1 count as 1. False when the encoder fails or a limit is exceeded.
bool BuildQRCodeModules(QPainterPath& path, QSize& size, const QString& text, int a, int b,
                        int level, int version, bool autoExtent, int mask);
// The size BuildQRCodeModules would give, from the version alone.
bool QRCodeSize(QSize& size, const QString& text, int a, int b, int level, int version,
                bool autoExtent);
bool BuildPDF417Modules(QPainterPath& path, QSize& size, const QString& text, int a, int b);
bool BuildDataMatrixModules(QPainterPath& path, QSize& size, const QString& text, int a, int b);

// Matrix drawing shared by the 2D routines, usable with any grid.
// QR: modules[x][y] (column x from the left, row y from the top), m modules a side.
bool DrawQrMatrix(QPainterPath& path, QSize& size,
                  const std::vector<std::vector<unsigned char>>& modules, int m, int a, int b);
// PDF417 bitmap: rows of (columns + 7) / 8 bytes, most significant bit first, a 0 bit dark
// (inverted bitmap).
bool DrawPdf417Bitmap(QPainterPath& path, QSize& size, const unsigned char* bitmap, int columns,
                      int rows, int a, int b);
// Data Matrix grid: width x height bytes, row 0 the bottom row of the symbol, non-zero dark.
bool DrawDataMatrixGrid(QPainterPath& path, QSize& size, const unsigned char* grid, int width,
                        int height, int a, int b);

// Font height F = a x size step (7-20, else 9; 9 without a descriptor).
int BarcodeFontHeight(int a, const LogFontW* font);

} // namespace vantrix
