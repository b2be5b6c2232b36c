#pragma once

// Designers and "open" starts of one program folder, each a process of the built program, as
// the desktop starts them; what each designer has open comes from the driver plugin.
#include "EntryJourneySupport.h"

#include <QProcess>
#include <QTest>
#include <csignal>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace openrequests {

using namespace vantrix;

// Designers and "open" starts of one program folder.
class Starts {
public:
    explicit Starts(const journey::ChildFolders& folders, const QString& stateFile)
        : env_(folders.Environment()), state_(stateFile) {
        for (const auto& [name, value] : folders.DriverVariables(QPoint()))
            env_.insert(name, value);
        env_.insert("QVR_DRIVER_STATE", state_);
    }
    ~Starts() {
        std::set<qint64> own;
        for (auto& p : processes_) {
            own.insert(p->processId());
            p->kill();
            p->waitForFinished(5000);
        }
        // Designers started for the test by others (a designer quitting, a desktop opener).
        for (const auto& [pid, labels] : Labels())
            if (!own.count(pid))
                ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    QProcessEnvironment& Environment() { return env_; }
    // Another program folder's designers share the runtime folder of `other`.
    void ShareRuntimeWith(const journey::ChildFolders& other) {
        env_.insert("XDG_RUNTIME_DIR", other.path("xdg/runtime"));
    }

    QProcess& Start(const QStringList& args, const QString& workingFolder = {}) {
        processes_.push_back(std::make_unique<QProcess>());
        QProcess& p = *processes_.back();
        p.setProcessEnvironment(env_);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingFolder.isEmpty())
            p.setWorkingDirectory(workingFolder);
        p.start(journey::BuiltDesigner(), args);
        EXPECT_TRUE(p.waitForStarted());
        return p;
    }

    // What each designer had open last: pid -> "front|tab,tab,...".
    std::map<qint64, QString> Labels() const {
        std::map<qint64, QString> last;
        QFile file(state_);
        if (!file.open(QIODevice::ReadOnly))
            return last;
        for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
            const qsizetype blank = line.indexOf(' ');
            if (blank > 0)
                last[line.left(blank).toLongLong()] = line.mid(blank + 1);
        }
        return last;
    }
    QString LabelsOf(const QProcess& p) const {
        const auto labels = Labels();
        const auto it = labels.find(p.processId());
        return it == labels.end() ? QString() : it->second;
    }
    // Waits until the designer `p` shows `labels`; false (with what it shows) otherwise.
    ::testing::AssertionResult Shows(const QProcess& p, const QString& labels) const {
        if (QTest::qWaitFor([&] { return LabelsOf(p) == labels; }, 60000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "shows \"" << LabelsOf(p).toStdString()
                                             << "\", not \"" << labels.toStdString() << "\"";
    }

    // Waits until a designer not in `known` shows `labels`: its process id, or 0.
    qint64 OtherShows(const std::set<qint64>& known, const QString& labels) const {
        qint64 found = 0;
        (void)QTest::qWaitFor(
            [&] {
                for (const auto& [pid, shown] : Labels())
                    if (!known.count(pid) && shown == labels)
                        found = pid;
                return found != 0;
            },
            60000);
        return found;
    }

private:
    QProcessEnvironment env_;
    QString state_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// An "open" that handed its file over: it ended by itself, successfully.
inline ::testing::AssertionResult HandedOver(QProcess& open) {
    if (open.state() != QProcess::NotRunning && !open.waitForFinished(60000))
        return ::testing::AssertionFailure() << "still running: it started a designer of its own";
    if (open.exitStatus() != QProcess::NormalExit || open.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with " << open.exitCode();
    return ::testing::AssertionSuccess();
}

inline QString UserLabel(const journey::ChildFolders& folders, const QString& name) {
    const QString path = folders.program() + "/Files/UserLabels/" + name + ".zlf";
    if (!QFileInfo::exists(path))
        shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    return path;
}

} // namespace openrequests
