#pragma once

#include "model/DElement.h"

#include <QFont>

namespace vantrix {

// A text element. The font height (lfHeight) is the line height in hundredths of a
// millimetre, not a point size. Relayout measures the text and stores its box.
class DLabel : public DElement {
public:
    QString GetTypeName() const override;
    bool IsDataBound() const override { return !dataFieldName.isEmpty(); }
    Rect GetRect() const override;
    void SetRect(const Rect&) override {}
    // The whole box with inverse and area inverse (no auto size), else the measured text box.
    bool ContainsPoint(const QPoint& p, float pixelsPerUnit) const override;
    void Draw(QPainter&, bool, float) const override {}

    // Measures the text; with resize the box takes the measured size.
    virtual void Relayout(bool resize) = 0;
    virtual bool IsSingleLine() const = 0;
    // Returns whether the height changed.
    virtual bool SetHeight(int height) = 0;

    // A null text or the current text returns false; otherwise stores, measures (resizing
    // with auto size) and returns true.
    bool SetText(const QString& text);
    // Null or a byte-identical record returns false; otherwise stores, measures and returns
    // true.
    bool SetFont(const LogFontW* font);

    bool formatString = false; // "格式串"
    bool inverse = false;      // "反色"
    bool autoSize = false;     // "自适应大小"
    bool areaInverse = false;  // "区域反色"
    bool editableInPreview = false;
    bool keyword = false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t horizontalAlignment = 0; // 0 left, 1 centre, 2 right
    int32_t verticalAlignment = 0;   // 0 top, 1 centre, 2 bottom (multi-line only)
    ColorRef textColor = 0;
    int32_t backgroundColor = -1; // negative = none
    LogFontW font = DefaultFont();
    // Result of Relayout; not saved.
    int32_t measuredWidth = 0;
    int32_t measuredHeight = 0;
    int32_t measuredOffsetX = 0;
    int32_t measuredOffsetY = 0;
    QString dataFieldName;
    QString text;

    // 9 points (318 units) of "宋体", weight 400.
    static LogFontW DefaultFont();

protected:
    DLabel(DPaper* paper, ElementKind kind);
    // Copies keep the measured size and reset the measured offsets; the first keeps the id.
    DLabel(const DLabel& other);
    DLabel(const DLabel& other, int32_t newId);
    DLabel& operator=(const DLabel&) = default;

    void DrawText(QPainter& g, bool selected, float pixelsPerUnit, bool singleLine) const;
    // The text's box in model units within `area` (a zero size lays out at a point).
    QRectF MeasureBox(const QString& text, const QRectF& area, int hAlign, int vAlign,
                      bool wrap) const;
    QString MeasuredText() const;
};

// One line, no wrapping; the font's line height follows the box height.
class DLabelSingleline : public DLabel {
public:
    explicit DLabelSingleline(DPaper* paper);
    DLabelSingleline(const DLabelSingleline& other) = default;
    DLabelSingleline(const DLabelSingleline& other, int32_t newId);

    void SetRect(const Rect& r) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    void Relayout(bool resize) override;
    bool IsSingleLine() const override { return true; }
    bool SetHeight(int height) override;
    std::unique_ptr<DElement> Clone() const override;
};

// Wrapped text with horizontal and vertical alignment.
class DLabelMultiline : public DLabel {
public:
    explicit DLabelMultiline(DPaper* paper);
    DLabelMultiline(const DLabelMultiline& other) = default;
    DLabelMultiline(const DLabelMultiline& other, int32_t newId);

    void SetRect(const Rect& r) override;
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    void Relayout(bool resize) override;
    bool IsSingleLine() const override { return false; }
    bool SetHeight(int height) override;
    std::unique_ptr<DElement> Clone() const override;
};

// Font of a text element at a line height in world units: the face through the alias
// table, bold above weight 699, italic, underline, strike-out. Returns false for a line
// height that is not positive. Bold in a family without a bold style gives the regular style
// with wider advances, and `boldStroke` (when not null) the pen width in the font's pixels
// that emboldens its glyphs (see BoldStroke); else 0. The returned font has pixel size
// kReferencePixelSize and `unitsPerPixel` world units per pixel of that font. Qt keeps the glyph
// metrics of a font only while its glyphs fit in 255 pixels; above that every layout loads each
// glyph from the font file again. 128 pixels is 1/16 of a 2048-unit em, so such fonts' advances
// stay exact.
constexpr int kReferencePixelSize = 128;
bool MakeTextFont(const LogFontW& logFont, double lineHeight, QFont& font, double& unitsPerPixel,
                  double* boldStroke = nullptr);

} // namespace vantrix
