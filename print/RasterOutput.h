#pragma once

#include "barcode/LogFont.h"
#include "print/RasterImage.h"
#include "print/RasterRenderers.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace vantrix {

// Two upper-case hexadecimal digits per byte, high nibble first.
void HexEncodeBytes(std::string_view data, std::string& out);
// ZPL compressed-ASCII repeat count: "G".."Y" = 1..19, "g".."z" = 20..400, adding up;
// nothing for a count of 1.
void AppendZplRepeatCount(std::string& out, int count);
// Each run of equal digits as its repeat count and the digit.
void CompressZplHex(std::string_view hex, std::string& out);

// Appends "~DGR:<name>,<total bytes>,<bytes per row>," and the compressed hexadecimal rows
// of a Format_Mono bitmap (bit 1 prints). Rows are the bitmap's stride wide; the padding
// bits beyond the width are written 0 so they never print. Consumes the bitmap.
bool AppendZplGraphic(RasterBitmap bitmap, std::string_view name, std::string& out);

// Appends a PCX image (version 5, one plane of one bit, run-length encoded, no palette
// after the data) of a Format_Mono bitmap (bit 0 prints). The padding bits beyond the width
// are written 1 so they never print. Consumes the bitmap.
bool AppendPcxImage(RasterBitmap bitmap, std::vector<char>& out);

// The wrappers the encoders call: render, turn by `rotation` degrees (only when it is not 0;
// `offset`, preset by the caller, then receives the rotation offset), reduce to one bit and
// append. A text's `offset` then has the text bitmap's own top-left added, turned with it. False,
// with nothing appended, when any step fails. The PCX family reports the size of the final one-bit
// bitmap in `finalSize` (may be null).
bool TextToZplGraphic(const QString& text, const LogFontW& font, int width, int height, int hAlign,
                      int vAlign, bool autoSize, bool singleLine, bool inverse, bool areaInverse,
                      int rotation, std::string_view name, std::string& out, QPoint* offset,
                      const TextDesignBox& design = {});
bool WordArtToZplGraphic(const QString& text, const LogFontW& font, int width, int height,
                         int warpStyle, int angleStep, int outlineWidth, bool outline, int rotation,
                         std::string_view name, std::string& out, QPoint* offset);
bool PolylineToZplGraphic(int width, int height, int penWidth, int fill, int dashStyle,
                          const std::vector<QPoint>& points, int rotation, std::string_view name,
                          std::string& out, QPoint* offset);
bool PathToZplGraphic(int width, int height, const std::vector<PathPoint>& points, int rotation,
                      std::string_view name, std::string& out, QPoint* offset);
bool EllipseToZplGraphic(int width, int height, int penWidth, int dashStyle, int fill, int rotation,
                         std::string_view name, std::string& out, QPoint* offset);
bool RoundRectToZplGraphic(int width, int height, int radius, int penWidth, int dashStyle, int fill,
                           int rotation, std::string_view name, std::string& out, QPoint* offset);
bool ImageBytesToZplGraphic(const void* data, int64_t size, int width, int height, int rotation,
                            std::string_view name, std::string& out, QPoint* offset);
bool BitmapToZplGraphic(RasterBitmap bitmap, int rotation, std::string_view name, std::string& out,
                        QPoint* offset);

bool TextToPcx(const QString& text, const LogFontW& font, int width, int height, int hAlign,
               int vAlign, bool autoSize, bool singleLine, bool inverse, bool areaInverse,
               int rotation, std::vector<char>& out, QPoint* offset, QSize* finalSize,
               const TextDesignBox& design = {});
bool WordArtToPcx(const QString& text, const LogFontW& font, int width, int height, int warpStyle,
                  int angleStep, int outlineWidth, bool outline, int rotation,
                  std::vector<char>& out, QPoint* offset, QSize* finalSize);
bool PolylineToPcx(int width, int height, int penWidth, int fill, int dashStyle,
                   const std::vector<QPoint>& points, int rotation, std::vector<char>& out,
                   QPoint* offset, QSize* finalSize);
bool PathToPcx(int width, int height, const std::vector<PathPoint>& points, int rotation,
               std::vector<char>& out, QPoint* offset, QSize* finalSize);
bool EllipseToPcx(int width, int height, int penWidth, int dashStyle, int fill, int rotation,
                  std::vector<char>& out, QPoint* offset, QSize* finalSize);
bool RoundRectToPcx(int width, int height, int radius, int penWidth, int dashStyle, int fill,
                    int rotation, std::vector<char>& out, QPoint* offset, QSize* finalSize);
bool ImageBytesToPcx(const void* data, int64_t size, int width, int height, int rotation,
                     std::vector<char>& out, QPoint* offset, QSize* finalSize);
bool BitmapToPcx(RasterBitmap bitmap, int rotation, std::vector<char>& out, QPoint* offset,
                 QSize* finalSize);

} // namespace vantrix
