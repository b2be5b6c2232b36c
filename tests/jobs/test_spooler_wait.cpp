// The print windows' questions to a spooler that does not answer: the test cupsd stopped with
// SIGSTOP, or CUPS_SERVER pointed at a listener that takes connections and never answers.
// Through the real windows on Xvfb: while the printer list or a printer's defaults are asked
// for, a timer of the window's thread keeps firing and a real click on 取消 ends the wait
// within 2 s; a question left alone ends at the spooler's limit and says so. A page stopped
// during its printer lookup gives its key back, and the next 打印 ends at the limit instead of
// waiting on the lookup that was left. When the list comes late, the focus is back where it
// was and Enter is 确定: the printer choice imports, the print settings keep a changed box.
// The screens of the print settings during its first
// list, during 刷新列表, after a list left alone and opened by a click in the quick print or
// the proof print, and of the printer choice opened by a click in the paper wizard, are saved
// beside the test program (print_settings_waiting_xvfb.png, print_settings_refresh_xvfb.png,
// print_settings_no_spooler_xvfb.png, print_settings_from_quick_print_xvfb.png,
// print_settings_from_proof_print_xvfb.png, printer_choice_from_paper_wizard_xvfb.png); a
// window the X server shows black was never drawn.
#include "PrintDialogTestSupport.h"
#include "XvfbClicks.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/print/CupsTestServer.h"
#include "tests/print/SilentSpooler.h"

#include "canvas/ui/UIControls.h"
#include "data/DbWaitLine.h"
#include "jobs/PaperWizard.h"
#include "jobs/PrintSetting.h"
#include "jobs/PrintWizard.h"
#include "jobs/SQLiteHelper.h"
#include "jobs/SettingsFile.h"
#include "jobs/UIBasePrint.h"
#include "model/DLabel.h"
#include "print/PrinterCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <csignal>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

enum class StallKind { Stopped, Silent };

struct Spoolers {
    testsupport::CupsTestServer cups;
    testsupport::SilentListener silent;
};

// The spooler stops answering from Begin() until End() or the end of the scope.
class Stall {
public:
    Stall(Spoolers& spoolers, StallKind kind) : s_(spoolers), kind_(kind) {}
    ~Stall() { End(); }
    void Begin() {
        if (kind_ == StallKind::Stopped)
            ::kill(static_cast<pid_t>(s_.cups.pid()), SIGSTOP);
        else
            testsupport::PointSpoolerAt(s_.silent.server());
        on_ = true;
    }
    void End() {
        if (!on_)
            return;
        on_ = false;
        if (kind_ == StallKind::Stopped)
            ::kill(static_cast<pid_t>(s_.cups.pid()), SIGCONT);
        else
            testsupport::PointSpoolerAt(s_.cups.socket());
    }

private:
    Spoolers& s_;
    StallKind kind_;
    bool on_ = false;
};

// Short limits for the waits left alone.
class ShortLimits {
public:
    ShortLimits() { SetSpoolerLimits({1000, 1500}); }
    ~ShortLimits() { SetSpoolerLimits({}); }
};

template <typename Dialog> Dialog* ActiveModal() {
    return dynamic_cast<Dialog*>(QApplication::activeModalWidget());
}

template <typename Dialog> DbWaitLine* ModalWait() {
    Dialog* d = ActiveModal<Dialog>();
    return d ? d->waitLine() : nullptr;
}

template <typename Dialog> QWidget* ModalButton(const char* id) {
    Dialog* d = ActiveModal<Dialog>();
    return d ? d->template findChild<QPushButton*>(QString::fromLatin1(id)) : nullptr;
}

bool Exposed(QWidget& w) {
    return w.isVisible() && w.windowHandle() && w.windowHandle()->isExposed();
}

// Saves the screen as `shot` and holds the window's place on it against a window that was
// never drawn (the X server shows it black).
void ExpectDrawnOnScreen(const QWidget* window, const QString& shot) {
    ASSERT_EQ(testsupport::GrabXvfbScreen(shot).exitCode, 0);
    const QImage screen(shot);
    const QRect place = QRect(window->mapToGlobal(QPoint(0, 0)), window->size()) & screen.rect();
    ASSERT_FALSE(place.isEmpty());
    int black = 0;
    for (int y = place.top(); y <= place.bottom(); ++y)
        for (int x = place.left(); x <= place.right(); ++x)
            black += (screen.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
    EXPECT_LT(black, place.width() * place.height() / 10) << "the window was not drawn";
}

// Steps run one after the other from a 10 ms timer while the window under test holds the
// thread in its modal loops; each step says when it is done. A 50 ms heartbeat counts how
// often the window's thread came round while a wait was on.
class Script {
public:
    using Step = std::function<bool()>;
    int ticksWhileWaiting = -1;
    qint64 stopMs = -1;   // from the click to the end of the wait
    qint64 waitedMs = -1; // a wait left alone, from its start to its end
    QString shot; // where the screen is saved during the wait (before the click), when named

    Script() {
        heartbeat_.setInterval(50);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] { ++ticks_; });
    }
    void Then(Step step) { steps_.push_back(std::move(step)); }

    // Once `wait` has run a second, the person clicks `button`; the wait must then end.
    void ClickDuringWait(std::function<DbWaitLine*()> wait, std::function<QWidget*()> button) {
        ActDuringWait(wait, [button] { XClickWidget(button()); });
    }
    // Once `wait` has run a second, `act` runs (a click, the spooler answering at last); the
    // wait must then end.
    void ActDuringWait(std::function<DbWaitLine*()> wait, std::function<void()> act) {
        StartWhenWaiting(wait);
        Then([this, wait, act] {
            if (clock_.elapsed() < 1000)
                return false;
            ticksWhileWaiting = ticks_;
            if (!shot.isEmpty())
                ExpectDrawnOnScreen(wait()->window(), shot);
            act();
            clock_.restart();
            return true;
        });
        Then([this, wait] {
            DbWaitLine* w = wait();
            if (w && w->Waiting())
                return false;
            stopMs = clock_.elapsed();
            heartbeat_.stop();
            return true;
        });
    }
    // A wait left alone, until it ends by itself.
    void LeaveWait(std::function<DbWaitLine*()> wait) {
        StartWhenWaiting(wait);
        if (!shot.isEmpty()) {
            Then([this, wait] {
                if (clock_.elapsed() < 500)
                    return false;
                ExpectDrawnOnScreen(wait()->window(), shot);
                return true;
            });
        }
        Then([this, wait] {
            DbWaitLine* w = wait();
            if (w && w->Waiting())
                return false;
            waitedMs = clock_.elapsed();
            ticksWhileWaiting = ticks_;
            heartbeat_.stop();
            return true;
        });
    }

    // Runs `exec` (the window's modal loop) with the steps; gives whether all ran.
    bool Run(const std::function<void()>& exec) {
        size_t at = 0;
        QElapsedTimer stuck;
        stuck.start();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (at >= steps_.size())
                return;
            if (steps_[at]()) {
                ++at;
                stuck.restart();
            } else if (stuck.elapsed() > 30000) {
                ADD_FAILURE() << "stuck at step " << at;
                at = steps_.size() + 1;
                while (QWidget* open = QApplication::activeModalWidget())
                    open->close();
            }
        });
        poll.start();
        exec();
        poll.stop();
        heartbeat_.stop();
        return at == steps_.size();
    }

private:
    void StartWhenWaiting(const std::function<DbWaitLine*()>& wait) {
        Then([this, wait] {
            DbWaitLine* w = wait();
            if (!w || !w->Waiting())
                return false;
            ticks_ = 0;
            heartbeat_.start();
            clock_.start();
            return true;
        });
    }

    std::vector<Step> steps_;
    QTimer heartbeat_;
    int ticks_ = 0;
    QElapsedTimer clock_;
};

// Once the wait in the modal `Dialog` is over: `look` reads it, the spooler answers again, the
// dialog closes and then the window that opened it.
template <typename Dialog>
void CloseAfterWait(Script& script, Stall& stall, QDialog& window,
                    std::function<void(Dialog&)> look) {
    script.Then([&stall, look] {
        Dialog* dialog = ActiveModal<Dialog>();
        look(*dialog);
        stall.End();
        dialog->reject();
        return true;
    });
    script.Then([&window] {
        if (ActiveModal<Dialog>())
            return false;
        window.reject();
        return true;
    });
}

const QString kStoppedNote = QStringLiteral("已停止获取打印机列表。");
const QString kNoAnswerNote = QStringLiteral("无法连接打印服务，未能获取打印机列表！");

void ExpectStoppedByClick(const Script& script) {
    EXPECT_GE(script.ticksWhileWaiting, 10) << "the window's thread went on during the wait";
    EXPECT_GE(script.stopMs, 0);
    EXPECT_LT(script.stopMs, 2000);
}

void ExpectEndedAtLimit(const Script& script) {
    EXPECT_GE(script.ticksWhileWaiting, 10) << "the window's thread went on during the wait";
    EXPECT_GE(script.waitedMs, 0);
    EXPECT_LT(script.waitedMs, 10000) << "limits of 1 s to connect and 1.5 s a call";
}

// The print settings dialog opened from another window by the click `open`; its printer
// list stalls and 取消 stops it.
void SettingsOpenedBy(Stall& stall, QDialog& window, const QString& shot,
                      const std::function<void()>& open) {
    Script script;
    script.shot = QCoreApplication::applicationDirPath() + "/" + shot;
    QString note;
    script.Then([&] {
        if (!Exposed(window))
            return false;
        stall.Begin();
        open();
        return true;
    });
    script.ClickDuringWait(ModalWait<CPrintSetting>,
                           [] { return ModalButton<CPrintSetting>("2"); });
    CloseAfterWait<CPrintSetting>(script, stall, window, [&](CPrintSetting& settings) {
        note = settings.page()->ListNote();
        EXPECT_TRUE(settings.isVisible()) << "取消 during the wait only stops it";
    });
    EXPECT_TRUE(script.Run([&] { window.exec(); }));
    ExpectStoppedByClick(script);
    EXPECT_EQ(note, kStoppedNote);
}

void ChangePort(Stall& stall) {
    ProgramFolder folder;
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = R"([{"name":"S100"}])";
    CQVRPreviewStandard dlg(&job);
    SettingsOpenedBy(stall, dlg, "print_settings_from_quick_print_xvfb.png",
                     [&] { XClick(dlg, CQVRPreviewStandard::kChangePort); });
}

void ProofSettings(Stall& stall) {
    ProgramFolder folder;
    DPaper paper;
    paper.labelWidth = 5000;
    paper.labelHeight = 3000;
    paper.dpi = 203;
    paper.labelId = kLabelId;
    ElementMap elements;
    CPrintWizard dlg(1, QStringLiteral("样张"), paper, elements, {}, 1);
    SettingsOpenedBy(stall, dlg, "print_settings_from_proof_print_xvfb.png",
                     [&] { XClickWidget(dlg.findChild<QPushButton*>(QStringLiteral("13235"))); });
}

void Refresh(Stall& stall) {
    ProgramFolder folder;
    CPrintSetting dlg(1, testsupport::CupsTestServer::kQueue);
    Script script;
    QString note;
    int rowsAfter = -1;
    script.Then([&] {
        if (!dlg.Listed() || !Exposed(dlg))
            return false;
        EXPECT_EQ(dlg.findChild<QTreeWidget*>("13012")->topLevelItemCount(), 1);
        stall.Begin();
        XClickWidget(dlg.findChild<QPushButton*>("13015"));
        return true;
    });
    script.shot = QCoreApplication::applicationDirPath() + "/print_settings_refresh_xvfb.png";
    script.ClickDuringWait([&] { return dlg.waitLine(); },
                           [&] { return dlg.findChild<QPushButton*>("2"); });
    script.Then([&] {
        note = dlg.page()->ListNote();
        rowsAfter = dlg.findChild<QTreeWidget*>("13012")->topLevelItemCount();
        stall.End();
        dlg.reject();
        return true;
    });
    EXPECT_TRUE(script.Run([&] { dlg.exec(); }));
    ExpectStoppedByClick(script);
    EXPECT_EQ(note, kStoppedNote);
    EXPECT_EQ(rowsAfter, 0);
}

// 导入打印机参数: the printer choice's list stalls (`atOk` false), or its 确定 once a printer
// is chosen (`atOk` true); 取消 stops either without a message.
void ImportFromPrinter(Stall& stall, bool atOk) {
    testsupport::ScriptedPrompt prompt;
    CPaperWizard wizard(1);
    Script script;
    QString note;
    bool choiceOpen = false;
    script.Then([&] {
        if (!Exposed(wizard))
            return false;
        if (!atOk)
            stall.Begin();
        XClickWidget(wizard.findChild<QPushButton*>("15230"));
        return true;
    });
    if (atOk) {
        script.Then([&] {
            CDevModeDlg* choice = ActiveModal<CDevModeDlg>();
            if (!choice || !choice->Listed() || !Exposed(*choice))
                return false;
            auto* box = choice->findChild<QComboBox*>("15232");
            box->setCurrentIndex(box->findText(testsupport::CupsTestServer::kQueue));
            stall.Begin();
            XClickWidget(choice->findChild<QPushButton*>("1"));
            return true;
        });
    }
    if (!atOk)
        script.shot =
            QCoreApplication::applicationDirPath() + "/printer_choice_from_paper_wizard_xvfb.png";
    script.ClickDuringWait(ModalWait<CDevModeDlg>, [] { return ModalButton<CDevModeDlg>("2"); });
    CloseAfterWait<CDevModeDlg>(script, stall, wizard, [&](CDevModeDlg& choice) {
        choiceOpen = choice.isVisible();
        note = choice.ListNote();
    });
    EXPECT_TRUE(script.Run([&] { wizard.exec(); }));
    ExpectStoppedByClick(script);
    EXPECT_TRUE(choiceOpen) << "取消 during the wait only stops it";
    EXPECT_EQ(note, atOk ? QString() : kStoppedNote);
    EXPECT_EQ(prompt.messages, QStringList());
}

// Esc, and closing the window, during the first list stop the wait and close the dialog.
void EscAndClose(Stall& stall) {
    ProgramFolder folder;
    const std::pair<const char*, std::function<void(QDialog&)>> ways[] = {
        {"Esc", [](QDialog&) { XKey("Escape"); }},
        {"close", [](QDialog& dlg) { dlg.close(); }},
    };
    for (const auto& [name, stop] : ways) {
        SCOPED_TRACE(name);
        CPrintSetting dlg(1, testsupport::CupsTestServer::kQueue);
        Script script;
        QElapsedTimer clock;
        qint64 closedMs = -1;
        stall.Begin();
        script.Then([&] {
            if (!dlg.waitLine()->Waiting() || !Exposed(dlg))
                return false;
            dlg.activateWindow();
            clock.start();
            stop(dlg);
            return true;
        });
        EXPECT_TRUE(script.Run([&] { dlg.exec(); }));
        closedMs = clock.elapsed();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_LT(closedMs, 2000);
        EXPECT_EQ(dlg.page()->ListNote(), kStoppedNote);
        stall.End();
    }
}

// Once the wait is over and its dialog has the X input focus, the person presses Enter (the
// last step: a dialog that Enter does not close is closed after 10 s, and the test fails).
void EnterAfterWait(Script& script, std::function<DbWaitLine*()> wait) {
    script.Then([wait] {
        DbWaitLine* w = wait();
        if (!w || w->Waiting())
            return false;
        QWidget* d = w->window();
        d->activateWindow();
        if (!d->isActiveWindow())
            return false;
        QTimer::singleShot(10000, d, [d] {
            if (!d->isVisible())
                return;
            ADD_FAILURE() << "Enter did not close " << d->objectName().toStdString();
            d->close();
        });
        XKey("Return");
        return true;
    });
}

// The printer choice of 导入打印机参数 gets its list late: Enter then imports the chosen
// printer's paper (a queue with a driver for Letter, 215.9 x 279.4 mm).
void EnterImports(Spoolers& spoolers) {
    const QString letter = QStringLiteral("QVRLetter");
    ASSERT_TRUE(spoolers.cups.AddQueueWithoutPdfFilter(letter));
    Stall stall(spoolers, StallKind::Stopped);
    testsupport::ScriptedPrompt prompt;
    CPaperWizard wizard(1);
    Script script;
    int ended = -1;
    script.Then([&] {
        if (!Exposed(wizard))
            return false;
        stall.Begin();
        XClickWidget(wizard.findChild<QPushButton*>("15230"));
        return true;
    });
    script.ActDuringWait(ModalWait<CDevModeDlg>, [&] {
        QObject::connect(ActiveModal<CDevModeDlg>(), &QDialog::finished,
                         [&](int result) { ended = result; });
        stall.End();
    });
    script.Then([&] {
        CDevModeDlg* choice = ActiveModal<CDevModeDlg>();
        if (!choice)
            return false;
        auto* box = choice->findChild<QComboBox*>("15232");
        box->setCurrentIndex(box->findText(letter));
        return true;
    });
    EnterAfterWait(script, ModalWait<CDevModeDlg>);
    script.Then([&] {
        if (ActiveModal<CDevModeDlg>())
            return false;
        wizard.reject();
        return true;
    });
    EXPECT_TRUE(script.Run([&] { wizard.exec(); }));
    EXPECT_EQ(ended, QDialog::Accepted) << "Enter is 确定";
    EXPECT_EQ(prompt.messages, QStringList());
    EXPECT_EQ(wizard.findChild<QLineEdit*>("14107")->text(), "215.90");
    EXPECT_EQ(wizard.findChild<QLineEdit*>("14108")->text(), "279.40");
}

// A box changed, then 刷新列表 answered late: Enter then keeps the change.
void EnterAfterRefresh(Spoolers& spoolers) {
    Stall stall(spoolers, StallKind::Stopped);
    ProgramFolder folder;
    CPrintSetting dlg(1, testsupport::CupsTestServer::kQueue);
    auto* box = dlg.findChild<QCheckBox*>("13014");
    const bool before = box->isChecked();
    Script script;
    script.Then([&] {
        if (!dlg.Listed() || !Exposed(dlg))
            return false;
        XClickAt(box, QPoint(6, box->height() / 2));
        return true;
    });
    script.Then([&] {
        if (box->isChecked() == before)
            return false;
        stall.Begin();
        XClickWidget(dlg.findChild<QPushButton*>("13015"));
        return true;
    });
    script.ActDuringWait([&] { return dlg.waitLine(); }, [&] { stall.End(); });
    EnterAfterWait(script, [&] { return dlg.waitLine(); });
    EXPECT_TRUE(script.Run([&] { dlg.exec(); }));
    EXPECT_EQ(dlg.result(), QDialog::Accepted) << "Enter is 确定";
    EXPECT_EQ(dlg.portName(), testsupport::CupsTestServer::kQueue);
    EXPECT_EQ(SettingsFile().AutoAdaptive(), !before) << "the changed box was kept";
}

// Waits left alone end at the limits: the settings list says the spooler cannot be reached,
// the printer choice's 确定 says "获取打印机参数失败！".
void LeftAlone(Stall& stall) {
    ProgramFolder folder;
    testsupport::ScriptedPrompt prompt;
    ShortLimits limits;
    {
        CPrintSetting dlg(1, testsupport::CupsTestServer::kQueue);
        Script script;
        stall.Begin();
        script.shot = QCoreApplication::applicationDirPath() + "/print_settings_waiting_xvfb.png";
        script.LeaveWait([&] { return dlg.waitLine(); });
        script.Then([&] {
            ExpectDrawnOnScreen(&dlg, QCoreApplication::applicationDirPath() +
                                          "/print_settings_no_spooler_xvfb.png");
            dlg.reject();
            return true;
        });
        EXPECT_TRUE(script.Run([&] { dlg.exec(); }));
        ExpectEndedAtLimit(script);
        EXPECT_EQ(dlg.page()->ListNote(), kNoAnswerNote);
        stall.End();
    }
    {
        CDevModeDlg choice;
        Script script;
        script.Then([&] {
            if (!choice.Listed() || !Exposed(choice))
                return false;
            auto* box = choice.findChild<QComboBox*>("15232");
            box->setCurrentIndex(box->findText(testsupport::CupsTestServer::kQueue));
            stall.Begin();
            XClickWidget(choice.findChild<QPushButton*>("1"));
            return true;
        });
        script.LeaveWait([&] { return choice.waitLine(); });
        script.Then([&] {
            choice.reject();
            return true;
        });
        EXPECT_TRUE(script.Run([&] { choice.exec(); }));
        ExpectEndedAtLimit(script);
        EXPECT_EQ(prompt.messages, QStringList{"获取打印机参数失败！"});
        stall.End();
    }
}

// The page's thumbnail message and the status text.
struct RunSeen {
    QString item, status;
};

RunSeen Seen(CQVRPreviewStandard& dlg) {
    const auto& states = dlg.list->pages[0].itemStates;
    auto it = states.find(0);
    return {it == states.end() ? QString() : it->second.message, dlg.StatusText()};
}

QStringList LoggedKeys() {
    QString db;
    EXPECT_TRUE(MakeLogDatabasePath(kLabelId, db));
    const auto r = testsupport::runProcess("sqlite3", {db, "SELECT FKey FROM b_LogDetail;"});
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
}

// A page to the spooler's queue with 关键词重复不打印: 取消 during the printer lookup gives the
// key back; the next 打印, left alone, fails at the limit.
void SendOnSpoolerPort(Stall& stall) {
    ProgramFolder folder;
    folder.SetLocalPort(testsupport::CupsTestServer::kQueue);
    PrintJobRecord job;
    job.kind = 1;
    job.labelBytes = MakeLabel({});
    job.printData = R"([{"name":"S100"}])";
    ScriptedDialogs dialogs;
    CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
    std::unique_ptr<ShortLimits> limits;
    RunSeen stopped, second;
    qint64 stopMs = -1, secondMs = -1;
    int ticks = 0, ticksWhileStopping = -1, ticksWhileSecond = -1;
    QTimer heartbeat;
    heartbeat.setInterval(50);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] { ++ticks; });
    QElapsedTimer clock;
    Script script;
    script.Then([&] {
        if (!Exposed(dlg))
            return false;
        dlg.uniqueKeyBox->state |= UIImageButton::kChecked;
        stall.Begin();
        XClick(dlg, CQVRPreviewStandard::kPrint);
        clock.start();
        return true;
    });
    script.Then([&] {
        if (!dlg.Running() || clock.elapsed() < 1000)
            return false;
        heartbeat.start();
        clock.restart();
        return true;
    });
    script.Then([&] {
        if (clock.elapsed() < 1000)
            return false;
        ticksWhileStopping = ticks;
        XClick(dlg, CQVRPreviewStandard::kCancel);
        clock.restart();
        return true;
    });
    script.Then([&] {
        if (dlg.Running())
            return false;
        stopMs = clock.elapsed();
        stopped = Seen(dlg);
        limits = std::make_unique<ShortLimits>();
        // Past the double-click time, so that the next click is one of its own.
        QTimer::singleShot(QApplication::doubleClickInterval() + 100, [&] {
            ticks = 0;
            clock.restart();
            XClick(dlg, CQVRPreviewStandard::kPrint);
        });
        return true;
    });
    script.Then([&] { return dlg.Running(); });
    script.Then([&] {
        if (dlg.Running())
            return false;
        secondMs = clock.elapsed();
        ticksWhileSecond = ticks;
        second = Seen(dlg);
        heartbeat.stop();
        stall.End();
        dlg.reject();
        return true;
    });
    EXPECT_TRUE(script.Run([&] { dlg.exec(); }));
    EXPECT_GE(ticksWhileStopping, 10) << "the window's thread went on during the lookup";
    EXPECT_GE(stopMs, 0);
    EXPECT_LT(stopMs, 2000);
    EXPECT_EQ(stopped.item, "打印已停止！") << "nothing left: the page certainly did not print";
    EXPECT_TRUE(stopped.status.startsWith("打印已停止！")) << stopped.status.toStdString();
    EXPECT_GE(ticksWhileSecond, 10);
    EXPECT_GE(secondMs, 0);
    EXPECT_LT(secondMs, 10000) << "limits of 1 s to connect and 1.5 s a call";
    EXPECT_EQ(second.item, "打印失败：无法访问目标打印机！");
    EXPECT_EQ(second.status, "打印完成！总计：1 成功：0 失败：1");
    EXPECT_EQ(LoggedKeys(), QStringList()) << "no page printed: no key kept";
}

TEST(XvfbSpoolerWait, EveryWaitEndsOnAClickOrAtItsLimit) {
    if (testsupport::InXvfbChild()) {
        Spoolers spoolers;
        ASSERT_TRUE(spoolers.cups.ready());
        struct Kind {
            const char* name;
            StallKind kind;
        };
        for (const Kind& kind : {Kind{"cupsd stopped with SIGSTOP", StallKind::Stopped},
                                 Kind{"a listener that never answers", StallKind::Silent}}) {
            SCOPED_TRACE(kind.name);
            using Scenario = std::pair<const char*, std::function<void(Stall&)>>;
            const Scenario scenarios[] = {
                {"更改… of the print dialog", ChangePort},
                {"设置 of the proof print", ProofSettings},
                {"刷新列表", Refresh},
                {"导入打印机参数", [](Stall& s) { ImportFromPrinter(s, false); }},
                {"确定 of 请选择打印机", [](Stall& s) { ImportFromPrinter(s, true); }},
                {"Esc and close", EscAndClose},
                {"waits left alone", LeftAlone},
                {"a send to the spooler's queue", SendOnSpoolerPort},
            };
            for (const auto& [name, run] : scenarios) {
                SCOPED_TRACE(name);
                Stall stall(spoolers, kind.kind);
                run(stall);
            }
        }
        // The spooler answers the list late (cupsd continued after a second): after the wait
        // the focus is back where it was and Enter is 确定.
        const std::pair<const char*, void (*)(Spoolers&)> late[] = {
            {"Enter after 刷新列表", EnterAfterRefresh},
            {"Enter in 导入打印机参数", EnterImports},
        };
        for (const auto& [name, run] : late) {
            SCOPED_TRACE(name);
            run(spoolers);
        }
        return;
    }
    ExpectXvfbChildPasses("XvfbSpoolerWait.*");
}

} // namespace
