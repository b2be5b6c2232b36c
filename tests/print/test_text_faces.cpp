// Texts in every kind of installed face, and in a script no installed face covers, in every
// printer language. A face of any kind (TrueType, OpenType with CFF outlines, Type 1) draws its
// own glyphs on the canvas, in the page render and on paper, as Qt draws them. A bound text in a
// script no face covers (Devanagari: Qt draws each character as a box from a font with no
// family) prints as frames, as a plain text, underlined and struck out, bold, and as word art;
// the stream, drawn as its printer places it, is what the page render draws.

#include "model/DLabel.h"
#include "model/DWordArt.h"
#include "model/LabelFile.h"
#include "print/ZLFParser.h"
#include "tests/common/StoredFaces.h"
#include "tests/common/TextFaces.h"
#include "tests/print/PrinterDrawing.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <functional>

using namespace vantrix;

namespace {

QByteArray Fixture(const char* name) {
    QFile file(QStringLiteral(QVR_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

struct Language {
    const char* name;
    int dpi; // PPLA at 254 DPI: its tenths of a millimetre are the page render's dots
};
const Language kLanguages[] = {{"ZPLII", 203}, {"PPLB", 203}, {"PPLA", 254}};

const QString kRecordText = QStringLiteral("नमस्ते 123");

struct Design {
    DPaper paper;
    ElementMap elements;
};

// The stored label (one element of every kind, all at the top-left corner, the text bound to
// the record's "k") for a printer of `language`.
std::unique_ptr<Design> StoredLabel(const QByteArray& stored, const Language& language) {
    auto d = std::make_unique<Design>();
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    EXPECT_EQ(DecodeZLFLabel(stored.constData(), static_cast<size_t>(stored.size()), &d->paper,
                             d->elements, images, paths, true),
              ZLFStatus::Ok);
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    d->paper.dpi = language.dpi;
    return d;
}

// Keeps the bound text alone on a one-label page, for the test printers draw only some kinds of
// command; the designed text is the record's, as the canvas then shows it.
DLabel* BoundTextAlone(Design& d) {
    d.paper.rows = 1;
    d.paper.columns = 1;
    for (auto it = d.elements.begin(); it != d.elements.end();) {
        const auto* text = dynamic_cast<const DLabel*>(it->second.get());
        if (text && text->dataFieldName == u"k")
            ++it;
        else
            it = d.elements.erase(it);
    }
    EXPECT_EQ(d.elements.size(), 1u);
    if (d.elements.empty())
        return nullptr;
    auto* text = dynamic_cast<DLabel*>(d.elements.begin()->second.get());
    text->text = kRecordText;
    return text;
}

struct Printed {
    QImage rendered;
    std::string stream;
    printertest::Printout paper;
};

Printed Print(const Design& d, const QByteArray& record, const Language& language) {
    Printed p;
    std::vector<char> bytes;
    EXPECT_EQ(EncodeZLFLabel(&d.paper, d.elements, bytes), 1);
    ZLFParser parser;
    EXPECT_EQ(parser.Parse(bytes.data(), static_cast<int>(bytes.size())), 0);
    EXPECT_EQ(parser.RenderPage(false, record.constData(), false, false, p.rendered), 0)
        << parser.lastError.toStdString();
    std::vector<char> out;
    EXPECT_EQ(parser.EncodePrintJob(false, 1, record.constData(), out, false), 0)
        << parser.lastError.toStdString();
    p.stream.assign(out.begin(), out.end());
    if (language.name == std::string_view("PPLA"))
        p.paper = printertest::DrawPpla(p.stream, p.rendered.width(), p.rendered.height());
    else if (language.name == std::string_view("PPLB"))
        p.paper = printertest::DrawPplb(p.stream, 0, p.rendered.size());
    else
        p.paper = printertest::DrawZpl(p.stream);
    return p;
}

struct Variant {
    const char* name;
    std::function<void(Design&, DLabel&)> change;
};

// The text replaced by word art of the record's text, in the same place.
std::function<void(Design&, DLabel&)> AsWordArt(int warpStyle, int weight) {
    return [warpStyle, weight](Design& d, DLabel& text) {
        auto art = std::make_unique<DWordArt>(&d.paper);
        art->x = text.x;
        art->y = text.y;
        art->width = 3000;
        art->height = 800;
        art->warpStyle = warpStyle;
        art->font.lfHeight = 500;
        art->font.lfWeight = weight;
        art->text = kRecordText;
        d.elements.clear();
        d.elements[art->GetId()] = std::move(art);
    };
}

const Variant kVariants[] = {
    {"as stored", [](Design&, DLabel&) {}},
    {"underlined and struck out",
     [](Design&, DLabel& text) {
         text.font.lfUnderline = 1;
         text.font.lfStrikeOut = 1;
     }},
    {"bold", [](Design&, DLabel& text) { text.font.lfWeight = 700; }},
    {"word art", AsWordArt(0, 400)},
    {"bold word art on an arc", AsWordArt(6, 700)},
};

} // namespace

TEST(UncoveredScript, PrintsInEveryLanguage) {
    const QByteArray stored = Fixture("print-text-devanagari.zlf");
    const QByteArray record = Fixture("print-text-devanagari.json");
    ASSERT_FALSE(stored.isEmpty() || record.isEmpty());
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        // The whole label, every kind of element with it.
        const Printed p = Print(*StoredLabel(stored, language), record, language);
        EXPECT_FALSE(p.stream.empty());
        for (const Variant& variant : kVariants) {
            SCOPED_TRACE(variant.name);
            const std::unique_ptr<Design> d = StoredLabel(stored, language);
            DLabel* text = BoundTextAlone(*d);
            ASSERT_NE(text, nullptr);
            variant.change(*d, *text);
            // One place: the record alone, not the stored list of one.
            const Printed alone = Print(*d, record.mid(1, record.size() - 2), language);
            {
                SCOPED_TRACE("stream against the page render");
                printertest::ExpectSameDrawing(alone.paper.page, alone.rendered);
            }
            SCOPED_TRACE("canvas against the page render");
            printertest::ExpectSameDrawing(printertest::CanvasDrawing(d->paper, d->elements),
                                           alone.rendered);
        }
    }
}

namespace {

using testsupport::InstalledFace;

// Line height (1/100 mm) of the texts below: large enough that a frame round a letter lies well
// away from its strokes.
constexpr int kLine = 800;

// A label of `language` holding one line of `face.text` at each place given (1/100 mm).
std::unique_ptr<Design> TextLabel(const std::vector<std::pair<const InstalledFace*, QPoint>>& texts,
                                  const Language& language) {
    auto d = std::make_unique<Design>();
    d->paper.labelWidth = 10000;
    d->paper.labelHeight = 3000;
    d->paper.dpi = language.dpi;
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    for (const auto& [face, at] : texts) {
        auto text = std::make_unique<DLabelSingleline>(&d->paper);
        text->font.setFaceName(face->face);
        text->font.lfHeight = kLine;
        text->font.lfWeight = face->weight;
        text->text = QString::fromStdU16String(face->text);
        text->x = at.x();
        text->y = at.y();
        text->width = 9600;
        text->height = kLine;
        d->elements[text->GetId()] = std::move(text);
    }
    return d;
}

// The canvas, the page render and the printer's drawing of the stream each hold what Qt draws of
// the texts, to a dot.
void ExpectQtsDrawing(const Design& d, const QImage& qt, const Language& language) {
    const Printed p = Print(d, QByteArray(), language);
    {
        SCOPED_TRACE("page render");
        printertest::ExpectSameDrawing(p.rendered, qt, 1);
    }
    {
        SCOPED_TRACE("stream");
        printertest::ExpectSameDrawing(p.paper.page, qt, 1);
    }
    SCOPED_TRACE("canvas");
    printertest::ExpectSameDrawing(printertest::CanvasDrawing(d.paper, d.elements), qt, 1);
}

double DotsPerUnit(const Language& language) {
    return language.dpi / 2540.0;
}

QSize PageSize(const Design& d) {
    const double s = d.paper.dpi / 2540.0;
    return QSize(static_cast<int>(std::lround(d.paper.labelWidth * s)),
                 static_cast<int>(std::lround(d.paper.labelHeight * s)));
}

// Qt's own outline of each character of the record's text, a dot wide: for characters no face
// covers, the frames Qt's stand-in font gives them. The stored text (Arial, drawn with Liberation
// Sans) has its line 400 high at the label's corner, in a box 2000 by 500 that clips it.
QImage QtsFrames(QSize size, const Language& language) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(128);
    font.setHintingPreference(QFont::PreferNoHinting);
    QTextLayout layout(kRecordText, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    const double s = DotsPerUnit(language);
    g.setClipRect(QRectF(0, 0, 2000 * s, 500 * s));
    const double k = 400 * s / QFontMetricsF(font).lineSpacing();
    g.scale(k, k);
    for (const QGlyphRun& run : line.glyphRuns())
        for (qsizetype i = 0; i < run.glyphIndexes().size(); ++i)
            g.strokePath(
                run.rawFont().pathForGlyph(run.glyphIndexes()[i]).translated(run.positions()[i]),
                QPen(Qt::black, 0));
    return image;
}

} // namespace

TEST(UncoveredScript, ShowsFramesEverywhere) {
    const QByteArray stored = Fixture("print-text-devanagari.zlf");
    const QByteArray record = Fixture("print-text-devanagari.json");
    ASSERT_FALSE(stored.isEmpty() || record.isEmpty());
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const std::unique_ptr<Design> d = StoredLabel(stored, language);
        ASSERT_NE(BoundTextAlone(*d), nullptr);
        const Printed p = Print(*d, record.mid(1, record.size() - 2), language);
        const QImage frames = QtsFrames(p.rendered.size(), language);
        {
            SCOPED_TRACE("page render");
            printertest::ExpectSameDrawing(p.rendered, frames, 1);
        }
        {
            SCOPED_TRACE("stream");
            printertest::ExpectSameDrawing(p.paper.page, frames, 1);
        }
        SCOPED_TRACE("canvas");
        printertest::ExpectSameDrawing(printertest::CanvasDrawing(d->paper, d->elements), frames,
                                       1);
    }
}

// A face of every kind on the machine: its glyphs, not frames, everywhere.
TEST(TextFaces, EveryKindOfFaceDrawsItsOwnGlyphs) {
    for (const InstalledFace& face : testsupport::kInstalledFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString());
        ASSERT_EQ(testsupport::FaceKindOf(face), QString::fromLatin1(face.kind));
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(language.name);
            const std::unique_ptr<Design> d = TextLabel({{&face, QPoint(200, 200)}}, language);
            ExpectQtsDrawing(*d,
                             testsupport::QtTextDrawing(PageSize(*d), DotsPerUnit(language), face,
                                                        QPointF(200, 200), kLine),
                             language);
        }
    }
}

// A text in Helvetica, which Qt draws with a Type 1 face: once every letter sat in a box.
TEST(TextFaces, TheHelveticaLabelShowsItsLetters) {
    const QByteArray stored = Fixture("text-type1-helvetica.zlf");
    ASSERT_FALSE(stored.isEmpty());
    const InstalledFace helvetica{u"Helvetica", "Helvetica", "Type 1", u"Hello 123 World"};
    ASSERT_EQ(testsupport::FaceKindOf(helvetica), QStringLiteral("Type 1"));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const std::unique_ptr<Design> d = StoredLabel(stored, language);
        ExpectQtsDrawing(*d,
                         testsupport::QtTextDrawing(PageSize(*d), DotsPerUnit(language), helvetica,
                                                    QPointF(100, 100), 400),
                         language);
    }
}

namespace {

QByteArray InstalledType1(const char* file) {
    QFile font(QStringLiteral("/usr/share/fonts/type1/urw-base35/") + QString::fromLatin1(file));
    EXPECT_TRUE(font.open(QIODevice::ReadOnly)) << file;
    return font.readAll();
}

// Nimbus Roman's Type 1 face as the family "Nimbus Twins", with Nimbus Sans's font box: so at one
// size it has Nimbus Sans's style, ascent and descent, and only the family tells the two faces'
// glyphs apart.
QString RomanInSansMetrics() {
    static const QString family = [] {
        const QByteArray roman = InstalledType1("NimbusRoman-Regular.t1");
        const QByteArray sans = InstalledType1("NimbusSans-Regular.t1");
        auto box = [](const QByteArray& font) {
            const qsizetype at = font.indexOf("/FontBBox");
            return font.mid(at, font.indexOf('\n', at) - at);
        };
        // Only the clear text before the encrypted part changes.
        const qsizetype encrypted = roman.indexOf("eexec");
        if (encrypted < 0 || box(roman).isEmpty() || box(sans).isEmpty())
            return QString();
        QByteArray twin = roman.left(encrypted);
        twin.replace(box(roman), box(sans));
        twin.replace("Nimbus Roman", "Nimbus Twins");
        twin.replace("NimbusRoman", "NimbusTwins");
        const int id = QFontDatabase::addApplicationFontFromData(twin + roman.mid(encrypted));
        return QFontDatabase::applicationFontFamilies(id).value(0);
    }();
    return family;
}

} // namespace

// Two Type 1 faces of one style, ascent and descent at one size, in one label and then alone one
// after the other at the same place: each keeps its own glyphs in the kept glyph images.
TEST(TextFaces, TwoType1FacesOfOneStyleKeepTheirGlyphs) {
    ASSERT_EQ(RomanInSansMetrics(), QStringLiteral("Nimbus Twins"));
    const InstalledFace sans{u"Nimbus Sans [urw]", "Nimbus Sans [urw]", "Type 1",
                             u"Hamburgefonstiv 123"};
    const InstalledFace twin{u"Nimbus Twins", "Nimbus Twins", "Type 1", u"Hamburgefonstiv 123"};
    for (const InstalledFace* face : {&sans, &twin})
        ASSERT_EQ(testsupport::FaceKindOf(*face), QStringLiteral("Type 1"));
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        const double s = DotsPerUnit(language);
        {
            SCOPED_TRACE("one label");
            const std::unique_ptr<Design> d =
                TextLabel({{&sans, QPoint(200, 200)}, {&twin, QPoint(200, 1600)}}, language);
            QImage qt = testsupport::QtTextDrawing(PageSize(*d), s, sans, QPointF(200, 200), kLine);
            testsupport::DrawQtText(qt, s, twin, QPointF(200, 1600), kLine);
            ExpectQtsDrawing(*d, qt, language);
        }
        for (const InstalledFace* face : {&sans, &twin, &sans}) {
            SCOPED_TRACE(QString::fromStdU16String(face->face).toStdString() + " alone");
            const std::unique_ptr<Design> d = TextLabel({{face, QPoint(200, 200)}}, language);
            ExpectQtsDrawing(
                *d, testsupport::QtTextDrawing(PageSize(*d), s, *face, QPointF(200, 200), kLine),
                language);
        }
    }
}

namespace {

// A text with a decoration, on one line or several, in a face that holds both scripts (宋体) or
// in a Latin face whose Chinese comes from the fallback face.
struct DecoratedText {
    const char* name;
    const char16_t* face;
    const char16_t* text;
    bool multiLine;
    int height; // of the box (1/100 mm), for lines 400 apart
    int weight = 400;
};

const DecoratedText kDecoratedTexts[] = {
    {"Arial, one line", u"Arial", u"Hello 123 World 中文", false, 600},
    {"Helvetica, one line", u"Helvetica", u"Hello 123 World 中文", false, 600},
    {"宋体, one line", u"宋体", u"Hello 123 World 中文", false, 600},
    // The fallback's underline lies below the line's own height: the box clips it everywhere.
    {"Arial, one line in a box one line high", u"Arial", u"Hello 123 World 中文", false, 400},
    // A line of Latin alone between mixed lines, and a line that begins with Chinese.
    {"Arial, lines", u"Arial", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400},
    {"Helvetica, lines", u"Helvetica", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true,
     1400},
    {"宋体, lines", u"宋体", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400},
    // Emboldened, each glyph wider: so is the end of each run's decoration.
    {"宋体 bold, lines", u"宋体", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400,
     700},
};

struct Decoration {
    const char* name;
    bool underline;
    bool strikeOut;
};

const Decoration kDecorations[] = {{"underline", true, false}, {"strike-out", false, true}};

// A label of `language` holding `t`, 4 mm a line, at its centre, turned by `degrees` about its
// top-left corner, so that it stays on the label at every turn.
std::unique_ptr<Design> DecoratedLabel(const DecoratedText& t, const Decoration& decoration,
                                       int degrees, const Language& language) {
    auto d = std::make_unique<Design>();
    d->paper.labelWidth = 9000;
    d->paper.labelHeight = 9000;
    d->paper.dpi = language.dpi;
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    std::unique_ptr<DLabel> text;
    if (t.multiLine)
        text = std::make_unique<DLabelMultiline>(&d->paper);
    else
        text = std::make_unique<DLabelSingleline>(&d->paper);
    text->font.setFaceName(t.face);
    text->font.lfHeight = 400;
    text->font.lfWeight = t.weight;
    text->font.lfUnderline = decoration.underline ? 1 : 0;
    text->font.lfStrikeOut = decoration.strikeOut ? 1 : 0;
    text->text = QString::fromStdU16String(t.text);
    text->x = 4500;
    text->y = 4500;
    text->width = 4300;
    text->height = t.height;
    text->rotation = degrees;
    d->elements[text->GetId()] = std::move(text);
    return d;
}

// The dots of `decorated` that lie a dot or more away from those of `plain` (the same text
// undecorated, drawn the same way): the decoration's own dots but where it crosses a glyph, so
// that two drawings whose glyphs lie a dot apart give the same.
QImage Marks(const QImage& decorated, const QImage& plain) {
    QImage marks = printertest::Blacks(decorated);
    const QImage under = printertest::Blacks(plain);
    auto glyphNear = [&under](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (under.rect().contains(x + dx, y + dy) &&
                    under.constScanLine(y + dy)[x + dx] == 0)
                    return true;
        return false;
    };
    for (int y = 0; y < marks.height(); ++y)
        for (int x = 0; x < marks.width(); ++x)
            if (marks.constScanLine(y)[x] == 0 && glyphNear(x, y))
                marks.scanLine(y)[x] = 255;
    return marks;
}

// The decoration's own dots of `drawn` are those of `expected`; where `expected` has none (the
// box clipped them), `drawn` has none either.
void ExpectSameMarks(const QImage& drawn, const QImage& expected) {
    if (printertest::BlackBounds(expected).isEmpty())
        EXPECT_TRUE(printertest::BlackBounds(drawn).isEmpty())
            << "a decoration the page render does not draw";
    else
        printertest::ExpectSameDrawing(drawn, expected, 1);
}

} // namespace

// An underlined text prints one underline a line, where the page render draws it (for a Latin
// face with the Chinese fallback: the fallback's, lower than the Latin face's own, clear of the
// letters), and a struck-out text each run's strike-out where the page render draws it: in every
// printer language, on one line and several, at every turn. The canvas draws them there too.
TEST(TextFaces, DecorationsPrintWhereThePageRenderDrawsThem) {
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        for (const DecoratedText& t : kDecoratedTexts) {
            SCOPED_TRACE(t.name);
            for (const Decoration& decoration : kDecorations) {
                SCOPED_TRACE(decoration.name);
                for (int degrees : {0, 90, 180, 270}) {
                    SCOPED_TRACE(std::to_string(degrees) + " degrees");
                    const std::unique_ptr<Design> d =
                        DecoratedLabel(t, decoration, degrees, language);
                    const Printed p = Print(*d, QByteArray(), language);
                    const QImage canvas = printertest::CanvasDrawing(d->paper, d->elements);
                    {
                        SCOPED_TRACE("stream against the page render");
                        printertest::ExpectSameDrawing(p.paper.page, p.rendered, 1);
                    }
                    {
                        SCOPED_TRACE("canvas against the page render");
                        printertest::ExpectSameDrawing(canvas, p.rendered, 1);
                    }
                    if (!decoration.underline)
                        continue;
                    // The underline's own dots, held apart from the glyphs'. (A strike-out's own
                    // dots are the bits between glyphs: the whole drawing holds it.)
                    const std::unique_ptr<Design> plain =
                        DecoratedLabel(t, Decoration{"none", false, false}, degrees, language);
                    const Printed q = Print(*plain, QByteArray(), language);
                    const QImage rendered = Marks(p.rendered, q.rendered);
                    {
                        SCOPED_TRACE("the stream's underline against the page render's");
                        ExpectSameMarks(Marks(p.paper.page, q.paper.page), rendered);
                    }
                    SCOPED_TRACE("the canvas's underline against the page render's");
                    ExpectSameMarks(
                        Marks(canvas, printertest::CanvasDrawing(plain->paper, plain->elements)),
                        rendered);
                }
            }
        }
    }
}

namespace {

using testsupport::StoredFace;

// A 60 x 16 mm label of `language` holding one 56 x 12 mm word art of `text` in `face`.
std::unique_ptr<Design> WordArtLabel(const char16_t* face, const char16_t* text, int warpStyle,
                                     int weight, const Language& language) {
    auto d = std::make_unique<Design>();
    d->paper.labelWidth = 6000;
    d->paper.labelHeight = 1600;
    d->paper.dpi = language.dpi;
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    auto art = std::make_unique<DWordArt>(&d->paper);
    art->x = 200;
    art->y = 200;
    art->width = 5600;
    art->height = 1200;
    art->warpStyle = warpStyle;
    art->font.setFaceName(face);
    art->font.lfHeight = 1000;
    art->font.lfWeight = weight;
    art->text = QString::fromStdU16String(text);
    d->elements[art->GetId()] = std::move(art);
    return d;
}

struct WordArtKind {
    const char* name;
    int warpStyle;
    int weight;
};
const WordArtKind kWordArtKinds[] = {{"stretched", 0, 400}, {"bold on an arc", 6, 700}};

} // namespace

// Word art in a face of every way a name finds its family (installed, aliased, mapped by the
// system's font configuration, mapped by nothing): the canvas, the page render and each printer
// language draw the one family, the family the system maps the name to.
TEST(StoredFaces, WordArtDrawsTheSameFaceEverywhere) {
    for (const StoredFace& face : testsupport::kStoredFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + " (" + face.how + ")");
        ASSERT_TRUE(testsupport::SystemAgrees(face));
        for (const WordArtKind& kind : kWordArtKinds) {
            SCOPED_TRACE(kind.name);
            for (const Language& language : kLanguages) {
                SCOPED_TRACE(language.name);
                const std::unique_ptr<Design> d =
                    WordArtLabel(face.face, face.text, kind.warpStyle, kind.weight, language);
                const Printed p = Print(*d, QByteArray(), language);
                {
                    SCOPED_TRACE("stream against the page render");
                    printertest::ExpectSameDrawing(p.paper.page, p.rendered);
                }
                {
                    SCOPED_TRACE("canvas against the page render");
                    printertest::ExpectSameDrawing(
                        printertest::CanvasDrawing(d->paper, d->elements), p.rendered);
                }
                SCOPED_TRACE("page render against the family's own page render");
                const std::unique_ptr<Design> family =
                    WordArtLabel(face.family, face.text, kind.warpStyle, kind.weight, language);
                printertest::ExpectSameDrawing(p.rendered,
                                               Print(*family, QByteArray(), language).rendered, 1);
            }
        }
    }
}

// The same faces in a text element: the canvas, the page render and each printer language hold
// what Qt draws of the family the system maps the name to.
TEST(StoredFaces, TextDrawsTheSameFaceEverywhere) {
    for (const StoredFace& face : testsupport::kStoredFaces) {
        SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + " (" + face.how + ")");
        ASSERT_TRUE(testsupport::SystemAgrees(face));
        const QByteArray family = QString::fromStdU16String(face.family).toUtf8();
        const InstalledFace stored{face.face, family.constData(), "", face.text};
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(language.name);
            const std::unique_ptr<Design> d = TextLabel({{&stored, QPoint(200, 200)}}, language);
            ExpectQtsDrawing(*d,
                             testsupport::QtTextDrawing(PageSize(*d), DotsPerUnit(language), stored,
                                                        QPointF(200, 200), kLine),
                             language);
        }
    }
}
