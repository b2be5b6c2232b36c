// PPLA command streams: set-up, quantity, native lines, boxes, tables, barcode and QR
// records, graphic naming, and data that would break out of its record.

#include "print/PPLAEncoder.h"
#include "tests/print/PplTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace vantrix;
using ppltest::SplitCrLf;
using ppltest::ToString;

namespace {

std::unique_ptr<KPaper> Paper(int widthTenths, int heightTenths) {
    auto paper = std::make_unique<KPaper>();
    paper->labelWidthTenths = widthTenths;
    paper->labelHeightTenths = heightTenths;
    paper->dpi = 203;
    return paper;
}

// The body records of a 60 x 40 mm page (between "D11" and the quantity).
std::vector<std::string> BodyRecords(const std::string& stream) {
    const std::string marker = "H08\r\nD11\r\n";
    const size_t at = stream.find(marker);
    if (at == std::string::npos)
        return {};
    std::vector<std::string> lines = SplitCrLf(stream.substr(at + marker.size()));
    if (lines.size() >= 3)
        lines.resize(lines.size() - 3); // "^01", "Qnnnn", "E"
    return lines;
}

template <typename Encode>
std::vector<std::string> EncodeOne(Encode&& encode, int heightTenths = 400) {
    PPLAEncoder encoder(1);
    encoder.BeginLabel(*Paper(600, heightTenths));
    encode(encoder);
    encoder.EndLabel();
    std::vector<char> out;
    encoder.GetOutput(out);
    return BodyRecords(ToString(out));
}

std::unique_ptr<KLine> Line(int x1, int y1, int x2, int y2, int pen, int dash = 0) {
    auto line = std::make_unique<KLine>();
    line->x1Tenths = x1;
    line->y1Tenths = y1;
    line->x2Tenths = x2;
    line->y2Tenths = y2;
    line->penWidthTenths = pen;
    // Dots as at 254 DPI, one dot a tenth.
    line->x1 = x1;
    line->y1 = y1;
    line->x2 = x2;
    line->y2 = y2;
    line->penWidth = pen;
    line->dashStyle = dash;
    return line;
}

std::unique_ptr<KBarcode> Barcode(const QString& symbology, const QString& content) {
    auto code = std::make_unique<KBarcode>();
    code->xTenths = 100;
    code->yTenths = 50;
    code->widthTenths = 300;
    code->heightTenths = 80;
    code->x = 80;
    code->y = 40;
    code->width = 240;
    code->height = 64;
    code->moduleWidth = 2;
    code->barHeightTenths = 60;
    code->barHeight = 48;
    code->symbology = symbology;
    code->content = content;
    return code;
}

std::unique_ptr<KBarcode2D> QrCode(const QString& content, int module) {
    auto code = std::make_unique<KBarcode2D>();
    code->xTenths = 20;
    code->yTenths = 30;
    code->widthTenths = 150;
    code->heightTenths = 150;
    code->moduleWidth = module;
    code->moduleHeight = module;
    code->symbology = "QR Code";
    code->content = content;
    return code;
}

} // namespace

TEST(PplaStream, SetupAndQuantityOfA60By40Label) {
    PPLAEncoder encoder(2);
    encoder.BeginLabel(*Paper(600, 400));
    auto line = Line(50, 100, 250, 100, 5);
    encoder.EncodeLine(line.get());
    encoder.EndLabel();
    std::vector<char> out;
    encoder.GetOutput(out);
    EXPECT_EQ(ToString(out), "\x02m\r\n\x02KI70\r\n\x02V0\r\n\x02M0400\r\n\x02KW0600\r\n"
                             "\x02xAG*\r\n\x02qB\r\n\x01"
                             "D\r\n\x02L\r\nH08\r\nD11\r\n"
                             "A2\r\n1X1100003000050l02000005\r\nA1\r\n"
                             "^01\r\nQ0002\r\nE\r\n");
}

TEST(PplaStream, QuantityIsAtLeastOneAndSizesOnlyWhenPositive) {
    struct Case {
        int copies;
        const char* quantity;
    };
    for (const Case& c : {Case{0, "Q0001"}, Case{-4, "Q0001"}, Case{1, "Q0001"}, Case{3, "Q0003"},
                          Case{999, "Q0999"}}) {
        PPLAEncoder encoder(c.copies);
        encoder.BeginLabel(*Paper(0, 0));
        encoder.EndLabel();
        std::vector<char> out;
        encoder.GetOutput(out);
        EXPECT_EQ(ToString(out), std::string("\x02m\r\n\x02KI70\r\n\x02V0\r\n\x02xAG*\r\n\x02qB"
                                             "\r\n\x01"
                                             "D\r\n\x02L\r\nH08\r\nD11\r\n^01\r\n") +
                                     c.quantity + "\r\nE\r\n")
            << c.copies;
    }
}

TEST(PplaStream, NativeLinesAndBoxes) {
    struct Case {
        const char* what;
        std::function<void(PPLAEncoder&)> encode;
        std::vector<std::string> records;
    };
    auto line = [](int x1, int y1, int x2, int y2, int pen) {
        return [=](PPLAEncoder& e) { e.EncodeLine(Line(x1, y1, x2, y2, pen).get()); };
    };
    auto box = [](int x, int y, int w, int h, int pen, int dash, int fill) {
        return [=](PPLAEncoder& e) {
            KBox b;
            b.xTenths = x;
            b.yTenths = y;
            b.widthTenths = w;
            b.heightTenths = h;
            b.penWidthTenths = pen;
            b.dashStyle = dash;
            b.fillColor = fill;
            e.EncodeBox(&b);
        };
    };
    const std::vector<Case> cases = {
        {"horizontal, right to left",
         line(250, 100, 50, 100, 5),
         {"A2", "1X1100003000050l02000005", "A1"}},
        {"vertical, bottom to top",
         line(100, 150, 100, 50, 3),
         {"A2", "1X1100002500100l00030100", "A1"}},
        {"vertical past the bottom edge",
         line(10, 390, 10, 450, 2),
         {"A2", "1X1100000000010l00020010", "A1"}}, // cut at the edge
        {"plain box", box(30, 40, 200, 100, 4, 0, -1), {"1X1100002600030b0200010000040004", "A1"}},
        {"dash style and fill unused",
         box(30, 40, 200, 100, 4, 2, 0x00FF00),
         {"1X1100002600030b0200010000040004", "A1"}},
        {"box reaching below the label",
         box(5, 380, 100, 100, 1, 0, -1),
         // The sides inside the label, each cut at its edge; the bottom side is outside.
         {"A2", "1X1100000190005l01000001", "A1", "A2", "1X1100000000005l00010019", "A1", "A2",
          "1X1100000000104l00010019", "A1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeOne(c.encode), c.records) << c.what;
}

TEST(PplaStream, TableBordersAndCellEdges) {
    KTable table;
    table.xTenths = 10;
    table.yTenths = 20;
    table.penWidthTenths = 2;
    table.rows = 2;
    table.columns = 2;
    table.columnWidthsTenths = {100, 150};
    table.rowHeightsTenths = {50, 60};
    table.cells.resize(4);
    table.cells[0].columnSpan = 2; // spans both columns
    table.cells[1].hidden = 1;
    table.cells[3].rowSpan = 5; // reaches past the last row: counts only rows that exist
    const std::vector<std::string> records =
        EncodeOne([&](PPLAEncoder& e) { e.EncodeTable(&table); });
    auto solid = [](const char* record) { return std::vector<std::string>{"A2", record, "A1"}; };
    std::vector<std::string> expected;
    for (const char* r : {
             "1X1100002700010l02520002", // bottom border
             "1X1100002700010l00020112", // left border
             "1X1100003800010l02520002", // cell 0,0 top
             "1X1100003300260l00020052", // cell 0,0 right
             "1X1100003300010l01020002", // cell 1,0 top
             "1X1100002700110l00020062", // cell 1,0 right
             "1X1100003300110l01520002", // cell 1,1 top
             "1X1100002700260l00020062", // cell 1,1 right
         }) {
        const auto three = solid(r);
        expected.insert(expected.end(), three.begin(), three.end());
    }
    EXPECT_EQ(records, expected);
}

TEST(PplaStream, BarcodeRecordsByTypeAndFlags) {
    struct Case {
        const char* name;
        bool autoCheck;
        bool showText;
        const char* record; // nullptr: nothing written
    };
    const Case cases[] = {
        {"Code 128", false, true, "1E0206002700100ABC"},
        {"Code 128", false, false, "1e0206002700100ABC"},
        {"Code 128 A", false, false, "1e0206002700100ABC"},
        {"Code 128 B", false, false, "1e0206002700100ABC"},
        {"Code 128 C", false, false, "1e0206002700100ABC"},
        {"Code 39", false, false, "1a0206002700100ABC"},
        {"Code 39", true, true, "1H0206002700100ABC"},
        {"Code 93", false, false, "1o0206002700100ABC"},
        {"EAN 8", false, false, "1g0206002700100ABC"},
        {"EAN 13", false, true, "1F0206002700100ABC"},
        {"Interleaved 2 of 5", false, false, "1d0206002700100ABC"},
        {"Interleaved 2 of 5", true, false, "1j0206002700100ABC"},
        {"Plessey", false, false, "1k0206002700100ABC"},
        {"UPC A", false, false, "1b0206002700100ABC"},
        {"UPC E", false, true, "1C0206002700100ABC"},
        {"Codabar", false, false, "1i0206002700100ABC"},
        {"Postnet", false, false, "1p0206002700100ABC"},
        {"Code 11", false, false, nullptr},
        {"Code 39 Extended", false, false, nullptr},
        {"Code 93 Extended", false, false, nullptr},
        {"Standard 2 of 5", false, false, nullptr},
        {"code 128", false, false, nullptr}, // names compare exactly
    };
    for (const Case& c : cases) {
        auto code = Barcode(c.name, "ABC");
        code->autoCheckDigit = c.autoCheck;
        code->showText = c.showText;
        const auto records = EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode(code.get()); });
        if (c.record)
            EXPECT_EQ(records, std::vector<std::string>{c.record}) << c.name;
        else
            EXPECT_TRUE(records.empty()) << c.name;
    }
}

TEST(PplaStream, BarcodeRotationAndNarrowBarCharacters) {
    // The printer turns a record clockwise about its place, the record's lower-left corner; the
    // designer turns the code about its top-left corner (300, 200), 150 x 80 tenths. The record
    // goes where that lower-left corner turns to: (300, 280), (220, 200), (300, 120), (380, 200).
    struct Case {
        int rotation;
        int module;
        const char* record;
    };
    for (const Case& c : {Case{0, 0, "1e0006001200300X"}, Case{90, 9, "2e0906002000220X"},
                          Case{180, 10, "3e0A06002800300X"}, Case{270, 24, "4e0O06002000380X"},
                          Case{-90, 25, "4e0106002000380X"}, Case{360, -1, "1e0106001200300X"}}) {
        auto code = Barcode("Code 128", "X");
        code->xTenths = 300;
        code->yTenths = 200;
        code->widthTenths = 150;
        code->rotation = c.rotation;
        code->moduleWidth = c.module;
        EXPECT_EQ(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode(code.get()); }),
                  std::vector<std::string>{c.record})
            << c.rotation;
    }
    // Turned past the label's edge it goes as a graphic, cut.
    auto past = Barcode("Code 128", "X");
    past->rotation = 180;
    const auto records = EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode(past.get()); });
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].substr(0, 2), "1Y");
}

TEST(PplaStream, QrRecords) {
    struct Case {
        int module;
        int rotation;
        const char* record;
    };
    // Bounds (20, 30)-(170, 180) on a 40 mm label: row 220, column 20. Turned, as the 1D
    // records, about (200, 200): the lower-left corner turns to (50, 200), (200, 50), (350, 200).
    for (const Case& c :
         {Case{4, 0, "1W1d4400402200020QR data"}, Case{9, 90, "2W1d9900902000050QR data"},
          Case{12, 180, "3W1dCC01203500200QR data"}, Case{25, 270, "4W1dPP02502000350QR data"},
          Case{26, 0, "1W1d1102602200020QR data"}, Case{0, 0, "1W1d1100002200020QR data"}}) {
        auto code = QrCode("QR data", c.module);
        code->rotation = c.rotation;
        if (c.rotation != 0)
            code->xTenths = code->yTenths = 200;
        EXPECT_EQ(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode2D(code.get()); }),
                  std::vector<std::string>{c.record})
            << c.module;
    }
    // Level, version and mask are not written; the data goes as UTF-8.
    auto code = QrCode(QString::fromUtf8("标签 \"a\\b\""), 4);
    code->qrErrorLevel = 3;
    code->qrVersion = 7;
    EXPECT_EQ(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode2D(code.get()); }),
              std::vector<std::string>{"1W1d4400402200020" + std::string("标签 \"a\\b\"")});
    for (const char* other : {"Data Matrix", "PDF 417", "qr code"}) {
        auto code2 = QrCode("x", 4);
        code2->symbology = other;
        EXPECT_TRUE(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode2D(code2.get()); }).empty())
            << other;
    }
}

TEST(PplaStream, GraphicsAreNamedPerPageAndDownloadedInTheSetup) {
    PPLAEncoder encoder(1);
    std::vector<char> out;
    for (int page = 0; page < 2; ++page) {
        encoder.BeginLabel(*Paper(600, 400));
        KEllipse ellipse;
        ellipse.xTenths = 30;
        ellipse.yTenths = 40;
        ellipse.widthTenths = 120;
        ellipse.heightTenths = 60;
        ellipse.penWidthTenths = 3;
        encoder.EncodeEllipse(&ellipse);
        encoder.EncodeLine(Line(0, 100, 100, 100, 4, 2).get()); // dashed: a graphic
        encoder.EndLabel();
        encoder.GetOutput(out);
    }
    const std::string stream = ToString(out);
    // Names restart with every page.
    const size_t first = stream.find("\x02xAG*\r\n\x02qB\r\n\x02IAPIMG1\r");
    ASSERT_NE(first, std::string::npos);
    ppltest::PcxInfo info;
    const size_t at = first + std::string("\x02xAG*\r\n\x02qB\r\n\x02IAPIMG1\r").size();
    const size_t length = ppltest::PcxLength(stream, at, &info);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 60);
    EXPECT_EQ(stream.compare(at + length, 9, "\x02IAPIMG2\r"), 0);
    const std::vector<std::string> body = BodyRecords(stream);
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body[0], "1Y1100003000030IMG1"); // row 400 - 40 - 60
    EXPECT_EQ(body[1], "1Y1100003000000IMG2"); // the line's row, 400 - 100
    // The output holds the second page alone.
    EXPECT_EQ(stream.find("IAPIMG1", at), std::string::npos);
    EXPECT_EQ(stream.rfind("\x02m\r\n", 0), 0u);
}

TEST(PplaStream, ControlBytesInDataWriteNoRecord) {
    // A CR, LF, STX or SOH in the data would end the record and start a command of its own.
    for (const char* content : {"123\r\n\x02L\r\nQ0999\r\nE", "AB\x01#", "tab\there", "\x1b"}) {
        auto code = Barcode("Code 128", QString::fromLatin1(content));
        EXPECT_TRUE(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode(code.get()); }).empty())
            << content;
        auto qr = QrCode(QString::fromLatin1(content), 4);
        EXPECT_TRUE(EncodeOne([&](PPLAEncoder& e) { e.EncodeBarcode2D(qr.get()); }).empty())
            << content;
    }
    // Everything else passes byte for byte, the next element still follows.
    auto code = Barcode("Code 128", "A\"B\\C^~|\x7f");
    const auto records = EncodeOne([&](PPLAEncoder& e) {
        e.EncodeBarcode(code.get());
        e.EncodeLine(Line(50, 100, 250, 100, 5).get());
    });
    EXPECT_EQ(records, (std::vector<std::string>{"1e0206002700100A\"B\\C^~|\x7f", "A2",
                                                 "1X1100003000050l02000005", "A1"}));
}
