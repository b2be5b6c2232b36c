#include "jobs/LoadingDlg.h"

#include "barcode/FontResolver.h"
#include "canvas/UserPrompt.h"
#include "model/ImageHelpers.h"

#include <QCloseEvent>
#include <QFont>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <system_error>
#include <utility>

namespace vantrix {

void ReportToUiThread(QObject* receiver, const std::function<void()>& report) {
    if (!receiver)
        return;
    if (receiver->thread() == QThread::currentThread())
        report();
    else
        QMetaObject::invokeMethod(
            receiver, [&report] { report(); }, Qt::BlockingQueuedConnection);
}

CLoadingDlg::CLoadingDlg(LoadingTask task, void* param, const QString& caption, QWidget* parent)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), caption_(caption), task_(task),
      param_(param), timer_(new QTimer(this)) {
    (void)parent; // the dialog has no explicit parent
    setObjectName(QStringLiteral("13017"));
    setFixedSize(341, 86); // 227 x 53 dialog units
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_->setInterval(kTimerMs);
    connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
    for (unsigned id = 13901; id <= 13912; ++id) {
        const auto image = LoadPngResource(id);
        if (image && !image->isNull())
            frames_.push_back(*image);
    }
}

CLoadingDlg::~CLoadingDlg() {
    if (worker_.joinable())
        worker_.join();
}

void CLoadingDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!started_) {
        started_ = true;
        Start();
    }
}

void CLoadingDlg::Start() {
    if (!task_) {
        Prompt().Message(QStringLiteral("任务不能为空！"));
        return;
    }
    try {
        worker_ = std::thread([this] {
            task_(param_);
            done_.store(true, std::memory_order_release);
        });
    } catch (const std::system_error&) {
        Prompt().Message(QStringLiteral("线程启动失败！"));
        return;
    }
    frame_ = 0;
    timer_->start();
}

void CLoadingDlg::Tick() {
    if (!frames_.empty())
        frame_ = (frame_ + 1) % static_cast<int>(frames_.size());
    update();
    if (done_.load(std::memory_order_acquire)) {
        timer_->stop();
        if (worker_.joinable())
            worker_.join();
        accept();
    }
}

void CLoadingDlg::RequestCancel() {
    if (cancel_)
        std::exchange(cancel_, nullptr)();
}

void CLoadingDlg::reject() {
    // The task still uses the caller's parameter: the dialog stays until it has ended.
    if (worker_.joinable()) {
        RequestCancel();
        return;
    }
    QDialog::reject();
}

void CLoadingDlg::closeEvent(QCloseEvent* event) {
    if (worker_.joinable()) {
        RequestCancel();
        event->ignore();
    } else {
        QDialog::closeEvent(event);
    }
}

void CLoadingDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(kBackground));
    int textLeft = 15;
    if (frame_ >= 0 && frame_ < static_cast<int>(frames_.size())) {
        const QImage& image = frames_[frame_];
        p.drawImage(15, (height() - image.height()) / 2, image);
        textLeft = image.width() + 30;
    }
    if (!caption_.isEmpty()) {
        QFont font(ResolveDrawnFace(QStringLiteral("宋体")).family);
        font.setPixelSize(12);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(textLeft, 15, width() - 15 - textLeft, height() - 30),
                   Qt::AlignLeft | Qt::AlignVCenter, caption_);
    }
}

} // namespace vantrix
