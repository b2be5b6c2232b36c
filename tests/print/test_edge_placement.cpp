// Elements partly beyond a label's edge: each printer language places nothing before the first
// dot, and what its stream draws (graphics and bars placed at their origins, as a printer
// places them) is what the page render draws: the part inside the label, at its place.

#include "print/KElement.h"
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
using printertest::Blacks;
using printertest::DrawPpla;
using printertest::DrawPplb;
using printertest::DrawZpl;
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

// Underline and strike-out of texts of several lines, drawn as each printer places its stream:
// every line has its own bar, under (through) that line and as long as it, where the page render
// has it.
namespace {

// Black and white, lines of text running left to right: a text turned 90 degrees clockwise is
// turned back, which puts the dot (x, y) of the page at (y, width - 1 - x).
QImage Upright(const QImage& page, int rotation, int width) {
    const QImage b = Blacks(page);
    if (rotation != 90)
        return b;
    QImage out(b.height(), width, QImage::Format_Grayscale8);
    out.fill(255);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < std::min(b.width(), width); ++x)
            out.scanLine(width - 1 - x)[y] = b.constScanLine(y)[x];
    return out;
}

struct Bar {
    int top = 0, bottom = 0, left = 0, right = 0;
};

// Runs of rows whose longest black run is at least `minLength` dots: the decorations (glyphs
// have no such long strokes).
std::vector<Bar> Bars(const QImage& image, int minLength) {
    std::vector<Bar> bars;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        int best = 0, bestLeft = 0;
        for (int x = 0; x < image.width();) {
            if (row[x] != 0) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && row[x] == 0)
                ++x;
            if (x - start > best) {
                best = x - start;
                bestLeft = start;
            }
        }
        if (best < minLength)
            continue;
        const int right = bestLeft + best - 1;
        if (!bars.empty() && bars.back().bottom == y - 1) {
            Bar& bar = bars.back();
            bar.bottom = y;
            bar.left = std::min(bar.left, bestLeft);
            bar.right = std::max(bar.right, right);
        } else {
            bars.push_back(Bar{y, y, bestLeft, right});
        }
    }
    return bars;
}

// Left and right of the glyphs in rows top..bottom - 1, leaving out the rows of `bars`.
std::pair<int, int> InkSpan(const QImage& image, int top, int bottom,
                            const std::vector<Bar>& bars) {
    int left = image.width(), right = -1;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        if (std::any_of(bars.begin(), bars.end(),
                        [y](const Bar& b) { return b.top <= y && y <= b.bottom; }))
            continue;
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] == 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    return {left, right};
}

struct DecoratedText {
    const char* name;
    QString text;
    int32_t width; // 1/100 mm
};

const DecoratedText kDecoratedTexts[] = {
    {"two lines", QStringLiteral("Underlined line one\r\nSecond line two"), 5000},
    {"wrapped", QStringLiteral("Underlined words across several lines"), 2600},
};

struct TextStyle {
    const char* name;
    bool boldItalic;
    int rotation;
};

const TextStyle kTextStyles[] = {
    {"upright", false, 0}, {"bold italic", true, 0}, {"turned 90", false, 90}};

constexpr int32_t kDecoratedLineHeight = 400; // 1/100 mm

QByteArray DecoratedLabel(const DecoratedText& t, const TextStyle& s, bool strikeOut,
                          const QString& language, int dpi) {
    zlftest::Builder b;
    b.paper.width = 6000;
    b.paper.height = 6000;
    b.paper.dpi = dpi;
    b.paper.language = language;
    zlftest::Text text;
    text.singleLine = false;
    text.x = s.rotation == 90 ? 5500 : 500;
    text.y = 500;
    text.w = t.width;
    text.h = 2000;
    text.rotation = s.rotation;
    text.font = zlftest::Font(kDecoratedLineHeight, u"宋体");
    text.font.lfUnderline = strikeOut ? 0 : 1;
    text.font.lfStrikeOut = strikeOut ? 1 : 0;
    text.font.lfItalic = s.boldItalic ? 1 : 0;
    text.font.lfWeight = s.boldItalic ? 700 : 400;
    text.text = t.text;
    b.Add(text);
    return b.Build();
}

// The bars of `image` (upright), one per line of text below `top`, each under (through) its
// line and spanning its glyphs. Returns them.
std::vector<Bar> ExpectOneBarPerLine(const QImage& image, int top, double lineHeight,
                                     bool strikeOut, bool italic, const char* what) {
    SCOPED_TRACE(what);
    const std::vector<Bar> bars = Bars(image, static_cast<int>(1.5 * lineHeight));
    int lines = 0;
    while (InkSpan(image, top + static_cast<int>(lines * lineHeight),
                   top + static_cast<int>((lines + 1) * lineHeight), {})
               .second >= 0)
        ++lines;
    EXPECT_GE(lines, 2) << "the text should take several lines";
    EXPECT_EQ(bars.size(), static_cast<size_t>(lines)) << "one bar per line";
    // Italic glyphs lean past their advance; the bar follows the advances.
    const int reach = italic ? static_cast<int>(lineHeight / 4) : 2;
    for (size_t i = 0; i < bars.size() && static_cast<int>(i) < lines; ++i) {
        const Bar& bar = bars[i];
        const double lineTop = top + static_cast<double>(i) * lineHeight;
        const double middle = (bar.top + bar.bottom) / 2.0 - lineTop;
        if (strikeOut) {
            EXPECT_GT(middle, 0.25 * lineHeight) << "strike-out of line " << i;
            EXPECT_LT(middle, 0.75 * lineHeight) << "strike-out of line " << i;
        } else {
            EXPECT_GT(middle, 0.5 * lineHeight) << "underline of line " << i;
            EXPECT_LE(middle, lineHeight + 1) << "underline of line " << i;
        }
        const auto [inkLeft, inkRight] =
            InkSpan(image, static_cast<int>(lineTop), static_cast<int>(lineTop + lineHeight), bars);
        EXPECT_LE(bar.left, inkLeft + 2) << "line " << i << " starts before its bar";
        EXPECT_GE(bar.right, inkRight - reach) << "line " << i << " goes on past its bar";
    }
    return bars;
}

void ExpectDecoratedLikeThePageRender(const QImage& printed, const QImage& rendered,
                                      const TextStyle& s, bool strikeOut, int dpi) {
    const int width = rendered.width();
    const QImage p = Upright(printed, s.rotation, width), r = Upright(rendered, s.rotation, width);
    // The text box's top, upright.
    const int top = s.rotation == 90 ? width - 1 - DotsFromHmm(dpi, 5500) : DotsFromHmm(dpi, 500);
    const double lineHeight = kDecoratedLineHeight * dpi / 2540.0;
    const std::vector<Bar> want =
        ExpectOneBarPerLine(r, top, lineHeight, strikeOut, s.boldItalic, "page render");
    const std::vector<Bar> got =
        ExpectOneBarPerLine(p, top, lineHeight, strikeOut, s.boldItalic, "printed");
    for (size_t i = 0; i < std::min(want.size(), got.size()); ++i) {
        EXPECT_LE(std::abs(got[i].top - want[i].top), 2) << "bar " << i << " top";
        EXPECT_LE(std::abs(got[i].bottom - want[i].bottom), 2) << "bar " << i << " bottom";
        EXPECT_LE(std::abs(got[i].left - want[i].left), 3) << "bar " << i << " left";
        EXPECT_LE(std::abs(got[i].right - want[i].right), 3) << "bar " << i << " right";
    }
    ExpectSameDrawing(printed, rendered);
}

} // namespace

TEST(TextDecorations, EveryLinePrintsItsOwnBarInEachPrinterLanguage) {
    struct Printer {
        const char* language;
        int dpi;
    };
    // PPLA places in tenths of a millimetre: at 254 DPI one of them is one dot of the page render.
    const Printer printers[] = {
        {"ZPLII", 203}, {"ZPLII", 300}, {"PPLB", 203}, {"PPLB", 300}, {"PPLA", 254}};
    for (const DecoratedText& t : kDecoratedTexts) {
        for (const TextStyle& s : kTextStyles) {
            for (const bool strikeOut : {false, true}) {
                for (const Printer& printer : printers) {
                    SCOPED_TRACE(std::string(t.name) + ", " + s.name +
                                 (strikeOut ? ", strike-out, " : ", underline, ") +
                                 printer.language + " at " + std::to_string(printer.dpi) + " DPI");
                    const QString language = QString::fromLatin1(printer.language);
                    const Printed p =
                        PrintLabel(DecoratedLabel(t, s, strikeOut, language, printer.dpi));
                    const QImage printed = language == u"PPLA"   ? DrawPpla(p.stream, 600, 600).page
                                           : language == u"PPLB" ? DrawPplb(p.stream).page
                                                                 : DrawZpl(p.stream).page;
                    ExpectDecoratedLikeThePageRender(printed, p.rendered, s, strikeOut,
                                                     printer.dpi);
                }
            }
        }
    }
}
