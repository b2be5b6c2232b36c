// Every line of a text fitted in the designer prints at every printer resolution: the page
// render and the ZPL text graphic, read back by OCR.
#include "model/DLabel.h"
#include "model/DWordArt.h"
#include "model/LabelFile.h"
#include "print/ZLFParser.h"
#include "tests/common/TextOcr.h"
#include "tests/print/test_zpl_reader.h"

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

long DarkDots(const QImage& image) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

struct TextCase {
    const char* name;
    bool multiLine;
    int hAlign;
    int32_t lineHeight; // 1/100 mm
    const char16_t* face;
    int weight;
    QString text;
    QStringList lines; // as read
    int32_t width = 0; // 1/100 mm: the box set to this width; 0: fitted to the text
};

const TextCase kCases[] = {
    {"default font", true, 0, 318, u"宋体", 400, "Line one\nLine two", {"Line one", "Line two"}},
    {"centred Arial",
     true,
     1,
     423,
     u"Arial",
     400,
     "Line one\r\nLine two",
     {"Line one", "Line two"}},
    {"three bold lines",
     true,
     2,
     360,
     u"Arial",
     700,
     "Alpha beta\nGamma delta\nEpsilon zeta",
     {"Alpha beta", "Gamma delta", "Epsilon zeta"}},
    {"single line", false, 0, 318, u"宋体", 400, "Single line text", {"Single line text"}},
};

// The label as the designer makes it at 300 DPI: the text inserted without auto size, so the
// box is fitted to the text as it lays out.
QByteArray DesignedLabel(const TextCase& c, int dpi) {
    DPaper paper;
    paper.labelWidth = 6000;
    paper.labelHeight = 2500;
    paper.dpi = 300;
    paper.printerLanguage = QStringLiteral("ZPLII");
    std::unique_ptr<DLabel> text;
    if (c.multiLine)
        text = std::make_unique<DLabelMultiline>(&paper);
    else
        text = std::make_unique<DLabelSingleline>(&paper);
    text->font.lfHeight = c.lineHeight;
    text->font.lfWeight = c.weight;
    text->font.setFaceName(c.face);
    text->horizontalAlignment = c.hAlign;
    text->text = c.text;
    text->x = 300;
    text->y = 300;
    if (c.width > 0) {
        text->width = c.width;
        text->height = 2000;
        text->Relayout(false);
    } else {
        text->Relayout(true);
    }
    ElementMap elements;
    elements[text->GetId()] = std::move(text);
    paper.dpi = dpi; // printed on another printer
    std::vector<char> bytes;
    EXPECT_EQ(EncodeZLFLabel(&paper, elements, bytes), 1);
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

TEST(TextLinesOcr, EveryLinePrintsAtEveryResolution) {
    for (const TextCase& c : kCases) {
        for (const int dpi : {150, 203, 300, 600}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(dpi) + " DPI");
            const QByteArray label = DesignedLabel(c, dpi);
            ZLFParser parser;
            ASSERT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
            ASSERT_EQ(parser.paper.dpi, dpi);

            QImage page;
            ASSERT_EQ(parser.RenderPage(true, nullptr, false, false, page), 0)
                << parser.lastError.toStdString();
            const double linePixels = c.lineHeight * dpi / 2540.0;
            EXPECT_TRUE(testsupport::ReadsAsLines(page, linePixels, c.lines)) << "page render";

            std::vector<char> out;
            ASSERT_EQ(parser.EncodePrintJob(true, 1, nullptr, out, false), 0);
            const auto graphics = zpltest::ReadGraphics(std::string(out.begin(), out.end()));
            ASSERT_EQ(graphics.size(), 1u);
            ASSERT_TRUE(graphics[0].ok) << graphics[0].error;
            EXPECT_TRUE(testsupport::ReadsAsLines(graphics[0].ToImage(), linePixels, c.lines))
                << "ZPL graphic";
        }
    }
}

// 宋体 stands for WenQuanYi Zen Hei, which has no bold style: bold is drawn emboldened, with
// more ink than normal weight on the page render and in the ZPL graphic, and its wider advances
// break the lines at the same words in both (normal weight fits two words more on a line here).
TEST(TextLinesOcr, BoldWithoutABoldStyleIsEmboldened) {
    const QString words = QStringLiteral("Bold words wrap alike everywhere");
    const TextCase normal{"normal", true, 0, 500, u"宋体", 400, words, {}, 2800};
    const TextCase bold{"bold",  true, 0,     500,
                        u"宋体", 700,  words, {"Bold words", "wrap alike", "everywhere"},
                        2800};
    for (const int dpi : {203, 300}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        long pageInk[2] = {}, zplInk[2] = {};
        for (const TextCase* c : {&normal, &bold}) {
            const QByteArray label = DesignedLabel(*c, dpi);
            ZLFParser parser;
            ASSERT_EQ(parser.Parse(label.constData(), static_cast<int>(label.size())), 0);
            QImage page;
            ASSERT_EQ(parser.RenderPage(true, nullptr, false, false, page), 0);
            std::vector<char> out;
            ASSERT_EQ(parser.EncodePrintJob(true, 1, nullptr, out, false), 0);
            const auto graphics = zpltest::ReadGraphics(std::string(out.begin(), out.end()));
            ASSERT_EQ(graphics.size(), 1u);
            ASSERT_TRUE(graphics[0].ok) << graphics[0].error;
            const int i = c == &bold ? 1 : 0;
            pageInk[i] = DarkDots(page);
            zplInk[i] = DarkDots(graphics[0].ToImage());
            if (c == &bold) {
                const double linePixels = c->lineHeight * dpi / 2540.0;
                EXPECT_TRUE(testsupport::ReadsAsLines(page, linePixels, c->lines)) << "page render";
                EXPECT_TRUE(testsupport::ReadsAsLines(graphics[0].ToImage(), linePixels, c->lines))
                    << "ZPL graphic";
            }
        }
        EXPECT_GT(pageInk[1], pageInk[0] * 1.15) << "page render";
        EXPECT_GT(zplInk[1], zplInk[0] * 1.15) << "ZPL graphic";
    }
}

// Word art in 宋体 (no bold style) with B: emboldened on the canvas, the page render and the
// ZPL graphic, in a stretched and a per-character (arc) style.
TEST(TextLinesOcr, BoldWordArtWithoutABoldStyleIsEmboldened) {
    for (const int style : {0, 6}) {
        SCOPED_TRACE("warp style " + std::to_string(style));
        long canvasInk[2] = {}, pageInk[2] = {}, zplInk[2] = {};
        for (const int weight : {400, 700}) {
            DPaper paper;
            paper.labelWidth = 6000;
            paper.labelHeight = 3000;
            paper.dpi = 203;
            paper.printerLanguage = QStringLiteral("ZPLII");
            auto art = std::make_unique<DWordArt>(&paper);
            art->x = 300;
            art->y = 300;
            art->width = 5000;
            art->height = 2000;
            art->warpStyle = style;
            art->font.lfHeight = 600;
            art->font.lfWeight = weight;
            art->text = QStringLiteral("Bold art");
            const int i = weight == 700 ? 1 : 0;
            QImage shown(600, 300, QImage::Format_RGB32);
            shown.fill(Qt::white);
            {
                QPainter g(&shown);
                art->Draw(g, false, 0.1f);
            }
            canvasInk[i] = DarkDots(shown);
            ElementMap elements;
            elements[art->GetId()] = std::move(art);
            std::vector<char> bytes;
            ASSERT_EQ(EncodeZLFLabel(&paper, elements, bytes), 1);
            ZLFParser parser;
            ASSERT_EQ(parser.Parse(bytes.data(), static_cast<int>(bytes.size())), 0);
            QImage page;
            ASSERT_EQ(parser.RenderPage(true, nullptr, false, false, page), 0);
            pageInk[i] = DarkDots(page);
            std::vector<char> out;
            ASSERT_EQ(parser.EncodePrintJob(true, 1, nullptr, out, false), 0);
            const auto graphics = zpltest::ReadGraphics(std::string(out.begin(), out.end()));
            ASSERT_EQ(graphics.size(), 1u);
            ASSERT_TRUE(graphics[0].ok) << graphics[0].error;
            zplInk[i] = DarkDots(graphics[0].ToImage());
        }
        EXPECT_GT(canvasInk[1], canvasInk[0] * 1.1) << "canvas";
        EXPECT_GT(pageInk[1], pageInk[0] * 1.1) << "page render";
        EXPECT_GT(zplInk[1], zplInk[0] * 1.1) << "ZPL graphic";
    }
}
