#pragma once

// One page of untrusted JSON print data through the print context over a label with every
// element kind bound to data, shared by the fuzz target and the corpus regression test.

#include "print/BaseEncoder.h"
#include "print/ZLFParser.h"
#include "tests/print/ZlfTestBuilder.h"

#include <string>

namespace fuzzharness {

// Touches what a real encoder reads.
class TouchEncoder : public vantrix::BaseEncoder {
public:
    using BaseEncoder::BaseEncoder;
    void BeginLabel(const vantrix::KPaper&) override {}
    void EndLabel() override {}
    void EncodeLine(vantrix::KLine* e) override { Touch(*e); }
    void EncodeBox(vantrix::KBox* e) override { Touch(*e); }
    void EncodeEllipse(vantrix::KEllipse* e) override { Touch(*e); }
    void EncodeText(vantrix::KLabel* e) override { Touch(*e, e->text.size()); }
    void EncodeImage(vantrix::KImage* e) override { Touch(*e, e->pictureToPrint.size()); }
    void EncodeTable(vantrix::KTable* e) override { Touch(*e); }
    void EncodeBarcode(vantrix::KBarcode* e) override { Touch(*e, e->content.size()); }
    void EncodeBarcode2D(vantrix::KBarcode2D* e) override { Touch(*e, e->content.size()); }
    void EncodeDiamond(vantrix::KDiamond* e) override { Touch(*e); }
    void EncodePath(vantrix::KPath* e) override { Touch(*e); }
    void EncodeWordArt(vantrix::KWordArt* e) override { Touch(*e); }
    void GetOutput(std::vector<char>& out) override { out.assign(1, static_cast<char>(sum_)); }

private:
    void Touch(const vantrix::KElement& e, qsizetype extra = 0) {
        vantrix::Rect r;
        e.GetBounds(r);
        sum_ += static_cast<uint64_t>(r.left) + static_cast<uint64_t>(extra);
    }
    uint64_t sum_ = 0;
};

inline std::unique_ptr<vantrix::BaseEncoder> MakeTouchEncoder(const QString&, int copies) {
    return std::make_unique<TouchEncoder>(copies);
}

inline QByteArray BoundLabel(int columns) {
    zlftest::Builder b;
    b.paper.columns = columns;
    b.paper.rows = columns;
    zlftest::Text text;
    text.dataKey = u"t"_qs;
    text.text = u"designed"_qs;
    zlftest::Text format = text;
    format.formatString = true;
    format.text = u"{0}-{\"b\"}-{ \"中\" }"_qs;
    zlftest::Barcode code;
    code.dataKey = u"b"_qs;
    code.symbology = u"EAN 13"_qs;
    code.text = u"123"_qs;
    zlftest::Code2D qr;
    qr.dataKey = u"q"_qs;
    qr.formatString = true;
    qr.text = u"{0}{\"t\"}"_qs;
    zlftest::Image image;
    image.dataKey = u"p"_qs;
    image.picture = "designed";
    b.Add(text).Add(format).Add(code).Add(qr).Add(image).Add(zlftest::Line{});
    return b.Build();
}

inline void EncodePrintDataOnce(const uint8_t* data, size_t size) {
    static vantrix::ZLFParser single, multi;
    static const bool loaded = [] {
        const QByteArray one = BoundLabel(1), two = BoundLabel(2);
        return single.Parse(one.constData(), static_cast<int>(one.size())) == 0 &&
               multi.Parse(two.constData(), static_cast<int>(two.size())) == 0;
    }();
    if (!loaded)
        __builtin_trap();
    const vantrix::EncoderFactory previous =
        vantrix::ZLFParser::SetEncoderFactory(&MakeTouchEncoder);
    const std::string json(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    std::vector<char> out;
    for (vantrix::ZLFParser* parser : {&single, &multi})
        for (bool defaults : {false, true})
            parser->EncodePrintJob(defaults, 1, json.c_str(), out, defaults);
    vantrix::ZLFParser::SetEncoderFactory(previous);
}

} // namespace fuzzharness
