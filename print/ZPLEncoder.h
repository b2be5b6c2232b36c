#pragma once

#include "model/BasicTypes.h"
#include "print/BaseEncoder.h"
#include "print/GraphicClip.h"

#include <QPoint>
#include <QStringView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantrix {

// ZPL II command stream of one page. Lines, plain boxes and ellipses, tables and most codes go
// as native fields; everything else as a downloaded graphic recalled right after its download.
class ZPLEncoder : public BaseEncoder {
public:
    explicit ZPLEncoder(int copies) : BaseEncoder(copies) {}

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

    void EncodeHorizontalLine(int x, int y, int length, int penWidth, int dashStyle);
    void EncodeVerticalLine(int x, int y, int length, int penWidth, int dashStyle);

    // The one name every download uses; each download is recalled at once.
    static constexpr std::string_view kGraphicName = "TEMP.GRF";

private:
    // A horizontal or vertical line; one crossing the label's edge is cut there.
    void EncodeStraightLine(int x, int y, int length, int penWidth, int dashStyle, bool horizontal);
    // Cuts the graphic downloaded from output_[start] to the label and appends its recall
    // field at (x, y) plus the offset; a graphic wholly outside the label is dropped.
    void RecallGraphic(size_t start, int x, int y, QPoint offset, bool withBy = true);
    // A box of solid sides (pen `p`, outer rectangle `outer`) cut to the label: unchanged
    // when inside, else each side as a filled bar of its part inside.
    void AppendCutBox(const Rect& outer, int p);
    // A filled rectangle, cut to the label; nothing when no part is inside.
    void AppendFilledBar(Rect bar);
    // Appends "^FD", the data and "^FS\r\n"; data that could end the field early goes with
    // "^FH" and hexadecimal escapes.
    void AppendFieldData(std::string_view dataPrefix, const std::string& data);

    std::string output_;
    // The current record's label on the page, in dots; every field stays inside it.
    LabelPlacement label_;
};

// True when `data` holds a byte that would end a field or start a command (a caret, a tilde
// or a control byte).
bool ZplNeedsFieldHex(std::string_view data);
// `data` with every caret, tilde, control byte and underscore written as "_" and two
// upper-case hexadecimal digits.
std::string ZplFieldHexEscape(std::string_view data);

// The "^B9" data of a UPC-E content: the manufacturer's and product code of the UPC-A it stands
// for, whose zeros the printer suppresses again by its own rules. Empty when the content is no
// UPC-E of number system 0 in seven digits, or when those rules give back another code: such a
// code goes as its bitmap.
std::string ZplUpceFieldData(QStringView content);

} // namespace vantrix
