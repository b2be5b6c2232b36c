#pragma once

// A TCP relay on 127.0.0.1 in front of a server's Unix socket that stops forwarding, like a
// server that dies or a network that drops mid-query: once a client sends bytes holding the
// marker (or, with an empty marker, from the first byte on), nothing more passes either way on
// that connection, and its sockets stay open until the relay ends.
#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace testsupport {

class StallingRelay {
public:
    StallingRelay(const QString& unixSocketPath, const QByteArray& marker)
        : target_(unixSocketPath.toLocal8Bit()), marker_(marker) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 8) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }

    ~StallingRelay() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
        for (int fd : fds_)
            close(fd);
    }

    int port() const { return port_; }
    // How many connections have stalled so far.
    int stalled() const { return stalled_.load(); }
    int accepted() const { return accepted_.load(); }

private:
    struct Pair {
        int client;
        int server;
        bool stalled;
    };

    void Run() {
        std::vector<Pair> pairs;
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (const Pair& p : pairs)
                if (!p.stalled) {
                    fds.push_back({p.client, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            if (poll(fds.data(), fds.size(), 50) <= 0)
                continue;
            if (fds[0].revents & POLLIN)
                Accept(pairs);
            size_t at = 1;
            for (Pair& p : pairs) {
                if (p.stalled)
                    continue;
                const short fromClient = fds[at++].revents;
                const short fromServer = fds[at++].revents;
                if (fromClient)
                    Forward(p, p.client, p.server, true);
                if (fromServer && !p.stalled)
                    Forward(p, p.server, p.client, false);
            }
        }
    }

    void Accept(std::vector<Pair>& pairs) {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0)
            return;
        ++accepted_;
        const int server = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, target_.constData(), sizeof address.sun_path - 1);
        connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
        fds_.push_back(client);
        fds_.push_back(server);
        Pair p{client, server, marker_.isEmpty()};
        if (p.stalled)
            ++stalled_;
        pairs.push_back(p);
    }

    void Forward(Pair& p, int from, int to, bool clientSide) {
        char buffer[65536];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) {
            p.stalled = true; // a closed side: this pair is done
            return;
        }
        const QByteArray bytes(buffer, n);
        if (write(to, buffer, size_t(n)) != n)
            p.stalled = true;
        if (clientSide && bytes.contains(marker_)) {
            p.stalled = true;
            ++stalled_;
        }
    }

    QByteArray target_;
    QByteArray marker_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<int> fds_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> stalled_{0};
    std::atomic<int> accepted_{0};
};

} // namespace testsupport
