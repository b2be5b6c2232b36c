// Elements partly beyond a label's edge: each printer language places nothing before the first
// dot, and what its stream draws (graphics and bars placed at their origins, as a printer
// places them) is what the page render draws: the part inside the label, at its place.

#include "print/ZLFParser.h"

#include "tests/print/PrinterDrawing.h"
#include "tests/print/ZlfTestBuilder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace vantrix;
using printertest::ExpectSameDrawing;

namespace {

struct EdgeCase {
    const char* name;
    std::function<void(zlftest::Builder&)> add;
};

zlftest::Text EdgeText(int x, int y, int rotation) {
    zlftest::Text t;
    t.x = x;
    t.y = y;
    t.w = 2000;
    t.h = 600;
    t.rotation = rotation;
    t.font = zlftest::Font(500);
    t.text = QStringLiteral("EDGE 17");
    return t;
}

// A 40 x 30 mm label; every element reaches past one edge or more.
const EdgeCase kCases[] = {
    {"text 0 past the left edge", [](auto& b) { b.Add(EdgeText(-700, 1000, 0)); }},
    {"text 90 past the left edge", [](auto& b) { b.Add(EdgeText(300, 500, 90)); }},
    {"text 180 past the left and top edges", [](auto& b) { b.Add(EdgeText(1200, 300, 180)); }},
    {"text 270 past the top edge", [](auto& b) { b.Add(EdgeText(1000, 1200, 270)); }},
    {"text 0 past the right edge", [](auto& b) { b.Add(EdgeText(3000, 1000, 0)); }},
    {"text 0 past the bottom edge", [](auto& b) { b.Add(EdgeText(500, 2700, 0)); }},
    {"box with its pen centred on the left and top edges",
     [](auto& b) {
         zlftest::Box box;
         box.x = 0;
         box.y = 0;
         box.w = 2000;
         box.h = 1500;
         box.pen = 20;
         b.Add(box);
     }},
    {"box past the left edge",
     [](auto& b) {
         zlftest::Box box;
         box.x = -800;
         box.y = 700;
         box.w = 2000;
         box.h = 1200;
         box.pen = 20;
         b.Add(box);
     }},
    {"ellipse at the left edge",
     [](auto& b) {
         zlftest::Shape e;
         e.x = 0;
         e.y = 600;
         e.w = 2500;
         e.h = 1500;
         e.pen = 20;
         b.AddShape(2, e);
     }},
    {"ellipse turned 90 past the left edge",
     [](auto& b) {
         zlftest::Shape e;
         e.x = 600;
         e.y = 400;
         e.w = 2000;
         e.h = 1000;
         e.pen = 20;
         e.rotation = 90;
         b.AddShape(2, e);
     }},
    {"diamond past the top edge",
     [](auto& b) {
         zlftest::Shape d;
         d.x = 800;
         d.y = -600;
         d.w = 2000;
         d.h = 1600;
         d.pen = 20;
         b.AddShape(4, d);
     }},
    {"line past the left edge",
     [](auto& b) {
         zlftest::Line l;
         l.x1 = -1000;
         l.y1 = 1500;
         l.x2 = 1500;
         l.y2 = 1500;
         l.pen = 20;
         b.Add(l);
     }},
    {"barcode past the left edge",
     [](auto& b) {
         zlftest::Barcode c;
         c.x = -600;
         c.y = 800;
         c.text = QStringLiteral("EDGE42");
         b.Add(c);
     }},
    {"QR code past the top edge",
     [](auto& b) {
         zlftest::Code2D q;
         q.x = 1500;
         q.y = -500;
         q.text = QStringLiteral("edge");
         b.Add(q);
     }},
};

QByteArray EdgeLabel(const EdgeCase& c, const QString& language, int dpi) {
    zlftest::Builder b;
    b.paper.width = 4000;
    b.paper.height = 3000;
    b.paper.dpi = dpi;
    b.paper.language = language;
    c.add(b);
    return b.Build();
}

struct Printed {
    QImage rendered;
    std::string stream;
};

Printed PrintLabel(const QByteArray& label, const char* json = nullptr) {
    Printed p;
    ZLFParser parser;
    EXPECT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
    EXPECT_EQ(parser.RenderPage(true, json, false, false, p.rendered), 0)
        << parser.lastError.toStdString();
    std::vector<char> out;
    EXPECT_EQ(parser.EncodePrintJob(true, 1, json, out, false), 0)
        << parser.lastError.toStdString();
    p.stream = std::string(out.begin(), out.end());
    return p;
}

// What a printer draws of the stream; no native code field stays (a code past the edge is cut
// as a graphic), and nothing is placed before the label's first dot.
QImage PrinterPage(const printertest::Printout& out) {
    for (int v : out.origins)
        EXPECT_GE(v, 0) << "a place before the label's first dot";
    for (const std::string& code : out.nativeCodes)
        ADD_FAILURE() << "a native code where a cut one was expected: " << code;
    return out.page;
}

} // namespace

TEST(EdgePlacement, ZplFieldsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        for (int dpi : {203, 300}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " DPI");
            const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("ZPLII"), dpi));
            ExpectSameDrawing(PrinterPage(printertest::DrawZpl(p.stream)), p.rendered);
        }
    }
}

TEST(EdgePlacement, PplbRecordsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("PPLB"), 203));
        ExpectSameDrawing(PrinterPage(printertest::DrawPplb(p.stream)), p.rendered);
    }
}

TEST(EdgePlacement, PplaRecordsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // At 254 DPI a tenth of a millimetre, PPLA's unit, is one dot of the page render.
        const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("PPLA"), 254));
        ExpectSameDrawing(PrinterPage(printertest::DrawPpla(p.stream, 400, 300)), p.rendered);
    }
}

// On a sheet of two labels side by side, what reaches past the first label's right edge is
// cut there and does not print into the gap or the second label.
TEST(EdgePlacement, ZplCutsAtTheEdgeOfEachLabelOfASheet) {
    zlftest::Builder b;
    b.paper.width = 3000;
    b.paper.height = 2000;
    b.paper.columns = 2;
    b.paper.columnGap = 300;
    b.paper.left = 200;
    b.Add(EdgeText(1800, 600, 0));
    zlftest::Box box;
    box.x = -400;
    box.y = 300;
    box.w = 1000;
    box.h = 1000;
    box.pen = 20;
    b.Add(box);
    const Printed p = PrintLabel(b.Build(), "[{},{}]");
    ExpectSameDrawing(PrinterPage(printertest::DrawZpl(p.stream)), p.rendered);
}

// In ZPL and PPLB a QR Code prints at its own size from its box's corner: a box that reaches
// past the edge around a symbol that fits still gets the printer's own code, and only a symbol
// that itself reaches past the edge goes as a cut graphic. On a 40 x 30 mm label, "edge" is a
// 21-module symbol of 4 dots a module.
TEST(EdgePlacement, QrCodePrintsAsThePrintersOwnWhileTheSymbolFits) {
    struct Language {
        const char* name;
        int dpi;
        const char* native;  // the printer's own QR Code
        const char* graphic; // a graphic placed instead
    };
    const Language languages[] = {
        {"ZPLII", 203, "^BQN,2,4,", "~DGR:"},
        {"PPLB", 203, ",Q,m1,s4,", "GM\""},
    };
    for (const Language& language : languages) {
        for (const auto& [x, symbolFits] : {std::pair{2600, true}, std::pair{3500, false}}) {
            SCOPED_TRACE(std::string(language.name) + (symbolFits ? ", symbol fits" : ", crosses"));
            zlftest::Builder b;
            b.paper.width = 4000;
            b.paper.height = 3000;
            b.paper.dpi = language.dpi;
            b.paper.language = QString::fromLatin1(language.name);
            zlftest::Code2D q;
            q.x = x;
            q.y = 500;
            q.w = 2000; // reaches past the right edge either way
            q.h = 2000;
            q.text = QStringLiteral("edge");
            b.Add(q);
            const Printed p = PrintLabel(b.Build());
            EXPECT_EQ(p.stream.find(language.native) != std::string::npos, symbolFits);
            EXPECT_EQ(p.stream.find(language.graphic) != std::string::npos, !symbolFits);
        }
    }
}
