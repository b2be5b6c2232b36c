#pragma once

#include "jobs/LoadingDlg.h"
#include "shell/CloudClient.h"
#include "shell/CloudRequests.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class QObject;
class QWidget;

namespace vantrix {

class UIBaseCanvas;

// A list, fetch or delete request, built on the UI thread and kept on the caller's stack
// while the wait dialog runs. The callbacks run on the owner's thread while the worker
// waits; the bytes and the path are valid during the call only.
struct CloudRequestParam {
    QObject* owner = nullptr;
    CloudEndpoint endpoint;
    QByteArray body; // the form body
    QString path;    // fetch: the cache file
    std::function<void(const QByteArray&)> onReply;
    std::function<void(const QString&)> onDownloaded;
    std::atomic<bool> cancelled{false}; // set by the wait dialog's Escape or close
};

// The upload: the payload (text = the extra header line, bytes = the multipart body) with
// the receiver of the reply.
struct CloudUploadParam {
    HttpPayload payload;
    QObject* owner = nullptr;
    CloudEndpoint endpoint;
    std::function<void(const QByteArray&)> onReply;
    std::atomic<bool> cancelled{false};
};

// Wait-dialog tasks. Failures (network, status, cache file) are shown through the message
// sink on the owner's thread; a good reply goes to the callback. A transfer the user cancels
// says so (CloudCancelledText). A fetched reply replaces the cache file only when it reads as a
// label.
int CloudListWorker(void* param);
int CloudFetchWorker(void* param);
int CloudRemoveWorker(void* param);
int CloudUploadWorker(void* param);

// Runs a task behind the wait dialog; tests may replace it. Returns when the task is done.
// Escape or closing the dialog sets `cancel` and the dialog stays until the task returns.
using CloudWaitRunner = std::function<void(LoadingTask task, void* param, const QString& caption,
                                           QWidget* parent, std::atomic<bool>* cancel)>;
void SetCloudWaitRunner(CloudWaitRunner runner); // empty restores CLoadingDlg
void RunCloudWait(LoadingTask task, void* param, const QString& caption, QWidget* parent,
                  std::atomic<bool>* cancel);

// Judges an upload reply: success puts "[hh:mm:ss] 标签上传到云端成功！" in the status bar,
// anything else is shown in a message box.
void OnCloudUploadResult(const QByteArray& body);

// Sends a label: the multipart body and CloudUploadWorker behind "正在同步云端...".
// Does nothing without an installation identifier, a main window or a service address.
void UploadLabelToCloud(const QString& labelId, const QString& labelName,
                        const QByteArray& labelBytes, QWidget* mainWindow, const QString& machineId,
                        const CloudEndpoint& endpoint);

// The document's upload command: a label that has a file path and no unsaved changes is
// encoded and sent; otherwise "请选保存标签！" and nothing is sent.
void UploadDocumentToCloud(const UIBaseCanvas& canvas, const QString& documentName,
                           QWidget* mainWindow, const QString& machineId,
                           const CloudEndpoint& endpoint);

} // namespace vantrix
