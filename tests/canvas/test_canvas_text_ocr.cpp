// Texts on the canvas: every line of a text fitted to its box shows at every zoom, read back by
// OCR; a face of every kind installed shows its own glyphs, as Qt draws them; word art in a face
// of every way a name finds its family shows what the page render prints.
#include "CanvasTestSupport.h"

#include "model/DLabel.h"
#include "model/DWordArt.h"
#include "model/LabelFile.h"
#include "print/ZLFParser.h"
#include "tests/common/SameDrawing.h"
#include "tests/common/StoredFaces.h"
#include "tests/common/TextFaces.h"
#include "tests/common/TextOcr.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vantrix;
using canvastest::CanvasFixture;

namespace {

struct TextCase {
    const char* name;
    int hAlign;
    int32_t lineHeight; // 1/100 mm
    const char16_t* face;
    QString text;
    QStringList lines;
};

const TextCase kCases[] = {
    {"default font", 0, 318, u"宋体", "Line one\nLine two", {"Line one", "Line two"}},
    {"centred Arial", 1, 423, u"Arial", "Line one\nLine two", {"Line one", "Line two"}},
    {"three lines",
     2,
     360,
     u"Arial",
     "Alpha beta\nGamma delta\nEpsilon zeta",
     {"Alpha beta", "Gamma delta", "Epsilon zeta"}},
};

// The element's box on the screen, with a little room around it.
QRect ShownBox(const UIBaseCanvas& canvas, const DLabel& placed) {
    const double s = canvas.Scale();
    const int left = canvas.viewRect.left + canvas.paperRect.left;
    const int top = canvas.viewRect.top + canvas.paperRect.top;
    return QRect(left + static_cast<int>(std::lround(placed.x * s)) - 6,
                 top + static_cast<int>(std::lround(placed.y * s)) - 6,
                 static_cast<int>(std::lround(placed.width * s)) + 12,
                 static_cast<int>(std::lround(placed.height * s)) + 12);
}

} // namespace

TEST(CanvasTextOcr, EveryLineShowsAtEveryZoom) {
    for (const TextCase& c : kCases) {
        for (const float zoom : {0.75f, 1.0f, 1.5f, 2.0f, 4.0f}) {
            SCOPED_TRACE(std::string(c.name) + " at zoom " + std::to_string(zoom));
            // A view that holds the whole label at this zoom.
            const int viewWidth = static_cast<int>(6000 * 300 / 2540.0 * zoom) + 300;
            const int viewHeight = static_cast<int>(2500 * 300 / 2540.0 * zoom) + 300;
            CanvasFixture f(viewWidth, viewHeight, 6000, 2500, 300);
            UIBaseCanvas& canvas = *f.canvas;
            auto text = std::make_unique<DLabelMultiline>(&canvas.paper);
            text->font.lfHeight = c.lineHeight;
            text->font.setFaceName(c.face);
            text->horizontalAlignment = c.hAlign;
            text->text = c.text;
            text->x = 200;
            text->y = 200;
            text->Relayout(true); // fitted as the insert command fits it
            const DLabel& placed = *text;
            canvas.elements[text->GetId()] = std::move(text);
            canvas.SetZoom(zoom);
            const QImage image = f.Paint();
            const double s = canvas.Scale();
            const QRect box = ShownBox(canvas, placed);
            ASSERT_TRUE(image.rect().contains(box)) << box.x() << "," << box.y();
            EXPECT_TRUE(testsupport::ReadsAsLines(image.copy(box), c.lineHeight * s, c.lines));
        }
    }
}

// 宋体 stands for WenQuanYi Zen Hei, which has no bold style: bold shows emboldened, with more
// ink than normal weight, and breaks its lines where the page render and print break them.
TEST(CanvasTextOcr, BoldWithoutABoldStyleShowsEmboldened) {
    const QStringList boldLines{"Bold words", "wrap alike", "everywhere"};
    long ink[2] = {};
    for (const int weight : {400, 700}) {
        SCOPED_TRACE(weight);
        CanvasFixture f(900, 700, 6000, 2500, 300);
        UIBaseCanvas& canvas = *f.canvas;
        auto text = std::make_unique<DLabelMultiline>(&canvas.paper);
        text->font.lfHeight = 500;
        text->font.lfWeight = weight;
        text->text = QStringLiteral("Bold words wrap alike everywhere");
        text->x = 200;
        text->y = 200;
        text->width = 2800;
        text->height = 2000;
        text->Relayout(false);
        const DLabel& placed = *text;
        canvas.elements[text->GetId()] = std::move(text);
        canvas.SetZoom(1.0f);
        const QImage image = f.Paint();
        const double s = canvas.Scale();
        const QRect box = ShownBox(canvas, placed);
        ASSERT_TRUE(image.rect().contains(box));
        const QImage shown = image.copy(box);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                ink[weight == 700] += 255 - qGray(shown.pixel(x, y));
        if (weight == 700) {
            EXPECT_TRUE(testsupport::ReadsAsLines(shown, 500 * s, boldLines));
        }
    }
    EXPECT_GT(ink[1], ink[0] * 1.15);
}

// TrueType, OpenType with CFF outlines, Type 1 and 宋体: each face's glyphs as Qt draws them,
// at two zooms (no letter in a box).
TEST(CanvasTextFaces, EveryKindOfFaceShowsItsOwnGlyphs) {
    for (const testsupport::InstalledFace& face : testsupport::kInstalledFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString());
        ASSERT_EQ(testsupport::FaceKindOf(face), QString::fromLatin1(face.kind));
        for (const float zoom : {1.0f, 2.0f}) {
            SCOPED_TRACE(zoom);
            CanvasFixture f(1000, 700, 5000, 2000);
            UIBaseCanvas& canvas = *f.canvas;
            auto text = std::make_unique<DLabelSingleline>(&canvas.paper);
            text->font.setFaceName(face.face);
            text->font.lfHeight = 400;
            text->font.lfWeight = face.weight;
            text->text = QString::fromStdU16String(face.text);
            text->x = 200;
            text->y = 200;
            text->width = 4600;
            text->height = 400;
            canvas.elements[text->GetId()] = std::move(text);
            canvas.SetZoom(zoom);
            const QImage image = f.Paint();
            const double s = canvas.Scale();
            // The paper without its outline.
            const QRect paper(canvas.viewRect.left + canvas.paperRect.left + 2,
                              canvas.viewRect.top + canvas.paperRect.top + 2,
                              static_cast<int>(5000 * s) - 4, static_cast<int>(2000 * s) - 4);
            ASSERT_TRUE(image.rect().contains(paper));
            const QImage qt = testsupport::QtTextDrawing(
                QSize(paper.width() + 2, paper.height() + 2), s, face, QPointF(200, 200), 400);
            testsupport::ExpectSameDrawing(image.copy(paper),
                                           qt.copy(2, 2, paper.width(), paper.height()), 1);
        }
    }
}

// Word art in a face installed, aliased, mapped by the system's font configuration or mapped by
// nothing: the canvas at one pixel a dot shows the page render's drawing.
TEST(CanvasTextFaces, WordArtShowsWhatThePageRenderPrints) {
    for (const testsupport::StoredFace& face : testsupport::kStoredFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + " (" + face.how + ")");
        ASSERT_TRUE(testsupport::SystemAgrees(face));
        CanvasFixture f(700, 300, 6000, 1600);
        UIBaseCanvas& canvas = *f.canvas;
        auto art = std::make_unique<DWordArt>(&canvas.paper);
        art->x = 200;
        art->y = 200;
        art->width = 5600;
        art->height = 1200;
        art->font.setFaceName(face.face);
        art->font.lfHeight = 1000;
        art->text = QString::fromStdU16String(face.text);
        canvas.elements[art->GetId()] = std::move(art);
        canvas.SetZoom(1.0f);
        std::vector<char> bytes;
        ASSERT_EQ(EncodeZLFLabel(&canvas.paper, canvas.elements, bytes), 1);
        ZLFParser parser;
        ASSERT_EQ(parser.Parse(bytes.data(), static_cast<int>(bytes.size())), 0);
        QImage printed;
        ASSERT_EQ(parser.RenderPage(false, "", false, false, printed), 0)
            << parser.lastError.toStdString();
        const QImage image = f.Paint();
        // The paper without its outline.
        const QRect paper(canvas.viewRect.left + canvas.paperRect.left + 2,
                          canvas.viewRect.top + canvas.paperRect.top + 2, printed.width() - 4,
                          printed.height() - 4);
        ASSERT_TRUE(image.rect().contains(paper));
        testsupport::ExpectSameDrawing(image.copy(paper),
                                       printed.copy(2, 2, paper.width(), paper.height()));
    }
}
