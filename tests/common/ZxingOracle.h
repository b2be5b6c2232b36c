#pragma once

// Test-only wrapper around zxing-cpp's reader, used as an independent decoder.
#include <QImage>
#include <string>
#include <vector>

namespace testsupport {

struct Decoded {
    bool ok = false;
    std::string format; // zxing's name of the symbology, e.g. "Code128", "QRCode"
    std::string text;   // decoded content as UTF-8
    std::string bytes;  // decoded content as raw bytes
};

// Decodes the first barcode found in `image`; `quietZone` white pixels are added on all
// sides first. `formats` is a zxing format list such as "QRCode" or "Code128|EAN13";
// empty means any format.
Decoded DecodeImage(const QImage& image, const std::string& formats = {}, int quietZone = 20);

// Draws a module grid (grid[row][col], true = dark, row 0 at the top) with `scale` pixels
// per module and a quiet zone of `quietModules` modules.
QImage GridToImage(const std::vector<std::vector<bool>>& grid, int scale = 4, int quietModules = 4);

} // namespace testsupport
