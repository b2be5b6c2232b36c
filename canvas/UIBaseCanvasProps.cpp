// Values from the properties pane written into the paper or an element, and duplication.
#include "barcode/BarcodeFrontEnd.h"
#include "canvas/UIBaseCanvas.h"
#include "model/DBarcode.h"
#include "model/DImage.h"
#include "model/DLabel.h"
#include "model/DLine.h"
#include "model/DPath.h"
#include "model/DShapes.h"
#include "model/DTable.h"
#include "model/DWordArt.h"

#include <cmath>
#include <optional>

namespace vantrix {

namespace {

// The widest ranges the designer sets; anything else from the pane is refused.
constexpr int32_t kMinPaperDpi = 1;
constexpr int32_t kMaxPaperDpi = 10000;
// Rows and columns outside 1..kMaxPaperRowsOrColumns are refused in the same way as an
// out-of-range DPI.
constexpr int32_t kMaxPaperRowsOrColumns = 1000;

// Millimetres to model units: times 100 in single precision, truncated toward zero.
// Nothing for a value that is not a finite number.
std::optional<int32_t> Millimetres(const QVariant& v) {
    // Example: 1.5 gives 150 units, and -0.019 gives -1.9, which truncates to -1. Text that does
    // not parse as a number gives nothing.
    bool ok = false;
    const float mm = v.toFloat(&ok);
    if (!ok)
        return std::nullopt;
    const float units = mm * 100.0f;
    if (!std::isfinite(units))
        return std::nullopt;
    return SaturateToInt32(std::trunc(static_cast<double>(units)));
}

// A length that may not be negative (sizes, widths, gaps, margins).
std::optional<int32_t> Length(const QVariant& v) {
    // Nothing is returned both for input that does not parse and for a negative result, so callers
    // leave the field unchanged in either case. Zero passes.
    auto units = Millimetres(v);
    if (units && *units < 0)
        return std::nullopt;
    return units;
}

// Uses QVariant's integer conversion. Nothing is returned when it fails, so colours, counts and
// factors from the pane are either whole numbers or ignored.
std::optional<int32_t> Integer(const QVariant& v) {
    bool ok = false;
    const int value = v.toInt(&ok);
    return ok ? std::optional<int32_t>(value) : std::nullopt;
}

// Stores value into field when it differs; true when it did.
template <typename T, typename V> bool Store(T& field, V value) {
    // The comparison is made after the cast, so a value that casts to what is already stored
    // counts as no change. ApplyProperty then returns before pushing an undo step.
    if (field == static_cast<T>(value))
        return false;
    field = static_cast<T>(value);
    return true;
}

// An empty optional leaves the field untouched and reports no change.
template <typename T> bool StoreOpt(T& field, const std::optional<int32_t>& value) {
    return value && Store(field, *value);
}

// Outcome of one row: changed, and whether the canvas repaints.
struct Applied {
    // False makes ApplyProperty return at once, with no undo step and no repaint.
    bool changed = false;
    // The code clears this for the DPI, printer-language and data-field rows, so those rows skip
    // Invalidate in ApplyProperty.
    bool repaint = true;
};

// Paper rows are matched by name. An unknown name or an out-of-range value returns a default
// Applied, which means no change. Example: a DPI of 0 or 20000 is refused, while 300 is stored
// with the repaint flag off, because ApplyProperty lays out and repaints for DPI itself.
Applied ApplyPaper(DPaper& p, const QString& name, const QVariant& v) {
    if (name == u"DPI") {
        const auto dpi = Integer(v);
        if (!dpi || *dpi < kMinPaperDpi || *dpi > kMaxPaperDpi)
            return {};
        return {Store(p.dpi, *dpi), false};
    }
    if (name == u"语言")
        return {Store(p.printerLanguage, v.toString()), false};
    if (name == u"背景颜色")
        return {StoreOpt(p.backgroundColor, Integer(v))};
    if (name == u"底纹") {
        // The stored pattern is the name's position in this list. PaintPaper fills index 0 with
        // the background colour and tiles an image for 1..3. A name not in the list gives -1 and
        // is refused.
        static const QStringList patterns = {u"无"_qs, u"箱纹"_qs, u"布纹"_qs, u"墙纹"_qs};
        const int index = static_cast<int>(patterns.indexOf(v.toString()));
        return {index >= 0 && Store(p.backgroundPattern, index)};
    }
    if (name == u"列数" || name == u"行数") {
        const auto count = Integer(v);
        if (!count || *count < 1 || *count > kMaxPaperRowsOrColumns)
            return {};
        // One bounds check serves both rows, and the row name picks which count is written.
        return {Store(name == u"列数" ? p.columns : p.rows, *count)};
    }
    // The remaining paper rows are all non-negative lengths, so they share one field pointer and
    // one Length conversion.
    int32_t* field = nullptr;
    if (name == u"宽度")
        field = &p.labelWidth;
    else if (name == u"高度")
        field = &p.labelHeight;
    else if (name == u"列间距")
        field = &p.columnGap;
    else if (name == u"行间距")
        field = &p.rowGap;
    else if (name == u"左边距")
        field = &p.leftMargin;
    else if (name == u"右边距")
        field = &p.rightMargin;
    else if (name == u"上边距")
        field = &p.topMargin;
    else if (name == u"下边距")
        field = &p.bottomMargin;
    if (!field)
        return {};
    return {StoreOpt(*field, Length(v))};
}

// Width and height of the kinds that store a plain box.
bool ApplyBoxSize(int32_t& width, int32_t& height, const QString& name, const QVariant& v) {
    if (name == u"宽度")
        return StoreOpt(width, Length(v));
    if (name == u"高度")
        return StoreOpt(height, Length(v));
    return false;
}

// Pen width, border and fill colour and size of the ellipse, rectangle and diamond.
template <typename Shape> bool ApplyShape(Shape& s, const QString& name, const QVariant& v) {
    if (name == u"厚度")
        return StoreOpt(s.penWidth, Length(v));
    if (name == u"边框颜色")
        return StoreOpt(s.lineColor, Integer(v));
    if (name == u"填充颜色")
        return StoreOpt(s.fillColor, Integer(v));
    return ApplyBoxSize(s.width, s.height, name, v);
}

// Content and height go through DLabel's own setters, which report whether anything changed.
Applied ApplyText(DLabel& t, const QString& name, const QVariant& v) {
    if (name == u"数据件")
        return {Store(t.dataFieldName, v.toString()), false};
    if (name == u"内容")
        return {t.SetText(v.toString())};
    if (name == u"字体颜色")
        return {StoreOpt(t.textColor, Integer(v))};
    if (name == u"背景颜色")
        return {StoreOpt(t.backgroundColor, Integer(v))};
    if (name == u"宽度") {
        const auto width = Length(v);
        // A label that sizes itself ignores a typed width.
        if (!width || t.autoSize)
            return {};
        // Widths under 200 units (2 mm) are raised to 200. The text is laid out again only when
        // the stored width actually changed.
        if (!Store(t.width, std::max(*width, 200)))
            return {};
        t.Relayout(false);
        return {true};
    }
    if (name == u"高度") {
        const auto height = Length(v);
        return {height && t.SetHeight(*height)};
    }
    return {};
}

Applied ApplyBarcode2D(DBarcode2D& c, const QString& name, const QVariant& v) {
    if (name == u"数据件")
        return {Store(c.dataFieldName, v.toString()), false};
    if (name == u"文字")
        return {c.SetText(v.toString())};
    const bool across = name == u"X方向放大因子";
    if (across || name == u"Y方向放大因子") {
        const auto value = Integer(v);
        if (!value)
            return {};
        // Factors are clamped rather than refused. Example: 0 becomes 1.
        const int32_t size = std::clamp(*value, 1, kMaxModuleSize);
        // A QR Code keeps both factors equal, so setting either one writes both; for example, X =
        // 4 also stores 4 as the Y factor. The symbology match ignores case.
        const bool square = c.symbology.compare(u"QR Code", Qt::CaseInsensitive) == 0;
        bool changed = Store(across ? c.moduleWidth : c.moduleHeight, size);
        if (square)
            changed |= Store(across ? c.moduleHeight : c.moduleWidth, size);
        // UpdateSize runs only when a factor changed.
        if (changed)
            c.UpdateSize();
        return {changed};
    }
    return {};
}

// The height of a barcode's human-readable line, which the bars may not be shorter than.
int32_t MinimumBarHeight(const DBarcode& b, int32_t dpi) {
    // A font height outside 7..20 is replaced by 9. Example: narrowBarWidth 2, height 9 and 203
    // dpi give 2*9*2540/203 = 225.2, rounded half away from zero to 225 units.
    const int32_t f = b.font.lfHeight >= 7 && b.font.lfHeight <= 20 ? b.font.lfHeight : 9;
    const double units = static_cast<double>(b.narrowBarWidth) * f * 2540.0 / dpi;
    return SaturateToInt32(units < 0 ? -std::floor(-units + 0.5) : std::floor(units + 0.5));
}

Applied ApplyBarcode(DBarcode& b, const QString& name, const QVariant& v) {
    if (name == u"数据件")
        return {Store(b.dataFieldName, v.toString()), false};
    if (name == u"内容") // typed or pasted into the pane: no line break gets into the bars
        return {b.SetText(WithoutControlChars(v.toString()))};
    if (name == u"窄条宽度") {
        const auto value = Integer(v);
        // A width outside 1..kMaxModuleSize is clamped, and the bar path is rebuilt only on a
        // change.
        if (!value || !Store(b.narrowBarWidth, std::clamp(*value, 1, kMaxModuleSize)))
            return {};
        b.RebuildPath();
        return {true};
    }
    if (name == u"符号高度") {
        // Whole or fractional millimetres alike.
        const auto units = Millimetres(v);
        if (!units)
            return {};
        // Without a paper the default resolution is used. A requested height below the minimum is
        // raised to the minimum rather than refused.
        const int32_t minimum =
            MinimumBarHeight(b, b.GetPaper() ? b.GetPaper()->EffectiveDpi() : DPaper::kDefaultDpi);
        if (!Store(b.barHeight, std::max(*units, minimum)))
            return {};
        b.RebuildPath();
        return {true};
    }
    return {};
}

Applied ApplyWordArt(DWordArt& w, const QString& name, const QVariant& v) {
    if (name == u"内容")
        return {Store(w.text, v.toString())};
    if (name == u"样式") {
        static const QStringList styles = {u"自由拉伸"_qs, u"圆形环绕"_qs, u"向左倾斜"_qs,
                                           u"向右倾斜"_qs, u"由近及远"_qs, u"由远及近"_qs,
                                           u"向上弧形"_qs, u"向下弧形"_qs};
        // A style name not in the list maps to index 0 instead of being refused.
        return {
            Store(w.warpStyle, std::max<int>(0, static_cast<int>(styles.indexOf(v.toString()))))};
    }
    if (name == u"颜色")
        return {StoreOpt(w.fontColor, Integer(v))};
    if (name == u"宽度" || name == u"高度") {
        const auto length = Length(v);
        // Width and height are at least 200 units, as for labels.
        return {length && Store(name == u"宽度" ? w.width : w.height, std::max(*length, 200))};
    }
    if (name == u"厚度")
        return {StoreOpt(w.outlineWidth, Length(v))};
    if (name == u"角度")
        return {StoreOpt(w.arcAngle, Integer(v))};
    // The flag is set only for that exact string; any other text clears it.
    if (name == u"空心")
        return {Store(w.hollow, v.toString() == u"是")};
    return {};
}

// The position rows apply to every kind and are handled before the switch. All other rows are
// dispatched on GetKind, and each case casts to the class for that kind. Kinds not listed accept
// no rows.
Applied ApplyElement(DElement& e, const QString& name, const QVariant& v) {
    if (name == u"X")
        return {StoreOpt(e.x, Millimetres(v))};
    if (name == u"Y")
        return {StoreOpt(e.y, Millimetres(v))};
    switch (e.GetKind()) {
    case ElementKind::Line: {
        auto& l = static_cast<DLine&>(e);
        if (name == u"厚度")
            return {StoreOpt(l.penWidth, Length(v))};
        if (name == u"颜色")
            return {StoreOpt(l.lineColor, Integer(v))};
        // X1 and Y1 write the same fields as the shared X and Y rows, which are the line's start
        // point.
        if (name == u"X1")
            return {StoreOpt(l.x, Millimetres(v))};
        if (name == u"Y1")
            return {StoreOpt(l.y, Millimetres(v))};
        if (name == u"X2")
            return {StoreOpt(l.endX, Millimetres(v))};
        if (name == u"Y2")
            return {StoreOpt(l.endY, Millimetres(v))};
        return {};
    }
    case ElementKind::Image: {
        auto& i = static_cast<DImage&>(e);
        if (name == u"数据件")
            return {Store(i.dataFieldName, v.toString()), false};
        // Image rows other than the data field fall through to the plain width and height.
        return {ApplyBoxSize(i.width, i.height, name, v)};
    }
    case ElementKind::SingleLineText:
    case ElementKind::MultiLineText:
        return ApplyText(static_cast<DLabel&>(e), name, v);
    case ElementKind::Ellipse:
        return {ApplyShape(static_cast<DEllipse&>(e), name, v)};
    case ElementKind::Diamond:
        return {ApplyShape(static_cast<DDiamond&>(e), name, v)};
    case ElementKind::Box: {
        auto& b = static_cast<DBox&>(e);
        if (name == u"圆角") {
            const auto radius = Length(v);
            // The radius must be a non-negative length. DBox's setter reports whether it changed.
            return {radius && b.SetCornerRadius(*radius)};
        }
        return {ApplyShape(b, name, v)};
    }
    case ElementKind::Table: {
        auto& t = static_cast<DTable&>(e);
        if (name == u"厚度")
            return {StoreOpt(t.penWidth, Length(v))};
        if (name == u"颜色")
            return {StoreOpt(t.lineColor, Integer(v))};
        return {};
    }
    case ElementKind::Barcode2D:
        return ApplyBarcode2D(static_cast<DBarcode2D&>(e), name, v);
    case ElementKind::Barcode:
        return ApplyBarcode(static_cast<DBarcode&>(e), name, v);
    case ElementKind::Path: {
        auto& p = static_cast<DPath&>(e);
        if (name == u"填充颜色")
            return {StoreOpt(p.fillColor, Integer(v))};
        if (name == u"背景颜色")
            return {StoreOpt(p.backgroundColor, Integer(v))};
        return {ApplyBoxSize(p.width, p.height, name, v)};
    }
    case ElementKind::WordArt:
        return ApplyWordArt(static_cast<DWordArt&>(e), name, v);
    default:
        return {};
    }
}

} // namespace

// Element id 0 stands for the paper. Any other id is looked up in elements, and an unknown id
// changes nothing. Only a real change pushes an undo step.
bool UIBaseCanvas::ApplyProperty(int elementId, const QString& name, const QVariant& value) {
    Applied result;
    if (elementId == 0) {
        result = ApplyPaper(paper, name, value);
    } else {
        const auto it = elements.find(elementId);
        if (it == elements.end())
            return false;
        result = ApplyElement(*it->second, name, value);
    }
    if (!result.changed)
        return false;
    if (elementId == 0 && name == u"DPI") {
        // The paper's size in pixels and the codes' sizes follow the resolution.
        RebuildCodesForResolution();
        LayoutAndRepaint();
    }
    PushUndo(3);
    // For DPI the repaint flag is false, because LayoutAndRepaint has already invalidated
    // everything.
    if (result.repaint)
        Invalidate();
    return true;
}

bool UIBaseCanvas::ApplyFontProperty(int elementId, const QString& name, const LogFontW* font) {
    // Fonts belong only to elements: the paper, a null name or a null font is refused.
    if (elementId == 0 || name.isNull() || !font)
        return false;
    LogFontW copy = *font;
    // The height is converted with MulDiv, which rounds. A negative height is used by its
    // magnitude: -10 gives 10*2540/72 = 352.8, so 353. A positive height is first scaled by 96/72:
    // 12 becomes 16, and then 16*2540/72 = 564.
    copy.lfHeight = copy.lfHeight < 0 ? MulDiv(-copy.lfHeight, 2540, 72)
                                      : MulDiv(MulDiv(copy.lfHeight, 96, 72), 2540, 72);
    const auto it = elements.find(elementId);
    if (it == elements.end() || name != u"字体")
        return false;
    DElement& e = *it->second;
    // Labels go through SetFont, which returns false when nothing changed. WordArt stores the
    // record directly, once SameFontRecord finds it differs. Other kinds take no font.
    if (e.GetKind() == ElementKind::SingleLineText || e.GetKind() == ElementKind::MultiLineText) {
        if (!static_cast<DLabel&>(e).SetFont(&copy))
            return false;
    } else if (e.GetKind() == ElementKind::WordArt) {
        auto& w = static_cast<DWordArt&>(e);
        if (SameFontRecord(w.font, copy))
            return false;
        w.font = copy;
    } else {
        return false;
    }
    PushUndo(3);
    Invalidate();
    return true;
}

void UIBaseCanvas::RebuildCodesForResolution() {
    // Here only linear barcodes and 2D codes are rebuilt for a new resolution; other kinds are
    // left alone.
    for (auto& [id, e] : elements) {
        (void)id;
        if (e->GetKind() == ElementKind::Barcode)
            static_cast<DBarcode&>(*e).RebuildPath();
        else if (e->GetKind() == ElementKind::Barcode2D)
            static_cast<DBarcode2D&>(*e).UpdateSize();
    }
}

// Each selected element is cloned, given a fresh id from the paper's counter and moved by (dx,
// dy). The copy takes over the original's selection number and the original is deselected, so the
// copies are what RebuildSelection finds selected. One undo step covers all the copies.
void UIBaseCanvas::DuplicateSelection(int dx, int dy) {
    for (auto& [number, e] : selectionMap) {
        auto copy = e->Clone();
        copy->SetId(paper.TakeNextElementId());
        copy->Offset(dx, dy);
        copy->selection = number;
        e->selection = 0;
        const int32_t id = copy->GetId();
        elements[id] = std::move(copy);
    }
    RebuildSelection();
    PushUndo(2);
}

} // namespace vantrix
