// Codes, tables and icons turned by 0, 90, 180 and 270 degrees, and straight lines on, inside
// and past the label's edges, designed with the design model: in every printer language the
// stream, drawn as its printer places each command, is what the page render draws and what the
// canvas shows, nothing prints past the label's edge, and a whole code reads back (zxing).

#include "barcode/BarcodeDrawing.h"
#include "model/DBarcode.h"
#include "model/DLine.h"
#include "model/DPaper.h"
#include "model/DPath.h"
#include "model/DTable.h"
#include "model/LabelFile.h"
#include "print/TurnedArea.h"
#include "print/ZLFParser.h"
#include "tests/common/ZxingOracle.h"
#include "tests/print/PrinterDrawing.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

using namespace vantrix;

namespace {

constexpr int32_t kLabelWidth = 5000, kLabelHeight = 3000; // 50 x 30 mm
constexpr int32_t kColumnGap = 300;
// Room drawn beyond the page, where nothing may print.
constexpr int kOverhang = 200;

struct Language {
    const char* name;
    int dpi; // PPLA at 254 DPI: its tenths of a millimetre are the page render's dots
};
const Language kLanguages[] = {{"ZPLII", 203}, {"PPLB", 203}, {"PPLA", 254}};

using MakeElement = std::function<std::unique_ptr<DElement>(DPaper&)>;

// Where a code's human-readable line lies beside its bars before the code is turned. Digits:
// those of EAN and UPC, below the bars and left (and right) of them.
enum class TextLine { None, Below, Above, Digits };

struct Kind {
    const char* name;
    MakeElement make;
    const char* decodesAs; // zxing format of a code, else null
    TextLine text = TextLine::None;
    const char* reads = "TURN"; // what the code reads as
};

MakeElement Code128(bool showText, bool above) {
    return [showText, above](DPaper& paper) -> std::unique_ptr<DElement> {
        auto code = std::make_unique<DBarcode>(&paper);
        code->SetProperties(QStringLiteral("TURN"), QStringLiteral("Code 128"), 2, 800, 1, 2.0f,
                            false, showText, above, false, false, nullptr);
        return code;
    };
}

// An EAN or UPC code of `digits` showing them, its check digit added. Its digits lie below
// the bars even when the line is set above.
MakeElement Retail(const char* symbology, const char* digits, bool above = false) {
    return [symbology, digits, above](DPaper& paper) -> std::unique_ptr<DElement> {
        auto code = std::make_unique<DBarcode>(&paper);
        code->SetProperties(QString::fromLatin1(digits), QString::fromLatin1(symbology), 2, 800, 1,
                            2.0f, true, true, above, false, false, nullptr);
        return code;
    };
}

const Kind kKinds[] = {
    {"Code 128", Code128(false, false), "Code128"},
    {"Code 128, text below", Code128(true, false), "Code128", TextLine::Below},
    {"Code 128, text above", Code128(true, true), "Code128", TextLine::Above},
    {"QR Code",
     [](DPaper& paper) -> std::unique_ptr<DElement> {
         auto code = std::make_unique<DBarcode2D>(&paper);
         code->SetProperties(QStringLiteral("TURN"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1,
                             true);
         return code;
     },
     "QRCode"},
    {"table",
     [](DPaper& paper) -> std::unique_ptr<DElement> {
         return std::make_unique<DTable>(&paper, QPoint(0, 0), 2, 3, 500, 400, 30, 0, -1, 0);
     },
     nullptr},
    {"icon", // an L: a turn about the wrong point or by the wrong angle shows
     [](DPaper& paper) -> std::unique_ptr<DElement> {
         auto points = std::make_shared<const PathPointList>(PathPointList{
             {0, 0, 0}, {1, 4, 0}, {1, 4, 6}, {1, 12, 6}, {1, 12, 10}, {0x81, 0, 10}});
         return std::make_unique<DPath>(&paper, QPoint(0, 0), points, 1200, 1000);
     },
     nullptr},
    {"EAN 13, digits", Retail("EAN 13", "690123456789"), "EAN13", TextLine::Digits,
     "6901234567892"},
    {"EAN 13, digits, line set above", Retail("EAN 13", "690123456789", true), "EAN13",
     TextLine::Digits, "6901234567892"},
    {"UPC A, digits", Retail("UPC A", "69012345678"), "UPCA", TextLine::Digits, "690123456787"},
    {"UPC E, digits", Retail("UPC E", "0123456"), "UPCE", TextLine::Digits, "01234565"},
};

// Where `offset` from an element's point goes when the element turns clockwise about it.
QPointF Turn(QPointF offset, int degrees) {
    switch (degrees) {
    case 90:
        return {-offset.y(), offset.x()};
    case 180:
        return -offset;
    case 270:
        return {offset.y(), -offset.x()};
    default:
        return offset;
    }
}

struct Design {
    DPaper paper;
    ElementMap elements;
};

std::unique_ptr<Design> NewDesign(const Language& language, bool sheet) {
    auto d = std::make_unique<Design>();
    d->paper.labelWidth = kLabelWidth;
    d->paper.labelHeight = kLabelHeight;
    d->paper.dpi = language.dpi;
    d->paper.backgroundColor = 0xFFFFFF;
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    if (sheet) {
        d->paper.columns = 2;
        d->paper.columnGap = kColumnGap;
    }
    return d;
}

// The element turned by `degrees`, its turned box centred in the label and then moved by
// `shift` (1/100 mm).
void Place(Design& d, std::unique_ptr<DElement> element, int degrees, QPoint shift) {
    const Rect box = element->GetRect();
    const QPointF centre = Turn(QPointF(box.Width() / 2.0, box.Height() / 2.0), degrees);
    element->rotation = degrees;
    element->x = static_cast<int32_t>(kLabelWidth / 2 - centre.x()) + shift.x();
    element->y = static_cast<int32_t>(kLabelHeight / 2 - centre.y()) + shift.y();
    const int32_t id = element->GetId();
    d.elements[id] = std::move(element);
}

struct Printed {
    QImage rendered;             // the page render of the whole sheet
    printertest::Printout paper; // the stream as its printer draws it
    std::vector<QRect> cells;    // the labels on the page, in dots
    std::vector<QRect> digits;   // where the page render sets the digits of EAN and UPC
};

// The band of an EAN or UPC code in which the page render sets its digits, every row from the
// foot of its data bars down, turned with the code; in dots from the label's corner.
QRect DigitBand(const KBarcode& code) {
    const QImage bitmap = code.CreateBitmap();
    const int g =
        (BarcodeFontHeight(code.moduleWidth, code.customFont ? &code.textFont : nullptr) + 1) / 2;
    const QRectF band(code.x, code.y + bitmap.height() - 2 * g, bitmap.width(), 2 * g);
    const Rect r = TurnedArea(band, QPointF(code.x, code.y), code.rotation);
    return {r.left, r.top, r.Width(), r.Height()};
}

// `image` in black and white with the `bands` white.
QImage Without(const QImage& image, const std::vector<QRect>& bands) {
    QImage out = printertest::Blacks(image);
    QPainter p(&out);
    for (const QRect& band : bands)
        p.fillRect(band, Qt::white);
    return out;
}

Printed Print(const Design& d) {
    std::vector<char> bytes;
    EXPECT_EQ(EncodeZLFLabel(&d.paper, d.elements, bytes), 1);
    ZLFParser parser;
    EXPECT_EQ(parser.Parse(bytes.data(), static_cast<int>(bytes.size())), 0);
    const char* json = d.paper.columns > 1 ? "[{},{}]" : "{}";
    Printed p;
    EXPECT_EQ(parser.RenderPage(true, json, false, false, p.rendered), 0)
        << parser.lastError.toStdString();
    std::vector<char> out;
    EXPECT_EQ(parser.EncodePrintJob(true, 1, json, out, false), 0)
        << parser.lastError.toStdString();
    const std::string stream(out.begin(), out.end());
    const KPaper& k = parser.paper;
    for (int c = 0; c < std::max(k.columns, 1); ++c)
        p.cells.emplace_back(k.leftMargin + c * (k.labelWidth + k.columnGap), k.topMargin,
                             k.labelWidth, k.labelHeight);
    for (const auto& element : parser.elements) {
        const auto* code = dynamic_cast<const KBarcode*>(element.get());
        if (code && code->showText &&
            (code->symbology.startsWith(u"EAN") || code->symbology.startsWith(u"UPC")))
            for (const QRect& cell : p.cells)
                p.digits.push_back(DigitBand(*code).translated(cell.topLeft()));
    }
    const QString language = d.paper.printerLanguage;
    if (language == u"PPLA")
        p.paper = printertest::DrawPpla(stream, p.rendered.width(), p.rendered.height(), kOverhang);
    else if (language == u"PPLB")
        p.paper = printertest::DrawPplb(stream, kOverhang, p.rendered.size());
    else
        p.paper = printertest::DrawZpl(stream, kOverhang);
    return p;
}

QImage Canvas(const Design& d) {
    return printertest::CanvasDrawing(d.paper, d.elements);
}

// The printed dots cover the area the page render covers, to a few dots: for the printer's own
// QR Code, whose mask and error correction are the printer's choice.
void ExpectSameArea(const QImage& printed, const QImage& rendered) {
    const QRect pa = printertest::BlackBounds(printertest::Blacks(printed));
    const QRect pb = printertest::BlackBounds(printertest::Blacks(rendered));
    ASSERT_FALSE(pa.isEmpty() || pb.isEmpty());
    EXPECT_LE((pa.topLeft() - pb.topLeft()).manhattanLength(), 3);
    EXPECT_LE((pa.bottomRight() - pb.bottomRight()).manhattanLength(), 3);
}

// Checks one design in its language: nothing before the label's first dot or outside the
// labels, the printed sheet as the page render, each label of it as the canvas, and, when
// `decodesAs` is given, each label's code read back as "TURN". `reach` is how far the printer
// may draw from the page render (the half pen of a line).
// The printer's own human-readable line is its own font, and the test printers draw bars only:
// the bars cover the page render's code but for the side its line lies on, turned with it.
void ExpectBarsBesideTheLine(const QImage& printed, const QImage& rendered, TextLine text,
                             int degrees) {
    const QRect bars = printertest::BlackBounds(printed);
    const QRect code = printertest::BlackBounds(printertest::Blacks(rendered));
    ASSERT_FALSE(bars.isEmpty() || code.isEmpty());
    // The side the line lies on, counted clockwise from the top: 0 top, 1 right, 2 bottom, 3 left.
    const int side = ((text == TextLine::Above ? 0 : 2) + degrees / 90) % 4;
    const int gaps[] = {bars.top() - code.top(), code.right() - bars.right(),
                        code.bottom() - bars.bottom(), bars.left() - code.left()};
    for (int i = 0; i < 4; ++i) {
        if (i == side)
            EXPECT_GE(gaps[i], 5) << "no room for the line on side " << i;
        else
            EXPECT_LE(std::abs(gaps[i]), 2) << "bars off the page render's on side " << i;
    }
}

void Check(const Design& d, const char* decodesAs, int reach, TextLine text = TextLine::None,
           int degrees = 0, std::string_view reads = "TURN") {
    const Printed p = Print(d);
    const bool printersOwnQr =
        decodesAs && std::string_view(decodesAs) == "QRCode" && !p.paper.nativeCodes.empty();
    for (int v : p.paper.origins)
        EXPECT_GE(v, 0) << "a place before the label's first dot";
    const QImage printed = printertest::Blacks(p.paper.page);
    long outside = 0;
    for (int y = 0; y < printed.height(); ++y)
        for (int x = 0; x < printed.width(); ++x)
            if (printed.constScanLine(y)[x] == 0 &&
                std::none_of(p.cells.begin(), p.cells.end(),
                             [x, y](const QRect& cell) { return cell.contains(x, y); }))
                ++outside;
    EXPECT_EQ(outside, 0) << "dots printed past the label's edge";
    {
        SCOPED_TRACE("stream against the page render");
        if (printersOwnQr)
            ExpectSameArea(printed, p.rendered);
        else if (text == TextLine::Digits)
            printertest::ExpectSameDrawing(Without(printed, p.digits),
                                           Without(p.rendered, p.digits), reach);
        else if (text != TextLine::None && !p.paper.nativeCodes.empty())
            ExpectBarsBesideTheLine(printed, p.rendered, text, degrees);
        else
            printertest::ExpectSameDrawing(printed, p.rendered, reach);
    }
    const QImage canvas = Canvas(d);
    for (const QRect& cell : p.cells) {
        SCOPED_TRACE("canvas against the page render, label at " + std::to_string(cell.x()));
        printertest::ExpectSameDrawing(canvas, p.rendered.copy(cell), 3);
        if (decodesAs) {
            const auto read = testsupport::DecodeImage(printed.copy(cell), decodesAs);
            EXPECT_TRUE(read.ok) << "the printed code does not read";
            EXPECT_EQ(read.text, reads);
            const auto rendered = testsupport::DecodeImage(p.rendered.copy(cell), decodesAs);
            EXPECT_TRUE(rendered.ok) << "the page render's code does not read";
            EXPECT_EQ(rendered.text, reads);
        }
    }
}

// The shift from the label's centre that brings the side a code starts on (its left before the
// turn) 1 mm from the label's edge: left, top, right, bottom as the turn goes round.
QPoint StartNearTheEdge(const DElement& element, int degrees) {
    const int length = element.GetRect().Width();
    const int x = 100 - kLabelWidth / 2 + length / 2, y = 100 - kLabelHeight / 2 + length / 2;
    switch (degrees) {
    case 90:
        return {0, y};
    case 180:
        return {-x, 0};
    case 270:
        return {0, -y};
    default:
        return {x, 0};
    }
}

void CheckTurnedElements(const Language& language) {
    for (const Kind& kind : kKinds) {
        // Where a PPLA printer sets a code's human-readable line against the record's place is
        // not in its manual: codes with a line are checked in ZPL and PPLB. Neither manual
        // places the digits of EAN and UPC: those are checked in ZPL.
        if (kind.text != TextLine::None && language.name == std::string_view("PPLA"))
            continue;
        if (kind.text == TextLine::Digits && language.name != std::string_view("ZPLII"))
            continue;
        for (int degrees : {0, 90, 180, 270}) {
            // An upright QR Code in ZPL and PPLB is the printer's own symbol, placed by that
            // printer's rules for its symbols: not what is checked here.
            if (kind.name == std::string_view("QR Code") && degrees == 0 &&
                language.name != std::string_view("PPLA"))
                continue;
            // Inside, and half past one edge: right, bottom, left, top as the turn goes round.
            // EAN and UPC also 1 mm from the edge their leading digit lies against.
            const QPoint past = QPoint(kLabelWidth / 2, 0) * (degrees == 0 ? 1 : 0) +
                                QPoint(0, kLabelHeight / 2) * (degrees == 90 ? 1 : 0) +
                                QPoint(-kLabelWidth / 2, 0) * (degrees == 180 ? 1 : 0) +
                                QPoint(0, -kLabelHeight / 2) * (degrees == 270 ? 1 : 0);
            const int places = kind.text == TextLine::Digits ? 3 : 2;
            for (int place = 0; place < places; ++place) {
                for (bool sheet : {false, true}) {
                    const char* where[] = {" inside", " past an edge", " 1 mm from the edge"};
                    SCOPED_TRACE(std::string(kind.name) + " turned " + std::to_string(degrees) +
                                 where[place] + (sheet ? ", sheet of two" : ", one label"));
                    auto d = NewDesign(language, sheet);
                    auto element = kind.make(d->paper);
                    const QPoint shift = place == 0   ? QPoint(0, 0)
                                         : place == 1 ? past
                                                      : StartNearTheEdge(*element, degrees);
                    Place(*d, std::move(element), degrees, shift);
                    Check(*d, place != 1 ? kind.decodesAs : nullptr, 2, kind.text, degrees,
                          kind.reads);
                }
            }
        }
    }
}

} // namespace

TEST(TurnedPlacement, ZplPrintsTurnedCodesTablesAndIconsAsTheCanvasShowsThem) {
    CheckTurnedElements(kLanguages[0]);
}

TEST(TurnedPlacement, PplbPrintsTurnedCodesTablesAndIconsAsTheCanvasShowsThem) {
    CheckTurnedElements(kLanguages[1]);
}

TEST(TurnedPlacement, PplaPrintsTurnedCodesTablesAndIconsAsTheCanvasShowsThem) {
    CheckTurnedElements(kLanguages[2]);
}

// "^B9" takes the UPC-A a UPC-E stands for, and the printer suppresses its zeros again by its own
// rules: a content those rules do not give back goes as its bitmap. Upright and turned, the
// paper, the page render and the canvas read as the canvas's code; a content the rules give
// back keeps the printer's own field.
TEST(TurnedPlacement, ZplPrintsEachUpceAsTheCanvasShowsIt) {
    struct Case {
        const char* content;
        const char* reads;
        bool native;
    } cases[] = {
        {"0002405", "00024051", false}, {"0100005", "01000054", false},
        {"0100003", "01000039", false}, {"0100004", "01000049", false},
        {"0120004", "01200043", false}, {"0000005", "00000055", false},
        {"0120053", "01200538", false}, {"0654320", "06543208", true},
        {"0123453", "01234531", true},  {"0123454", "01234543", true},
        {"0123456", "01234565", true},
    };
    for (const Case& c : cases) {
        for (int degrees : {0, 90}) {
            SCOPED_TRACE(std::string(c.content) + " turned " + std::to_string(degrees));
            auto d = NewDesign(kLanguages[0], false);
            Place(*d, Retail("UPC E", c.content)(d->paper), degrees, QPoint(0, 0));
            EXPECT_EQ(Print(*d).paper.nativeCodes.size(), c.native ? 1u : 0u);
            Check(*d, "UPCE", 2, TextLine::Digits, degrees, c.reads);
        }
    }
}

// A 0.6 mm line, solid and dashed, lying on each edge, inside, and reaching past each edge:
// the part inside prints, cut at the edge; away from the edges the printer's own line may lie
// half a pen off the drawn one.
TEST(TurnedPlacement, StraightLinesOnAndPastEachEdgeKeepTheirPartInside) {
    struct LineCase {
        const char* name;
        QPoint from, to;
    };
    const int w = kLabelWidth, h = kLabelHeight;
    const LineCase cases[] = {
        {"on the top edge", {500, 0}, {4500, 0}},
        {"on the bottom edge", {500, h}, {4500, h}},
        {"on the left edge", {0, 500}, {0, 2500}},
        {"on the right edge", {w, 500}, {w, 2500}},
        {"across the middle", {500, 1500}, {4500, 1500}},
        {"down the middle", {2500, 500}, {2500, 2500}},
        {"past the left edge", {-1000, 1200}, {2000, 1200}},
        {"past the right edge", {3000, 1800}, {w + 1000, 1800}},
        {"past the top edge", {1200, -1000}, {1200, 2000}},
        {"past the bottom edge", {3800, 1000}, {3800, h + 1000}},
    };
    for (const Language& language : kLanguages) {
        for (const LineCase& c : cases) {
            for (int dash : {0, 2}) {
                for (bool sheet : {false, true}) {
                    SCOPED_TRACE(std::string(language.name) + ": " + c.name +
                                 (dash ? ", dashed" : ", solid") +
                                 (sheet ? ", sheet of two" : ", one label"));
                    auto d = NewDesign(language, sheet);
                    auto line = std::make_unique<DLine>(&d->paper, c.from, c.to);
                    line->penWidth = 60;
                    line->dashStyle = dash;
                    const int32_t id = line->GetId();
                    d->elements[id] = std::move(line);
                    Check(*d, nullptr, 4);
                }
            }
        }
    }
}
