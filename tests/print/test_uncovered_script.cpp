// A bound text in a script no installed font covers (Devanagari: Qt draws each character as a
// box from a font with no family) prints in every printer language, as a plain text, underlined
// and struck out, bold, and as word art; the stream, drawn as its printer places it, is what the
// page render draws.

#include "model/DLabel.h"
#include "model/DWordArt.h"
#include "model/LabelFile.h"
#include "print/ZLFParser.h"
#include "tests/print/PrinterDrawing.h"

#include <gtest/gtest.h>

#include <QFile>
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
