#include "canvas/BalloonTip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrix {

namespace {

constexpr int kTail = 10;       // height of the pointer
constexpr int kTailOffset = 22; // from the balloon's left edge to the pointer's tip
constexpr int kRadius = 6;

QPointer<BalloonTip>& CurrentBalloon() {
    static QPointer<BalloonTip> current;
    return current;
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt ||
           key == Qt::Key_Meta || key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

} // namespace

BalloonTip::BalloonTip(QWidget* anchor, const QString& text, const QString& title, Icon icon)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint), anchor_(anchor),
      anchorWindow_(anchor->window()) {
    setObjectName(QStringLiteral("balloon"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0, 0, 0));
    setPalette(colours);

    auto* row = new QHBoxLayout(this);
    row->setSpacing(8);
    if (icon != Icon::None) {
        const QStyle::StandardPixmap pixmap = icon == Icon::Error ? QStyle::SP_MessageBoxCritical
                                              : icon == Icon::Warning
                                                  ? QStyle::SP_MessageBoxWarning
                                                  : QStyle::SP_MessageBoxInformation;
        auto* picture = new QLabel(this);
        picture->setPixmap(style()->standardIcon(pixmap).pixmap(16, 16));
        row->addWidget(picture, 0, Qt::AlignTop);
    }
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    if (!title.isEmpty()) {
        title_ = new QLabel(title, this);
        title_->setObjectName(QStringLiteral("balloonTitle"));
        title_->setTextFormat(Qt::PlainText);
        QFont bold = title_->font();
        bold.setBold(true);
        title_->setFont(bold);
        texts->addWidget(title_);
    }
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text_ = new QLabel(plain, this);
    text_->setObjectName(QStringLiteral("balloonText"));
    text_->setTextFormat(Qt::PlainText);
    texts->addWidget(text_);
    row->addLayout(texts);

    connect(anchor, &QObject::destroyed, this, &QWidget::close);
    anchor->installEventFilter(this);
    if (anchorWindow_ && anchorWindow_ != anchor)
        anchorWindow_->installEventFilter(this);
}

void BalloonTip::Show(QWidget* anchor, const QString& text, const QString& title, Icon icon) {
    HideCurrent();
    // A control not on the screen (text set before its dialog shows) has nothing to point at.
    if (!anchor || !anchor->isVisible())
        return;
    auto* balloon = new BalloonTip(anchor, text, title, icon);
    CurrentBalloon() = balloon;
    // Inside the dialog the balloon is drawn as part of it; only a balloon that reaches past
    // the dialog's edge needs a window of its own (a separate window over the dialog is not
    // redrawn by every X server).
    QWidget* window = anchor->window();
    const QRect wanted = balloon->place();
    if (window->rect().contains(QRect(window->mapFromGlobal(wanted.topLeft()), wanted.size()))) {
        balloon->setParent(window, Qt::Widget);
        balloon->place();
    }
    balloon->show();
    balloon->raise();
    // Input is watched from the next turn of the event loop: the click or key that led to the
    // refusal is still being delivered.
    QTimer::singleShot(0, balloon, [balloon] { balloon->watchInput(); });
}

void BalloonTip::HideCurrent() {
    if (BalloonTip* balloon = CurrentBalloon()) {
        CurrentBalloon() = nullptr;
        qApp->removeEventFilter(balloon);
        balloon->close();
    }
}

BalloonTip* BalloonTip::Current() {
    BalloonTip* balloon = CurrentBalloon();
    return balloon && balloon->isVisible() ? balloon : nullptr;
}

QString BalloonTip::Text() const {
    return text_->text();
}

QString BalloonTip::Title() const {
    return title_ ? title_->text() : QString();
}

void BalloonTip::watchInput() {
    qApp->installEventFilter(this);
}

QRect BalloonTip::place() {
    if (!anchor_)
        return {};
    layout()->setContentsMargins(10, kTail + 6, 10, 6);
    const QSize size = layout()->sizeHint();
    const QPoint tip =
        anchor_->mapToGlobal(QPoint(std::min(anchor_->width() / 2, 30), anchor_->height() - 3));
    // Within the screen, or within the dialog when drawn as part of it.
    QRect bounds(0, 0, 1 << 16, 1 << 16);
    if (!isWindow() && parentWidget())
        bounds = QRect(parentWidget()->mapToGlobal(QPoint(0, 0)), parentWidget()->size());
    else if (const QScreen* s = anchor_->screen())
        bounds = s->availableGeometry();
    // Below the control when there is room, else above it with the pointer down.
    pointsUp_ = tip.y() + size.height() <= bounds.bottom() + 1;
    const int top = pointsUp_ ? tip.y() : anchor_->mapToGlobal(QPoint(0, 3)).y() - size.height();
    const int left = std::clamp(tip.x() - kTailOffset, bounds.left(),
                                std::max(bounds.left(), bounds.right() + 1 - size.width()));
    tailX_ = std::clamp(tip.x() - left, kRadius + kTail,
                        std::max(kRadius + kTail, size.width() - kRadius - kTail));
    if (!pointsUp_)
        layout()->setContentsMargins(10, 6, 10, kTail + 6);
    const QRect global(left, top, size.width(), size.height());
    if (isWindow())
        setGeometry(global);
    else
        setGeometry(QRect(parentWidget()->mapFromGlobal(global.topLeft()), global.size()));
    setMask(QRegion(Outline().toFillPolygon().toPolygon()));
    update();
    return global;
}

QPainterPath BalloonTip::Outline() const {
    const QRectF body = pointsUp_ ? QRectF(0, kTail, width(), height() - kTail)
                                  : QRectF(0, 0, width(), height() - kTail);
    QPainterPath shape;
    shape.addRoundedRect(body, kRadius, kRadius);
    QPainterPath tail;
    const qreal base = pointsUp_ ? body.top() + 1 : body.bottom() - 1;
    tail.moveTo(tailX_ - kTail, base);
    tail.lineTo(tailX_, pointsUp_ ? 0 : height());
    tail.lineTo(tailX_ + kTail, base);
    tail.closeSubpath();
    return shape.united(tail);
}

bool BalloonTip::eventFilter(QObject* watched, QEvent* event) {
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!IsModifierKey(static_cast<QKeyEvent*>(event)->key()))
            close();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
        close();
        break;
    case QEvent::Hide:
    case QEvent::Close:
        if (watched == anchor_ || watched == anchorWindow_)
            close();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == anchor_ || watched == anchorWindow_)
            place();
        break;
    default:
        break;
    }
    return false;
}

void BalloonTip::paintEvent(QPaintEvent*) {
    // The balloon is cut to the outline, so half of the 2-pixel pen shows as the border.
    QPainter p(this);
    // Where a window manager ignores the cut, the corners take the dialog's own colour.
    if (anchorWindow_)
        p.fillRect(rect(), anchorWindow_->palette().color(QPalette::Window));
    p.fillPath(Outline(), QColor(0xFF, 0xFF, 0xE1));
    p.setPen(QPen(QColor(0x76, 0x76, 0x76), 2));
    p.drawPath(Outline());
}

} // namespace vantrix
