// Elements partly beyond a label's edge: each printer language places nothing before the first
// dot, and what its stream draws (graphics and bars placed at their origins, as a printer
// places them) is what the page render draws: the part inside the label, at its place.

#include "print/KElement.h"
#include "print/ZLFParser.h"

#include "tests/print/PplTestUtil.h"
#include "tests/print/ZlfTestBuilder.h"
#include "tests/print/test_zpl_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace vantrix;

namespace {

// Black on white, one pixel per dot.
QImage WhitePage(int width, int height) {
    QImage page(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    page.fill(255);
    return page;
}

void FillBar(QImage& page, int x, int y, int w, int h) {
    QPainter p(&page);
    p.fillRect(QRect(x, y, w, h), Qt::black);
}

// A one-bit image (bit set = black) drawn with its top-left dot at (x, y).
void Blit(QImage& page, int x, int y, const std::function<bool(int, int)>& dot, int w, int h) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (dot(px, py) && page.rect().contains(x + px, y + py))
                page.scanLine(y + py)[x + px] = 0;
}

int Number(const QString& text) {
    return text.toInt();
}

// A ZPL printer: "^PW"/"^LL" page, recalled graphics and "^GB" boxes at their "^FO". A field
// origin outside 0..32000 is not valid ZPL; the printer's default for it, 0, is used.
QImage DrawZpl(const std::string& stream, std::vector<int>& origins) {
    const QString s = QString::fromUtf8(stream.data(), static_cast<qsizetype>(stream.size()));
    const auto pw = QRegularExpression(QStringLiteral("\\^PW(\\d+)")).match(s);
    const auto ll = QRegularExpression(QStringLiteral("\\^LL(\\d+)")).match(s);
    QImage page = WhitePage(Number(pw.captured(1)), Number(ll.captured(1)));
    auto it = QRegularExpression(QStringLiteral("\\^FO(-?\\d+),(-?\\d+)")).globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        origins.push_back(Number(m.captured(1)));
        origins.push_back(Number(m.captured(2)));
    }
    for (const zpltest::Graphic& g : zpltest::ReadGraphics(stream)) {
        EXPECT_TRUE(g.ok) << g.error;
        if (g.ok)
            Blit(
                page, std::max(g.x, 0), std::max(g.y, 0),
                [&g](int px, int py) { return g.Dot(px, py); }, g.Width(), g.Height());
    }
    auto boxes = QRegularExpression(
                     QStringLiteral("\\^FO(-?\\d+),(-?\\d+)\\^GB(\\d+),(\\d+),(\\d+)[^\\^]*\\^FS"))
                     .globalMatch(s);
    while (boxes.hasNext()) {
        const auto m = boxes.next();
        const int x = std::max(Number(m.captured(1)), 0), y = std::max(Number(m.captured(2)), 0);
        const int t = Number(m.captured(5));
        const int w = std::max(Number(m.captured(3)), t), h = std::max(Number(m.captured(4)), t);
        FillBar(page, x, y, w, t);
        FillBar(page, x, y + h - t, w, t);
        FillBar(page, x, y, t, h);
        FillBar(page, x + w - t, y, t, h);
    }
    return page;
}

QImage DecodedPcx(const std::string& pcx) {
    const QImage image = ppltest::DecodePcx(pcx);
    EXPECT_FALSE(image.isNull()) << "pcxtoppm refused a graphic";
    return image;
}

void BlitPcx(QImage& page, int x, int y, const QImage& image) {
    Blit(
        page, x, y, [&image](int px, int py) { return qGray(image.pixel(px, py)) < 128; },
        image.width(), image.height());
}

// A PPLB printer: "q" width and "Q" height, "GG" graphics from their "GM" downloads and "LO"
// bars, in dots from the top-left corner.
QImage DrawPplb(const std::string& stream, std::vector<int>& origins) {
    const QString s = QString::fromLatin1(stream.data(), static_cast<qsizetype>(stream.size()));
    const auto q = QRegularExpression(QStringLiteral("\\nq(\\d+)\\r")).match(s);
    const auto height = QRegularExpression(QStringLiteral("\\nQ(\\d+),")).match(s);
    QImage page = WhitePage(Number(q.captured(1)), Number(height.captured(1)));
    std::map<std::string, QImage> images;
    size_t pos = 0, body = 0;
    while ((pos = stream.find("GM\"", pos)) != std::string::npos) {
        const size_t quote = stream.find('"', pos + 3);
        const size_t newline = stream.find('\n', quote);
        const std::string name = stream.substr(pos + 3, quote - pos - 3);
        const size_t size = std::stoul(stream.substr(quote + 1, newline - quote - 1));
        images[name] = DecodedPcx(stream.substr(newline + 1, size));
        pos = body = newline + 1 + size;
    }
    // The records follow the downloads, whose bytes are no lines.
    for (const std::string& line : ppltest::SplitCrLf(stream.substr(body))) {
        const QString l = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        const auto gg =
            QRegularExpression(QStringLiteral("^GG(-?\\d+),(-?\\d+),\"(.*)\"$")).match(l);
        const auto lo =
            QRegularExpression(QStringLiteral("^LO(-?\\d+),(-?\\d+),(\\d+),(\\d+)$")).match(l);
        if (gg.hasMatch()) {
            origins.push_back(Number(gg.captured(1)));
            origins.push_back(Number(gg.captured(2)));
            BlitPcx(page, Number(gg.captured(1)), Number(gg.captured(2)),
                    images[gg.captured(3).toStdString()]);
        } else if (lo.hasMatch()) {
            origins.push_back(Number(lo.captured(1)));
            origins.push_back(Number(lo.captured(2)));
            FillBar(page, Number(lo.captured(1)), Number(lo.captured(2)), Number(lo.captured(3)),
                    Number(lo.captured(4)));
        } else if (const auto x =
                       QRegularExpression(
                           QStringLiteral("^X(-?\\d+),(-?\\d+),(\\d+),(-?\\d+),(-?\\d+)$"))
                           .match(l);
                   x.hasMatch()) {
            // A box: its sides `t` thick inside the rectangle.
            const int left = Number(x.captured(1)), top = Number(x.captured(2));
            const int t = Number(x.captured(3)), right = Number(x.captured(4)),
                      bottom = Number(x.captured(5));
            origins.insert(origins.end(), {left, top});
            FillBar(page, left, top, right - left, t);
            FillBar(page, left, bottom - t, right - left, t);
            FillBar(page, left, top, t, bottom - top);
            FillBar(page, right - t, top, t, bottom - top);
        } else {
            EXPECT_FALSE(l.startsWith('B') || l.startsWith('b'))
                << "a native code where a cut one was expected: " << line;
        }
    }
    return page;
}

// A PPLA printer in metric mode at 254 DPI (a tenth of a millimetre is one dot): "1Y" graphics
// from their "IAP" downloads and "1X..l" bars, rows counted from the bottom of the label.
QImage DrawPpla(const std::string& stream, int labelWidth, int labelHeight,
                std::vector<int>& origins) {
    QImage page = WhitePage(labelWidth, labelHeight);
    std::map<std::string, QImage> images;
    size_t pos = 0, body = 0;
    while ((pos = stream.find("\x02IAP", pos)) != std::string::npos) {
        const size_t cr = stream.find('\r', pos);
        const std::string name = stream.substr(pos + 4, cr - pos - 4);
        const size_t length = ppltest::PcxLength(stream, cr + 1);
        EXPECT_GT(length, 0u) << name;
        images[name] = DecodedPcx(stream.substr(cr + 1, length));
        pos = body = cr + 1 + length;
    }
    const QRegularExpression field(QStringLiteral("^1([XY])11000(.{4})(.{4})(.*)$"));
    for (const std::string& line : ppltest::SplitCrLf(stream.substr(body))) {
        const QString l = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        const auto m = field.match(l);
        if (!m.hasMatch())
            continue;
        bool rowOk = false, columnOk = false;
        const int row = m.captured(2).toInt(&rowOk), column = m.captured(3).toInt(&columnOk);
        EXPECT_TRUE(rowOk && columnOk && row >= 0 && column >= 0) << "bad place in " << line;
        origins.push_back(rowOk ? row : -1);
        origins.push_back(columnOk ? column : -1);
        if (m.captured(1) == u"Y") {
            const QImage& image = images[m.captured(4).toStdString()];
            BlitPcx(page, column, labelHeight - row - image.height(), image);
        } else if (m.captured(4).startsWith('l')) {
            const int w = m.captured(4).mid(1, 4).toInt(), h = m.captured(4).mid(5, 4).toInt();
            FillBar(page, column, labelHeight - row - h, w, h);
        } else if (m.captured(4).startsWith('b')) {
            // A box: width, height and two thicknesses, its sides inside the rectangle.
            const QString f = m.captured(4);
            const int w = f.mid(1, 4).toInt(), h = f.mid(5, 4).toInt(), t = f.mid(9, 4).toInt();
            const int top = labelHeight - row - h;
            FillBar(page, column, top, w, t);
            FillBar(page, column, top + h - t, w, t);
            FillBar(page, column, top, t, h);
            FillBar(page, column + w - t, top, t, h);
        } else {
            ADD_FAILURE() << "a native record where a cut one was expected: " << line;
        }
    }
    return page;
}

QImage Blacks(const QImage& image) {
    QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x)
            g.scanLine(y)[x] = g.scanLine(y)[x] < 128 ? 0 : 255;
    return g;
}

// Share of the black dots of `a` that have a black dot of `b` within `reach` dots.
double NearShare(const QImage& a, const QImage& b, int reach) {
    long black = 0, near = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.constScanLine(y)[x] != 0)
                continue;
            ++black;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy)
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found =
                        b.rect().contains(x + dx, y + dy) && b.constScanLine(y + dy)[x + dx] == 0;
            near += found ? 1 : 0;
        }
    }
    return black == 0 ? 1.0 : static_cast<double>(near) / black;
}

QRect BlackBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.constScanLine(y)[x] == 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The two drawings agree up to the small differences between the two rasterisers.
void ExpectSameDrawing(const QImage& printed, const QImage& rendered) {
    const QImage a = Blacks(printed), b = Blacks(rendered);
    const QRect pa = BlackBounds(a), pb = BlackBounds(b);
    ASSERT_FALSE(pb.isEmpty()) << "nothing of the element is inside the label";
    ASSERT_FALSE(pa.isEmpty()) << "the stream prints nothing";
    EXPECT_LE(std::abs(pa.left() - pb.left()), 3) << "left";
    EXPECT_LE(std::abs(pa.top() - pb.top()), 3) << "top";
    EXPECT_LE(std::abs(pa.right() - pb.right()), 3) << "right";
    EXPECT_LE(std::abs(pa.bottom() - pb.bottom()), 3) << "bottom";
    EXPECT_GE(NearShare(a, b, 2), 0.95) << "printed dots the page render does not have";
    EXPECT_GE(NearShare(b, a, 2), 0.95) << "rendered dots the stream does not print";
}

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

void ExpectNoneNegative(const std::vector<int>& origins) {
    for (int v : origins)
        EXPECT_GE(v, 0) << "a place before the label's first dot";
}

} // namespace

TEST(EdgePlacement, ZplFieldsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        for (int dpi : {203, 300}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " DPI");
            const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("ZPLII"), dpi));
            std::vector<int> origins;
            const QImage printed = DrawZpl(p.stream, origins);
            ExpectNoneNegative(origins);
            ExpectSameDrawing(printed, p.rendered);
        }
    }
}

TEST(EdgePlacement, PplbRecordsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("PPLB"), 203));
        std::vector<int> origins;
        const QImage printed = DrawPplb(p.stream, origins);
        ExpectNoneNegative(origins);
        ExpectSameDrawing(printed, p.rendered);
    }
}

TEST(EdgePlacement, PplaRecordsStayInsideTheLabelAndPrintThePageRender) {
    for (const EdgeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // At 254 DPI a tenth of a millimetre, PPLA's unit, is one dot of the page render.
        const Printed p = PrintLabel(EdgeLabel(c, QStringLiteral("PPLA"), 254));
        std::vector<int> origins;
        const QImage printed = DrawPpla(p.stream, 400, 300, origins);
        ExpectNoneNegative(origins);
        ExpectSameDrawing(printed, p.rendered);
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
    std::vector<int> origins;
    const QImage printed = DrawZpl(p.stream, origins);
    ExpectNoneNegative(origins);
    ExpectSameDrawing(printed, p.rendered);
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
                    std::vector<int> origins;
                    QImage printed;
                    if (language == u"PPLA")
                        printed = DrawPpla(p.stream, 600, 600, origins);
                    else if (language == u"PPLB")
                        printed = DrawPplb(p.stream, origins);
                    else
                        printed = DrawZpl(p.stream, origins);
                    ExpectDecoratedLikeThePageRender(printed, p.rendered, s, strikeOut,
                                                     printer.dpi);
                }
            }
        }
    }
}
