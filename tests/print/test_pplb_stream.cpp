// PPLB command streams: set-up, quantity, native lines, boxes, tables, barcodes by type and
// rotation, QR codes, and quoted data that must stay inside its field.

#include "print/PPLBEncoder.h"
#include "tests/print/PplTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vantrix;
using ppltest::SplitCrLf;
using ppltest::ToString;

namespace {

std::unique_ptr<KPaper> Paper(int width, int height, int topMargin = 0, int bottomMargin = 0) {
    auto paper = std::make_unique<KPaper>();
    paper->labelWidth = width;
    paper->labelHeight = height;
    paper->topMargin = topMargin;
    paper->bottomMargin = bottomMargin;
    paper->dpi = 203;
    return paper;
}

const std::string kGraphicsHead = "N\r\nD8\r\nGK*\r\n";

// The body lines of a page without graphics, quantity left off.
std::vector<std::string> BodyLines(const std::string& stream) {
    const size_t at = stream.find(kGraphicsHead);
    if (at == std::string::npos)
        return {};
    std::vector<std::string> lines = SplitCrLf(stream.substr(at + kGraphicsHead.size()));
    if (!lines.empty())
        lines.pop_back(); // "Pn"
    return lines;
}

template <typename Encode> std::vector<std::string> EncodeOne(Encode&& encode) {
    PPLBEncoder encoder(1);
    encoder.BeginLabel(*Paper(400, 240));
    encode(encoder);
    encoder.EndLabel();
    std::vector<char> out;
    encoder.GetOutput(out);
    return BodyLines(ToString(out));
}

std::unique_ptr<KLine> Line(int x1, int y1, int x2, int y2, int pen, int dash = 0) {
    auto line = std::make_unique<KLine>();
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
    code->x = 30;
    code->y = 40;
    code->width = 200;
    code->height = 120;
    code->moduleWidth = 2;
    code->barHeight = 80;
    code->symbology = symbology;
    code->content = content;
    return code;
}

std::unique_ptr<KBarcode2D> QrCode(const QString& content) {
    auto code = std::make_unique<KBarcode2D>();
    code->x = 10;
    code->y = 10;
    code->width = 100;
    code->height = 100;
    code->moduleWidth = 4;
    code->moduleHeight = 4;
    code->symbology = "QR Code";
    code->content = content;
    return code;
}

// Reads a PPLB command line the way the printer does: comma-separated parameters, a quoted
// parameter with backslash escapes. False when anything follows the closing quote or the
// quote never closes.
bool ReadQuotedField(const std::string& line, std::string& data) {
    const size_t open = line.find('"');
    if (open == std::string::npos)
        return false;
    data.clear();
    for (size_t i = open + 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) {
            data.push_back(line[++i]);
        } else if (line[i] == '"') {
            return i + 1 == line.size();
        } else {
            data.push_back(line[i]);
        }
    }
    return false;
}

} // namespace

TEST(PplbStream, SetupAndQuantity) {
    PPLBEncoder encoder(0);
    encoder.BeginLabel(*Paper(400, 240, 8, 8));
    encoder.EndLabel();
    std::vector<char> out;
    encoder.GetOutput(out);
    EXPECT_EQ(ToString(out), "I8,E\r\nZN\r\nq400\r\nO\r\nJF\r\n\x1bKIZZQ0\r\n\x1bKI9+0.0\r\n"
                             "ZT\r\nQ240,16\r\n\x1b"
                             "Arg\x1b\x1blabel 400 31\r\n\x1b\x1b"
                             "exit\r\nN\r\nD8\r\nGK*\r\nP1\r\n");
    for (const auto& [copies, trailer] :
         {std::pair{-3, "P1\r\n"}, std::pair{1, "P1\r\n"}, std::pair{7, "P7\r\n"}}) {
        PPLBEncoder again(copies);
        again.BeginLabel(*Paper(832, 1200, 0, 24));
        again.EndLabel();
        again.GetOutput(out);
        const std::string stream = ToString(out);
        EXPECT_NE(stream.find("\r\nq832\r\n"), std::string::npos);
        EXPECT_NE(stream.find("\r\nQ1200,24\r\n"), std::string::npos);
        EXPECT_EQ(stream.substr(stream.size() - std::string(trailer).size()), trailer);
    }
}

TEST(PplbStream, NativeLinesBoxesAndTables) {
    struct Case {
        const char* what;
        std::function<void(PPLBEncoder&)> encode;
        std::vector<std::string> lines;
    };
    auto line = [](int x1, int y1, int x2, int y2, int pen) {
        return [=](PPLBEncoder& e) { e.EncodeLine(Line(x1, y1, x2, y2, pen).get()); };
    };
    auto box = [](int x, int y, int w, int h, int pen, int dash, int fill) {
        return [=](PPLBEncoder& e) {
            KBox b;
            b.x = x;
            b.y = y;
            b.width = w;
            b.height = h;
            b.penWidth = pen;
            b.dashStyle = dash;
            b.fillColor = fill;
            e.EncodeBox(&b);
        };
    };
    auto table = [](PPLBEncoder& e) {
        KTable t;
        t.x = 10;
        t.y = 20;
        t.penWidth = 2;
        t.rows = 2;
        t.columns = 2;
        t.columnWidths = {100, 150};
        t.rowHeights = {50, 60};
        t.cells.resize(4);
        t.cells[0].columnSpan = 2;
        t.cells[1].hidden = 1;
        t.cells[3].rowSpan = 5; // past the last row: only rows that exist count
        e.EncodeTable(&t);
    };
    const std::vector<Case> cases = {
        {"horizontal", line(20, 50, 100, 50, 3), {"LO20,50,80,3"}},
        {"horizontal, right to left", line(100, 50, 20, 50, 3), {"LO20,50,80,3"}},
        {"vertical, bottom to top", line(40, 90, 40, 10, 2), {"LO40,10,2,80"}},
        {"wholly above the label", line(-5, -7, 20, -7, 1), {}},
        {"past the left edge", line(-5, 7, 20, 7, 1), {"LO0,7,20,1"}},
        {"plain box", box(10, 10, 100, 50, 4, 0, -1), {"X10,10,4,110,60"}},
        {"dash style and fill unused", box(10, 10, 100, 50, 4, 4, 0xFF), {"X10,10,4,110,60"}},
        {"table",
         table,
         {"LO10,20,250,2", "LO10,20,2,110", "LO10,70,252,2", "LO260,20,2,52", "LO10,130,102,2",
          "LO110,70,2,62", "LO110,130,152,2", "LO260,70,2,62"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeOne(c.encode), c.lines) << c.what;
}

TEST(PplbStream, BarcodeTypes) {
    struct Case {
        const char* name;
        bool autoCheck;
        const char* type; // nullptr: nothing written
    };
    const Case cases[] = {
        {"Codabar", false, "K"},
        {"Code 39", false, "3"},
        {"Code 39", true, "3C"},
        {"Code 39 Extended", false, "3"},
        {"Code 39 Extended", true, "3C"},
        {"Code 93", false, "9"},
        {"Code 128", false, "1"},
        {"Code 128 A", false, "1A"},
        {"Code 128 B", false, "1B"},
        {"Code 128 C", false, "1C"},
        {"EAN 8", false, "E80"},
        {"EAN 13", false, "E30"},
        {"Interleaved 2 of 5", true, "2"},
        {"UPC A", false, "UA0"},
        {"UPC E", false, "UE0"},
        {"Postnet", false, "P"},
        {"Code 11", false, nullptr},
        {"Code 93 Extended", false, nullptr},
        {"Standard 2 of 5", false, nullptr},
        {"Plessey", false, nullptr},
        {"CODE 128", false, nullptr},
    };
    for (const Case& c : cases) {
        auto code = Barcode(c.name, "ABC");
        code->autoCheckDigit = c.autoCheck;
        code->showText = true;
        const auto lines = EncodeOne([&](PPLBEncoder& e) { e.EncodeBarcode(code.get()); });
        if (c.type)
            EXPECT_EQ(lines, std::vector<std::string>{std::string("B30,40,0,") + c.type +
                                                      ",2,0,80,B,,\"ABC\""})
                << c.name;
        else
            EXPECT_TRUE(lines.empty()) << c.name;
    }
}

TEST(PplbStream, BarcodeOriginByRotation) {
    // The printer turns a code clockwise about its origin, the designer about the element's
    // point: the origin is that point whatever the turn. Each code is placed where its turn keeps
    // it on the 400 x 240 label.
    struct Case {
        int rotation;
        bool showText;
        int x, y;
        const char* line;
    };
    for (const Case& c : {Case{0, true, 30, 40, "B30,40,0,1B,2,0,80,B,,\"ABC\""},
                          Case{90, true, 150, 40, "B150,40,1,1B,2,0,80,B,,\"ABC\""},
                          Case{180, false, 230, 160, "B230,160,2,1B,2,0,80,N,,\"ABC\""},
                          Case{270, false, 30, 200, "B30,200,3,1B,2,0,80,N,,\"ABC\""},
                          Case{-90, false, 30, 200, "B30,200,3,1B,2,0,80,N,,\"ABC\""}}) {
        auto code = Barcode("Code 128 B", "ABC");
        code->x = c.x;
        code->y = c.y;
        code->rotation = c.rotation;
        code->showText = c.showText;
        EXPECT_EQ(EncodeOne([&](PPLBEncoder& e) { e.EncodeBarcode(code.get()); }),
                  std::vector<std::string>{c.line})
            << c.rotation;
    }
    // Turned past the label's edge it goes as a graphic, cut.
    auto past = Barcode("Code 128 B", "ABC");
    past->rotation = 180;
    const auto lines = EncodeOne([&](PPLBEncoder& e) { e.EncodeBarcode(past.get()); });
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().find("\nB"), std::string::npos);
    EXPECT_NE(lines.back().find("GG"), std::string::npos);
}

TEST(PplbStream, QrCodes) {
    auto code = QrCode(QString::fromUtf8("二维码 data"));
    code->qrErrorLevel = 3; // never written: the level is always M
    code->qrVersion = 5;
    EXPECT_EQ(EncodeOne([&](PPLBEncoder& e) { e.EncodeBarcode2D(code.get()); }),
              std::vector<std::string>{"b10,10,Q,m1,s4,eM,iA,\"二维码 data\""});
    for (const char* other : {"Data Matrix", "PDF 417", "QR code"}) {
        auto code2 = QrCode("x");
        code2->symbology = other;
        EXPECT_TRUE(EncodeOne([&](PPLBEncoder& e) { e.EncodeBarcode2D(code2.get()); }).empty())
            << other;
    }
}

TEST(PplbStream, QuotedDataStaysInsideItsField) {
    struct Case {
        const char* content;
        const char* quoted; // nullptr: the command is not written
    };
    const Case cases[] = {
        {"plain 123", "\"plain 123\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\path\\", "\"C:\\\\path\\\\\""},
        {"\\\"", "\"\\\\\\\"\""},
        {"ABC\"\r\nP999\r\nN", nullptr},
        {"line\nbreak", nullptr},
        {"cr\ronly", nullptr},
        // ESC starts a command; no other control byte belongs in the data either.
        {"A\x1B"
         "KIZZQ0",
         nullptr},
        {"\x01\x02STX", nullptr},
        {"tab\there", nullptr},
        {"del\x7F", nullptr},
        {"~!@#$%^&*()_+{}|:<>?", "\"~!@#$%^&*()_+{}|:<>?\""},
    };
    for (const Case& c : cases) {
        auto code = Barcode("Code 128", QString::fromLatin1(c.content));
        auto qr = QrCode(QString::fromLatin1(c.content));
        const auto lines = EncodeOne([&](PPLBEncoder& e) {
            e.EncodeBarcode(code.get());
            e.EncodeBarcode2D(qr.get());
            e.EncodeLine(Line(20, 50, 100, 50, 3).get());
        });
        if (!c.quoted) {
            EXPECT_EQ(lines, std::vector<std::string>{"LO20,50,80,3"}) << c.content;
            continue;
        }
        ASSERT_EQ(lines.size(), 3u) << c.content;
        EXPECT_EQ(lines[0], std::string("B30,40,0,1,2,0,80,N,,") + c.quoted);
        EXPECT_EQ(lines[1], std::string("b10,10,Q,m1,s4,eM,iA,") + c.quoted);
        EXPECT_EQ(lines[2], "LO20,50,80,3");
        for (size_t i = 0; i < 2; ++i) {
            std::string data;
            EXPECT_TRUE(ReadQuotedField(lines[i], data)) << lines[i];
            EXPECT_EQ(data, c.content);
        }
    }
}
