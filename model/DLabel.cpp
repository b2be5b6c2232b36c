#include "model/DLabel.h"

#include "barcode/FontResolver.h"
#include "model/TextLayout.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace vantrix {

namespace {

struct TextFace {
    QString family;
    bool boldFace = false; // the family drawn has a bold style of its own
};

TextFace FaceFor(const QString& face) {
    static std::mutex mutex;
    static QHash<QString, TextFace> cache;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.constFind(face);
    if (it != cache.constEnd())
        return *it;
    TextFace found{ResolveDrawnFace(face).family};
    found.boldFace = FamilyHasBoldFace(found.family);
    cache.insert(face, found);
    return found;
}

// Rounds half away from zero, saturating at the int32 range.
int32_t RoundToInt(double v) {
    return std::fabs(v) < 2147483647.0 ? RoundHalfAwayFromZero(v) : SaturateToInt32(v);
}

int32_t AtLeastOne(int32_t v) {
    return v <= 0 ? 1 : v;
}

} // namespace

bool MakeTextFont(const LogFontW& logFont, double lineHeight, QFont& font, double& unitsPerPixel,
                  double* boldStroke) {
    if (!(lineHeight > 0) || !std::isfinite(lineHeight))
        return false;
    const TextFace face = FaceFor(QString::fromStdU16String(logFont.faceName()));
    font = QFont(face.family);
    font.setPixelSize(kReferencePixelSize);
    const bool bold = logFont.lfWeight > 699;
    const double stroke = bold && !face.boldFace ? kReferencePixelSize * kSyntheticBoldPerEm : 0;
    font.setWeight(bold && stroke == 0 ? QFont::Bold : QFont::Normal);
    // The emboldened glyphs are wider: so are the advances that lines are broken by.
    if (stroke > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, stroke);
    if (boldStroke)
        *boldStroke = stroke;
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    // lfHeight is the distance from one line to the next.
    const double lineSpacing = QFontMetricsF(font).lineSpacing();
    if (!(lineSpacing > 0))
        return false;
    unitsPerPixel = lineHeight / lineSpacing;
    return true;
}

// ---- DLabel ----

LogFontW DLabel::DefaultFont() {
    LogFontW f;
    f.lfHeight = MulDiv(9, 2540, 72);
    f.lfWeight = FW_NORMAL;
    f.setFaceName(u"宋体");
    return f;
}

DLabel::DLabel(DPaper* paper, ElementKind kind) : DElement(kind, paper) {}

DLabel::DLabel(const DLabel& other) : DElement(other) {
    *this = other;
    measuredOffsetX = 0;
    measuredOffsetY = 0;
}

DLabel::DLabel(const DLabel& other, int32_t newId) : DLabel(other) {
    SetId(newId);
}

QString DLabel::GetTypeName() const {
    return QStringLiteral("文本");
}

Rect DLabel::GetRect() const {
    return BoxRect(x, y, width, height);
}

bool DLabel::ContainsPoint(const QPoint& p, float) const {
    Rect box;
    if (!autoSize && inverse && areaInverse) {
        box = GetRect();
    } else {
        const int64_t left = static_cast<int64_t>(x) + measuredOffsetX;
        const int64_t top = static_cast<int64_t>(y) + measuredOffsetY;
        box = Rect{SaturateToInt32(left), SaturateToInt32(top),
                   SaturateToInt32(left + measuredWidth), SaturateToInt32(top + measuredHeight)};
    }
    if (box.IsEmpty())
        return false;
    QPointF q(p);
    if (rotation != 0)
        q = RotationAbout(-static_cast<double>(rotation), QPointF(x, y)).map(q);
    return box.left <= q.x() && q.x() <= box.right && box.top <= q.y() && q.y() <= box.bottom;
}

bool DLabel::SetText(const QString& newText) {
    if (newText.isNull() || newText == text)
        return false;
    text = newText;
    Relayout(autoSize);
    return true;
}

bool DLabel::SetFont(const LogFontW* newFont) {
    if (!newFont)
        return false;
    uint8_t a[92], b[92];
    newFont->toBytes(a);
    font.toBytes(b);
    if (std::memcmp(a, b, sizeof a) == 0)
        return false;
    font = *newFont;
    Relayout(autoSize);
    return true;
}

QString DLabel::MeasuredText() const {
    return text.isEmpty() ? QStringLiteral("i") : text;
}

QRectF DLabel::MeasureBox(const QString& measured, const QRectF& area, int hAlign, int vAlign,
                          bool wrap) const {
    return TextBlock(font, font.lfHeight, measured, area, hAlign, vAlign, wrap).box();
}

void DLabel::DrawText(QPainter& g, bool selected, float s, bool singleLine) const {
    const int xp = ToPixels(x, s), yp = ToPixels(y, s);
    const QRectF box(xp, yp, ToPixels(width, s), ToPixels(height, s));
    // Laid out in model units, as Relayout measures, and mapped onto the pixel box: the lines
    // break the same way at every zoom.
    QTransform toPixels;
    toPixels.translate(xp, yp);
    toPixels.scale(s, s);
    const double lineHeight = font.lfHeight;

    QColor ink;
    int64_t background;
    if (inverse) {
        ink = ColorRefToQColor(static_cast<ColorRef>(backgroundColor) & 0xFFFFFF);
        background = textColor & 0xFFFFFF;
    } else {
        ink = ColorRefToQColor(textColor);
        background = backgroundColor;
    }
    const QColor fill = ColorRefToQColor(static_cast<ColorRef>(background));

    g.save();
    RotationScope rotate(g, rotation, QPointF(xp, yp));
    if (autoSize) {
        // Multi-line text measures within the box but draws at the point.
        const TextBlock drawn(font, lineHeight, text, QRectF(), 0, 0, !singleLine);
        if (background >= 0) {
            const QRectF filled = singleLine ? drawn.box()
                                             : TextBlock(font, lineHeight, text,
                                                         QRectF(0, 0, width, height), 0, 0, true)
                                                   .box();
            g.fillRect(toPixels.mapRect(filled), fill);
        }
        if (!text.isEmpty())
            drawn.draw(g, ink, toPixels);
    } else {
        const int vAlign = singleLine ? 0 : verticalAlignment;
        const TextBlock drawn(font, lineHeight, text, QRectF(0, 0, width, height),
                              horizontalAlignment, vAlign, !singleLine);
        if (background >= 0)
            g.fillRect(areaInverse ? box : toPixels.mapRect(drawn.box()), fill);
        if (!text.isEmpty())
            drawn.draw(g, ink, toPixels, &box);
    }
    if (selected)
        DrawSelectionFrame(g, box);
    g.restore();
}

// ---- DLabelSingleline ----

DLabelSingleline::DLabelSingleline(DPaper* paper) : DLabel(paper, ElementKind::SingleLineText) {}

DLabelSingleline::DLabelSingleline(const DLabelSingleline& other, int32_t newId)
    : DLabelSingleline(other) {
    SetId(newId);
}

void DLabelSingleline::Relayout(bool resize) {
    const QString measured = MeasuredText();
    if (autoSize) {
        const QRectF b = MeasureBox(measured, QRectF(0, 0, 0, 0), 0, 0, false);
        measuredOffsetX = 0;
        measuredOffsetY = 0;
        measuredWidth = AtLeastOne(RoundToInt(b.width()));
        measuredHeight = font.lfHeight;
        if (resize) {
            width = measuredWidth;
            height = font.lfHeight;
        }
        return;
    }
    const QRectF b =
        MeasureBox(measured, QRectF(0, 0, width, height), horizontalAlignment, 0, false);
    measuredOffsetX = SaturateToInt32(std::trunc(b.left()));
    measuredOffsetY = SaturateToInt32(std::trunc(b.top()));
    const int32_t m = RoundToInt(b.width());
    if (resize) {
        width = measuredWidth = AtLeastOne(m);
        height = font.lfHeight;
    } else {
        measuredWidth = AtLeastOne(std::min(width, m));
    }
    measuredHeight = font.lfHeight;
}

bool DLabelSingleline::SetHeight(int h) {
    h = std::max(h, 200);
    if (h == height)
        return false;
    height = font.lfHeight = h;
    Relayout(autoSize);
    return true;
}

void DLabelSingleline::SetRect(const Rect& r) {
    x = r.left;
    y = r.top;
    const int32_t newHeight = SaturateToInt32(static_cast<int64_t>(r.bottom) - r.top);
    if (autoSize) {
        if (newHeight != height) {
            height = font.lfHeight = newHeight;
            Relayout(false);
        }
        width = measuredWidth;
        return;
    }
    const int32_t oldWidth = width;
    width = SaturateToInt32(static_cast<int64_t>(r.right) - r.left);
    if (newHeight != height) {
        height = font.lfHeight = newHeight;
        Relayout(false);
    } else if (width != oldWidth && horizontalAlignment != 0) {
        Relayout(false);
    }
}

void DLabelSingleline::Draw(QPainter& g, bool selected, float s) const {
    DrawText(g, selected, s, true);
}

std::unique_ptr<DElement> DLabelSingleline::Clone() const {
    return std::make_unique<DLabelSingleline>(*this);
}

// ---- DLabelMultiline ----

DLabelMultiline::DLabelMultiline(DPaper* paper) : DLabel(paper, ElementKind::MultiLineText) {}

DLabelMultiline::DLabelMultiline(const DLabelMultiline& other, int32_t newId)
    : DLabelMultiline(other) {
    SetId(newId);
}

void DLabelMultiline::Relayout(bool resize) {
    const QString measured = MeasuredText();
    if (autoSize) {
        const QRectF b = MeasureBox(measured, QRectF(0, 0, 0, 0), 0, 0, true);
        measuredOffsetX = 0;
        measuredOffsetY = 0;
        measuredWidth = AtLeastOne(RoundToInt(b.width()));
        measuredHeight = AtLeastOne(RoundToInt(b.height()));
        if (resize) {
            width = measuredWidth;
            height = measuredHeight;
        }
        return;
    }
    const QRectF b = MeasureBox(measured, QRectF(0, 0, width, height), horizontalAlignment,
                                verticalAlignment, true);
    measuredOffsetX = SaturateToInt32(std::trunc(b.left()));
    measuredOffsetY = SaturateToInt32(std::trunc(b.top()));
    const int32_t mw = RoundToInt(b.width());
    const int32_t mh = RoundToInt(b.height());
    if (resize) {
        width = measuredWidth = AtLeastOne(mw);
        height = measuredHeight = AtLeastOne(mh);
    } else {
        measuredWidth = AtLeastOne(std::min(width, mw));
        measuredHeight = AtLeastOne(std::min(height, mh));
    }
}

bool DLabelMultiline::SetHeight(int h) {
    h = std::max(h, 200);
    if (h == height)
        return false;
    if (autoSize)
        return true;
    height = h;
    Relayout(false);
    return true;
}

void DLabelMultiline::SetRect(const Rect& r) {
    if (autoSize)
        return;
    x = r.left;
    y = r.top;
    const int32_t newWidth = SaturateToInt32(static_cast<int64_t>(r.right) - r.left);
    if (newWidth != width) {
        width = newWidth;
        Relayout(false);
    }
    height = SaturateToInt32(static_cast<int64_t>(r.bottom) - r.top);
}

void DLabelMultiline::Draw(QPainter& g, bool selected, float s) const {
    DrawText(g, selected, s, false);
}

std::unique_ptr<DElement> DLabelMultiline::Clone() const {
    return std::make_unique<DLabelMultiline>(*this);
}

} // namespace vantrix
