#pragma once

#include "model/BasicTypes.h"
#include "print/BaseEncoder.h"
#include "print/GraphicClip.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrix {

// PPLB in printer dots from the label's top-left corner. Straight lines, plain boxes, most
// 1D barcodes and QR codes are native commands; everything else is a PCX graphic downloaded
// into printer memory and printed by name.
class PPLBEncoder : public BaseEncoder {
public:
    explicit PPLBEncoder(int copies) : BaseEncoder(copies) {}

    void BeginLabel(const KPaper& paper) override;
    void BeginRecord(int64_t column, int64_t row) override;
    void EndLabel() override;
    void EncodeLine(KLine* element) override;
    void EncodeBox(KBox* element) override;
    void EncodeEllipse(KEllipse* element) override;
    void EncodeText(KLabel* element) override;
    void EncodeImage(KImage* element) override;
    void EncodeTable(KTable* element) override;
    void EncodeBarcode(KBarcode* element) override;
    void EncodeBarcode2D(KBarcode2D* element) override;
    void EncodeDiamond(KDiamond* element) override;
    void EncodePath(KPath* element) override;
    void EncodeWordArt(KWordArt* element) override;
    void GetOutput(std::vector<char>& out) override;

    void AppendSetupScript();
    // Downloads the PCX under the next "IMG%d" name and prints it at (x, y); only its part
    // inside the current label goes, and nothing when none of it is inside.
    void PutImage(int64_t x, int64_t y, const std::vector<char>& pcx);
    void EncodeHorizontalLine(int64_t x, int64_t y, int64_t length, int thickness, int dashStyle);
    void EncodeVerticalLine(int64_t x, int64_t y, int64_t length, int thickness, int dashStyle);
    void AppendBox(int64_t left, int64_t top, int thickness, int64_t right, int64_t bottom);
    // Data that cannot be quoted (a line break ends the command) writes nothing.
    void AppendBarcode(int64_t left, int64_t top, int64_t width, int64_t height, int rotation,
                       const char* type, int narrow, int barHeight, bool showText,
                       const QString& data);
    void AppendQrCode(int64_t x, int64_t y, int module, const QString& data);

    // The data as UTF-8 between double quotes, with '"' and '\' escaped by a backslash.
    // False when the data holds a control byte (below 0x20, or 0x7F), which no escape keeps
    // inside the command.
    static bool QuoteData(const QString& data, std::string& out);

private:
    // A horizontal or vertical line; one crossing the label's edge is cut there.
    void EncodeStraightLine(int64_t x, int64_t y, int64_t length, int thickness, int dashStyle,
                            bool horizontal);
    void PlaceGraphic(const KElement& element, const std::vector<char>& pcx, QPoint offset);
    // A filled bar ("LO"), cut to the label; nothing when no part is inside.
    void AppendFilledBar(Rect bar);
    // A code past the label's edge, as its bitmap cut to the label.
    void PlaceBitmap(const KElement& element, QImage bitmap, int rotation);

    int graphicCount = 0;
    std::vector<char> setup;
    std::vector<char> graphics;
    std::vector<char> body;
    // The current record's label on the page, in dots; everything printed stays inside it.
    LabelPlacement label_;
};

} // namespace vantrix
