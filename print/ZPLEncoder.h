#pragma once

#include "print/BaseEncoder.h"

#include <QPoint>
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
    // Appends the recall field of the graphic just downloaded, at (x, y) plus the offset.
    void RecallGraphic(int x, int y, QPoint offset);
    // Appends "^FD", the data and "^FS\r\n"; data that could end the field early goes with
    // "^FH" and hexadecimal escapes.
    void AppendFieldData(std::string_view dataPrefix, const std::string& data);

    std::string output_;
};

// True when `data` holds a byte that would end a field or start a command (a caret, a tilde
// or a control byte).
bool ZplNeedsFieldHex(std::string_view data);
// `data` with every caret, tilde, control byte and underscore written as "_" and two
// upper-case hexadecimal digits.
std::string ZplFieldHexEscape(std::string_view data);

} // namespace vantrix
