// One window per open label: opening a label that is open already (文件 › 打开, a recent entry
// of the 文件 menu, a dropped file, the label pane) brings the open one to the front with its
// unsaved change; and the save question on 退出, 关闭所有标签 and the window's close is asked
// over its own label. The designer as the program starts it, with its own message boxes and
// file dialog, driven by real keys and pointer on an X server: each test runs itself again
// under xvfb-run; the screenshot goes to build/tests/shell_xvfb_open_labels/.
#include "DesignJourneySupport.h"
#include "XvfbSupport.h"

#include "canvas/UserPrompt.h"
#include "model/QtTranslations.h"
#include "shell/LabelLibraryPane.h"

#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTabBar>
#include <QUrl>
#include <QWindow>

using namespace vantrix;
using namespace xvfbtest;

namespace {

const QString kQuestion = QStringLiteral("设计器中的标签已改变，是否保存更改？");

QString ShotFolder() {
    return QCoreApplication::applicationDirPath() + "/shell_xvfb_open_labels";
}

QString UserLabel(const shelltest::ProgramFolder& folder, const QString& relative) {
    return folder.path("Files/UserLabels/" + relative);
}

// The labels k1, k2 and k3 in the user's labels, a k3 in the category "other" and a K3.
void WriteLabels(shelltest::ProgramFolder& folder) {
    ASSERT_TRUE(QDir().mkpath(UserLabel(folder, "other")));
    for (const char* name : {"k1.zlf", "k2.zlf", "k3.zlf", "other/k3.zlf", "K3.zlf"})
        shelltest::WriteBytes(UserLabel(folder, QString::fromLatin1(name)),
                              shelltest::SampleLabelBytes());
}

// The designer as the program starts it, with the program's own message boxes and file
// dialog, on the screen with the keyboard.
struct OnScreen {
    designjourney::Designer d{WriteLabels};
    WidgetUserPrompt prompt;
    CMainFrame& frame = *d.frame;

    OnScreen() {
        EXPECT_TRUE(InstallQtTranslations());
        SetPrompt(&prompt);
        SetPicker(nullptr);
        ShowPromptsIn(prompt, &frame);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        TakeKeyboard(&frame);
    }
    ~OnScreen() {
        for (CQVRClientView* view : frame.Views())
            view->GetDocument()->Canvas().MarkSaved();
        SetPrompt(nullptr);
    }

    QString Path(const QString& relative) const { return UserLabel(d.folder, relative); }
    QTabBar* Tabs() const { return frame.findChild<QTabBar*>(QStringLiteral("documentTabs")); }
    QString CurrentTab() const { return Tabs()->tabText(Tabs()->currentIndex()); }
    QStringList TabTexts() const {
        QStringList texts;
        for (int i = 0; i < Tabs()->count(); ++i)
            texts << Tabs()->tabText(i);
        return texts;
    }

    // 文件 › 打开 with the keys, the path typed into the file dialog, Enter.
    void OpenByDialog(const QString& path) {
        TakeKeyboard(&frame);
        bool typed = false;
        testsupport::WhenModal("QFileDialog", [&](QWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
            TakeKeyboard(dialog);
            RealType(path);
            RealKeys({"Return"});
            typed = true;
        });
        RealKeys({"alt+f", "o"});
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return typed && !QApplication::activeModalWidget(); }, 15000));
        TakeKeyboard(&frame);
    }

    // The recent entry `digit` of the 文件 menu, by its key.
    void OpenRecent(const char* digit) {
        TakeKeyboard(&frame);
        RealKeys({"alt+f", digit});
        // A person's pause after the menu: a click straight after it closes is not taken.
        QTest::qWait(500);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }

    // A click on the first tab named `name`.
    void ClickTab(const QString& name) {
        const int index = static_cast<int>(TabTexts().indexOf(name));
        ASSERT_GE(index, 0) << name.toStdString();
        RealClickAt(Tabs()->mapToGlobal(Tabs()->tabRect(index).center()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentTab() == name; }, 5000))
            << name.toStdString()
            << " not in front after a click on its tab; in front: " << CurrentTab().toStdString();
    }

    // Files dragged from the desktop and dropped on the window.
    void Drop(const QString& path) {
        QWidget* target = frame.ActiveView();
        const QPoint at = target->rect().center();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QTest::qWait(100); // the drop opens its files once it has finished
    }

    // A double click on the label in the pane "我的标签".
    void OpenFromPane(const QString& path) {
        auto* pane = frame.findChild<CUserLabelViewStandard*>(QStringLiteral("133"));
        ASSERT_NE(pane, nullptr);
        QTreeWidgetItem* item = pane->FindItem(path);
        ASSERT_NE(item, nullptr) << path.toStdString();
        pane->Tree()->scrollToItem(item);
        const QRect rect = pane->Tree()->visualItemRect(item);
        RealClickAt(pane->Tree()->viewport()->mapToGlobal(rect.center()), 1, 2);
        TakeKeyboard(&frame);
    }

    // Ctrl+A and an arrow key on the active label: every element moves.
    void Change() {
        CQVRStandardDoc* doc = frame.ActiveView()->GetDocument();
        const QByteArray before = designjourney::Encoded(doc->Canvas());
        TakeKeyboard(&frame);
        RealKeys({"ctrl+a", "Right"});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return designjourney::Encoded(doc->Canvas()) != before && doc->IsModified(); },
            5000));
    }
};

// What was on the screen while a save question was asked.
struct Asked {
    QString text;
    QString activeLabel; // the active label's name
    QString frontTab;    // the tab in front
    bool labelShown = false;
};

// Answers each save question in turn with the next of `replies` (xdotool key names), typed
// on the keyboard of the box, and notes what the screen showed meanwhile; a screenshot of
// the first when `shot` is given.
class QuestionAnswerer {
public:
    QuestionAnswerer(OnScreen& screen, QStringList replies, QString shot = {})
        : screen_(screen), replies_(std::move(replies)), shot_(std::move(shot)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start(20);
    }
    std::vector<Asked> asked;

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box lives on the stack of its question: the next may have the same address, so
        // the one answered is watched until it is gone.
        if (!box || busy_ || answered_)
            return;
        busy_ = true;
        CQVRClientView* view = screen_.frame.ActiveView();
        Asked a{box->text(), view ? view->windowTitle() : QString(), screen_.CurrentTab(),
                view && view->isVisible()};
        asked.push_back(a);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        TakeKeyboard(box);
        if (asked.size() == 1 && !shot_.isEmpty()) {
            Pause(500);
            Screen(ShotFolder(), shot_);
        }
        answered_ = box;
        RealKeys({replies_.value(static_cast<qsizetype>(asked.size()) - 1, "Escape")});
        busy_ = false;
    }

    OnScreen& screen_;
    QStringList replies_;
    QString shot_;
    QTimer timer_;
    QPointer<QMessageBox> answered_;
    bool busy_ = false;
};

void ExpectStillOpen(OnScreen& s, CQVRClientView* k3, const QByteArray& changed, const char* door) {
    SCOPED_TRACE(door);
    EXPECT_EQ(s.frame.Views().size(), 3) << s.TabTexts().join(',').toStdString();
    EXPECT_EQ(s.frame.ActiveView(), k3);
    EXPECT_EQ(s.CurrentTab(), QStringLiteral("k3"));
    EXPECT_TRUE(k3->isVisible());
    EXPECT_TRUE(k3->GetDocument()->IsModified());
    EXPECT_EQ(designjourney::Encoded(k3->GetDocument()->Canvas()), changed);
    EXPECT_EQ(QApplication::focusWidget(), k3) << "the keys go to the label brought to the front";
}

void EveryDoorFindsTheOpenLabel() {
    OnScreen s;
    for (const char* name : {"k1.zlf", "k2.zlf", "k3.zlf"})
        s.OpenByDialog(s.Path(QString::fromLatin1(name)));
    ASSERT_EQ(s.TabTexts(), (QStringList{"k1", "k2", "k3"}));
    CQVRClientView* k3 = s.frame.ActiveView();
    s.Change();
    const QByteArray changed = designjourney::Encoded(k3->GetDocument()->Canvas());
    // A link to the label and a path through a linked folder name the same file.
    ASSERT_TRUE(QFile::link(s.Path("k3.zlf"), s.d.folder.path("k3-link.zlf")));
    ASSERT_TRUE(QFile::link(s.d.folder.path("Files/UserLabels"), s.d.folder.path("labels")));

    s.ClickTab("k1");
    s.OpenRecent("1");
    ExpectStillOpen(s, k3, changed, "recent entry");
    s.ClickTab("k1");
    s.OpenByDialog(s.Path("k3.zlf"));
    ExpectStillOpen(s, k3, changed, "文件 › 打开");
    s.ClickTab("k2");
    s.OpenByDialog(s.d.folder.path("labels/k3.zlf"));
    ExpectStillOpen(s, k3, changed, "文件 › 打开 through a linked folder");
    s.ClickTab("k1");
    s.Drop(s.d.folder.path("k3-link.zlf"));
    ExpectStillOpen(s, k3, changed, "drop of a link");
    s.ClickTab("k2");
    s.OpenFromPane(s.Path("k3.zlf"));
    ExpectStillOpen(s, k3, changed, "label pane");

    // The same name in another folder, and a name that differs in case: labels of their own.
    s.OpenByDialog(s.Path("other/k3.zlf"));
    s.OpenByDialog(s.Path("K3.zlf"));
    EXPECT_EQ(s.TabTexts(), (QStringList{"k1", "k2", "k3", "k3", "K3"}));
    const QList<CQVRClientView*> views = s.frame.Views();
    ASSERT_EQ(views.size(), 5);
    EXPECT_EQ(views[3]->GetDocument()->Canvas().filePath, s.Path("other/k3.zlf"));
    EXPECT_EQ(views[4]->GetDocument()->Canvas().filePath, s.Path("K3.zlf"));
    for (CQVRClientView* view : {views[3], views[4]})
        EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(designjourney::Encoded(k3->GetDocument()->Canvas()), changed);
}

// Open k1, k2, k3; change k3; reopen k3 by its recent entry; Ctrl+A, Delete, Ctrl+S; leave
// with 是 to every question. The file keeps what was saved last.
void TheSavedDeletionStays() {
    OnScreen s;
    const QByteArray original = shelltest::ReadBytes(s.Path("k3.zlf"));
    for (const char* name : {"k1.zlf", "k2.zlf", "k3.zlf"})
        s.OpenByDialog(s.Path(QString::fromLatin1(name)));
    ASSERT_EQ(s.TabTexts(), (QStringList{"k1", "k2", "k3"}));
    CQVRClientView* k3 = s.frame.ActiveView();
    s.Change();
    s.OpenRecent("1");
    EXPECT_EQ(s.TabTexts(), (QStringList{"k1", "k2", "k3"}));
    EXPECT_EQ(s.frame.ActiveView(), k3);
    UIBaseCanvas& shown = s.frame.ActiveView()->GetDocument()->Canvas();
    RealKeys({"ctrl+a", "Delete", "ctrl+s"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shown.elements.empty() && !shown.IsModified(); }, 5000));
    const QByteArray emptied = designjourney::Encoded(shown);
    EXPECT_EQ(shelltest::ReadBytes(s.Path("k3.zlf")), emptied);
    EXPECT_LT(emptied.size(), original.size());

    QuestionAnswerer answers(s, {"alt+y", "alt+y", "alt+y", "alt+y"});
    RealKeys({"alt+f", "x"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !s.frame.isVisible() && !QApplication::activeModalWidget(); }, 15000));
    EXPECT_EQ(answers.asked.size(), 0u) << "nothing was left unsaved";
    EXPECT_EQ(shelltest::ReadBytes(s.Path("k3.zlf")), emptied);
    for (const char* name : {"k1.zlf", "k2.zlf", "other/k3.zlf", "K3.zlf"})
        EXPECT_EQ(shelltest::ReadBytes(s.Path(QString::fromLatin1(name))),
                  shelltest::SampleLabelBytes())
            << name;
}

enum class Closer { Exit, CloseAll, WindowClose };

// Runs `act` once a popup menu is open, from the menu's own event loop.
void WhenPopup(std::function<void()> act) {
    auto* timer = new QTimer;
    auto polls = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, polls, act] {
        QWidget* popup = QApplication::activePopupWidget();
        if ((popup && popup->isVisible()) || ++*polls > 500) {
            timer->stop();
            timer->deleteLater();
            if (popup)
                act();
            else
                ADD_FAILURE() << "no popup menu";
        }
    });
    timer->start(10);
}

// k1, k2 and k3 changed, k3 in front; `closer` asks about each in turn, answered with
// `replies`: every question is asked with its own label active and in front.
void AskOverEachLabel(Closer closer, const QStringList& replies, const QString& shot) {
    OnScreen s;
    std::map<QString, QByteArray> changed;
    for (const char* name : {"k1", "k2", "k3"}) {
        ASSERT_NE(s.frame.OpenDocumentFile(s.Path(QString::fromLatin1(name) + ".zlf")), nullptr);
        s.Change();
        changed[QString::fromLatin1(name)] =
            designjourney::Encoded(s.frame.ActiveView()->GetDocument()->Canvas());
    }
    const QList<CQVRClientView*> views = s.frame.Views();
    ASSERT_EQ(s.CurrentTab(), QStringLiteral("k3"));

    QuestionAnswerer answers(s, replies, shot);
    switch (closer) {
    case Closer::Exit:
        RealKeys({"alt+f", "x"});
        break;
    case Closer::CloseAll: {
        // The tab menu of k3, then 关闭所有标签(&A); the menu runs its own loop from the click.
        bool chosen = false;
        WhenPopup([&chosen] {
            RealKeys({"a"});
            chosen = true;
        });
        const int index = static_cast<int>(s.TabTexts().indexOf("k3"));
        RealClickAt(s.Tabs()->mapToGlobal(s.Tabs()->tabRect(index).center()), 3);
        EXPECT_TRUE(QTest::qWaitFor([&chosen] { return chosen; }, 5000));
        break;
    }
    case Closer::WindowClose:
        s.frame.windowHandle()->close(); // as the window manager's close asks
        break;
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return answers.asked.size() >= 3 && !QApplication::activeModalWidget(); }, 20000));
    QTest::qWait(100);
    ASSERT_EQ(answers.asked.size(), 3u);
    const QStringList order{"k1", "k2", "k3"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(answers.asked[i].text, kQuestion);
        EXPECT_EQ(answers.asked[i].activeLabel, order[static_cast<qsizetype>(i)]);
        EXPECT_EQ(answers.asked[i].frontTab, order[static_cast<qsizetype>(i)]);
        EXPECT_TRUE(answers.asked[i].labelShown);
    }

    // Each answer went to the label asked about: 是 saved it, 否 dropped its change, Esc
    // kept it open and changed.
    QStringList open;
    for (qsizetype i = 0; i < 3; ++i) {
        const QString name = order[i];
        const QByteArray onDisk = shelltest::ReadBytes(s.Path(name + ".zlf"));
        SCOPED_TRACE(name.toStdString() + " answered " + replies[i].toStdString());
        if (replies[i] == "alt+y" || replies[i] == "Return") {
            EXPECT_EQ(onDisk, changed[name]);
        } else {
            EXPECT_EQ(onDisk, shelltest::SampleLabelBytes());
        }
        if (replies[i] == "Escape") {
            open << name;
            EXPECT_TRUE(views[i]->GetDocument()->IsModified());
        }
    }
    QStringList left;
    for (CQVRClientView* view : s.frame.Views())
        left << view->windowTitle();
    EXPECT_EQ(left, open);
    EXPECT_EQ(s.frame.isVisible(), closer == Closer::CloseAll || !open.isEmpty());
}

} // namespace

TEST(OpenLabelsXvfb, EveryDoorBringsTheOpenLabelToTheFront) {
    if (!testsupport::InXvfbChild()) {
        ASSERT_TRUE(testsupport::haveProgram("xdotool"));
        RunInXvfb("OpenLabelsXvfb.EveryDoor*");
        return;
    }
    EveryDoorFindsTheOpenLabel();
}

TEST(OpenLabelsXvfb, ReopenedByItsRecentEntryASavedDeletionStays) {
    if (!testsupport::InXvfbChild()) {
        RunInXvfb("OpenLabelsXvfb.ReopenedByItsRecentEntry*");
        return;
    }
    TheSavedDeletionStays();
}

// 退出 answered 否, Enter (是), 是; 关闭所有标签 Esc, 否, 是; the window's close 是, 否, Esc.
TEST(OpenLabelsXvfb, EachSaveQuestionIsAskedOverItsOwnLabel) {
    if (!testsupport::InXvfbChild()) {
        RunInXvfb("OpenLabelsXvfb.EachSaveQuestion*");
        return;
    }
    const struct {
        Closer closer;
        QStringList replies;
        const char* shot;
    } cases[] = {
        {Closer::Exit, {"alt+n", "Return", "alt+y"}, "save_question_over_k1"},
        {Closer::CloseAll, {"Escape", "alt+n", "alt+y"}, ""},
        {Closer::WindowClose, {"alt+y", "alt+n", "Escape"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.closer));
        AskOverEachLabel(c.closer, c.replies, QString::fromLatin1(c.shot));
    }
}
