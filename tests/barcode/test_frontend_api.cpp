// Names, sample texts, text validation, the typing filter and the bitmap rendering.
#include "barcode/BarcodeDrawing.h"
#include "barcode/BarcodeFrontEnd.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

using namespace vantrix;

TEST(FrontEndNames, ListsInEditorOrder) {
    const char* const oneD[] = {"Codabar",
                                "Code 11",
                                "Code 39",
                                "Code 39 Extended",
                                "Code 93",
                                "Code 93 Extended",
                                "Code 128",
                                "Code 128 A",
                                "Code 128 B",
                                "Code 128 C",
                                "EAN 8",
                                "EAN 13",
                                "Interleaved 2 of 5",
                                "Standard 2 of 5",
                                "Plessey",
                                "UPC A",
                                "UPC E",
                                "Postnet"};
    for (int i = 0; i < kBarcodeNameCount; ++i)
        EXPECT_EQ(QString::fromUtf16(BarcodeNames[i]), oneD[i]);
    EXPECT_EQ(QString::fromUtf16(Barcode2DNames[0]), "QR Code");
    EXPECT_EQ(QString::fromUtf16(Barcode2DNames[1]), "PDF 417");
    EXPECT_EQ(QString::fromUtf16(Barcode2DNames[2]), "Data Matrix");
}

TEST(FrontEndSamples, SamplePerSymbology) {
    const std::pair<QString, QString> cases[] = {
        {"Codabar", "123"},
        {"Code 11", "0123456"},
        {"Code 39", "0123456"},
        {"Code 39 Extended", "0123456"},
        {"UPC E", "0123456"},
        {"Code 93", "123456"},
        {"Code 128 C", "123456"},
        {"Plessey", "123456"},
        {"Postnet", "123456"},
        {"EAN 8", "1234567"},
        {"EAN 13", "123456789012"},
        {"UPC A", "01234567890"},
        {"ean 13", "123456789012"},
        {"QR Code", "123456"}, // not a 1D name: the default
        {"Unknown", "123456"},
        {"", ""},
        {QString(), ""},
    };
    for (const auto& [name, sample] : cases)
        EXPECT_EQ(GetBarcodeSampleText(name), sample) << name.toStdString();
    // Every sample is a valid text of its symbology.
    for (const char16_t* name : BarcodeNames)
        EXPECT_TRUE(IsValidBarcodeText(QString::fromUtf16(name),
                                       GetBarcodeSampleText(QString::fromUtf16(name))))
            << QString::fromUtf16(name).toStdString();
}

TEST(FrontEndValidation, WholeTexts) {
    struct Case {
        QString name;
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {"EAN 13", "123456789012", true},
        {"EAN 13", "1234567890123", false}, // at most 12
        {"EAN 13", "12345", true},          // shorter passes here
        {"EAN 8", "1234567", true},
        {"EAN 8", "12345678", false},
        {"UPC A", "01234567890", true},
        {"UPC A", "012345678901", false},
        {"UPC E", "0123456", true},
        {"UPC E", "01234567", false},
        {"EAN 13", "12a4", false},
        {"Code 93", "AB&C", false},
        {"Code 93", "AB-C. $/+%9", true},
        {"Code 39", "abc", false},
        {"Code 39 Extended", "abc", true},
        {"Code 39", "ABC *", false},
        {"CODE 39", "ABC", true},
        {"code 39", "ABC", true},
        {"Code 39 Extended", QString(QChar(127)), true},
        {"Code 39 Extended", QString(QChar(128)), false},
        {"Code 93 Extended", QString::fromUtf16(u"\u00e9"), false},
        {"Code 128", QString(QChar(0)) + "x", true},
        {"Code 128 A", "ABC_", true},  // 95
        {"Code 128 A", "ABC`", false}, // 96
        {"Code 128 A", QString(QChar(1)), true},
        {"Code 128 B", "abc~", true},
        {"Code 128 B", QString(QChar(31)), false},
        {"Code 128 C", "123", true},
        {"Code 128 C", "12A", false},
        {"Codabar", "0-9$:/.+", true},
        {"Codabar", "A123", false},
        {"Code 11", "12-34", true},
        {"Code 11", "12+34", false},
        {"Interleaved 2 of 5", "1234", true},
        {"Standard 2 of 5", "12 34", false},
        {"Plessey", "9876543210", true},
        {"Postnet", "1234x", false},
        {"Unknown", "anything at all", true},
        {"Unknown", "", false},
        {"", "123", false},
        {QString(), "123", false},
        {"Code 39", QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidBarcodeText(c.name, c.text), c.valid)
            << c.name.toStdString() << " / " << c.text.toStdString();
}

TEST(FrontEndValidation, TypingFilter) {
    struct Case {
        QString name;
        int length;
        char16_t ch;
        bool ok;
    };
    const Case cases[] = {
        {"UPC A", 10, u'5', true},
        {"UPC A", 11, u'5', false},
        {"EAN 8", 6, u'1', true},
        {"EAN 8", 7, u'1', false},
        {"UPC E", 7, u'1', false},
        {"EAN 13", 11, u'1', true},
        {"EAN 13", 12, u'1', false},
        {"EAN 13", 0, u'x', false},
        {"Code 39", 100, u'Z', true},
        {"Code 39", 0, u'z', false},
        {"code 39 extended", 0, u'z', true},
        {"Code 93", 0, u'&', false},
        {"Codabar", 3, u'+', true},
        {"Codabar", 3, u'B', false},
        {"Code 128 C", 0, u'7', true},
        {"Unknown", 0, u'1', false},
        {"", 0, u'1', false},
        {"QR Code", 0, u'1', false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidBarcodeChar(c.name, c.length, c.ch), c.ok)
            << c.name.toStdString() << " len " << c.length << " char " << int(c.ch);
}

TEST(FrontEndRender, BitmapOfThePath) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(1, 1, 2, 3);
    path.addRect(5, 0, 1, 4);
    path.addRect(5, 0, 1, 2); // overlapping part is a hole under the alternate rule
    const QImage image = RenderPathToBitmap(path, QSize(8, 5), 0, 0xFF000000u, 0xFFFFFFFFu);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(8, 5));
    const char* want[] = {
        "........", //
        ".##.....", //
        ".##..#..", //
        ".##..#..", //
        "........",
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(image.pixel(x, y), want[y][x] == '#' ? 0xFF000000u : 0xFFFFFFFFu)
                << x << "," << y;

    // Colours are ARGB as given; nothing is blended at the edges.
    const QImage red = RenderPathToBitmap(path, QSize(8, 5), 7, 0xFFFF0000u, 0xFF00FF00u);
    EXPECT_EQ(red.pixel(1, 1), 0xFFFF0000u);
    EXPECT_EQ(red.pixel(0, 0), 0xFF00FF00u);
}

TEST(FrontEndRender, NullForEmptyOrOversizedBitmaps) {
    QPainterPath path;
    path.addRect(0, 0, 1, 1);
    for (QSize size : {QSize(0, 10), QSize(10, 0), QSize(-5, 10), QSize(10, -1), QSize(10001, 10),
                       QSize(10, 10001), QSize(2000000000, 2000000000)})
        EXPECT_TRUE(RenderPathToBitmap(path, size, 0, 0xFF000000u, 0xFFFFFFFFu).isNull())
            << size.width() << "x" << size.height();
    EXPECT_FALSE(RenderPathToBitmap(path, QSize(1, 1), 0, 0xFF000000u, 0xFFFFFFFFu).isNull());
}

TEST(FrontEndRefusal, UnknownNamesTouchNothing) {
    QPainterPath path;
    path.addRect(1, 2, 3, 4);
    QSize size(7, 8);
    EXPECT_FALSE(
        BuildBarcodePath(path, size, "Code 49", "123", 2, 50, 1, true, false, 2.0f, nullptr));
    EXPECT_FALSE(
        BuildBarcodePath(path, size, "QR Code", "123", 2, 50, 1, true, false, 2.0f, nullptr));
    EXPECT_FALSE(BuildBarcode2DPath(path, size, "Code 128", "123", 2, 2, 1, 0, true, -1));
    EXPECT_FALSE(BuildBarcode2DPath(path, size, "", "123", 2, 2, 1, 0, true, -1));
    EXPECT_EQ(size, QSize(7, 8));
    EXPECT_EQ(path.boundingRect(), QRectF(1, 2, 3, 4));
}

namespace {

// Whether the subpath [begin, end) of `path` is an underline or a strike-out: an axis-aligned
// rectangle at least twice as wide as tall (bars are tall, and the straight stems of glyphs are
// narrow).
bool IsDecoration(const QPainterPath& path, int begin, int end) {
    if (end - begin != 5)
        return false;
    QPolygonF corners;
    for (int k = begin; k < end; ++k) {
        const QPainterPath::Element& e = path.elementAt(k);
        if (k > begin &&
            (!e.isLineTo() || (e.x != corners.back().x() && e.y != corners.back().y())))
            return false;
        corners << QPointF(e);
    }
    const QRectF box = corners.boundingRect();
    return corners.front() == corners.back() && box.width() >= 2 * box.height();
}

// The decorations of `path` apart from its other subpaths, each even-odd.
std::pair<QPainterPath, QPainterPath> DecorationsAndTheRest(const QPainterPath& path) {
    std::pair<QPainterPath, QPainterPath> split;
    split.first.setFillRule(Qt::OddEvenFill);
    split.second.setFillRule(Qt::OddEvenFill);
    for (int i = 0; i < path.elementCount();) {
        int end = i + 1;
        while (end < path.elementCount() && !path.elementAt(end).isMoveTo())
            ++end;
        QPainterPath& to = IsDecoration(path, i, end) ? split.first : split.second;
        for (int k = i; k < end; ++k) {
            const QPainterPath::Element& e = path.elementAt(k);
            if (e.isMoveTo()) {
                to.moveTo(e);
            } else if (e.isLineTo()) {
                to.lineTo(e);
            } else if (e.isCurveTo()) {
                to.cubicTo(e, path.elementAt(k + 1), path.elementAt(k + 2));
                k += 2;
            }
        }
        i = end;
    }
    return split;
}

} // namespace

TEST(FrontEndRender, SameAsAPlainAliasedFill) {
    // Reference: QPainter filling the whole path at once, aliased, even-odd. Underlines and
    // strike-outs add to the glyphs they cross, as in Qt's own drawing of decorated text: there
    // the rest is filled first and the decorations over it.
    auto reference = [](const QPainterPath& path, QSize size, QRgb fill, QRgb background,
                        bool decorated) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(background);
        QPainter p(&image);
        if (decorated) {
            const auto [decorations, rest] = DecorationsAndTheRest(path);
            p.fillPath(rest, QColor::fromRgba(fill));
            p.fillPath(decorations, QColor::fromRgba(fill));
        } else {
            p.fillPath(path, QColor::fromRgba(fill));
        }
        return image;
    };
    struct Drawing {
        const char* what;
        QPainterPath path;
        bool decorated;
    };
    std::vector<Drawing> paths;
    {
        LogFontW font;
        font.lfHeight = 12;
        font.lfWeight = FW_BOLD;
        font.lfUnderline = 1;
        font.lfStrikeOut = 1;
        font.setFaceName(u"Arial");
        QPainterPath path;
        QSize size;
        ASSERT_TRUE(BuildModuleBars(path, size, "Ag 0123 gjpqy (|)", "1101001110101100011", 3, 30,
                                    3, true, false, &font));
        paths.push_back({"bars and decorated text", path, true});
        ASSERT_TRUE(BuildModuleBars(path, size, "WWWWWWWWWWWWWWWWWW", "1101", 3, 30, 1, true, true,
                                    nullptr));
        paths.push_back({"text wider than the drawing", path, false});
    }
    {
        QPainterPath path;
        path.setFillRule(Qt::OddEvenFill);
        path.addRect(2, 2, 20, 10);
        path.addRect(10, 5, 20, 10);      // overlaps: the common part is a hole
        path.addRect(10, 5, 5, 5);        // and a third layer inside it
        path.addRect(-5, -5, 10, 10);     // partly outside
        path.addRect(35.5, 3.25, 6, 7.5); // not on whole dots
        path.addRect(50, 20, -6, -8);     // negative extent
        path.addEllipse(QRectF(40, 2, 12, 16));
        path.addRect(200, 200, 5, 5); // entirely outside
        paths.push_back({"overlaps and odd shapes", path, false});
    }
    for (const Drawing& d : paths)
        for (auto [fill, background] : {std::pair<QRgb, QRgb>{0xFF000000u, 0xFFFFFFFFu},
                                        {0xFF2040C0u, 0xFFFFFF00u},
                                        {0xFF000000u, 0xFF000000u}}) {
            SCOPED_TRACE(d.what);
            const QSize size(64, 60);
            const QImage ours = RenderPathToBitmap(d.path, size, 0, fill, background);
            const QImage want = reference(d.path, size, fill, background, d.decorated);
            ASSERT_FALSE(ours.isNull());
            int differing = 0;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    differing += ours.pixel(x, y) != want.pixel(x, y);
            EXPECT_EQ(differing, 0);
        }
}

TEST(FrontEndRender, TranslucentFillIsBlendedOverTheBackground) {
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(0, 0, 2, 2);
    const QImage image = RenderPathToBitmap(path, QSize(3, 3), 0, 0x80FF0000u, 0xFF0000FFu);
    const QRgb blended = image.pixel(0, 0);
    EXPECT_EQ(qAlpha(blended), 255);
    EXPECT_NEAR(qRed(blended), 128, 1);
    EXPECT_NEAR(qBlue(blended), 127, 1);
    EXPECT_EQ(image.pixel(2, 2), 0xFF0000FFu);
}
