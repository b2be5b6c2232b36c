/*
 * Delivers one page of bytes to a file, a parallel, serial or USB device node, or a TCP printer,
 * and lists the USB printer nodes that udev knows. Every device port follows the same path: map or
 * take the device path, open it non-blocking, write with writeAll under one overall deadline, then
 * close. The network port connects without blocking, sends an 8-byte header and the data with
 * sendAll under a shared deadline, and reads a fixed-size reply. All waits go through
 * pollWithCancel, so a cancelled SendCancel ends them early. Each failure records whether any byte
 * left, so the caller knows if the page may still have printed.
 */
#include "print/Ports.h"

#include "print/SerialConfig.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <libudev.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>

namespace vantrix {

namespace {

const char16_t kSuccess[] = u"打印成功！";

PortResult ok() {
    return {0, QString::fromUtf16(kSuccess)};
}
// Failures default to NotSent, which covers everything that fails before a byte is handed to the
// device.
PortResult fail(int code, const char16_t* message, SendOutcome outcome = SendOutcome::NotSent) {
    return {code, QString::fromUtf16(message), outcome};
}

// A failure after `written` bytes went out: with none the page certainly did not print.
SendOutcome afterBytes(qsizetype written) {
    // For example, a write that fails after 512 of 2048 bytes gives Unknown, and one that fails at
    // byte 0 gives NotSent.
    return written > 0 ? SendOutcome::Unknown : SendOutcome::NotSent;
}

// Polls `fd` for `events` together with the cancel token. 1 ready, 0 timed out, -1 error or
// cancelled.
int pollWithCancel(int fd, short events, int timeoutMs, const SendCancel* cancel) {
    // The second slot is the cancel token's wake descriptor; without a token, or with a wake
    // descriptor of -1, only the first slot is polled.
    pollfd p[2] = {{fd, events, 0}, {cancel ? cancel->WakeFd() : -1, POLLIN, 0}};
    const nfds_t count = cancel && cancel->WakeFd() >= 0 ? 2 : 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (cancel && cancel->Cancelled())
            return -1;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left < 0)
            left = 0;
        // Without a wake descriptor the cancel flag is looked at every 100 ms.
        const int slice = count == 2
                              ? static_cast<int>(left)
                              : static_cast<int>(std::min<int64_t>(left, cancel ? 100 : left));
        // The remaining time is recomputed on each pass, so an EINTR retry does not stretch the
        // overall timeout.
        const int rc = ::poll(p, count, slice);
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0)
            return -1;
        // Any event on the wake descriptor counts as a cancel, and it is checked before the
        // device's own result.
        if (count == 2 && p[1].revents)
            return -1;
        if (rc > 0)
            return (p[0].revents & events) ? 1 : -1;
        // Zero is returned only after a poll made with no time left. For example, 250 ms without a
        // wake descriptor polls for 100, 100 and 50 ms, then once for 0 ms before timing out.
        if (left == 0)
            return 0;
    }
}

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    // Owns the descriptor alone, so copying is deleted; -1 means no descriptor.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        if (fd_ < 0)
            return true;
        int rc = ::close(fd_);
        // The descriptor is dropped even when close fails, so the destructor never closes it a
        // second time.
        fd_ = -1;
        return rc == 0;
    }
    void reset() { close(); }

private:
    int fd_;
};

// Opens an existing character device without creating anything, non-blocking so that an
// offline printer cannot hang the caller.
int openDevice(const QString& path) {
    // An empty path fails without touching the file system.
    if (path.isEmpty())
        return -1;
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    // stat follows symbolic links, so a link to a character device is accepted; a regular file,
    // directory or missing path gives -1.
    if (::stat(native.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return -1;
    // O_NOCTTY keeps a serial terminal from becoming the process's controlling terminal.
    return ::open(native.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

// Writes everything, waiting at most `timeoutMs` in total for the device to take it, and
// stopping when cancelled. `written` counts the bytes the device took.
bool writeAll(int fd, const QByteArray& bytes, int timeoutMs, const SendCancel* cancel,
              qsizetype& written) {
    // The deadline covers the whole write, not each wait, so a device that takes one byte at a
    // time still stops at timeoutMs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    written = 0;
    // When BeginOutput refuses, nothing is written and `written` stays 0, so the caller reports
    // NotSent.
    if (cancel && !cancel->BeginOutput())
        return false;
    while (written < bytes.size()) {
        if (cancel && cancel->Cancelled())
            return false;
        ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A zero-byte write falls through to the wait, the same as EAGAIN.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        // Both a time-out (0) and an error or cancel (-1) from the poll end the write with
        // `written` left at the bytes taken so far.
        if (left <= 0 || pollWithCancel(fd, POLLOUT, static_cast<int>(left), cancel) != 1)
            return false;
    }
    return true;
}

// Only these seven rates pass; WriteBytesToCom checks the rate before it tries to configure the
// line.
bool isAllowedBaudRate(int rate) {
    switch (rate) {
    case 1200:
    case 2400:
    case 4800:
    case 9600:
    case 14400:
    case 19200:
    case 38400:
        return true;
    default:
        return false;
    }
}

// The name is trimmed, may end in a colon, and the prefix match ignores case. "lpt3:" gives
// /dev/lp2 and "COM12" gives /dev/ttyS11. "COM0" and "COM1000" do not match the pattern.
QString mapPortName(const QString& portName, const QString& prefix, const QString& device) {
    static const QRegularExpression numbered(QStringLiteral("^([A-Za-z]+)([1-9][0-9]{0,2}):?$"));
    const QRegularExpressionMatch m = numbered.match(portName.trimmed());
    if (m.hasMatch() && m.captured(1).compare(prefix, Qt::CaseInsensitive) == 0)
        return device + QString::number(m.captured(2).toInt() - 1);
    // A literal /dev/ path containing "/../" is refused, so it cannot climb out of /dev.
    if (portName.startsWith(QLatin1String("/dev/")) && !portName.contains(QLatin1String("/../")))
        return portName;
    return {};
}

// Waits for a non-blocking socket; false on time-out, error or cancel.
bool waitSocket(int fd, short events, int timeoutMs, const SendCancel* cancel) {
    return pollWithCancel(fd, events, timeoutMs, cancel) == 1;
}

// Sends everything, waiting at most `timeoutMs` each time the peer takes nothing and giving
// up at `deadline` however slowly it takes the bytes. `done` counts the bytes sent.
bool sendAll(int fd, const char* data, size_t size, int timeoutMs,
             std::chrono::steady_clock::time_point deadline, const SendCancel* cancel,
             size_t& done) {
    done = 0;
    if (cancel && !cancel->BeginOutput())
        return false;
    while (done < size) {
        if (cancel && cancel->Cancelled())
            return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0)
            return false;
        // MSG_NOSIGNAL makes a peer that has closed the connection give an EPIPE error instead of
        // a SIGPIPE signal.
        ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Each wait is capped at the smaller of timeoutMs and the time left before the deadline.
        // For example, sendMs 15000 with 4000 ms left waits at most 4000 ms.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitSocket(fd, POLLOUT, static_cast<int>(std::min<int64_t>(timeoutMs, left)), cancel))
            continue;
        return false;
    }
    return true;
}

} // namespace

QString LptDevicePath(const QString& portName) {
    return mapPortName(portName, QStringLiteral("LPT"), QStringLiteral("/dev/lp"));
}

QString ComDevicePath(const QString& portName) {
    return mapPortName(portName, QStringLiteral("COM"), QStringLiteral("/dev/ttyS"));
}

PortResult WriteBytesToFile(const QString& path, const QByteArray& bytes,
                            const SendCancel* cancel) {
    const char16_t* failed = u"打印失败：无法写入文件！";
    if (path.isEmpty())
        return fail(-62, failed);
    // O_TRUNC replaces any earlier content; the 0666 mode is narrowed by the process umask when
    // the file is created.
    Fd fd(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                 0666));
    if (!fd.valid())
        return fail(-62, failed);
    qsizetype written = 0;
    // A failed close counts as a failed write, because close can be the first place a write error
    // is reported.
    if (!writeAll(fd.get(), bytes, kDeviceWriteTimeoutMs, cancel, written) || !fd.close())
        return fail(-62, failed, afterBytes(written));
    return ok();
}

PortResult WriteBytesToLpt(const QString& portName, const QByteArray& bytes,
                           const SendCancel* cancel) {
    Fd fd(openDevice(LptDevicePath(portName)));
    if (!fd.valid())
        return fail(-72, u"打印失败：无法打开LPT端口！");
    qsizetype written = 0;
    if (!writeAll(fd.get(), bytes, kDeviceWriteTimeoutMs, cancel, written) || !fd.close())
        return fail(-73, u"打印失败：写入数据到LPT端口失败！", afterBytes(written));
    return ok();
}

PortResult WriteBytesToCom(const QString& portName, int baudRate, int byteSize, int parity,
                           int stopBits, const QByteArray& bytes, const SendCancel* cancel) {
    // The port is opened before the rate is checked, and the Fd closes it on every early return.
    Fd fd(openDevice(ComDevicePath(portName)));
    if (!fd.valid())
        return fail(-72, u"打印失败：无法打开COM端口！");
    if (!isAllowedBaudRate(baudRate))
        return fail(-73, u"打印失败：波特率无效！");
    if (!ConfigureSerialLine(fd.get(), baudRate, byteSize, parity, stopBits))
        return fail(-74, u"打印失败：COM参数不正确！");
    qsizetype written = 0;
    if (!writeAll(fd.get(), bytes, kDeviceWriteTimeoutMs, cancel, written) || !fd.close())
        return fail(-75, u"打印失败：写入数据到COM端口失败！", afterBytes(written));
    return ok();
}

QByteArray NetworkPrintHeader(uint16_t command, uint32_t length) {
    // Layout: byte 0 is 0x1B, byte 1 is 0, bytes 2-3 hold the command and bytes 4-7 the length,
    // both least significant byte first. For example, command 10000 (0x2710) gives bytes 0x10
    // 0x27, and length 300 gives 0x2C 0x01 0x00 0x00.
    QByteArray header(8, '\0');
    header[0] = 0x1B;
    header[2] = static_cast<char>(command & 0xFF);
    header[3] = static_cast<char>(command >> 8);
    for (int i = 0; i < 4; ++i)
        header[4 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
    return header;
}

PortResult SendToNetworkPrinter(const QString& address, int port, const QByteArray& bytes,
                                const NetworkTimeouts& timeouts, const SendCancel* cancel) {
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // inet_pton with AF_INET accepts only dotted IPv4 text, so host names and IPv6 addresses are
    // refused here.
    if (port < 0 || port > 65535 ||
        ::inet_pton(AF_INET, address.trimmed().toLatin1().constData(), &peer.sin_addr) != 1)
        return fail(-84, u"IP地址格式不正确！");
    peer.sin_port = htons(static_cast<uint16_t>(port));

    Fd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return fail(-85, u"无法连接目标打印机！");
    // A non-blocking connect usually returns EINPROGRESS. Writability then means only that the
    // attempt ended, and SO_ERROR tells whether it succeeded.
    int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    if (rc != 0) {
        int error = 0;
        socklen_t len = sizeof error;
        if (errno != EINPROGRESS || !waitSocket(fd.get(), POLLOUT, timeouts.connectMs, cancel) ||
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0)
            return fail(-85, u"无法连接目标打印机！");
    }

    // The length field has 32 bits, so larger pages are refused before anything is sent.
    if (static_cast<uint64_t>(bytes.size()) > UINT32_MAX)
        return fail(-86, u"打印数据传输失败！");
    const QByteArray header =
        NetworkPrintHeader(kNetworkPrintCommand, static_cast<uint32_t>(bytes.size()));
    // Header and data share this one deadline, so sendTotalMs bounds both sends together.
    const auto sendDeadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts.sendTotalMs);
    size_t sent = 0;
    if (!sendAll(fd.get(), header.constData(), static_cast<size_t>(header.size()), timeouts.sendMs,
                 sendDeadline, cancel, sent))
        return fail(-86, u"打印数据传输失败！", afterBytes(static_cast<qsizetype>(sent)));
    // The header has already gone out, so a failed data send is always Unknown.
    if (!sendAll(fd.get(), bytes.constData(), static_cast<size_t>(bytes.size()), timeouts.sendMs,
                 sendDeadline, cancel, sent))
        return fail(-87, u"打印数据传输失败！", SendOutcome::Unknown);

    // The reply may arrive in several segments.
    char reply[kNetworkReplySize];
    size_t got = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts.replyMs);
    // recv returning 0 (the printer closed the connection) falls through to the -88 failure, as
    // does a time-out or cancel.
    while (got < sizeof reply) {
        ssize_t n = ::recv(fd.get(), reply + got, sizeof reply - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left > 0 && waitSocket(fd.get(), POLLIN, static_cast<int>(left), cancel))
                continue;
        }
        // The printer has the page: whether it printed it is not known.
        return fail(-88, u"获取打印结果异常！", SendOutcome::Unknown);
    }
    uint32_t status = 0;
    // The status is the first four reply bytes read least significant first. The text starts at
    // byte 4 and runs to the first NUL, at most 100 bytes, which matches the 104-byte reply.
    for (int i = 0; i < 4; ++i)
        status |= static_cast<uint32_t>(static_cast<unsigned char>(reply[i])) << (8 * i);
    const char* text = reply + 4;
    size_t textLength = 0;
    while (textLength < 100 && text[textLength] != '\0')
        ++textLength;
    // A printer that answers with a non-zero status did not print the page.
    return {static_cast<int32_t>(status),
            QString::fromUtf8(text, static_cast<qsizetype>(textLength)),
            status == 0 ? SendOutcome::Printed : SendOutcome::NotSent};
}

PortResult WriteBytesToUsb(const QString& devicePath, const QByteArray& bytes,
                           const SendCancel* cancel) {
    // The path is used as given, with no port-name mapping; openDevice still demands an existing
    // character device.
    Fd fd(openDevice(devicePath));
    if (!fd.valid())
        return fail(-92, u"打印失败：无法打开USB端口！");
    qsizetype written = 0;
    if (!writeAll(fd.get(), bytes, kDeviceWriteTimeoutMs, cancel, written) || !fd.close())
        return fail(-93, u"打印失败：写入数据到USB端口失败！", afterBytes(written));
    return ok();
}

bool EnumDeviceInterfaces(const char* subsystem, DeviceList& out) {
    // Every udev object taken here is released before returning, on success and failure alike.
    udev* context = udev_new();
    if (!context)
        return false;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    bool success = enumerate && udev_enumerate_add_match_subsystem(enumerate, subsystem) >= 0 &&
                   udev_enumerate_scan_devices(enumerate) >= 0;
    if (success) {
        udev_list_entry* entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate)) {
            udev_device* device =
                udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
            if (!device)
                continue;
            const char* node = udev_device_get_devnode(device);
            if (node) {
                QString description;
                udev_device* usb =
                    udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device");
                const char* product = usb ? udev_device_get_sysattr_value(usb, "product") : nullptr;
                const char* maker =
                    usb ? udev_device_get_sysattr_value(usb, "manufacturer") : nullptr;
                if (maker)
                    description = QString::fromUtf8(maker);
                if (product)
                    description += (description.isEmpty() ? QString() : QStringLiteral(" ")) +
                                   QString::fromUtf8(product);
                // Only devices with a device node are listed. The description is "manufacturer
                // product", either part alone, or empty when the device has no USB parent.
                out.emplace_back(QString::fromUtf8(node), description);
            }
            udev_device_unref(device);
        }
    }
    if (enumerate)
        udev_enumerate_unref(enumerate);
    udev_unref(context);
    // On failure nothing is appended, but `out` keeps what it held before.
    return success;
}

bool EnumUsbPrintDevices(DeviceList& out) {
    // `out` is emptied even when the enumeration then fails.
    out.clear();
    DeviceList all;
    if (!EnumDeviceInterfaces("usbmisc", all))
        return false;
    // usblp printers appear as /dev/usb/lpN among the usbmisc nodes.
    for (auto& entry : all)
        if (entry.first.startsWith(QLatin1String("/dev/usb/lp")))
            out.push_back(std::move(entry));
    return true;
}

} // namespace vantrix
