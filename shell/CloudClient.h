#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace vantrix {

// Where the cloud label storage service is: host name (or a bracketed IPv6 address), TCP
// port and an optional CA file in PEM form for the service's certificate.
struct CloudEndpoint {
    QString host;
    int port = 9843;
    QString caFile;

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
};

// One HTTPS POST to the service: the path, one extra header line and the body. The peer's
// certificate and host name are always verified, redirects are not followed, only HTTPS is
// spoken, proxies come from the environment. Blocks the calling thread; safe on a worker.
CloudHttpReply CloudPost(const CloudEndpoint& endpoint, const QString& path,
                         const QString& headerLine, const QByteArray& body,
                         size_t maxReplyBytes = kMaxCloudReplyBytes);

} // namespace vantrix
