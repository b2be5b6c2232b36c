// A PPLA page through the label parser: positions in tenths from the label's bottom edge,
// and a bound value with a control byte writes no record.

#include "print/PPLAEncoder.h"
#include "print/ZLFParser.h"
#include "tests/print/PplTestUtil.h"
#include "tests/print/ZlfTestBuilder.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

std::unique_ptr<BaseEncoder> PplaOnly(const QString& language, int copies) {
    if (language.compare(u"PPLA", Qt::CaseInsensitive) != 0)
        return nullptr;
    return std::make_unique<PPLAEncoder>(copies);
}

} // namespace

TEST(PplaPrintJob, BoundValuesAndPositions) {
    const EncoderFactory previous = ZLFParser::SetEncoderFactory(&PplaOnly);
    zlftest::Builder b;
    b.paper.language = "PPLA";
    b.paper.width = 6000;
    b.paper.height = 4000;
    zlftest::Barcode code;
    code.x = 1000;
    code.y = 500;
    code.h = 1000;
    code.barHeight = 800;
    code.module = 3;
    code.dataKey = "code";
    code.text = "DESIGN";
    b.Add(code);
    zlftest::Code2D qr;
    qr.x = 3000;
    qr.y = 500;
    qr.h = 2000;
    qr.module = 5;
    qr.dataKey = "qr";
    qr.text = "designed";
    b.Add(qr);
    zlftest::Line line;
    line.x1 = 500;
    line.y1 = 1000;
    line.x2 = 2500;
    line.y2 = 1000;
    line.pen = 50;
    b.Add(line);
    const QByteArray label = b.Build();

    ZLFParser parser;
    ASSERT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
    struct Case {
        const char* json;
        std::vector<std::string> body;
    };
    // Barcode bounds (100, 50)-(400, 150): row 250; QR (300, 50)-(500, 250): row 150.
    const Case cases[] = {
        {R"({"code":"A\"B\\C","qr":"中文"})",
         {"1E0308002500100A\"B\\C", "1W1d5500501500300中文", "A2", "1X1100003000050l02000005",
          "A1"}},
        {R"({"code":"12\r\u0002L\r\nQ0999","qr":"x\u0001"})",
         {"A2", "1X1100003000050l02000005", "A1"}},
    };
    for (const Case& c : cases) {
        std::vector<char> out;
        ASSERT_EQ(parser.EncodePrintJob(false, 2, c.json, out, false), 0) << c.json;
        const std::string stream = ppltest::ToString(out);
        EXPECT_EQ(stream.rfind("\x02m\r\n\x02KI70\r\n\x02V0\r\n\x02M0400\r\n\x02KW0600\r\n", 0),
                  0u);
        const std::string middle = "H08\r\nD11\r\n";
        const size_t at = stream.find(middle);
        ASSERT_NE(at, std::string::npos);
        std::vector<std::string> body = ppltest::SplitCrLf(stream.substr(at + middle.size()));
        ASSERT_GE(body.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(body.end() - 3, body.end()),
                  (std::vector<std::string>{"^01", "Q0002", "E"}));
        body.resize(body.size() - 3);
        EXPECT_EQ(body, c.body) << c.json;
    }
    ZLFParser::SetEncoderFactory(previous);
}
