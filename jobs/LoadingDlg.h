#pragma once

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

class QTimer;

namespace vantrix {

// What a request builder hands a worker task: a number (the receiving window's handle for
// an upload, the result code of a reply), extra header lines or a message, and the body.
// The builder owns it and keeps it alive until the wait dialog has returned.
struct HttpPayload {
    int32_t value = 0;
    QString text;
    QByteArray bytes;
};

// A worker task: runs on the worker thread with the caller's parameter.
using LoadingTask = int (*)(void* param);

// Runs from a worker: calls `report` on the thread of `receiver` and waits for it to
// return, so `report` may use data on the worker's stack. The receiver's thread must be
// running an event loop (the wait dialog's modal loop is one).
void ReportToUiThread(QObject* receiver, const std::function<void()>& report);

// "正在同步云端..." and the like: a small borderless window that turns an animation while a
// task runs on a worker thread, and closes with Accepted on the first timer tick after the
// task has returned. While the task runs, Escape and closing only call the cancel handler
// (when one is set) so that the task can end early; the worker is joined before exec()
// returns.
class CLoadingDlg : public QDialog {
public:
    static constexpr int kTimerMs = 100;
    static constexpr QRgb kBackground = 0xFFCCCFDB; // RGB(204, 207, 219)

    CLoadingDlg(LoadingTask task, void* param, const QString& caption, QWidget* parent = nullptr);
    ~CLoadingDlg() override;

    const QString& caption() const { return caption_; }
    int frameIndex() const { return frame_; }
    int frameCount() const { return static_cast<int>(frames_.size()); }
    bool workerRunning() const { return worker_.joinable(); }
    // Called on the dialog's thread, once, for the first Escape or close while the task runs.
    void SetCancel(std::function<void()> cancel) { cancel_ = std::move(cancel); }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Start();
    void Tick();
    void RequestCancel();

    QString caption_;
    LoadingTask task_;
    void* param_;
    std::vector<QImage> frames_;
    int frame_ = 0;
    bool started_ = false;
    std::thread worker_;
    std::atomic<bool> done_{false};
    QTimer* timer_;
    std::function<void()> cancel_;
};

} // namespace vantrix
