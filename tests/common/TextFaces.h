#pragma once

// Test-only table of installed faces of every kind a font file comes in, and Qt's own drawing of
// a line of text in one of them: the judge of what the designer shows and prints of a text,
// with none of its glyph masks, kept strokes or frames.

#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QString>
#include <QTextLayout>

namespace testsupport {

struct InstalledFace {
    const char16_t* face; // as a label stores it
    const char* family;   // the family Qt draws it with
    const char* kind;     // of the face's file (FaceKindOf)
    const char16_t* text;
    int weight = 400;
};

// fonts-liberation2, fonts-dejavu-core and fonts-wqy-zenhei give TrueType faces; fonts-urw-base35
// gives each of its families twice, as OpenType with CFF outlines ("[UKWN]") and as Type 1
// ("[urw]", and Helvetica through fontconfig's substitution).
inline const InstalledFace kInstalledFaces[] = {
    {u"Arial", "Liberation Sans", "TrueType", u"Hello 123 World"},
    {u"DejaVu Sans", "DejaVu Sans", "TrueType", u"Hello 123 World"},
    {u"宋体", "WenQuanYi Zen Hei", "TrueType", u"宋体 Hello 123"},
    {u"Nimbus Sans [UKWN]", "Nimbus Sans [UKWN]", "OpenType CFF", u"Hello 123 World"},
    {u"C059 [UKWN]", "C059 [UKWN]", "OpenType CFF", u"Hello 123 World"},
    {u"Helvetica", "Helvetica", "Type 1", u"Hello 123 World"},
    {u"Nimbus Sans [urw]", "Nimbus Sans [urw]", "Type 1", u"Bold 123 World", 700},
    {u"Nimbus Roman [urw]", "Nimbus Roman [urw]", "Type 1", u"Hello 123 World"},
    {u"URW Gothic [urw]", "URW Gothic [urw]", "Type 1", u"Hello 123 World"},
    {u"Z003 [urw]", "Z003 [urw]", "Type 1", u"Hello 123 World"},
};

// Qt's font for `face` at a reference size, unhinted as the designer lays out.
inline QFont QtFont(const InstalledFace& face) {
    QFont font(QString::fromLatin1(face.family));
    font.setPixelSize(128);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setWeight(face.weight >= 700 ? QFont::Bold : QFont::Normal);
    return font;
}

// The kind of a face, by the tables in its file: "TrueType" (glyf), "OpenType CFF" (CFF), "Type 1"
// (no sfnt tables: only for a face that draws Latin letters, since Qt's stand-in for characters
// no face covers has none either).
inline QString FaceKindOf(const QRawFont& font) {
    if (!font.fontTable("glyf").isEmpty())
        return QStringLiteral("TrueType");
    if (!font.fontTable("CFF ").isEmpty())
        return QStringLiteral("OpenType CFF");
    return font.fontTable("head").isEmpty() ? QStringLiteral("Type 1") : QString();
}

// The kind of the face that draws the first glyphs of `face.text`.
inline QString FaceKindOf(const InstalledFace& face) {
    QTextLayout layout(QString::fromStdU16String(face.text), QtFont(face));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1e6);
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    return runs.isEmpty() ? QString() : FaceKindOf(runs.first().rawFont());
}

// Qt's own drawing (QPainter::drawText, antialiased) of `face.text` in one line, black on
// `image`: the line's top-left corner at `at` and lines `lineHeight` apart, in units of which
// `scale` make one pixel.
inline void DrawQtText(QImage& image, double scale, const InstalledFace& face, QPointF at,
                       double lineHeight) {
    const QFont font = QtFont(face);
    const QFontMetricsF metrics(font);
    const double k = lineHeight * scale / metrics.lineSpacing();
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::TextAntialiasing);
    g.translate(at * scale);
    g.scale(k, k);
    g.setFont(font);
    g.setPen(Qt::black);
    g.drawText(QPointF(0, metrics.ascent()), QString::fromStdU16String(face.text));
}

// The same on a white image of `size`.
inline QImage QtTextDrawing(QSize size, double scale, const InstalledFace& face, QPointF at,
                            double lineHeight) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    DrawQtText(image, scale, face, at, lineHeight);
    return image;
}

} // namespace testsupport
