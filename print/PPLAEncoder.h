#pragma once

#include "print/BaseEncoder.h"

#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace vantrix {

// PPLA in metric mode: positions and sizes in tenths of a millimetre, columns from the
// label's left edge and rows from its bottom edge; bar and module widths in dots. Lines and
// plain boxes are native records, barcodes and QR codes too unless they ask to be graphics;
// everything else is a PCX graphic downloaded in the set-up part and placed by name.
class PPLAEncoder : public BaseEncoder {
public:
    explicit PPLAEncoder(int copies) : BaseEncoder(copies) {}

    // On a paper of several labels the page is set up as a whole (its width and height with
    // gaps and margins) and every record goes to its cell; one label stays as it is.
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

    void AppendPrinterSetup(int width, int height);
    void AppendDeleteGraphics();
    // Downloads the PCX under the next "IMG%d" name and places it; only its part inside the
    // label goes, and nothing when none of it is inside. `pixelsPerTenth` is 1 for graphics
    // drawn in tenths.
    void PutImage(int64_t column, int64_t row, const std::vector<char>& pcx,
                  double pixelsPerTenth = 1.0);
    void EncodeHorizontalLine(int64_t column, int64_t row, int64_t length, int thickness,
                              int dashStyle);
    void EncodeVerticalLine(int64_t column, int64_t row, int64_t length, int thickness,
                            int dashStyle);
    void AppendBox(int64_t column, int64_t row, int width, int height, int thickness);
    // Data holding a control byte would end the record early: such a record is not written.
    void AppendBarcodeRecord(int64_t column, int64_t row, int rotation, char identifier, int narrow,
                             int height, const QString& data);
    void AppendQrRecord(int64_t column, int64_t row, int rotation, int module, const QString& data);
    void AppendQuantity(int n);

    // True when the UTF-8 data can stand in a PPLA record (no byte below 0x20).
    static bool IsRecordSafe(const QString& data);

private:
    // Places a PCX made for an element at (left, top) in tenths, turned by the offset.
    void PlaceGraphic(int64_t left, int64_t top, const std::vector<char>& pcx, int offsetX,
                      int offsetY, int graphicHeight, double pixelsPerTenth = 1.0);
    // True when the rectangle (columns from the left, rows from the bottom, tenths) lies in
    // the label.
    bool InsideLabel(int64_t column, int64_t row, int64_t width, int64_t height) const;
    // A filled bar as a line record, cut to the label; nothing when no part is inside.
    void AppendFilledBar(int64_t column, int64_t row, int64_t width, int64_t height);
    // A bitmap in dots (a code, a turned table) from (left, top) in tenths, turned by
    // `rotation` about that corner and cut to the label.
    void PlaceCodeBitmap(int64_t left, int64_t top, QImage bitmap, int rotation);

    // Where a native code record of a box (tenths, as loaded) turned by `rotation` goes; true
    // when what it covers lies in the label.
    bool PlaceRecord(const Rect& box, int rotation, int64_t& column, int64_t& row) const;
    // A horizontal or vertical line; one crossing the label's edge is cut there.
    void EncodeStraightLine(int64_t column, int64_t row, int64_t length, int thickness,
                            int dashStyle, bool horizontal);
    // Converts dots of a graphic rendered at the printer's resolution to tenths.
    int64_t TenthsFromDots(int64_t dots) const;
    int64_t Column(int64_t column) const { return column + cellLeft; }
    int64_t Row(int64_t row) const { return row - cellTop; }

    int graphicCount = 0;
    int labelWidth = 0;  // tenths: the page's on a paper of several labels
    int labelHeight = 0; // tenths: the page's on a paper of several labels
    int dpi = 0;
    int oneLabelWidth = 0, oneLabelHeight = 0; // tenths
    bool severalLabels = false;
    int64_t cellLeft = 0, cellTop = 0; // tenths: the current record's cell on the page
    int64_t cellStepX = 0, cellStepY = 0, pageLeft = 0, pageTop = 0;
    std::vector<char> setup;
    std::vector<char> settings;
    std::vector<char> body;
};

} // namespace vantrix
