#include "print/ZPLEncoder.h"
#include "tests/common/LargePictures.h"

#include "barcode/LinearCodes.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/PrinterDrawing.h"
#include "tests/print/test_zpl_reader.h"

#include <QBuffer>
#include <QPainter>
#include <QTransform>
#include <functional>
#include <gtest/gtest.h>
#include <set>

using namespace vantrix;

namespace {

const std::string kHeader400x240 =
    "\xEF\xBB\xBF\x10"
    "CT~~CD,~CC^~CT~\r\n^XA~TA000~JSN^LT0^MNW^MTD^PON^PMN^LH0,0^JMA^PR2,2~SD15^JUS^LRN^CI0^XZ\r\n"
    "^XA\r\n^MMT\r\n^PW400\r\n^LL0240\r\n^LS0\r\n";
const std::string kTrailer = "^PQ1,0,1,Y^XZ\r\n";

const KPaper& Paper400x240() {
    static KPaper paper;
    paper.labelWidth = 400;
    paper.labelHeight = 240;
    return paper;
}

std::string Page(const std::function<void(ZPLEncoder&)>& body, int copies = 1,
                 const KPaper& paper = Paper400x240()) {
    ZPLEncoder encoder(copies);
    encoder.BeginLabel(paper);
    body(encoder);
    encoder.EndLabel();
    std::vector<char> bytes{'x'};
    encoder.GetOutput(bytes);
    return std::string(bytes.begin(), bytes.end());
}

// The element fields of a page of 400 x 240 dots, between the header and the trailer.
std::string Body(const std::function<void(ZPLEncoder&)>& body) {
    const std::string page = Page(body);
    EXPECT_EQ(page.substr(0, kHeader400x240.size()), kHeader400x240);
    EXPECT_EQ(page.substr(page.size() - kTrailer.size()), kTrailer);
    return page.substr(kHeader400x240.size(),
                       page.size() - kHeader400x240.size() - kTrailer.size());
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The element fields of a page of 2000 x 2000 dots, room for graphics turned about their
// element's corner.
std::string LargeBody(const std::function<void(ZPLEncoder&)>& body) {
    KPaper paper;
    paper.labelWidth = 2000;
    paper.labelHeight = 2000;
    const std::string page = Page(body, 1, paper);
    const size_t start = page.find("^LS0\r\n");
    EXPECT_NE(start, std::string::npos);
    EXPECT_EQ(page.substr(page.size() - kTrailer.size()), kTrailer);
    return page.substr(start + 6, page.size() - start - 6 - kTrailer.size());
}

// The one graphic of a body that holds exactly one download and its recall, and nothing else.
zpltest::Graphic OnlyGraphic(const std::string& body) {
    const auto graphics = zpltest::ReadGraphics(body);
    EXPECT_EQ(graphics.size(), 1u) << body.substr(0, 200);
    if (graphics.size() != 1)
        return {};
    EXPECT_TRUE(graphics[0].ok) << graphics[0].error;
    EXPECT_EQ(graphics[0].start, 0u);
    EXPECT_EQ(graphics[0].end, body.size());
    EXPECT_EQ(graphics[0].name, "TEMP.GRF");
    return graphics[0];
}

int DotCount(const zpltest::Graphic& g, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += g.Dot(x, y);
    return n;
}

std::unique_ptr<KLine> Line(int x1, int y1, int x2, int y2, int pen, int dash) {
    auto line = std::make_unique<KLine>();
    line->x1 = x1;
    line->y1 = y1;
    line->x2 = x2;
    line->y2 = y2;
    line->penWidth = pen;
    line->dashStyle = dash;
    return line;
}

std::unique_ptr<KBox> Box(int x, int y, int w, int h, int pen) {
    auto box = std::make_unique<KBox>();
    box->x = x;
    box->y = y;
    box->width = w;
    box->height = h;
    box->penWidth = pen;
    return box;
}

std::unique_ptr<KBarcode> Barcode(const QString& symbology, const QString& content) {
    auto b = std::make_unique<KBarcode>();
    b->symbology = symbology;
    b->content = content;
    b->designedContent = content;
    b->x = 30;
    b->y = 40;
    b->width = 300;
    b->height = 150;
    b->moduleWidth = 2;
    b->barHeight = 100;
    b->showText = true;
    b->wideRatio = 3.0f;
    b->textAlign = 1;
    b->textFont.lfHeight = 9;
    b->textFont.setFaceName(u"Arial");
    return b;
}

std::unique_ptr<KBarcode2D> Code2D(const QString& symbology, const QString& content) {
    auto c = std::make_unique<KBarcode2D>();
    c->symbology = symbology;
    c->content = content;
    c->designedContent = content;
    c->x = 5;
    c->y = 6;
    c->width = 200;
    c->height = 200;
    c->moduleWidth = 4;
    c->moduleHeight = 4;
    c->qrErrorLevel = 3;
    c->qrAutoExtent = true;
    return c;
}

} // namespace

TEST(ZplPage, HeaderAndTrailerOfOneLabel) {
    EXPECT_EQ(Page([](ZPLEncoder&) {}), kHeader400x240 + kTrailer);
}

TEST(ZplPage, QuantityLine) {
    const std::pair<int, std::string> cases[] = {{0, "^PQ1,0,1,Y^XZ\r\n"},
                                                 {1, "^PQ1,0,1,Y^XZ\r\n"},
                                                 {3, "^PQ3,0,1,Y^XZ\r\n"},
                                                 {-4, "^PQ1,0,1,Y^XZ\r\n"},
                                                 {2, "^PQ2,0,1,Y^XZ\r\n"}};
    for (const auto& [copies, trailer] : cases) {
        const std::string page = Page([](ZPLEncoder&) {}, copies);
        EXPECT_EQ(page, kHeader400x240 + trailer) << copies;
    }
}

TEST(ZplPage, PageWidthAndLength) {
    struct Case {
        int columns, rows, columnGap, rowGap, left, right, top, bottom, width, height;
        std::string expected;
    } cases[] = {
        {2, 1, 16, 0, 8, 8, 0, 0, 400, 240, "^PW832\r\n^LL0240\r\n"},
        {0, 0, 16, 30, 8, 8, 0, 0, 400, 240, "^PW416\r\n^LL0240\r\n"},
        {1, 3, 0, 10, 0, 0, 5, 5, 400, 240, "^PW400\r\n^LL0750\r\n"},
        {1, 1, 0, 0, 0, 0, 0, 0, 800, 12000, "^PW800\r\n^LL12000\r\n"},
        {1, 1, 0, 0, 0, 0, 0, 0, 40, 7, "^PW40\r\n^LL0007\r\n"},
    };
    for (const Case& c : cases) {
        KPaper paper;
        paper.columns = c.columns;
        paper.rows = c.rows;
        paper.columnGap = c.columnGap;
        paper.rowGap = c.rowGap;
        paper.leftMargin = c.left;
        paper.rightMargin = c.right;
        paper.topMargin = c.top;
        paper.bottomMargin = c.bottom;
        paper.labelWidth = c.width;
        paper.labelHeight = c.height;
        const std::string page = Page([](ZPLEncoder&) {}, 1, paper);
        EXPECT_NE(page.find("^MMT\r\n" + c.expected + "^LS0\r\n"), std::string::npos) << c.expected;
    }
}

TEST(ZplPage, BeginLabelStartsAFreshPage) {
    ZPLEncoder encoder(1);
    encoder.BeginLabel(Paper400x240());
    auto line = Line(0, 0, 50, 0, 2, 0);
    encoder.EncodeLine(line.get());
    encoder.BeginLabel(Paper400x240());
    encoder.EndLabel();
    std::vector<char> bytes;
    encoder.GetOutput(bytes);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), kHeader400x240 + kTrailer);
}

TEST(ZplLines, NativeLines) {
    struct Case {
        std::unique_ptr<KLine> line;
        std::string expected;
    } cases[] = {
        {Line(100, 50, 20, 50, 3, 0), "^FO20,50^GB80,0,3^FS\r\n"},
        {Line(20, 50, 100, 50, 3, 0), "^FO20,50^GB80,0,3^FS\r\n"},
        {Line(5, 90, 5, 10, 2, 0), "^FO5,10^GB0,80,2^FS\r\n"},
        {Line(7, 7, 7, 7, 2, 0), ""}, // both points equal: an empty box
        {Line(7, 7, 7, 7, 2, 1), ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeLine(c.line.get()); }), c.expected);
}

TEST(ZplLines, DashedLinesAreGraphicsHoldingThePenWidth) {
    auto horizontal = Line(100, 50, 20, 50, 3, 1);
    const std::string body = Body([&](ZPLEncoder& e) { e.EncodeLine(horizontal.get()); });
    EXPECT_TRUE(StartsWith(body, "~DGR:TEMP.GRF,00036,012,")) << body;
    const auto g = OnlyGraphic(body);
    EXPECT_TRUE(EndsWith(body, "^FO20,50^BY1,,10^XGR:TEMP.GRF,1,1^FS\r\n"));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.Height(), 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_GT(DotCount(g, 0, y, 80, y + 1), 20) << y;
    int emptyColumns = 0;
    for (int x = 0; x < 80; ++x)
        emptyColumns += DotCount(g, x, 0, x + 1, 3) == 0;
    EXPECT_GT(emptyColumns, 10); // the gaps of the dashes
    EXPECT_EQ(DotCount(g, 80, 0, 96, 3), 0);

    auto vertical = Line(5, 90, 5, 10, 3, 2);
    const std::string vbody = Body([&](ZPLEncoder& e) { e.EncodeLine(vertical.get()); });
    EXPECT_TRUE(StartsWith(vbody, "~DGR:TEMP.GRF,00320,004,")) << vbody.substr(0, 40);
    const auto vg = OnlyGraphic(vbody);
    EXPECT_EQ(vg.x, 5);
    EXPECT_EQ(vg.y, 10);
    EXPECT_TRUE(vg.recallHasBy);
}

TEST(ZplLines, SlantedLineIsAGraphicAtItsTopLeft) {
    auto line = Line(50, 80, 10, 20, 2, 0);
    const auto g = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeLine(line.get()); }));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.x, 10);
    EXPECT_EQ(g.y, 20);
    EXPECT_EQ(g.bytesPerRow, 8);
    EXPECT_EQ(g.Height(), 60);
    // From the bottom-right corner to the top-left one.
    EXPECT_GT(DotCount(g, 0, 0, 6, 6), 0);
    EXPECT_GT(DotCount(g, 34, 54, 40, 60), 0);
    EXPECT_EQ(DotCount(g, 30, 0, 40, 10), 0);
}

TEST(ZplShapes, PlainBoxesAndEllipsesAreNative) {
    auto box = Box(10, 10, 100, 50, 4);
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBox(box.get()); }), "^FO8,8^GB104,54,4,,0^FS\r\n");
    // Corner rounding degree 0..8: the radius against half the shorter side.
    const std::pair<int, std::string> radii[] = {{27, "^FO8,8^GB104,54,4,,8^FS\r\n"},
                                                 {14, "^FO8,8^GB104,54,4,,4^FS\r\n"},
                                                 {500, "^FO8,8^GB104,54,4,,8^FS\r\n"}};
    for (const auto& [radius, expected] : radii) {
        box->cornerRadius = radius;
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBox(box.get()); }), expected);
    }
    auto odd = Box(10, 10, 100, 50, 5);
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBox(odd.get()); }), "^FO8,8^GB105,55,5,,0^FS\r\n");

    KEllipse ellipse;
    ellipse.x = 10;
    ellipse.y = 10;
    ellipse.width = 100;
    ellipse.height = 50;
    ellipse.penWidth = 4;
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeEllipse(&ellipse); }),
              "^FO8,8^GE104,54,4,B^FS\r\n");
}

TEST(ZplShapes, FilledDashedOrRotatedShapesAreGraphics) {
    struct Case {
        const char* what;
        int fill, dash, rotation;
        int x, y, bytesPerRow, height;
    } cases[] = {
        {"filled", 0x00FF00, 0, 0, 60, 10, 16, 50},
        {"dashed", -1, 3, 0, 60, 10, 16, 50},
        {"rotated", -1, 0, 90, 60 - 50, 10, 8, 100},
    };
    for (const Case& c : cases) {
        auto box = Box(60, 10, 100, 50, 4);
        box->fillColor = c.fill;
        box->dashStyle = c.dash;
        box->rotation = c.rotation;
        const auto g = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeBox(box.get()); }));
        EXPECT_EQ(g.x, c.x) << c.what;
        EXPECT_EQ(g.y, c.y) << c.what;
        EXPECT_EQ(g.bytesPerRow, c.bytesPerRow) << c.what;
        EXPECT_EQ(g.Height(), c.height) << c.what;
        EXPECT_TRUE(g.recallHasBy);
        if (c.fill >= 0 && g.ok) {
            EXPECT_EQ(DotCount(g, 10, 10, 90, 40), 80 * 30) << "fill prints black";
        }

        KEllipse ellipse;
        ellipse.x = 60;
        ellipse.y = 10;
        ellipse.width = 100;
        ellipse.height = 50;
        ellipse.penWidth = 4;
        ellipse.fillColor = c.fill;
        ellipse.dashStyle = c.dash;
        ellipse.rotation = c.rotation;
        const auto ge = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeEllipse(&ellipse); }));
        EXPECT_EQ(ge.x, c.x) << c.what;
        EXPECT_EQ(ge.Height(), c.height) << c.what;
    }
    auto empty = Box(10, 10, 0, 50, 4);
    empty->fillColor = 0;
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBox(empty.get()); }), "");
}

TEST(ZplShapes, DiamondIsAlwaysAGraphic) {
    KDiamond diamond;
    diamond.x = 20;
    diamond.y = 30;
    diamond.width = 41;
    diamond.height = 21;
    diamond.penWidth = 1;
    const auto g = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeDiamond(&diamond); }));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.x, 20);
    EXPECT_EQ(g.y, 30);
    EXPECT_EQ(g.Height(), 21);
    EXPECT_EQ(DotCount(g, 0, 0, 8, 4), 0);    // outside the outline
    EXPECT_GT(DotCount(g, 17, 0, 24, 3), 0);  // top vertex
    EXPECT_EQ(DotCount(g, 10, 8, 30, 13), 0); // inside, no fill
}

TEST(ZplTables, CellEdgesAsLines) {
    KTable table;
    table.x = 10;
    table.y = 20;
    table.rows = 2;
    table.columns = 2;
    table.penWidth = 2;
    table.columnWidths = {100, 50};
    table.rowHeights = {30, 40};
    table.cells.resize(4);
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeTable(&table); }),
              "^FO10,20^GB150,0,2^FS\r\n^FO10,20^GB0,70,2^FS\r\n"
              "^FO10,50^GB102,0,2^FS\r\n^FO110,20^GB0,32,2^FS\r\n"
              "^FO110,50^GB52,0,2^FS\r\n^FO160,20^GB0,32,2^FS\r\n"
              "^FO10,90^GB102,0,2^FS\r\n^FO110,50^GB0,42,2^FS\r\n"
              "^FO110,90^GB52,0,2^FS\r\n^FO160,50^GB0,42,2^FS\r\n");

    // A merged first row: the first cell spans both columns, the second is hidden.
    table.cells[0].columnSpan = 2;
    table.cells[1].hidden = 1;
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeTable(&table); }),
              "^FO10,20^GB150,0,2^FS\r\n^FO10,20^GB0,70,2^FS\r\n"
              "^FO10,50^GB152,0,2^FS\r\n^FO160,20^GB0,32,2^FS\r\n"
              "^FO10,90^GB102,0,2^FS\r\n^FO110,50^GB0,42,2^FS\r\n"
              "^FO110,90^GB52,0,2^FS\r\n^FO160,50^GB0,42,2^FS\r\n");

    // Dashed: every edge is a graphic.
    table.dashStyle = 2;
    const auto graphics =
        zpltest::ReadGraphics(Body([&](ZPLEncoder& e) { e.EncodeTable(&table); }));
    ASSERT_EQ(graphics.size(), 8u);
    for (const auto& g : graphics)
        EXPECT_TRUE(g.ok) << g.error;
    EXPECT_EQ(graphics[0].x, 10);
    EXPECT_EQ(graphics[0].Height(), 2);
}

TEST(ZplBarcodes, NativeFieldPerSymbology) {
    struct Case {
        const char* symbology;
        const char* content;
        std::string expected;
    } cases[] = {
        {"Codabar", "A123B", "^FO30,40^BY2^BKN,N,100,Y,,A,A^FDA123B^FS\r\n"},
        {"Code 11", "123-45", "^FO30,40^BY2^B1N,N,100,Y,^FD123-45^FS\r\n"},
        {"Code 39", "ABC", "^FO30,40^BY2^B3N,N,100,Y,^FDABC^FS\r\n"},
        {"Code 39 Extended", "Abc", "^FO30,40^BY2^B3N,N,100,Y,^FDAbc^FS\r\n"},
        {"Code 93", "ABC", "^FO30,40^BY2^BAN,100,Y,,N^FDABC^FS\r\n"},
        {"Code 128", "Abc", "^FO30,40^BY2^BCN,100,Y,,N,N^FDAbc^FS\r\n"},
        {"Code 128 A", "ABC", "^FO30,40^BY2^BCN,100,Y,,N,N^FD>9ABC^FS\r\n"},
        {"Code 128 B", "Abc", "^FO30,40^BY2^BCN,100,Y,,N,N^FD>:Abc^FS\r\n"},
        {"Code 128 C", "1234", "^FO30,40^BY2^BCN,100,Y,,N,N^FD>;1234^FS\r\n"},
        // A ">" of the data is value 30 (">0"), never an invocation (subset switch, FNC1).
        {"Code 128", ">;>8", "^FO30,40^BY2^BCN,100,Y,,N,N^FD>0;>08^FS\r\n"},
        {"Code 128 B", "a>b", "^FO30,40^BY2^BCN,100,Y,,N,N^FD>:a>0b^FS\r\n"},
        {"Code 128 A", "^>", "^FO30,40^BY2^BCN,100,Y,,N,N^FH_^FD>9_5E>0^FS\r\n"},
        {"Code 39", "A>B", "^FO30,40^BY2^B3N,N,100,Y,^FDA>B^FS\r\n"},
        {"EAN 8", "1234567", "^FO30,40^BY2^B8N,100,Y,^FD1234567^FS\r\n"},
        // The bars of EAN 13 and UPC start 7 modules in: the printer sets the leading digit
        // left of "^FO", where the element has it.
        {"EAN 13", "690123456789", "^FO44,40^BY2^BEN,100,Y,^FD690123456789^FS\r\n"},
        {"Interleaved 2 of 5", "1234", "^FO30,40^BY2^B2N,100,Y,,N^FD1234^FS\r\n"},
        {"Standard 2 of 5", "1234", "^FO30,40^BY2^BJN,100,Y,^FD1234^FS\r\n"},
        {"Plessey", "1234", "^FO30,40^BY2^BPN,N,100,Y,^FD1234^FS\r\n"},
        {"UPC A", "01234567890", "^FO44,40^BY2^BUN,100,Y,,N^FD01234567890^FS\r\n"},
        // "^B9" takes the manufacturer's and product code of the UPC-A the code stands for.
        {"UPC E", "0123456", "^FO44,40^BY2^B9N,100,Y,,N^FD1234500006^FS\r\n"},
        {"UPC E", "0123453", "^FO44,40^BY2^B9N,100,Y,,N^FD1230000045^FS\r\n"},
        {"UPC E", "0123454", "^FO44,40^BY2^B9N,100,Y,,N^FD1234000005^FS\r\n"},
        {"UPC E", "0123450", "^FO44,40^BY2^B9N,100,Y,,N^FD1200000345^FS\r\n"},
        // No native field, and not sent as a graphic: nothing.
        {"Postnet", "12345", ""},
        {"Code 93 Extended", "Abc", ""},
        {"code 128", "Abc", ""}, // names are compared exactly
        {"", "Abc", ""},
    };
    for (const Case& c : cases) {
        auto b = Barcode(QString::fromUtf8(c.symbology), QString::fromUtf8(c.content));
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); }), c.expected)
            << c.symbology;
    }
    // "^B9" knows number system 0 only: a UPC-E of number system 1 goes as its bitmap.
    auto system1 = Barcode(QStringLiteral("UPC E"), QStringLiteral("1123456"));
    const std::string graphic = Body([&](ZPLEncoder& e) { e.EncodeBarcode(system1.get()); });
    EXPECT_EQ(graphic.find("^B9"), std::string::npos) << graphic;
    EXPECT_NE(graphic.find("^XG"), std::string::npos) << graphic;
}

// A printer suppresses the zeros of "^B9" data by the first of its rules that fits. Every UPC-E
// content of number system 0 goes as data that the printer turns back into that content, or,
// only when no data does, as its bitmap.
TEST(ZplBarcodes, EveryUpceOfNumberSystemZeroPrintsAsItsContent) {
    std::vector<std::string> wrong;
    QString content(7, u'0');
    for (int n = 0; n < 1000000; ++n) {
        for (int i = 6, rest = n; i >= 1; --i, rest /= 10)
            content[i] = QChar(u'0' + rest % 10);
        const std::string data = ZplUpceFieldData(content);
        QString printed;
        if (data.empty()) {
            // The printer's own reading of the UPC-A the content stands for.
            const std::u16string upca = LinearCodes::ExpandUPCEToUPCA(content.toStdU16String());
            printed = printertest::ZplUpceSymbol(QString::fromStdU16String(upca.substr(1, 10)));
            if (printed == content)
                wrong.push_back(content.toStdString() + " goes as a bitmap, yet ^B9 gives it");
        } else {
            printed = printertest::ZplUpceSymbol(QString::fromStdString(data));
            if (printed != content)
                wrong.push_back(content.toStdString() + " as ^FD" + data + " prints " +
                                printed.toStdString());
        }
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " contents, such as " << wrong.front();
}

// Only a seven-digit UPC-E of number system 0 goes to "^B9"; any other content goes as the
// bitmap the page render draws, which is none when the canvas draws no code.
TEST(ZplBarcodes, UpceTheFieldCannotCarryGoesAsItsBitmap) {
    struct Case {
        const char* content;
        bool drawn;
    } cases[] = {
        {"0002405", true},   // ^B9 would print 0002454
        {"1123456", true},   // number system 1
        {"01234565", false}, // with its check digit: the canvas draws no code
        {"012345", false},   {"0A23456", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        auto b = Barcode(QStringLiteral("UPC E"), QString::fromUtf8(c.content));
        EXPECT_EQ(ZplUpceFieldData(b->content), "");
        const std::string body = Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); });
        EXPECT_EQ(body.find("^B9"), std::string::npos) << body;
        EXPECT_EQ(body.find("^XG") != std::string::npos, c.drawn) << body.substr(0, 100);
        EXPECT_EQ(b->CreateBitmap().isNull(), !c.drawn);
    }
}

// Values holding the characters that mean something to ZPL or to the Code 128 field read back
// exactly, by the invocation table of the printer language rather than by our own writer.
TEST(ZplBarcodes, Code128FieldReadsBackByInvocationTable) {
    struct Case {
        const char* symbology;
        const char* content;
        char start;
    } cases[] = {
        {"Code 128", "A>B", 'B'},      {"Code 128", ">", 'B'},
        {"Code 128", ">>", 'B'},       {"Code 128", "a>0b", 'B'},
        {"Code 128", "x><y", 'B'},     {"Code 128", ">;>8>9>:", 'B'},
        {"Code 128", "^~_<\"\\", 'B'}, {"Code 128", "_5E_3E", 'B'},
        {"Code 128", "^>~", 'B'},      {"Code 128 B", "a>b^c~d_e<f\"g\\h", 'B'},
        {"Code 128 B", ">=>1", 'B'},   {"Code 128 A", "A>B^C_D<E\"F\\G", 'A'},
        {"Code 128 A", ">", 'A'},
    };
    for (const Case& c : cases) {
        auto b = Barcode(QString::fromUtf8(c.symbology), QString::fromUtf8(c.content));
        const std::string body = Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); });
        const zpltest::Code128Reading read = zpltest::ReadCode128Field(body);
        ASSERT_TRUE(read.ok) << c.symbology << " " << c.content << ": " << read.error << " in "
                             << body;
        EXPECT_EQ(read.text, c.content) << c.symbology << " " << body;
        EXPECT_EQ(read.start, c.start) << c.symbology << " " << body;
    }
}

// Data Matrix values read back through ^FH and the escapes of quality 200.
TEST(Zpl2D, DataMatrixFieldReadsBackByItsEscapes) {
    for (const char* value : {"a~b", "~", "~~", "~1~2~d065", "^_~<>\"\\", "plain"}) {
        auto dm = Code2D(QStringLiteral("Data Matrix"), QString::fromUtf8(value));
        const std::string body = Body([&](ZPLEncoder& e) { e.EncodeBarcode2D(dm.get()); });
        const zpltest::DataMatrixReading read = zpltest::ReadDataMatrixField(body);
        ASSERT_TRUE(read.ok) << value << ": " << read.error << " in " << body;
        EXPECT_EQ(read.text, value) << body;
    }
}

TEST(ZplBarcodes, OrientationAndFlags) {
    // "^FO" is the turned bars' top-left corner: the code at its own size, turned clockwise
    // about the element's point as the designer turns it, its human-readable line set beside
    // the bars by the printer. Each code is placed where its turn keeps it on the 400 x 240
    // label.
    struct Case {
        const char* symbology;
        int rotation;
        bool show, check;
        int x, y;
        std::string field; // after "^FOx,y"
    } cases[] = {
        {"Code 128 B", 90, true, false, 150, 40, "^BY2^BCR,100,Y,,N,N^FD>:ABC^FS\r\n"},
        {"Code 128", 180, false, true, 250, 150, "^BY2^BCI,100,N,,Y,N^FDABC^FS\r\n"},
        {"Code 39", 270, false, true, 30, 230, "^BY2^B3B,Y,100,N,^FDABC^FS\r\n"},
        {"Codabar", 0, true, true, 30, 40, "^BY2^BKN,Y,100,Y,,A,A^FDABC^FS\r\n"},
        {"Code 93", 90, false, true, 150, 40, "^BY2^BAR,100,N,,Y^FDABC^FS\r\n"},
    };
    for (const Case& c : cases) {
        auto b = Barcode(QString::fromUtf8(c.symbology), QStringLiteral("ABC"));
        b->rotation = c.rotation;
        b->showText = c.show;
        b->autoCheckDigit = c.check;
        b->x = c.x;
        b->y = c.y;
        const QSize size = c.rotation != 0 ? b->CreateBitmap().size() : QSize();
        ASSERT_TRUE(c.rotation == 0 || !size.isEmpty()) << c.symbology;
        const int bars = c.show ? b->barHeight : size.height();
        const QPoint corner = c.rotation == 90    ? QPoint(c.x - bars, c.y)
                              : c.rotation == 180 ? QPoint(c.x - size.width(), c.y - bars)
                              : c.rotation == 270 ? QPoint(c.x, c.y - size.width())
                                                  : QPoint(c.x, c.y);
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); }),
                  "^FO" + std::to_string(corner.x()) + "," + std::to_string(corner.y()) + c.field)
            << c.symbology;
    }
}

namespace {

// Turns an image by `degrees` about its centre on white, without smoothing.
QImage Turned(const QImage& image, double degrees) {
    const QImage turned =
        image.convertToFormat(QImage::Format_RGB32).transformed(QTransform().rotate(degrees));
    QImage flat(turned.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter p(&flat);
    p.drawImage(0, 0, turned);
    return flat;
}

} // namespace

TEST(ZplBarcodes, SymbologiesWrittenAsGraphicsReadBack) {
    struct Case {
        const char* symbology;
        const char* content;
        int rotation;
        bool asGraphic;
        const char* zxingFormat;
        double turnBack; // degrees that make the bars upright again for the reader
    } cases[] = {
        {"Code 128", "ABC-123", 45, false, "Code128", -45},
        {"Code 128", "ABC-123", 90, true, "Code128", 0},
        {"Code 93 Extended", "Abc-12", 0, true, "Code93", 0},
        {"EAN 13", "690123456789", 180, true, "EAN13", 0},
    };
    for (const Case& c : cases) {
        auto b = Barcode(QString::fromUtf8(c.symbology), QString::fromUtf8(c.content));
        b->x = b->y = 1000;
        b->moduleWidth = 3;
        b->rotation = c.rotation;
        b->printAsGraphic = c.asGraphic;
        const auto g = OnlyGraphic(LargeBody([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); }));
        ASSERT_TRUE(g.ok) << c.symbology;
        EXPECT_TRUE(g.recallHasBy);
        QImage image = g.ToImage();
        if (c.turnBack != 0)
            image = Turned(image, c.turnBack);
        const auto decoded = testsupport::DecodeImage(image, c.zxingFormat);
        EXPECT_TRUE(decoded.ok) << c.symbology << " at " << c.rotation;
        if (std::string(c.symbology) != "EAN 13") {
            EXPECT_EQ(decoded.text, c.content) << c.symbology;
        } else {
            EXPECT_EQ(decoded.text.substr(0, 12), c.content);
        }
    }
    // At 90 degrees the graphic turns about the element's top-left corner.
    auto turned = Barcode(QStringLiteral("Code 128"), QStringLiteral("ABC"));
    turned->printAsGraphic = true;
    turned->rotation = 90;
    turned->x = 200;
    const auto g = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeBarcode(turned.get()); }));
    EXPECT_EQ(g.x, 200 - turned->CreateBitmap().height());
    EXPECT_EQ(g.y, 40);

    // Postnet sent as a graphic prints; one that cannot be drawn writes nothing.
    auto postnet = Barcode(QStringLiteral("Postnet"), QStringLiteral("12345"));
    postnet->printAsGraphic = true;
    const auto pg = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeBarcode(postnet.get()); }));
    EXPECT_GT(DotCount(pg, 0, 0, pg.Width(), pg.Height()), 50);
    postnet->moduleWidth = 0;
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode(postnet.get()); }), "");
}

TEST(Zpl2D, NativeFields) {
    struct Case {
        const char* symbology;
        int level;
        std::string expected;
    } cases[] = {
        {"QR Code", 3, "^FO5,6^BQN,2,4,H^FDHA,hello^FS\r\n"},
        {"QR Code", 0, "^FO5,6^BQN,2,4,L^FDLA,hello^FS\r\n"},
        {"QR Code", 1, "^FO5,6^BQN,2,4,M^FDMA,hello^FS\r\n"},
        {"QR Code", 2, "^FO5,6^BQN,2,4,Q^FDQA,hello^FS\r\n"},
        {"Data Matrix", 0, "^FO5,6^BXN,4,200^FDhello^FS\r\n"},
        {"PDF 417", 0, "^FO5,6^BY4^B7N,6^FDhello^FS\r\n"},
        {"Aztec", 0, ""},
        {"qr code", 0, ""},
    };
    for (const Case& c : cases) {
        auto code = Code2D(QString::fromUtf8(c.symbology), QStringLiteral("hello"));
        code->qrErrorLevel = c.level;
        if (std::string(c.symbology) == "PDF 417")
            code->moduleHeight = 6;
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode2D(code.get()); }), c.expected)
            << c.symbology;
    }
}

TEST(Zpl2D, LongContentComesOutWhole) {
    QString content;
    for (int i = 0; i < 120; ++i)
        content += QStringLiteral("%1,").arg(i * 7919);
    const std::string utf8 = content.toStdString();
    ASSERT_GT(utf8.size(), 400u);
    for (const char* symbology : {"QR Code", "Data Matrix", "PDF 417"}) {
        auto code = Code2D(QString::fromUtf8(symbology), content);
        const std::string body = Body([&](ZPLEncoder& e) { e.EncodeBarcode2D(code.get()); });
        EXPECT_NE(body.find("^FD"), std::string::npos);
        EXPECT_EQ(body.substr(body.size() - utf8.size() - 5), utf8 + "^FS\r\n") << symbology;
    }
    auto b = Barcode(QStringLiteral("Code 128"), content);
    const std::string body = Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); });
    EXPECT_EQ(body, "^FO30,40^BY2^BCN,100,Y,,N,N^FD" + utf8 + "^FS\r\n");
}

TEST(Zpl2D, GraphicsReadBack) {
    struct Case {
        const char* symbology;
        int rotation;
        bool asGraphic;
        const char* zxingFormat;
    } cases[] = {
        {"QR Code", 0, true, "QRCode"},
        {"QR Code", 90, false, "QRCode"},
        {"Data Matrix", 180, false, "DataMatrix"},
        {"PDF 417", 0, true, "PDF417"},
    };
    const QString content = QStringLiteral("Lot 42/ÄÖ 标签");
    for (const Case& c : cases) {
        auto code = Code2D(QString::fromUtf8(c.symbology), content);
        code->x = code->y = 1000;
        code->rotation = c.rotation;
        code->printAsGraphic = c.asGraphic;
        code->moduleWidth = 3;
        code->moduleHeight = std::string(c.symbology) == "PDF 417" ? 9 : 3;
        const auto g =
            OnlyGraphic(LargeBody([&](ZPLEncoder& e) { e.EncodeBarcode2D(code.get()); }));
        ASSERT_TRUE(g.ok) << c.symbology;
        EXPECT_TRUE(g.recallHasBy);
        const auto decoded = testsupport::DecodeImage(g.ToImage(), c.zxingFormat);
        EXPECT_TRUE(decoded.ok) << c.symbology << " at " << c.rotation;
        EXPECT_EQ(QString::fromStdString(decoded.text), content) << c.symbology;
    }
}

TEST(ZplText, TextIsAGraphicRecalledWithoutBarWidth) {
    KLabel label;
    label.x = 15;
    label.y = 25;
    label.width = 200;
    label.height = 40;
    label.font.lfHeight = 30;
    label.font.lfWeight = FW_NORMAL;
    label.font.setFaceName(u"Arial");
    label.text = QStringLiteral("Hello");
    const std::string body = Body([&](ZPLEncoder& e) { e.EncodeText(&label); });
    const auto g = OnlyGraphic(body);
    ASSERT_TRUE(g.ok);
    EXPECT_FALSE(g.recallHasBy);
    EXPECT_TRUE(EndsWith(body, "^FO15,25^XGR:TEMP.GRF,1,1^FS\r\n"));
    EXPECT_EQ(g.Height(), 40);
    EXPECT_GT(DotCount(g, 0, 0, 200, 40), 100);

    label.rotation = 90;
    label.x = 60;
    const auto turned = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeText(&label); }));
    EXPECT_EQ(turned.x, 60 - 40);
    EXPECT_EQ(turned.Height(), 200);

    // Turned past the label's left edge: the part inside, from the first dot.
    label.x = 15;
    const auto cut = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeText(&label); }));
    EXPECT_EQ(cut.x, 0);
    EXPECT_EQ(cut.Height(), 200);
    int inked = 0;
    for (int y = 0; y < cut.Height(); ++y)
        for (int x = 0; x < cut.Width(); ++x) {
            const bool kept = x + 25 < turned.Width() && turned.Dot(x + 25, y);
            EXPECT_EQ(cut.Dot(x, y), kept) << x << "," << y;
            inked += kept;
        }
    EXPECT_GT(inked, 50);
}

TEST(ZplGraphics, ImagePathAndWordArt) {
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::black);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    KImage image;
    image.x = 12;
    image.y = 14;
    image.width = 40;
    image.height = 20;
    image.pictureToPrint = png;
    const auto gi = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeImage(&image); }));
    EXPECT_EQ(gi.x, 12);
    EXPECT_EQ(gi.y, 14);
    EXPECT_EQ(DotCount(gi, 0, 0, 40, 20), 40 * 20);
    // A picture too large for Qt's allocation limit: its black square, over the middle half.
    image.pictureToPrint = testsupport::SquarePng(8000);
    const auto large = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeImage(&image); }));
    EXPECT_EQ(DotCount(large, 11, 6, 29, 14), 18 * 8);
    EXPECT_EQ(DotCount(large, 0, 0, 40, 20), DotCount(large, 9, 4, 31, 16));
    image.pictureToPrint = QByteArray("not a picture");
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeImage(&image); }), "");
    image.pictureToPrint.clear();
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeImage(&image); }), "");

    KPath path;
    path.x = 3;
    path.y = 4;
    path.width = 30;
    path.height = 30;
    path.points = {{0, 0, 0}, {1, 10, 0}, {1, 10, 10}, {0x81, 0, 10}};
    const auto gp = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodePath(&path); }));
    EXPECT_EQ(gp.x, 3);
    EXPECT_GT(DotCount(gp, 2, 2, 28, 28), 26 * 26 - 10);

    KWordArt art;
    art.x = 50;
    art.y = 60;
    art.width = 150;
    art.height = 50;
    art.font.lfHeight = 40;
    art.font.lfWeight = FW_NORMAL;
    art.font.setFaceName(u"Arial");
    art.text = QStringLiteral("ART");
    const auto ga = OnlyGraphic(Body([&](ZPLEncoder& e) { e.EncodeWordArt(&art); }));
    EXPECT_EQ(ga.x, 50);
    EXPECT_EQ(ga.Height(), 50);
    EXPECT_GT(DotCount(ga, 0, 0, 150, 50), 200);
    art.text.clear();
    EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeWordArt(&art); }), "");
}

TEST(ZplFieldData, UnsafeDataIsWrittenWithFieldHex) {
    struct Case {
        std::string value;
        std::string field; // from "^F" of the data to the end
    } cases[] = {
        {"ABC", "^FDABC^FS\r\n"},
        {"A_B", "^FDA_B^FS\r\n"}, // nothing unsafe: byte for byte
        {"^XZ^XA", "^FH_^FD_5EXZ_5EXA^FS\r\n"},
        {"~JR", "^FH_^FD_7EJR^FS\r\n"},
        {"a_b~", "^FH_^FDa_5Fb_7E^FS\r\n"},
        {std::string("x\x01y\x7F\r\n", 6), "^FH_^FDx_01y_7F_0D_0A^FS\r\n"},
        {"\xC3\xA4^", "^FH_^FD\xC3\xA4_5E^FS\r\n"},
    };
    for (const Case& c : cases) {
        const QString value = QString::fromUtf8(c.value.data(), qsizetype(c.value.size()));
        auto b = Barcode(QStringLiteral("Code 128"), value);
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode(b.get()); }),
                  "^FO30,40^BY2^BCN,100,Y,,N,N" + c.field);
        auto prefixed = Barcode(QStringLiteral("Code 128 B"), value);
        std::string expected = c.field;
        expected.insert(expected.find("^FD") + 3, ">:");
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode(prefixed.get()); }),
                  "^FO30,40^BY2^BCN,100,Y,,N,N" + expected);
        // Data Matrix: a "~" is also an escape of the symbol's own, written "~d126".
        auto dm = Code2D(QStringLiteral("Data Matrix"), value);
        std::string dmField = c.field;
        for (size_t at = dmField.find("_7E"); at != std::string::npos;
             at = dmField.find("_7E", at + 3))
            dmField.insert(at + 3, "d126");
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode2D(dm.get()); }),
                  "^FO5,6^BXN,4,200" + dmField);
        auto qr = Code2D(QStringLiteral("QR Code"), value);
        expected = c.field;
        expected.insert(expected.find("^FD") + 3, "HA,");
        EXPECT_EQ(Body([&](ZPLEncoder& e) { e.EncodeBarcode2D(qr.get()); }),
                  "^FO5,6^BQN,2,4,H" + expected);
    }
}

TEST(ZplFieldData, InjectedCommandsStayInsideTheField) {
    const std::string attack = "1^FS^XZ^XA^JUF~JR^XZ~JA";
    auto b = Barcode(QStringLiteral("Code 128"), QString::fromStdString(attack));
    auto qr = Code2D(QStringLiteral("QR Code"), QString::fromStdString(attack));
    auto pdf = Code2D(QStringLiteral("PDF 417"), QString::fromStdString(attack));
    const std::string body = Body([&](ZPLEncoder& e) {
        e.EncodeBarcode(b.get());
        e.EncodeBarcode2D(qr.get());
        e.EncodeBarcode2D(pdf.get());
    });
    const std::vector<std::string> expected{"^FO", "^BY", "^BC", "^FH", "^FD", "^FS",
                                            "^FO", "^BQ", "^FH", "^FD", "^FS", "^FO",
                                            "^BY", "^B7", "^FH", "^FD", "^FS"};
    EXPECT_EQ(zpltest::CommandNames(body), expected);
    size_t pos = 0;
    int fields = 0;
    while ((pos = body.find("^FD", pos)) != std::string::npos) {
        const size_t end = body.find("^FS", pos);
        std::string data = zpltest::UnescapeFieldHex(body.substr(pos + 3, end - pos - 3));
        if (data.rfind("HA,", 0) == 0)
            data.erase(0, 3);
        EXPECT_EQ(data, attack);
        pos = end;
        ++fields;
    }
    EXPECT_EQ(fields, 3);
}
