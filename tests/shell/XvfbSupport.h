#pragma once

// Real input on the X server of a test that runs itself again under xvfb-run: the pointer and
// keys through xdotool, the keyboard handed to a window, pauses that let Qt draw, screenshots.
#include "tests/common/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace xvfbtest {

// Runs the tests matching `filter` again in this program under xvfb-run.
inline void RunInXvfb(const char* filter) {
    const auto run = testsupport::RunSelfUnderXvfb(QString::fromLatin1(filter));
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
}

// Moves the X server's pointer to `global` and clicks `button` `count` times there, while
// this program's event loop runs.
inline void RealClickAt(const QPoint& global, int button = 1, int count = 1) {
    QProcess xdotool;
    // "--sync" waits for the pointer to move: it starts a few pixels away, in case it is
    // already there from the click before.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(global.x() + 5),
                   QString::number(global.y() + 5), QStringLiteral("mousemove"),
                   QStringLiteral("--sync"), QString::number(global.x()),
                   QString::number(global.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                   QString::number(count), QStringLiteral("--delay"), QStringLiteral("60"),
                   QString::number(button)});
    ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool missing";
    EXPECT_TRUE(
        QTest::qWaitFor([&xdotool] { return xdotool.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    QTest::qWait(50); // the click's events
}

// A click in the middle of `widget`.
inline void RealClick(QWidget* widget) {
    RealClickAt(widget->mapToGlobal(widget->rect().center()));
}

// Keys typed on the X server's keyboard, e.g. {"alt+f", "c"}, into the window that has the
// keyboard.
inline void RealKeys(const QStringList& keys) {
    const auto run = testsupport::runProcess("xdotool", QStringList{"key"} + keys);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// Text typed on the X server's keyboard (ASCII).
inline void RealType(const QString& text) {
    const auto run = testsupport::runProcess("xdotool", {"type", "--delay", "5", text});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// Makes `window` the one that takes the keyboard, as a window manager does with a new window.
inline void TakeKeyboard(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
}

// Waits with the event loop idle in between, as a person's pause leaves it: Qt sends its
// drawing to the X server when the loop blocks, which QTest::qWait never lets it do.
inline void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen as the X server shows it, saved as folder/name.png.
inline QImage Screen(const QString& folder, const QString& name) {
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    const auto grab = testsupport::GrabXvfbScreen(path);
    EXPECT_EQ(grab.exitCode, 0) << grab.err.toStdString();
    return QImage(path);
}

} // namespace xvfbtest
