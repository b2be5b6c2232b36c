#pragma once

#include "canvas/ui/UIControl.h"

#include <QTimer>
#include <QWidget>
#include <memory>

namespace vantrix {

// The manager bound to a real host widget: its resolution, invalidation, screen
// coordinates and the modifier keys of the event being forwarded.
class UIManager : public UIBaseManager {
public:
    explicit UIManager(QWidget* host) : host(host) {}

    int GetDpiX() override;
    int GetDpiY() override;
    void InvalidateAll() override;
    void InvalidateRect(const Rect* rect) override;
    bool ClientToScreen(QPoint* pt) override;
    bool IsAltDown() override { return modifiers() & Qt::AltModifier; }
    bool IsCtrlDown() override { return modifiers() & Qt::ControlModifier; }
    bool IsShiftDown() override { return modifiers() & Qt::ShiftModifier; }

    // The host sets the modifiers of each event before forwarding it.
    void SetEventModifiers(Qt::KeyboardModifiers m) {
        eventModifiers = m;
        haveEventModifiers = true;
    }
    void ClearEventModifiers() { haveEventModifiers = false; }

    QWidget* host;

private:
    Qt::KeyboardModifiers modifiers() const;
    Qt::KeyboardModifiers eventModifiers;
    bool haveEventModifiers = false;
};

// Windows virtual-key code of a Qt key event; 0 for keys without one.
int VirtualKeyOf(int qtKey, Qt::KeyboardModifiers modifiers);

// A widget that forwards its events to a manager and paints the manager's tree, whose root
// it owns.
class UIHostWidget : public QWidget {
public:
    static constexpr unsigned kTimerId = 1;

    explicit UIHostWidget(QWidget* parent = nullptr);
    ~UIHostWidget() override;

    UIManager& Manager() { return manager_; }
    // Takes the root (made with this widget's manager) and lays it out at the widget's size.
    void SetRoot(std::unique_ptr<UIControl> root);
    UIControl* Root() const { return root_.get(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Only the double click: Qt's default would also press.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void onTimer();

    UIManager manager_;
    QTimer timer_;
    std::unique_ptr<UIControl> root_; // goes before the manager
};

} // namespace vantrix
