#pragma once

// Real mouse clicks through the X server (xdotool), for the Xvfb tests of the print windows.
#include "canvas/ui/UIHostWidget.h"
#include "jobs/QuickPrintDlg.h"
#include "tests/common/TestSupport.h"

#include <QPoint>
#include <QWidget>
#include <gtest/gtest.h>

namespace printtest {

inline void XClickAt(const QWidget* widget, const QPoint& local) {
    const QPoint at = widget->mapToGlobal(local);
    const auto run = testsupport::runProcess(
        "xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

inline void XClickWidget(const QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    XClickAt(widget, widget->rect().center());
}

// A real key press (xdotool's name for it) to the window that has the X input focus.
inline void XKey(const char* key) {
    const auto run = testsupport::runProcess("xdotool", {"key", QString::fromLatin1(key)});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// A drawn control of the quick-print window.
inline void XClick(vantrix::CQVRPreviewStandard& dlg, int id) {
    const vantrix::Rect r = dlg.FindControl(id)->HostRect();
    XClickAt(dlg.Host(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// The parent's side of an Xvfb test: the cases matching `filter` run in a child of this
// program on an X server of its own, clicked with xdotool.
inline void ExpectXvfbChildPasses(const QString& filter) {
    ASSERT_TRUE(testsupport::haveProgram("xdotool"));
    ASSERT_TRUE(testsupport::haveProgram("sqlite3"));
    const auto run = testsupport::RunSelfUnderXvfb(filter);
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
}

} // namespace printtest
