#pragma once

// Cutting a finished one-bit graphic down to the part that falls inside a label, so that an
// element partly beyond the label's edge prints as the page render draws it: the part inside,
// at its place, with no placement before the label's first dot.

#include "model/BasicTypes.h"

#include <QPoint>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrix {

class KBarcode2D;
class KPaper;

// What became of a graphic placed at `origin` after cutting it to an area.
enum class ClipResult {
    Unchanged, // wholly inside: nothing was touched
    Clipped,   // the graphic now holds only its part inside; `origin` moved with it
    Outside,   // nothing of it is inside: the graphic was removed
    Failed,    // the graphic could not be read back; left as it was
};

// The ZPL download "~DGR:..." that starts at out[start] and runs to the end of `out`.
ClipResult ClipZplGraphic(std::string& out, size_t start, QPoint& origin, const Rect& area);

// A PCX image (one plane of one bit); when it is clipped, `cut` receives the part inside.
// `pixelsPerUnit` pixels of the image make one unit of `origin` and `area` (1 when both count
// the same dots).
ClipResult ClipPcxImage(const std::vector<char>& pcx, QPoint& origin, const Rect& area,
                        std::vector<char>& cut, double pixelsPerUnit = 1.0);

// Where the label being encoded sits on the page: the first label's area, stepped by the
// sheet's columns and rows. An empty area (a paper without a size) has no edge to keep to.
class LabelPlacement {
public:
    void SetPaper(const KPaper& paper);
    void BeginRecord(int64_t column, int64_t row);
    const Rect& Area() const { return area_; }
    bool Inside(const Rect& r) const;
    // Whether a printer's own symbol for `code` stays inside: its designed box does, or, for a
    // code whose size is not fixed, the symbol at its own size from the box's corner.
    bool HoldsSymbol(const KBarcode2D& code) const;
    // `r` cut to the area (as it is without an area).
    Rect Cut(Rect r) const;
    // The band a straight line from (x, y) along `length` covers with a pen of `pen` dots. A
    // printer's own line runs from the line to one side (down or right); while that stays inside
    // it is the band and the result is true. Otherwise it is cut at the label's edge; a pen
    // crossing the edge is the page render's, centred on the line, so that a line lying on the
    // edge keeps its half inside.
    bool LineBand(int64_t x, int64_t y, int64_t length, int pen, bool horizontal, Rect& band) const;

private:
    Rect first_, area_;
    int64_t stepX_ = 0, stepY_ = 0;
};

} // namespace vantrix
