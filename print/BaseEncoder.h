#pragma once

#include "print/KElement.h"

#include <cstdint>
#include <vector>

namespace vantrix {

// A printer-language encoder for one page. The print context calls BeginLabel, then one
// Encode... per printable element (already moved to its label's place on the page), then
// EndLabel and GetOutput. Elements are borrowed and not changed.
class TextGraphicCache;

class BaseEncoder {
public:
    explicit BaseEncoder(int copies) : copies(copies) {}
    virtual ~BaseEncoder() = default;
    BaseEncoder(const BaseEncoder&) = delete;
    BaseEncoder& operator=(const BaseEncoder&) = delete;

    // Empties the output and writes the page header.
    virtual void BeginLabel(const KPaper& paper) = 0;
    // Called before the elements of each record with the record's cell on the page (from the
    // top-left cell 0, 0). The elements come already moved there in dots; an encoder that
    // places them by another unit moves them itself.
    virtual void BeginRecord(int64_t /*column*/, int64_t /*row*/) {}
    // Writes the page trailer with the quantity.
    virtual void EndLabel() = 0;
    virtual void EncodeLine(KLine* element) = 0;
    virtual void EncodeBox(KBox* element) = 0;
    virtual void EncodeEllipse(KEllipse* element) = 0;
    virtual void EncodeText(KLabel* element) = 0;
    virtual void EncodeImage(KImage* element) = 0;
    virtual void EncodeTable(KTable* element) = 0;
    virtual void EncodeBarcode(KBarcode* element) = 0;
    virtual void EncodeBarcode2D(KBarcode2D* element) = 0;
    virtual void EncodeDiamond(KDiamond* element) = 0;
    virtual void EncodePath(KPath* element) = 0;
    virtual void EncodeWordArt(KWordArt* element) = 0;
    // Replaces out's contents with the page's bytes.
    virtual void GetOutput(std::vector<char>& out) = 0;

    int copies;
    // The job's text graphics, borrowed from the parser; null renders every text afresh.
    TextGraphicCache* textGraphics = nullptr;
};

} // namespace vantrix
