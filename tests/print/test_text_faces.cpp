// Texts in every kind of installed face, and in a script no installed face covers, in every
// printer language. A face of any kind (TrueType, OpenType with CFF outlines, Type 1) draws its
// own glyphs on the canvas, in the page render and on paper, as Qt draws them. A bound text in a
// script no face covers (Devanagari: Qt draws each character as a box from a font with no
// family) prints as frames, as a plain text, underlined and struck out, bold, and as word art;
// the stream, drawn as its printer places it, is what the page render draws.

#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/DTable.h"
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
#include <algorithm>
#include <climits>
#include <functional>
#include <set>
#include <span>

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

// An empty label for a printer of `language`.
std::unique_ptr<Design> EmptyLabel(const Language& language) {
    auto d = std::make_unique<Design>();
    d->paper.dpi = language.dpi;
    d->paper.printerLanguage = QString::fromLatin1(language.name);
    return d;
}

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
    auto d = EmptyLabel(language);
    d->paper.labelWidth = 10000;
    d->paper.labelHeight = 3000;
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
// in a Latin face whose Chinese comes from the fallback face; or with marks above and below its
// letters that pass the line's own top and bottom.
struct DecoratedText {
    const char* name;
    const char16_t* face;
    const char16_t* text;
    bool multiLine;
    int height; // of the box (1/100 mm)
    int weight = 400;
    bool autoSize = false; // the box measured from the text, as the text wizard makes it
    int line = 400;        // 1/100 mm
};

const DecoratedText kDecoratedTexts[] = {
    {"Arial, one line", u"Arial", u"Hello 123 World 中文", false, 600},
    {"Helvetica, one line", u"Helvetica", u"Hello 123 World 中文", false, 600},
    {"宋体, one line", u"宋体", u"Hello 123 World 中文", false, 600},
    // The fallback's underline would lie below the line's own height: it rises into the line.
    {"Arial, one line in a box one line high", u"Arial", u"Hello 123 World 中文", false, 400},
    // A line of Latin alone between mixed lines, and a line that begins with Chinese.
    {"Arial, lines", u"Arial", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400},
    {"Helvetica, lines", u"Helvetica", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true,
     1400},
    {"宋体, lines", u"宋体", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400},
    // Emboldened, each glyph wider: so is the end of each run's decoration.
    {"宋体 bold, lines", u"宋体", u"Hello 中文 123\r\nLatin only\r\n中文 World gy", true, 1400,
     700},
    // Stacked accents above the line's top, and Arabic vowel marks below its bottom: auto-sized,
    // nothing clips them; in a box one line high, the box does. Once the printer languages cut
    // them from an auto-sized text, so that Ấ and Ẫ printed as Â, Ề as Ê and Ồ as Ô.
    {"DejaVu Sans, stacked accents, auto size", u"DejaVu Sans", u"Ǻ Ấ Ề Ồ Ẫ", false, 600, 400, true,
     600},
    {"DejaVu Sans, stacked accents, fixed box", u"DejaVu Sans", u"Ǻ Ấ Ề Ồ Ẫ", false, 600, 400,
     false, 600},
    // Their marks reach the line's top and bottom, no further.
    {"DejaVu Sans, capitals with accents, auto size", u"DejaVu Sans", u"CỘNG HÒA XÃ HỘI", false,
     500, 400, true, 500},
    {"DejaVu Sans, capitals with accents, fixed box", u"DejaVu Sans", u"CỘNG HÒA XÃ HỘI", false,
     500, 400, false, 500},
    {"DejaVu Sans, accented lines, auto size", u"DejaVu Sans", u"Ǻ Ấ Ề\r\nCỘNG HÒA\r\nỖ Ẫ gy", true,
     1800, 400, true, 600},
    {"Arial, vowelled Arabic, auto size", u"Arial", u"شَمْسٍ بِالْعَالَمِ", false, 400, 400, true, 400},
    {"Arial, vowelled Arabic, fixed box", u"Arial", u"شَمْسٍ بِالْعَالَمِ", false, 400},
    {"Times, vowelled Arabic, auto size", u"Times", u"شَمْسٍ بِالْعَالَمِ", false, 400, 400, true, 400},
    {"Times, vowelled Arabic, fixed box", u"Times", u"شَمْسٍ بِالْعَالَمِ", false, 400},
    {"宋体, vowelled Arabic, auto size", u"宋体", u"شَمْسٍ بِالْعَالَمِ", false, 400, 400, true, 400},
    {"宋体, vowelled Arabic, fixed box", u"宋体", u"شَمْسٍ بِالْعَالَمِ", false, 400},
};

struct Decoration {
    const char* name;
    bool underline;
    bool strikeOut;
};

const Decoration kDecorations[] = {{"underline", true, false}, {"strike-out", false, true}};
const Decoration kUnderline = kDecorations[0];
const Decoration kPlain{"none", false, false};

std::unique_ptr<DLabel> NewText(Design& d, bool multiLine) {
    if (multiLine)
        return std::make_unique<DLabelMultiline>(&d.paper);
    return std::make_unique<DLabelSingleline>(&d.paper);
}

// A label of `language` holding `t` at its centre, turned by `degrees` about its top-left corner,
// so that it stays on the label at every turn.
std::unique_ptr<Design> DecoratedLabel(const DecoratedText& t, const Decoration& decoration,
                                       int degrees, const Language& language) {
    auto d = EmptyLabel(language);
    d->paper.labelWidth = 9000;
    d->paper.labelHeight = 9000;
    std::unique_ptr<DLabel> text = NewText(*d, t.multiLine);
    text->font.setFaceName(t.face);
    text->font.lfHeight = t.line;
    text->font.lfWeight = t.weight;
    text->font.lfUnderline = decoration.underline ? 1 : 0;
    text->font.lfStrikeOut = decoration.strikeOut ? 1 : 0;
    text->text = QString::fromStdU16String(t.text);
    text->x = 4500;
    text->y = 4500;
    text->width = 4300;
    text->height = t.height;
    if (t.autoSize) {
        text->autoSize = true;
        text->Relayout(true);
    }
    text->rotation = degrees;
    d->elements[text->GetId()] = std::move(text);
    return d;
}

// The element's box on the page in dots, as the page render places it, and the place of a dot's
// centre in the text's own frame: along the line, and down from the box's top.
struct PlacedBox {
    QRect page;
    QPointF origin;
    int degrees = 0;

    QPointF InText(QPointF dot) const {
        const QPointF p = dot - origin;
        switch (degrees) {
        case 90:
            return {p.y(), -p.x()};
        case 180:
            return -p;
        case 270:
            return {-p.y(), p.x()};
        default:
            return p;
        }
    }

    // The text line (of `lines`, `lineDots` apart) the dot at `x`, `y` lies on, and the whole dot
    // along and down the text it lies at.
    int LineOf(int x, int y, int lines, double lineDots, QPoint& at) const {
        const QPointF centre = InText(QPointF(x + 0.5, y + 0.5));
        at = QPoint(static_cast<int>(std::floor(centre.x())),
                    static_cast<int>(std::floor(centre.y())));
        return std::clamp(static_cast<int>(centre.y() / lineDots), 0, lines - 1);
    }
};

PlacedBox BoxOf(const Design& d) {
    const DElement& e = *d.elements.begin()->second;
    const double s = d.paper.dpi / 2540.0;
    const int x = static_cast<int>(std::lround(e.x * s)),
              y = static_cast<int>(std::lround(e.y * s));
    const Rect r = e.GetRect();
    const int w = static_cast<int>(std::lround(r.Width() * s));
    const int h = static_cast<int>(std::lround(r.Height() * s));
    PlacedBox box{QRect(x, y, w, h), QPointF(x, y), e.rotation};
    if (e.rotation == 90)
        box.page = QRect(x - h, y, h, w);
    else if (e.rotation == 180)
        box.page = QRect(x - w, y - h, w, h);
    else if (e.rotation == 270)
        box.page = QRect(x, y - w, h, w);
    return box;
}

// The page render's dots outside the element's box (an auto-sized text's marks above and below
// its lines, and any ink past its ends; nothing where the box clips) each lie within a dot of a
// dot of `printed`.
void ExpectTheInkOutsideTheBox(const QImage& printed, const QImage& rendered, const QRect& box) {
    QImage outside = printertest::Blacks(rendered);
    for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), outside.height() - 1); ++y)
        for (int x = std::max(box.left(), 0); x <= std::min(box.right(), outside.width() - 1); ++x)
            outside.scanLine(y)[x] = 255;
    EXPECT_GE(printertest::NearShare(outside, printertest::Blacks(printed), 1), 0.95)
        << "ink outside the box not printed";
}

// The dots of `decorated` that lie a dot or more away from those of `plain` (the same text
// undecorated, drawn the same way): the decoration's own dots but where it crosses a glyph, so
// that two drawings whose glyphs lie a dot apart give the same.
QImage Marks(const QImage& decorated, const QImage& plain) {
    QImage marks = printertest::Blacks(decorated);
    const QImage under = printertest::Blacks(plain);
    const QRect within = under.rect();
    auto glyphNear = [&under, &within](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (within.contains(x + dx, y + dy) && under.constScanLine(y + dy)[x + dx] == 0)
                    return true;
        return false;
    };
    const int width = marks.width();
    for (int y = 0; y < marks.height(); ++y) {
        uchar* row = marks.scanLine(y);
        for (int x = 0; x < width; ++x)
            if (row[x] == 0 && glyphNear(x, y))
                row[x] = 255;
    }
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
// face with the Chinese fallback: the fallback's, lower than the Latin face's own, kept inside the
// line), and a struck-out text each run's strike-out where the page render draws it: in every
// printer language, on one line and several, at every turn. The canvas draws them there too. So
// do a text's marks above and below its lines: all of them where the text is auto-sized, which
// nothing clips.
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
                        ExpectTheInkOutsideTheBox(p.paper.page, p.rendered, BoxOf(*d).page);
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
                        DecoratedLabel(t, kPlain, degrees, language);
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
    auto d = EmptyLabel(language);
    d->paper.labelWidth = 6000;
    d->paper.labelHeight = 1600;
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

namespace {

// The bands of rows of `image` that are black without a break from `from` to `to`.
int SolidBands(const QImage& image, int from, int to) {
    const QImage black = printertest::Blacks(image);
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < black.height(); ++y) {
        const uchar* row = black.constScanLine(y);
        const bool solid = std::all_of(row + from, row + to + 1, [](uchar v) { return v == 0; });
        bands += solid && !inBand ? 1 : 0;
        inBand = solid;
    }
    return bands;
}

// The label as each output draws it: the canvas, the page render and the stream as its printer
// places it.
std::vector<std::pair<const char*, QImage>> Drawings(const Design& d, const Printed& p) {
    return {{"canvas", printertest::CanvasDrawing(d.paper, d.elements)},
            {"page render", p.rendered},
            {"stream", p.paper.page}};
}

} // namespace

// Word art underlined and struck out: the underline crosses the descenders and the strike-out
// the stems, and both add to the glyphs there, as Qt draws a decorated text, on the canvas, in the
// page render and in each printer language, in faces whose outlines run either way (TrueType, and
// the PostScript outlines of the URW faces Helvetica, Times, Palatino and Courier resolve to), in
// a face's own style and emboldened. Stretched, the two lines stay solid; on an arc, no dot of the
// glyphs is lost; in every style the canvas draws what paper shows, and paper shows the ink the
// page render draws past the box. The crossings were once cut
// out of the glyphs (of every face on the canvas, of the PostScript faces everywhere), and the
// emboldened decorations were emboldened too, on the canvas thicker than on paper.
TEST(WordArt, DecorationsStaySolidWhereTheyCrossTheGlyphs) {
    struct Face {
        const char16_t* face;
        int weight;
        const char16_t*
            text; // all in the face itself: a fallback's strike-out lies higher or lower
    };
    const Face faces[] = {
        {u"DejaVu Sans", 400, u"Hgyp שלום"},
        {u"宋体", 700, u"Hgyp 中文"},
        {u"Helvetica", 400, u"HHgyp Hg"},
        {u"Times", 400, u"HHgyp Hg"},
        {u"Palatino", 400, u"HHgyp Hg"},
        {u"Courier", 400, u"HHgyp Hg"},
        // A tab, as pasted into the text: it takes no room, as in plain word art, and the lines
        // run on across it, on the canvas as on paper.
        {u"Arial", 400, u"abc\tdef gh"},
        {u"Helvetica", 400, u"abc\tdef gh"},
        {u"宋体", 700, u"abc\tdef gh"},
    };
    struct Style {
        const char* name;
        int warpStyle;
    };
    const Style styles[] = {{"stretched", 0}, {"near to far", 4}, {"on an arc", 6}};
    for (const Face& face : faces)
        for (const Style& style : styles) {
            SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() + ", weight " +
                         std::to_string(face.weight) + ", " + style.name);
            for (const Language& language : kLanguages) {
                SCOPED_TRACE(language.name);
                const std::unique_ptr<Design> plain =
                    WordArtLabel(face.face, face.text, style.warpStyle, face.weight, language);
                const std::unique_ptr<Design> d =
                    WordArtLabel(face.face, face.text, style.warpStyle, face.weight, language);
                auto& art = static_cast<DWordArt&>(*d->elements.begin()->second);
                art.font.lfUnderline = 1;
                art.font.lfStrikeOut = 1;
                const Printed p = Print(*d, QByteArray(), language);
                const auto drawings = Drawings(*d, p);
                const auto plainDrawings = Drawings(*plain, Print(*plain, QByteArray(), language));
                for (size_t i = 0; i < drawings.size(); ++i) {
                    const auto& [name, drawn] = drawings[i];
                    SCOPED_TRACE(name);
                    const QImage black = printertest::Blacks(drawn);
                    const QRect ink = printertest::BlackBounds(black);
                    ASSERT_FALSE(ink.isEmpty());
                    if (style.warpStyle == 0) {
                        // Inside the ink's ends by two dots: the decorations' own ends may round
                        // apart.
                        EXPECT_EQ(SolidBands(drawn, ink.left() + 2, ink.right() - 2), 2)
                            << "an underline and a strike-out, each unbroken";
                    } else if (style.warpStyle == 6) {
                        // Each character keeps its place with or without its decorations.
                        const QImage glyphs = printertest::Blacks(plainDrawings[i].second);
                        int dots = 0, lost = 0;
                        for (int y = 0; y < glyphs.height(); ++y)
                            for (int x = 0; x < glyphs.width(); ++x) {
                                const bool glyph = glyphs.constScanLine(y)[x] == 0;
                                dots += glyph ? 1 : 0;
                                lost += glyph && black.constScanLine(y)[x] != 0 ? 1 : 0;
                            }
                        // The canvas's antialiased edges may round a dot apart.
                        EXPECT_LE(lost, dots / 200) << "glyph dots the decorations cut away";
                    }
                }
                {
                    SCOPED_TRACE("canvas against the page render");
                    printertest::ExpectSameDrawing(drawings[0].second, p.rendered);
                }
                SCOPED_TRACE("stream against the page render");
                printertest::ExpectSameDrawing(p.paper.page, p.rendered);
                // A glyph turned on the arc past the box prints as the page draws it.
                ExpectTheInkOutsideTheBox(p.paper.page, p.rendered, BoxOf(*d).page);
            }
        }
}

// Emboldened word art whose letter carries a pile of the same mark, as "zalgo" text pasted from
// the web holds: drawn on the canvas and printed in every language, stretched and on an arc the
// pile draws as one mark does (on an arc once each mark took a place of its own). Once the
// emboldening recursed through the pile until the stack ran out.
TEST(WordArt, PiledMarksDrawAndPrint) {
    const QString piled = QStringLiteral("ש") + QString(2000, QChar(0x0301));
    const std::u16string text = piled.toStdU16String();
    for (int style : {0, 6})
        for (const Language& language : kLanguages) {
            SCOPED_TRACE(std::string(language.name) + ", style " + std::to_string(style));
            const std::unique_ptr<Design> d =
                WordArtLabel(u"宋体", text.c_str(), style, 700, language);
            const Printed p = Print(*d, QByteArray(), language);
            const auto drawings = Drawings(*d, p);
            for (const auto& [name, drawn] : drawings) {
                SCOPED_TRACE(name);
                EXPECT_FALSE(printertest::BlackBounds(printertest::Blacks(drawn)).isEmpty());
            }
            const std::unique_ptr<Design> one =
                WordArtLabel(u"宋体", u"ש\u0301", style, 700, language);
            const Printed q = Print(*one, QByteArray(), language);
            const auto single = Drawings(*one, q);
            for (size_t i = 0; i < drawings.size(); ++i) {
                SCOPED_TRACE(std::string(drawings[i].first) + " against one mark's");
                printertest::ExpectSameDrawing(drawings[i].second, single[i].second, 1);
            }
        }
}

namespace {

// The columns of a black and white drawing that hold ink, in runs from left to right (each as
// high as the drawing): on a gentle arc, a character's each.
std::vector<QRect> InkColumns(const QImage& black) {
    std::vector<QRect> runs;
    for (int x = 0; x < black.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < black.height() && !ink; ++y)
            ink = black.constScanLine(y)[x] == 0;
        if (!ink)
            continue;
        if (runs.empty() || runs.back().right() != x - 1)
            runs.emplace_back(x, 0, 1, black.height());
        runs.back().setRight(x);
    }
    return runs;
}

// How far right of the line from its highest ink to its lowest a run of columns holds its ink
// on average: a bracket's bulge, whichever way the arc turns it. ( bulges left, ) right.
double Bulge(const QImage& black, const QRect& run) {
    QPointF top, bottom, sum;
    int count = 0;
    for (int y = 0; y < black.height(); ++y) {
        const uchar* row = black.constScanLine(y);
        for (int x = run.left(); x <= run.right(); ++x) {
            if (row[x] != 0)
                continue;
            if (count == 0)
                top = QPointF(x, y);
            bottom = QPointF(x, y);
            sum += QPointF(x, y);
            ++count;
        }
    }
    if (count == 0 || bottom.y() <= top.y())
        return 0;
    const QPointF middle = sum / count;
    const double chord =
        top.x() + (bottom.x() - top.x()) * (middle.y() - top.y()) / (bottom.y() - top.y());
    return middle.x() - chord;
}

} // namespace

// Word art on an arc or the circle places a text's characters as the line reads, on the canvas, in
// the page render and in each printer language: "שלום" puts its tall ל right of the middle, as a
// text shows it; "سلام" its narrow alef left of its lam (the lam-alef ligature's two letters once
// kept their stored order); a bracket pair faces the word inside it, as Qt mirrors it in a
// right-to-left run; a character outside the BMP takes one place and draws once (its two UTF-16
// units once took two, each drawn as a box). The characters once ran in stored order from the
// left.
// A letter keeps the marks typed after it (Hebrew points, Arabic vowels, accents, tone marks)
// in its own place, in every script the installed faces cover, TrueType and PostScript: the
// letters stand where those of the same text without its marks stand, and a text typed with
// composed letters draws the same. Each mark once took a place of its own.
// On the straight styles a line separator (U+2028) draws as a line feed does, the whole text on
// the one line: the canvas, the page render and the stream are those of the text with a line feed
// in its place, and the stored text keeps its separator. What followed it once went undrawn. The
// arcs read it in the same order.
TEST(WordArt, ArcCharactersRunAsTheLineReads) {
    struct Case {
        const char16_t* face;
        const char16_t* text;
        const char* reads;
        std::function<void(const QImage& black)> check;
        const char16_t* letters = nullptr; // the text without its marks: its dots are all drawn
        const char16_t* same = nullptr;    // the text typed otherwise: drawn the same
        bool straight = false; // on the straight styles, drawn and printed exactly as `same`
    };
    const auto none = [](const QImage&) {};
    const Case cases[] = {
        {u"DejaVu Sans", u"שלום", "the ל's top right of the middle",
         [](const QImage& black) {
             const QRect ink = printertest::BlackBounds(black);
             const uchar* top = black.constScanLine(ink.top());
             const int tip = static_cast<int>(std::find(top, top + black.width(), 0) - top);
             EXPECT_GT(tip, ink.center().x());
         }},
        {u"DejaVu Sans", u"سلام", "م ا ل س from the left: the second narrower than the third",
         [](const QImage& black) {
             const std::vector<QRect> characters = InkColumns(black);
             ASSERT_EQ(characters.size(), 4u);
             EXPECT_LT(characters[1].width(), characters[2].width());
         }},
        {u"DejaVu Sans", u"(שלום)",
         "( ם ו ל ש ) from the left: each bracket bulging away from the word",
         [](const QImage& black) {
             const std::vector<QRect> characters = InkColumns(black);
             ASSERT_EQ(characters.size(), 6u);
             EXPECT_LT(Bulge(black, characters.front()), -1);
             EXPECT_GT(Bulge(black, characters.back()), 1);
         }},
        {u"DejaVu Sans", u"中\U00020bb7文", "three places, the middle one drawn once",
         [](const QImage& black) { EXPECT_EQ(InkColumns(black).size(), 3u); }},
        {u"DejaVu Sans", u"שָׁלוֹם עוֹלָם", "Hebrew points on their letters", none, u"שלום עולם"},
        {u"Arial", u"שָׁלוֹם עוֹלָם", "Hebrew points on their letters", none, u"שלום עולם"},
        {u"DejaVu Sans", u"مُحَمَّد رَسُول", "Arabic vowels on their letters", none, u"محمد رسول"},
        {u"DejaVu Sans", u"cafe\u0301 Vie\u0323\u0302t", "accents typed after their letters", none,
         u"cafe Viet", u"café Việt"},
        {u"Arial", u"cafe\u0301 Vie\u0323\u0302t", "accents typed after their letters", none,
         u"cafe Viet", u"café Việt"},
        // The PostScript faces hold no marks: Qt takes them from a fallback face and places them
        // otherwise than the face's own composed letters.
        {u"Helvetica", u"cafe\u0301 Vie\u0323\u0302t", "accents typed after their letters", none,
         u"cafe Viet"},
        {u"Times", u"Мои\u0306 кра\u0301й", "Cyrillic breve and stress mark", none, u"Мои край"},
        {u"Times New Roman", u"Мои\u0306 кра\u0301й", "Cyrillic breve and stress mark", none,
         u"Мои край", u"Мой кра\u0301й"},
        {u"DejaVu Serif", u"α\u0313\u0301λφα", "Greek breathing and accent", none, u"αλφα",
         u"ἄλφα"},
        {u"DejaVu Sans", u"ສະບາຍດີ", "a Lao vowel above its letter", none, u"ສະບາຍດ"},
        {u"DejaVu Sans", u"ש\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301",
         "nine acutes on one letter, in one place as one acute", none, u"ש", u"ש\u0301"},
        // After Thai or Devanagari, Qt's boundaries also fall inside a character outside the BMP;
        // every place after it once slipped by one.
        {u"DejaVu Sans", u"\u0e44\u0e17\u0e22 \U0001f600 cafe\u0301",
         "an accent after Thai and an emoji on its letter", none,
         u"\u0e44\u0e17\u0e22 \U0001f600 cafe", u"\u0e44\u0e17\u0e22 \U0001f600 caf\u00e9"},
        {u"DejaVu Sans", u"\u0936\u0941\u092d \U0001d400 \u0926\u093f\u0928",
         "a Devanagari vowel sign after an emoji on its letter", none,
         u"\u0936\u092d \U0001d400 \u0926\u0928"},
        // A mark typed on a digit and on a bracket after Thai: once a place of its own.
        {u"DejaVu Sans", u"\u0e44\u0e17\u0e22 1\u0301 (\u0301",
         "an acute on a digit and on a bracket after Thai", none, u"\u0e44\u0e17\u0e22 1 ("},
        // Two right-to-left lines read as one line of that direction, the first right of the break,
        // as a space between them draws; once the second came first.
        {u"DejaVu Sans", u"שלום\nעולם", "the first line right of the break", none, nullptr,
         u"שלום עולם"},
        {u"DejaVu Sans", u"שלום\r\nעולם", "the first line right of the break", none, nullptr,
         u"שלום עולם"},
        {u"DejaVu Sans", u"abc\u2028def", "a line separator as a line feed", none, nullptr,
         u"abc\ndef", true},
        {u"DejaVu Sans", u"שלום\u2028abc", "a line separator as a line feed", none, nullptr,
         u"שלום\nabc", true},
        {u"DejaVu Sans", u"12 ab\u2028cd 34", "a line separator as a line feed", none, nullptr,
         u"12 ab\ncd 34", true},
        {u"DejaVu Sans", u"\u2028abc", "a line separator first, as a line feed", none, nullptr,
         u"\nabc", true},
        // Between two right-to-left words: the order the straight styles draw, on the arcs too.
        {u"DejaVu Sans", u"abc שלום\u2028עולם", "a line separator as a line feed", none, nullptr,
         u"abc שלום\nעולם", true},
        {u"DejaVu Sans", u"abc שלום\u2028עולם", "a line separator as a line feed", none, nullptr,
         u"abc שלום\nעולם"},
    };
    struct Style {
        const char* name;
        int warpStyle;
    };
    const Style arcs[] = {{"向上弧形", 6}, {"向下弧形", 7}, {"圆形环绕", 1}};
    const Style straight[] = {
        {"自由拉伸", 0}, {"向左倾斜", 2}, {"向右倾斜", 3}, {"由近及远", 4}, {"由远及近", 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.face).toStdString() + " " +
                     QString::fromStdU16String(c.text).toStdString() + ": " + c.reads);
        for (const Style& style :
             c.straight ? std::span<const Style>(straight) : std::span<const Style>(arcs)) {
            SCOPED_TRACE(style.name);
            for (const Language& language : kLanguages) {
                SCOPED_TRACE(language.name);
                if (c.straight) {
                    const std::unique_ptr<Design> d =
                        WordArtLabel(c.face, c.text, style.warpStyle, 400, language);
                    const std::unique_ptr<Design> fed =
                        WordArtLabel(c.face, c.same, style.warpStyle, 400, language);
                    const Printed p = Print(*d, QByteArray(), language);
                    const Printed q = Print(*fed, QByteArray(), language);
                    const QImage canvas = printertest::CanvasDrawing(fed->paper, fed->elements);
                    ASSERT_FALSE(printertest::BlackBounds(printertest::Blacks(canvas)).isEmpty());
                    EXPECT_TRUE(printertest::CanvasDrawing(d->paper, d->elements) == canvas)
                        << "canvas";
                    EXPECT_TRUE(p.rendered == q.rendered) << "page render";
                    EXPECT_TRUE(p.stream == q.stream) << "stream";
                    std::vector<char> bytes;
                    ASSERT_EQ(EncodeZLFLabel(&d->paper, d->elements, bytes), 1);
                    const std::unique_ptr<Design> stored = StoredLabel(
                        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), language);
                    ASSERT_EQ(stored->elements.size(), 1u);
                    EXPECT_EQ(static_cast<const DWordArt&>(*stored->elements.begin()->second).text,
                              QString::fromStdU16String(c.text));
                    continue;
                }
                const auto drawingsOf = [&](const char16_t* text) {
                    const std::unique_ptr<Design> d =
                        WordArtLabel(c.face, text, style.warpStyle, 400, language);
                    return Drawings(*d, Print(*d, QByteArray(), language));
                };
                const auto drawings = drawingsOf(c.text);
                const auto letters = c.letters ? drawingsOf(c.letters) : decltype(drawings)();
                const auto same = c.same ? drawingsOf(c.same) : decltype(drawings)();
                for (size_t i = 0; i < drawings.size(); ++i) {
                    const auto& [name, drawn] = drawings[i];
                    SCOPED_TRACE(name);
                    const QImage black = printertest::Blacks(drawn);
                    ASSERT_FALSE(printertest::BlackBounds(black).isEmpty());
                    // On the circle the characters lean into one another's columns.
                    if (style.warpStyle != 1)
                        c.check(black);
                    if (c.letters) {
                        EXPECT_GE(printertest::NearShare(printertest::Blacks(letters[i].second),
                                                         black, 1),
                                  0.97)
                            << "the letters' dots drawn where the text without its marks has them";
                    }
                    if (c.same) {
                        SCOPED_TRACE("against the text typed with composed letters");
                        printertest::ExpectSameDrawing(drawn, same[i].second, 1);
                    }
                }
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

namespace {

// A text in `face` (drawn with `family`), on one line and on several; underlined, and struck out
// too where `struckOut`.
struct UnderlinedText {
    const char16_t* face;
    const char16_t* family;
    const char16_t* line;
    const char16_t* lines;
    bool struckOut = false;
};

// A line of Latin alone, then mixed lines, one beginning with Chinese.
const char16_t kMixedLine[] = u"Hello 中文 World";
const char16_t kMixedLines[] = u"Latin only\r\nHello 中文 World\r\n中文 Latin 123";
// A right-to-left word in a Latin line, a right-to-left line, and Chinese before a right-to-left
// word.
const char16_t kRightToLeftLines[] = u"abc שלום xyz\r\nمرحبا بالعالم\r\n中文 שלום 123";

// Texts mixing Latin and Chinese, in faces whose own underline lies well above the Chinese
// fallback's (Arial, Georgia, Verdana, Courier New) and in faces whose line holds both (Helvetica,
// Times, 宋体). Then right-to-left lines, whose runs list their rightmost glyph first, in faces
// with their own Hebrew (Arial), with Hebrew and Arabic (DejaVu Sans) and with neither (宋体).
const UnderlinedText kUnderlinedTexts[] = {
    {u"Arial", u"Liberation Sans", kMixedLine, kMixedLines},
    {u"Georgia", u"DejaVu Serif", kMixedLine, kMixedLines},
    {u"Verdana", u"DejaVu Sans", kMixedLine, kMixedLines},
    {u"Courier New", u"Liberation Mono", kMixedLine, kMixedLines},
    {u"Helvetica", u"Nimbus Sans", kMixedLine, kMixedLines},
    {u"Times", u"Nimbus Roman", kMixedLine, kMixedLines},
    {u"宋体", u"WenQuanYi Zen Hei", kMixedLine, kMixedLines},
    {u"Arial", u"Liberation Sans", u"שלום עולם", kRightToLeftLines, true},
    {u"DejaVu Sans", u"DejaVu Sans", u"مرحبا بالعالم", kRightToLeftLines, true},
    {u"宋体", u"WenQuanYi Zen Hei", u"שלום 123 مرحبا", kRightToLeftLines, true},
    // Characters laid out without an advance at either end of a line, as pasted texts hold.
    {u"Arial", u"Liberation Sans", u"abc def\u200B",
     u"\u200Fשלום abc\r\n\u2067abc\u2069 שלום\r\n\u200Babc \u202Bשלום\u202C\u200D", true},
    // The leftmost letter of a right-to-left line with its mark below it.
    {u"DejaVu Sans", u"DejaVu Sans", u"مَرْحَبًا بِالْعَالَمِ", u"شَمْسٍ\r\nمَرْحَبًا بِالْعَالَمِ", true},
};

struct TextShape {
    const char* name;
    bool autoSize;
    bool multiLine;
};
const TextShape kTextShapes[] = {
    {"fixed box one line high", false, false},
    {"auto size, as the single-line wizard makes it", true, false},
    {"fixed box as high as its lines", false, true},
    {"auto size, lines", true, true},
};

int LineCount(const char16_t* text) {
    return static_cast<int>(QString::fromStdU16String(text).count(QStringLiteral("\r\n"))) + 1;
}

// 1/100 mm a line. 4.4 mm: 35.2 dots at 203 DPI, so that a box one line high ends a part dot
// above the line's bottom; 44 dots at 254 DPI. 6 mm: 47.95 dots at 203 DPI, a box a part dot
// taller than the line. Every face's underline is over a dot thick, so that the canvas's
// antialiased line shows dark wherever it falls between two dots.
constexpr int kUnderlinedLines[] = {440, 600};
constexpr int kMargin = 100;

// A label of `language` holding `text` in `face`, its box made as the text wizard makes it
// (measured, one line high for a single line) and, unless auto-sized, then kept as a fixed box
// of that height; turned by `degrees` about its top-left corner, wholly on the label.
std::unique_ptr<Design> UnderlinedLabel(const char16_t* face, const char16_t* text, int lineHeight,
                                        const TextShape& shape, const Decoration& decoration,
                                        int degrees, const Language& language) {
    auto d = EmptyLabel(language);
    std::unique_ptr<DLabel> t = NewText(*d, shape.multiLine);
    t->font.setFaceName(face);
    t->font.lfHeight = lineHeight;
    t->font.lfUnderline = decoration.underline ? 1 : 0;
    t->font.lfStrikeOut = decoration.strikeOut ? 1 : 0;
    t->text = QString::fromStdU16String(text);
    t->autoSize = true;
    t->Relayout(true);
    if (!shape.autoSize) {
        t->autoSize = false;
        t->width += 100;
        t->Relayout(false);
    }
    const int32_t w = t->width, h = t->height;
    const bool across = degrees == 90 || degrees == 270;
    d->paper.labelWidth = (across ? h : w) + 2 * kMargin;
    d->paper.labelHeight = (across ? w : h) + 2 * kMargin;
    t->rotation = degrees;
    t->x = kMargin + (degrees == 90 ? h : degrees == 180 ? w : 0);
    t->y = kMargin + (degrees == 180 ? h : degrees == 270 ? w : 0);
    d->elements[t->GetId()] = std::move(t);
    return d;
}

// Per text line, the first and the last dot along the line where `image` is black;
// {INT_MAX, INT_MIN} on a line with none.
std::vector<std::pair<int, int>> AlongTheLines(const QImage& image, const PlacedBox& box, int lines,
                                               double lineDots) {
    std::vector<std::pair<int, int>> extent(static_cast<size_t>(lines), {INT_MAX, INT_MIN});
    const QImage black = printertest::Blacks(image);
    for (int y = 0; y < black.height(); ++y)
        for (int x = 0; x < black.width(); ++x) {
            if (black.constScanLine(y)[x] != 0)
                continue;
            QPoint at;
            auto& e = extent[static_cast<size_t>(box.LineOf(x, y, lines, lineDots, at))];
            e = {std::min(e.first, at.x()), std::max(e.second, at.x())};
        }
    return extent;
}

// The underline's dots `marks` (see Marks) form one straight line a text line, in the lower half
// of that line and inside it, and all inside the element's box; and `underlined` is dark on that
// line's rows all along what `plain` (the text drawn without the underline) holds of the line.
void ExpectOneUnderlineALine(const QImage& marks, const QImage& underlined, const QImage& plain,
                             const PlacedBox& box, int lines, double lineDots) {
    ASSERT_FALSE(printertest::BlackBounds(marks).isEmpty()) << "no underline";
    const QImage dark = printertest::Blacks(underlined);
    const std::vector<std::pair<int, int>> extent = AlongTheLines(plain, box, lines, lineDots);
    std::vector<std::set<int>> rows(static_cast<size_t>(lines));
    int outside = 0;
    for (int y = 0; y < marks.height(); ++y)
        for (int x = 0; x < marks.width(); ++x) {
            if (marks.constScanLine(y)[x] != 0)
                continue;
            if (!box.page.contains(x, y) && outside++ == 0)
                ADD_FAILURE() << "underline dot outside the box at " << x << "," << y;
            QPoint at;
            rows[static_cast<size_t>(box.LineOf(x, y, lines, lineDots, at))].insert(at.y());
        }
    EXPECT_EQ(outside, 0) << "underline dots outside the box";
    std::vector<std::set<int>> covered(rows.size());
    for (int y = 0; y < dark.height(); ++y)
        for (int x = 0; x < dark.width(); ++x) {
            QPoint at;
            const auto line = static_cast<size_t>(box.LineOf(x, y, lines, lineDots, at));
            if (dark.constScanLine(y)[x] == 0 && rows[line].count(at.y()))
                covered[line].insert(at.x());
        }
    for (int i = 0; i < lines; ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1));
        const auto n = static_cast<size_t>(i);
        ASSERT_FALSE(rows[n].empty()) << "no underline";
        const int first = *rows[n].begin(), last = *rows[n].rbegin();
        EXPECT_EQ(last - first + 1, static_cast<int>(rows[n].size())) << "not one line";
        EXPECT_LE(static_cast<double>(rows[n].size()), std::max(2.0, lineDots / 8))
            << "not one line";
        EXPECT_GE(first, lineDots * (i + 0.5)) << "not below the line's letters";
        EXPECT_LE(last + 0.5, lineDots * (i + 1)) << "below the line's own bottom";
        int gaps = 0;
        for (int x = extent[n].first; x <= extent[n].second; ++x)
            gaps += covered[n].count(x) ? 0 : 1;
        EXPECT_LE(gaps, 1) << "not below the whole line";
    }
}

// The dots black in `decorated` and not in `plain` (the same drawing without the decoration):
// the decoration's own, less where it crosses the glyphs.
QImage DecorationDots(const QImage& decorated, const QImage& plain) {
    QImage dots = printertest::Blacks(decorated);
    const QImage glyphs = printertest::Blacks(plain);
    for (int y = 0; y < dots.height(); ++y) {
        uchar* row = dots.scanLine(y);
        const uchar* glyphRow = glyphs.constScanLine(y);
        for (int x = 0; x < dots.width(); ++x)
            if (glyphRow[x] == 0)
                row[x] = 255;
    }
    return dots;
}

// Qt's own drawing of `text` in `family` (a text layout's, which underlines a line at one
// height), its lines `lineHeight` units high and `spread` lines apart, the first one's top-left
// at `at` (units), with or without Qt's own underline and strike-out.
QImage QtLines(QSize size, double scale, const char16_t* family, const char16_t* text, QPointF at,
               double lineHeight, const Decoration& decoration, int spread = 1) {
    QFont font(QString::fromStdU16String(family));
    font.setPixelSize(128);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setUnderline(decoration.underline);
    font.setStrikeOut(decoration.strikeOut);
    QString lines = QString::fromStdU16String(text);
    lines.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    QTextLayout layout(lines, font);
    const double lineStep = QFontMetricsF(font).lineSpacing();
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, lineStep * spread * (layout.lineCount() - 1)));
    }
    layout.endLayout();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.translate(at * scale);
    const double k = lineHeight * scale / lineStep;
    g.scale(k, k);
    g.setPen(Qt::black);
    layout.draw(&g, QPointF(0, 0));
    return image;
}

} // namespace

// Decorated lines in a fixed box one line high (or as high as its lines) and auto-sized, on the
// canvas, in the page render and in each printer language alike, at every turn. An underline lies
// below each whole line, inside the line and the element's box: once the Chinese fallback's
// underline, lower than the line, was cut off by the box, or by the bitmap the printer languages
// get. An underline and a strike-out reach along each line as far as Qt's own do, in either
// writing direction: a right-to-left run was once decorated from its first glyph to its last,
// leaving out both outer letters.
TEST(TextFaces, AnUnderlineStaysInsideItsLine) {
    for (const Language& language : kLanguages)
        for (int lineHeight : kUnderlinedLines) {
            SCOPED_TRACE(std::string(language.name) + ", lines " + std::to_string(lineHeight));
            const double s = DotsPerUnit(language);
            const double lineDots = lineHeight * s;
            for (const UnderlinedText& row : kUnderlinedTexts)
                for (const TextShape& shape : kTextShapes) {
                    const char16_t* text = shape.multiLine ? row.lines : row.line;
                    SCOPED_TRACE(QString::fromStdU16String(row.face).toStdString() + ", " +
                                 shape.name + ": " + QString::fromStdU16String(text).toStdString());
                    const int lines = LineCount(text);
                    std::vector<Decoration> decorations{kUnderline};
                    if (row.struckOut)
                        decorations.push_back(kDecorations[1]);
                    // Qt's own, unturned, at the label's margin: along each line, where each
                    // decoration begins and ends. Its lines lie two apart, for the Chinese
                    // fallback's underline lies below a Latin face's line.
                    std::vector<std::vector<std::pair<int, int>>> qts;
                    const QPointF at(kMargin, kMargin);
                    const QSize page(
                        static_cast<int>(std::lround(
                            (2 * kMargin + QString::fromStdU16String(text).size() * lineHeight) *
                            s)),
                        static_cast<int>(std::lround((2 * kMargin + 2 * lines * lineHeight) * s)));
                    const QImage qtPlain =
                        QtLines(page, s, row.family, text, at, lineHeight, kPlain, 2);
                    for (const Decoration& decoration : decorations)
                        qts.push_back(
                            AlongTheLines(DecorationDots(QtLines(page, s, row.family, text, at,
                                                                 lineHeight, decoration, 2),
                                                         qtPlain),
                                          PlacedBox{QRect(), at * s, 0}, lines, 2 * lineDots));
                    for (int degrees : {0, 90, 180, 270}) {
                        SCOPED_TRACE(std::to_string(degrees) + " degrees");
                        const auto plain = UnderlinedLabel(row.face, text, lineHeight, shape,
                                                           kPlain, degrees, language);
                        const Printed q = Print(*plain, QByteArray(), language);
                        const QImage plainCanvas =
                            printertest::CanvasDrawing(plain->paper, plain->elements);
                        for (size_t n = 0; n < decorations.size(); ++n) {
                            const Decoration& decoration = decorations[n];
                            SCOPED_TRACE(decoration.name);
                            const auto d = UnderlinedLabel(row.face, text, lineHeight, shape,
                                                           decoration, degrees, language);
                            const PlacedBox box = BoxOf(*d);
                            const Printed p = Print(*d, QByteArray(), language);
                            const QImage canvas = printertest::CanvasDrawing(d->paper, d->elements);
                            if (decoration.underline) {
                                const QImage rendered = Marks(p.rendered, q.rendered);
                                {
                                    SCOPED_TRACE("page render");
                                    ExpectOneUnderlineALine(rendered, p.rendered, q.rendered, box,
                                                            lines, lineDots);
                                }
                                {
                                    SCOPED_TRACE(
                                        "the stream's underline against the page render's");
                                    printertest::ExpectSameDrawing(
                                        Marks(p.paper.page, q.paper.page), rendered, 1);
                                }
                                SCOPED_TRACE("the canvas's underline against the page render's");
                                printertest::ExpectSameDrawing(Marks(canvas, plainCanvas), rendered,
                                                               1);
                            }
                            const std::pair<const char*, QImage> outputs[] = {
                                {"page render", DecorationDots(p.rendered, q.rendered)},
                                {"stream", DecorationDots(p.paper.page, q.paper.page)},
                                {"canvas", DecorationDots(canvas, plainCanvas)},
                            };
                            for (const auto& [name, dots] : outputs) {
                                SCOPED_TRACE(std::string(name) + " along the lines against Qt's");
                                const auto drawn = AlongTheLines(dots, box, lines, lineDots);
                                for (size_t i = 0; i < drawn.size(); ++i) {
                                    SCOPED_TRACE("line " + std::to_string(i + 1));
                                    EXPECT_NEAR(drawn[i].first, qts[n][i].first, 1);
                                    EXPECT_NEAR(drawn[i].second, qts[n][i].second, 1);
                                }
                            }
                        }
                    }
                }
        }
}

// Where the line holds the underline Qt gives it (a face whose line has room for the Chinese
// fallback's underline, or Latin alone), it lies where Qt's own underline lies.
TEST(TextFaces, AnUnderlineThatFitsLiesWhereQtPutsIt) {
    struct Case {
        const char16_t* face;
        const char16_t* family; // the family Qt draws it with
        const char16_t* text;
    };
    const Case cases[] = {
        {u"宋体", u"WenQuanYi Zen Hei", kMixedLine},
        {u"Times", u"Nimbus Roman", kMixedLine},
        {u"Helvetica", u"Nimbus Sans", kMixedLine},
        {u"Arial", u"Liberation Sans", u"Hello World"},
        {u"Georgia", u"DejaVu Serif", u"Hello World"},
    };
    for (const Language& language : kLanguages) {
        SCOPED_TRACE(language.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(QString::fromStdU16String(c.face).toStdString());
            for (int lineHeight : kUnderlinedLines)
                for (const TextShape& shape : {kTextShapes[0], kTextShapes[1]}) {
                    SCOPED_TRACE(std::string(shape.name) + ", lines " + std::to_string(lineHeight));
                    const auto d =
                        UnderlinedLabel(c.face, c.text, lineHeight, shape, kUnderline, 0, language);
                    const auto plain =
                        UnderlinedLabel(c.face, c.text, lineHeight, shape, kPlain, 0, language);
                    const QImage rendered = Marks(Print(*d, QByteArray(), language).rendered,
                                                  Print(*plain, QByteArray(), language).rendered);
                    const DElement& e = *d->elements.begin()->second;
                    const QSize size = rendered.size();
                    const QPointF at(e.x, e.y);
                    const double s = DotsPerUnit(language);
                    printertest::ExpectSameDrawing(
                        rendered,
                        Marks(QtLines(size, s, c.family, c.text, at, lineHeight, kUnderline),
                              QtLines(size, s, c.family, c.text, at, lineHeight, kPlain)),
                        1);
                }
        }
    }
}

namespace {

struct DigitFace {
    const char16_t* face;
    int weight;
};
// Arial, whose digits lie well inside the drawing, and faces whose ascent passes one em.
const DigitFace kDigitFaces[] = {
    {u"Arial", 400}, {u"Helvetica", 400}, {u"Times", 400}, {u"Palatino", 400}, {u"Courier", 700}};

struct RetailCode {
    const char* symbology;
    const char* digits; // the check digit added
};
const RetailCode kRetailCodes[] = {
    {"UPC A", "03600029145"}, {"UPC E", "0123456"}, {"EAN 13", "690123456789"}};

// A 40 x 25 mm ZPL label at 203 DPI holding `code` with its digits in `face`, 2 dots a module.
std::unique_ptr<Design> DigitsLabel(const RetailCode& code, const DigitFace& face) {
    const Language& zpl = kLanguages[0];
    auto d = EmptyLabel(zpl);
    d->paper.labelWidth = 4000;
    d->paper.labelHeight = 2500;
    LogFontW font;
    font.lfHeight = 9;
    font.lfWeight = face.weight;
    font.setFaceName(face.face);
    auto barcode = std::make_unique<DBarcode>(&d->paper);
    barcode->SetProperties(QString::fromLatin1(code.digits), QString::fromLatin1(code.symbology), 2,
                           1000, 1, 2.0f, true, true, false, false, true, &font);
    barcode->x = barcode->y = 300;
    d->elements[barcode->GetId()] = std::move(barcode);
    return d;
}

} // namespace

// EAN and UPC digits in faces whose ascent passes one em (UPC A's middle digits take an em of the
// whole text height from the top of their cells): the page render once cut them at the drawing's
// bottom while the canvas showed them whole. Now no ink lies outside the drawing, and the page
// render and the canvas agree.
TEST(BarcodeDigitFaces, DigitsStayInsideTheDrawing) {
    for (const RetailCode& code : kRetailCodes) {
        SCOPED_TRACE(code.symbology);
        for (const DigitFace& face : kDigitFaces) {
            SCOPED_TRACE(QString::fromStdU16String(face.face).toStdString() +
                         (face.weight >= 700 ? " bold" : ""));
            const std::unique_ptr<Design> d = DigitsLabel(code, face);
            const auto& barcode = dynamic_cast<const DBarcode&>(*d->elements.begin()->second);
            ASSERT_TRUE(barcode.path && barcode.path->IsDrawable());
            const int at = static_cast<int>(std::lround(barcode.x * DotsPerUnit(kLanguages[0])));
            const QRect drawing(at, at, barcode.path->extentX, barcode.path->extentY);
            const QImage rendered = Print(*d, QByteArray(), kLanguages[0]).rendered;
            const QImage canvas = printertest::CanvasDrawing(d->paper, d->elements);
            for (const auto& [name, image] :
                 {std::pair{"page render", &rendered}, std::pair{"canvas", &canvas}}) {
                SCOPED_TRACE(name);
                const QRect ink = printertest::BlackBounds(printertest::Blacks(*image));
                EXPECT_TRUE(drawing.contains(ink))
                    << "ink from " << ink.top() << " to " << ink.bottom() << ", the drawing from "
                    << drawing.top() << " to " << drawing.bottom();
            }
            printertest::ExpectSameDrawing(canvas, rendered, 1);
        }
    }
}

namespace {

// Bold and italic texts, whichever face supplies their characters and however they are turned.
enum class Holder { SingleLine, MultiLine, TableCell, WordArtOnArc };
enum class StyleCheck {
    BoldInk, // the ink of bold over regular as Qt's drawText of the same bold font gives it
    Turns,   // each turn turned back lies on the drawing at 0°
    Slant,   // ink, slanted as Qt slants a face without an italic
};

struct StyledText {
    const char* name;
    const char16_t* face;
    const char* family; // the family Qt draws the face with
    const char16_t* text;
    int weight;
    bool italic;
    Holder holder;
    StyleCheck check;
};

const StyledText kStyledTexts[] = {
    {"Chinese in Arial", u"Arial", "Liberation Sans", u"汉字粗体", 700, false, Holder::SingleLine,
     StyleCheck::BoldInk},
    {"Chinese in Tahoma", u"Tahoma", "Tahoma", u"汉字粗体", 700, false, Holder::SingleLine,
     StyleCheck::BoldInk},
    {"Chinese in DejaVu Sans", u"DejaVu Sans", "DejaVu Sans", u"汉字粗体", 700, false,
     Holder::SingleLine, StyleCheck::BoldInk},
    {"Chinese in URW Bookman", u"URW Bookman", "URW Bookman", u"汉字粗体", 700, false,
     Holder::SingleLine, StyleCheck::BoldInk},
    {"Chinese in Liberation Serif", u"Liberation Serif", "Liberation Serif", u"汉字粗体", 700,
     false, Holder::SingleLine, StyleCheck::BoldInk},
    // The control: DejaVu Sans Bold holds the Arabic.
    {"Arabic in Arial, from a bold face", u"Arial", "Liberation Sans", u"مرحبا", 700, false,
     Holder::SingleLine, StyleCheck::BoldInk},
    {"Chinese in Arial, two lines", u"Arial", "Liberation Sans", u"汉字\r\n粗体", 700, false,
     Holder::MultiLine, StyleCheck::BoldInk},
    {"Chinese in Arial, in a table cell", u"Arial", "Liberation Sans", u"汉字粗体", 700, false,
     Holder::TableCell, StyleCheck::BoldInk},
    {"Chinese in Arial, word art on an arc", u"Arial", "Liberation Sans", u"汉字粗体", 700, false,
     Holder::WordArtOnArc, StyleCheck::BoldInk},
    {"宋体 italic", u"宋体", "WenQuanYi Zen Hei", u"斜体 Italic", 400, true, Holder::SingleLine,
     StyleCheck::Turns},
    {"宋体 bold italic", u"宋体", "WenQuanYi Zen Hei", u"斜体 Italic", 700, true,
     Holder::SingleLine, StyleCheck::Turns},
    {"黑体 italic", u"黑体", "WenQuanYi Zen Hei", u"黑体字", 400, true, Holder::SingleLine,
     StyleCheck::Turns},
    {"黑体 bold italic", u"黑体", "WenQuanYi Zen Hei", u"黑体字", 700, true, Holder::SingleLine,
     StyleCheck::Turns},
    {"Arabic italic in Arial", u"Arial", "Liberation Sans", u"مرحبا بالعالم", 400, true,
     Holder::SingleLine, StyleCheck::Slant},
};

// Line height (1/100 mm): about 60 dots at 300 DPI, a size Qt's drawText emboldens a face at.
constexpr int kStyledLine = 500;
constexpr int kStyledDpi = 300;
constexpr int kStyledPivot = 3000; // the element's corner, the middle of the label
constexpr int kStyledWidth = 2800;

std::unique_ptr<Design> StyledLabel(const StyledText& row, int weight, bool italic, int degrees,
                                    const QString& text) {
    auto d = EmptyLabel(kLanguages[0]);
    d->paper.dpi = kStyledDpi;
    d->paper.labelWidth = d->paper.labelHeight = 2 * kStyledPivot;
    LogFontW font;
    font.setFaceName(row.face);
    font.lfHeight = kStyledLine;
    font.lfWeight = weight;
    font.lfItalic = italic ? 1 : 0;
    std::unique_ptr<DElement> element;
    if (row.holder == Holder::WordArtOnArc) {
        auto art = std::make_unique<DWordArt>(&d->paper);
        art->width = kStyledWidth;
        art->height = 3 * kStyledLine;
        art->warpStyle = 6;
        art->font = font;
        art->text = text;
        element = std::move(art);
    } else {
        std::unique_ptr<DLabel> label;
        if (row.holder == Holder::SingleLine)
            label = std::make_unique<DLabelSingleline>(&d->paper);
        else
            label = std::make_unique<DLabelMultiline>(&d->paper);
        label->font = font;
        label->width = kStyledWidth;
        label->height = row.holder == Holder::SingleLine ? kStyledLine : 2 * kStyledLine;
        label->text = text;
        element = std::move(label);
    }
    element->x = element->y = kStyledPivot;
    element->rotation = degrees;
    if (auto* label = dynamic_cast<DLabel*>(element.get()))
        label->Relayout(false);
    d->elements[element->GetId()] = std::move(element);
    if (row.holder == Holder::TableCell) {
        auto table =
            std::make_unique<DTable>(&d->paper, QPoint(kStyledPivot - 200, kStyledPivot - 200), 1,
                                     1, kStyledWidth + 400, 3 * kStyledLine, 20, 0, -1, 0);
        d->elements[table->GetId()] = std::move(table);
    }
    return d;
}

// The canvas, the page render and the ZPL stream as its printer draws it.
std::vector<std::pair<const char*, QImage>> StyledDrawings(const Design& d) {
    const Printed p = Print(d, QByteArray(), kLanguages[0]);
    return {{"canvas", printertest::CanvasDrawing(d.paper, d.elements)},
            {"page render", p.rendered},
            {"ZPL", p.paper.page.copy(QRect(QPoint(0, 0), p.rendered.size()))}};
}

// The ink of `image` (white 0, black 1 a pixel) between x = from and x = to.
double InkBetween(const QImage& image, double from, double to) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    double ink = 0;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = std::max(0, static_cast<int>(std::lround(from)));
             x < std::min(g.width(), static_cast<int>(std::lround(to))); ++x)
            ink += (255 - row[x]) / 255.0;
    }
    return ink;
}

// Where each character cluster of `text` in `font` begins and ends along its line, from the
// line's start, left to right; the first and last reach on past the line's ends, where bold ink
// grows.
std::vector<double> ClusterEdges(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    std::vector<double> edges;
    for (int i = 0; i < text.size(); i = layout.nextCursorPosition(i))
        edges.push_back(line.cursorToX(i));
    edges.push_back(line.naturalTextWidth());
    std::sort(edges.begin(), edges.end());
    edges.front() = -1e6;
    edges.back() = 1e6;
    return edges;
}

// The ink of each cluster of `text` (of the whole text when not `clusters`) as Qt's drawText
// draws `family` at `pixels` to the em, bold or not.
std::vector<double> QtInk(const char* family, const QString& text, int pixels, bool bold,
                          bool clusters) {
    QFont font(QString::fromUtf8(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    const std::vector<double> edges =
        clusters ? ClusterEdges(font, text) : std::vector<double>{-1e6, 1e6};
    QImage image(2 * pixels * static_cast<int>(text.size()) + 40, 3 * pixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setFont(font);
    g.setPen(Qt::black);
    g.drawText(QPointF(20, 2 * pixels), text);
    g.end();
    std::vector<double> ink;
    for (size_t i = 0; i + 1 < edges.size(); ++i)
        ink.push_back(InkBetween(image, 20 + edges[i], 20 + edges[i + 1]));
    return ink;
}

// The shade of `image` at the pixel of each place the element's unturned drawing takes, found
// where the drawing turned by `degrees` about `pivot` put it.
QImage TurnedBack(const QImage& turned, QPoint pivot, int degrees) {
    const QImage g = turned.convertToFormat(QImage::Format_Grayscale8);
    QImage out(g.size(), QImage::Format_Grayscale8);
    out.fill(255);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const QPointF c = QPointF(x + 0.5, y + 0.5) - pivot;
            const QPointF q = (degrees == 90    ? QPointF(-c.y(), c.x())
                               : degrees == 180 ? -c
                                                : QPointF(c.y(), -c.x())) +
                              pivot;
            const int tx = static_cast<int>(std::floor(q.x())),
                      ty = static_cast<int>(std::floor(q.y()));
            if (g.rect().contains(tx, ty))
                out.scanLine(y)[x] = g.constScanLine(ty)[tx];
        }
    return out;
}

// Black dots (below mid-grey) of both drawings over those of either.
double InkOverlap(const QImage& a, const QImage& b) {
    const QImage ga = a.convertToFormat(QImage::Format_Grayscale8);
    const QImage gb = b.convertToFormat(QImage::Format_Grayscale8);
    long both = 0, either = 0;
    for (int y = 0; y < ga.height(); ++y)
        for (int x = 0; x < ga.width(); ++x) {
            const bool inA = ga.constScanLine(y)[x] < 128, inB = gb.constScanLine(y)[x] < 128;
            both += inA && inB;
            either += inA || inB;
        }
    return either ? static_cast<double>(both) / static_cast<double>(either) : 0;
}

// How far the ink leans: the slope of x on height above, by least squares over the ink.
double Lean(const QImage& image) {
    const QImage g = image.convertToFormat(QImage::Format_Grayscale8);
    double n = 0, sx = 0, sy = 0, sxy = 0, syy = 0;
    for (int y = 0; y < g.height(); ++y)
        for (int x = 0; x < g.width(); ++x) {
            const double w = (255 - g.constScanLine(y)[x]) / 255.0;
            n += w;
            sx += w * x;
            sy += w * -y;
            sxy += w * x * -y;
            syy += w * y * y;
        }
    const double var = syy / n - (sy / n) * (sy / n);
    return var > 0 ? (sxy / n - (sx / n) * (sy / n)) / var : 0;
}

// Qt's own slant of a face without an italic: how far it moves a glyph's top right, a share of
// its height.
double QtsSlant() {
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(1000);
    const QRawFont upright = QRawFont::fromFont(font);
    font.setItalic(true);
    const QRawFont slanted = QRawFont::fromFont(font);
    const quint32 glyph = upright.glyphIndexesForString(QStringLiteral("I")).value(0);
    const QRectF a = upright.pathForGlyph(glyph).boundingRect();
    const QRectF b = slanted.pathForGlyph(glyph).boundingRect();
    return (b.width() - a.width()) / a.height();
}

} // namespace

// Bold reaches every character, from whichever face, in every output; a face without a bold of
// its own is emboldened as Qt's drawText emboldens it. Italic keeps its slant at every turn, in
// the faces Qt slants itself, and characters that no face holds in italic are slanted too.
// Once fallback faces stayed regular in a bold text, a turned text lost Qt's slant on the canvas
// and the page render, and italic Arabic printed nothing.
TEST(TextFaces, BoldAndItalicReachEveryCharacterAtEveryTurn) {
    const double s = kStyledDpi / 2540.0;
    const QPoint pivot(static_cast<int>(std::lround(kStyledPivot * s)),
                       static_cast<int>(std::lround(kStyledPivot * s)));
    for (const StyledText& row : kStyledTexts) {
        SCOPED_TRACE(row.name);
        const QString text = QString::fromStdU16String(row.text);
        switch (row.check) {
        case StyleCheck::BoldInk: {
            // Each cluster, where the label lays it out bold and not (a face's bold can have
            // another line spacing, and so another em, than its regular), against the same
            // cluster as Qt draws it at the same ems. Arabic joins: the whole text.
            const bool clusters = row.holder == Holder::SingleLine && !text.isRightToLeft();
            const QString line = QString(text).remove(QStringLiteral("\r\n"));
            std::vector<std::vector<double>> edges(2), qt(2);
            for (int bold = 0; bold < 2; ++bold) {
                LogFontW font;
                font.setFaceName(row.face);
                font.lfWeight = bold ? 700 : 400;
                QFont laidOut;
                double k = 0;
                ASSERT_TRUE(MakeTextFont(font, kStyledLine, laidOut, k));
                qt[bold] = QtInk(row.family, line,
                                 static_cast<int>(std::lround(laidOut.pixelSize() * k * s)),
                                 bold == 1, clusters);
                edges[bold] =
                    clusters ? ClusterEdges(laidOut, text) : std::vector<double>{-1e6, 1e6};
                for (size_t i = 1; i + 1 < edges[bold].size(); ++i)
                    edges[bold][i] = (kStyledPivot + edges[bold][i] * k) * s;
            }
            const auto bold = StyledDrawings(*StyledLabel(row, 700, false, 0, text));
            const auto regular = StyledDrawings(*StyledLabel(row, 400, false, 0, text));
            const auto bare = StyledDrawings(*StyledLabel(row, 400, false, 0, QString()));
            for (size_t out = 0; out < bold.size(); ++out) {
                SCOPED_TRACE(bold[out].first);
                for (size_t i = 0; i + 1 < edges[0].size(); ++i) {
                    // A table's lines are the same in both.
                    auto ink = [&](const QImage& image, const std::vector<double>& e) {
                        return InkBetween(image, e[i], e[i + 1]) -
                               InkBetween(bare[out].second, e[i], e[i + 1]);
                    };
                    EXPECT_NEAR(ink(bold[out].second, edges[1]) /
                                    ink(regular[out].second, edges[0]),
                                qt[1][i] / qt[0][i], 0.25)
                        << "cluster " << i;
                }
            }
            break;
        }
        case StyleCheck::Turns: {
            const auto upright = StyledDrawings(*StyledLabel(row, row.weight, row.italic, 0, text));
            for (int degrees : {90, 180, 270}) {
                SCOPED_TRACE(degrees);
                const auto turned =
                    StyledDrawings(*StyledLabel(row, row.weight, row.italic, degrees, text));
                for (size_t out = 0; out < turned.size(); ++out) {
                    SCOPED_TRACE(turned[out].first);
                    EXPECT_GT(InkOverlap(TurnedBack(turned[out].second, pivot, degrees),
                                         upright[out].second),
                              0.85);
                }
            }
            break;
        }
        case StyleCheck::Slant: {
            const auto italic = StyledDrawings(*StyledLabel(row, row.weight, true, 0, text));
            const auto upright = StyledDrawings(*StyledLabel(row, row.weight, false, 0, text));
            for (size_t out = 0; out < italic.size(); ++out) {
                SCOPED_TRACE(italic[out].first);
                const double ink = InkBetween(italic[out].second, 0, 1e6);
                const double uprightInk = InkBetween(upright[out].second, 0, 1e6);
                ASSERT_GT(ink, 0.7 * uprightInk);
                EXPECT_NEAR(Lean(italic[out].second) - Lean(upright[out].second), QtsSlant(), 0.06);
            }
            break;
        }
        }
    }
}
