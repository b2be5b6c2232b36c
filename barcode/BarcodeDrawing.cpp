/*
 * Draws barcodes in dots. The 1D families (module, wide/narrow, EAN/UPC and PostNet) and their
 * human-readable text go through one BarSink interface, so the same layout code feeds either a
 * QPainterPath or a bitmap raster. The 2D symbols (QR, PDF417 and Data Matrix) become one
 * rectangle per dark module, taken from encoder output. Every size is checked against the
 * module-width and extent limits before anything is drawn, and failure gives false or a null
 * image. Text uses per-thread cached fonts measured in design units. A line with underline or
 * strike-out passes through TextLineSink so that the even-odd fill does not cancel strokes lying
 * over glyphs.
 */
#include "barcode/BarcodeDrawing.h"

#include "barcode/DataMatrix.h"
#include "barcode/FontResolver.h"
#include "barcode/ParityRaster.h"
#include "barcode/Pdf417.h"
#include "barcode/QrEncoder.h"
#include "barcode/Rounding.h"

#include <QFont>
#include <QHash>
#include <QHashFunctions>
#include <QRawFont>
#include <QTransform>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace vantrix {

namespace {

// ---- limits -------------------------------------------------------------------------------

bool ModuleWidthOk(int a) {
    // Each 1D family fails here before drawing when the width is 0, negative or above
    // kMaxModuleWidth.
    return a >= 1 && a <= kMaxModuleWidth;
}

// Callers compute both sides in int64_t, so a product such as a * n is checked here before it is
// narrowed to QSize's int.
bool ExtentOk(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= kMaxBarcodeExtent && height <= kMaxBarcodeExtent;
}

// 2D module sizes below 1 count as 1; above the limit they are refused.
bool ClampModuleSize(int& a, int& b) {
    // a and b are changed in place. The Build...Modules functions therefore check copies and let
    // the Draw... function clamp its own arguments, so the size it reports uses the clamped
    // values.
    a = a < 1 ? 1 : a;
    b = b < 1 ? 1 : b;
    return a <= kMaxModuleWidth && b <= kMaxModuleWidth;
}

// Clears the path; room is made for `rects` rectangles of five elements each.
void ResetPath(QPainterPath& path, size_t rects = 0) {
    // Every reset sets odd-even fill, so overlapping rectangles and glyph contours combine by
    // parity. BitmapSink's pixels depend on this rule.
    path.clear();
    path.setFillRule(Qt::OddEvenFill);
    // A hint at or above kMaxBarcodeExtent * 64 is ignored. The product rects * 5 therefore stays
    // far inside int.
    if (rects > 0 && rects < size_t(kMaxBarcodeExtent) * 64)
        path.reserve(int(rects * 5));
}

// Callers pass coordinates already bounded by ExtentOk; they become doubles only here.
void AddRect(QPainterPath& path, int64_t x, int64_t y, int64_t w, int64_t h) {
    path.addRect(QRectF(double(x), double(y), double(w), double(h)));
}

// A glyph outline placed in dots (even-odd), with its coverage once a bitmap has needed it.
struct PlacedGlyph {
    QPainterPath outline;
    // These fields are mutable because one PlacedGlyph is shared through TextFont's placement
    // cache, and a BitmapSink fills them in on first use: sized after the bounds test, rasterized
    // once the mask holds coverage.
    mutable bool sized = false;
    mutable bool masked = false; // false: too large for a mask, drawn as a path
    mutable bool rasterized = false;
    mutable ParityRaster::Mask mask;
};

// Where a 1D family draws: a path, or a bitmap drawn straight (rectangles as pixel runs,
// glyphs from their cached coverage).
class BarSink {
public:
    virtual ~BarSink() = default;
    // Starts over; room for `rects` rectangles.
    virtual void Reset(size_t rects) = 0;
    // A rectangle in dots, (x, y) being its top-left corner.
    virtual void Rect(int64_t x, int64_t y, int64_t w, int64_t h) = 0;
    virtual void Glyph(const std::shared_ptr<const PlacedGlyph>& glyph) = 0;
    // Underline and strike-out strokes.
    virtual void Stroke(const QRectF& rect) = 0;
};

// Sends everything into one QPainterPath. Glyphs are appended as their placed outlines, and
// strokes become plain rectangles.
class PathSink final : public BarSink {
public:
    explicit PathSink(QPainterPath& path) : path_(path) {}
    void Reset(size_t rects) override { ResetPath(path_, rects); }
    void Rect(int64_t x, int64_t y, int64_t w, int64_t h) override { AddRect(path_, x, y, w, h); }
    void Glyph(const std::shared_ptr<const PlacedGlyph>& glyph) override {
        path_.addPath(glyph->outline);
    }
    void Stroke(const QRectF& rect) override { path_.addRect(rect); }

private:
    QPainterPath& path_;
};

// The pixels RenderPathToBitmap makes of the same drawing: even-odd parity is the same
// whichever order and grouping the subpaths are rasterized in.
class BitmapSink final : public BarSink {
public:
    // Both colors are kept so that Reset can rebuild the raster with the same fill and background.
    BitmapSink(uint32_t fillArgb, uint32_t backgroundArgb)
        : fillArgb_(fillArgb), backgroundArgb_(backgroundArgb), raster_(fillArgb, backgroundArgb) {}

    // Replacing the raster and dropping the glyph list means nothing from a previous drawing
    // survives: no rectangles and no pending masks.
    void Reset(size_t rects) override {
        raster_ = ParityRaster(fillArgb_, backgroundArgb_);
        // The reservation is bounded more tightly than ResetPath's; a hint of zero or one too
        // large reserves nothing.
        if (rects > 0 && rects < size_t(kMaxBarcodeExtent))
            raster_.Reserve(rects);
        glyphs_.clear();
    }
    void Rect(int64_t x, int64_t y, int64_t w, int64_t h) override {
        raster_.AddRect(x, y, x + w, y + h);
    }
    void Glyph(const std::shared_ptr<const PlacedGlyph>& glyph) override {
        // The size test runs once per placed glyph. Because the flag lives on the shared
        // PlacedGlyph, later bitmaps reuse the decision.
        if (!glyph->sized) {
            const QRectF bounds = glyph->outline.controlPointRect();
            // Glyphs far out or huge go the path way, clipped to the image.
            constexpr double kLimit = 1e6, kMaxArea = 4e6;
            // For example, bounds of 100 by 200 dots give 103 * 203 = 20909, far under kMaxArea,
            // so the glyph gets a mask. A 2000 by 2000 glyph exceeds 4e6 and is added as a path.
            glyph->masked =
                std::fabs(bounds.left()) < kLimit && std::fabs(bounds.right()) < kLimit &&
                std::fabs(bounds.top()) < kLimit && std::fabs(bounds.bottom()) < kLimit &&
                (bounds.width() + 3) * (bounds.height() + 3) < kMaxArea;
            glyph->sized = true;
        }
        if (!glyph->masked) {
            raster_.AddPath(glyph->outline);
            return;
        }
        raster_.AddMask(glyph->mask); // filled in by Finish when new
        glyphs_.push_back(glyph);     // keeps the mask alive until Finish
    }
    void Stroke(const QRectF& rect) override {
        QPainterPath stroke;
        stroke.addRect(rect);
        raster_.AddPath(stroke);
    }

    // Only glyphs not yet rasterized are collected, so a cached glyph's mask is computed once
    // however many bitmaps draw it. Finish must follow the drawing, because masks added earlier
    // stay empty until this point.
    QImage Finish(const QSize& size) {
        // New glyphs are rasterized together (one painter for all of them).
        std::vector<std::pair<const QPainterPath*, ParityRaster::Mask*>> fresh;
        for (const auto& glyph : glyphs_) {
            if (!glyph->rasterized) {
                fresh.emplace_back(&glyph->outline, &glyph->mask);
                glyph->rasterized = true;
            }
        }
        // On failure every glyph of this drawing is marked unrasterized, so a later Finish
        // computes their masks again. This call returns a null image.
        if (!ParityRaster::RasterizeAll(fresh)) {
            for (const auto& glyph : glyphs_)
                glyph->rasterized = false;
            return QImage();
        }
        // The size is the one the family routine reported to DrawBars.
        return raster_.Finish(size);
    }

private:
    uint32_t fillArgb_ = 0, backgroundArgb_ = 0;
    ParityRaster raster_;
    std::vector<std::shared_ptr<const PlacedGlyph>> glyphs_;
};

// Rectangles that overlap as rectangles that cover the same area once: each band between two
// consecutive top or bottom edges as its merged runs. Rectangles that do not overlap come back
// as they are.
std::vector<QRectF> DisjointRects(const std::vector<QRectF>& rects) {
    // The left-sorted copy serves the overlap test and gives the band runs in left-to-right order.
    // When nothing overlaps, the input returns unchanged and in its own order.
    std::vector<QRectF> byLeft = rects;
    std::sort(byLeft.begin(), byLeft.end(),
              [](const QRectF& a, const QRectF& b) { return a.left() < b.left(); });
    bool overlap = false;
    // The inner loop stops at the first rectangle whose left is at or past rect i's right edge.
    // Sorting by left means no later rectangle can reach rect i.
    for (size_t i = 0; i < byLeft.size() && !overlap; ++i)
        for (size_t j = i + 1;
             j < byLeft.size() && byLeft[j].left() < byLeft[i].right() && !overlap; ++j)
            overlap = byLeft[i].intersects(byLeft[j]);
    if (!overlap)
        return rects;
    // Empty rectangles add no edges and join no band, so they drop out of the result.
    std::vector<double> edges;
    for (const QRectF& r : rects) {
        if (r.isEmpty())
            continue;
        edges.push_back(r.top());
        edges.push_back(r.bottom());
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<QRectF> out;
    std::vector<std::pair<double, double>> runs;
    // Example: A = (0,0)-(10,2) and B = (5,1)-(15,3) give edges 0, 1, 2, 3. Band 0-1 holds A alone
    // as 0..10, band 1-2 merges A and B into 0..15, and band 2-3 holds B as 5..15, so three
    // rectangles come out.
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        runs.clear();
        for (const QRectF& r : byLeft)
            if (!r.isEmpty() && r.top() <= edges[k] && r.bottom() >= edges[k + 1])
                runs.emplace_back(r.left(), r.right());
        for (size_t i = 0; i < runs.size();) {
            double right = runs[i].second;
            size_t j = i + 1;
            // The runs arrive in left order. A run whose left is at or before the current right
            // edge extends the merged run, so touching runs merge as well.
            for (; j < runs.size() && runs[j].first <= right; ++j)
                right = std::max(right, runs[j].second);
            out.push_back(QRectF(QPointF(runs[i].first, edges[k]), QPointF(right, edges[k + 1])));
            i = j;
        }
    }
    return out;
}

// The glyph without its part inside `rects`, or the glyph itself where they miss it.
std::shared_ptr<const PlacedGlyph> Uncovered(const std::shared_ptr<const PlacedGlyph>& glyph,
                                             const std::vector<QRectF>& rects) {
    // Only strokes that meet the glyph's control-point bounds are subtracted. When none do, the
    // same shared pointer comes back, and its cached mask stays usable.
    const QRectF bounds = glyph->outline.controlPointRect();
    QPainterPath covering;
    for (const QRectF& r : rects)
        if (r.intersects(bounds))
            covering.addRect(r);
    if (covering.isEmpty())
        return glyph;
    // Qt's boolean operations split a curve into about as many lines as it is long in units:
    // they work on the glyph twice as large (a power of two, so scaling back is exact).
    const QTransform up = QTransform::fromScale(2, 2), down = QTransform::fromScale(0.5, 0.5);
    auto uncovered = std::make_shared<PlacedGlyph>();
    // The result is a fresh PlacedGlyph with every flag cleared, so a BitmapSink sizes and
    // rasterizes it as a new glyph.
    uncovered->outline = down.map(up.map(glyph->outline).subtracted(up.map(covering)));
    uncovered->outline.setFillRule(Qt::OddEvenFill);
    return uncovered;
}

// One human-readable line on its way to `out`. Its glyphs and its underlines and strike-outs
// share the even-odd drawing, where a stroke over a glyph would cancel it: the strokes go out as
// their union, after the glyphs, each glyph they cross without its part inside them, so that the
// two add up to a solid stroke. A line without strokes passes straight through.
class TextLineSink final : public BarSink {
public:
    // A line without decoration never buffers anything, so its Finish emits nothing.
    TextLineSink(BarSink& out, bool decorated) : out_(out), decorated_(decorated) {}

    void Reset(size_t rects) override { out_.Reset(rects); }
    void Rect(int64_t x, int64_t y, int64_t w, int64_t h) override { out_.Rect(x, y, w, h); }
    void Glyph(const std::shared_ptr<const PlacedGlyph>& glyph) override {
        if (decorated_)
            glyphs_.push_back(glyph);
        else
            out_.Glyph(glyph);
    }
    void Stroke(const QRectF& rect) override {
        if (decorated_)
            strokes_.push_back(rect);
        else
            out_.Stroke(rect);
    }

    // Call Finish after the line's AddText calls. Until then a decorated line's glyphs and strokes
    // are held here and never reach out_. Finish empties both buffers so the sink can take another
    // line.
    void Finish() {
        // Underline and strike-out can overlap, and under even-odd two overlapping strokes would
        // cancel. Their disjoint union keeps every part at a single layer.
        const std::vector<QRectF> strokes = DisjointRects(strokes_);
        // Each glyph is cut on its own, and a placement that repeats (a mark stacked on itself)
        // once: the time and the depth of Qt's boolean operations grow with the copies of the
        // same points in one path.
        std::unordered_map<const PlacedGlyph*, std::shared_ptr<const PlacedGlyph>> cut;
        for (const auto& glyph : glyphs_) {
            // The key is the raw pointer. Repeated placements share one pointer through TextFont's
            // placement cache, so they are cut once and reuse the cut outline.
            auto [it, fresh] = cut.try_emplace(glyph.get());
            if (fresh)
                it->second = Uncovered(glyph, strokes);
            out_.Glyph(it->second);
        }
        for (const QRectF& stroke : strokes)
            out_.Stroke(stroke);
        glyphs_.clear();
        strokes_.clear();
    }

private:
    BarSink& out_;
    bool decorated_ = false;
    std::vector<std::shared_ptr<const PlacedGlyph>> glyphs_;
    std::vector<QRectF> strokes_;
};

// ---- text ---------------------------------------------------------------------------------

// Glyph outlines of one family and style, kept at a pixel size of one em in font units so
// that every metric is in design units.
class TextFont {
public:
    // A cache identity made of the face name and four style flags; the weight matters only as bold
    // or not bold.
    struct Key {
        QString face;
        bool bold = false, italic = false, underline = false, strikeOut = false;
        bool operator==(const Key&) const = default;
    };

    // A null font stands for plain Arial with no styles.
    static Key KeyOf(const LogFontW* font) {
        Key key;
        key.face = font ? QString::fromStdU16String(font->faceName()) : QStringLiteral("Arial");
        if (font) {
            // Weights below FW_BOLD count as regular, so a semibold weight such as 600 is drawn
            // unbolded.
            key.bold = font->lfWeight >= FW_BOLD;
            key.italic = font->lfItalic != 0;
            key.underline = font->lfUnderline != 0;
            key.strikeOut = font->lfStrikeOut != 0;
        }
        return key;
    }

    // Loading a font runs its hinting set-up and table reads, so each thread keeps the few
    // fonts it has used. A missing face is looked up again (in the resolver's table) on the next
    // call.
    static std::shared_ptr<const TextFont> For(const LogFontW* font) {
        // Each thread holds up to 16 fonts, and adding one past that clears the whole table. The
        // shared pointers keep fonts that callers still hold alive after a clear.
        thread_local std::vector<std::pair<Key, std::shared_ptr<const TextFont>>> cache;
        Key key = KeyOf(font);
        for (const auto& [k, f] : cache)
            if (k == key)
                return f;
        auto loaded = std::make_shared<const TextFont>(key);
        // An invalid font is returned but not cached, so the next request resolves the face again.
        if (loaded->valid()) {
            if (cache.size() >= 16)
                cache.clear();
            cache.emplace_back(std::move(key), loaded);
        }
        return loaded;
    }

    // Every early return leaves valid_ false. PlaceText and BuildEanFamily then draw no text, and
    // EAN bars still succeed.
    explicit TextFont(const Key& key) {
        underline_ = key.underline;
        strikeOut_ = key.strikeOut;
        // A face nothing names leaves the text out; one the system maps draws in its family.
        const DrawnFace face = ResolveDrawnFace(key.face);
        if (face.missing)
            return;
        QFont qfont(face.family);
        qfont.setHintingPreference(QFont::PreferNoHinting);
        // Without font merging, characters missing from the face are not taken from another
        // family.
        qfont.setStyleStrategy(QFont::NoFontMerging);
        // 2048 serves only to build the raw font; the size is reset to unitsPerEm just below.
        qfont.setPixelSize(2048);
        qfont.setBold(key.bold);
        qfont.setItalic(key.italic);
        raw_ = QRawFont::fromFont(qfont);
        if (!raw_.isValid())
            return;
        const qreal units = raw_.unitsPerEm();
        if (units <= 0)
            return;
        // At a pixel size equal to unitsPerEm, one pixel is one design unit, so ascent, advances
        // and outlines all come back in font units.
        raw_.setPixelSize(units);
        em_ = units;
        // Bold in a face without a bold of its own: emboldened as a text element emboldens it.
        if (key.bold && !InstalledFaceStyle(raw_.familyName(), raw_.styleName()).bold)
            bold_ = units * kSyntheticBoldPerEm;
        ascent_ = raw_.ascent();
        lineSpacing_ = raw_.ascent() + raw_.descent() + raw_.leading();
        if (lineSpacing_ <= 0)
            return;
        underlinePos_ = raw_.underlinePosition();
        // A face reporting no line thickness gets a twentieth of an em, for example 102.4 units in
        // a 2048-unit face.
        lineThickness_ = raw_.lineThickness() > 0 ? raw_.lineThickness() : units / 20;
        strikePos_ = ascent_ / 3; // top of the stroke above the baseline
        strikeThickness_ = lineThickness_;
        const QByteArray os2 = raw_.fontTable("OS/2");
        // When the OS/2 table is at least 30 bytes, positive big-endian words at byte offsets 26
        // and 28 replace the strike-out thickness and position; otherwise the defaults above stay.
        if (os2.size() >= 30) {
            const auto* d = reinterpret_cast<const uchar*>(os2.constData());
            const qint16 size = qFromBigEndian<qint16>(d + 26);
            const qint16 pos = qFromBigEndian<qint16>(d + 28);
            if (size > 0)
                strikeThickness_ = size;
            if (pos > 0)
                strikePos_ = pos;
        }
        valid_ = true;
    }

    bool valid() const { return valid_; }
    bool decorated() const { return underline_ || strikeOut_; }

    // Em size at which one line of text is `height` dots high.
    double EmFromHeight(double height) const { return em_ * height / lineSpacing_; }

    // Draws `text` with its top-left layout corner at (x, y), near alignment.
    void AddText(BarSink& out, const QString& text, double x, double y, double emSize) const {
        // The scale maps design units to dots. For example, em_ = 1000 and emSize = 20 give 0.02,
        // and the baseline lies ascent_ * 0.02 below y.
        if (text.isEmpty())
            return;
        const double scale = emSize / em_;
        const double baseline = y + ascent_ * scale;
        const QList<quint32>& glyphs = GlyphIndexes(text);
        double pen = 0;
        for (quint32 glyph : glyphs) {
            // Glyphs with an empty outline, such as spaces, are not emitted but still move the
            // pen.
            if (!GlyphPath(glyph).isEmpty())
                out.Glyph(Place(glyph, x + pen, baseline, scale));
            pen += GlyphAdvance(glyph) * scale;
        }
        // Both strokes start at x and run the full pen width, which is the sum of the scaled
        // advances and includes trailing spaces.
        if (underline_)
            out.Stroke(QRectF(x, baseline + underlinePos_ * scale, pen, lineThickness_ * scale));
        if (strikeOut_)
            out.Stroke(QRectF(x, baseline - strikePos_ * scale, pen, strikeThickness_ * scale));
    }

    // This is the same sum AddText uses for its pen, computed without building any outlines.
    // BuildEanFamily centres digits with it.
    double Advance(const QString& text, double emSize) const {
        double sum = 0;
        for (quint32 glyph : GlyphIndexes(text))
            sum += GlyphAdvance(glyph);
        return sum * emSize / em_;
    }

    // Returns the ink box of the text laid out at (0, 0), strokes included. Its x() is the ink's
    // offset from the layout origin, which PlaceText subtracts. Results are cached by exact text
    // and em, and the table is cleared at kMaxTexts.
    QRectF Bounds(const QString& text, double emSize) const {
        const BoundsKey key{text, emSize};
        const auto it = bounds_.find(key);
        if (it != bounds_.end())
            return it->second;
        QPainterPath scratch;
        PathSink sink(scratch);
        AddText(sink, text, 0, 0, emSize);
        const QRectF bounds = scratch.boundingRect();
        if (bounds_.size() >= kMaxTexts)
            bounds_.clear();
        bounds_.emplace(key, bounds);
        return bounds;
    }

private:
    // Per thread, so plain tables do; each is emptied when full.
    static constexpr size_t kMaxTexts = 1024;
    // Bounds the placement cache. Clearing it only breaks pointer sharing for later placements;
    // glyphs already handed out stay alive.
    static constexpr size_t kMaxPlaced = 1024;

    // Equality compares the em size exactly, so only identical doubles hit.
    struct BoundsKey {
        QString text;
        double em;
        bool operator==(const BoundsKey&) const = default;
    };
    struct PlacedKey {
        quint32 glyph;
        double x, y, scale;
        bool operator==(const PlacedKey&) const = default;
    };
    // One functor hashes both key types; the placement hash mixes all four fields from seed 0.
    struct KeyHash {
        size_t operator()(const BoundsKey& k) const { return qHash(k.text, qHash(k.em)); }
        size_t operator()(const PlacedKey& k) const {
            return qHashMulti(0, k.glyph, k.x, k.y, k.scale);
        }
    };

    // The returned reference stays valid until a later call clears the table to insert new text.
    const QList<quint32>& GlyphIndexes(const QString& text) const {
        auto it = glyphIndexes_.find(text);
        if (it == glyphIndexes_.end()) {
            if (glyphIndexes_.size() >= kMaxTexts)
                glyphIndexes_.clear();
            it = glyphIndexes_.emplace(text, raw_.glyphIndexesForString(text)).first;
        }
        return it->second;
    }

    // Advances are separate (no kerning), so each glyph's is its own; an emboldened glyph's is
    // wider by its pen.
    double GlyphAdvance(quint32 glyph) const {
        // Each advance is looked up once and includes bold_, so an emboldened glyph moves the pen
        // by its extra width. This table is never cleared.
        auto it = advances_.find(glyph);
        if (it == advances_.end()) {
            const QList<QPointF> advance = raw_.advancesForGlyphIndexes(QList<quint32>{glyph});
            it = advances_.emplace(glyph, advance.isEmpty() ? 0.0 : advance[0].x() + bold_).first;
        }
        return it->second;
    }

    const QPainterPath& GlyphPath(quint32 glyph) const {
        auto it = glyphPaths_.find(glyph);
        if (it == glyphPaths_.end()) {
            // The cache is emptied once it holds more than 512 outlines.
            if (glyphPaths_.size() > 512)
                glyphPaths_.clear();
            QPainterPath path = raw_.pathForGlyph(glyph);
            if (bold_ > 0 && !path.isEmpty()) {
                // Winding fill is set before the union so that the outline's own contours count by
                // non-zero winding when they merge with the bold stroke.
                path.setFillRule(Qt::WindingFill);
                path = path.united(BoldStroke(path, bold_));
            }
            it = glyphPaths_.insert(glyph, path);
        }
        return *it;
    }

    // The glyph outline translated to (x, y) and scaled from font units.
    std::shared_ptr<const PlacedGlyph> Place(quint32 glyph, double x, double y,
                                             double scale) const {
        // The key uses exact coordinates. A glyph placed again at the same spot and scale returns
        // the same PlacedGlyph, so its mask and its stroke cut are reused.
        const PlacedKey key{glyph, x, y, scale};
        auto it = placed_.find(key);
        if (it != placed_.end())
            return it->second;
        QTransform t;
        t.translate(x, y);
        // Translating then scaling maps an outline point p to (x, y) + scale * p.
        t.scale(scale, scale);
        auto placed = std::make_shared<PlacedGlyph>();
        placed->outline = t.map(GlyphPath(glyph));
        placed->outline.setFillRule(Qt::OddEvenFill);
        if (placed_.size() >= kMaxPlaced)
            placed_.clear();
        placed_.emplace(key, placed);
        return placed;
    }

    QRawFont raw_;
    // The caches are mutable so that const drawing and measuring can fill them. Instances come
    // from For, so each cache belongs to one thread.
    mutable QHash<quint32, QPainterPath> glyphPaths_;
    mutable std::unordered_map<quint32, double> advances_;
    mutable std::unordered_map<QString, QList<quint32>> glyphIndexes_;
    mutable std::unordered_map<BoundsKey, QRectF, KeyHash> bounds_;
    mutable std::unordered_map<PlacedKey, std::shared_ptr<const PlacedGlyph>, KeyHash> placed_;
    bool valid_ = false;
    bool underline_ = false;
    bool strikeOut_ = false;
    double bold_ = 0; // pen of BoldStroke in font units
    double em_ = 0;
    double ascent_ = 0;
    double lineSpacing_ = 0;
    double underlinePos_ = 0;
    double lineThickness_ = 0;
    double strikePos_ = 0;
    double strikeThickness_ = 0;
};

// Text is split into characters for spreading; a surrogate pair stays one character.
QList<QString> SplitCharacters(const QString& text) {
    // An unpaired surrogate becomes a one-unit string of its own. For example, "A" followed by a
    // surrogate pair gives two entries.
    QList<QString> chars;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            chars.append(text.mid(i, 2));
            ++i;
        } else {
            chars.append(QString(text[i]));
        }
    }
    return chars;
}

// The human-readable line of the module and wide/narrow families: band top y, width w.
void PlaceText(BarSink& out, const QString& text, int alignment, double w, double y, int fontHeight,
               const LogFontW* font) {
    // An alignment outside 0 to 3, or empty text, draws nothing and is not an error.
    if (alignment < 0 || alignment > 3 || text.isEmpty())
        return;
    const std::shared_ptr<const TextFont> loaded = TextFont::For(font);
    const TextFont& tf = *loaded;
    if (!tf.valid())
        return;
    // The line sink buffers only for decorated fonts; for other fonts it passes everything
    // straight to out.
    TextLineSink line(out, tf.decorated());
    const double em = tf.EmFromHeight(fontHeight);
    const QList<QString> chars = SplitCharacters(text);
    // Alignment 3 spreads the characters across the width. A single character falls through and is
    // centred.
    if (alignment == 3 && chars.size() > 1) {
        QList<QRectF> bounds;
        double inkSum = 0;
        for (const QString& c : chars) {
            bounds.append(tf.Bounds(c, em));
            inkSum += bounds.back().width();
        }
        // Example: w = 100 and ink widths 10, 12 and 8 give inkSum 30 and a gap of 35. The inks
        // then start at 0, 45 and 92, and the last ends at 100. The gap is negative when the ink
        // is wider than w.
        const double gap = (w - inkSum) / double(chars.size() - 1);
        double c = 0;
        for (int k = 0; k < chars.size(); ++k) {
            // Positions are truncated toward zero, so each character starts on a whole dot.
            tf.AddText(line, chars[k], std::trunc(c - bounds[k].x()), std::trunc(y), em);
            c = c + gap + bounds[k].width();
        }
        line.Finish();
        return;
    }
    const QRectF b = tf.Bounds(text, em);
    // With alignment 0 the ink starts at x = 0. With 1 it is centred in w, and with 2 its right
    // edge meets w.
    double x = -b.x();
    if (alignment == 1 || alignment == 3)
        x = (w - b.width()) * 0.5 - b.x();
    else if (alignment == 2)
        x = w - b.width() - b.x();
    tf.AddText(line, text, x, y, em);
    line.Finish();
}

// ---- EAN / UPC ----------------------------------------------------------------------------

struct DigitCell {
    int digit;    // index into the text
    int64_t x;    // cell left in module widths
    bool smallEm; // em size from 7a instead of F
    bool rawEm;   // em size equal to F (not scaled to the line height)
};

struct EanLayout {
    int64_t x0;                              // bars start, module widths (with text)
    int64_t extra;                           // width added with text, module widths
    std::vector<std::pair<int, int>> guards; // full-height module ranges
};

// Guard ranges are inclusive module indexes whose bars run the full height h. EAN-8 gets no side
// margin for digits.
const EanLayout kEan8Layout{0, 0, {{0, 2}, {31, 35}, {64, 66}}};
const EanLayout kEan13Layout{7, 7, {{0, 2}, {45, 49}, {92, 94}}};
const EanLayout kUpcaLayout{7, 14, {{0, 9}, {45, 49}, {85, 94}}};
// UPC-E has only a start guard and an end guard; no middle guard applies.
const EanLayout kUpceLayout{7, 14, {{0, 2}, {45, 50}}};

// Draws the bars first. Guard bars are full height, and the others stop g dots short so the digits
// sit below them. Each digit is then centred in a 7-module cell measured from the drawing's left
// edge.
bool BuildEanFamily(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a,
                    int b, bool showText, const LogFontW* font, const EanLayout& layout,
                    const std::vector<DigitCell>& cells) {
    if (!ModuleWidthOk(a) || b < 1)
        return false;
    const int64_t n = pattern.size();
    // Example: a = 2 with a null font gives f = 18. With b = 50, h = 50 and g = 9, so a shown-text
    // EAN-13 of 95 modules is 2 * 95 + 14 = 204 wide and 59 high.
    const int64_t f = BarcodeFontHeight(a, font);
    const int64_t h = std::max<int64_t>(b, f);
    const int64_t g = RoundHalfAwayFromZero(f / 2.0);
    // With text shown, the bars move right by layout.x0 modules, leaving room for a digit on the
    // left.
    const int64_t x0 = showText ? layout.x0 * a : 0;
    const int64_t width = a * n + (showText ? layout.extra * a : 0);
    const int64_t height = showText ? h + g : h;
    if (!ExtentOk(width, height))
        return false;

    out.Reset(0);
    size = QSize(int(width), int(height));
    for (int64_t i = 0; i < n; ++i) {
        if (pattern[int(i)] != u'1')
            continue;
        bool guard = false;
        for (const auto& [first, last] : layout.guards)
            guard = guard || (i >= first && i <= last);
        out.Rect(x0 + a * i, 0, a, guard ? h : h - g);
    }
    if (!showText)
        return true;
    const std::shared_ptr<const TextFont> loaded = TextFont::For(font);
    const TextFont& tf = *loaded;
    // A face that cannot be loaded leaves the bars without digits, and the call still succeeds.
    if (!tf.valid())
        return true;
    // The digits' layout top is where the short bars end.
    const double cellTop = double(h - g);
    const double cellWidth = 7.0 * a;
    // smallEm cells are sized so that one line is 7 modules high; rawEm cells use F itself as the
    // em; all other cells fit one line into F.
    auto emOf = [&](const DigitCell& cell) {
        if (cell.smallEm)
            return tf.EmFromHeight(7.0 * a);
        return cell.rawEm ? double(f) : tf.EmFromHeight(double(f));
    };
    // Digits of one size whose ink (an underline with it) would pass the drawing's bottom, as
    // an em of F does in faces whose ascent is above one em, rise together just enough.
    std::vector<std::pair<double, double>> raises; // em, rise
    for (const DigitCell& cell : cells) {
        if (cell.digit >= text.size())
            continue;
        const double em = emOf(cell);
        // This is how far the digit's ink, with any stroke, passes the drawing's bottom. Per em
        // size the largest positive value is kept, so same-size digits rise by the same amount.
        const double below =
            cellTop + tf.Bounds(QString(text[cell.digit]), em).bottom() - double(height);
        auto it = std::find_if(raises.begin(), raises.end(),
                               [em](const auto& r) { return r.first == em; });
        if (it == raises.end())
            raises.emplace_back(em, std::max(0.0, below));
        else
            it->second = std::max(it->second, below);
    }
    TextLineSink line(out, tf.decorated());
    for (const DigitCell& cell : cells) {
        if (cell.digit >= text.size())
            continue;
        const QString digit(text[cell.digit]);
        const double em = emOf(cell);
        double rise = 0;
        for (const auto& [size, by] : raises)
            if (size == em)
                rise = by;
        // The digit is centred by its advance, not its ink, within the 7a-dot cell.
        const double x = double(cell.x * a) + (cellWidth - tf.Advance(digit, em)) * 0.5;
        tf.AddText(line, digit, x, cellTop - rise, em);
    }
    line.Finish();
    return true;
}

// Common checks and size of the module and wide/narrow families.
struct BandLayout {
    // Top of the bars, in dots.
    int64_t barTop = 0;
    // Top of the text band, in dots.
    int64_t textY = 0;
    // Total drawing height, including the text band when shown.
    int64_t height = 0;
};

// Example: h = 50, f = 18 with text above gives height 68, textY 0 and barTop 18. With text below
// it gives textY 50 and barTop 0.
BandLayout LayoutBand(int64_t h, int64_t f, bool showText, bool textAbove) {
    BandLayout l;
    l.height = h;
    if (showText) {
        l.height = h + f;
        l.textY = textAbove ? 0 : h;
        l.barTop = textAbove ? f : 0;
    }
    return l;
}

} // namespace

// The step is the font's lfHeight when it is from 7 to 20, and 9 otherwise. For example, a = 2
// with lfHeight 12 gives 24; lfHeight 30 or a null font gives 18.
int BarcodeFontHeight(int a, const LogFontW* font) {
    int step = 9;
    if (font && font->lfHeight >= 7 && font->lfHeight <= 20)
        step = font->lfHeight;
    return a * step;
}

namespace {

// Each '1' in the pattern is a bar one module wide, and any other character is a space of the same
// width.
bool ModuleBars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a,
                int b, int textAlignment, bool showText, bool textAbove, const LogFontW* font) {
    if (!ModuleWidthOk(a) || b < 1)
        return false;
    const int64_t n = pattern.size();
    const int64_t f = BarcodeFontHeight(a, font);
    const int64_t h = std::max<int64_t>(b, f);
    const int64_t width = a * n;
    const BandLayout band = LayoutBand(h, f, showText, textAbove);
    if (!ExtentOk(width, band.height))
        return false;

    // The count of '1's is the number of bar rectangles, used to reserve room.
    out.Reset(size_t(pattern.count(u'1')));
    size = QSize(int(width), int(band.height));
    // Text goes out before the bars. Under parity fill the order does not change the result.
    if (showText)
        PlaceText(out, text, textAlignment, double(width), double(band.textY), int(f), font);
    for (int64_t i = 0; i < n; ++i)
        if (pattern[int(i)] == u'1')
            out.Rect(a * i, band.barTop, a, h);
    return true;
}

// The pattern's characters alternate bar and space, starting with a bar; '1' is wide and anything
// else is narrow.
bool WideNarrowBars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a,
                    int b, int textAlignment, bool showText, bool textAbove, const LogFontW* font,
                    float wideRatio) {
    if (!ModuleWidthOk(a) || b < 1 || !std::isfinite(wideRatio) || wideRatio < 1.0f)
        return false;
    // The unrounded wide width is compared with the limit before it is rounded.
    const double wide = double(a) * double(wideRatio);
    if (wide > kMaxBarcodeExtent)
        return false;
    // Example: a = 2 and ratio 2.25 give 4.5, which rounds to 5 dots.
    const int64_t wd = RoundHalfAwayFromZero(wide);
    int64_t width = 0;
    for (QChar c : pattern) {
        // The running width is checked after each element, so a long pattern fails early without
        // overflow.
        width += c == u'1' ? wd : a;
        if (width > kMaxBarcodeExtent)
            return false;
    }
    const int64_t f = BarcodeFontHeight(a, font);
    const int64_t h = std::max<int64_t>(b, f);
    const BandLayout band = LayoutBand(h, f, showText, textAbove);
    if (!ExtentOk(width, band.height))
        return false;

    out.Reset(0);
    size = QSize(int(width), int(band.height));
    if (showText)
        PlaceText(out, text, textAlignment, double(width), double(band.textY), int(f), font);
    int64_t x = 0;
    for (int i = 0; i < pattern.size(); ++i) {
        const int64_t w = pattern[i] == u'1' ? wd : a;
        // Even indexes are bars, and odd indexes only advance x.
        if (i % 2 == 0)
            out.Rect(x, band.barTop, w, h);
        x += w;
    }
    return true;
}

bool EAN8Bars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a, int b,
              bool showText, const LogFontW* font) {
    std::vector<DigitCell> cells;
    for (int k = 0; k < 4; ++k) {
        // The left four digits start after the 3-module start guard (0 to 2), and the right four
        // after the middle guard ending at module 35.
        cells.push_back({k, 3 + 7 * k, false, false});
        cells.push_back({4 + k, 36 + 7 * k, false, false});
    }
    return BuildEanFamily(out, size, text, pattern, a, b, showText, font, kEan8Layout, cells);
}

bool EAN13Bars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a, int b,
               bool showText, const LogFontW* font) {
    // The first digit sits in the 7-module left margin, and the others start after the guards,
    // shifted by that margin.
    std::vector<DigitCell> cells{{0, 0, false, false}};
    for (int k = 0; k < 6; ++k) {
        cells.push_back({1 + k, 10 + 7 * k, false, false});
        cells.push_back({7 + k, 56 + 7 * k, false, false});
    }
    return BuildEanFamily(out, size, text, pattern, a, b, showText, font, kEan13Layout, cells);
}

bool UPCABars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a, int b,
              bool showText, const LogFontW* font) {
    // The first and last digits take the small em and sit outside the bars: the last starts at
    // pattern.size() + 7, just right of the bars. The ten digits between use F as their em.
    std::vector<DigitCell> cells{{0, 0, true, false},
                                 {11, int64_t(pattern.size()) + 7, true, false}};
    for (int k = 0; k < 5; ++k) {
        cells.push_back({1 + k, 17 + 7 * k, false, true});
        cells.push_back({6 + k, 57 + 7 * k, false, true});
    }
    return BuildEanFamily(out, size, text, pattern, a, b, showText, font, kUpcaLayout, cells);
}

bool UPCEBars(BarSink& out, QSize& size, const QString& text, const QString& pattern, int a, int b,
              bool showText, const LogFontW* font) {
    // The first digit and the digit at index 7 sit outside the bars with the small em; six digits
    // lie under the bars.
    std::vector<DigitCell> cells{{0, 0, true, false},
                                 {7, int64_t(pattern.size()) + 7, true, false}};
    for (int k = 0; k < 6; ++k)
        cells.push_back({1 + k, 10 + 7 * k, false, false});
    return BuildEanFamily(out, size, text, pattern, a, b, showText, font, kUpceLayout, cells);
}

// Example: pattern "10" with a = 2 gives width 2 * (2 * 2 - 1) = 6 and height 18. The '1' is a
// full 18-dot bar at x 0, and the '0' is an 8-dot bar from y 10 at x 4.
bool PostNetBars(BarSink& out, QSize& size, const QString& pattern, int a) {
    if (!ModuleWidthOk(a))
        return false;
    const int64_t l = pattern.size();
    // Bars are a wide with one-a gaps, so l bars span 2l - 1 widths; an empty pattern gives an
    // empty drawing that is still valid.
    const int64_t width = l > 0 ? a * (2 * l - 1) : 0;
    if (!ExtentOk(width, 9 * int64_t(a)))
        return false;
    out.Reset(0);
    size = QSize(int(width), 9 * a);
    for (int64_t k = 0; k < l; ++k) {
        if (pattern[int(k)] == u'1')
            out.Rect(2 * a * k, 0, a, 9 * a);
        else
            out.Rect(2 * a * k, 5 * a, a, 4 * a);
    }
    return true;
}

// Runs the family's drawing into `out`.
bool DrawBars(BarSink& out, QSize& size, BarFamily family, const QString& text,
              const QString& pattern, int a, int b, int textAlignment, bool showText,
              bool textAbove, const LogFontW* font, float wideRatio) {
    switch (family) {
    case BarFamily::Module:
        return ModuleBars(out, size, text, pattern, a, b, textAlignment, showText, textAbove, font);
    case BarFamily::WideNarrow:
        return WideNarrowBars(out, size, text, pattern, a, b, textAlignment, showText, textAbove,
                              font, wideRatio);
    case BarFamily::EAN8:
        return EAN8Bars(out, size, text, pattern, a, b, showText, font);
    case BarFamily::EAN13:
        return EAN13Bars(out, size, text, pattern, a, b, showText, font);
    case BarFamily::UPCA:
        return UPCABars(out, size, text, pattern, a, b, showText, font);
    case BarFamily::UPCE:
        return UPCEBars(out, size, text, pattern, a, b, showText, font);
    case BarFamily::PostNet:
        return PostNetBars(out, size, pattern, a);
    }
    // A value outside the listed families returns false and draws nothing.
    return false;
}

} // namespace

// The side margins, in modules, that the family adds for digits outside its bars. EAN-13 gives (7,
// 0, 0, 0), UPC-A and UPC-E give (7, 0, 7, 0), and every other family gives none.
QMargins SideDigitModules(BarFamily family) {
    const EanLayout* layout = family == BarFamily::EAN13  ? &kEan13Layout
                              : family == BarFamily::UPCA ? &kUpcaLayout
                              : family == BarFamily::UPCE ? &kUpceLayout
                                                          : nullptr;
    if (!layout)
        return {};
    return QMargins(int(layout->x0), 0, int(layout->extra - layout->x0), 0);
}

// Each Build... function wraps its path in a PathSink and runs the matching family routine. The
// path is reset only once the checks have passed.
bool BuildModuleBars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                     int a, int b, int textAlignment, bool showText, bool textAbove,
                     const LogFontW* font) {
    PathSink out(path);
    return ModuleBars(out, size, text, pattern, a, b, textAlignment, showText, textAbove, font);
}

bool BuildWideNarrowBars(QPainterPath& path, QSize& size, const QString& text,
                         const QString& pattern, int a, int b, int textAlignment, bool showText,
                         bool textAbove, const LogFontW* font, float wideRatio) {
    PathSink out(path);
    return WideNarrowBars(out, size, text, pattern, a, b, textAlignment, showText, textAbove, font,
                          wideRatio);
}

bool BuildEAN8Bars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font) {
    PathSink out(path);
    return EAN8Bars(out, size, text, pattern, a, b, showText, font);
}

bool BuildEAN13Bars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                    int a, int b, bool showText, const LogFontW* font) {
    PathSink out(path);
    return EAN13Bars(out, size, text, pattern, a, b, showText, font);
}

bool BuildUPCABars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font) {
    PathSink out(path);
    return UPCABars(out, size, text, pattern, a, b, showText, font);
}

bool BuildUPCEBars(QPainterPath& path, QSize& size, const QString& text, const QString& pattern,
                   int a, int b, bool showText, const LogFontW* font) {
    PathSink out(path);
    return UPCEBars(out, size, text, pattern, a, b, showText, font);
}

bool BuildPostNetBars(QPainterPath& path, QSize& size, const QString& pattern, int a) {
    PathSink out(path);
    return PostNetBars(out, size, pattern, a);
}

bool BuildBars(QPainterPath& path, QSize& size, BarFamily family, const QString& text,
               const QString& pattern, int a, int b, int textAlignment, bool showText,
               bool textAbove, const LogFontW* font, float wideRatio) {
    PathSink out(path);
    return DrawBars(out, size, family, text, pattern, a, b, textAlignment, showText, textAbove,
                    font, wideRatio);
}

// Draws through a BitmapSink and then finishes it at the size the family chose. Failed checks or
// failed glyph rasterization give a null QImage.
QImage RenderBarsToBitmap(BarFamily family, const QString& text, const QString& pattern, int a,
                          int b, int textAlignment, bool showText, bool textAbove,
                          const LogFontW* font, float wideRatio, uint32_t fillArgb,
                          uint32_t backgroundArgb) {
    BitmapSink out(fillArgb, backgroundArgb);
    QSize size;
    if (!DrawBars(out, size, family, text, pattern, a, b, textAlignment, showText, textAbove, font,
                  wideRatio))
        return QImage();
    return out.Finish(size);
}

// modules is indexed [column][row]. Every column must hold at least m entries, and each dark
// module becomes one a-by-b rectangle.
bool DrawQrMatrix(QPainterPath& path, QSize& size,
                  const std::vector<std::vector<unsigned char>>& modules, int m, int a, int b) {
    // A negative m fails, and m = 0 gives an empty drawing. ClampModuleSize lifts sizes below 1 to
    // 1 before the extent check.
    if (m < 0 || size_t(m) > modules.size() || !ClampModuleSize(a, b))
        return false;
    for (int x = 0; x < m; ++x)
        if (modules[size_t(x)].size() < size_t(m))
            return false;
    if (!ExtentOk(int64_t(a) * m, int64_t(b) * m))
        return false;
    size_t dark = 0;
    for (int x = 0; x < m; ++x)
        for (int y = 0; y < m; ++y)
            dark += modules[size_t(x)][size_t(y)] != 0;
    ResetPath(path, dark);
    size = QSize(a * m, b * m);
    for (int x = 0; x < m; ++x)
        for (int y = 0; y < m; ++y)
            if (modules[size_t(x)][size_t(y)])
                AddRect(path, int64_t(a) * x, int64_t(b) * y, a, b);
    return true;
}

// Each row takes (columns + 7) / 8 bytes, most significant bit first. A module is drawn where its
// bit is zero.
bool DrawPdf417Bitmap(QPainterPath& path, QSize& size, const unsigned char* bitmap, int columns,
                      int rows, int a, int b) {
    if (!bitmap || columns < 0 || rows < 0 || !ClampModuleSize(a, b))
        return false;
    if (!ExtentOk(int64_t(a) * columns, int64_t(b) * rows))
        return false;
    const size_t rowBytes = (size_t(columns) + 7) / 8;
    // Half of all modules serves as the guess for how many rectangles to reserve.
    ResetPath(path, size_t(columns) * size_t(rows) / 2);
    size = QSize(a * columns, b * rows);
    for (int j = 0; j < rows; ++j) {
        const unsigned char* row = bitmap + size_t(j) * rowBytes;
        // Example: with columns = 10 a row takes 2 bytes, and column 9 is tested with mask 0x40 in
        // byte 1.
        for (int i = 0; i < columns; ++i)
            if ((row[i / 8] & (0x80 >> (i % 8))) == 0)
                AddRect(path, int64_t(a) * i, int64_t(b) * j, a, b);
    }
    return true;
}

// grid is row-major, width cells per row, and any non-zero cell is dark.
bool DrawDataMatrixGrid(QPainterPath& path, QSize& size, const unsigned char* grid, int width,
                        int height, int a, int b) {
    if (!grid || width < 0 || height < 0 || !ClampModuleSize(a, b))
        return false;
    if (!ExtentOk(int64_t(a) * width, int64_t(b) * height))
        return false;
    ResetPath(path, size_t(std::count_if(grid, grid + size_t(width) * size_t(height),
                                         [](unsigned char v) { return v != 0; })));
    size = QSize(a * width, b * height);
    for (int j = 0; j < height; ++j) {
        // Row 0 of the grid is drawn at the bottom, for example at y = b * (height - 1).
        const int64_t y = int64_t(b) * (height - 1 - j);
        for (int i = 0; i < width; ++i)
            if (grid[size_t(j) * size_t(width) + size_t(i)])
                AddRect(path, int64_t(a) * i, y, a, b);
    }
    return true;
}

// ---- 2D symbols ------------------------------------------------------------------------------

bool BuildQRCodeModules(QPainterPath& path, QSize& size, const QString& text, int a, int b,
                        int level, int version, bool autoExtent, int mask) {
    // The module sizes are checked on copies; DrawQrMatrix clamps and checks its own.
    int checkA = a, checkB = b;
    if (!ClampModuleSize(checkA, checkB))
        return false;
    const QByteArray utf8 = text.toUtf8(); // NUL-terminated
    QrEncoder encoder;
    // An encoder result of zero counts as a failure, and the path is left untouched.
    if (encoder.EncodeData(level, version, autoExtent, mask, utf8.constData(), 0) == 0)
        return false;
    return DrawQrMatrix(path, size, encoder.modules, encoder.symbolSize, a, b);
}

bool QRCodeSize(QSize& size, const QString& text, int a, int b, int level, int version,
                bool autoExtent) {
    if (!ClampModuleSize(a, b))
        return false;
    const QByteArray utf8 = text.toUtf8(); // NUL-terminated
    QrEncoder encoder;
    const int chosen = encoder.ChooseVersion(level, version, autoExtent, utf8.constData());
    if (chosen == 0)
        return false;
    // Side length in modules for the chosen version: version 1 gives 21, and with a = 3 that is 63
    // dots.
    const int m = 4 * chosen + 17;
    if (!ExtentOk(int64_t(a) * m, int64_t(b) * m))
        return false;
    size = QSize(a * m, b * m);
    return true;
}

bool BuildPDF417Modules(QPainterPath& path, QSize& size, const QString& text, int a, int b) {
    int checkA = a, checkB = b;
    if (!ClampModuleSize(checkA, checkB))
        return false;
    const QByteArray utf8 = text.toUtf8();
    Pdf417Params params{};
    params.text = utf8.constData();
    params.textLength = -1;
    params.aspectRatio = 0.5f;
    params.rowHeight = 3.0f;
    params.options = kPdf417InvertBitmap;
    PaintPdf417(params);
    const int columns = params.moduleColumns, rows = params.rowCount;
    // Negative counts are taken as zero, so the size check cannot wrap. The bitmap must hold rows
    // times row bytes before it is read.
    const size_t needed =
        size_t(rows > 0 ? rows : 0) * ((size_t(columns > 0 ? columns : 0) + 7) / 8);
    bool ok =
        params.errorCode == kPdf417Ok && rows > 0 && columns > 0 && params.bitmap.size() >= needed;
    if (ok)
        ok = DrawPdf417Bitmap(path, size, params.bitmap.data(), columns, rows, a, b);
    // The segments are cleared whether or not drawing succeeded.
    ClearPdf417Segments(params.segments);
    return ok;
}

bool BuildDataMatrixModules(QPainterPath& path, QSize& size, const QString& text, int a, int b) {
    int checkA = a, checkB = b;
    if (!ClampModuleSize(checkA, checkB))
        return false;
    const QByteArray utf8 = text.toUtf8();
    // Empty text is refused before the encoder is called.
    if (utf8.isEmpty())
        return false;
    int width = 0, height = 0;
    // The encoding argument is a string of one 'A' per input byte.
    std::optional<std::string> encoding = std::string(size_t(utf8.size()), 'A');
    const std::vector<unsigned char> grid = EncodeDataMatrix(
        &width, &height, &encoding, int(utf8.size()),
        reinterpret_cast<const unsigned char*>(utf8.constData()), nullptr, nullptr, nullptr);
    // The encoder must report positive dimensions and at least width * height cells, or nothing is
    // drawn.
    if (grid.empty() || width <= 0 || height <= 0 || grid.size() < size_t(width) * size_t(height))
        return false;
    return DrawDataMatrixGrid(path, size, grid.data(), width, height, a, b);
}

} // namespace vantrix
