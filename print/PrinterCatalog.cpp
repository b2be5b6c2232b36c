/*
 * Asks the CUPS spooler for installed printers, a printer's default resolution and media, and the
 * printer's web page address, all over IPP through libcups. SpoolerConnection opens one connection
 * per question under the process-wide connect and call limits. Its timeout callback ends a request
 * once the caller cancels or the call limit passes. SpoolerTask runs one such question on its own
 * thread; the caller keeps calling Poll until it returns an answer, which may come from a stop
 * request or from giving up on a worker that never ends. SetSpoolerLimits affects only connections
 * opened afterwards.
 */
#include "print/PrinterCatalog.h"

#include "print/SpoolerConnection.h"

#include <algorithm>
#include <thread>

namespace vantrix {

namespace {

// The limits start at SpoolerLimits' defaults and are atomic, so worker threads read them while
// another thread may change them.
std::atomic<int> connectLimitMs{SpoolerLimits().connectMs};
std::atomic<int> callLimitMs{SpoolerLimits().callMs};

// A steady clock, so wall-clock changes cannot shorten or stretch the task limits.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Given to libcups, which otherwise asks on the terminal and waits for the answer there.
const char* NoPassword(const char*, http_t*, const char*, const char*, void*) {
    return nullptr;
}

// These statuses count as a refusal for lack of credentials, which the questions report as Refused
// instead of NoAnswer.
bool AuthenticationRefused(ipp_status_t status) {
    return status == IPP_STATUS_ERROR_FORBIDDEN || status == IPP_STATUS_ERROR_NOT_AUTHENTICATED ||
           status == IPP_STATUS_ERROR_NOT_AUTHORIZED ||
           status == IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED;
}

int16_t ClampShort(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, 0, INT16_MAX));
}

int ClampLength(int v) {
    return std::clamp(v, 0, 10000000); // 100 m in hundredths of a millimetre
}

// A missing collection or attribute gives 0; values are in hundredths of a millimetre, clamped.
int IntegerOf(ipp_t* collection, const char* name) {
    ipp_attribute_t* a = collection ? ippFindAttribute(collection, name, IPP_TAG_INTEGER) : nullptr;
    return a ? ClampLength(ippGetInteger(a, 0)) : 0;
}

// Size and margins of the default media: the size from the media name when it is a known
// one (exact), else from the media collection, whose margins are taken in any case.
void ReadMedia(ipp_t* response, PrinterDefaults& out) {
    if (ipp_attribute_t* col =
            ippFindAttribute(response, "media-col-default", IPP_TAG_BEGIN_COLLECTION)) {
        ipp_t* media = ippGetCollection(col, 0);
        ipp_attribute_t* sizeAttr =
            media ? ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION) : nullptr;
        ipp_t* size = sizeAttr ? ippGetCollection(sizeAttr, 0) : nullptr;
        out.width = IntegerOf(size, "x-dimension");
        out.length = IntegerOf(size, "y-dimension");
        out.left = IntegerOf(media, "media-left-margin");
        out.right = IntegerOf(media, "media-right-margin");
        out.top = IntegerOf(media, "media-top-margin");
        out.bottom = IntegerOf(media, "media-bottom-margin");
    }
    // The media name is tried as a PWG name, then a legacy name, then a PPD name. A match
    // overrides the size from the collection but keeps its margins.
    ipp_attribute_t* name = ippFindAttribute(response, "media-default", IPP_TAG_ZERO);
    const char* text = name ? ippGetString(name, 0, nullptr) : nullptr;
    if (!text)
        return;
    pwg_media_t* known = pwgMediaForPWG(text);
    if (!known)
        known = pwgMediaForLegacy(text);
    if (!known)
        known = pwgMediaForPPD(text);
    if (known && known->width > 0 && known->length > 0) {
        out.width = ClampLength(known->width);
        out.length = ClampLength(known->length);
    }
}

} // namespace

SpoolerLimits CurrentSpoolerLimits() {
    return {connectLimitMs.load(), callLimitMs.load()};
}

void SetSpoolerLimits(const SpoolerLimits& limits) {
    connectLimitMs.store(limits.connectMs);
    callLimitMs.store(limits.callMs);
}

// ---- SpoolerConnection ----

SpoolerConnection::SpoolerConnection(const SendCancel* cancel, int callLimitMs)
    : cancel_(cancel), limitMs_(callLimitMs) {
    // libcups keeps the password callback per thread.
    cupsSetPasswordCB2(&NoPassword, nullptr);
    // When already cancelled, no connection is made and http_ stays null, so each Request fails.
    if (cancel_ && cancel_->Cancelled())
        return;
    // The server first: it also sets the port when it names one.
    const char* server = cupsServer();
    const int port = ippPort();
    // The cancel token's flag lets libcups abort the connect attempt as well.
    http_ =
        httpConnect2(server, port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                     CurrentSpoolerLimits().connectMs, cancel_ ? cancel_->ConnectFlag() : nullptr);
    // libcups calls KeepWaiting after each 0.1 s without data, so a cancel or the call limit takes
    // effect within about a tenth of a second.
    if (http_)
        httpSetTimeout(http_, 0.1, &SpoolerConnection::KeepWaiting, this);
    StartCall();
}

SpoolerConnection::~SpoolerConnection() {
    if (http_)
        httpClose(http_);
}

// Returning 0 tells libcups to give up on the request, and 1 to keep waiting; the limit counts
// from start_.
int SpoolerConnection::KeepWaiting(http_t*, void* data) {
    auto* self = static_cast<SpoolerConnection*>(data);
    if (self->cancel_ && self->cancel_->Cancelled())
        return 0;
    return std::chrono::steady_clock::now() - self->start_ <
                   std::chrono::milliseconds(self->limitMs_)
               ? 1
               : 0;
}

// The request is consumed on every path: deleted here when the connection is unusable, otherwise
// by cupsDoRequest.
ipp_t* SpoolerConnection::Request(ipp_t* request) {
    if (!Usable()) {
        ippDelete(request);
        return nullptr;
    }
    StartCall();
    ipp_t* response = cupsDoRequest(http_, request, "/");
    // A response that arrives after the connection became unusable, for example through a cancel
    // during the call, is discarded.
    if (response && !Usable()) {
        ippDelete(response);
        return nullptr;
    }
    return response;
}

// With a response its IPP status decides; without one, the connection's last HTTP status does.
bool SpoolerConnection::Refused(ipp_t* response) const {
    if (response)
        return AuthenticationRefused(ippGetStatusCode(response));
    if (!http_)
        return false;
    const http_status_t status = httpGetStatus(http_);
    return status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN ||
           status == HTTP_STATUS_CUPS_AUTHORIZATION_CANCELED;
}

bool SpoolerConnection::PrinterUri(const QString& name, std::string& uri) {
    char text[HTTP_MAX_URI];
    if (name.isEmpty() || httpAssembleURIf(HTTP_URI_CODING_ALL, text, sizeof text, "ipp", nullptr,
                                           "localhost", ippPort(), "/printers/%s",
                                           name.toUtf8().constData()) != HTTP_URI_STATUS_OK)
        return false;
    uri = text;
    return true;
}

// ---- Questions ----

SpoolerAnswer ListInstalledPrinters(QStringList& out, const SendCancel* cancel) {
    out.clear();
    SpoolerConnection spooler(cancel);
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "printer-name");
    ipp_t* response = spooler.Request(request);
    if (!response)
        return spooler.Failed();
    // A spooler without printers answers "not found"; any other refusal tells nothing.
    const ipp_status_t status = ippGetStatusCode(response);
    // Any error status other than "not found" fails the question; "not found" counts as an answer
    // with an empty list.
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST && status != IPP_STATUS_ERROR_NOT_FOUND) {
        const bool refused = spooler.Refused(response);
        ippDelete(response);
        return refused ? SpoolerAnswer::Refused : SpoolerAnswer::NoAnswer;
    }
    for (ipp_attribute_t* a = ippFindAttribute(response, "printer-name", IPP_TAG_NAME); a;
         a = ippFindNextAttribute(response, "printer-name", IPP_TAG_NAME))
        if (const char* name = ippGetString(a, 0, nullptr))
            out << QString::fromUtf8(name);
    ippDelete(response);
    return SpoolerAnswer::Answered;
}

SpoolerAnswer ReadPrinterDefaults(const QString& name, PrinterDefaults& out,
                                  const SendCancel* cancel) {
    out = PrinterDefaults();
    std::string uri;
    if (!SpoolerConnection::PrinterUri(name, uri))
        return SpoolerAnswer::NotFound;
    SpoolerConnection spooler(cancel);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    static const char* const wanted[] = {"printer-resolution-default", "media-col-default",
                                         "media-default"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t* response = spooler.Request(request);
    if (!response)
        return spooler.Failed();
    const ipp_status_t status = ippGetStatusCode(response);
    // Not-found is tested before the refusal, so a missing printer is reported as NotFound even
    // when access is refused.
    if (status >= IPP_STATUS_ERROR_BAD_REQUEST) {
        const bool refused = spooler.Refused(response);
        ippDelete(response);
        return status == IPP_STATUS_ERROR_NOT_FOUND ? SpoolerAnswer::NotFound
               : refused                            ? SpoolerAnswer::Refused
                                                    : SpoolerAnswer::NoAnswer;
    }
    if (ipp_attribute_t* res =
            ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION)) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(res, 0, &y, &units);
        // Dots per centimetre become dots per inch, rounded. For example, 118 per cm gives (118 ×
        // 254 + 50) / 100 = 300.
        if (units == IPP_RES_PER_CM) {
            x = static_cast<int>((static_cast<int64_t>(x) * 254 + 50) / 100);
            y = static_cast<int>((static_cast<int64_t>(y) * 254 + 50) / 100);
        }
        out.dpi = std::clamp(x, 0, INT16_MAX);
        out.yDpi = std::clamp(y, 0, INT16_MAX);
    }
    ReadMedia(response, out);
    ippDelete(response);
    return SpoolerAnswer::Answered;
}

SpoolerAnswer ReadPrinterDeviceMode(const QString& name, DeviceModeInfo& out,
                                    const SendCancel* cancel) {
    out = DeviceModeInfo();
    PrinterDefaults defaults;
    const SpoolerAnswer answer = ReadPrinterDefaults(name, defaults, cancel);
    if (answer != SpoolerAnswer::Answered)
        return answer;
    // Each field flag is set only for a value the spooler gave, so unset fields stay zero and
    // unflagged.
    if (defaults.dpi > 0) {
        out.printQuality = ClampShort(defaults.dpi);
        out.fields |= DeviceModeInfo::kPrintQuality;
    }
    if (defaults.yDpi > 0) {
        out.yResolution = ClampShort(defaults.yDpi);
        out.fields |= DeviceModeInfo::kYResolution;
    }
    if (defaults.width > 0 && defaults.length > 0) {
        // Hundredths of a millimetre to tenths, rounded.
        out.paperWidth = ClampShort((static_cast<int64_t>(defaults.width) + 5) / 10);
        out.paperLength = ClampShort((static_cast<int64_t>(defaults.length) + 5) / 10);
        out.fields |= DeviceModeInfo::kPaperWidth | DeviceModeInfo::kPaperLength;
    }
    return answer;
}

QUrl PrinterWebPage(const QString& name) {
    QString host = QString::fromUtf8(cupsServer());
    // cupsServer can name a local socket path beginning with '/', which is no web host, so
    // localhost is used instead.
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("localhost");
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(ippPort());
    // The name is percent-encoded, so "My Printer" gives the path /printers/My%20Printer.
    url.setPath(QStringLiteral("/printers/") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
    return url;
}

// ---- SpoolerTask ----

std::shared_ptr<SpoolerTask> SpoolerTask::Start(Work work) {
    std::shared_ptr<SpoolerTask> task(new SpoolerTask);
    task->startedMs_ = NowMs();
    // The task lives as long as its thread needs it, whoever waits.
    task->worker_.Start(std::thread([task, work = std::move(work)] {
        task->answer_.store(work(task->cancel_));
        task->finished_.store(true);
    }));
    return task;
}

SpoolerTask::~SpoolerTask() {
    worker_.End(finished_.load());
}

std::optional<SpoolerAnswer> SpoolerTask::Poll(bool stop) {
    if (finished_.load()) {
        worker_.JoinFinished();
        // Once a stop was requested the answer is Stopped, even when the work finished with a real
        // answer.
        return stopMs_ >= 0 ? SpoolerAnswer::Stopped : answer_.load();
    }
    const int64_t now = NowMs();
    if (stopMs_ < 0) {
        // Each call ends at its limits; this only guards against one that does not.
        const SpoolerLimits limits = CurrentSpoolerLimits();
        // Past the connect and call limits plus kAbandonAfterMs the task is cancelled and gives
        // NoAnswer. stopMs_ stays unset, so later polls cancel again and give NoAnswer until the
        // worker finishes.
        if (now - startedMs_ >= limits.connectMs + limits.callMs + kAbandonAfterMs) {
            cancel_.Cancel();
            return SpoolerAnswer::NoAnswer;
        }
        // A stop only cancels and records the time; Poll keeps returning nothing until the work
        // ends or kAbandonAfterMs passes.
        if (stop) {
            cancel_.Cancel();
            stopMs_ = now;
        }
        return std::nullopt;
    }
    // A worker that ignores the cancel is abandoned kAbandonAfterMs after the stop.
    if (now - stopMs_ >= kAbandonAfterMs)
        return SpoolerAnswer::Stopped;
    return std::nullopt;
}

} // namespace vantrix
