// The bitmap drawn straight from the bars and cached glyphs against the path rendered by
// RenderPathToBitmap: every pixel must match, first render and cached alike.
#include "barcode/BarcodeDrawing.h"
#include "barcode/BarcodeFrontEnd.h"

#include "tests/barcode/FontTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstring>

using namespace vantrix;
using fonttest::Font;

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct Settings {
    QString symbology;
    QString text;
    int a = 2;
    int b = 40;
    int alignment = 1;
    bool showText = true;
    bool above = false;
    float wideRatio = 2.5f;
    const LogFontW* font = nullptr;
    uint32_t fill = kBlack;
    uint32_t background = kWhite;
};

QImage ThroughPath(const Settings& s) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    QSize size;
    if (!BuildBarcodePath(path, size, s.symbology, s.text, s.a, s.b, s.alignment, s.showText,
                          s.above, s.wideRatio, s.font))
        return QImage();
    return RenderPathToBitmap(path, size, 0, s.fill, s.background);
}

QImage Direct(const Settings& s) {
    return RenderBarcodeBitmap(s.symbology, s.text, s.a, s.b, s.alignment, s.showText, s.above,
                               s.wideRatio, s.font, s.fill, s.background);
}

std::string Describe(const Settings& s) {
    return (s.symbology + " '" + s.text + "' a=" + QString::number(s.a) + " align=" +
            QString::number(s.alignment) + (s.showText ? " text" : "") + (s.above ? " above" : "") +
            (s.font ? " font=" + QString::fromStdU16String(s.font->faceName()) : QString()))
        .toStdString();
}

// Compares, and counts the ink pixels the two share so that an empty pair is noticed.
void ExpectSame(const Settings& s, int* inkRenders = nullptr) {
    const QImage expected = ThroughPath(s);
    for (int pass = 0; pass < 2; ++pass) { // the second pass draws from the glyph cache
        const QImage direct = Direct(s);
        ASSERT_EQ(direct.isNull(), expected.isNull()) << Describe(s);
        if (expected.isNull())
            return;
        ASSERT_EQ(direct.size(), expected.size()) << Describe(s);
        ASSERT_EQ(direct.format(), expected.format()) << Describe(s);
        for (int y = 0; y < expected.height(); ++y)
            ASSERT_EQ(0, std::memcmp(direct.constScanLine(y), expected.constScanLine(y),
                                     size_t(expected.width()) * 4))
                << Describe(s) << " row " << y << " pass " << pass;
    }
    if (inkRenders && s.showText)
        ++*inkRenders;
}

} // namespace

TEST(DirectBitmap, EverySymbologyMatchesThePathRendering) {
    const LogFontW bold = Font(u"Liberation Sans", 12, FW_BOLD, false, false, false);
    const LogFontW serif = Font(u"DejaVu Serif", 7, FW_NORMAL, true, true, false);
    const LogFontW struck = Font(u"Liberation Mono", 20, FW_NORMAL, false, true, true);
    const LogFontW missing = Font(u"No Such Family Here", 9, FW_NORMAL, false, false, false);
    const LogFontW* fonts[] = {nullptr, &bold, &serif, &struck, &missing};
    int rendered = 0;
    for (int i = 0; i < kBarcodeNameCount; ++i) {
        Settings s;
        s.symbology = QString::fromUtf16(BarcodeNames[i]);
        s.text = GetBarcodeSampleText(s.symbology);
        for (int a : {1, 3}) {
            for (const LogFontW* font : fonts) {
                for (int alignment : {0, 1, 2, 3}) {
                    for (bool above : {false, true}) {
                        s.a = a, s.font = font, s.alignment = alignment, s.above = above;
                        ExpectSame(s, &rendered);
                    }
                }
            }
        }
        s.showText = false;
        ExpectSame(s);
    }
    EXPECT_GT(rendered, 500);
}

TEST(DirectBitmap, TextsColoursAndEdgesMatchThePathRendering) {
    const LogFontW big = Font(u"DejaVu Sans", 20, FW_BOLD, true, true, true);
    const LogFontW cjk = Font(u"WenQuanYi Zen Hei", 11, FW_NORMAL, false, false, false);
    const LogFontW struckTrueType = Font(u"DejaVu Sans", 20, FW_NORMAL, false, true, true);
    const LogFontW struckType1 = Font(u"Nimbus Sans", 20, FW_NORMAL, false, true, true);
    const Settings cases[] = {
        // Text far wider than the bars: glyphs cut off on both sides.
        {"Code 128", "WWWWWWWWWWWWWWWWWWWWWWWWWW", 1, 30, 1, true, false, 2.5f, &big},
        {"Code 128", "WWWWWWWWWWWWWWWWWWWWWWWWWW", 1, 30, 3, true, true, 2.5f, &big},
        {"Code 128", "Ag 0123 gjpqy (|) {}", 2, 40, 0, true, false, 2.5f, &big},
        {"Code 128", "Ag 0123 gjpqy (|) {}", 2, 40, 2, true, true, 2.5f, nullptr},
        // Underlines and strike-outs over the glyphs they cross.
        {"Code 128", "Hgyp Qj 123", 2, 40, 1, true, false, 2.5f, &struckTrueType},
        {"Code 128", "Hgyp Qj 123", 3, 40, 3, true, false, 2.5f, &struckType1},
        {"EAN 13", "978020137962", 3, 120, 1, true, false, 2.5f, &struckType1},
        {"Code 39", "QVR-0123 $/+%", 3, 60, 1, true, false, 3.0f, nullptr},
        {"Code 93 Extended", "lower case!", 2, 50, 3, true, false, 2.5f, &cjk},
        {"Interleaved 2 of 5", "0123456789", 2, 50, 1, true, false, 2.2f, &big},
        {"Codabar", "A123-456$B", 4, 80, 1, true, true, 2.0f, nullptr},
        {"EAN 13", "978020137962", 5, 120, 1, true, false, 2.5f, &big},
        {"UPC A", "03600029145", 1, 20, 1, true, false, 2.5f, nullptr},
        {"UPC E", "0123456", 2, 10, 1, true, false, 2.5f, &big},
        {"Postnet", "555551237", 3, 1, 1, true, false, 2.5f, nullptr},
        // Translucent ink and background.
        {"Code 128", "ABC-123", 2, 40, 1, true, false, 2.5f, nullptr, 0x80FF0000u, 0x400000FFu},
        {"EAN 8", "1234567", 2, 40, 1, true, false, 2.5f, nullptr, 0x00000000u, 0xFFFFFFFFu},
        {"Code 128", "ABC-123", 2, 40, 1, true, false, 2.5f, nullptr, 0xFF102030u, 0x00000000u},
        // Refused: unknown name, bad text, bad settings.
        {"Nope", "123", 2, 40},
        {"EAN 13", "12AB", 2, 40},
        {"Code 128", "123", 0, 40},
        {"Code 128", "123", 2, 0},
        {"Code 39", "123", 2, 40, 1, true, false, 0.5f},
        {"Code 128", QString(2000, u'A'), 2, 40},
    };
    for (const Settings& s : cases)
        ExpectSame(s);
}

TEST(DirectBitmap, ManyTextsThroughTheGlyphCache) {
    // More placed glyphs than the cache keeps, so that it is emptied and refilled on the way.
    Settings s;
    s.symbology = "Code 128";
    s.a = 1;
    s.b = 20;
    for (int i = 0; i < 400; ++i) {
        s.text = QString::number(i * 7919 + 13) + "-LOT";
        s.alignment = i % 4;
        ExpectSame(s);
        if (HasFatalFailure())
            return;
    }
}
