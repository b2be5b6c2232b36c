/*
 * Binds the drawn control tree to a Qt widget. UIManager answers the tree's questions about
 * resolution, repainting, screen coordinates and modifier keys through the host widget.
 * UIHostWidget turns each Qt event into the manager's Windows-style calls, translating keys with
 * VirtualKeyOf. Around each forwarded event the widget stores that event's modifiers in the
 * manager and clears them afterwards, so a control that asks IsShiftDown during the call sees the
 * event's keys; outside an event, the live keyboard state is used. A one-second timer drives the
 * manager's OnTimer, and paint events drive its Paint.
 */
#include "canvas/ui/UIHostWidget.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace vantrix {

namespace {

// The shift state handed with a key: GetKeyState's value as an unsigned 16-bit number.
int shiftStateOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier) ? 0xFF80 : 0;
}

constexpr int kMkLButton = 0x1, kMkShift = 0x4, kMkControl = 0x8;

} // namespace

int UIManager::GetDpiX() {
    if (host)
        return host->logicalDpiX();
    // With no host, the primary screen's DPI is used, and 96 if there is no screen either.
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchX()) : 96;
}

int UIManager::GetDpiY() {
    if (host)
        return host->logicalDpiY();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(screen->logicalDotsPerInchY()) : 96;
}

void UIManager::InvalidateAll() {
    if (invalidationEnabled && host)
        host->update();
}

void UIManager::InvalidateRect(const Rect* rect) {
    if (!invalidationEnabled || !host)
        return;
    // A null rect repaints the whole widget; otherwise the Rect's width and height become the Qt
    // rectangle's size.
    if (rect)
        host->update(QRect(rect->left, rect->top, rect->Width(), rect->Height()));
    else
        host->update();
}

bool UIManager::ClientToScreen(QPoint* pt) {
    if (!host || !pt)
        return false;
    *pt = host->mapToGlobal(*pt);
    return true;
}

Qt::KeyboardModifiers UIManager::modifiers() const {
    return haveEventModifiers ? eventModifiers : QGuiApplication::keyboardModifiers();
}

int VirtualKeyOf(int key, Qt::KeyboardModifiers modifiers) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return (modifiers & Qt::KeypadModifier) ? 0x60 + (key - Qt::Key_0) : key;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key; // 'A'..'Z' are their own codes
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

UIHostWidget::UIHostWidget(QWidget* parent) : QWidget(parent), manager_(this) {
    // Mouse tracking delivers moves with no button held, which hover handling needs, and
    // StrongFocus lets the widget take keys.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent); // the paint covers every pixel; no erase
    connect(&timer_, &QTimer::timeout, this, [this] { onTimer(); });
    // Once a second, the manager's OnTimer runs with kTimerId and the current tick.
    timer_.start(1000);
}

UIHostWidget::~UIHostWidget() {
    timer_.stop();
    // The tree is destroyed first, and the manager is then left with no pointer to the freed root.
    root_.reset();
    manager_.root = nullptr;
}

void UIHostWidget::SetRoot(std::unique_ptr<UIControl> root) {
    root_ = std::move(root);
    manager_.root = root_.get();
    // The new root is laid out at the widget's size at once, rather than waiting for the next
    // resize.
    manager_.Resize(width(), height());
}

void UIHostWidget::onTimer() {
    // Timer calls come outside any input event, so leftover event modifiers are dropped before
    // them.
    manager_.ClearEventModifiers();
    manager_.OnTimer(kTimerId, TickCountNow());
}

void UIHostWidget::resizeEvent(QResizeEvent*) {
    manager_.Resize(width(), height());
}

void UIHostWidget::paintEvent(QPaintEvent* event) {
    // Only the part asked for is drawn again.
    const QRect dirty = event->rect() & rect();
    if (dirty.isEmpty())
        return;
    // Only the dirty area is drawn, into an off-screen image that is filled white first because
    // the opaque-paint attribute makes Qt erase nothing. The image is then copied to the widget in
    // one step.
    QImage buffer(dirty.size(), QImage::Format_RGB32);
    if (buffer.isNull())
        return;
    buffer.fill(Qt::white);
    {
        QPainter g(&buffer);
        // The translation lets the manager draw in widget coordinates inside the small buffer.
        g.translate(-dirty.topLeft());
        g.setClipRect(dirty);
        const Rect client{0, 0, width(), height()};
        // QRect's right() and bottom() are inclusive, while Rect's edges are exclusive. Example: a
        // dirty area at (10, 20) that is 30x40 becomes {10, 20, 40, 60}.
        const Rect update{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1};
        manager_.Paint(&g, &client, &update);
    }
    QPainter(this).drawImage(dirty.topLeft(), buffer);
}

void UIHostWidget::keyPressEvent(QKeyEvent* event) {
    manager_.SetEventModifiers(event->modifiers());
    // Keys with no virtual-key code skip OnKeyDown, but their text still reaches OnChar, one call
    // per character, after the key itself.
    if (const int vk = VirtualKeyOf(event->key(), event->modifiers()))
        manager_.OnKeyDown(vk, shiftStateOf(event->modifiers()));
    for (const QChar ch : event->text())
        manager_.OnChar(ch.unicode());
    manager_.ClearEventModifiers();
}

void UIHostWidget::keyReleaseEvent(QKeyEvent* event) {
    manager_.SetEventModifiers(event->modifiers());
    if (const int vk = VirtualKeyOf(event->key(), event->modifiers()))
        manager_.OnKeyUp(vk, shiftStateOf(event->modifiers()));
    manager_.ClearEventModifiers();
}

void UIHostWidget::mousePressEvent(QMouseEvent* event) {
    // Only the left button is forwarded; other buttons return before any modifiers are set.
    if (event->button() != Qt::LeftButton)
        return;
    manager_.SetEventModifiers(event->modifiers());
    manager_.OnLButtonDown(event->position().toPoint());
    manager_.ClearEventModifiers();
}

void UIHostWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    manager_.SetEventModifiers(event->modifiers());
    manager_.OnLButtonUp(event->position().toPoint());
    manager_.ClearEventModifiers();
}

void UIHostWidget::mouseMoveEvent(QMouseEvent* event) {
    manager_.SetEventModifiers(event->modifiers());
    manager_.OnMouseMove(event->position().toPoint());
    manager_.ClearEventModifiers();
}

void UIHostWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    manager_.SetEventModifiers(event->modifiers());
    manager_.OnLButtonDblClk(event->position().toPoint());
    manager_.ClearEventModifiers();
}

void UIHostWidget::wheelEvent(QWheelEvent* event) {
    manager_.SetEventModifiers(event->modifiers());
    int keys = 0;
    // keys packs the left button, Shift and Control into the flag bits declared above.
    if (event->buttons() & Qt::LeftButton)
        keys |= kMkLButton;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= kMkShift;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= kMkControl;
    // Only the vertical wheel is forwarded. One notch of a common mouse gives 120.
    const int delta = static_cast<int16_t>(event->angleDelta().y());
    manager_.OnMouseWheel(keys, delta, event->position().toPoint());
    manager_.ClearEventModifiers();
    event->accept();
}

bool UIHostWidget::focusNextPrevChild(bool) {
    return false; // Tab is a key like any other for the drawn controls
}

} // namespace vantrix
