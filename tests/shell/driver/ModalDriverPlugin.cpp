// A Qt generic plugin for the tests: loaded into a program started as a second process
// (QT_PLUGIN_PATH names the folder above generic/, QT_QPA_GENERIC_PLUGINS=qvrmodaldriver), it
// answers that program's modal windows as a person would and writes one line per event to
// the file QVR_DRIVER_LOG:
//   "message <text>"  a message box, answered with its first button
//   "dialog <title>"  the quick-print window, clicked at QVR_DRIVER_CLICK ("x,y" in its
//                     child "host") once it has been shown for a moment
//   "stuck <title>"   a window still open long after its answer; it is closed
// Any other modal window is logged as "dialog <title>" and closed, so nothing waits forever.
// With QVR_DRIVER_ANSWER=none the driver answers nothing: it logs "shown <text>" for each
// message box and gives it the keyboard, for keys typed on the X server.
// With QVR_DRIVER_STATE set, the designer's labels are written to that file whenever they
// change, one line "<pid> <front label>|<tab>,<tab>,...", so a test can see what a designer
// it started has open.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

constexpr int kPollMs = 20;
constexpr int kSettleMs = 150;  // shown this long before the click
constexpr int kStuckMs = 20000; // open this long after the answer: closed

class ModalDriver : public QObject {
public:
    ModalDriver()
        : log_(QString::fromLocal8Bit(qgetenv("QVR_DRIVER_LOG"))),
          state_(QString::fromLocal8Bit(qgetenv("QVR_DRIVER_STATE"))),
          handsOff_(qgetenv("QVR_DRIVER_ANSWER") == "none") {
        const QList<QByteArray> xy = qgetenv("QVR_DRIVER_CLICK").split(',');
        if (xy.size() == 2)
            click_ = QPoint(xy[0].toInt(), xy[1].toInt());
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(kPollMs);
    }

private:
    void Log(const QString& line) const {
        QFile file(log_);
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }

    static void ClickAt(QWidget* target, QPoint at) {
        const QPoint global = target->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(target, &release);
    }

    // What the driver knows of one modal window: since when it is known, and whether it
    // has been answered (then since when).
    struct Seen {
        QPointer<QWidget> window;
        QElapsedTimer since;
        bool answered = false;
    };

    Seen& SeenOf(QWidget* window) {
        std::erase_if(seen_, [](const Seen& s) { return s.window.isNull(); });
        for (Seen& s : seen_)
            if (s.window == window)
                return s;
        seen_.push_back({window, {}, false});
        seen_.back().since.start();
        return seen_.back();
    }

    // The labels of the designer's main window, when they changed since the last line.
    void WriteState() {
        if (state_.isEmpty())
            return;
        QString line;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* tabs = top->findChild<QTabBar*>(QStringLiteral("documentTabs"));
            if (top->objectName() != QStringLiteral("130") || !tabs)
                continue;
            QStringList names;
            for (int i = 0; i < tabs->count(); ++i)
                names << tabs->tabText(i);
            line = tabs->tabText(tabs->currentIndex()) + '|' + names.join(',');
        }
        if (line.isNull() || line == lastState_)
            return;
        lastState_ = line;
        QFile file(state_);
        if (file.open(QIODevice::Append))
            file.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' +
                       line.toUtf8() + '\n');
    }

    // Runs from every event loop, the nested ones of a print run and of a window opened by
    // an answer included; each window is answered once.
    void Poll() {
        WriteState();
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        Seen& seen = SeenOf(modal);
        if (handsOff_) {
            if (!seen.answered && seen.since.elapsed() >= kSettleMs) {
                seen.answered = true;
                auto* box = qobject_cast<QMessageBox*>(modal);
                Log(QStringLiteral("shown ") + (box ? box->text() : modal->windowTitle()));
                modal->activateWindow();
            }
            return;
        }
        if (seen.answered) {
            if (seen.since.elapsed() > kStuckMs) {
                Log(QStringLiteral("stuck ") + modal->windowTitle());
                modal->close();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.answered = true;
            seen.since.start();
            Log(QStringLiteral("message ") + box->text());
            const QList<QAbstractButton*> buttons = box->buttons();
            if (buttons.isEmpty())
                box->close();
            else
                buttons.first()->click();
            return;
        }
        if (seen.since.elapsed() < kSettleMs)
            return;
        seen.answered = true;
        seen.since.start();
        Log(QStringLiteral("dialog ") + modal->windowTitle());
        QWidget* host = modal->findChild<QWidget*>(QStringLiteral("host"));
        if (modal->windowTitle() != QStringLiteral("打印预览") || !host || click_.isNull()) {
            modal->close();
            return;
        }
        ClickAt(host, click_);
    }

    QString log_;
    QString state_;
    QString lastState_;
    bool handsOff_;
    QPoint click_;
    QTimer timer_;
    std::vector<Seen> seen_;
};

class ModalDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "modal_driver.json")
public:
    QObject* create(const QString& name, const QString&) override {
        return name.compare(QLatin1String("qvrmodaldriver"), Qt::CaseInsensitive) == 0
                   ? new ModalDriver
                   : nullptr;
    }
};

} // namespace

#include "ModalDriverPlugin.moc"
