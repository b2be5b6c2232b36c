/*
 * Runs the cloud label requests on a worker behind a wait dialog and routes every result back to
 * the UI thread. Each worker posts its prebuilt body through CloudPost, watching the param's
 * cancel flag, and turns an incomplete transfer, a status other than 200 or a fetched reply that
 * does not decode into a message shown on the owner's thread. A good reply goes to the param's
 * callback through ReportToUiThread. RunCloudWait runs the task either through a replaced runner
 * or a modal CLoadingDlg whose cancel sets the same flag, and the upload entry points build their
 * param on the stack and return only when that wait is over.
 */
#include "shell/CloudStorage.h"

#include "canvas/UIBaseCanvas.h"
#include "canvas/UserPrompt.h"
#include "model/FileWriting.h"
#include "model/LabelFile.h"
#include "shell/ShellServices.h"

#include <vector>

namespace vantrix {

namespace {

// Created empty on first use; while it stays empty, RunCloudWait falls back to the dialog.
CloudWaitRunner& WaitRunner() {
    static CloudWaitRunner runner;
    return runner;
}

// Decodes into throwaway objects only to learn the status; nothing decoded is kept.
ZLFStatus CheckLabelBytes(const QByteArray& bytes) {
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    return DecodeZLFLabel(bytes.constData(), static_cast<size_t>(bytes.size()), &paper, elements,
                          images, paths, true);
}

// `text` is captured by reference, so this relies on ReportToUiThread running the lambda before it
// returns, as the fetch check's use of `status` also does.
void ShowOn(QObject* owner, const QString& text) {
    ReportToUiThread(owner, [&text] { Prompt().Message(text); });
}

// A transfer that ended without a whole reply: stopped by the user, or the network failed.
QString IncompleteText(const std::atomic<bool>& cancelled, CloudRequest request,
                       const CloudHttpReply& reply) {
    // Cancellation is tested first, so a transfer the user stopped gets the cancel text even when
    // the network also reported a failure. The acquire load pairs with the release store made by
    // the dialog's cancel.
    if (cancelled.load(std::memory_order_acquire))
        return CloudCancelledText(request, reply.requestSent);
    return CloudNetworkFailureText(request);
}

// List and delete: a failure is shown, a 200 reply goes to the owner.
int RunFormRequest(CloudRequestParam& param, CloudRequest request) {
    // Blocks the worker until a reply arrives, the transfer fails or the cancel flag is seen.
    const CloudHttpReply reply =
        CloudPost(param.endpoint, CloudRequestPath(request), QString::fromLatin1(kFormContentType),
                  param.body, &param.cancelled);
    // Exactly one outcome per call: an incomplete transfer, a bad status, or the reply handed on;
    // with no onReply a good reply is dropped silently.
    if (reply.outcome != CloudHttpReply::Outcome::Complete)
        ShowOn(param.owner, IncompleteText(param.cancelled, request, reply));
    else if (reply.status != 200)
        ShowOn(param.owner, CloudServerFailureText());
    else if (param.onReply)
        ReportToUiThread(param.owner, [&] { param.onReply(reply.body); });
    // Always 0: results travel only through messages and callbacks.
    return 0;
}

} // namespace

// Adapters to the LoadingTask signature; `param` must point to a CloudRequestParam.
int CloudListWorker(void* param) {
    return RunFormRequest(*static_cast<CloudRequestParam*>(param), CloudRequest::List);
}

int CloudRemoveWorker(void* param) {
    return RunFormRequest(*static_cast<CloudRequestParam*>(param), CloudRequest::Remove);
}

// Unlike list and delete, a failing status is described from the reply body, and a good reply is
// checked and written before the callback.
int CloudFetchWorker(void* param) {
    auto& p = *static_cast<CloudRequestParam*>(param);
    const CloudHttpReply reply =
        CloudPost(p.endpoint, CloudRequestPath(CloudRequest::Fetch),
                  QString::fromLatin1(kFormContentType), p.body, &p.cancelled);
    if (reply.outcome != CloudHttpReply::Outcome::Complete) {
        ShowOn(p.owner, IncompleteText(p.cancelled, CloudRequest::Fetch, reply));
        return 0;
    }
    if (reply.status != 200) {
        ShowOn(p.owner, CloudFetchFailureText(reply.body));
        return 0;
    }
    // The earlier copy is replaced only by a complete reply that reads as a label. The reader
    // measures texts, so it runs on the owner's thread.
    ZLFStatus status = ZLFStatus::Corrupt;
    // `status` starts as Corrupt, so if the check never ran the reply is treated as broken.
    ReportToUiThread(p.owner, [&] { status = CheckLabelBytes(reply.body); });
    if (status != ZLFStatus::Ok) {
        ShowOn(p.owner, ZLFStatusText(status));
        return 0;
    }
    // Reached only after the decode succeeded, so a broken reply leaves the earlier cache file
    // untouched.
    if (!WriteFileReplacing(p.path, reply.body)) {
        ShowOn(p.owner, CloudCacheFileFailureText());
        return 0;
    }
    if (p.onDownloaded)
        ReportToUiThread(p.owner, [&] { p.onDownloaded(p.path); });
    return 0;
}

// The content type is the payload's own header line rather than the form type, since the body is
// multipart.
int CloudUploadWorker(void* param) {
    auto& p = *static_cast<CloudUploadParam*>(param);
    const CloudHttpReply reply = CloudPost(p.endpoint, CloudRequestPath(CloudRequest::Upload),
                                           p.payload.text, p.payload.bytes, &p.cancelled);
    if (reply.outcome != CloudHttpReply::Outcome::Complete)
        ShowOn(p.owner, IncompleteText(p.cancelled, CloudRequest::Upload, reply));
    else if (reply.status != 200)
        ShowOn(p.owner, CloudServerFailureText());
    else if (p.onReply)
        ReportToUiThread(p.owner, [&] { p.onReply(reply.body); });
    return 0;
}

// Passing an empty function makes RunCloudWait use CLoadingDlg again.
void SetCloudWaitRunner(CloudWaitRunner runner) {
    WaitRunner() = std::move(runner);
}

void RunCloudWait(LoadingTask task, void* param, const QString& caption, QWidget* parent,
                  std::atomic<bool>* cancel) {
    if (WaitRunner()) {
        WaitRunner()(task, param, caption, parent, cancel);
        return;
    }
    CLoadingDlg dialog(task, param, caption, parent);
    // Without a flag the dialog gets no cancel action. The release store pairs with the workers'
    // acquire load.
    if (cancel)
        dialog.SetCancel([cancel] { cancel->store(true, std::memory_order_release); });
    dialog.exec();
}

// Called on the UI thread as the upload param's onReply.
void OnCloudUploadResult(const QByteArray& body) {
    const CloudVerdict verdict = JudgeCloudReply(CloudRequest::Upload, body);
    if (!verdict.ok) {
        Prompt().Message(verdict.message);
        return;
    }
    ShowStatusMessage(QStringLiteral("标签上传到云端成功！"));
}

void UploadLabelToCloud(const QString& labelId, const QString& labelName,
                        const QByteArray& labelBytes, QWidget* mainWindow, const QString& machineId,
                        const CloudEndpoint& endpoint) {
    // Returns without any message when an identifier, window or address is missing.
    if (machineId.isEmpty() || !mainWindow || !endpoint.IsSet())
        return;
    // `param` lives on this stack until RunCloudWait returns, which is why the worker may use it
    // through a raw pointer.
    const CloudUpload upload = BuildCloudUpload(machineId, labelId, labelName, labelBytes);
    CloudUploadParam param;
    param.payload.text = upload.header;
    param.payload.bytes = upload.body;
    param.owner = mainWindow;
    param.endpoint = endpoint;
    param.onReply = &OnCloudUploadResult;
    RunCloudWait(&CloudUploadWorker, &param, QStringLiteral("正在同步云端..."), mainWindow,
                 &param.cancelled);
}

void UploadDocumentToCloud(const UIBaseCanvas& canvas, const QString& documentName,
                           QWidget* mainWindow, const QString& machineId,
                           const CloudEndpoint& endpoint) {
    if (canvas.filePath.isEmpty() || canvas.IsModified()) {
        Prompt().Message(QStringLiteral("请选保存标签！"));
        return;
    }
    std::vector<char> bytes;
    // Anything other than 1 from the encoder counts as failure.
    if (EncodeZLFLabel(&canvas.paper, canvas.elements, bytes) != 1) {
        Prompt().Message(QStringLiteral("保存失败：ZLF编码失败！"));
        return;
    }
    // The id comes from the paper, while the shown name is the document name.
    UploadLabelToCloud(canvas.paper.labelId, documentName,
                       QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())), mainWindow,
                       machineId, endpoint);
}

} // namespace vantrix
