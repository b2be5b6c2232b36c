/*
 * Lays out and draws a label's text elements: a plain text label and a word-art element whose
 * glyph outlines are bent along an arc or curve or warped as a whole. Each constructor reads one
 * record at fixed byte offsets. It keeps the geometry twice: in tenths (the `*Tenths` fields,
 * which encoders use) and in dots at the given dpi (which the drawing methods use). The font
 * height is converted to dots last, after both copies are taken. Drawing saves the painter, turns
 * it about the element's top-left corner when rotated, paints, and restores it. Fonts are measured
 * at a 1000-pixel reference size and then scaled.
 */
#include "barcode/FontResolver.h"
#include "model/ReadingOrder.h"
#include "model/TextLayout.h"
#include "print/KDrawing.h"
#include "print/KElement.h"
#include "print/ZLFRecord.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace vantrix {

namespace {

// Adds as unsigned 32-bit values, so a sum past the int range wraps modulo 2^32 instead of relying
// on signed overflow; INT_MAX plus 1 comes back as INT_MIN.
int WrapAdd(int a, int b) {
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

QColor Opaque(int32_t color) {
    return ColorRefToQColor(static_cast<ColorRef>(color));
}

} // namespace

// Turns the record's font height, which is a full line height, into a Qt point size. It measures
// the face's line spacing at 1000 pixels and scales by that ratio. For example, lfHeight 50 with a
// line spacing of 1150 gives an em of about 43.5 pixels, which is about 32.6 points at 96 dpi. A
// null device is taken as 96 dpi. A zero line spacing or a non-positive height leaves the font at
// its default size.
QFont MakeElementFont(const LogFontW& lf, const QPaintDevice* device) {
    QFont font(ResolveDrawnFace(QString::fromStdU16String(lf.faceName())).family);
    font.setBold(lf.lfWeight >= FW_BOLD);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    // The LOGFONT height is the line height: em = height x em height / line spacing.
    QFont probe = font;
    probe.setPixelSize(1000);
    const qreal lineSpacing = QFontMetricsF(probe).lineSpacing();
    const qreal em = lineSpacing > 0 ? lf.lfHeight * 1000.0 / lineSpacing : 0.0;
    const qreal dpi = device ? device->logicalDpiY() : 96.0;
    if (em > 0)
        font.setPointSizeF(em * 72.0 / dpi);
    return font;
}

// With a design box, text is laid out in the record's own units (its line height and width by
// height area) and scaled to dots by `devicePerUnit`. Without one, it is laid out directly in dots
// at scale 1.
PrintTextUnits PrintTextUnitsOf(const LogFontW& font, int width, int height,
                                const TextDesignBox& design) {
    if (design.IsSet())
        return {static_cast<double>(design.lineHeight), QRectF(0, 0, design.width, design.height),
                design.devicePerUnit};
    return {static_cast<double>(font.lfHeight), QRectF(0, 0, width, height), 1.0};
}

// ---- KLabel ----

KLabel::KLabel(int dpi, RecordReader& r) : KElement(kTypeLabel) {
    // Each field sits at a fixed byte offset of the record; flags and integers are read
    // independently, so their order does not matter until the font height is converted below.
    printable = r.U8(0);
    formatString = r.Flag(1);
    inverse = r.Flag(2);
    autoSize = r.Flag(3);
    singleLine = r.Flag(4);
    const int32_t px = r.I32(8), py = r.I32(12), w = r.I32(16), h = r.I32(20);
    font = r.Font(44);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    // Taken from the record's font height while it is still in record units, before it is
    // overwritten with dots.
    fontHeightTenths = TenthsFromHmm(font.lfHeight);
    areaInverse = r.Flag(192);
    keyword = r.Flag(194);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    rotation = NormalizeRotation(r.I32(24));
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    hAlign = r.I32(36);
    vAlign = r.I32(40);
    textColor = r.I32(28);
    backgroundColor = r.I32(32);
    // Keeps width, height and line height in record units, with dpi / 2540 dots per unit. At 203
    // dpi that is about 0.0799, so a 5000 by 1000 box lays out as roughly 400 by 80 dots.
    design = TextDesignBox{w, h, font.lfHeight, dpi / 2540.0};
    font.lfHeight = DotsFromHmm(dpi, font.lfHeight);
    dataKey = r.FixedText(136, 52);
    // The text's length is read from its own field at offset 188. The text to draw starts as the
    // designed text.
    designedText = r.Text(212, r.I32(188));
    text = designedText;
}

void KLabel::GetBounds(Rect& out) const {
    // Right and bottom are exclusive edges, left plus width and top plus height.
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KLabel::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KLabel::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

void KLabel::Draw(QPainter& painter) {
    // A non-positive dot height or an empty text draws nothing, not even the background.
    if (font.lfHeight <= 0 || text.isEmpty())
        return;
    int32_t fore = textColor, back = backgroundColor;
    // Inverse swaps the colours and masks each to 24 bits. A negative (unfilled) background
    // therefore becomes a non-negative colour: -1 masks to 0xFFFFFF. So an inverse label always
    // fills its background.
    if (inverse) {
        fore = backgroundColor & 0xFFFFFF;
        back = textColor & 0xFFFFFF;
    }
    painter.save();
    if (rotation >= 1)
        RotateAbout(painter, x, y, rotation);
    const PrintTextUnits units = PrintTextUnitsOf(font, width, height, design);
    // Maps layout units to dots, with the layout origin placed at the element's corner (x, y).
    QTransform toDevice;
    toDevice.translate(x, y);
    toDevice.scale(units.scale, units.scale);
    const QRectF box(x, y, width, height);
    QRectF background;
    // An auto-sized text is laid out at a point with no area and alignment 0, so it neither wraps
    // nor clips. Only its background depends on the single-line choice.
    if (autoSize) {
        // At a point nothing wraps or clips.
        const TextBlock drawn(font, units.lineHeight, text, QRectF(), 0, 0, !singleLine);
        if (singleLine) {
            // A single line's background spans the text's laid-out width but the element's full
            // height.
            background = toDevice.mapRect(drawn.box());
            background.setHeight(height);
        } else {
            background = toDevice.mapRect(
                TextBlock(font, units.lineHeight, text, units.area, 0, 0, true).box());
        }
        // A negative background colour means no fill.
        if (back >= 0)
            painter.fillRect(background, Opaque(back));
        drawn.draw(painter, Opaque(fore), toDevice, nullptr, false);
    } else {
        // A single line ignores the vertical alignment. Only a multi-line text wraps in the area.
        const TextBlock drawn(font, units.lineHeight, text, units.area, hAlign,
                              singleLine ? 0 : vAlign, !singleLine);
        if (areaInverse) {
            background = box;
        } else {
            background = toDevice.mapRect(drawn.box());
            // A single line's background is stretched to the element's box vertically, from y over
            // the full height.
            if (singleLine) {
                background.setTop(y);
                background.setHeight(height);
            }
        }
        if (back >= 0)
            painter.fillRect(background, Opaque(back));
        // Unlike the auto-sized case, the text is clipped to the element's box.
        drawn.draw(painter, Opaque(fore), toDevice, &box, false);
    }
    painter.restore();
}

// ---- KWordArt ----

KWordArt::KWordArt(int dpi, RecordReader& r) : KElement(kTypeWordArt) {
    // Same layout of offsets as a text label for position, size and rotation. The outline width,
    // arc angle and warp style have their own fields.
    printable = r.U8(0);
    hollow = r.Flag(1);
    warpStyle = r.I32(4);
    const int32_t px = r.I32(8), py = r.I32(12), w = r.I32(16), h = r.I32(20), ow = r.I32(36);
    font = r.Font(40);
    xTenths = TenthsFromHmm(px);
    yTenths = TenthsFromHmm(py);
    widthTenths = TenthsFromHmm(w);
    heightTenths = TenthsFromHmm(h);
    outlineWidthTenths = TenthsFromHmm(ow);
    // Read before the font height is converted to dots further down.
    fontHeightTenths = TenthsFromHmm(font.lfHeight);
    x = DotsFromHmm(dpi, px);
    y = DotsFromHmm(dpi, py);
    rotation = NormalizeRotation(r.I32(24));
    width = DotsFromHmm(dpi, w);
    height = DotsFromHmm(dpi, h);
    fontColor = r.I32(28);
    arcAngle = r.I32(32);
    outlineWidth = DotsFromHmm(dpi, ow);
    font.lfHeight = DotsFromHmm(dpi, font.lfHeight);
    text = r.Text(156, r.I32(132));
}

void KWordArt::GetBounds(Rect& out) const {
    out = Rect{x, y, WrapAdd(x, width), WrapAdd(y, height)};
}

void KWordArt::GetOriginalBounds(Rect& out) const {
    out = Rect{xTenths, yTenths, WrapAdd(xTenths, widthTenths), WrapAdd(yTenths, heightTenths)};
}

void KWordArt::Offset(int dx, int dy) {
    x = WrapAdd(x, dx);
    y = WrapAdd(y, dy);
}

namespace {

// A quadratic Bezier sampled at equal arc lengths, with tangent angles in degrees.
struct ArcSamples {
    std::vector<QPointF> points;
    std::vector<double> angles;
};

// Returns count + 1 samples at arc-length fractions i / (count + 1) for i from 0 to count. The
// first sample is the curve's start and the end point is never included; count 3 gives fractions
// 0, 0.25, 0.5 and 0.75. Fewer than one sample gives empty vectors.
ArcSamples SampleQuadratic(QPointF p0, QPointF p1, QPointF p2, int count) {
    ArcSamples out;
    if (count < 1)
        return out;
    // The derivative is 2A t + B, with A = p0 - 2 p1 + p2 and B = 2 (p1 - p0), taken in whole
    // units. The casts truncate the coordinates.
    const auto ax = static_cast<int64_t>(p0.x() - 2 * p1.x() + p2.x());
    const auto ay = static_cast<int64_t>(p0.y() - 2 * p1.y() + p2.y());
    const auto bx = static_cast<int64_t>(2 * p1.x() - 2 * p0.x());
    const auto by = static_cast<int64_t>(2 * p1.y() - 2 * p0.y());
    // The squared speed is a t² + b t + c, so q(t) is the speed. The max with zero keeps rounding
    // from taking the root of a negative.
    const double a = static_cast<double>(4 * (ax * ax + ay * ay));
    const double b = static_cast<double>(4 * (ax * bx + ay * by));
    const double c = static_cast<double>(bx * bx + by * by);
    auto q = [&](double t) { return std::sqrt(std::max(0.0, a * t * t + b * t + c)); };
    // Closed-form arc length from 0 to t, the integral of q. When a is zero the speed is constant,
    // so the length is linear in t.
    auto length = [&](double t) {
        if (a <= 0) // a straight line: the closed form divides by zero
            return std::sqrt(c) * t;
        const double r = 2 * std::sqrt(a), qt = q(t);
        return ((std::log(r * std::sqrt(c) + b) - std::log(2 * a * t + b + r * qt)) *
                    (b * b - 4 * a * c) +
                ((qt - std::sqrt(c)) * b + 2 * a * t * qt) * r) /
               (8 * std::pow(a, 1.5));
    };
    const double total = length(1.0);
    for (int i = 0; i <= count; ++i) {
        const double f = static_cast<double>(i) / (count + 1);
        double t = f, target = f * total;
        // Newton's method; bounded, since a degenerate curve need not converge.
        for (int step = 0; step < 50; ++step) {
            const double speed = q(t);
            if (!(speed > 0))
                break;
            // Newton's step on length(t) = target, using the speed as the derivative. It starts
            // from t = f, which is exact for a uniformly parameterised curve.
            const double next = t - (length(t) - target) / speed;
            if (!std::isfinite(next))
                break;
            const bool done = std::abs(t - next) < 1e-6;
            t = next;
            if (done)
                break;
        }
        const double u = 1 - t;
        out.points.emplace_back(u * u * p0.x() + 2 * u * t * p1.x() + t * t * p2.x(),
                                u * u * p0.y() + 2 * u * t * p1.y() + t * t * p2.y());
        // Half the derivative; only its direction is used.
        const double dx = u * (p1.x() - p0.x()) + t * (p2.x() - p1.x());
        const double dy = u * (p1.y() - p0.y()) + t * (p2.y() - p1.y());
        // The arguments are swapped, so the angle is measured from the y axis. A rightward tangent
        // (dy 0) gives 90, which the caller's 90 minus angle turns into no rotation.
        out.angles.push_back(std::atan2(dx, dy) * 180 / 3.14159);
    }
    return out;
}

// Glyph outlines of text at the origin (its line box centred on it when asked, as the canvas
// centres each character), for a font whose line height is `lineHeight` dots, emboldened by
// `bold` reference pixels. Built at a reference size and scaled, so no device is involved.
QPainterPath GlyphPath(const QFont& reference, qreal scale, const QString& text, bool centred,
                       double bold) {
    // Filled as Qt fills a text: an underline or a strike-out crossing a glyph adds to it.
    QPointF origin(0, 0);
    // Centring puts the text's horizontal middle on the origin and its line box's vertical middle
    // there too. The baseline sits at ascent minus half the line spacing.
    if (centred) {
        const QFontMetricsF metrics(reference);
        origin = QPointF(-metrics.horizontalAdvance(text) / 2,
                         -metrics.lineSpacing() / 2 + metrics.ascent());
    }
    return QTransform::fromScale(scale, scale).map(TextOutline(reference, text, origin, bold));
}

} // namespace

// Builds the glyph outlines in element-local dots, with (0, 0) at the element's corner. Styles 1,
// 6 and 7 place each character separately. Any other style draws the whole text once and then
// warps it vertically, and styles other than 2 to 5 are only stretched to the box. An empty text,
// a non-positive font height or a zero line spacing returns an empty path.
QPainterPath KWordArt::BuildGlyphs() const {
    QPainterPath glyphs;
    glyphs.setFillRule(Qt::WindingFill);
    if (text.isEmpty() || font.lfHeight <= 0)
        return glyphs;
    constexpr int kReferencePixels = 1000;
    QFont reference = MakeElementFont(font, nullptr);
    reference.setPixelSize(kReferencePixels);
    double bold = 0;
    // A bold request for a family with no bold face is dropped in favour of a synthetic outline
    // widening. The letter spacing grows by the same amount so the advances keep pace.
    if (reference.bold() && !FamilyHasBoldFace(QFontInfo(reference).family())) {
        // No bold style: emboldened as text is, with the advances widened alike.
        bold = kReferencePixels * kSyntheticBoldPerEm;
        reference.setBold(false);
        reference.setLetterSpacing(QFont::AbsoluteSpacing, bold);
    }
    const qreal lineSpacing = QFontMetricsF(reference).lineSpacing();
    if (!(lineSpacing > 0))
        return glyphs;
    // Same ratio as MakeElementFont, in dots. A 40-dot line height with a line spacing of 1150
    // gives an em of about 34.8 and a scale of about 0.0348.
    const qreal em = static_cast<qreal>(font.lfHeight) * kReferencePixels / lineSpacing;
    const qreal scale = em / kReferencePixels;
    const qreal w = width, h = height;
    const qreal cx = w / 2, cy = h / 2;
    if (warpStyle == 1 || warpStyle == 6 || warpStyle == 7) {
        // A place a character with its marks, as the line reads.
        const QStringList shown = VisualOrder(text);
        const int n = static_cast<int>(shown.size());
        std::vector<QPointF> places(static_cast<size_t>(n));
        std::vector<double> turns(static_cast<size_t>(n));
        if (warpStyle == 1) {
            // Characters sit on an ellipse inset by one em from the box, with radii (w - em) / 2
            // and (h - em) / 2. Successive characters are `arcAngle` degrees apart, converted here
            // to radians.
            const double rx = (w - em) / 2, ry = (h - em) / 2, s = arcAngle * 2 * 3.14159 / 360;
            for (int i = 0; i < n; ++i) {
                // Centred on the top: the middle character upright, the others k steps away.
                const double k = n % 2 ? i - (n - 1) / 2.0 : i - n / 2.0 + 0.5;
                const double theta = k * s;
                places[static_cast<size_t>(i)] =
                    QPointF(cx + std::sin(theta) * rx, cy - std::cos(theta) * ry);
                turns[static_cast<size_t>(i)] = theta * 180 / 3.14159;
            }
        } else {
            // A quadratic from the left middle to the right middle, bulging towards the top edge
            // for style 6 and towards the bottom edge for style 7.
            const QPointF p1(cx, warpStyle == 6 ? 0 : h);
            const ArcSamples s = SampleQuadratic(QPointF(0, cy), p1, QPointF(w, cy), n);
            for (int i = 0; i < n && static_cast<size_t>(i + 1) < s.points.size(); ++i) {
                // Sample 0 is the curve's start and is skipped, so n characters sit at fractions
                // 1/(n+1) to n/(n+1) of the arc length. For 3 characters that is 1/4, 1/2 and 3/4,
                // with none on an end.
                places[static_cast<size_t>(i)] = s.points[static_cast<size_t>(i + 1)];
                turns[static_cast<size_t>(i)] = 90 - s.angles[static_cast<size_t>(i + 1)];
            }
        }
        for (int i = 0; i < n; ++i) {
            QTransform t;
            t.translate(places[static_cast<size_t>(i)].x(), places[static_cast<size_t>(i)].y());
            t.rotate(turns[static_cast<size_t>(i)]);
            glyphs.addPath(t.map(GlyphPath(reference, scale, shown[i], true, bold)));
        }
        return glyphs;
    }
    // The whole text on the one line, a line separator as a line feed.
    QPainterPath path = GlyphPath(reference, scale, AsOneLine(text), false, bold);
    // Moves the outline's bounding box to the origin, so the scale below stretches it to exactly
    // fill the box.
    const QRectF b = path.boundingRect();
    path.translate(-b.x(), -b.y());
    // The negated comparisons also reject NaN. A zero width would make the division by w below
    // meaningless.
    if (!(b.width() > 0) || !(b.height() > 0) || !(w > 0))
        return glyphs;
    const qreal ih = static_cast<int>(h);
    const bool half = warpStyle == 2 || warpStyle == 3;
    // Styles 2 and 3 fill half the truncated height, leaving room for the slant that follows.
    path = QTransform::fromScale(w / b.width(), (half ? ih / 2 : h) / b.height()).map(path);
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        // u runs from 0 at the left edge to 1 at the right. Style 2 drops points by up to half the
        // height towards the right, and style 3 does the reverse. Style 4 scales about the middle
        // by 0.5 at the edges up to 1 at the centre. Style 5 scales by 1 at the edges down to 0.5
        // at the centre.
        const qreal u = e.x / w;
        qreal py = e.y;
        if (warpStyle == 2)
            py = e.y + u * ih / 2;
        else if (warpStyle == 3)
            py = e.y + ih / 2 - u * ih / 2;
        else if (warpStyle == 4)
            py = ih / 2 + (e.y - ih / 2) * (0.5 + 2 * u * (1 - u));
        else if (warpStyle == 5)
            py = ih / 2 + (e.y - ih / 2) * (1 - 2 * u * (1 - u));
        path.setElementPositionAt(i, e.x, py);
    }
    glyphs.addPath(path);
    return glyphs;
}

// The glyphs are built in element-local coordinates, so the painter is moved to (x, y) after the
// optional turn about that same point. Hollow art is stroked at the outline width in dots;
// otherwise it is filled.
void KWordArt::Draw(QPainter& painter) {
    const QPainterPath glyphs = BuildGlyphs();
    if (glyphs.isEmpty())
        return;
    painter.save();
    if (rotation >= 1)
        RotateAbout(painter, x, y, rotation);
    painter.translate(x, y);
    if (hollow)
        painter.strokePath(glyphs, QPen(QBrush(Opaque(fontColor)), outlineWidth));
    else
        painter.fillPath(glyphs, Opaque(fontColor));
    painter.restore();
}

} // namespace vantrix
