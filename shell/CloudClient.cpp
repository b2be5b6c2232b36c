/*
 * Sends one HTTPS POST through libcurl and returns either the status and body or a Failed reply.
 * CloudPost first checks the host, port and path, then makes a new easy handle, sets the transfer
 * options and runs the transfer on the calling thread. Two callbacks are wired in: WriteReply
 * collects the body up to a byte cap, and CheckTransfer aborts on cancel or once the elapsed time
 * passes CloudTimeLimit. The same CloudTimeLimit also sizes libcurl's own overall timeout, and the
 * global library setup runs once per process before any handle is made.
 */
#include "shell/CloudClient.h"

#include "jobs/SettingsFile.h"

#include <QRegularExpression>

#include <algorithm>
#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace vantrix {

namespace {

constexpr long kConnectTimeoutSeconds = 15;
// Together with the next constant, libcurl aborts a transfer that moves fewer than 1 byte per
// second for 30 seconds.
constexpr long kLowSpeedBytes = 1;
constexpr long kLowSpeedSeconds = 30;

// Ends the transfer on cancel and once it runs past its time limit, which grows with the
// reply's announced length (or, without one, with what has arrived).
struct TransferGuard {
    const std::atomic<bool>* cancel;
    CloudTimeLimits limits;
    uint64_t sentBytes;
    std::chrono::steady_clock::time_point start;
};

// libcurl's progress callback: a nonzero return aborts the transfer. The upload counts are ignored
// because sentBytes is fixed from the request body. Example with the defaults, 8192 bytes sent and
// 81920 announced: 60000 + 90112*1000/8192 = 71000 ms.
int CheckTransfer(void* context, curl_off_t downloadTotal, curl_off_t downloadNow, curl_off_t,
                  curl_off_t) {
    const auto* guard = static_cast<const TransferGuard*>(context);
    if (guard->cancel && guard->cancel->load(std::memory_order_acquire))
        return 1;
    // Taking the larger of announced and received lets an announced length widen the limit from
    // the start; the 0 keeps the cast to unsigned from wrapping.
    const curl_off_t received = std::max<curl_off_t>({downloadTotal, downloadNow, 0});
    const auto limit =
        CloudTimeLimit(guard->limits, guard->sentBytes, static_cast<uint64_t>(received));
    return std::chrono::steady_clock::now() - guard->start > limit ? 1 : 0;
}

struct ReplySink {
    QByteArray* body;
    size_t limit;
    bool overflow = false;
};

// Returning fewer bytes than offered makes libcurl fail the transfer. The test subtracts from the
// cap instead of adding to the size, so it cannot overflow, since the body never grows past the
// cap.
size_t WriteReply(char* data, size_t size, size_t count, void* context) {
    auto* sink = static_cast<ReplySink*>(context);
    const size_t length = size * count;
    if (length > sink->limit - static_cast<size_t>(sink->body->size())) {
        sink->overflow = true;
        return 0; // ends the transfer with a write error
    }
    sink->body->append(data, static_cast<qsizetype>(length));
    return length;
}

// Accepts letters, digits, dots and hyphens with an alphanumeric first and last character, or a
// bracketed run of hex digits, colons and dots. An empty host, or one with '/', '@', spaces or a
// bare ':', is refused, so the host cannot add a path or port of its own to the URL.
bool IsUsableHost(const QString& host) {
    static const QRegularExpression name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    static const QRegularExpression v6(QStringLiteral("^\\[[0-9A-Fa-f:.]+\\]$"));
    return name.match(host).hasMatch() || v6.match(host).hasMatch();
}

void InitCurlOnce() {
    static std::once_flag once;
    // call_once keeps concurrent first callers on several workers from running the global setup
    // twice.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// These deleters let unique_ptr free the handle and the header list on every early return.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

// Only host, port and CA file come from the settings; the time limits keep the defaults of
// CloudTimeLimits.
CloudEndpoint CloudEndpointFromSettings(const QString& iniPath) {
    const SettingsFile settings = iniPath.isEmpty() ? SettingsFile() : SettingsFile(iniPath);
    CloudEndpoint endpoint;
    endpoint.host = settings.CloudHost();
    endpoint.port = settings.CloudPort();
    endpoint.caFile = settings.CloudCaFile();
    return endpoint;
}

// Each count is capped at 2^40, so the sum times 1000 stays below 2^51, and a rate of 0 counts as
// 1. Example with the defaults, 1048576 bytes sent and none received: 60000 + 128000 = 188000 ms.
std::chrono::milliseconds CloudTimeLimit(const CloudTimeLimits& limits, uint64_t sentBytes,
                                         uint64_t receivedBytes) {
    constexpr uint64_t kMaxBytes = uint64_t(1) << 40; // keeps the sum far from overflow
    const uint64_t bytes = std::min(sentBytes, kMaxBytes) + std::min(receivedBytes, kMaxBytes);
    const uint64_t rate = std::max<uint64_t>(limits.slowestBytesPerSecond, 1);
    return limits.floor + std::chrono::milliseconds(bytes * 1000 / rate);
}

CloudHttpReply CloudPost(const CloudEndpoint& endpoint, const QString& path,
                         const QString& headerLine, const QByteArray& body,
                         const std::atomic<bool>* cancel, size_t maxReplyBytes) {
    // The reply starts as Failed with an empty body and requestSent false, which is what every
    // early return gives.
    CloudHttpReply reply;
    if (!IsUsableHost(endpoint.host) || endpoint.port < 1 || endpoint.port > 65535 ||
        !path.startsWith(QLatin1Char('/')))
        return reply;
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return reply;
    CURL* c = curl.get();
    const QByteArray url =
        QStringLiteral("https://%1:%2%3").arg(endpoint.host).arg(endpoint.port).arg(path).toUtf8();
    const QByteArray caFile = endpoint.caFile.toLocal8Bit();
    std::unique_ptr<curl_slist, SlistDeleter> headers;
    // The empty "Expect:" line stops libcurl from sending Expect: 100-continue and waiting on it
    // before the body.
    for (const QByteArray& line : {headerLine.toUtf8(), QByteArray("Expect:")}) {
        curl_slist* grown = curl_slist_append(headers.get(), line.constData());
        if (!grown)
            return reply;
        // The append normally returns the same head the unique_ptr already holds; releasing first
        // keeps reset from freeing that list.
        headers.release();
        headers.reset(grown);
    }
    ReplySink sink{&reply.body, maxReplyBytes};
    const auto sent = static_cast<uint64_t>(body.size());
    TransferGuard guard{cancel, endpoint.limits, sent, std::chrono::steady_clock::now()};
    // The guard is checked about once a second; the library's own limit is the backstop.
    const long long backstopMs =
        CloudTimeLimit(endpoint.limits, sent, maxReplyBytes).count() + 2000;

    // The chain stops at the first option libcurl refuses. The URL, CA file, body and header
    // buffers are locals, so they outlive the perform below.
    bool set = curl_easy_setopt(c, CURLOPT_URL, url.constData()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK;
    // With no CA file, libcurl's default certificate store verifies the peer.
    if (!caFile.isEmpty())
        set = set && curl_easy_setopt(c, CURLOPT_CAINFO, caFile.constData()) == CURLE_OK;
    // No signals are used for timeouts, which libcurl needs when it runs on a worker thread.
    set = set && curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(backstopMs)) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CheckTransfer) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_XFERINFODATA, &guard) == CURLE_OK;
    // Progress must be enabled, or the transfer callback is never called.
    set = set && curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POST, 1L) == CURLE_OK;
    // libcurl does not copy the POST data, so `body` must outlive the perform. The size is given
    // explicitly so zero bytes in the body are sent too.
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData()) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                                  static_cast<curl_off_t>(body.size())) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
    // A reply that announces a size over the cap is refused early; WriteReply catches replies
    // without an announced size.
    set = set && curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE,
                                  static_cast<curl_off_t>(maxReplyBytes)) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &WriteReply) == CURLE_OK;
    set = set && curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink) == CURLE_OK;
    if (!set)
        return reply;

    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    long headerBytes = 0;
    curl_off_t bodyBytes = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &headerBytes);
    curl_easy_getinfo(c, CURLINFO_SIZE_UPLOAD_T, &bodyBytes);
    // This is set even when the transfer fails, so a caller can tell whether the service may have
    // acted: some header bytes went out and the whole body was uploaded.
    reply.requestSent = headerBytes > 0 && bodyBytes >= static_cast<curl_off_t>(body.size());
    // A failure or overflow drops any partial body and leaves the status at 0.
    if (result != CURLE_OK || sink.overflow) {
        reply.body.clear();
        return reply;
    }
    // Any HTTP status, 4xx and 5xx included, counts as Complete; the caller judges the status.
    reply.outcome = CloudHttpReply::Outcome::Complete;
    reply.status = status;
    return reply;
}

} // namespace vantrix
