#pragma once

// Helpers shared by the jobs dialog tests: a temporary program folder, finding controls by
// their resource id.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace jobstest {

// Points the program folder (settings file, data root) at a fresh temporary folder.
class ProgramDir {
public:
    ProgramDir() { qputenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit()); }
    ~ProgramDir() { qunsetenv("QVR_PROGRAM_DIR"); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

template <typename T> T* Child(const QWidget* parent, const char* id) {
    T* w = parent->findChild<T*>(QString::fromLatin1(id));
    EXPECT_NE(w, nullptr) << "no control " << id;
    return w;
}

// Runs the event loop until `done` holds, at most `limitMs`; gives whether it held.
inline bool ProcessUntil(const std::function<bool()>& done, int limitMs = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Shows a dialog that lists the printers once shown and waits until the list is in.
template <typename Dialog> bool ShowListed(Dialog& dlg) {
    dlg.show();
    return ProcessUntil([&] { return dlg.Listed(); });
}

} // namespace jobstest
