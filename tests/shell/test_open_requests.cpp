// A label opened from the desktop (a double click runs "QVRStandard open FILE", one process a
// file) reaches the designer running for this user and program folder: the new process hands
// the path over and ends. The built program is started as the desktop starts it, with its
// socket in a runtime folder of the test's own; designers started by the test report their
// labels through the driver plugin. The designer with a changed label runs in this process
// on an X server (the test runs itself again under xvfb-run); its screenshot goes to
// build/tests/shell_xvfb_open_requests/.
#include "DesignJourneySupport.h"
#include "EntryJourneySupport.h"
#include "OpenRequestSupport.h"
#include "XvfbSupport.h"

#include "shell/DesignerInstance.h"
#include "shell/LabelDocument.h"
#include "shell/LabelLibraryPane.h"

#include <QDeadlineTimer>
#include <QDropEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>

using namespace vantrix;
using namespace xvfbtest;
using namespace openrequests;

namespace {

// The path of the first request that reaches `server`, a stand-in for the designer.
QString ReceivedRequest(QLocalServer& server) {
    QString path;
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 30000)) {
        ADD_FAILURE() << "no request";
        return path;
    }
    QLocalSocket* request = server.nextPendingConnection();
    QByteArray bytes;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            bytes += request->readAll();
            return DecodeOpenRequest(bytes, path) == OpenRequestFrame::Complete;
        },
        30000));
    return path;
}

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
    EXPECT_EQ(ReceivedRequest(standIn), label);
    // The start waits a few seconds, then opens the file itself.
    EXPECT_TRUE(starts.Shows(open, "k|k"));
    EXPECT_EQ(open.state(), QProcess::Running);
}

// A designer that is quitting takes the request and closes it unanswered, then its socket:
// the start becomes the designer, and the next "open" reaches it.
TEST(OpenRequestProcesses, AStartMeetingADesignerThatQuitsBecomesTheDesigner) {
    journey::ChildFolders folders;
    journey::InFolders in(folders);
    Starts starts(folders, folders.path("state.log"));
    auto quitting = std::make_unique<QLocalServer>();
    ASSERT_TRUE(quitting->listen(DesignerSocketPath(folders.program())));
    QProcess& open = starts.Start({"open", UserLabel(folders, "k")});
    EXPECT_FALSE(ReceivedRequest(*quitting).isEmpty());
    quitting.reset(); // closes the request and removes the socket
    EXPECT_TRUE(starts.Shows(open, "k|k"));
    EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "next")})));
    EXPECT_TRUE(starts.Shows(open, "next|k,next"));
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

namespace {

const QString kReadFailed = QStringLiteral("标签读取失败");

// Files dragged from the desktop and dropped on `target`.
void DropOn(QWidget* target, const QString& path) {
    const QPoint at = target->rect().center();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

// What is not a label file (a device that never ends, a FIFO nobody writes, a folder, a file
// far larger than any label) is refused through every door without being waited on or read;
// the designer goes on answering with its changed label as it was. A file just at the bound
// is read (its contents are then no label).
TEST(OpenRequests, WhatIsNotALabelFileIsRefusedThroughEveryDoor) {
    designjourney::Designer d{WriteLabels};
    CMainFrame& frame = *d.frame;
    const auto path = [&d](const QString& relative) { return d.folder.path(relative); };
    const QString k1 = path("Files/UserLabels/k1.zlf");
    const QString k5 = path("Files/UserLabels/k5.zlf");
    shelltest::WriteBytes(k5, shelltest::SampleLabelBytes());
    ASSERT_NE(frame.OpenDocumentFile(k5), nullptr);
    frame.CloseActiveDocument();
    for (const char* name : {"k1", "k3"})
        ASSERT_NE(
            frame.OpenDocumentFile(path("Files/UserLabels/" + QString::fromLatin1(name) + ".zlf")),
            nullptr);
    CQVRClientView* k3 = frame.ActiveView();
    QTest::keyClick(k3, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(k3, Qt::Key_Right);
    ASSERT_TRUE(k3->GetDocument()->IsModified());
    const QByteArray changed = designjourney::Encoded(k3->GetDocument()->Canvas());

    shelltest::FifoWatch fifo(path("Files/UserLabels/x.zlf"));
    const QString folder = path("Files/UserLabels/folder.zlf");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString huge = path("Files/UserLabels/huge.zlf");
    shelltest::WriteSparseFile(huge, kMaxLabelFileBytes + 1);
    // A label opened once, since replaced by a huge file: its recent entry.
    QFile::remove(k5);
    shelltest::WriteSparseFile(k5, kMaxLabelFileBytes + 1);

    struct Door {
        const char* name;
        std::function<void(const QString&)> open;
        QStringList paths;
    };
    const Door doors[] = {
        {"desktop",
         [](const QString& p) { EXPECT_TRUE(OpenFromDesktop(p, "/")); },
         {"/dev/zero", fifo.path(), folder, huge}},
        {"文件 › 打开",
         [&d](const QString& p) {
             d.prompt.files.push_back(p);
             d.Menu("文件(&F)", "打开(&O)...");
         },
         {"/dev/zero", fifo.path(), huge}},
        {"recent entry",
         [&frame](const QString& p) {
             const qsizetype index = frame.RecentFiles().indexOf(p);
             ASSERT_GE(index, 0);
             frame.Action(57616 + static_cast<int>(index))->trigger();
             EXPECT_FALSE(frame.RecentFiles().contains(p)) << "a file that does not open leaves";
         },
         {k5}},
        {"drop", [&frame](const QString& p) { DropOn(frame.ActiveView(), p); }, {huge}},
        {"label pane",
         [&frame](const QString& p) {
             auto* pane = frame.findChild<CUserLabelViewStandard*>(QStringLiteral("133"));
             ASSERT_NE(pane, nullptr);
             pane->RefreshTree();
             QTreeWidgetItem* item = pane->FindItem(p);
             ASSERT_NE(item, nullptr);
             pane->Tree()->setCurrentItem(item);
             pane->OpenLabel();
         },
         {huge}},
    };
    for (const Door& door : doors) {
        for (const QString& p : door.paths) {
            SCOPED_TRACE(std::string(door.name) + ": " + p.toStdString());
            d.prompt.messages.clear();
            frame.ActivateView(k3);
            door.open(p);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d.prompt.messages.isEmpty(); }, 10000));
            QTest::qWait(50);
            EXPECT_EQ(d.prompt.messages, QStringList{kReadFailed});
            EXPECT_EQ(frame.Views().size(), 2);
            // Still answering, its changed label as it was.
            EXPECT_TRUE(OpenFromDesktop(k1, "/"));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return frame.ActiveView() &&
                           frame.ActiveView()->GetDocument()->Canvas().filePath == k1;
                },
                10000));
            EXPECT_TRUE(k3->GetDocument()->IsModified());
            EXPECT_EQ(designjourney::Encoded(k3->GetDocument()->Canvas()), changed);
        }
    }
    EXPECT_FALSE(fifo.WaitedOn()) << "the FIFO was waited on";

    // At the bound the file is read: what it holds is no label.
    d.prompt.messages.clear();
    QFile::remove(huge);
    shelltest::WriteSparseFile(huge, kMaxLabelFileBytes);
    EXPECT_TRUE(OpenFromDesktop(huge, "/"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !d.prompt.messages.isEmpty(); }, 10000));
    ASSERT_EQ(d.prompt.messages.size(), 1);
    EXPECT_NE(d.prompt.messages[0], kReadFailed);
    EXPECT_EQ(frame.Views().size(), 2);
}

// A file taken from a sender while the designer quits is given back to be opened by the next
// designer: one its window never saw (the window thread's loop had ended), and one its
// window would not open any more (the window had closed).
TEST(OpenRequests, AFileTakenWhileQuittingIsGivenBack) {
    journey::ChildFolders folders;
    journey::InFolders in(folders);
    const QString socket = DesignerSocketPath(folders.program());
    DesignerInstance instance(socket);
    instance.Listen();
    ASSERT_TRUE(instance.IsListening());
    QStringList opened;
    bool windowOpen = true;
    instance.SetOpener([&](const QString& p) {
        if (!windowOpen)
            return false;
        opened << p;
        return true;
    });
    // Sent from another thread while this one runs no event loop, as at the end of the run.
    const auto send = [&socket](const QString& p) {
        bool taken = false;
        std::thread sender([&] {
            QLocalSocket s;
            s.connectToServer(socket);
            if (!s.waitForConnected(5000))
                return;
            s.write(EncodeOpenRequest(p));
            s.waitForBytesWritten(5000);
            char answer = 0;
            taken = s.waitForReadyRead(5000) && s.getChar(&answer) && answer == kOpenRequestQueued;
        });
        sender.join();
        return taken;
    };
    ASSERT_TRUE(send("/labels/first.zlf"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 5000));
    windowOpen = false;
    ASSERT_TRUE(send("/labels/closed.zlf"));
    QTest::qWait(300); // the window's retries come and go
    ASSERT_TRUE(send("/labels/on its way.zlf"));
    EXPECT_EQ(instance.Close(), (QStringList{"/labels/closed.zlf", "/labels/on its way.zlf"}));
    EXPECT_EQ(opened, QStringList{"/labels/first.zlf"});
    EXPECT_FALSE(instance.IsListening());
    EXPECT_FALSE(QFileInfo::exists(socket));
    // Nobody is told a file is taken any more.
    EXPECT_FALSE(send("/labels/late.zlf"));
}

namespace {

// The descriptors the process `pid` holds.
int OpenDescriptors(qint64 pid) {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::Files | QDir::System).size());
}

// Connections to `socketPath` that send nothing, until `count` are made or nobody listens
// any more.
std::vector<int> Flood(const QByteArray& socketPath, int count) {
    std::vector<int> held;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    const QDeadlineTimer deadline(30000);
    while (static_cast<int>(held.size()) < count && !deadline.hasExpired()) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            held.push_back(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EAGAIN)
            break;          // the socket is gone
        QThread::msleep(2); // the designer's queue of connections is full
    }
    return held;
}

// Of `held`, those the designer has not closed.
int StillOpen(const std::vector<int>& held) {
    int open = 0;
    for (const int fd : held) {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            ++open;
    }
    return open;
}

bool Listening(const QString& socketPath) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    return probe.waitForConnected(1000);
}

} // namespace

// Connections held by another program of the user's take the designer's descriptors: the
// designer holds only a few and closes the rest at once, and when accept() fails all the same
// (a low limit) it listens again once descriptors are free, so the next "open" still reaches
// it, not a second designer.
TEST(OpenRequestProcesses, AFloodOfConnectionsNeverStopsTheDesignerListening) {
    struct Case {
        const char* what;
        int spare; // descriptors left to the designer beyond those it holds
        int connections;
        bool acceptFails; // the server stops before all are made
    };
    const Case cases[] = {
        {"many more connections than descriptors", 160, 400, false},
        {"too few descriptors for even a few", 8, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journey::ChildFolders folders;
        journey::InFolders in(folders);
        Starts starts(folders, folders.path("state.log"));
        QProcess& designer = starts.Start({});
        ASSERT_TRUE(starts.Shows(designer, "|"));
        const auto pid = static_cast<pid_t>(designer.processId());
        rlimit original{};
        ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, nullptr, &original), 0);
        rlimit limit = original;
        // Painting may start a thread a core meanwhile, each holding a descriptor.
        const int painting = c.acceptFails ? 0 : QThread::idealThreadCount();
        limit.rlim_cur = rlim_t(OpenDescriptors(pid) + c.spare + painting);
        ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &limit, nullptr), 0);

        const QString socket = DesignerSocketPath(folders.program());
        std::vector<int> held = Flood(QFile::encodeName(socket), c.connections);
        EXPECT_FALSE(held.empty());
        EXPECT_EQ(static_cast<int>(held.size()) < c.connections, c.acceptFails) << held.size();
        // The designer holds a few at most.
        EXPECT_TRUE(QTest::qWaitFor([&] { return StillOpen(held) <= 64; }, 30000))
            << StillOpen(held) << " of " << held.size() << " held";
        for (const int fd : held)
            ::close(fd);
        // Descriptors are free again. Not only those of the flood: painting starts threads
        // that may have taken the few left under the low limit meanwhile.
        ASSERT_EQ(::prlimit(pid, RLIMIT_NOFILE, &original, nullptr), 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Listening(socket); }, 10000))
            << "the designer does not listen any more";
        EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "d")})));
        EXPECT_TRUE(starts.Shows(designer, "d|d"));
        EXPECT_EQ(starts.Labels().size(), 1u) << "a second designer runs";
    }
}

namespace {

const QString kQuitQuestion = QStringLiteral("设计器中的标签已改变，是否保存更改？");

// Gives the keyboard to the window of the designer `pid` whose title ends with `title`, as a
// click on it would.
void FocusDesigner(qint64 pid, const QString& title) {
    const auto run = testsupport::runProcess(
        "xdotool", {"search", "--sync", "--onlyvisible", "--pid", QString::number(pid), "--name",
                    QRegularExpression::escape(title) + "$", "windowfocus", "--sync"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// k3 opened from the desktop, changed and 文件 › 退出 chosen with the keys; while the save
// question is up, o4 and o5 are opened from the desktop; then `reply` is typed.
void HandOverDuringTheQuitQuestion(const QString& reply) {
    journey::ChildFolders folders;
    Starts starts(folders, folders.path("state.log"));
    starts.Environment().insert("QT_QPA_PLATFORM", "xcb");
    starts.Environment().insert("QVR_DRIVER_ANSWER", "none");
    // With its quick-entry library, as installed: nothing else is asked at the start.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QVR_BUILT_PROGRAM_DIR "/libQVRDataPrint.so"),
                            folders.program() + "/libQVRDataPrint.so"));
    const QString k3 = UserLabel(folders, "k3");
    const QByteArray original = shelltest::ReadBytes(k3);
    QProcess& designer = starts.Start({"open", k3});
    ASSERT_TRUE(starts.Shows(designer, "k3|k3"));
    FocusDesigner(designer.processId(), "- k3");
    RealKeys({"ctrl+a", "Right"});
    Pause(300);
    RealKeys({"alt+f", "x"});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return folders.DriverEvents().contains("shown " + kQuitQuestion); }, 15000))
        << folders.DriverEvents().join('\n').toStdString();
    EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "o4")})));
    EXPECT_TRUE(
        HandedOver(starts.Start({"open", "o5.zlf"}, folders.path("program/Files/UserLabels"))));
    UserLabel(folders, "o5");
    Pause(300);
    Screen(ShotFolder(), "quit_question_" + QString(reply).replace('+', '_'));
    RealKeys({reply});

    if (reply == "Escape") {
        // Not quitting: the labels open here.
        EXPECT_TRUE(starts.Shows(designer, "o5|k3,o4,o5"));
        EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "o6")})));
        EXPECT_TRUE(starts.Shows(designer, "o6|k3,o4,o5,o6"));
        EXPECT_EQ(designer.state(), QProcess::Running);
        EXPECT_EQ(shelltest::ReadBytes(k3), original);
    } else {
        ASSERT_TRUE(designer.waitForFinished(30000));
        EXPECT_EQ(designer.exitCode(), 0);
        // A designer started for them, which then takes the next.
        const qint64 next = starts.OtherShows({designer.processId()}, "o5|o4,o5");
        ASSERT_NE(next, 0) << "the labels did not open";
        EXPECT_TRUE(HandedOver(starts.Start({"open", UserLabel(folders, "o6")})));
        EXPECT_TRUE(QTest::qWaitFor([&] { return starts.Labels()[next] == "o6|o4,o5,o6"; }, 60000))
            << starts.Labels()[next].toStdString();
        EXPECT_EQ(starts.Labels().size(), 2u);
        if (reply == "alt+y")
            EXPECT_NE(shelltest::ReadBytes(k3), original) << "是 saved the change";
        else
            EXPECT_EQ(shelltest::ReadBytes(k3), original) << "否 dropped the change";
    }
}

} // namespace

// The labels opened while the quit question is up open whatever the answer: 是 and 否 quit,
// so they open in a designer started for them; Esc stays, so they open here.
class QuitQuestion : public ::testing::TestWithParam<const char*> {};

TEST_P(QuitQuestion, LabelsHandedOverMeanwhileOpen) {
    if (!testsupport::InXvfbChild()) {
        ASSERT_TRUE(testsupport::haveProgram("xdotool"));
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        RunInXvfb((std::string(test->test_suite_name()) + "." + test->name()).c_str());
        return;
    }
    HandOverDuringTheQuitQuestion(QString::fromLatin1(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(OpenRequestsXvfb, QuitQuestion,
                         ::testing::Values("alt+y", "alt+n", "Escape"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string reply = info.param;
                             return reply == "alt+y"   ? std::string("Yes")
                                    : reply == "alt+n" ? std::string("No")
                                                       : std::string("Escape");
                         });
