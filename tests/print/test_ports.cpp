#include "print/Ports.h"
#include "tests/common/PrinterPeer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace vantrix;

namespace {

const QString kSuccess = QString::fromUtf8("打印成功！");

QByteArray samplePage() {
    QByteArray page("^XA^FO10,10^FDHello\n\r\x00\x11\x13\xFF^FS^XZ", 30);
    page.append(QByteArray(3000, 'x'));
    return page;
}

// A pseudo-terminal pair standing in for a serial printer.
class PtyPair {
public:
    PtyPair() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0)
            slave_ = QString::fromLocal8Bit(::ptsname(master_));
        // Keep one slave descriptor open so the master never sees a hang-up between writers.
        if (!slave_.isEmpty())
            keep_ = ::open(QFile::encodeName(slave_).constData(), O_RDWR | O_NOCTTY);
    }
    ~PtyPair() {
        if (keep_ >= 0)
            ::close(keep_);
        if (master_ >= 0)
            ::close(master_);
    }
    const QString& slavePath() const { return slave_; }
    QByteArray drain() {
        QByteArray out;
        char buf[4096];
        for (;;) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 200) <= 0)
                break;
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, n);
        }
        return out;
    }
    termios lineSettings() const {
        termios t{};
        ::tcgetattr(keep_, &t);
        return t;
    }

private:
    int master_ = -1;
    int keep_ = -1;
    QString slave_;
};

using testsupport::PrinterPeer;
using PeerMode = PrinterPeer::Mode;

} // namespace

TEST(FilePort, WritesBytesUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath("out.prn");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(10000, 'o'));
    }
    PortResult r = WriteBytesToFile(path, samplePage());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, kSuccess);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), samplePage()) << "truncated and written without translation";
}

TEST(FilePort, Failures) {
    QTemporaryDir dir;
    const QString cases[] = {dir.filePath("no/such/folder/out.prn"), "/dev/full", ""};
    for (const QString& path : cases) {
        PortResult r = WriteBytesToFile(path, samplePage());
        EXPECT_EQ(r.code, -62) << path.toStdString();
        EXPECT_EQ(r.message, QString::fromUtf8("打印失败：无法写入文件！"));
    }
}

TEST(DevicePorts, PortNamesMapToDevices) {
    EXPECT_EQ(LptDevicePath("LPT1"), "/dev/lp0");
    EXPECT_EQ(LptDevicePath("lpt2:"), "/dev/lp1");
    EXPECT_EQ(ComDevicePath("COM3"), "/dev/ttyS2");
    EXPECT_EQ(ComDevicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(ComDevicePath("LPT1"), "");
    EXPECT_EQ(LptDevicePath("../etc/passwd"), "");
    EXPECT_EQ(LptDevicePath("/dev/../etc/passwd"), "");
}

TEST(DevicePorts, LptAndUsbResults) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("usb-lp0");
    struct Case {
        const char* what;
        PortResult result;
        int code;
        const char* message;
    } cases[] = {
        {"LPT missing", WriteBytesToLpt("LPT99", samplePage()), -72, "打印失败：无法打开LPT端口！"},
        {"LPT outside /dev", WriteBytesToLpt(missing, samplePage()), -72,
         "打印失败：无法打开LPT端口！"},
        {"LPT full", WriteBytesToLpt("/dev/full", samplePage()), -73,
         "打印失败：写入数据到LPT端口失败！"},
        {"LPT null", WriteBytesToLpt("/dev/null", samplePage()), 0, "打印成功！"},
        {"USB missing", WriteBytesToUsb(missing, samplePage()), -92, "打印失败：无法打开USB端口！"},
        {"USB full", WriteBytesToUsb("/dev/full", samplePage()), -93,
         "打印失败：写入数据到USB端口失败！"},
        {"USB null", WriteBytesToUsb("/dev/null", samplePage()), 0, "打印成功！"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result.code, c.code) << c.what;
        EXPECT_EQ(c.result.message, QString::fromUtf8(c.message)) << c.what;
    }
    EXPECT_FALSE(QFile::exists(missing)) << "a missing device path is never created as a file";
}

TEST(ComPort, DeliversBytesWithEachSetting) {
    PtyPair pty;
    ASSERT_FALSE(pty.slavePath().isEmpty());
    struct Case {
        int baud, size, parity, stop;
        int code;
    } cases[] = {
        {1200, 8, 0, 0, 0},   {2400, 8, 1, 0, 0},   {4800, 7, 2, 0, 0},   {9600, 8, 3, 2, 0},
        {14400, 8, 4, 0, 0},  {19200, 6, 0, 2, 0},  {38400, 5, 0, 0, 0},  {115200, 8, 0, 0, -73},
        {9601, 8, 0, 0, -73}, {9600, 8, 0, 1, -74}, {9600, 9, 0, 0, -74}, {9600, 8, 5, 0, -74},
    };
    for (const auto& c : cases) {
        PortResult r =
            WriteBytesToCom(pty.slavePath(), c.baud, c.size, c.parity, c.stop, samplePage());
        EXPECT_EQ(r.code, c.code) << c.baud << " " << c.size << " " << c.parity << " " << c.stop;
        QByteArray got = pty.drain();
        if (c.code != 0) {
            EXPECT_TRUE(got.isEmpty()) << "nothing is written when the settings fail";
            continue;
        }
        EXPECT_EQ(got, samplePage()) << "raw line: no newline or flow-control translation";
        // The pty driver forces eight data bits without parity; stop bits and the raw line stay.
        termios t = pty.lineSettings();
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stop == 2);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
    }
    PortResult r = WriteBytesToCom("COM99", 9600, 8, 0, 0, samplePage());
    EXPECT_EQ(r.code, -72);
    EXPECT_TRUE(r.message.startsWith(QString::fromUtf8("打印失败：")));
}

TEST(NetworkPort, HeaderLayout) {
    QByteArray h = NetworkPrintHeader(kNetworkPrintCommand, 0x01020304);
    EXPECT_EQ(h, QByteArray::fromHex("1B00102704030201"));
}

TEST(NetworkPort, PrinterReplies) {
    struct Case {
        PeerMode mode;
        int32_t status;
        const char* text;
        int code;
        const char* message;
    } cases[] = {
        {PeerMode::Reply, 0, "OK 已打印", 0, "OK 已打印"},
        {PeerMode::Reply, 7, "缺纸", 7, "缺纸"},
        {PeerMode::SplitReply, 0, "done", 0, "done"},
        {PeerMode::CloseWithoutReply, 0, "partial", -88, "获取打印结果异常！"},
        {PeerMode::Silent, 0, "", -88, "获取打印结果异常！"},
    };
    for (const auto& c : cases) {
        PrinterPeer printer([&c](int) { return PrinterPeer::Answer{c.status, c.text, c.mode}; });
        // A short reply wait only where the peer stays silent; load must not fail the others.
        NetworkTimeouts quick{5000, 5000, c.mode == PeerMode::Silent ? 500 : 10000};
        PortResult r = SendToNetworkPrinter("127.0.0.1", printer.port(), samplePage(), quick);
        EXPECT_EQ(r.code, c.code) << c.text;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.text;
        if (c.mode == PeerMode::Reply) {
            ASSERT_EQ(printer.jobs().size(), 1u);
            EXPECT_EQ(printer.headers()[0].left(1), QByteArray("\x1B"));
            EXPECT_EQ(printer.headers()[0].mid(2, 2), QByteArray::fromHex("1027"));
            EXPECT_EQ(printer.jobs()[0], samplePage());
        }
    }
}

TEST(NetworkPort, AddressAndConnectFailures) {
    // A port that was just free: nothing listens there.
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    const int freePort = ntohs(addr.sin_port);
    ::close(s);

    struct Case {
        const char* address;
        int port;
        int code;
        const char* message;
    } cases[] = {
        {"printer.local", 9100, -84, "IP地址格式不正确！"},
        {"localhost", 9100, -84, "IP地址格式不正确！"},
        {"256.1.1.1", 9100, -84, "IP地址格式不正确！"},
        {"127.0.0.1", 70000, -84, "IP地址格式不正确！"},
        {"", 9100, -84, "IP地址格式不正确！"},
        {"127.0.0.1", freePort, -85, "无法连接目标打印机！"},
    };
    for (const auto& c : cases) {
        PortResult r = SendToNetworkPrinter(c.address, c.port, samplePage(), {1000, 1000, 500});
        EXPECT_EQ(r.code, c.code) << c.address;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.address;
    }
}

TEST(UsbPort, EnumerationSucceedsWithoutDevices) {
    DeviceList devices{{"stale", "entry"}};
    EXPECT_TRUE(EnumUsbPrintDevices(devices));
    for (const auto& d : devices)
        EXPECT_TRUE(d.first.startsWith("/dev/usb/lp")) << d.first.toStdString();
}

// A peer that takes a little every few hundred milliseconds never lets one wait time out; the
// send as a whole must still give up at its own deadline.
TEST(NetworkPort, SlowReaderHitsTheOverallSendDeadline) {
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    const int small = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t len = sizeof addr;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::atomic<bool> stop{false};
    std::thread peer([&] {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 10000) <= 0)
            return;
        const int fd = ::accept(listener, nullptr, nullptr);
        char buf[16384];
        while (fd >= 0 && !stop) {
            if (::recv(fd, buf, sizeof buf, MSG_DONTWAIT) == 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (fd >= 0)
            ::close(fd);
    });
    NetworkTimeouts timeouts;
    timeouts.connectMs = 5000;
    timeouts.sendMs = 5000;
    timeouts.sendTotalMs = 1500;
    const auto start = std::chrono::steady_clock::now();
    // Tens of megabytes at 160 kB/s would take minutes.
    PortResult r = SendToNetworkPrinter("127.0.0.1", ntohs(addr.sin_port),
                                        QByteArray(48 << 20, 'x'), timeouts);
    const auto took = std::chrono::steady_clock::now() - start;
    stop = true;
    peer.join();
    ::close(listener);
    EXPECT_EQ(r.code, -87);
    EXPECT_EQ(r.message, QString::fromUtf8("打印数据传输失败！"));
    EXPECT_LT(took, std::chrono::seconds(30));
}
