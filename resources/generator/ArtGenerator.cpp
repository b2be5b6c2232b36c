// Draws the program's bitmap art into resources/bmp and resources/png:
//   qvr_art_generator <resources folder>
// Run it again after changing a drawing and commit the PNG files it writes.
#include "model/DPaper.h"
#include "model/DWordArt.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <functional>

namespace {

using vantrix::DPaper;
using vantrix::DWordArt;

// Set once in main from the command line before any drawing; save builds every output path from
// it.
QString g_root;

// Writes <root>/<folder>/<id>.png. For example, root "res", folder "bmp" and id 12500 give
// "res/bmp/12500.png", so the files in the bmp folder are PNG too. A failure is reported on stderr
// and returns false, and main still goes on to the other items.
bool save(const QImage& image, const char* folder, int id) {
    const QString path = QStringLiteral("%1/%2/%3.png").arg(g_root, folder).arg(id);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Format_RGB32 has no alpha channel, so every picture is opaque, and pictures that need
// transparency use a key colour instead. The fill is needed because a new QImage holds
// uninitialised pixels.
QImage canvas(int w, int h, QColor fill) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Face and edge colours shared by the scroll-bar arrows, tracks and list arrows, so that their
// parts match when placed side by side.
const QColor kBarFace(0xF0, 0xF0, 0xF0);
const QColor kBarEdge(0xD6, 0xD6, 0xD6);

enum class ArrowLook { Normal, Pressed, Disabled };

// A scroll-bar arrow button: flat face, triangle pointing along (dx, dy).
QImage arrowButton(int w, int h, int dx, int dy, ArrowLook look) {
    // The pressed look darkens the whole face; the normal and disabled looks differ only in the
    // colour of the triangle.
    QImage image = canvas(w, h, look == ArrowLook::Pressed ? QColor(0xCC, 0xCC, 0xCC) : kBarFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor glyph = look == ArrowLook::Disabled  ? QColor(0xBF, 0xBF, 0xBF)
                         : look == ArrowLook::Pressed ? QColor(0x20, 0x20, 0x20)
                                                      : QColor(0x60, 0x60, 0x60);
    // The tip lies 2.5 pixels from the centre in the arrow's direction, and the base lies 2 pixels
    // behind the centre with a half-width of a. For w=16, h=15, dx=-1: the centre is (8, 7.5), the
    // tip (5.5, 7.5) and the base corners (10, 4) and (10, 11).
    const QPointF c(w / 2.0, h / 2.0);
    const double a = 3.5; // half the triangle's base
    QPolygonF tri;
    // Only one direction is used. A non-zero dx wins, and dy is read only when dx is 0.
    if (dx != 0)
        tri << QPointF(c.x() + dx * 2.5, c.y()) << QPointF(c.x() - dx * 2.0, c.y() - a)
            << QPointF(c.x() - dx * 2.0, c.y() + a);
    else
        tri << QPointF(c.x(), c.y() + dy * 2.5) << QPointF(c.x() - a, c.y() - dy * 2.0)
            << QPointF(c.x() + a, c.y() - dy * 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(glyph);
    p.drawPolygon(tri);
    return image;
}

// A single one-pixel edge line runs along the top for a horizontal track or down the left for a
// vertical one; the end is w-1 or h-1 because both end points are drawn.
QImage track(int w, int h, bool horizontal) {
    QImage image = canvas(w, h, kBarFace);
    QPainter p(&image);
    p.setPen(kBarEdge);
    if (horizontal)
        p.drawLine(0, 0, w - 1, 0);
    else
        p.drawLine(0, 0, 0, h - 1);
    return image;
}

// The thumb is drawn nine-grid with the centre (4, 4, 8, 8): rounded ends stay within 4 pixels.
QImage thumb() {
    // The half-pixel offsets put the one-pixel antialiased outline on pixel centres, so the border
    // stays sharp instead of spreading over two pixels.
    QImage image = canvas(16, 15, kBarFace);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x9A, 0x9A, 0x9A), 1));
    p.setBrush(QColor(0xC4, 0xC4, 0xC4));
    p.drawRoundedRect(QRectF(1.5, 2.5, 13, 10), 3.5, 3.5);
    return image;
}

QImage zoomTrack() {
    // Row 0 shows the background, rows 1 and 2 form the grey groove, and row 3 is a white
    // highlight under it.
    QImage image = canvas(138, 4, QColor(0xED, 0xED, 0xED));
    QPainter p(&image);
    p.fillRect(0, 1, 138, 2, QColor(0xA8, 0xA8, 0xA8));
    p.fillRect(0, 3, 138, 1, QColor(0xFF, 0xFF, 0xFF));
    return image;
}

QImage zoomKnob() {
    // The outline is a pentagon whose square top narrows to a tip at (3.5, 11.5). Half-pixel
    // points keep the one-pixel pen crisp.
    QImage image = canvas(7, 12, QColor(0xED, 0xED, 0xED));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath knob;
    knob.moveTo(0.5, 0.5);
    knob.lineTo(6.5, 0.5);
    knob.lineTo(6.5, 8.5);
    knob.lineTo(3.5, 11.5);
    knob.lineTo(0.5, 8.5);
    knob.closeSubpath();
    p.setPen(QPen(QColor(0x2F, 0x5F, 0x9A), 1));
    p.setBrush(QColor(0x6A, 0x9C, 0xD8));
    p.drawPath(knob);
    return image;
}

// Seamless 256 x 256 tiles: every pattern repeats with a period that divides 256.
QImage boxTile() { // "箱纹": corrugated board
    // The stripes repeat every 8 pixels and the cross lines every 64 pixels, giving 32 and 4
    // repeats across 256, so the opposite edges of the tile meet without a seam.
    QImage image = canvas(256, 256, QColor(0xF3, 0xE6, 0xCF));
    QPainter p(&image);
    for (int x = 0; x < 256; x += 8) {
        p.fillRect(x, 0, 3, 256, QColor(0xEA, 0xD9, 0xBC));
        p.fillRect(x + 3, 0, 1, 256, QColor(0xE2, 0xCF, 0xAF));
    }
    for (int y = 0; y < 256; y += 64)
        p.fillRect(0, y, 256, 1, QColor(0xE6, 0xD4, 0xB6));
    return image;
}

// Cells of 4 by 4 alternate in a checkerboard by the parity of (x/4 + y/4), which gives a period
// of 8. Each cell also gets a darker one-pixel line, on its right edge for "over" cells and on its
// left edge for the others.
QImage clothTile() { // "布纹": plain weave
    QImage image = canvas(256, 256, QColor(0xF2, 0xF4, 0xF8));
    QPainter p(&image);
    const QColor warp(0xDE, 0xE4, 0xEE), weft(0xE8, 0xEC, 0xF3);
    for (int y = 0; y < 256; y += 4)
        for (int x = 0; x < 256; x += 4) {
            const bool over = ((x / 4) + (y / 4)) % 2 == 0;
            p.fillRect(x, y, 4, 4, over ? warp : weft);
            p.fillRect(x + (over ? 3 : 0), y, 1, 4, QColor(0xD2, 0xDA, 0xE6));
        }
    return image;
}

// Eight courses of 32 pixels fill the 256 height. Each brick is 60 by 28 inside a 64 by 32 cell,
// which leaves 2 pixels of mortar on each side. Odd courses shift by 32: in row 1, the brick drawn
// at x=-30 covers columns 0 to 29 and its wrapped copy at 226 covers columns 226 to 255, which
// together form one brick across the seam.
QImage wallTile() { // "墙纹": brick courses
    QImage image = canvas(256, 256, QColor(0xE9, 0xE4, 0xDE));
    QPainter p(&image);
    const QColor brick(0xF6, 0xEE, 0xE6);
    for (int row = 0; row < 8; ++row) {
        const int y = row * 32;
        const int shift = row % 2 ? 32 : 0;
        for (int x = -64; x < 256; x += 64) {
            p.fillRect(x + shift + 2, y + 2, 60, 28, brick);
            p.fillRect(x + shift + 2 + 256, y + 2, 60, 28, brick); // wraps into the next tile
        }
    }
    return image;
}

// An unscoped enum, so main can pass the looks by bare name.
enum UpDownLook { AtMax, AtMin, Plain, IncPressed, DecPressed, Disabled };

// The up-down field: value area 0..31, increment box 32..55, decrement box 55..78.
QImage upDown(UpDownLook look) {
    // The plus sign is centred at x 43.5 inside the increment box (32 to 55) and the minus sign at
    // 66.5 inside the decrement box (55 to 78). The divider between the boxes is shorter than the
    // frame, running from 4.5 to 25.5. AtMax greys only the plus, AtMin only the minus, and
    // Disabled greys both signs and the value area.
    QImage image = canvas(78, 30, QColor(0xFF, 0xFF, 0xFF));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frame(0xB4, 0xB4, 0xB4);
    const QColor face = look == Disabled ? QColor(0xF4, 0xF4, 0xF4) : QColor(0xEE, 0xF2, 0xF7);
    p.fillRect(0, 0, 31, 30, look == Disabled ? QColor(0xF4, 0xF4, 0xF4) : Qt::white);
    p.fillRect(32, 0, 23, 30, look == IncPressed ? QColor(0xC8, 0xD6, 0xE8) : face);
    p.fillRect(55, 0, 23, 30, look == DecPressed ? QColor(0xC8, 0xD6, 0xE8) : face);
    p.setPen(QPen(frame, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 77, 29));
    p.drawLine(QPointF(31.5, 0.5), QPointF(31.5, 29.5));
    p.drawLine(QPointF(55.5, 4.5), QPointF(55.5, 25.5));
    const QColor on(0x3A, 0x3A, 0x3A), off(0xC0, 0xC0, 0xC0);
    const bool incOff = look == AtMax || look == Disabled;
    const bool decOff = look == AtMin || look == Disabled;
    p.setPen(QPen(incOff ? off : on, 2));
    p.drawLine(QPointF(38.5, 15), QPointF(48.5, 15));
    p.drawLine(QPointF(43.5, 10), QPointF(43.5, 20));
    p.setPen(QPen(decOff ? off : on, 2));
    p.drawLine(QPointF(61.5, 15), QPointF(71.5, 15));
    return image;
}

QImage upDownFocus() {
    // Its 31 by 30 size matches the value area of upDown. Two nested rectangles give a two-pixel
    // blue ring, and with a one-pixel pen drawRect(0, 0, 30, 29) lands on the image's outermost
    // pixels.
    QImage image = canvas(31, 30, Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0x3C, 0x7F, 0xB1), 1));
    p.drawRect(0, 0, 30, 29);
    p.drawRect(1, 1, 28, 27);
    return image;
}

// Header band of the text dialogs: white fading to pale blue with a text mark on the right.
QImage band() {
    // The gradient starts at x=200, so the left 200 pixels stay pure white. Row 59 is a grey line
    // under the band. The mark is a rounded 40-pixel square at x 440 holding a white T, and three
    // bars at x 400 shrink from 30 to 22 to 14 pixels wide.
    QImage image = canvas(495, 60, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fade(200, 0, 495, 0);
    fade.setColorAt(0, Qt::white);
    fade.setColorAt(1, QColor(0xDC, 0xE9, 0xF7));
    p.fillRect(0, 0, 495, 59, fade);
    p.fillRect(0, 59, 495, 1, QColor(0xA0, 0xA0, 0xA0));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x7F, 0xB1));
    p.drawRoundedRect(QRectF(440, 10, 40, 40), 6, 6);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(448, 17, 24, 5));   // the bar of a "T"
    p.drawRect(QRectF(457.5, 17, 5, 26)); // its stem
    p.setBrush(QColor(0x9D, 0xC0, 0xE2));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(400, 18 + i * 9, 30 - i * 8, 3));
    return image;
}

// Eight style pictures of 110 x 85 on pure red (transparent in the style list), each drawn
// by the word-art element itself.
QImage wordArtStrip() {
    // 880 = 8 × 110 picture slots. kStyleOfPicture gives the warp style shown in each slot; for
    // example, slot 0 shows style 3 and slot 4 shows style 0. Style 1 gets the long text at height
    // 14, and every other style gets "ABC" at height 40. For i=2, the card spans x 224 to 325, and
    // the element is placed at (236, 14) with size 78 by 57.
    QImage image = canvas(880, 85, QColor(255, 0, 0));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    static const int kStyleOfPicture[8] = {3, 2, 5, 4, 0, 1, 6, 7};
    DPaper paper;
    for (int i = 0; i < 8; ++i) {
        const QRect card(i * 110 + 4, 4, 102, 77);
        p.setPen(QPen(QColor(0xB0, 0xB0, 0xB0), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        DWordArt art(&paper);
        art.warpStyle = kStyleOfPicture[i];
        art.text = art.warpStyle == 1 ? QStringLiteral("ABCDEFGHIJKLMN") : QStringLiteral("ABC");
        art.arcAngle = 20;
        art.fontColor = vantrix::MakeColorRef(0x1F, 0x4E, 0x8C);
        // One pixel per model unit: the element's box is the card less a margin.
        art.x = card.left() + 12;
        art.y = card.top() + 10;
        art.width = card.width() - 24;
        art.height = card.height() - 20;
        art.font.lfHeight = art.warpStyle == 1 ? 14 : 40;
        art.font.lfWeight = 700;
        art.Draw(p, false, 1.0f);
    }
    return image;
}

// ---- Print list scroll bar, item frame and the quick-print dialog's buttons ----

const QColor kListBar(0xE4, 0xE4, 0xE4);

// 17 x 17 arrow of the print list's scroll bar.
QImage listArrow(int dy, ArrowLook look) {
    // Only vertical arrows are drawn here, since dx is 0. The added left edge line at x=0 matches
    // the same line in listTrack and listThumb, so the column reads as one bar.
    QImage image = arrowButton(17, 17, 0, dy, look);
    QPainter p(&image);
    p.setPen(kBarEdge);
    p.drawLine(0, 0, 0, 16);
    return image;
}

// 17 x 34, drawn nine-grid with the centre (2, 2, 15, 32).
QImage listTrack() {
    // Only the track fill and its left edge line are drawn.
    QImage image = canvas(17, 34, kListBar);
    QPainter p(&image);
    p.setPen(kBarEdge);
    p.drawLine(0, 0, 0, 33);
    return image;
}

// 17 x 34, drawn nine-grid with the centre (0, 4, 17, 30): the rounded ends stay in 4 pixels.
QImage listThumb(bool pressed) {
    // The rounded body spans x 3.5 to 14.5 over the full height, clear of the left edge line. The
    // pressed look darkens both the outline and the fill.
    QImage image = canvas(17, 34, kListBar);
    QPainter p(&image);
    p.setPen(kBarEdge);
    p.drawLine(0, 0, 0, 33);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pressed ? QColor(0x5A, 0x5A, 0x5A) : QColor(0x9A, 0x9A, 0x9A), 1));
    p.setBrush(pressed ? QColor(0x8C, 0x8C, 0x8C) : QColor(0xC4, 0xC4, 0xC4));
    p.drawRoundedRect(QRectF(3.5, 0.5, 11, 33), 3.5, 3.5);
    return image;
}

// 56 x 56 item frame, drawn nine-grid with the centre (7, 5, 50, 47): a white card with a
// soft shadow on the list's grey.
QImage itemFrame() {
    // Three shadow layers run from the widest and faintest (i=3: rect (2, 1, 54, 51), alpha 18) to
    // the narrowest and darkest (i=1: rect (4, 3, 50, 47), alpha 54). Because they overlap, the
    // shade builds up toward the card, and the white card is then painted on top.
    QImage image = canvas(56, 56, QColor(237, 237, 237));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 18 * (4 - i)));
        p.drawRoundedRect(QRectF(4 - i + 1, 2 - i + 2, 50 + 2 * i - 2, 47 + 2 * i - 2), 4, 4);
    }
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
    p.drawRoundedRect(QRectF(4.5, 2.5, 47, 46), 3, 3);
    return image;
}

enum class ButtonLook { Normal, Pressed, Disabled };

// A flat rounded button with its caption.
QImage captionButton(int w, int h, const QString& caption, ButtonLook look, bool primary) {
    // The pressed look changes only the face and moves the caption down one pixel. The disabled
    // look replaces the face, edge and text colours for both kinds of button. The output depends
    // on the fonts installed where this runs, since Qt substitutes another family when the one
    // named is missing.
    QImage image = canvas(w, h, QColor(246, 246, 246));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QColor face = primary ? QColor(0x2F, 0x7B, 0xD6) : QColor(0xFF, 0xFF, 0xFF);
    QColor edge = primary ? QColor(0x23, 0x62, 0xB0) : QColor(0xB4, 0xB4, 0xB4);
    QColor text = primary ? Qt::white : QColor(0x33, 0x33, 0x33);
    if (look == ButtonLook::Pressed) {
        face = primary ? QColor(0x1F, 0x5C, 0xA8) : QColor(0xDE, 0xDE, 0xDE);
    } else if (look == ButtonLook::Disabled) {
        face = QColor(0xE6, 0xE6, 0xE6);
        edge = QColor(0xCC, 0xCC, 0xCC);
        text = QColor(0xA0, 0xA0, 0xA0);
    }
    p.setPen(QPen(edge, 1));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 3, 3);
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(13);
    p.setFont(font);
    p.setPen(text);
    p.drawText(QRect(0, look == ButtonLook::Pressed ? 1 : 0, w, h), Qt::AlignCenter, caption);
    return image;
}

// 21 x 21 check box.
QImage checkBox(bool checked) {
    // The checked look fills the box blue and draws a white tick with round caps and joins.
    QImage image = canvas(21, 21, QColor(251, 251, 251));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked ? QColor(0x23, 0x62, 0xB0) : QColor(0x9A, 0x9A, 0x9A), 1));
    p.setBrush(checked ? QColor(0x2F, 0x7B, 0xD6) : Qt::white);
    p.drawRoundedRect(QRectF(2.5, 2.5, 16, 16), 2.5, 2.5);
    if (checked) {
        QPen pen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF({QPointF(6, 10.5), QPointF(9.2, 13.8), QPointF(15, 7.2)}));
    }
    return image;
}

// The field pane's eight 32 x 16 pictures on red (transparent): text, image, 1D barcode, 2D
// code, then the same four with a key.
QImage fieldKinds() {
    // Each picture's glyph starts at i*32+8, which leaves room on its left for the key drawn at
    // x-4. i%4 picks the glyph, and i>=4 adds the key.
    QImage image = canvas(256, 16, QColor(255, 0, 0));
    QPainter p(&image);
    for (int i = 0; i < 8; ++i) {
        const int x = i * 32 + 8;
        p.setPen(Qt::NoPen);
        switch (i % 4) {
        case 0: // "A" on a page
            p.fillRect(x, 1, 14, 14, Qt::white);
            p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 2));
            p.drawLine(x + 3, 13, x + 7, 3);
            p.drawLine(x + 7, 3, x + 11, 13);
            p.drawLine(x + 5, 9, x + 9, 9);
            break;
        case 1: // a landscape
            p.fillRect(x, 2, 15, 12, QColor(0x9D, 0xC0, 0xE2));
            p.setBrush(QColor(0x3C, 0x8C, 0x3C));
            p.drawPolygon(QPolygonF({QPointF(x, 14), QPointF(x + 6, 6), QPointF(x + 10, 10),
                                     QPointF(x + 12, 8), QPointF(x + 15, 14)}));
            p.setBrush(QColor(0xF0, 0xC0, 0x20));
            p.drawEllipse(QPointF(x + 11, 5), 2, 2);
            break;
        case 2: // bars
            p.fillRect(x, 1, 15, 14, Qt::white);
            // Bar widths cycle 1, 2, 1 by b%3, and gaps alternate 1 and 2 pixels by b%2. The loop
            // stops once the next bar would start at x+14 or beyond.
            for (int b = 0, bx = x + 1; bx < x + 14; ++b) {
                const int w = (b % 3 == 1) ? 2 : 1;
                p.fillRect(bx, 2, w, 12, Qt::black);
                bx += w + 1 + (b % 2);
            }
            break;
        default: // a matrix symbol
            p.fillRect(x, 1, 14, 14, Qt::white);
            // A 6 by 6 grid of 2-pixel modules whose top row and left column are always black; the
            // other modules follow the fixed formula, so every run draws the same picture.
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 6; ++c)
                    if ((r * 7 + c * 5 + r * c) % 3 != 0 || r == 0 || c == 0)
                        p.fillRect(x + 1 + c * 2, 2 + r * 2, 2, 2, Qt::black);
            break;
        }
        if (i >= 4) { // the key
            p.setPen(QPen(QColor(0xC8, 0x8C, 0x00), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(x - 4, 5), 2.5, 2.5);
            p.drawLine(x - 4, 8, x - 4, 15);
            p.drawLine(x - 4, 12, x - 2, 12);
        }
    }
    return image;
}

// Label tree pictures, 16 x 16 on magenta: 0 category, 1 open category, 2 label.
QImage libraryTree() {
    // The first two slots show a folder body with a tab; slot 1 adds the lighter open flap. Slot
    // 2, at x 32 to 47, shows the label: a framed page with a title line and four bars.
    QImage image = canvas(48, 16, QColor(255, 0, 255));
    QPainter p(&image);
    p.setPen(QPen(QColor(0xB0, 0x80, 0x10), 1));
    for (int i = 0; i < 2; ++i) {
        const int x = i * 16;
        p.setBrush(QColor(0xF5, 0xC8, 0x42));
        p.drawRect(x + 1, 3, 6, 3);
        p.drawRect(x + 1, 5, 13, 9);
        if (i == 1) {
            p.setBrush(QColor(0xFB, 0xE0, 0x8A));
            p.drawPolygon(QPolygonF(
                {QPointF(x + 3, 8), QPointF(x + 15, 8), QPointF(x + 13, 14), QPointF(x + 1, 14)}));
        }
    }
    p.setPen(QPen(QColor(0x40, 0x60, 0x90), 1));
    p.setBrush(Qt::white);
    p.drawRect(34, 2, 11, 12);
    p.fillRect(36, 5, 7, 1, QColor(0x40, 0x60, 0x90));
    for (int b = 36; b < 44; b += 2)
        p.fillRect(b, 8, 1, 4, Qt::black);
    return image;
}

// Pane toolbar buttons, 16 x 16 on light grey: 171 the sample record, 173 add pictures.
QImage sampleDataButton() {
    // The "{}" is drawn in the painter's default font, so its look depends on the application
    // default font.
    QImage image = canvas(16, 16, QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    p.setPen(QPen(QColor(0x1F, 0x4E, 0x8C), 1));
    p.drawText(QRect(2, 1, 12, 14), Qt::AlignCenter, QStringLiteral("{}"));
    return image;
}

QImage addPictureButton() {
    // Shows a small landscape with a green plus sign at its lower right.
    QImage image = canvas(16, 16, QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&image);
    p.fillRect(1, 3, 11, 10, QColor(0x9D, 0xC0, 0xE2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x8C, 0x3C));
    p.drawPolygon(QPolygonF({QPointF(1, 13), QPointF(5, 7), QPointF(9, 13)}));
    p.fillRect(10, 9, 6, 2, QColor(0x10, 0x80, 0x10));
    p.fillRect(12, 7, 2, 6, QColor(0x10, 0x80, 0x10));
    return image;
}

} // namespace

// Uses the offscreen platform unless QT_QPA_PLATFORM is already set, so the generator runs without
// a display. QGuiApplication is still needed for fonts and text drawing. It exits with 2 on wrong
// usage, 1 if any file failed to save, and 0 otherwise.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    // Both output folders are created up front, because QImage::save does not create missing
    // folders.
    QDir().mkpath(g_root + "/bmp");
    QDir().mkpath(g_root + "/png");

    // id becomes the file name, and draw is called once for that file.
    struct Item {
        int id;
        std::function<QImage()> draw;
    };
    using L = ArrowLook;
    // Each id is a file name in the bmp folder. Two ids can share one drawing function, as 177 and
    // 178 do. The captions are narrow string literals converted to QString.
    const Item bitmaps[] = {
        {12500, [] { return arrowButton(16, 15, -1, 0, L::Normal); }},
        {12514, [] { return arrowButton(16, 15, -1, 0, L::Pressed); }},
        {12501, [] { return arrowButton(16, 15, -1, 0, L::Disabled); }},
        {12503, [] { return arrowButton(16, 15, 1, 0, L::Normal); }},
        {12515, [] { return arrowButton(16, 15, 1, 0, L::Pressed); }},
        {12502, [] { return arrowButton(16, 15, 1, 0, L::Disabled); }},
        {12505, [] { return track(16, 15, true); }},
        {12508, [] { return arrowButton(15, 16, 0, -1, L::Normal); }},
        {12516, [] { return arrowButton(15, 16, 0, -1, L::Pressed); }},
        {12506, [] { return arrowButton(15, 16, 0, -1, L::Disabled); }},
        {12509, [] { return arrowButton(15, 16, 0, 1, L::Normal); }},
        {12517, [] { return arrowButton(15, 16, 0, 1, L::Pressed); }},
        {12507, [] { return arrowButton(15, 16, 0, 1, L::Disabled); }},
        {12511, [] { return track(15, 16, false); }},
        {12504, thumb},
        {12512, zoomTrack},
        {12513, zoomKnob},
        {13436, [] { return upDown(AtMax); }},
        {13437, [] { return upDown(AtMin); }},
        {13438, [] { return upDown(Plain); }},
        {13439, [] { return upDown(IncPressed); }},
        {13440, [] { return upDown(DecPressed); }},
        {13441, [] { return upDown(Disabled); }},
        {13442, upDownFocus},
        {13251, band},
        {13542, wordArtStrip},
        {12521, [] { return listArrow(1, L::Disabled); }},
        {12522, [] { return listArrow(1, L::Normal); }},
        {12525, [] { return listThumb(false); }},
        {12526, [] { return listThumb(true); }},
        {12527, itemFrame},
        {12528, [] { return listArrow(-1, L::Disabled); }},
        {12529, [] { return listArrow(-1, L::Normal); }},
        {12530, [] { return listArrow(-1, L::Pressed); }},
        {12531, listTrack},
        {13484, [] { return captionButton(110, 27, "过滤数据集", ButtonLook::Normal, false); }},
        {13485, [] { return captionButton(110, 27, "过滤数据集", ButtonLook::Pressed, false); }},
        {13449, [] { return captionButton(110, 27, "设置数据源", ButtonLook::Normal, false); }},
        {13450, [] { return captionButton(110, 27, "设置数据源", ButtonLook::Pressed, false); }},
        {13494, [] { return captionButton(110, 27, "批量编辑数据", ButtonLook::Normal, false); }},
        {13495, [] { return captionButton(110, 27, "批量编辑数据", ButtonLook::Pressed, false); }},
        {13387, [] { return captionButton(50, 27, "打印", ButtonLook::Normal, true); }},
        {13388, [] { return captionButton(50, 27, "打印", ButtonLook::Pressed, true); }},
        {13386, [] { return captionButton(50, 27, "打印", ButtonLook::Disabled, true); }},
        {13377, [] { return captionButton(50, 27, "取消", ButtonLook::Normal, false); }},
        {13378, [] { return captionButton(50, 27, "取消", ButtonLook::Pressed, false); }},
        {13392, [] { return captionButton(57, 27, "更改...", ButtonLook::Normal, false); }},
        {13393, [] { return captionButton(57, 27, "更改...", ButtonLook::Pressed, false); }},
        {13435, [] { return checkBox(false); }},
        {13434, [] { return checkBox(true); }},
        {428, fieldKinds},
        {178, libraryTree},
        {177, libraryTree},
        {171, sampleDataButton},
        {173, addPictureButton},
    };
    // The seamless tiles go to the png folder instead of bmp.
    const Item pngs[] = {{12518, wallTile}, {12519, boxTile}, {12520, clothTile}};
    bool ok = true;
    for (const Item& item : bitmaps)
        ok = save(item.draw(), "bmp", item.id) && ok;
    for (const Item& item : pngs)
        ok = save(item.draw(), "png", item.id) && ok;
    return ok ? 0 : 1;
}
