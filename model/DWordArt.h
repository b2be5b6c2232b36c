#pragma once

#include "barcode/LogFont.h"
#include "model/DElement.h"

#include <QPainterPath>
#include <vector>

namespace vantrix {

// A quadratic Bezier sampled at equal arc lengths, with the tangent angle at each sample
// (degrees; a tangent pointing right is 90, pointing down 0).
class WordArtCurve {
public:
    // count + 1 samples at lengths i / (count + 1) of the whole; count < 1 empties both
    // lists.
    void Build(double x0, double y0, double x1, double y1, double x2, double y2, int count);
    // The Bezier parameter whose arc length from the start is `target`, by Newton
    // iteration from t0 (bounded).
    double ParameterAtLength(double t0, double target) const;
    // Closed-form arc length from 0 to t.
    double LengthAt(double t) const;

    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Whole-number coefficients, truncated toward zero.
    double ax = 0, ay = 0, bx = 0, by = 0;
    int count = 0;
    double length = 0;
    // The squared speed at t is a t^2 + b t + c.
    double a = 0, b = 0, c = 0;
    std::vector<QPointF> points;
    std::vector<double> angles;
};

// Where one character of the circle and arc styles goes: its centre in pixels and its turn
// in degrees, clockwise.
struct WordArtPlace {
    QPointF centre;
    double angle = 0;
};

// The places of n characters for style 1 (circle), 6 or 7 (arcs) in the pixel box; em is
// the font's em size in pixels. Empty for other styles.
std::vector<WordArtPlace> WordArtPlaces(int style, int n, int arcAngle, double em, int x, int y,
                                        int w, int h);

// The glyph outlines of a word art laid out in the pixel box (x, y, w, h), unrotated.
// lineHeight is the font record's lfHeight in pixels (the line distance). Empty for an empty
// text or a font that cannot be sized. Styles as DWordArt::warpStyle; arcAngle is the circle
// style's degrees per character. Shared by the design element and the print engine.
QPainterPath BuildWordArtPath(const QString& text, const LogFontW& font, double lineHeight,
                              int style, int arcAngle, int x, int y, int w, int h);

// A text drawn as glyph outlines bent by one of eight warp styles.
class DWordArt : public DElement {
public:
    explicit DWordArt(DPaper* paper);
    DWordArt(const DWordArt& other) = default;

    QString GetTypeName() const override;
    Rect GetRect() const override;
    void SetRect(const Rect& r) override;
    // Nothing at all for an empty text, not even the selection frame.
    void Draw(QPainter& g, bool selected, float pixelsPerUnit) const override;
    std::unique_ptr<DElement> Clone() const override;

    // "自由拉伸" for any value outside 1..7.
    static QString GetStyleName(int style);
    int GetStyle() const { return warpStyle; }
    // 9 points (318 units) of "宋体", weight 400.
    static LogFontW DefaultFont();

    bool hollow = false; // "空心": outlined glyphs
    int32_t width = 2000;
    int32_t height = 2000;
    int32_t warpStyle = 0; // 1 circle, 2/3 lean, 4/5 perspective, 6/7 arcs, else stretch
    ColorRef fontColor = 0;
    int32_t arcAngle = 20; // "单个文字圆弧角度", degrees per character (circle style)
    int32_t outlineWidth = 10;
    LogFontW font = DefaultFont(); // lfHeight: line height in 1/100 mm
    QString text;
};

} // namespace vantrix
