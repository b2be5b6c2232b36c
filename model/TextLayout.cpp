#include "model/TextLayout.h"

#include "model/DLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTransform>
#include <algorithm>
#include <vector>

namespace vantrix {

namespace {

// Lines never wrap wider than this many reference pixels (keeps Qt's fixed-point in range).
constexpr double kMaxLineWidth = 1.0e7;

} // namespace

TextBlock::TextBlock(const LogFontW& logFont, double lineHeight, const QString& text,
                     const QRectF& area, int hAlign, int vAlign, bool wrap)
    : area_(area) {
    QFont font;
    valid_ = MakeTextFont(logFont, lineHeight, font, k_, &bold_);
    if (!valid_)
        return;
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
    std::vector<QTextLine> lines;
    layout_.beginLayout();
    for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
        line.setLineWidth(wrapping ? std::min(wrapWidth, kMaxLineWidth) : kMaxLineWidth);
        line.setLeadingIncluded(true);
        lines.push_back(line);
    }
    layout_.endLayout();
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
    layout_.draw(&g, QPointF(0, 0));
    g.setRenderHint(QPainter::Antialiasing, antialias);
    const QList<QGlyphRun> runs = glyphRuns();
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
    if (bold_ > 0) {
        for (const QGlyphRun& run : runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            QPainterPath outline;
            for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                outline.addPath(font.pathForGlyph(glyphs[i]).translated(positions[i]));
            g.fillPath(BoldStroke(outline, bold_), color);
        }
    }
    g.restore();
}

bool IsFrameFont(const QRawFont& font) {
    return font.fontTable("head").isEmpty();
}

QByteArray FaceKey(const QRawFont& font) {
    QByteArray key = font.fontTable("name");
    key += '\0';
    key += font.styleName().toUtf8();
    key += '\0';
    for (double v : {font.pixelSize(), font.ascent(), font.descent(),
                     static_cast<double>(font.weight()), static_cast<double>(font.style())})
        key.append(reinterpret_cast<const char*>(&v), sizeof v);
    return key;
}

QPainterPath BoldStroke(const QPainterPath& outline, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(outline).translated(width / 2, 0);
}

QPainterPath Emboldened(const QPainterPath& outline, double width) {
    if (!(width > 0) || outline.isEmpty())
        return outline;
    return outline.united(BoldStroke(outline, width));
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

QTransform TextBlock::pixelsToUnits() const {
    QTransform m;
    m.translate(area_.x(), area_.y());
    m.scale(k_, k_);
    return m;
}

} // namespace vantrix
