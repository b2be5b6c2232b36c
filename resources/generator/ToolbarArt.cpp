// Draws the toolbar pictures into resources/toolbar: <id>_0.png (normal) and <id>_1.png
// (disabled, drawn from the normal one), plus the tooltip picture png/451.png.
//   qvr_toolbar_art_generator <resources folder>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr int kSize = 24;
const QColor kInk(0x30, 0x30, 0x30);
const QColor kBlue(0x2B, 0x6C, 0xC4);
const QColor kDarkBlue(0x1C, 0x3F, 0x7A);
const QColor kRed(0xD0, 0x30, 0x30);
const QColor kGreen(0x2E, 0x9D, 0x46);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kYellow(0xF2, 0xC1, 0x3D);
const QColor kGrey(0x9A, 0x9A, 0x9A);

using Draw = std::function<void(QPainter&)>;

QPen Pen(const QColor& c, double w = 1.5) {
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void Page(QPainter& p, QRectF r = QRectF(5.5, 2.5, 13, 19)) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(path);
    p.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
    p.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

void Glyph(QPainter& p, const QString& text, const QRectF& r, const QColor& c, int px,
           bool bold = true, bool italic = false, bool underline = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(c);
    p.drawText(r, Qt::AlignCenter, text);
}

void Printer(QPainter& p) {
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(7.5, 2.5, 9, 7));
    p.setBrush(QColor(0xB8, 0xC4, 0xD4));
    p.drawRoundedRect(QRectF(2.5, 9.5, 19, 8), 2, 2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(6.5, 14.5, 11, 7));
    p.setPen(Pen(kGreen, 1.5));
    p.drawPoint(QPointF(18.5, 12));
}

void Magnifier(QPainter& p, const QString& sign) {
    p.setPen(Pen(kInk, 2));
    p.setBrush(QColor(0xE6, 0xF0, 0xFB));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(Pen(kInk, 3));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
    p.setPen(Pen(kBlue, 2));
    if (sign == QStringLiteral("+") || sign == QStringLiteral("-"))
        p.drawLine(QPointF(7, 10), QPointF(13, 10));
    if (sign == QStringLiteral("+"))
        p.drawLine(QPointF(10, 7), QPointF(10, 13));
    if (sign == QStringLiteral("1"))
        Glyph(p, QStringLiteral("1:1"), QRectF(3, 4, 14, 12), kBlue, 7);
}

void CurvedArrow(QPainter& p, bool left) {
    QTransform t;
    if (!left)
        t = QTransform(-1, 0, 0, 1, kSize, 0);
    p.setTransform(t, true);
    QPainterPath path;
    path.moveTo(7, 9);
    path.cubicTo(12, 4, 21, 6, 20, 13);
    path.cubicTo(19.5, 17, 16, 19, 12, 19);
    p.setPen(Pen(kBlue, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const QPointF head[3] = {{3, 10}, {10, 4}, {10, 13}};
    p.drawPolygon(head, 3);
}

// Three horizontal text lines aligned left, centre or right.
void TextLines(QPainter& p, int align) {
    p.setPen(Pen(kInk, 2));
    const double widths[4] = {16, 10, 16, 10};
    for (int i = 0; i < 4; ++i) {
        const double w = widths[i];
        const double x = align == 0 ? 4 : align == 1 ? 12 - w / 2 : 20 - w;
        const double y = 5 + i * 4.5;
        p.drawLine(QPointF(x, y), QPointF(x + w, y));
    }
}

// A box with a short text block placed at the top, middle or bottom.
void VerticalAlign(QPainter& p, int align) {
    p.setPen(Pen(kGrey, 1));
    p.setBrush(kPaper);
    p.drawRect(QRectF(3.5, 3.5, 17, 17));
    p.setPen(Pen(kInk, 2));
    const double y0 = align == 0 ? 7 : align == 1 ? 10 : 13;
    p.drawLine(QPointF(7, y0), QPointF(17, y0));
    p.drawLine(QPointF(7, y0 + 4), QPointF(14, y0 + 4));
}

// Two blocks aligned to an edge: side 0 top, 1 middle (horizontal line), 2 bottom,
// 3 left, 4 centre (vertical line), 5 right.
void AlignBlocks(QPainter& p, int side) {
    const bool vertical = side >= 3;
    const int s = side % 3;
    p.setPen(Pen(kInk, 1));
    QRectF a(0, 0, 6, 12), b(0, 0, 6, 7);
    if (vertical) {
        a = QRectF(0, 0, 14, 5);
        b = QRectF(0, 0, 9, 5);
        const double edge = s == 0 ? 4 : s == 1 ? 12 : 20;
        auto place = [&](QRectF r, double y) {
            const double x = s == 0 ? edge : s == 1 ? edge - r.width() / 2 : edge - r.width();
            r.moveTo(x, y);
            return r;
        };
        p.setBrush(kBlue);
        p.drawRect(place(a, 5.5));
        p.setBrush(QColor(0x8F, 0xB8, 0xE8));
        p.drawRect(place(b, 13.5));
        p.setPen(Pen(kRed, 1.5));
        p.drawLine(QPointF(edge, 2), QPointF(edge, 22));
        return;
    }
    const double edge = s == 0 ? 4 : s == 1 ? 12 : 20;
    auto place = [&](QRectF r, double x) {
        const double y = s == 0 ? edge : s == 1 ? edge - r.height() / 2 : edge - r.height();
        r.moveTo(x, y);
        return r;
    };
    p.setBrush(kBlue);
    p.drawRect(place(a, 5.5));
    p.setBrush(QColor(0x8F, 0xB8, 0xE8));
    p.drawRect(place(b, 13.5));
    p.setPen(Pen(kRed, 1.5));
    p.drawLine(QPointF(2, edge), QPointF(22, edge));
}

void RotateArrow(QPainter& p, bool clockwise, const QString& label) {
    QTransform t;
    if (!clockwise)
        t = QTransform(-1, 0, 0, 1, kSize, 0);
    p.save();
    p.setTransform(t, true);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(4, 4, 16, 16), 200);
    arc.arcTo(QRectF(4, 4, 16, 16), 200, -250);
    p.setPen(Pen(kBlue, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    const QPointF end = arc.currentPosition();
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    const QPointF head[3] = {end + QPointF(-4, -3), end + QPointF(3, -3), end + QPointF(-1, 3)};
    p.drawPolygon(head, 3);
    p.restore();
    Glyph(p, label, QRectF(5, 7, 14, 10), kInk, label.size() > 2 ? 6 : 8, false);
}

void Bucket(QPainter& p) {
    QPainterPath body;
    body.moveTo(5, 9);
    body.lineTo(12, 3);
    body.lineTo(19, 10);
    body.lineTo(12, 17);
    body.closeSubpath();
    p.setPen(Pen(kInk, 1));
    p.setBrush(kPaper);
    p.drawPath(body);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(19.5, 14.5), 2, 3);
}

struct Picture {
    int id;
    Draw draw;
};

std::vector<Picture> Pictures() {
    return {
        {313, [](QPainter& p) { Page(p); }},
        {314,
         [](QPainter& p) {
             p.setPen(Pen(QColor(0x9A, 0x72, 0x14), 1));
             p.setBrush(kYellow);
             p.drawRect(QRectF(2.5, 6.5, 18, 13));
             p.setBrush(QColor(0xF8, 0xD8, 0x72));
             const QPointF lid[4] = {{5.5, 10.5}, {22.5, 10.5}, {19.5, 19.5}, {2.5, 19.5}};
             p.drawPolygon(lid, 4);
         }},
        {320,
         [](QPainter& p) {
             p.setPen(Pen(kDarkBlue, 1));
             p.setBrush(kBlue);
             p.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2, 2);
             p.setBrush(kPaper);
             p.drawRect(QRectF(7.5, 3.5, 9, 6));
             p.setBrush(QColor(0xDD, 0xE6, 0xF2));
             p.drawRect(QRectF(6.5, 13.5, 11, 7));
         }},
        {316, Printer},
        {315,
         [](QPainter& p) {
             Printer(p);
             Glyph(p, QStringLiteral("样"), QRectF(6, 14, 12, 8), kRed, 7);
         }},
        {329,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2.5, 4.5, 17, 15));
             for (int y : {9, 14})
                 p.drawLine(QPointF(2.5, y + 0.5), QPointF(19.5, y + 0.5));
             p.drawLine(QPointF(8.5, 4.5), QPointF(8.5, 19.5));
             p.setPen(Pen(kRed, 2.5));
             p.drawLine(QPointF(13, 19), QPointF(21, 9));
         }},
        {319,
         [](QPainter& p) {
             p.setPen(Pen(QColor(0x8A, 0x6A, 0x1A), 1));
             p.setBrush(kYellow);
             p.drawRect(QRectF(2.5, 8.5, 19, 7));
             for (int x = 5; x <= 19; x += 2)
                 p.drawLine(QPointF(x + 0.5, 8.5), QPointF(x + 0.5, x % 4 == 1 ? 13 : 11));
         }},
        {326,
         [](QPainter& p) {
             p.setPen(Pen(kGrey, 1));
             for (int i = 0; i <= 4; ++i) {
                 p.drawLine(QPointF(3.5 + i * 4.25, 3.5), QPointF(3.5 + i * 4.25, 20.5));
                 p.drawLine(QPointF(3.5, 3.5 + i * 4.25), QPointF(20.5, 3.5 + i * 4.25));
             }
             p.setPen(Pen(kBlue, 1.5));
             p.setBrush(Qt::NoBrush);
             p.drawRect(QRectF(3.5, 3.5, 17, 17));
         }},
        {480,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.drawLine(QPointF(8, 3), QPointF(15, 15));
             p.drawLine(QPointF(16, 3), QPointF(9, 15));
             p.setPen(Pen(kRed, 1.8));
             p.setBrush(Qt::NoBrush);
             p.drawEllipse(QPointF(7.5, 18), 3.2, 3.2);
             p.drawEllipse(QPointF(16.5, 18), 3.2, 3.2);
         }},
        {481,
         [](QPainter& p) {
             Page(p, QRectF(3.5, 2.5, 11, 15));
             Page(p, QRectF(9.5, 7.5, 11, 15));
         }},
        {482,
         [](QPainter& p) {
             p.setPen(Pen(QColor(0x7A, 0x55, 0x20), 1));
             p.setBrush(QColor(0xC8, 0x94, 0x4C));
             p.drawRoundedRect(QRectF(3.5, 4.5, 14, 17), 1.5, 1.5);
             p.setBrush(kGrey);
             p.drawRect(QRectF(7.5, 2.5, 6, 4));
             Page(p, QRectF(10.5, 9.5, 10, 12));
         }},
        {322, [](QPainter& p) { CurvedArrow(p, true); }},
        {317, [](QPainter& p) { CurvedArrow(p, false); }},
        {324, [](QPainter& p) { Magnifier(p, QStringLiteral("+")); }},
        {325, [](QPainter& p) { Magnifier(p, QStringLiteral("-")); }},
        {323, [](QPainter& p) { Magnifier(p, QStringLiteral("1")); }},
        {311,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kYellow);
             p.drawRect(QRectF(4.5, 3.5, 15, 6));
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(12, 9.5), QPointF(12, 13));
             p.setPen(Pen(kInk, 1));
             p.setBrush(QColor(0x8A, 0x5A, 0x2A));
             p.drawRect(QRectF(10.5, 13.5, 3, 8));
         }},
        {321,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kGrey);
             QPainterPath gear;
             for (int i = 0; i < 16; ++i) {
                 const double a = i * M_PI / 8;
                 const double r = i % 2 ? 7 : 9.5;
                 const QPointF pt(12 + r * std::cos(a), 12 + r * std::sin(a));
                 if (i == 0)
                     gear.moveTo(pt);
                 else
                     gear.lineTo(pt);
             }
             gear.closeSubpath();
             p.drawPath(gear);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(12, 12), 3, 3);
         }},
        {332,
         [](QPainter& p) {
             QPainterPath cloud;
             cloud.addEllipse(QPointF(8, 13), 5, 4.5);
             cloud.addEllipse(QPointF(14, 10), 6, 6);
             cloud.addEllipse(QPointF(18, 14), 4, 3.5);
             cloud.addRect(QRectF(8, 13, 10, 4.5));
             p.setPen(Qt::NoPen);
             p.setBrush(QColor(0x8F, 0xB8, 0xE8));
             p.drawPath(cloud.simplified());
             p.setPen(Pen(kDarkBlue, 2));
             p.drawLine(QPointF(13, 21), QPointF(13, 12));
             p.drawLine(QPointF(9.5, 15.5), QPointF(13, 12));
             p.drawLine(QPointF(16.5, 15.5), QPointF(13, 12));
         }},
        {312,
         [](QPainter& p) {
             p.setPen(Pen(kDarkBlue, 1));
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
             Glyph(p, QStringLiteral("i"), QRectF(4, 3, 16, 18), kPaper, 14);
         }},
        {453, [](QPainter& p) { Glyph(p, QStringLiteral("B"), QRectF(0, 0, 24, 24), kInk, 17); }},
        {454,
         [](QPainter& p) {
             Glyph(p, QStringLiteral("I"), QRectF(0, 0, 24, 24), kInk, 17, true, true);
         }},
        {455,
         [](QPainter& p) {
             Glyph(p, QStringLiteral("U"), QRectF(0, -2, 24, 24), kInk, 16);
             p.setPen(Pen(kInk, 1.5));
             p.drawLine(QPointF(6, 21), QPointF(18, 21));
         }},
        {456,
         [](QPainter& p) {
             p.fillRect(QRectF(3, 3, 18, 18), kInk);
             Glyph(p, QStringLiteral("A"), QRectF(3, 3, 18, 18), kPaper, 15);
         }},
        {457, [](QPainter& p) { Glyph(p, QStringLiteral("A"), QRectF(0, 0, 24, 24), kInk, 19); }},
        {458,
         [](QPainter& p) {
             p.setPen(Pen(kGrey, 1));
             p.setBrush(QColor(0xFF, 0xF0, 0x80));
             p.drawRect(QRectF(3.5, 3.5, 17, 17));
             Glyph(p, QStringLiteral("A"), QRectF(3, 3, 18, 18), kInk, 14);
         }},
        {460, [](QPainter& p) { TextLines(p, 0); }},
        {461, [](QPainter& p) { TextLines(p, 1); }},
        {462, [](QPainter& p) { TextLines(p, 2); }},
        {463, [](QPainter& p) { VerticalAlign(p, 0); }},
        {464, [](QPainter& p) { VerticalAlign(p, 1); }},
        {465, [](QPainter& p) { VerticalAlign(p, 2); }},
        {468,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(4, 20), QPointF(17, 5));
             p.setPen(Pen(kRed, 1));
             p.setBrush(kYellow);
             const QPointF pen[4] = {{15, 4}, {19, 8}, {9, 19}, {5, 15}};
             p.drawPolygon(pen, 4);
         }},
        {469, Bucket},
        {442,
         [](QPainter& p) {
             const QPointF arrow[7] = {{7, 3},     {7, 19},    {11, 15}, {14, 21},
                                       {16.5, 20}, {13.5, 14}, {19, 14}};
             p.setPen(Pen(kInk, 1));
             p.setBrush(kPaper);
             p.drawPolygon(arrow, 7);
         }},
        {446,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 2));
             p.drawLine(QPointF(4, 20), QPointF(20, 4));
         }},
        {448,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(0xDD, 0xE9, 0xF8));
             p.drawRect(QRectF(3.5, 6.5, 17, 12));
         }},
        {444,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(0xDD, 0xE9, 0xF8));
             p.drawEllipse(QRectF(3, 6, 18, 12));
         }},
        {443,
         [](QPainter& p) {
             const QPointF d[4] = {{12, 3}, {21, 12}, {12, 21}, {3, 12}};
             p.setPen(Pen(kInk, 1.5));
             p.setBrush(QColor(0xDD, 0xE9, 0xF8));
             p.drawPolygon(d, 4);
         }},
        {449,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(3.5, 4.5, 17, 15));
             p.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
             p.drawLine(QPointF(3.5, 14.5), QPointF(20.5, 14.5));
             p.drawLine(QPointF(9.5, 4.5), QPointF(9.5, 19.5));
             p.drawLine(QPointF(15.5, 4.5), QPointF(15.5, 19.5));
         }},
        {450, [](QPainter& p) { Glyph(p, QStringLiteral("T"), QRectF(0, 0, 24, 24), kInk, 18); }},
        {499,
         [](QPainter& p) {
             QPainterPath art;
             QFont f(QStringLiteral("DejaVu Serif"));
             f.setPixelSize(18);
             f.setBold(true);
             art.addText(QPointF(5, 19), f, QStringLiteral("A"));
             p.setTransform(QTransform().shear(-0.25, 0).translate(3, 0), true);
             p.setPen(Pen(kDarkBlue, 1));
             p.setBrush(QColor(0x5B, 0x9B, 0xE6));
             p.drawPath(art);
         }},
        {445,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(QColor(0xCF, 0xE6, 0xFA));
             p.drawRect(QRectF(2.5, 4.5, 19, 15));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             const QPointF hill[3] = {{3, 19}, {10, 10}, {17, 19}};
             p.drawPolygon(hill, 3);
             p.setBrush(kYellow);
             p.drawEllipse(QPointF(17, 9), 2.2, 2.2);
         }},
        {441,
         [](QPainter& p) {
             const int bars[] = {1, 0, 2, 0, 1, 1, 0, 3, 0, 1, 0, 2, 1, 0, 1, 2};
             double x = 3;
             for (int w : bars) {
                 if (w > 0)
                     p.fillRect(QRectF(x, 4, w, 16), kInk);
                 x += w > 0 ? w : 1;
             }
         }},
        {447,
         [](QPainter& p) {
             auto finder = [&p](double x, double y) {
                 p.fillRect(QRectF(x, y, 7, 7), kInk);
                 p.fillRect(QRectF(x + 1, y + 1, 5, 5), kPaper);
                 p.fillRect(QRectF(x + 2, y + 2, 3, 3), kInk);
             };
             finder(3, 3);
             finder(14, 3);
             finder(3, 14);
             const int cells[][2] = {{14, 14}, {17, 16}, {19, 14}, {15, 19}, {19, 19},
                                     {11, 5},  {11, 11}, {5, 11},  {16, 11}};
             for (const auto& c : cells)
                 p.fillRect(QRectF(c[0], c[1], 2, 2), kInk);
         }},
        {437, [](QPainter& p) { AlignBlocks(p, 0); }},
        {435, [](QPainter& p) { AlignBlocks(p, 1); }},
        {432, [](QPainter& p) { AlignBlocks(p, 2); }},
        {434, [](QPainter& p) { AlignBlocks(p, 3); }},
        {433, [](QPainter& p) { AlignBlocks(p, 4); }},
        {436, [](QPainter& p) { AlignBlocks(p, 5); }},
        {491,
         [](QPainter& p) {
             p.setPen(Pen(kGrey, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(2.5, 4.5, 19, 15));
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(8.5, 9.5, 7, 5));
             p.setPen(Pen(kRed, 1.2));
             p.drawLine(QPointF(4, 12), QPointF(7, 12));
             p.drawLine(QPointF(17, 12), QPointF(20, 12));
         }},
        {492,
         [](QPainter& p) {
             p.setPen(Pen(kGrey, 1));
             p.setBrush(kPaper);
             p.drawRect(QRectF(4.5, 2.5, 15, 19));
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(9.5, 8.5, 5, 7));
             p.setPen(Pen(kRed, 1.2));
             p.drawLine(QPointF(12, 4), QPointF(12, 7));
             p.drawLine(QPointF(12, 17), QPointF(12, 20));
         }},
        {487,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(4.5, 4.5, 15, 5));
             p.drawRect(QRectF(4.5, 14.5, 15, 5));
             p.setPen(Pen(kRed, 1.2));
             p.drawLine(QPointF(4.5, 12), QPointF(19.5, 12));
         }},
        {488,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             p.drawRect(QRectF(4.5, 4.5, 5, 15));
             p.drawRect(QRectF(14.5, 4.5, 5, 15));
             p.setPen(Pen(kRed, 1.2));
             p.drawLine(QPointF(12, 4.5), QPointF(12, 19.5));
         }},
        {489,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             for (double x : {2.5, 9.5, 16.5})
                 p.drawRect(QRectF(x, 7.5, 5, 9));
             p.setPen(Pen(kRed, 1));
             p.drawLine(QPointF(7.5, 19.5), QPointF(9.5, 19.5));
             p.drawLine(QPointF(14.5, 19.5), QPointF(16.5, 19.5));
         }},
        {490,
         [](QPainter& p) {
             p.setPen(Pen(kInk, 1));
             p.setBrush(kBlue);
             for (double y : {2.5, 9.5, 16.5})
                 p.drawRect(QRectF(7.5, y, 9, 5));
             p.setPen(Pen(kRed, 1));
             p.drawLine(QPointF(19.5, 7.5), QPointF(19.5, 9.5));
             p.drawLine(QPointF(19.5, 14.5), QPointF(19.5, 16.5));
         }},
        {478, [](QPainter& p) { RotateArrow(p, false, QStringLiteral("1°")); }},
        {476, [](QPainter& p) { RotateArrow(p, true, QStringLiteral("1°")); }},
        {479, [](QPainter& p) { RotateArrow(p, false, QStringLiteral("90°")); }},
        {477, [](QPainter& p) { RotateArrow(p, true, QStringLiteral("90°")); }},
    };
}

// The disabled frame: grey, lighter and half transparent.
QImage Disabled(const QImage& normal) {
    QImage out = normal.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb c = line[x];
            const int g = 128 + qGray(c) / 2;
            line[x] = qRgba(g, g, g, qAlpha(c) / 2);
        }
    }
    return out;
}

bool Save(const QImage& image, const QString& path) {
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// The tooltip picture: a 32 x 32 label tag.
QImage TooltipPicture() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tag;
    tag.moveTo(3, 8);
    tag.lineTo(21, 8);
    tag.lineTo(29, 16);
    tag.lineTo(21, 24);
    tag.lineTo(3, 24);
    tag.closeSubpath();
    p.setPen(QPen(kDarkBlue, 1.5));
    p.setBrush(kBlue);
    p.drawPath(tag);
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(22, 16), 2, 2);
    for (int x = 6; x < 17; x += 2)
        p.fillRect(QRectF(x, 12, x % 4 ? 1 : 1.5, 8), kPaper);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(root + "/toolbar");
    bool ok = true;
    for (const Picture& picture : Pictures()) {
        QImage image(kSize, kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            picture.draw(p);
        }
        const QString base = QStringLiteral("%1/toolbar/%2").arg(root).arg(picture.id);
        ok = Save(image, base + "_0.png") && ok;
        ok = Save(Disabled(image), base + "_1.png") && ok;
    }
    ok = Save(TooltipPicture(), root + "/png/451.png") && ok;
    return ok ? 0 : 1;
}
