// A PPLB page through the label parser: bound JSON values reach the command stream quoted,
// and a value that would end its command writes nothing.

#include "print/PPLBEncoder.h"
#include "print/ZLFParser.h"
#include "tests/print/PplTestUtil.h"
#include "tests/print/ZlfTestBuilder.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

std::unique_ptr<BaseEncoder> PplbOnly(const QString& language, int copies) {
    if (language.compare(u"PPLB", Qt::CaseInsensitive) != 0)
        return nullptr;
    return std::make_unique<PPLBEncoder>(copies);
}

} // namespace

TEST(PplbPrintJob, BoundValuesStayInsideTheirFields) {
    const EncoderFactory previous = ZLFParser::SetEncoderFactory(&PplbOnly);
    zlftest::Builder b;
    b.paper.language = "pplb";
    b.paper.top = 100;
    b.paper.bottom = 100;
    zlftest::Barcode code;
    code.x = 500;
    code.y = 500;
    code.dataKey = "code";
    code.text = "DESIGN";
    b.Add(code);
    zlftest::Code2D qr;
    qr.x = 3000;
    qr.y = 500;
    qr.dataKey = "qr";
    qr.text = "designed";
    b.Add(qr);
    zlftest::Line line;
    line.x1 = 0;
    line.y1 = 2500;
    line.x2 = 5000;
    line.y2 = 2500;
    line.pen = 25;
    b.Add(line);
    const QByteArray label = b.Build();

    ZLFParser parser;
    ASSERT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
    struct Case {
        const char* json;
        std::vector<std::string> body;
    };
    // Elements are placed below the top margin of 8 dots.
    const Case cases[] = {
        {R"({"code":"AB\"\\C","qr":"x\"y"})",
         {"B40,48,0,1,2,0,80,B,,\"AB\\\"\\\\C\"", "b240,48,Q,m1,s4,eM,iA,\"x\\\"y\"",
          "LO0,208,400,2"}},
        {R"({"code":"A\"\r\nP999\r\nN","qr":"\"\nGK*"})", {"LO0,208,400,2"}},
    };
    for (const Case& c : cases) {
        std::vector<char> out;
        ASSERT_EQ(parser.EncodePrintJob(false, 3, c.json, out, false), 0) << c.json;
        const std::string stream = ppltest::ToString(out);
        EXPECT_NE(stream.find("\r\nq400\r\n"), std::string::npos);
        EXPECT_NE(stream.find("\r\nQ240,16\r\n"), std::string::npos);
        const size_t at = stream.find("N\r\nD8\r\nGK*\r\n");
        ASSERT_NE(at, std::string::npos);
        std::vector<std::string> body = ppltest::SplitCrLf(stream.substr(at + 12));
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body.back(), "P3");
        body.pop_back();
        EXPECT_EQ(body, c.body) << c.json;
    }
    ZLFParser::SetEncoderFactory(previous);
}
