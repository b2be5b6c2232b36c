// Pages of several labels on PPLA and PPLB printers: the set-up describes the whole page and
// every record prints in its own cell.

#include "print/PPLAEncoder.h"
#include "print/PPLBEncoder.h"
#include "print/ZLFParser.h"
#include "tests/print/PplTestUtil.h"
#include "tests/print/ZlfTestBuilder.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// A 2 x 2 page of 40 x 30 mm labels with gaps and margins, one bound Code 128 per label.
QByteArray TwoByTwoPage(const char* language) {
    zlftest::Builder b;
    b.paper.language = QString::fromLatin1(language);
    b.paper.width = 4000;
    b.paper.height = 3000;
    b.paper.columns = 2;
    b.paper.rows = 2;
    b.paper.columnGap = 200;
    b.paper.rowGap = 300;
    b.paper.left = b.paper.right = 100;
    b.paper.top = b.paper.bottom = 200;
    zlftest::Barcode code;
    code.x = 500;
    code.y = 500;
    code.h = 1000;
    code.barHeight = 800;
    code.module = 2;
    code.dataKey = "code";
    code.text = "DESIGN";
    b.Add(code);
    return b.Build();
}

constexpr const char* kFourRecords = R"([{"code":"R0"},{"code":"R1"},{"code":"R2"},{"code":"R3"}])";

std::string PrintPage(const char* language, const char* json) {
    const QByteArray label = TwoByTwoPage(language);
    ZLFParser parser;
    EXPECT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
    std::vector<char> out;
    EXPECT_EQ(parser.EncodePrintJob(false, 1, json, out, false), 0);
    return ppltest::ToString(out);
}

} // namespace

TEST(PplPages, PplaPlacesEveryRecordInItsCellOfThePage) {
    const std::string stream = PrintPage("PPLA", kFourRecords);
    // Page 2 x 400 + 20 + 2 x 10 by 2 x 300 + 30 + 2 x 20 tenths.
    EXPECT_NE(stream.find("\x02M0670\r\n\x02KW0840\r\n"), std::string::npos);
    std::vector<std::string> records;
    for (const std::string& line : ppltest::SplitCrLf(stream))
        if (line.size() > 15 && line[0] == '1' && (line[1] == 'e' || line[1] == 'E'))
            records.push_back(line.substr(7));
    // Bars 50..150 tenths from the cell's top: rows from the page's bottom edge, columns from
    // its left edge, cells 420 tenths apart across and 330 down.
    EXPECT_EQ(records,
              (std::vector<std::string>{"05000060R0", "05000480R1", "01700060R2", "01700480R3"}));
}

TEST(PplPages, PplbSetsUpTheWholePage) {
    const std::string stream = PrintPage("PPLB", kFourRecords);
    // 203 dpi: labels 320 x 240 dots, gaps 16 and 24, margins 8 and 16.
    EXPECT_NE(stream.find("\r\nq672\r\n"), std::string::npos);
    EXPECT_NE(stream.find("\r\nQ536,32\r\n"), std::string::npos);
    std::vector<std::string> places;
    for (const std::string& line : ppltest::SplitCrLf(stream))
        if (line.rfind("B", 0) == 0 && line.size() > 1 && std::isdigit(line[1]))
            places.push_back(line.substr(0, line.find(",0,")) + line.substr(line.size() - 4));
    EXPECT_EQ(places, (std::vector<std::string>{"B48,56\"R0\"", "B384,56\"R1\"", "B48,320\"R2\"",
                                                "B384,320\"R3\""}));
}

TEST(PplPages, OneObjectOnAPageOfSeveralGoesToTheFirstCell) {
    const std::string ppla = PrintPage("PPLA", R"({"code":"ONE"})");
    EXPECT_NE(ppla.find("\r\n1E0208005000060ONE\r\n"), std::string::npos) << ppla;
}
