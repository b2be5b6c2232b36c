#pragma once

// Helpers shared by the jobs dialog tests: a temporary program folder, finding controls by
// their resource id, another program holding a print log's lock, waiting on the event loop.
#include "tests/common/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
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

// The sqlite3 shell in a process of its own holding the write lock of a database (BEGIN
// EXCLUSIVE on an open transaction) until Release or the end of the holder. The file and its
// table are made first when missing, in the journal mode given ("WAL" or "DELETE").
class SqliteLockHolder {
public:
    SqliteLockHolder(const QString& db, const QString& journalMode) : db_(db) {
        shell_.setProgram(QStringLiteral("sqlite3"));
        shell_.setArguments({db});
        shell_.start();
        if (!shell_.waitForStarted(10000)) {
            ADD_FAILURE() << "sqlite3 did not start";
            return;
        }
        // The shell says "held" once its transaction holds the lock; nothing else touches the
        // file meanwhile, and a loaded machine may take a while to start the shell.
        shell_.write(QStringLiteral(".bail on\n"
                                    ".timeout 60000\n"
                                    "PRAGMA journal_mode=%1;\n"
                                    "CREATE TABLE IF NOT EXISTS b_LogDetail (FID INTEGER PRIMARY "
                                    "KEY AUTOINCREMENT, FTime INTEGER, FTimeStr TEXT, FKey TEXT, "
                                    "FData TEXT);\n"
                                    "BEGIN EXCLUSIVE;\n"
                                    "INSERT INTO b_LogDetail (FKey, FData) VALUES ('held', '{}');\n"
                                    "SELECT 'held';\n")
                         .arg(journalMode)
                         .toUtf8());
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (!out.contains("held\n") && clock.elapsed() < 60000 &&
               shell_.state() == QProcess::Running) {
            shell_.waitForReadyRead(100);
            out += shell_.readAllStandardOutput();
        }
        out += shell_.readAllStandardOutput();
        EXPECT_TRUE(out.contains("held\n"))
            << "the shell never took the lock: " << out.toStdString()
            << shell_.readAllStandardError().toStdString();
        EXPECT_TRUE(Locked()) << "another connection could still write";
    }
    ~SqliteLockHolder() { Release(); }
    SqliteLockHolder(const SqliteLockHolder&) = delete;
    SqliteLockHolder& operator=(const SqliteLockHolder&) = delete;

    qint64 pid() const { return shell_.processId(); }
    // Ends the shell; its transaction is rolled back and the lock goes with the process.
    void Release() {
        if (shell_.state() == QProcess::NotRunning)
            return;
        shell_.kill();
        shell_.waitForFinished(10000);
    }
    bool Locked() const {
        const auto r = testsupport::runProcess(QStringLiteral("sqlite3"),
                                               {db_, QStringLiteral("BEGIN IMMEDIATE; ROLLBACK;")});
        return r.exitCode != 0 && r.err.contains("locked");
    }

private:
    QString db_;
    QProcess shell_;
};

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
