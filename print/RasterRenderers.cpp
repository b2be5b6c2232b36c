#include "print/RasterRenderers.h"

#include "barcode/Rounding.h"
#include "print/KDrawing.h"
#include "print/KElement.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <algorithm>
#include <cmath>
#include <mutex>

namespace vantrix {

namespace {

// Whole-number bounds: each of x, y, width and height rounded.
QRect IntegerBounds(const QRectF& r) {
    auto round = [](qreal v) { return TruncateToInt(std::floor(v + 0.5)); };
    return QRect(round(r.x()), round(r.y()), round(r.width()), round(r.height()));
}

// Bounds of the path as drawn with `pen` (dashes aside, so that gaps never shrink them).
QRectF StrokedBounds(const QPainterPath& path, const QPen& pen) {
    QPainterPathStroker stroker;
    stroker.setWidth(pen.widthF());
    stroker.setCapStyle(pen.capStyle());
    stroker.setJoinStyle(pen.joinStyle());
    stroker.setMiterLimit(pen.miterLimit());
    return stroker.createStroke(path).boundingRect().united(path.boundingRect());
}

// Draws `path` (moved so that its drawn bounds start at the origin) scaled to fill the bitmap.
RasterBitmap RenderShape(QPainterPath path, const QRectF& bounds, int width, int height,
                         const QPen& pen, int fill) {
    if (bounds.topLeft() != QPointF(0, 0))
        path.translate(-bounds.topLeft());
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    painter.scale(static_cast<float>(width) / static_cast<float>(bounds.width()),
                  static_cast<float>(height) / static_cast<float>(bounds.height()));
    if (fill >= 0)
        painter.fillPath(path, Qt::black);
    painter.strokePath(path, pen);
    painter.end();
    return bitmap;
}

// One glyph's ink at one size: 0 where it prints, 255 outside, grey at its edges; `offset` goes
// from the glyph's origin on the baseline to the mask's top-left pixel. A blank glyph has no mask.
struct GlyphMask {
    QImage mask;
    QPoint offset;
};

// Glyphs of a larger em (in pixels) are not kept.
constexpr double kMaxMaskPixels = 400;

// Glyph masks kept across texts, per font and scale: a label's texts, and the next label's,
// reuse the same few glyphs. Masks are drawn from the glyph's outline with antialiasing: at
// printer sizes the one-bit conversion of grey edges keeps thin strokes that a one-bit
// outline fill loses, and small text reads better for it.
class GlyphMaskCache {
public:
    // Both with the lock held. The masks of `font` (the layout's reference size) scaled by
    // `scale` and styled by `style` (see StyleOfRun), valid until the next call of Font; then one
    // glyph's mask, drawn when first asked.
    QHash<quint32, GlyphMask>& Font(const QRawFont& font, double scale, const RunStyle& style) {
        if (count_ > kMaxMasks) {
            // A bound on memory for runs of many faces and sizes: start again.
            fonts_.clear();
            count_ = 0;
        }
        QByteArray key = FaceKey(font);
        for (double v : {scale, style.bold})
            key.append(reinterpret_cast<const char*>(&v), sizeof v);
        key.append(style.slanted ? '/' : '|');
        return fonts_[key];
    }

    const GlyphMask& Mask(QHash<quint32, GlyphMask>& masks, const QRawFont& font, double scale,
                          const RunStyle& style, quint32 glyph) {
        auto it = masks.constFind(glyph);
        if (it != masks.constEnd())
            return *it;
        ++count_;
        return *masks.insert(glyph, Draw(font, scale, style, glyph));
    }

    std::mutex mutex;

private:
    static constexpr int kMaxMasks = 16384;

    static GlyphMask Draw(const QRawFont& font, double scale, const RunStyle& style,
                          quint32 glyph) {
        const QPainterPath path =
            QTransform::fromScale(scale, scale).map(StyledGlyph(font, glyph, style));
        const QPainterPath stroke =
            style.bold > 0 ? BoldStroke(path, style.bold * scale) : QPainterPath();
        const QRectF bounds = path.boundingRect().united(stroke.boundingRect());
        if (path.isEmpty() || bounds.isEmpty())
            return {};
        const QRect box(QPoint(TruncateToInt(std::floor(bounds.left())) - 1,
                               TruncateToInt(std::floor(bounds.top())) - 1),
                        QPoint(TruncateToInt(std::ceil(bounds.right())),
                               TruncateToInt(std::ceil(bounds.bottom()))));
        GlyphMask out;
        out.mask = QImage(box.size(), QImage::Format_Grayscale8);
        if (out.mask.isNull())
            return {};
        out.mask.fill(255);
        out.offset = box.topLeft();
        QPainter painter(&out.mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-box.topLeft());
        painter.fillPath(path, Qt::black);
        if (!stroke.isEmpty())
            painter.fillPath(stroke, Qt::black);
        return out;
    }

    QHash<QByteArray, QHash<quint32, GlyphMask>> fonts_;
    int count_ = 0;
};

GlyphMaskCache& GlyphMasks() {
    static GlyphMaskCache cache;
    return cache;
}

// Darkens the Format_Grayscale8 pixels `bits` (`stride` bytes a row, `size` pixels) with
// `mask` placed at `at`, clipped to the bitmap: each pixel keeps the darker of the two.
void Blend(uchar* bits, qsizetype stride, QSize size, const QImage& mask, QPoint at) {
    const QRect area = QRect(at, mask.size()).intersected(QRect(QPoint(0, 0), size));
    const int width = area.width();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* src = mask.constScanLine(y - at.y()) + (area.left() - at.x());
        uchar* dst = bits + y * stride + area.left();
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= width; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + x));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_min_epu8(a, b));
        }
#endif
        for (; x < width; ++x)
            dst[x] = std::min(dst[x], src[x]);
    }
}

// How a block's glyphs are drawn: from kept masks, unless a run (the first that does) holds
// frames for characters that no installed font covers, or glyphs too large to keep.
enum class GlyphDrawing { Masks, Frames, Outlines };

GlyphDrawing GlyphDrawingOf(const QList<QGlyphRun>& runs, double scale) {
    for (const QGlyphRun& run : runs) {
        if (IsFrameFont(run.rawFont()))
            return GlyphDrawing::Frames;
        if (run.rawFont().pixelSize() * scale > kMaxMaskPixels)
            return GlyphDrawing::Outlines;
    }
    return GlyphDrawing::Masks;
}

// Calls `place(mask, at)` for each glyph's mask of `runs`, `at` its top-left pixel on a bitmap
// `toBitmap` (a scale and move only, from the layout's pixels) maps the glyphs onto: each mask
// drawn once at the bitmap's size, glyph origins on whole pixels, each run styled as `block` says.
template <typename Place>
void PlaceGlyphMasks(const TextBlock& block, const QList<QGlyphRun>& runs,
                     const QTransform& toBitmap, Place place) {
    const double scale = toBitmap.m11();
    GlyphMaskCache& cache = GlyphMasks();
    for (const QGlyphRun& run : runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (glyphs.isEmpty() || positions.size() != glyphs.size())
            continue;
        const RunStyle style = block.runStyle(run);
        std::lock_guard<std::mutex> lock(cache.mutex);
        QHash<quint32, GlyphMask>& masks = cache.Font(font, scale, style);
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const GlyphMask& glyph = cache.Mask(masks, font, scale, style, glyphs[i]);
            if (glyph.mask.isNull())
                continue;
            const QPointF origin = toBitmap.map(positions[i]);
            place(glyph.mask, QPoint(TruncateToInt(std::lround(origin.x())),
                                     TruncateToInt(std::lround(origin.y()))) +
                                  glyph.offset);
        }
    }
}

// Draws the block's glyphs black on `gray` (Format_Grayscale8), `unitsToBitmap` a scale and
// move only, everything moved by `shift` whole pixels: the layout's glyphs at the layout's
// places (see PlaceGlyphMasks), and `decorations`, the layout's for `unitsToBitmap`.
void DrawTextBlock(QImage& gray, const TextBlock& block, const QTransform& unitsToBitmap,
                   const QList<TextDecoration>& decorations, QPoint shift = QPoint()) {
    const QTransform toBitmap = block.pixelsToUnits() * unitsToBitmap;
    const double scale = toBitmap.m11();
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    const QList<QGlyphRun> runs = block.glyphRuns();
    const GlyphDrawing drawing = GlyphDrawingOf(runs, scale);
    if (drawing != GlyphDrawing::Masks) {
        // Frames (lines a pixel wide that masks would leave grey) drawn as the page render draws
        // them; glyphs too large to keep drawn from their outlines straight onto the bitmap.
        QPainter painter(&gray);
        if (!shift.isNull())
            painter.translate(shift);
        block.draw(painter, Qt::black, unitsToBitmap, nullptr, drawing == GlyphDrawing::Outlines);
        return;
    }
    uchar* bits = gray.bits();
    const qsizetype stride = gray.bytesPerLine();
    PlaceGlyphMasks(block, runs, toBitmap, [&](const QImage& mask, QPoint at) {
        Blend(bits, stride, gray.size(), mask, at + shift);
    });
    if (decorations.isEmpty())
        return;
    // Drawn as the page render's painter draws them: the same lines on the same transform.
    QPainter painter(&gray);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setTransform(toBitmap * QTransform::fromTranslate(shift.x(), shift.y()));
    for (const TextDecoration& d : decorations) {
        QPen pen(Qt::black, d.width);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(d.line);
    }
}

// The pixels DrawTextBlock may darken, on the bitmap and beyond it: each glyph's mask, or its
// outline with a pixel about it, and each of `decorations`.
QRect TextBlockInk(const TextBlock& block, const QTransform& unitsToBitmap,
                   const QList<TextDecoration>& decorations) {
    const QTransform toBitmap = block.pixelsToUnits() * unitsToBitmap;
    const double scale = toBitmap.m11();
    if (!(scale > 0) || !std::isfinite(scale))
        return {};
    QRectF ink;
    const QList<QGlyphRun> runs = block.glyphRuns();
    if (GlyphDrawingOf(runs, scale) == GlyphDrawing::Masks) {
        PlaceGlyphMasks(block, runs, toBitmap,
                        [&](const QImage& mask, QPoint at) { ink |= QRectF(at, mask.size()); });
    } else {
        for (const QGlyphRun& run : runs) {
            const RunStyle style = block.runStyle(run);
            const double bold = style.bold;
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
                const QRectF outline = StyledGlyph(run.rawFont(), glyphs[i], style)
                                           .boundingRect()
                                           .translated(positions[i])
                                           .adjusted(-bold, -bold, 2 * bold, bold);
                ink |= toBitmap.mapRect(outline).adjusted(-1, -1, 1, 1);
            }
        }
    }
    for (const TextDecoration& d : decorations) {
        const double half = d.width / 2;
        const QRectF line = QRectF(d.line.p1(), d.line.p2()).normalized();
        ink |= toBitmap.mapRect(line.adjusted(-half, -half, half, half)).adjusted(-1, -1, 1, 1);
    }
    return ink.toAlignedRect();
}

// The part of `gray` (Format_Grayscale8) to print: `box`, grown to hold every pixel the one-bit
// conversion prints at the threshold it takes from that part (the Otsu threshold of its pixels).
// Where all of them lie in `box`, the part is `box` and prints as `box` alone would.
QRect PrintedPart(const QImage& gray, const QRect& box) {
    QRect part = box;
    // Each pass can only grow the part; the threshold settles at once in practice.
    for (int pass = 0; pass < 8; ++pass) {
        const int threshold = ComputeOtsuThreshold(gray.copy(part));
        int left = gray.width(), top = gray.height(), right = -1, bottom = -1;
        for (int y = 0; y < gray.height(); ++y) {
            const uchar* row = gray.constScanLine(y);
            for (int x = 0; x < gray.width(); ++x)
                if (row[x] < threshold) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = y;
                }
        }
        const QRect grown =
            right < 0 ? part : part.united(QRect(QPoint(left, top), QPoint(right, bottom)));
        if (grown == part)
            break;
        part = grown;
    }
    return part;
}

} // namespace

std::vector<qreal> DashPatternForStyle(int dashStyle, qreal w) {
    switch (dashStyle) {
    case 1: // five entries: repeated to ten so that dashes and gaps keep alternating
        return {6 * w, 2 * w, 2 * w, 2 * w, 2 * w, 6 * w, 2 * w, 2 * w, 2 * w, 2 * w};
    case 2:
        return {w, w};
    case 3:
        return {3 * w, 2 * w, w, 2 * w};
    case 4:
        return {3 * w, w, w, w, w, w};
    default:
        return {};
    }
}

QPen RasterPen(int penWidth, int dashStyle) {
    QPen pen(Qt::black);
    pen.setWidthF(penWidth);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(5); // half the limit of a ratio-based miter limit of 10
    const std::vector<qreal> dashes = DashPatternForStyle(dashStyle, penWidth);
    // Zero-length entries would never advance along the line: such a pen draws solid.
    if (!dashes.empty() && penWidth > 0)
        pen.setDashPattern(QList<qreal>(dashes.begin(), dashes.end()));
    return pen;
}

QFont RasterFont(const LogFontW& logFont) {
    const QImage device(1, 1, QImage::Format_RGB888);
    return MakeElementFont(logFont, &device);
}

RasterBitmap RenderPolylineBitmap(int width, int height, int penWidth, int fill, int dashStyle,
                                  const std::vector<QPoint>& points) {
    if (width < 1 || height < 1 || points.empty())
        return nullptr;
    QPainterPath path;
    path.moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return nullptr;
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderEllipseBitmap(int width, int height, int penWidth, int dashStyle, int fill) {
    if (width < 1 || height < 1)
        return nullptr;
    QPainterPath path;
    path.addEllipse(QRectF(0, 0, width, height));
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (IntegerBounds(bounds).width() < 1 || IntegerBounds(bounds).height() < 1)
        return nullptr;
    // The exact drawn bounds give the scale: whole numbers would cut off part of the pen.
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderRoundRectBitmap(int width, int height, int radius, int penWidth, int dashStyle,
                                   int fill) {
    if (width < 1 || height < 1)
        return nullptr;
    QPainterPath path;
    if (radius < 1) {
        path.addPolygon(QPolygonF(
            {QPointF(0, 0), QPointF(width, 0), QPointF(width, height), QPointF(0, height)}));
        path.closeSubpath();
    } else {
        // Angles run counter-clockwise here: each corner arc turns clockwise on the page.
        const qreal d = 2.0 * radius;
        path.arcMoveTo(QRectF(0, 0, d, d), 180);
        path.arcTo(QRectF(0, 0, d, d), 180, -90);
        path.arcTo(QRectF(width - d, 0, d, d), 90, -90);
        path.arcTo(QRectF(width - d, height - d, d, d), 0, -90);
        path.arcTo(QRectF(0, height - d, d, d), 270, -90);
        path.closeSubpath();
    }
    const QPen pen = RasterPen(penWidth, dashStyle);
    const QRectF bounds = StrokedBounds(path, pen);
    if (IntegerBounds(bounds).width() < 1 || IntegerBounds(bounds).height() < 1)
        return nullptr;
    // The exact drawn bounds give the scale: whole numbers would cut off part of the pen.
    return RenderShape(path, bounds, width, height, pen, fill);
}

RasterBitmap RenderPathBitmap(int width, int height, const std::vector<PathPoint>& points) {
    if (width < 1 || height < 1)
        return nullptr;
    const QPainterPath path = BuildPainterPath(points);
    const QRect bounds = IntegerBounds(path.boundingRect());
    if (bounds.width() < 1 || bounds.height() < 1)
        return nullptr;
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    FillWhite(*bitmap);
    QPainter painter(bitmap.get());
    // Icons start at the origin: the bounds' own corner is not subtracted.
    painter.scale(static_cast<float>(width) / bounds.width(),
                  static_cast<float>(height) / bounds.height());
    painter.fillPath(path, Qt::black);
    painter.end();
    return bitmap;
}

RasterBitmap RenderTextBitmap(const QString& text, const LogFontW& logFont, int width, int height,
                              int hAlign, int vAlign, bool autoSize, bool singleLine, bool inverse,
                              bool areaInverse, const TextDesignBox& design, QPoint* origin) {
    if (origin)
        *origin = QPoint(0, 0);
    if (logFont.lfHeight <= 0)
        return nullptr;
    const PrintTextUnits units = PrintTextUnitsOf(logFont, width, height, design);
    const QTransform toBitmap = QTransform::fromScale(units.scale, units.scale);

    if (autoSize) {
        const TextBlock block(logFont, units.lineHeight, text, QRectF(), 0, 0, !singleLine);
        const QRectF measured = toBitmap.mapRect(block.box());
        // Whole pixels that hold the text: a part pixel at the end still gets its column.
        const int w = TruncateToInt(std::ceil(measured.right() - 1e-6));
        const int h = TruncateToInt(std::ceil(measured.bottom() - 1e-6));
        if (!block.valid() || measured.width() <= 0 || measured.height() <= 0 || w <= 0 || h <= 0)
            return nullptr;
        // Nothing clips an auto-sized text: marks above or below its lines, and ink past its
        // ends, print too, as the page render draws them. Inverse text keeps its box: ink
        // outside it is drawn in the background's colour.
        const QRect box(0, 0, w, h);
        const QList<TextDecoration> decorations = block.decorations(toBitmap);
        const QRect ink = inverse ? box : box.united(TextBlockInk(block, toBitmap, decorations));
        if (ink != box) {
            RasterBitmap canvas =
                NewRasterBitmap(ink.width(), ink.height(), QImage::Format_Grayscale8);
            if (canvas) {
                FillWhite(*canvas);
                DrawTextBlock(*canvas, block, toBitmap, decorations, -ink.topLeft());
                const QRect part = PrintedPart(*canvas, box.translated(-ink.topLeft()));
                if (origin)
                    *origin = part.topLeft() + ink.topLeft();
                if (part == canvas->rect())
                    return canvas;
                return std::make_unique<QImage>(canvas->copy(part));
            }
        }
        RasterBitmap bitmap = NewRasterBitmap(w, h, QImage::Format_Grayscale8);
        if (!bitmap)
            return nullptr;
        FillWhite(*bitmap);
        DrawTextBlock(*bitmap, block, toBitmap, decorations);
        return bitmap;
    }

    const TextBlock block(logFont, units.lineHeight, text, units.area, hAlign,
                          singleLine ? 0 : vAlign, !singleLine);
    RasterBitmap bitmap = NewRasterBitmap(width, height, QImage::Format_Grayscale8);
    if (!bitmap)
        return nullptr;
    // Inverse without area inverse: only the measured box of the text stays light; the
    // conversion turns it into a dark box with light glyphs.
    const bool boxOnly = inverse && !areaInverse;
    if (boxOnly)
        FillBlack(*bitmap);
    else
        FillWhite(*bitmap);
    if (boxOnly) {
        const QRectF measured = toBitmap.mapRect(block.box());
        if (measured.width() <= 0 || measured.height() <= 0)
            return nullptr;
        QPainter painter(bitmap.get());
        painter.fillRect(measured, Qt::white);
    }
    // The bitmap is the layout rectangle: it clips the glyphs.
    DrawTextBlock(*bitmap, block, toBitmap, block.decorations(toBitmap));
    return bitmap;
}

RasterBitmap RenderWordArtBitmap(const QString& text, const LogFontW& font, int width, int height,
                                 int warpStyle, int angleStep, int outlineWidth, bool outline,
                                 QPoint* origin) {
    if (origin)
        *origin = QPoint(0, 0);
    if (text.isEmpty())
        return nullptr;
    KWordArt layout;
    layout.text = text;
    layout.font = font;
    layout.width = width;
    layout.height = height;
    layout.warpStyle = warpStyle;
    layout.arcAngle = angleStep;
    const QPainterPath glyphs = layout.BuildGlyphs();
    if (glyphs.isEmpty())
        return nullptr;
    auto draw = [&](QImage& bitmap, QPoint shift) {
        FillWhite(bitmap);
        QPainter painter(&bitmap);
        painter.translate(shift);
        if (outline)
            painter.strokePath(glyphs, QPen(QBrush(Qt::black), outlineWidth));
        else
            painter.fillPath(glyphs, Qt::black);
    };
    // Nothing clips word art on the page: a glyph turned past the box prints too. The pixels the
    // drawing may darken: those its bounds (the pen's half included) touch.
    const QRect box(0, 0, std::max(width, 0), std::max(height, 0));
    const double pen = outline ? std::max(outlineWidth, 1) / 2.0 : 0;
    const QRectF bounds = glyphs.boundingRect().adjusted(-pen, -pen, pen, pen);
    const QRect ink =
        box.united(QRect(QPoint(TruncateToInt(std::floor(bounds.left() + 1e-6)),
                                TruncateToInt(std::floor(bounds.top() + 1e-6))),
                         QPoint(TruncateToInt(std::ceil(bounds.right() - 1e-6)) - 1,
                                TruncateToInt(std::ceil(bounds.bottom() - 1e-6)) - 1)));
    if (!box.isEmpty() && ink != box) {
        RasterBitmap canvas = NewRasterBitmap(ink.width(), ink.height());
        if (canvas) {
            draw(*canvas, -ink.topLeft());
            const QRect part = PrintedPart(canvas->convertToFormat(QImage::Format_Grayscale8),
                                           box.translated(-ink.topLeft()));
            if (origin)
                *origin = part.topLeft() + ink.topLeft();
            if (part == canvas->rect())
                return canvas;
            return std::make_unique<QImage>(canvas->copy(part));
        }
    }
    RasterBitmap bitmap = NewRasterBitmap(width, height);
    if (!bitmap)
        return nullptr;
    draw(*bitmap, QPoint(0, 0));
    return bitmap;
}

} // namespace vantrix
