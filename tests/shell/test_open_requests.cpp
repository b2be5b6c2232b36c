// A label opened from the desktop (a double click runs "QVRStandard open FILE", one process a
// file) reaches the designer running for this user and program folder: the new process hands
// the path over and ends. The built program is started as the desktop starts it, with its
// socket in a runtime folder of the test's own; designers started by the test report their
// labels through the driver plugin. The designer with a changed label runs in this process
// on an X server (the test runs itself again under xvfb-run); its screenshot goes to
// build/tests/shell_xvfb_open_requests/.
#include "DesignJourneySupport.h"
#include "EntryJourneySupport.h"
#include "XvfbSupport.h"

#include "shell/DesignerInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTabBar>
#include <algorithm>
#include <csignal>
#include <map>

using namespace vantrix;
using namespace xvfbtest;

namespace {

TEST(OpenRequestFrame, PathsSurviveTheFrameAndGarbageIsRefused) {
    // Names as people give them: a line end, Chinese, blanks, a "lnk/.." left for the opener.
    for (const QString& path :
         {QStringLiteral("/tmp/two\nlines.zlf"), QStringLiteral("/标签/价签.zlf"),
          QStringLiteral("/a b/\r\n x.zlf"), QStringLiteral("/h/lnk/../k.zlf")}) {
        const QByteArray frame = EncodeOpenRequest(path);
        QString read;
        EXPECT_EQ(DecodeOpenRequest(frame, read), OpenRequestFrame::Complete);
        EXPECT_EQ(read, path);
        // Every shorter piece waits for the rest.
        for (qsizetype n = 0; n < frame.size(); ++n)
            EXPECT_EQ(DecodeOpenRequest(frame.left(n), read), OpenRequestFrame::Incomplete) << n;
    }
    const auto header = [](quint32 length) {
        QByteArray bytes("QVRo");
        bytes.append(char(length >> 24)).append(char(length >> 16));
        return bytes.append(char(length >> 8)).append(char(length));
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case garbage[] = {
        {"another protocol", QByteArray("GET / HTTP/1.0\r\n\r\n")},
        {"a line of text", QByteArray("/tmp/k.zlf\n")},
        // Refused from its header, before a byte of it is waited for.
        {"an over-long frame", header(kOpenRequestMaxPathBytes + 1)},
        {"a huge frame", header(0xFFFFFFFFu)},
        {"an empty path", header(0)},
        {"a relative path", header(5) + "k.zlf"},
        {"a NUL inside", header(7) + QByteArray("/k\0.zlf", 7)},
        {"not UTF-8", header(6) + "/k\xff.zl"},
    };
    for (const Case& c : garbage) {
        QString read;
        EXPECT_EQ(DecodeOpenRequest(c.bytes, read), OpenRequestFrame::Invalid) << c.what;
        EXPECT_TRUE(read.isEmpty()) << c.what;
    }
}

TEST(OpenRequestFrame, RelativePathsJoinTheWorkingFolderUncleaned) {
    EXPECT_EQ(AbsoluteRequestPath("k.zlf", "/home/u"), "/home/u/k.zlf");
    EXPECT_EQ(AbsoluteRequestPath("lnk/../k.zlf", "/home/u"), "/home/u/lnk/../k.zlf");
    EXPECT_EQ(AbsoluteRequestPath("./k.zlf", "/"), "/./k.zlf");
    EXPECT_EQ(AbsoluteRequestPath("/abs/k.zlf", "/home/u"), "/abs/k.zlf");
}

// Designers and "open" starts of one program folder, each a process of the built program.
class Starts {
public:
    explicit Starts(const journey::ChildFolders& folders, const QString& stateFile)
        : env_(folders.Environment()), state_(stateFile) {
        for (const auto& [name, value] : folders.DriverVariables(QPoint()))
            env_.insert(name, value);
        env_.insert("QVR_DRIVER_STATE", state_);
    }
    ~Starts() {
        for (auto& p : processes_) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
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

private:
    QProcessEnvironment env_;
    QString state_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};

// An "open" that handed its file over: it ended by itself, successfully.
::testing::AssertionResult HandedOver(QProcess& open) {
    if (open.state() != QProcess::NotRunning && !open.waitForFinished(60000))
        return ::testing::AssertionFailure() << "still running: it started a designer of its own";
    if (open.exitStatus() != QProcess::NormalExit || open.exitCode() != 0)
        return ::testing::AssertionFailure() << "ended with " << open.exitCode();
    return ::testing::AssertionSuccess();
}

QString UserLabel(const journey::ChildFolders& folders, const QString& name) {
    const QString path = folders.program() + "/Files/UserLabels/" + name + ".zlf";
    if (!QFileInfo::exists(path))
        shelltest::WriteBytes(path, shelltest::SampleLabelBytes());
    return path;
}

TEST(OpenRequestProcesses, FilesOpenedAtOnceReachOneDesigner) {
    journey::ChildFolders folders;
    Starts starts(folders, folders.path("state.log"));
    std::vector<QProcess*> opens;
    for (const char* name : {"a", "b", "c"})
        opens.push_back(&starts.Start({"open", UserLabel(folders, QString::fromLatin1(name))}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::count_if(opens.begin(), opens.end(), [](QProcess* p) {
                       return p->state() == QProcess::NotRunning;
                   }) >= 2;
        },
        60000));
    QProcess* designer = nullptr;
    for (QProcess* p : opens) {
        if (p->state() != QProcess::NotRunning) {
            EXPECT_EQ(designer, nullptr) << "a second designer runs";
            designer = p;
        } else {
            EXPECT_TRUE(HandedOver(*p));
        }
    }
    ASSERT_NE(designer, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return starts.LabelsOf(*designer).split(',').size() == 3; }, 60000))
        << starts.LabelsOf(*designer).toStdString();
    QStringList tabs = starts.LabelsOf(*designer).section('|', 1).split(',');
    tabs.sort();
    EXPECT_EQ(tabs, (QStringList{"a", "b", "c"}));
    // No other process ever built a main window.
    const auto labels = starts.Labels();
    EXPECT_EQ(labels.size(), 1u);
}

TEST(OpenRequestProcesses, AKilledDesignerNeverBlocksTheNextStart) {
    journey::ChildFolders folders;
    Starts starts(folders, folders.path("state.log"));
    // A plain start is the designer running: a later "open" reaches it.
    QProcess& first = starts.Start({});
    ASSERT_TRUE(starts.Shows(first, "|"));
    ASSERT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "k1")})));
    ASSERT_TRUE(starts.Shows(first, "k1|k1"));

    first.kill();
    ASSERT_TRUE(first.waitForFinished(10000));
    // Its socket stays behind.
    {
        journey::InFolders in(folders);
        EXPECT_TRUE(QFileInfo::exists(DesignerSocketPath(folders.program())));
    }
    QProcess& second = starts.Start({"open", UserLabel(folders, "k2")});
    ASSERT_TRUE(starts.Shows(second, "k2|k2"));
    EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "k3")})));
    EXPECT_TRUE(starts.Shows(second, "k3|k2,k3"));

    // A plain start while it runs is a designer of its own and leaves it the socket; a bare
    // path opens nothing.
    QProcess& plain = starts.Start({UserLabel(folders, "k4")});
    ASSERT_TRUE(starts.Shows(plain, "|"));
    EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "k1")})));
    EXPECT_TRUE(starts.Shows(second, "k1|k2,k3,k1"));
    EXPECT_EQ(starts.LabelsOf(plain), "|");
}

// A sender that gave up before the answer opens the file itself: the designer must not open
// it as well. The designer is stopped while the sender comes and goes.
TEST(OpenRequestProcesses, ARequestWhoseSenderLeftIsDropped) {
    journey::ChildFolders folders;
    journey::InFolders in(folders);
    Starts starts(folders, folders.path("state.log"));
    QProcess& designer = starts.Start({});
    ASSERT_TRUE(starts.Shows(designer, "|"));
    ASSERT_EQ(::kill(static_cast<pid_t>(designer.processId()), SIGSTOP), 0);
    {
        QLocalSocket gone;
        gone.connectToServer(DesignerSocketPath(folders.program()));
        ASSERT_TRUE(gone.waitForConnected(10000));
        gone.write(EncodeOpenRequest(UserLabel(folders, "gone")));
        ASSERT_TRUE(gone.waitForBytesWritten(10000));
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(designer.processId()), SIGCONT), 0);
    // Requests are taken in turn: once the next one is open, the first was dropped.
    EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "next")})));
    EXPECT_TRUE(starts.Shows(designer, "next|next"));
}

TEST(OpenRequestProcesses, TwoProgramFoldersNeverSwapFiles) {
    journey::ChildFolders one, two;
    Starts startsOne(one, one.path("state.log"));
    Starts startsTwo(two, one.path("state.log"));
    startsTwo.ShareRuntimeWith(one);
    QProcess& designerOne = startsOne.Start({});
    QProcess& designerTwo = startsTwo.Start({});
    ASSERT_TRUE(startsOne.Shows(designerOne, "|"));
    ASSERT_TRUE(startsTwo.Shows(designerTwo, "|"));
    // Each folder's label opened from each folder's desktop entry.
    EXPECT_TRUE(HandedOver(startsOne.Start({"open", UserLabel(one, "one")})));
    EXPECT_TRUE(HandedOver(startsTwo.Start({"open", UserLabel(two, "two")})));
    EXPECT_TRUE(startsOne.Shows(designerOne, "one|one"));
    EXPECT_TRUE(startsTwo.Shows(designerTwo, "two|two"));
}

TEST(OpenRequestProcesses, ADesignerThatNeverAnswersDoesNotHoldUpOpen) {
    journey::ChildFolders folders;
    journey::InFolders in(folders);
    Starts starts(folders, folders.path("state.log"));
    // A stand-in that takes the request and never answers, as a hung designer does.
    QLocalServer standIn;
    ASSERT_TRUE(standIn.listen(DesignerSocketPath(folders.program())))
        << standIn.errorString().toStdString();
    const QString label = UserLabel(folders, "k");
    QProcess& open = starts.Start({"open", label});
    ASSERT_TRUE(QTest::qWaitFor([&] { return standIn.hasPendingConnections(); }, 30000));
    QLocalSocket* request = standIn.nextPendingConnection();
    QByteArray bytes;
    QString path;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bytes += request->readAll();
            return DecodeOpenRequest(bytes, path) == OpenRequestFrame::Complete;
        },
        30000));
    EXPECT_EQ(path, label);
    // The start waits a few seconds, then opens the file itself.
    EXPECT_TRUE(starts.Shows(open, "k|k"));
    EXPECT_EQ(open.state(), QProcess::Running);
}

// The labels k1, k2 and k3 in the user's labels, k4 and a name with a line end beside them,
// a linked folder and a link to k3.
void WriteLabels(shelltest::ProgramFolder& folder) {
    for (const char* name : {"k1.zlf", "k2.zlf", "k3.zlf", "k4.zlf", "two\nlines.zlf"})
        shelltest::WriteBytes(folder.path("Files/UserLabels/" + QString::fromLatin1(name)),
                              shelltest::SampleLabelBytes());
    QDir().mkpath(folder.path("elsewhere/deeper"));
    QFile::link(folder.path("Files/UserLabels"), folder.path("elsewhere/labels"));
    QFile::link(folder.path("Files/UserLabels/k3.zlf"), folder.path("elsewhere/k3-link.zlf"));
}

QString ShotFolder() {
    return QCoreApplication::applicationDirPath() + "/shell_xvfb_open_requests";
}

// "QVRStandard open <argument>" started from `workingFolder`, as a file manager starts it.
::testing::AssertionResult OpenFromDesktop(const QString& argument, const QString& workingFolder) {
    QProcess open;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    open.setProcessEnvironment(env);
    open.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    open.setWorkingDirectory(workingFolder);
    open.start(journey::BuiltDesigner(), {"open", argument});
    ::testing::AssertionResult handed = HandedOver(open);
    if (!handed)
        open.kill();
    open.waitForFinished(5000);
    return handed;
}

void EveryWayInReachesTheRunningDesigner() {
    designjourney::Designer d{WriteLabels};
    CMainFrame& frame = *d.frame;
    ASSERT_TRUE(d.app.TakesOpenedFiles());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    const auto path = [&d](const QString& relative) { return d.folder.path(relative); };
    for (const char* name : {"k1", "k2", "k3"})
        ASSERT_NE(
            frame.OpenDocumentFile(path("Files/UserLabels/" + QString::fromLatin1(name) + ".zlf")),
            nullptr);
    CQVRClientView* k1 = frame.Views()[0];
    CQVRClientView* k3 = frame.ActiveView();
    TakeKeyboard(&frame);
    RealKeys({"ctrl+a", "Right"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return k3->GetDocument()->IsModified(); }, 5000));
    const QByteArray changed = designjourney::Encoded(k3->GetDocument()->Canvas());
    // Another program's window has the keyboard while the file is opened.
    QWidget other;
    other.setWindowTitle("another program");
    other.setGeometry(100, 100, 300, 200);
    other.show();

    struct Way {
        const char* what;
        QString workingFolder;
        QString argument;
        QString opened; // the label in front afterwards
        int tabs;
    };
    const QString k3Path = path("Files/UserLabels/k3.zlf");
    const Way ways[] = {
        {"absolute path", "/", k3Path, k3Path, 3},
        {"relative path", path("Files"), "UserLabels/k3.zlf", k3Path, 3},
        {"relative path up a folder", path("Files/SysLabels"), "../UserLabels/k3.zlf", k3Path, 3},
        {"through a linked folder", path("elsewhere/deeper"), "../labels/k3.zlf", k3Path, 3},
        {"a link to the label", path("elsewhere"), "k3-link.zlf", k3Path, 3},
        {"another label", path("Files/UserLabels"), "k4.zlf", path("Files/UserLabels/k4.zlf"), 4},
        {"a name with a line end", path("Files/UserLabels"), "two\nlines.zlf",
         path("Files/UserLabels/two\nlines.zlf"), 5},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        frame.ActivateView(k1);
        TakeKeyboard(&other);
        EXPECT_TRUE(OpenFromDesktop(way.argument, way.workingFolder));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return frame.ActiveView() &&
                       frame.ActiveView()->GetDocument()->Canvas().filePath == way.opened &&
                       frame.isActiveWindow();
            },
            10000))
            << "in front: "
            << (frame.ActiveView() ? frame.ActiveView()->windowTitle().toStdString() : "none");
        EXPECT_EQ(frame.Views().size(), way.tabs);
        EXPECT_TRUE(frame.isActiveWindow()) << "the designer came to the front";
        EXPECT_TRUE(k3->GetDocument()->IsModified());
        EXPECT_EQ(designjourney::Encoded(k3->GetDocument()->Canvas()), changed);
        if (way.opened == k3Path) {
            EXPECT_EQ(frame.ActiveView(), k3);
            Pause(300);
            Screen(ShotFolder(), "k3_opened_from_desktop");
        }
    }
    EXPECT_EQ(d.prompt.messages, QStringList());
}

} // namespace

TEST(OpenRequestsXvfb, EveryWayInBringsTheOpenLabelToTheFrontWithItsChange) {
    if (!testsupport::InXvfbChild()) {
        ASSERT_TRUE(testsupport::haveProgram("xdotool"));
        RunInXvfb("OpenRequestsXvfb.EveryWayIn*");
        return;
    }
    EveryWayInReachesTheRunningDesigner();
}

// A request that comes while a modal dialog is up, or inside a nested event loop (a print
// run's), is answered at once and opened once the designer is idle again.
TEST(OpenRequests, ABusyDesignerOpensTheLabelOnceItIsIdle) {
    designjourney::Designer d{WriteLabels};
    CMainFrame& frame = *d.frame;
    const QString k1 = d.folder.path("Files/UserLabels/k1.zlf");
    const QString k2 = d.folder.path("Files/UserLabels/k2.zlf");
    {
        QDialog dialog(&frame);
        dialog.setModal(true);
        dialog.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
        EXPECT_TRUE(OpenFromDesktop(k1, "/"));
        QTest::qWait(1000); // the designer's retries run meanwhile
        EXPECT_TRUE(frame.Views().isEmpty()) << "opened under the dialog";
        dialog.accept();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return frame.ActiveView() && frame.ActiveView()->GetDocument()->Canvas().filePath == k1;
        },
        10000));

    QEventLoop outer, inner;
    qsizetype viewsInside = -1;
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [&] {
            EXPECT_TRUE(OpenFromDesktop(k2, "/"));
            QTest::qWait(1000);
            viewsInside = frame.Views().size();
            inner.quit();
        });
        inner.exec();
        outer.quit();
    });
    outer.exec();
    EXPECT_EQ(viewsInside, 1) << "opened inside the nested event loop";
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return frame.ActiveView() && frame.ActiveView()->GetDocument()->Canvas().filePath == k2;
        },
        10000));
    EXPECT_EQ(frame.Views().size(), 2);
    EXPECT_EQ(d.prompt.messages, QStringList());
}
