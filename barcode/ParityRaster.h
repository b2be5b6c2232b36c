#pragma once

#include <QImage>
#include <QPainterPath>
#include <QSize>
#include <cstdint>
#include <utility>
#include <vector>

namespace vantrix {

// An ARGB32 bitmap built under the even-odd rule without antialiasing: every covering
// subpath toggles a pixel between the background and the ink colour. Whole-dot rectangles
// are toggled as runs; other subpaths are rasterized by QPainter into a mask first; masks
// made elsewhere (glyphs) are toggled as given. Each pixel row is written once for the
// rectangles, then the masks are applied.
class ParityRaster {
public:
    // A mask in image coordinates: `width` x `height` bytes from (x, y), non-zero covered.
    struct Mask {
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<uint8_t> bits;
    };

    ParityRaster(uint32_t fillArgb, uint32_t backgroundArgb);

    // Room for `rects` rectangles.
    void Reserve(size_t rects);
    // A rectangle [x0, x1) x [y0, y1) in dots; Finish clips it to the image.
    void AddRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1);
    // Every subpath of `path`: whole-dot rectangles as above, the rest rasterized in small
    // groups (Qt's time grows much faster than the number of subpaths in one fill).
    void AddPath(const QPainterPath& path);
    // Borrowed until Finish.
    void AddMask(const Mask& mask);

    // The image; null when a side is 0 or less, above the drawing limit, or the memory cannot
    // be had.
    QImage Finish(const QSize& size);

    // The coverage of each path (its own fill rule, not antialiased) in a mask around its
    // control points, all with one painter. False when memory fails.
    static bool RasterizeAll(const std::vector<std::pair<const QPainterPath*, Mask*>>& paths);

private:
    struct Rect {
        int64_t x0, y0, x1, y1;
    };

    uint32_t background_ = 0;
    uint32_t flip_ = 0;
    std::vector<Rect> rects_;
    std::vector<QPainterPath> groups_;
    int inGroup_ = 0;
    std::vector<const Mask*> masks_;
};

} // namespace vantrix
