#pragma once
// A network printer on 127.0.0.1 for the port and print tests: it takes any number of jobs
// (an 8-byte header whose second word is the data length, then the data), keeps them, and
// answers each as its script says.

#include <QByteArray>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace testsupport {

class PrinterPeer {
public:
    // How a job is answered: the reply whole, in two parts 100 ms apart, cut short (half of
    // it, then the connection closes), or not at all while the peer lives. A delay holds the
    // answer that long after the job arrived.
    enum class Mode { Reply, SplitReply, CloseWithoutReply, Silent };
    struct Answer {
        int32_t status = 0;
        QByteArray text = "打印成功！";
        Mode mode = Mode::Reply;
        int delayMs = 0;
    };
    // The answer to job `job` (counted from 0); without a script every job gets Answer{}.
    using Script = std::function<Answer(int job)>;

    explicit PrinterPeer(Script script = {}) : script_(std::move(script)) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listen_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~PrinterPeer() {
        stop_ = true;
        ::shutdown(listen_, SHUT_RDWR);
        thread_.join();
        ::close(listen_);
    }
    PrinterPeer(const PrinterPeer&) = delete;
    PrinterPeer& operator=(const PrinterPeer&) = delete;

    int port() const { return port_; }
    // The data and the header of every job received so far.
    std::vector<QByteArray> jobs() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return jobs_;
    }
    std::vector<QByteArray> headers() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return headers_;
    }
    // Jobs answered so far (the whole reply written).
    int replied() const { return replied_; }
    void SetScript(Script script) {
        std::lock_guard<std::mutex> lock(mutex_);
        script_ = std::move(script);
    }

    static constexpr int kReplySize = 104; // status, then 100 bytes of text

private:
    static bool ReadExactly(int fd, QByteArray& out, size_t size) {
        out.clear();
        char buf[4096];
        while (static_cast<size_t>(out.size()) < size) {
            const ssize_t n = ::recv(
                fd, buf, std::min<size_t>(sizeof buf, size - static_cast<size_t>(out.size())), 0);
            if (n <= 0)
                return false;
            out.append(buf, n);
        }
        return true;
    }
    void Serve() {
        for (;;) {
            const int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0)
                return;
            QByteArray header, data;
            if (ReadExactly(fd, header, 8)) {
                uint32_t length;
                std::memcpy(&length, header.constData() + 4, 4);
                ReadExactly(fd, data, length);
            }
            Answer answer;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                const int job = static_cast<int>(jobs_.size());
                jobs_.push_back(data);
                headers_.push_back(header);
                if (script_)
                    answer = script_(job);
            }
            Send(fd, answer);
            ++replied_;
            ::close(fd);
        }
    }
    void Send(int fd, const Answer& answer) {
        for (int waited = 0; waited < answer.delayMs && !stop_; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QByteArray reply(kReplySize, '\0');
        std::memcpy(reply.data(), &answer.status, 4);
        std::memcpy(reply.data() + 4, answer.text.constData(),
                    std::min<size_t>(static_cast<size_t>(answer.text.size()), kReplySize - 4));
        switch (answer.mode) {
        case Mode::Reply:
            ::send(fd, reply.constData(), kReplySize, MSG_NOSIGNAL);
            break;
        case Mode::SplitReply:
            ::send(fd, reply.constData(), 10, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ::send(fd, reply.constData() + 10, kReplySize - 10, MSG_NOSIGNAL);
            break;
        case Mode::CloseWithoutReply:
            ::send(fd, reply.constData(), kReplySize / 2, MSG_NOSIGNAL);
            break;
        case Mode::Silent:
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            break;
        }
    }

    Script script_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> replied_{0};
    mutable std::mutex mutex_;
    std::vector<QByteArray> jobs_;
    std::vector<QByteArray> headers_;
};

} // namespace testsupport
