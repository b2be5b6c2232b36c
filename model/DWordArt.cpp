#include "model/DWordArt.h"

#include "model/DLabel.h"
#include "model/DShapes.h"
#include "model/ReadingOrder.h"
#include "model/TextLayout.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <functional>

namespace vantrix {

namespace {

constexpr double kPi = 3.14159;
constexpr int kMaxNewtonSteps = 64;
constexpr int kSimpsonIntervals = 256;

double Speed(double a, double b, double c, double t) {
    return std::sqrt(std::max(0.0, a * t * t + b * t + c));
}

// Composite Simpson rule for the arc length where the closed form has no finite value.
double NumericLength(double a, double b, double c, double t) {
    const int n = kSimpsonIntervals;
    const double h = t / n;
    double sum = Speed(a, b, c, 0) + Speed(a, b, c, t);
    for (int i = 1; i < n; ++i)
        sum += Speed(a, b, c, i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// The point set of `path` moved by f, keeping element types.
QPainterPath MapPoints(const QPainterPath& path, const std::function<QPointF(QPointF)>& f) {
    QPainterPath out = path;
    for (int i = 0; i < out.elementCount(); ++i) {
        const QPointF p = f(QPointF(out.elementAt(i).x, out.elementAt(i).y));
        out.setElementPositionAt(i, p.x(), p.y());
    }
    return out;
}

} // namespace

// ---- WordArtCurve ----

void WordArtCurve::Build(double x0_, double y0_, double x1_, double y1_, double x2_, double y2_,
                         int count_) {
    x0 = x0_;
    y0 = y0_;
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
    count = count_;
    if (count < 1) {
        points.clear();
        angles.clear();
        return;
    }
    auto whole = [](double v) { return std::isfinite(v) ? std::trunc(v) : 0.0; };
    ax = whole(x0 - 2 * x1 + x2);
    ay = whole(y0 - 2 * y1 + y2);
    bx = whole(2 * x1 - 2 * x0);
    by = whole(2 * y1 - 2 * y0);
    // In double: 32-bit products overflow for large pixel sizes.
    a = 4 * (ax * ax + ay * ay);
    b = 4 * (ax * bx + ay * by);
    c = bx * bx + by * by;
    length = LengthAt(1.0);
    const size_t n = static_cast<size_t>(count) + 1;
    points.assign(n, QPointF());
    angles.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / static_cast<double>(n);
        const double t = ParameterAtLength(f, f * length);
        const double u = 1 - t;
        points[i] = QPointF(u * u * x0 + 2 * u * t * x1 + t * t * x2,
                            u * u * y0 + 2 * u * t * y1 + t * t * y2);
        const double dx = u * (x1 - x0) + t * (x2 - x1);
        const double dy = u * (y1 - y0) + t * (y2 - y1);
        angles[i] = std::atan2(dx, dy) * 180 / kPi;
    }
}

double WordArtCurve::LengthAt(double t) const {
    if (a <= 0)
        return std::sqrt(std::max(0.0, c)) * t; // a = 0 makes b = 0: constant speed
    const double q = Speed(a, b, c, t);
    const double sc = std::sqrt(c);
    const double r = 2 * std::sqrt(a);
    const double s =
        ((std::log(r * sc + b) - std::log(2 * a * t + b + r * q)) * (b * b - 4 * a * c) +
         ((q - sc) * b + 2 * a * t * q) * r) /
        (8 * std::pow(a, 1.5));
    // Collinear control points can put a logarithm at 0.
    return std::isfinite(s) ? s : NumericLength(a, b, c, t);
}

double WordArtCurve::ParameterAtLength(double t0, double target) const {
    if (a <= 0) {
        const double speed = std::sqrt(std::max(0.0, c));
        return speed > 0 ? target / speed : t0;
    }
    double t = t0;
    for (int step = 0; step < kMaxNewtonSteps; ++step) {
        const double next = t - (LengthAt(t) - target) / Speed(a, b, c, t);
        if (!std::isfinite(next))
            break;
        const bool done = std::fabs(t - next) < 1e-6;
        t = next;
        if (done)
            return t;
    }
    // No convergence (a cusp or a huge curve): bisect the monotone length on [0, 1].
    double lo = 0, hi = 1;
    if (LengthAt(hi) <= target)
        return hi;
    for (int step = 0; step < 60; ++step) {
        const double mid = (lo + hi) / 2;
        if (LengthAt(mid) < target)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) / 2;
}

// ---- Word-art path ----

std::vector<WordArtPlace> WordArtPlaces(int style, int n, int arcAngle, double em, int x, int y,
                                        int w, int h) {
    std::vector<WordArtPlace> places;
    if (n < 1 || (style != 1 && style != 6 && style != 7))
        return places;
    places.resize(static_cast<size_t>(n));
    const double cx = x + w / 2.0, cy = y + h / 2.0;
    if (style == 1) {
        const double rx = (w - em) / 2, ry = (h - em) / 2;
        const double s = arcAngle * 2 * kPi / 360;
        for (int i = 0; i < n; ++i) {
            // The middle of the text upright at the top, the rest clockwise to either side.
            const double theta = (i - (n - 1) / 2.0) * s;
            places[static_cast<size_t>(i)] = {
                QPointF(cx + std::sin(theta) * rx, cy - std::cos(theta) * ry),
                theta * 360 / (2 * kPi)};
        }
        return places;
    }
    WordArtCurve curve;
    curve.Build(x, cy, cx, style == 6 ? y : static_cast<double>(y) + h, static_cast<double>(x) + w,
                cy, n);
    for (int i = 0; i < n; ++i) {
        const size_t sample = static_cast<size_t>(i) + 1;
        places[static_cast<size_t>(i)] = {curve.points[sample], 90 - curve.angles[sample]};
    }
    return places;
}

QPainterPath BuildWordArtPath(const QString& text, const LogFontW& logFont, double lineHeight,
                              int style, int arcAngle, int x, int y, int w, int h) {
    QPainterPath out;
    // Characters that overlap (close on a tight arc) fill as one, as in print.
    out.setFillRule(Qt::WindingFill);
    QFont font;
    double k = 0, bold = 0;
    if (text.isEmpty() || !MakeTextFont(logFont, lineHeight, font, k, &bold))
        return out;
    const QFontMetricsF metrics(font);
    const double e = font.pixelSize() * k; // em size in pixels
    const bool perCharacter = style == 1 || style == 6 || style == 7;
    if (perCharacter) {
        // A place a character with its marks, as the line reads.
        const QStringList shown = VisualOrder(text);
        const std::vector<WordArtPlace> places =
            WordArtPlaces(style, static_cast<int>(shown.size()), arcAngle, e, x, y, w, h);
        for (size_t i = 0; i < places.size(); ++i) {
            // The glyph centred at (0, 0) on its line box, turned, then moved to its place.
            const QString& ch = shown[static_cast<qsizetype>(i)];
            const QPainterPath glyph =
                TextOutline(font, ch,
                            QPointF(-metrics.horizontalAdvance(ch) / 2,
                                    -metrics.lineSpacing() / 2 + metrics.ascent()),
                            bold);
            QTransform place;
            place.translate(places[i].centre.x(), places[i].centre.y());
            place.rotate(places[i].angle);
            place.scale(k, k);
            out.addPath(place.map(glyph));
        }
        return out;
    }
    // Filled as Qt fills a text: an underline or a strike-out crossing a glyph adds to it. The
    // whole text on the one line, a line separator as a line feed.
    QPainterPath whole = QTransform::fromScale(k, k).map(
        TextOutline(font, AsOneLine(text), QPointF(0, metrics.ascent()), bold));
    const QRectF bounds = whole.boundingRect();
    const double bw = bounds.width(), bh = bounds.height();
    if (!(bw > 0) || !(bh > 0) || w <= 0 || h <= 0)
        return out;
    whole.translate(-bounds.x(), -bounds.y());
    const double W = w, H = h;
    switch (style) {
    case 2:
    case 3: {
        whole = QTransform::fromScale(W / bw, H / 2 / bh).map(whole);
        const bool down = style == 2;
        whole = MapPoints(whole, [&](QPointF p) {
            const double shift = p.x() / W * H / 2;
            return QPointF(p.x(), down ? p.y() + shift : p.y() + H / 2 - shift);
        });
        break;
    }
    case 4:
    case 5: {
        whole = QTransform::fromScale(W / bw, H / bh).map(whole);
        const bool nearToFar = style == 4;
        whole = MapPoints(whole, [&](QPointF p) {
            const double u = p.x() / W;
            const double bend = 2 * u * (1 - u);
            const double f = nearToFar ? 0.5 + bend : 1 - bend;
            return QPointF(p.x(), H / 2 + (p.y() - H / 2) * f);
        });
        break;
    }
    default:
        whole = QTransform::fromScale(W / bw, H / bh).map(whole);
        break;
    }
    whole.translate(x, y);
    return whole;
}

// ---- DWordArt ----

DWordArt::DWordArt(DPaper* paper) : DElement(ElementKind::WordArt, paper) {}

LogFontW DWordArt::DefaultFont() {
    return DLabel::DefaultFont();
}

QString DWordArt::GetTypeName() const {
    return QStringLiteral("艺术字");
}

QString DWordArt::GetStyleName(int style) {
    switch (style) {
    case 1:
        return QStringLiteral("圆形环绕");
    case 2:
        return QStringLiteral("向左倾斜");
    case 3:
        return QStringLiteral("向右倾斜");
    case 4:
        return QStringLiteral("由近及远");
    case 5:
        return QStringLiteral("由远及近");
    case 6:
        return QStringLiteral("向上弧形");
    case 7:
        return QStringLiteral("向下弧形");
    default:
        return QStringLiteral("自由拉伸");
    }
}

Rect DWordArt::GetRect() const {
    return BoxRect(x, y, width, height);
}

void DWordArt::SetRect(const Rect& r) {
    SetBoxFromRect(r, x, y, width, height);
}

void DWordArt::Draw(QPainter& g, bool selected, float s) const {
    if (text.isEmpty())
        return;
    const int xp = ToPixels(x, s), yp = ToPixels(y, s);
    const int wp = ToPixels(width, s), hp = ToPixels(height, s);
    RotationScope rotate(g, rotation, QPointF(xp, yp));
    const QPainterPath glyphs = BuildWordArtPath(text, font, static_cast<double>(font.lfHeight) * s,
                                                 warpStyle, arcAngle, xp, yp, wp, hp);
    const QColor color = ColorRefToQColor(fontColor);
    if (hollow) {
        QPen pen(color);
        pen.setWidthF(ToPixels(outlineWidth, s));
        g.strokePath(glyphs, pen);
    } else {
        g.fillPath(glyphs, color);
    }
    if (selected)
        DrawSelectionFrame(g, QRectF(xp, yp, wp, hp));
}

std::unique_ptr<DElement> DWordArt::Clone() const {
    return std::make_unique<DWordArt>(*this);
}

} // namespace vantrix
