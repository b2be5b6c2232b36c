#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vantrix {

// The overall time a request may take: always `floor`, and beyond it the time its bodies take
// at `slowestBytesPerSecond`.
struct CloudTimeLimits {
    std::chrono::milliseconds floor{60000};
    uint64_t slowestBytesPerSecond = 8192;
};

// Where the cloud label storage service is: host name (or a bracketed IPv6 address), TCP
// port, an optional CA file in PEM form for the service's certificate, and the time limits
// of requests to it.
struct CloudEndpoint {
    QString host;
    int port = 9843;
    QString caFile;
    CloudTimeLimits limits;

    bool IsSet() const { return !host.isEmpty(); }
};

// The endpoint from the settings file (the program's when `iniPath` is empty). With no host
// the two cloud commands are disabled.
CloudEndpoint CloudEndpointFromSettings(const QString& iniPath = {});
inline bool CloudCommandsEnabled(const CloudEndpoint& endpoint) {
    return endpoint.IsSet();
}

// A reply body is never kept beyond this, whatever the server announces.
inline constexpr size_t kMaxCloudReplyBytes = size_t(8) << 20;

struct CloudHttpReply {
    enum class Outcome {
        Complete, // a whole reply arrived; see status
        Failed,   // no connection, a refused certificate, a cut or oversized reply...
    };
    Outcome outcome = Outcome::Failed;
    long status = 0;
    QByteArray body;
    // The whole request, body included, was handed to the connection: from then on the
    // service may act on it whatever becomes of the reply.
    bool requestSent = false;
};

// The overall time limit of a request that sends `sentBytes` and receives `receivedBytes`.
std::chrono::milliseconds CloudTimeLimit(const CloudTimeLimits& limits, uint64_t sentBytes,
                                         uint64_t receivedBytes);

// One HTTPS POST to the service: the path, one extra header line and the body. The peer's
// certificate and host name are always verified, redirects are not followed, only HTTPS is
// spoken, proxies come from the environment. The whole request ends as Failed once it runs
// longer than CloudTimeLimit of the body sent and the reply announced (or received so far),
// or soon after `cancel` turns true. Blocks the calling thread; safe on a worker.
CloudHttpReply CloudPost(const CloudEndpoint& endpoint, const QString& path,
                         const QString& headerLine, const QByteArray& body,
                         const std::atomic<bool>* cancel = nullptr,
                         size_t maxReplyBytes = kMaxCloudReplyBytes);

} // namespace vantrix
