#include "model/TextLayout.h"

#include "model/DLabel.h"

#include <QCache>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace vantrix {

namespace {

// Lines never wrap wider than this many reference pixels (keeps Qt's fixed-point in range).
constexpr double kMaxLineWidth = 1.0e7;

// Stretches (from, to) along a line.
using Stretches = std::vector<std::pair<double, double>>;

// Word art's decorations are drawn at this many pixels to the em, and scaled.
constexpr int kDecorationPixels = 1000;

// Glyphs whose em is larger on the device (in pixels) are not kept.
constexpr double kMaxKeptEm = 400;

// The bold strokes of single glyphs as drawn on a device, kept across paints: the canvas draws
// the same texts at every frame of a drag. Each is a coverage image in the text's colour,
// drawn at the glyph's origin moved to a quarter pixel, so whole-pixel placement shifts a
// stroke by an eighth of a pixel at most.
class BoldStrokeCache {
public:
    struct Mask {
        QImage image;
        QPoint offset; // from the whole pixel the origin is moved to
    };

    // With the lock held: the masks of one face, pen, colour and device transform.
    QHash<quint64, Mask>& Masks(const QByteArray& key) {
        if (pixels_ > kMaxPixels) {
            // A bound on memory for many faces, zooms and colours: start again.
            masks_.clear();
            pixels_ = 0;
        }
        return masks_[key];
    }

    // `device`: the painter's map from the font's pixels, moved to a quarter pixel.
    const Mask& Get(QHash<quint64, Mask>& masks, const QRawFont& font, quint32 glyph,
                    QPoint quarters, const QTransform& device, double width, const QColor& color) {
        const quint64 key = (quint64{glyph} << 8) | static_cast<quint64>(quarters.x() << 2) |
                            static_cast<quint64>(quarters.y());
        auto it = masks.constFind(key);
        if (it != masks.constEnd())
            return *it;
        const QPainterPath stroke = device.map(BoldStroke(font.pathForGlyph(glyph), width));
        Mask mask;
        const QRectF bounds = stroke.boundingRect();
        if (!stroke.isEmpty() && !bounds.isEmpty()) {
            const QRect box(QPoint(static_cast<int>(std::floor(bounds.left())),
                                   static_cast<int>(std::floor(bounds.top()))),
                            QPoint(static_cast<int>(std::ceil(bounds.right())),
                                   static_cast<int>(std::ceil(bounds.bottom()))));
            mask.image = QImage(box.size(), QImage::Format_ARGB32_Premultiplied);
            mask.image.fill(Qt::transparent);
            mask.offset = box.topLeft();
            QPainter painter(&mask.image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.translate(-box.topLeft());
            painter.fillPath(stroke, color);
            pixels_ += static_cast<qint64>(box.width()) * box.height();
        }
        return *masks.insert(key, mask);
    }

    std::mutex mutex;

private:
    static constexpr qint64 kMaxPixels = 4 << 20;

    QHash<QByteArray, QHash<quint64, Mask>> masks_;
    qint64 pixels_ = 0;
};

// Fills the run's bold strokes from kept masks, on the painter's current transform (the font's
// pixels to the device). False, drawing nothing, where masks do not fit: a projected
// transform, or glyphs too large to keep.
bool DrawKeptBoldStrokes(QPainter& g, const QGlyphRun& run, double width, const QColor& color) {
    const QTransform toDevice = g.deviceTransform();
    const QRawFont font = run.rawFont();
    const double em = std::max(font.pixelSize(), font.ascent() + font.descent());
    if (!toDevice.isAffine() || em * std::sqrt(std::abs(toDevice.determinant())) > kMaxKeptEm)
        return false;
    const QTransform linear(toDevice.m11(), toDevice.m12(), toDevice.m21(), toDevice.m22(), 0, 0);
    QByteArray key = FaceKey(font);
    for (double v : {linear.m11(), linear.m12(), linear.m21(), linear.m22(), width})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    const QRgb rgba = color.rgba();
    key.append(reinterpret_cast<const char*>(&rgba), sizeof rgba);
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    static BoldStrokeCache cache;
    g.save();
    g.resetTransform();
    {
        std::lock_guard<std::mutex> lock(cache.mutex);
        QHash<quint64, BoldStrokeCache::Mask>& masks = cache.Masks(key);
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QPointF at = toDevice.map(positions[i]) * 4;
            const QPoint quarters(static_cast<int>(std::lround(at.x())),
                                  static_cast<int>(std::lround(at.y())));
            const QPoint pixel(quarters.x() >> 2, quarters.y() >> 2);
            const QPoint fraction = quarters - pixel * 4;
            const BoldStrokeCache::Mask& mask = cache.Get(
                masks, font, glyphs[i], fraction,
                linear * QTransform::fromTranslate(fraction.x() / 4.0, fraction.y() / 4.0), width,
                color);
            if (!mask.image.isNull())
                g.drawImage(pixel + mask.offset, mask.image);
        }
    }
    g.restore();
    return true;
}

// A device that draws nothing and keeps the lines drawn on it with their pens' widths: Qt's own
// underlines and strike-outs of a text, as its painter places them.
class DecorationRecorder final : public QPaintDevice {
public:
    DecorationRecorder() : engine_(lines_, items_) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

    // The lines Qt draws for `line` laid out at its own position: a line's underline at one
    // height.
    QList<TextDecoration> Of(const QTextLine& line) {
        lines_.clear();
        QPainter painter(this);
        line.draw(&painter, QPointF(0, 0));
        painter.end();
        return lines_;
    }

    // The lines QPainter::drawText draws for `text` in `font` from `origin` on its baseline:
    // each run's underline at its own font's height. `items`, when asked, gets the stretches
    // along the baseline its runs of glyphs take, to the whole pixels their decorations take:
    // none is drawn where a tab is.
    // With `formats`, the text is laid out with them, as TextOutline lays it out.
    QList<TextDecoration> Of(const QFont& font, const QString& text, QPointF origin,
                             Stretches* items = nullptr,
                             const QList<QTextLayout::FormatRange>& formats = {}) {
        lines_.clear();
        items_.clear();
        QPainter painter(this);
        painter.setLayoutDirection(Qt::LayoutDirectionAuto);
        painter.setFont(font);
        if (formats.isEmpty()) {
            painter.drawText(origin, text);
        } else {
            QTextLayout layout(text, font);
            layout.setFormats(formats);
            layout.beginLayout();
            QTextLine line = layout.createLine();
            if (line.isValid())
                line.setLineWidth(kMaxLineWidth);
            layout.endLayout();
            if (line.isValid())
                line.draw(&painter, QPointF(origin.x(), origin.y() - line.ascent()));
        }
        painter.end();
        if (items) {
            // Ended at whole pixels, as the painter ends a run's decorations.
            for (auto& [from, to] : items_) {
                from = std::floor(from);
                to = std::floor(to);
            }
            *items = std::move(items_);
        }
        return lines_;
    }

    // The stretches along `line` (drawn at its own position) that its runs of glyphs take: all
    // but its tabs, in one pass.
    Stretches RunsOf(const QTextLine& line) {
        items_.clear();
        QPainter painter(this);
        line.draw(&painter, QPointF(0, 0));
        painter.end();
        return std::move(items_);
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1 << 24;
        case PdmWidthMM:
        case PdmHeightMM:
            return (1 << 24) / 96 * 254 / 10;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine {
    public:
        Engine(QList<TextDecoration>& lines, Stretches& items)
            : QPaintEngine(AllFeatures), lines_(lines), items_(items) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyPen)
                width_ = state.pen().widthF();
        }
        using QPaintEngine::drawLines;
        void drawLines(const QLineF* lines, int count) override {
            for (int i = 0; i < count; ++i)
                lines_.append({lines[i], width_});
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF& at, const QTextItem& item) override {
            items_.emplace_back(at.x(), at.x() + item.width());
        }
        void drawPath(const QPainterPath&) override {}
        using QPaintEngine::drawPolygon;
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        Type type() const override { return User; }

    private:
        QList<TextDecoration>& lines_;
        Stretches& items_;
        double width_ = 0;
    };

    QList<TextDecoration> lines_;
    Stretches items_;
    mutable Engine engine_;
};

// Whether a run lacks a glyph: a frame for a character no face covers, or a face's missing glyph.
bool MissesGlyphs(const QList<QGlyphRun>& runs) {
    for (const QGlyphRun& run : runs) {
        if (IsFrameFont(run.rawFont()))
            return true;
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    }
    return false;
}

// Whether the faces of `font` hold every character of `text`.
bool HoldsAll(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(kMaxLineWidth);
    layout.endLayout();
    return !MissesGlyphs(layout.glyphRuns());
}

// Whether no face holds the character `c` in the italic of `font`, but one holds it upright.
bool UprightOnly(const QFont& font, const QString& c) {
    static std::mutex mutex;
    static QHash<QString, bool> known;
    const QString key = font.key() + QChar(0) + c;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
    }
    QFont upright = font;
    upright.setItalic(false);
    const bool only = !HoldsAll(font, c) && HoldsAll(upright, c);
    std::lock_guard<std::mutex> lock(mutex);
    if (known.size() >= 4096)
        known.clear();
    known.insert(key, only);
    return only;
}

// The characters of `text` that no face holds in the italic of `font` but one holds upright, as
// formats that lay them out upright (the label then slants them): with their marks, and with the
// spaces between two of them, so that a word keeps its joins and a line its runs.
QList<QTextLayout::FormatRange> UprightWhereNoItalic(const QFont& font, const QString& text) {
    std::vector<int> upright(static_cast<size_t>(text.size()), -1); // -1 a space: undecided
    int previous = 0;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c =
            QChar::surrogateToUcs4(text[i], i + 1 < text.size() ? text[i + 1] : QChar());
        const qsizetype n = QChar::requiresSurrogates(c) && i + 1 < text.size() ? 2 : 1;
        int decided = -1;
        switch (QChar::category(c)) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
            decided = previous;
            break;
        default:
            if (!QChar::isSpace(c))
                decided = UprightOnly(font, text.mid(i, n)) ? 1 : 0;
        }
        for (qsizetype j = i; j < i + n; ++j)
            upright[static_cast<size_t>(j)] = decided;
        if (decided >= 0)
            previous = decided;
        i += n;
    }
    QList<QTextLayout::FormatRange> formats;
    QTextCharFormat format;
    format.setFontItalic(false);
    qsizetype start = -1, end = -1; // the range open, to its last upright character
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const int u = i < text.size() ? upright[static_cast<size_t>(i)] : 0;
        if (u == 1) {
            if (start < 0)
                start = i;
            end = i + 1;
        } else if (u == 0 && start >= 0) {
            formats.append({static_cast<int>(start), static_cast<int>(end - start), format});
            start = -1;
        }
    }
    return formats;
}

} // namespace

TextBlock::TextBlock(const LogFontW& logFont, double lineHeight, const QString& text,
                     const QRectF& area, int hAlign, int vAlign, bool wrap)
    : area_(area) {
    QFont font;
    valid_ = MakeTextFont(logFont, lineHeight, font, k_, &bold_);
    if (!valid_)
        return;
    boldAsked_ = logFont.lfWeight > 699;
    // Qt would underline a line at its lowest run's position, which can pass the line's bottom.
    underline_ = font.underline();
    font.setUnderline(false);
    QString laidOut = text;
    laidOut.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    laidOut.replace(QChar('\r'), QChar::LineSeparator);
    laidOut.replace(QChar('\n'), QChar::LineSeparator);
    layout_.setText(laidOut);
    layout_.setFont(font);
    const double areaWidth = area.width() / k_;
    const double areaHeight = area.height() / k_;
    const bool wrapping = wrap && area.width() > 0;
    const double wrapWidth = (area.width() + 0.5) / k_;
    QTextOption option;
    option.setWrapMode(wrapping ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout_.setTextOption(option);
    const double lineStep = QFontMetricsF(font).lineSpacing();
    lineStep_ = lineStep;
    std::vector<QTextLine> lines;
    lineWidth_ = wrapping ? std::min(wrapWidth, kMaxLineWidth) : kMaxLineWidth;
    auto layOut = [&] {
        lines.clear();
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(lineWidth_);
            line.setLeadingIncluded(true);
            lines.push_back(line);
        }
        layout_.endLayout();
    };
    layOut();
    if (font.italic() && MissesGlyphs(layout_.glyphRuns())) {
        const QList<QTextLayout::FormatRange> upright = UprightWhereNoItalic(font, laidOut);
        if (!upright.isEmpty()) {
            layout_.setFormats(upright);
            layOut();
        }
    }
    const double textHeight = lineStep * static_cast<double>(lines.size());
    double top = 0;
    if (vAlign == 1)
        top = (areaHeight - textHeight) / 2;
    else if (vAlign == 2)
        top = areaHeight - textHeight;
    double left = 0, right = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const double w = lines[i].naturalTextWidth();
        double lx = 0;
        if (hAlign == 1)
            lx = (areaWidth - w) / 2;
        else if (hAlign == 2)
            lx = areaWidth - w;
        lines[i].setPosition(QPointF(lx, top + lineStep * static_cast<double>(i)));
        if (i == 0 || lx < left)
            left = lx;
        if (i == 0 || lx + w > right)
            right = lx + w;
    }
    box_ = QRectF(area.x() + left * k_, area.y() + top * k_, (right - left) * k_, textHeight * k_);
}

void TextBlock::draw(QPainter& g, const QColor& color, const QTransform& unitsToDevice,
                     const QRectF* clip, bool antialias) const {
    if (!valid_)
        return;
    g.save();
    if (clip)
        g.setClipRect(*clip, Qt::IntersectClip);
    g.setRenderHint(QPainter::TextAntialiasing, antialias);
    g.setTransform(unitsToDevice, true);
    g.translate(area_.topLeft());
    g.scale(k_, k_);
    g.setPen(color);
    const QList<QGlyphRun> runs = glyphRuns();
    std::vector<RunStyle> styles;
    styles.reserve(static_cast<size_t>(runs.size()));
    // Qt draws a layout on a turned painter without the slant of a face it slants itself, and
    // draws an upright run upright: then every glyph is filled from its outline, as at 0°.
    const QTransform device = g.deviceTransform();
    const bool upright =
        device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
    bool outlines = false;
    for (const QGlyphRun& run : runs) {
        styles.push_back(runStyle(run));
        outlines = outlines || styles.back().slanted || (styles.back().slantedByQt && !upright);
    }
    auto drawDecorations = [&](bool underline, bool strikeOut) {
        // With the painter's own antialiasing, as Qt draws a decoration.
        for (const TextDecoration& d : decorationsOf(unitsToDevice, underline, strikeOut)) {
            QPen pen(color, d.width);
            pen.setCapStyle(Qt::FlatCap);
            g.setPen(pen);
            g.drawLine(d.line);
        }
        g.setPen(color);
    };
    if (!outlines) {
        layout_.draw(&g, QPointF(0, 0));
        if (underline_)
            drawDecorations(true, false);
    }
    g.setRenderHint(QPainter::Antialiasing, antialias);
    for (const QGlyphRun& run : runs)
        if (IsFrameFont(run.rawFont())) {
            // Qt draws these frames with hairlines that can fall between the pixels and vanish:
            // drawn again one pixel wide.
            g.save();
            g.setPen(QPen(color, 0));
            g.setBrush(Qt::NoBrush);
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                g.drawRect(
                    run.rawFont().pathForGlyph(glyphs[i]).boundingRect().translated(positions[i]));
            g.restore();
        }
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QGlyphRun& run = runs[r];
        const RunStyle& style = styles[static_cast<size_t>(r)];
        const QRawFont font = run.rawFont();
        if (outlines && IsFrameFont(font))
            continue;
        if (!outlines &&
            (!(style.bold > 0) || (antialias && DrawKeptBoldStrokes(g, run, style.bold, color))))
            continue;
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        QPainterPath outline;
        outline.setFillRule(Qt::WindingFill);
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
            outline.addPath(StyledGlyph(font, glyphs[i], style).translated(positions[i]));
        if (outlines)
            g.fillPath(outline, color);
        if (style.bold > 0)
            g.fillPath(BoldStroke(outline, style.bold), color);
    }
    if (outlines)
        drawDecorations(underline_, layout_.font().strikeOut());
    g.restore();
}

bool IsFrameFont(const QRawFont& font) {
    // Qt makes that font without a font request, so it alone has no pixel size. A font file's
    // tables tell nothing here: Type 1 faces have none either.
    return !(font.pixelSize() > 0);
}

QByteArray FaceKey(const QRawFont& font) {
    QByteArray key = IsFrameFont(font) ? QByteArray() : font.familyName().toUtf8();
    key += '\0';
    key += font.styleName().toUtf8();
    key += '\0';
    for (double v : {font.pixelSize(), font.ascent(), font.descent(),
                     static_cast<double>(font.weight()), static_cast<double>(font.style())})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    return key;
}

RunStyle StyleOfRun(const QRawFont& font, bool bold, bool italic, double frameBold) {
    RunStyle style;
    if (!bold && !italic)
        return style;
    if (IsFrameFont(font)) {
        style.bold = bold ? frameBold : 0;
        return style;
    }
    const FaceStyle face = InstalledFaceStyle(font.familyName(), font.styleName());
    if (bold && !face.bold)
        style.bold = font.pixelSize() * kSyntheticBoldPerEm;
    if (italic && !face.italic) {
        // Qt takes the style asked for the font it slants; an upright run was laid out so.
        if (font.style() == QFont::StyleNormal)
            style.slanted = true;
        else
            style.slantedByQt = true;
    }
    return style;
}

QPainterPath StyledGlyph(const QRawFont& font, quint32 glyph, const RunStyle& style) {
    QPainterPath path = font.pathForGlyph(glyph);
    if (style.slanted)
        path = QTransform(1, 0, -kSyntheticSlant, 1, 0, 0).map(path);
    return path;
}

RunStyle TextBlock::runStyle(const QGlyphRun& run) const {
    return valid_ ? StyleOfRun(run.rawFont(), boldAsked_, layout_.font().italic(), bold_)
                  : RunStyle();
}

namespace {

double SignedArea(const QPolygonF& polygon) {
    double twice = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& a = polygon[i];
        const QPointF& b = polygon[(i + 1) % polygon.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return twice / 2;
}

// How far (in ems) an emboldened outline's lines may pass from its curves: under a tenth of a dot
// for letters up to 400 dots.
constexpr double kFlatness = 1.0 / 4000;

// A glyph's outlines running the way Qt adds a rectangle: where the glyph has ink, the winding
// number has the rectangle's sign, whichever way the face's outlines run (TrueType outlines run
// one way, PostScript outlines the other).
QPainterPath RunningAsRectangles(const QPainterPath& glyph) {
    double area = 0;
    for (const QPolygonF& polygon : glyph.toSubpathPolygons())
        area += SignedArea(polygon);
    return area < 0 ? glyph.toReversed() : glyph;
}

// The region a union of paths gives (outlines that do not cross, filled even-odd, each running
// either way) as outlines that run as rectangles do where they bound ink and the other way round
// a hole, by how many of the others hold them: so that, added to other paths of that kind, it
// fills the union of all under the winding rule.
// `polygon` (closed) without the corners that lie within `tolerance` of the line through their
// neighbours kept (Douglas and Peucker): a union gives its curves as many short lines.
QPolygonF WithoutNeedlessCorners(const QPolygonF& polygon, double tolerance) {
    const qsizetype n = polygon.size();
    if (n < 4)
        return polygon;
    std::vector<bool> keep(static_cast<size_t>(n), false);
    keep.front() = keep.back() = true;
    // The first corner and the one farthest from it split the outline in two open chains.
    qsizetype far = 0;
    double farthest = -1;
    for (qsizetype i = 1; i < n; ++i) {
        const QPointF d = polygon[i] - polygon[0];
        const double d2 = d.x() * d.x() + d.y() * d.y();
        if (d2 > farthest) {
            farthest = d2;
            far = i;
        }
    }
    keep[static_cast<size_t>(far)] = true;
    std::vector<std::pair<qsizetype, qsizetype>> chains{{0, far}, {far, n - 1}};
    while (!chains.empty()) {
        const auto [from, to] = chains.back();
        chains.pop_back();
        if (to - from < 2)
            continue;
        const QPointF a = polygon[from], b = polygon[to];
        const QPointF ab = b - a;
        const double length = std::hypot(ab.x(), ab.y());
        qsizetype worst = -1;
        double distance = tolerance;
        for (qsizetype i = from + 1; i < to; ++i) {
            const QPointF ap = polygon[i] - a;
            const double d = length > 0 ? std::abs(ab.x() * ap.y() - ab.y() * ap.x()) / length
                                        : std::hypot(ap.x(), ap.y());
            if (d > distance) {
                distance = d;
                worst = i;
            }
        }
        if (worst < 0)
            continue;
        keep[static_cast<size_t>(worst)] = true;
        chains.emplace_back(from, worst);
        chains.emplace_back(worst, to);
    }
    QPolygonF kept;
    for (qsizetype i = 0; i < n; ++i)
        if (keep[static_cast<size_t>(i)])
            kept.append(polygon[i]);
    return kept;
}

QPainterPath WindingOutlines(const QPainterPath& region, double tolerance) {
    QList<QPolygonF> polygons = region.toSubpathPolygons();
    for (QPolygonF& polygon : polygons)
        polygon = WithoutNeedlessCorners(polygon, tolerance);
    std::vector<double> areas;
    std::vector<QRectF> bounds;
    for (const QPolygonF& polygon : polygons) {
        areas.push_back(SignedArea(polygon));
        bounds.push_back(polygon.boundingRect());
    }
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    const size_t count = areas.size();
    for (size_t i = 0; i < count; ++i) {
        const QPolygonF& polygon = polygons[static_cast<qsizetype>(i)];
        if (!(std::abs(areas[i]) > 1e-9))
            continue; // a sliver with no inside
        int depth = 0;
        for (size_t j = 0; j < count; ++j) {
            if (j == i || !(std::abs(areas[j]) > std::abs(areas[i])) ||
                !bounds[j].contains(bounds[i]))
                continue;
            // Outlines may touch: most of the corners decide.
            int inside = 0;
            for (const QPointF& corner : polygon)
                inside += polygons[static_cast<qsizetype>(j)].containsPoint(corner, Qt::OddEvenFill)
                              ? 1
                              : 0;
            depth += 2 * inside > polygon.size() ? 1 : 0;
        }
        const bool hole = depth % 2 == 1;
        if ((areas[i] > 0) == hole) {
            QPolygonF reversed(polygon.rbegin(), polygon.rend());
            out.addPolygon(reversed);
        } else {
            out.addPolygon(polygon);
        }
        out.closeSubpath();
    }
    return out;
}

// Emboldened glyphs kept across paints and labels: uniting a glyph with its stroke takes long,
// and the same glyphs are drawn again on every paint and every label. Looked up by the face
// (FaceKey and hinting), the glyph and the pen; bounded by the elements held.
class EmboldenedGlyphs {
public:
    // The glyph's outline (at its origin, as StyledGlyph gives it) united with its BoldStroke of
    // the style's pen, as WindingOutlines gives it.
    QPainterPath Get(const QRawFont& font, quint32 glyph, const RunStyle& style) {
        const double width = style.bold;
        QByteArray key = FaceKey(font);
        const int hinting = font.hintingPreference();
        key.append(reinterpret_cast<const char*>(&hinting), sizeof hinting);
        key.append(reinterpret_cast<const char*>(&glyph), sizeof glyph);
        key.append(reinterpret_cast<const char*>(&width), sizeof width);
        key.append(style.slanted ? '/' : '|');
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (const QPainterPath* kept = entries_.object(key))
                return *kept;
        }
        QPainterPath outline = StyledGlyph(font, glyph, style);
        outline.setFillRule(Qt::WindingFill);
        QPainterPath result = outline.isEmpty()
                                  ? QPainterPath()
                                  : WindingOutlines(outline.united(BoldStroke(outline, width)),
                                                    font.pixelSize() * kFlatness);
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert(key, new QPainterPath(result), result.elementCount() + 1);
        return result;
    }

private:
    static constexpr qsizetype kMaxElements = 1000000;

    std::mutex mutex_;
    QCache<QByteArray, QPainterPath> entries_{kMaxElements};
};

// Whole texts' outlines as TextOutline builds them, bounded by the elements held.
class KeptOutlines {
public:
    std::optional<QPainterPath> Get(const QByteArray& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (const QPainterPath* outline = entries_.object(key))
            return *outline;
        return std::nullopt;
    }
    void Keep(QByteArray key, const QPainterPath& outline) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.insert(std::move(key), new QPainterPath(outline), outline.elementCount() + 1);
    }

private:
    std::mutex mutex_;
    QCache<QByteArray, QPainterPath> entries_{1000000};
};

// Places along a line with stretches of it (in order along it, apart from one another) taken
// out: what lay right of a stretch moves left by its width, what lay in it goes to its left end.
class WithoutStretches {
public:
    explicit WithoutStretches(Stretches stretches) : stretches_(std::move(stretches)) {
        taken_.reserve(stretches_.size() + 1);
        taken_.push_back(0);
        for (const auto& [from, to] : stretches_)
            taken_.push_back(taken_.back() + (to - from));
    }
    double operator()(double x) const {
        // The stretches wholly left of x go; of the next, what x passes.
        const auto next = std::partition_point(stretches_.begin(), stretches_.end(),
                                               [x](const auto& s) { return x >= s.second; });
        const double moved = x - taken_[static_cast<size_t>(next - stretches_.begin())];
        return next != stretches_.end() && x > next->first ? moved - (x - next->first) : moved;
    }

private:
    Stretches stretches_;
    std::vector<double> taken_; // the widths of the first k stretches, for each k
};

// The stretches from `from` on that none of `items` (from, to) takes.
Stretches Uncovered(Stretches items, double from) {
    std::sort(items.begin(), items.end());
    Stretches gaps;
    for (const auto& [left, right] : items) {
        if (left > from)
            gaps.emplace_back(from, left);
        from = std::max(from, right);
    }
    return gaps;
}

} // namespace

QPainterPath TextOutline(const QFont& font, const QString& text, QPointF origin, double bold) {
    QPainterPath out;
    out.setFillRule(Qt::WindingFill);
    QFont plain = font;
    plain.setUnderline(false);
    plain.setOverline(false);
    plain.setStrikeOut(false);
    // addText gives a tab no room, but for a pixel it moves back, a share of the em that changes
    // with the size: a text with a tab is placed here, the tab taking no room at every size.
    const bool tabbed = text.contains(u'\t');
    const bool decorated = font.underline() || font.overline() || font.strikeOut();
    const bool boldAsked = font.bold() || bold > 0;
    const bool unstyled = !(bold > 0) && !decorated && !tabbed;
    if (unstyled && !boldAsked && !font.italic()) {
        out.addText(origin, plain, text);
        return out;
    }
    // The same text is built again on every paint and every label.
    QByteArray key = font.key().toUtf8();
    for (double v : {origin.x(), origin.y(), bold, static_cast<double>(font.hintingPreference())})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    key.append(reinterpret_cast<const char*>(text.constData()), text.size() * 2);
    static KeptOutlines kept;
    if (const std::optional<QPainterPath> outline = kept.Get(key))
        return *outline;
    // Glyph by glyph at the places addText gives them, each filling on its own under the winding
    // rule: emboldening unites each glyph with its stroke alone, so the time stays in proportion
    // to the text, however many marks are stacked on one letter. Like addText, the first line
    // alone: none follows a line separator.
    QTextLayout layout(text, font);
    QTextLine line;
    auto layOut = [&] {
        layout.beginLayout();
        line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(kMaxLineWidth);
        layout.endLayout();
    };
    layOut();
    if (line.isValid() && font.italic() && MissesGlyphs(line.glyphRuns())) {
        const QList<QTextLayout::FormatRange> upright = UprightWhereNoItalic(font, text);
        if (!upright.isEmpty()) {
            layout.setFormats(upright);
            layOut();
        }
    }
    if (!line.isValid())
        return out;
    const QList<QGlyphRun> runs = line.glyphRuns();
    std::vector<RunStyle> styles;
    bool restyled = false;
    for (const QGlyphRun& run : runs) {
        styles.push_back(StyleOfRun(run.rawFont(), boldAsked, font.italic(), bold));
        restyled = restyled || styles.back().bold > 0 || styles.back().slanted;
    }
    if (unstyled && !restyled) {
        // Every face draws the style asked as its paths are.
        out.addText(origin, plain, text);
        kept.Keep(std::move(key), out);
        return out;
    }
    QString shown = text.left(line.textStart() + line.textLength());
    if (shown.endsWith(QChar::LineSeparator))
        shown.chop(1);
    // Each tab's stretch of the line, taken out: what no run of glyphs takes.
    const WithoutStretches untabbed(tabbed ? Uncovered(DecorationRecorder().RunsOf(line), line.x())
                                           : Stretches());
    static EmboldenedGlyphs emboldened;
    std::vector<std::pair<QPainterPath, QPointF>> placed;
    int elements = 0;
    for (qsizetype r = 0; r < runs.size(); ++r) {
        const QGlyphRun& run = runs[r];
        const RunStyle& style = styles[static_cast<size_t>(r)];
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            QPainterPath glyph = style.bold > 0
                                     ? emboldened.Get(raw, glyphs[i], style)
                                     : RunningAsRectangles(StyledGlyph(raw, glyphs[i], style));
            if (glyph.isEmpty())
                continue;
            elements += glyph.elementCount();
            placed.emplace_back(
                std::move(glyph),
                origin + QPointF(untabbed(positions[i].x()), positions[i].y() - line.ascent()));
        }
    }
    // In one block: the emboldened outlines of a long text run to megabytes.
    out.reserve(elements + 64);
    for (auto& [glyph, at] : placed) {
        glyph.translate(at);
        out.addPath(glyph);
    }
    if (decorated) {
        // The decorations Qt draws with the text, as thick as in a text, added as rectangles;
        // where Qt leaves a tab's room between its runs, taken out as from the glyphs. Qt puts
        // them at whole pixels: drawn at a size where a pixel is a sliver of the em, they take
        // the same share of the em at every size.
        QFont drawn = font;
        double k = 1; // pixels of `font` a pixel of `drawn`
        if (font.pixelSize() > 0 && font.pixelSize() != kDecorationPixels) {
            k = static_cast<double>(font.pixelSize()) / kDecorationPixels;
            drawn.setPixelSize(kDecorationPixels);
            if (font.letterSpacingType() == QFont::AbsoluteSpacing)
                drawn.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / k);
            drawn.setWordSpacing(font.wordSpacing() / k);
        }
        DecorationRecorder recorder;
        Stretches items;
        QList<QTextLayout::FormatRange> formats;
        for (QTextLayout::FormatRange range : layout.formats())
            if (range.start < shown.size()) {
                range.length = std::min(range.length, static_cast<int>(shown.size()) - range.start);
                formats.append(range);
            }
        const QList<TextDecoration> decorations =
            recorder.Of(drawn, shown, origin / k, tabbed ? &items : nullptr, formats);
        const WithoutStretches closed(tabbed ? Uncovered(std::move(items), origin.x() / k)
                                             : Stretches());
        for (const TextDecoration& d : decorations) {
            const double x1 = closed(d.line.x1()) * k, x2 = closed(d.line.x2()) * k;
            if (x2 > x1)
                out.addRect(QRectF(x1, (d.line.y1() - d.width / 2) * k, x2 - x1, d.width * k));
        }
    }
    kept.Keep(std::move(key), out);
    return out;
}

QString AsOneLine(const QString& text) {
    QString line = text;
    line.replace(QChar::LineSeparator, QChar::LineFeed);
    return line;
}

QList<QGlyphRun> TextBlock::glyphRuns() const {
    // Line by line: the layout's own list merges runs of one font across lines.
    QList<QGlyphRun> runs;
    if (!valid_)
        return runs;
    for (int i = 0; i < layout_.lineCount(); ++i)
        runs.append(layout_.lineAt(i).glyphRuns());
    return runs;
}

QList<TextDecoration> TextBlock::decorations(const QTransform& unitsToDevice) const {
    return valid_ ? decorationsOf(unitsToDevice, underline_, layout_.font().strikeOut())
                  : QList<TextDecoration>();
}

QList<TextDecoration> TextBlock::decorationsOf(const QTransform& unitsToDevice, bool underline,
                                               bool strikeOut) const {
    QList<TextDecoration> out;
    if (!valid_ || !(underline || strikeOut))
        return out;
    // Qt's own decorations of the layout: each run's reach is Qt's, whatever its glyphs (marks,
    // characters laid out without an advance, tabs, faces whose advances differ from the laid-out
    // ones). The layout drawn has the strike-out of the font; a twin with the same lines has the
    // underline alone.
    DecorationRecorder recorder;
    std::optional<QTextLayout> twin;
    if (underline) {
        QFont font = layout_.font();
        font.setUnderline(true);
        font.setStrikeOut(false);
        twin.emplace(layout_.text(), font);
        twin->setTextOption(layout_.textOption());
        twin->setFormats(layout_.formats());
        twin->beginLayout();
        for (QTextLine line = twin->createLine(); line.isValid(); line = twin->createLine()) {
            line.setLineWidth(lineWidth_);
            line.setLeadingIncluded(true);
        }
        twin->endLayout();
        if (twin->lineCount() != layout_.lineCount())
            twin.reset();
    }
    const QTransform toDevice = pixelsToUnits() * unitsToDevice;
    const bool upright = toDevice.type() <= QTransform::TxScale && toDevice.m22() > 0;
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        if (strikeOut && layout_.font().strikeOut())
            for (const TextDecoration& d : recorder.Of(line))
                if (d.line.x2() > d.line.x1())
                    out.append(d);
        if (!twin)
            continue;
        QTextLine twinLine = twin->lineAt(i);
        twinLine.setPosition(line.position());
        const QList<TextDecoration> underlines = recorder.Of(twinLine);
        if (underlines.isEmpty())
            continue;
        // One height and thickness for the line: the lowest and thickest of Qt's.
        double y = underlines.first().line.y1(), thickness = 0;
        for (const TextDecoration& d : underlines) {
            y = std::max(y, d.line.y1());
            thickness = std::max(thickness, d.width);
        }
        // The lowest the underline's lower edge may lie: the line's bottom, or the device pixel
        // boundary just above it where a box of the line's height, in whole pixels, ends there.
        double bottom = line.position().y() + lineStep_;
        if (upright) {
            const double onDevice = toDevice.m22() * bottom + toDevice.dy();
            const double whole = std::floor(onDevice + 0.5);
            if (whole < onDevice)
                bottom = (whole - toDevice.dy()) / toDevice.m22();
        }
        y = std::min(y, bottom - thickness / 2);
        for (const TextDecoration& d : underlines)
            if (d.line.x2() > d.line.x1()) // a run without an advance has nothing to underline
                out.append({QLineF(d.line.x1(), y, d.line.x2(), y), thickness});
    }
    return out;
}

QTransform TextBlock::pixelsToUnits() const {
    QTransform m;
    m.translate(area_.x(), area_.y());
    m.scale(k_, k_);
    return m;
}

} // namespace vantrix
