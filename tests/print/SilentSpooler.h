#pragma once

// Spooler addresses that misbehave, for the tests of the spooler's limits: one that takes
// connections and never answers, one whose connections never complete.
#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

class SilentListener {
public:
    // Without `connectsHang` the kernel completes each connection and nobody reads it. With
    // it the listener's queue is filled first, so a further connect is never answered.
    explicit SilentListener(bool connectsHang = false) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            ::listen(fd_, connectsHang ? 0 : 64) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        for (int i = 0; connectsHang && i < 3; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            ::connect(c, reinterpret_cast<sockaddr*>(&a), len);
            fillers_.push_back(c);
        }
    }
    ~SilentListener() {
        for (int c : fillers_)
            ::close(c);
        if (fd_ >= 0)
            ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// The spooler the program asks: threads made from now on read CUPS_SERVER, the calling
// thread is told.
inline void PointSpoolerAt(const QString& server) {
    qputenv("CUPS_SERVER", server.toUtf8());
    cupsSetServer(server.toUtf8().constData());
}

} // namespace testsupport
