#pragma once

#include "barcode/FontResolver.h"
#include "barcode/LogFont.h"

#include <QGlyphRun>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTransform>
#include <cstdint>
#include <vector>

class QColor;
class QPainter;
class QPainterPath;
class QRawFont;

namespace vantrix {

// A line drawn with a solid pen `width` wide and flat ends, not antialiased where the text is not.
struct TextDecoration {
    QLineF line;
    double width = 0;
};

// What the label adds to the face of one glyph run for a bold or italic text, where Qt's drawing of
// a glyph run's paths would leave the style out.
struct RunStyle {
    // Pen of BoldStroke in the run font's pixels: bold asked of a face without a bold of its own.
    double bold = 0;
    // Italic asked of characters no face holds in italic: laid out upright, slanted by the label.
    bool slanted = false;
    // Italic asked of a face without an italic that Qt slants itself: its paths are slanted, but
    // Qt's drawing of its text on a turned painter is not.
    bool slantedByQt = false;

    bool Plain() const { return !(bold > 0) && !slanted && !slantedByQt; }
};
// The style of a run of `font` in a text asked `bold` and `italic`. `frameBold`: the pen of the
// frames Qt draws characters no face covers with (those of the text's own face).
RunStyle StyleOfRun(const QRawFont& font, bool bold, bool italic, double frameBold);
// A glyph's outline as the label draws it in `style`, the emboldening aside: slanted where the
// label slants it.
QPainterPath StyledGlyph(const QRawFont& font, quint32 glyph, const RunStyle& style);

// A text laid out the way the designer measures it. Lines are broken once, at the reference
// font size, from the box and the line height in one unit (the label's 1/100 mm, or dots);
// drawing only maps that layout onto the device. So a text breaks into the same lines at
// every zoom and every printer resolution, and a box fitted to the text holds every line.
class TextBlock {
public:
    // hAlign/vAlign: 0 near, 1 centre, 2 far. A zero-size area lays out at its top-left point
    // and breaks only at line breaks. With `wrap`, a line breaks where it would pass the
    // area's width by more than half a unit (the rounding of a width fitted to the text).
    TextBlock(const LogFontW& font, double lineHeight, const QString& text, const QRectF& area,
              int hAlign, int vAlign, bool wrap);

    bool valid() const { return valid_; }
    // The text's box in the area's units; empty when the font cannot be made.
    QRectF box() const { return valid_ ? box_ : QRectF(); }
    int lineCount() const { return valid_ ? layout_.lineCount() : 0; }

    // Draws in `color`, `unitsToDevice` mapping the area's units onto the painter's current
    // coordinates. `clip` (in those coordinates, when not null) limits the glyphs.
    void draw(QPainter& g, const QColor& color, const QTransform& unitsToDevice,
              const QRectF* clip = nullptr, bool antialias = true) const;

    // The laid-out glyphs in the reference font's pixels, and the map from those pixels to
    // the area's units: for drawing the same glyphs at the same places without a painter.
    // No run holds glyphs of two lines.
    QList<QGlyphRun> glyphRuns() const;
    QTransform pixelsToUnits() const;
    // The underlines and strike-outs draw() draws, in the reference font's pixels, for drawing
    // them without a layout on a device `unitsToDevice` maps the area's units onto (a scale and
    // a move). A line is underlined at one height and thickness, the lowest and thickest of its
    // runs' fonts as Qt places them (a Latin face with a Chinese fallback: the fallback's), but
    // raised where that would pass the line's own bottom, or the whole device pixel a box of
    // the line's height ends at: so its whole thickness stays inside the line and inside a box
    // that clips the text. Each run is struck out at its own font's height, as Qt does.
    QList<TextDecoration> decorations(const QTransform& unitsToDevice) const;
    // Reference pixels of pen that embolden each glyph of the text's own face (BoldStroke): bold
    // in a family without a bold style; else 0.
    double boldStroke() const { return valid_ ? bold_ : 0; }
    // What the label adds to the face of one of glyphRuns() for the text's style.
    RunStyle runStyle(const QGlyphRun& run) const;

private:
    QList<TextDecoration> decorationsOf(const QTransform& unitsToDevice, bool underline,
                                        bool strikeOut) const;

    QTextLayout layout_; // without underline: draw() draws it
    QRectF area_;
    QRectF box_;
    double k_ = 0;         // area units per reference pixel
    double lineStep_ = 0;  // reference pixels from one line to the next
    double lineWidth_ = 0; // reference pixels each line is laid out in
    double bold_ = 0;
    bool boldAsked_ = false;
    bool underline_ = false;
    bool valid_ = false;
};

// Whether a glyph run's font has no font file behind it: the one Qt draws characters that no
// installed font covers with, as empty frames. Every face from a file (TrueType, OpenType, Type 1)
// draws its own glyphs.
bool IsFrameFont(const QRawFont& font);

// Bytes that tell a glyph run's face and size from another's. The family is asked only of fonts
// with a font file: the one Qt gives characters that no installed font covers has none, and
// asking for it crashes.
QByteArray FaceKey(const QRawFont& font);

// The outline of `text` on one line in `font`, the left end of its baseline at `origin`: the
// glyphs where QPainterPath::addText puts them, those of the font's own face emboldened by `bold`
// pixels as BoldStroke says, and every run styled as StyleOfRun says for the font's bold (or a
// `bold` above 0) and italic,
// and the underline, overline and strike-out the font asks for as Qt draws them (as thick as in a
// text). Its winding fill is the union of them all, whichever way a face's outlines run.
QPainterPath TextOutline(const QFont& font, const QString& text, QPointF origin, double bold);
// `text` with each line separator (U+2028) as a line feed, unit for unit: the one line TextOutline
// lays out then runs on past it, as past a line feed, where it would end there.
QString AsOneLine(const QString& text);

// A print-time text's box and line height as the designer measured them (1/100 mm) with the
// device pixels per unit, so that print breaks lines exactly as the designer does. Unset: the
// text is laid out in device pixels.
struct TextDesignBox {
    int32_t width = 0;
    int32_t height = 0;
    int32_t lineHeight = 0;
    double devicePerUnit = 0;

    bool IsSet() const { return lineHeight > 0 && devicePerUnit > 0; }
    bool operator==(const TextDesignBox&) const = default;
};

} // namespace vantrix
