/*
 * Builds the start-up splash. A fixed 500 by 480 picture is painted once off screen. The
 * constructor draws the version line, a slogan and a centred footer line onto it, sizes the
 * frameless dialog to match, and arms a one-shot timer that accepts the dialog after
 * kCloseAfterMs. paintEvent only copies the finished image.
 */
#include "shell/WelcomeDialog.h"

#include "shell/AboutBox.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace vantrix {

namespace {

// The welcome picture (500 x 480): a band with the product name over a light field.
QImage DrawWelcomePicture() {
    QImage image(500, 480, QImage::Format_RGB32);
    QPainter g(&image);
    QLinearGradient band(0, 0, 0, 330);
    band.setColorAt(0, QColor(0x2B, 0x57, 0x97));
    band.setColorAt(1, QColor(0x1E, 0x3F, 0x6F));
    // The gradient spans rows 0 to 330 while the band fills 0 to 340, so its last ten rows take
    // the end colour; the light field fills the remaining 140 rows.
    g.fillRect(0, 0, 500, 340, band);
    g.fillRect(0, 340, 500, 140, QColor(0xF4, 0xF6, 0xF9));
    g.setPen(Qt::white);
    QFont title(QStringLiteral("Liberation Sans"));
    title.setPixelSize(44);
    title.setBold(true);
    g.setFont(title);
    g.drawText(QRect(0, 110, 500, 60), Qt::AlignCenter, QStringLiteral("Lumetta"));
    QFont sub = title;
    sub.setPixelSize(20);
    sub.setBold(false);
    g.setFont(sub);
    g.drawText(QRect(0, 175, 500, 40), Qt::AlignCenter, QStringLiteral("标签设计与打印"));
    return image;
}

} // namespace

QString WelcomeProductLine() {
    int a = 0, d = 0;
    unsigned b = 0, c = 0;
    // A failed version lookup gives the bare name; otherwise four parts fill the format, e.g. 3,
    // 1, 0, 12 ends in "V3.1.0 Build 12".
    if (!GetModuleVersion(a, b, c, d))
        return QStringLiteral("Lumetta");
    return QString::asprintf("Lumetta标准版  V%d.%u.%u Build %d", a, b, c, d);
}

CWelcomeDlg::CWelcomeDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("500"));
    picture_ = DrawWelcomePicture();
    QPainter g(&picture_);
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(14);
    font.setWeight(QFont::Normal);
    g.setFont(font);
    g.setPen(QColor(38, 38, 38));
    // drawText takes a baseline point, so adding the ascent puts the top of the text at y 373, and
    // of the next line at 393.
    g.drawText(QPoint(30, 373 + g.fontMetrics().ascent()), WelcomeProductLine());
    g.drawText(QPoint(30, 393 + g.fontMetrics().ascent()),
               QStringLiteral("让每一张标签都准确、清晰、好用。"));
    const QString web = QStringLiteral("www.corvane.example");
    // Centred horizontally by subtracting the string's advance from the picture width and halving
    // the rest.
    g.drawText(QPoint((picture_.width() - g.fontMetrics().horizontalAdvance(web)) / 2,
                      455 + g.fontMetrics().ascent()),
               web);
    g.end();
    setFixedSize(picture_.size());
    // With the dialog as the timer's context, the accept never fires after the dialog is
    // destroyed.
    QTimer::singleShot(kCloseAfterMs, this, &QDialog::accept);
}

void CWelcomeDlg::paintEvent(QPaintEvent*) {
    QPainter g(this);
    g.drawImage(0, 0, picture_);
}

} // namespace vantrix
