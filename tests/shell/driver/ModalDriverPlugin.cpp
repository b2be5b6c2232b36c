// A Qt generic plugin for the tests: loaded into a program started as a second process
// (QT_PLUGIN_PATH names the folder above generic/, QT_QPA_GENERIC_PLUGINS=qvrmodaldriver), it
// answers that program's modal windows as a person would and writes one line per event to
// the file QVR_DRIVER_LOG:
//   "message <text>"  a message box, answered with its first button
//   "dialog <title>"  the quick-print window, clicked at QVR_DRIVER_CLICK ("x,y" in its
//                     child "host") once it has been shown for a moment
//   "stuck <title>"   a window still open long after its answer; it is closed
// Any other modal window is logged as "dialog <title>" and closed, so nothing waits forever.

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kPollMs = 20;
constexpr int kSettleMs = 150;  // shown this long before the click
constexpr int kStuckMs = 20000; // open this long after the answer: closed

class ModalDriver : public QObject {
public:
    ModalDriver() : log_(QString::fromLocal8Bit(qgetenv("QVR_DRIVER_LOG"))) {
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

    void Poll() {
        if (busy_)
            return; // the click below runs a print loop that pumps events
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (modal != current_) {
            current_ = modal;
            answered_ = false;
            shown_.start();
        }
        if (answered_) {
            if (shown_.elapsed() > kStuckMs) {
                Log(QStringLiteral("stuck ") + modal->windowTitle());
                modal->close();
            }
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            answered_ = true;
            Log(QStringLiteral("message ") + box->text());
            const QList<QAbstractButton*> buttons = box->buttons();
            if (buttons.isEmpty())
                box->close();
            else
                buttons.first()->click();
            return;
        }
        if (shown_.elapsed() < kSettleMs)
            return;
        answered_ = true;
        shown_.start();
        Log(QStringLiteral("dialog ") + modal->windowTitle());
        QWidget* host = modal->findChild<QWidget*>(QStringLiteral("host"));
        if (modal->windowTitle() != QStringLiteral("打印预览") || !host || click_.isNull()) {
            modal->close();
            return;
        }
        busy_ = true;
        ClickAt(host, click_);
        busy_ = false;
    }

    QString log_;
    QPoint click_;
    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer shown_;
    bool answered_ = false;
    bool busy_ = false;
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
