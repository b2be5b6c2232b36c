// The widget host: Qt events reach the manager as the window messages the toolkit expects.
#include "CanvasTestSupport.h"

#include "canvas/ui/UIHostWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

using namespace vantrix;

namespace {

// A root that logs what reaches it, with the Ctrl state read during each event.
class EventLog : public UIControl {
public:
    explicit EventLog(UIBaseManager* m) : UIControl(m) {}
    void OnLButtonDown(const QPoint& pt) override { log << at("down", pt); }
    void OnLButtonUp(const QPoint& pt) override { log << at("up", pt); }
    void OnLButtonDblClk(const QPoint& pt) override { log << at("dbl", pt); }
    bool OnKeyDown(int vk, int shift) override {
        // Virtual key and shift state are logged in hex, followed by the Ctrl state the manager
        // reports during this call.
        log << QString("key %1 %2%3").arg(vk, 0, 16).arg(shift, 0, 16).arg(ctrl());
        return true;
    }
    // The comma expression logs the character and then returns true, marking it handled.
    bool OnChar(int ch) override { return log << QString("char %1").arg(ch), true; }
    bool OnMouseWheel(int keys, int delta, const QPoint& pt) override {
        log << QString("wheel %1 %2").arg(keys).arg(delta) + at("", pt);
        return true;
    }
    QString at(const char* what, const QPoint& pt) {
        return QString("%1 %2,%3%4").arg(what).arg(pt.x()).arg(pt.y()).arg(ctrl());
    }
    // Ctrl is read from the manager while the event is being delivered. Each log line thus shows
    // the modifier of the event that caused it.
    QString ctrl() { return manager->IsCtrlDown() ? " ctrl" : ""; }
    QStringList log;
};

struct Host {
    UIHostWidget widget;
    EventLog* root;
    Host() {
        // The root is built on the widget's own manager, and ownership moves to the widget. root
        // keeps a plain pointer so the log can be read afterwards.
        auto owned = std::make_unique<EventLog>(&widget.Manager());
        root = owned.get();
        widget.resize(300, 200);
        widget.SetRoot(std::move(owned));
        widget.show();
    }
};

TEST(CanvasHost, DoubleClickRoutesPressReleaseDoubleClickRelease) {
    Host host;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.widget));
    // Through the window, so Qt's own press/double-click synthesis runs.
    QTest::mouseDClick(host.widget.windowHandle(), Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    // Qt delivers the double click as press, release, double-click press, release. The host passes
    // on each one at the same widget coordinates.
    EXPECT_EQ(host.root->log.join('|').toStdString(), "down 30,40|up 30,40|dbl 30,40|up 30,40");
}

TEST(CanvasHost, KeysBecomeVirtualKeysAndCharacters) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* log;
    };
    // The logs use Windows virtual-key codes in hex: arrows 25 and 28, Delete 2e, digit 7 as 37,
    // keypad 7 as 67 and A as 41. A held Shift or Ctrl first arrives as its own key, 10 or 11. A
    // printable key is followed by its character, 55 for 7 and 97 for a.
    const Case cases[] = {
        {Qt::Key_Left, Qt::NoModifier, "key 25 0"},
        {Qt::Key_Down, Qt::ShiftModifier, "key 10 ff80|key 28 ff80"},
        {Qt::Key_Delete, Qt::NoModifier, "key 2e 0"},
        {Qt::Key_Up, Qt::ControlModifier, "key 11 0 ctrl|key 26 0 ctrl"},
        {Qt::Key_7, Qt::KeypadModifier, "key 67 0|char 55"},
        {Qt::Key_7, Qt::NoModifier, "key 37 0|char 55"},
        {Qt::Key_A, Qt::NoModifier, "key 41 0|char 97"},
    };
    for (const Case& c : cases) {
        // A fresh host per case, so each log starts empty.
        Host host;
        QTest::keyPress(&host.widget, c.key, c.modifiers);
        EXPECT_EQ(host.root->log.join('|').toStdString(), c.log) << c.log;
    }
}

TEST(CanvasHost, ModifiersOfTheForwardedEventAndTheWheel) {
    Host host;
    QTest::mousePress(&host.widget, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 6));
    // Ctrl is held only for the press, so the release must log without it.
    QTest::mouseRelease(&host.widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    const QPointF pos(50, 60);
    // Sent straight to the widget with Ctrl held. The root receives key state 8, delta -120 and
    // the widget-local point 50,60.
    QWheelEvent wheel(pos, host.widget.mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&host.widget, &wheel);
    EXPECT_EQ(host.root->log.join('|').toStdString(),
              "down 5,6 ctrl|up 5,6|wheel 8 -120 50,60 ctrl");
}

TEST(CanvasHost, PaintsTheTreeIntoTheWidget) {
    UIHostWidget widget;
    widget.resize(400, 300);
    auto owned = std::make_unique<canvastest::RecordingCanvas>(&widget.Manager());
    canvastest::RecordingCanvas& canvas = *owned;
    canvas.paper.labelWidth = 5000;
    canvas.paper.labelHeight = 3000;
    canvas.paper.backgroundColor = 0xFFFFFF;
    widget.SetRoot(std::move(owned));
    canvas.ResetView();
    const QImage grab = widget.grab().toImage();
    ASSERT_EQ(grab.size(), QSize(400, 300));
    // paperRect is counted from viewRect's corner. The paper's middle in widget pixels is
    // therefore that corner plus the middle of paperRect.
    const QPoint middle(canvas.viewRect.left + (canvas.paperRect.left + canvas.paperRect.right) / 2,
                        canvas.viewRect.top + (canvas.paperRect.top + canvas.paperRect.bottom) / 2);
    EXPECT_EQ(grab.pixel(middle), qRgb(255, 255, 255));
    // The middle shows the white paper background, while a pixel two in from the view's corner is
    // grey C0C0C0.
    EXPECT_EQ(grab.pixel(canvas.viewRect.left + 2, canvas.viewRect.top + 2),
              qRgb(0xC0, 0xC0, 0xC0));
}

} // namespace
