/*
 * Each instance starts a bus daemon and then an ippeveprinter on loopback, and stops both when
 * destroyed; tests check ready() before using uri(). The constructor writes the attributes file,
 * waits for the bus socket, and then tries up to five ports, polling each with a TCP connect.
 */
#pragma once

// An IPP Everywhere printer for tests: ippeveprinter on a free port of 127.0.0.1 with its
// own attributes file, beside a private D-Bus daemon that it needs even with DNS-SD off.
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class IppEvePrinter {
public:
    explicit IppEvePrinter(const QByteArray& attributes) {
        const QString root = dir_.path();
        QFile conf(root + "/attributes.conf");
        if (conf.open(QIODevice::WriteOnly))
            conf.write(attributes);
        conf.close();

        const QString bus = "unix:path=" + root + "/bus";
        dbus_.setProgram("dbus-daemon");
        dbus_.setArguments({"--session", "--nofork", "--address=" + bus});
        dbus_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        dbus_.start();
        // If the bus daemon does not start, the printer is never launched and ready() stays false.
        if (!dbus_.waitForStarted(5000))
            return;
        QElapsedTimer t;
        t.start();
        // The socket file appears once the daemon listens. After ten seconds without it, the
        // printer is started anyway.
        while (!QFile::exists(root + "/bus") && t.elapsed() < 10000)
            QThread::msleep(20);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", bus);
        ipp_.setProcessEnvironment(env);
        ipp_.setProgram("ippeveprinter");
        ipp_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The port is picked free, but another program may take it first: try again.
        for (int attempt = 0; attempt < 5 && !ready_; ++attempt) {
            port_ = FreePort();
            ipp_.setArguments({"-r", "off", "-p", QString::number(port_), "-a",
                               root + "/attributes.conf", "-d", root, "QVR A4"});
            ipp_.start();
            if (!ipp_.waitForStarted(5000))
                continue;
            t.restart();
            // Polling ends early once the process leaves the Running state, so an exited printer
            // is not waited on for ten seconds.
            while (t.elapsed() < 10000 && ipp_.state() == QProcess::Running && !ready_) {
                ready_ = Accepts(port_);
                if (!ready_)
                    QThread::msleep(50);
            }
            // A printer that never accepted is stopped, so the same QProcess can start again on
            // the next port.
            if (!ready_)
                Stop(ipp_);
        }
    }
    // The printer goes down before the bus daemon it was given.
    ~IppEvePrinter() {
        Stop(ipp_);
        Stop(dbus_);
    }
    bool ready() const { return ready_; }
    QString uri() const { return QStringLiteral("ipp://127.0.0.1:%1/ipp/print").arg(port_); }

private:
    static sockaddr_in Loopback(int port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        return addr;
    }
    // Binding to port 0 lets the kernel choose a free port, which getsockname reads back. The
    // socket closes at once, so the port is free only at that moment.
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(0);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return ntohs(addr.sin_port);
    }
    static bool Accepts(int port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = Loopback(port);
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }
    // Sends terminate, forces kill after five seconds, and then waits briefly for the process to
    // exit.
    static void Stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning)
            return;
        p.terminate();
        if (!p.waitForFinished(5000))
            p.kill();
        p.waitForFinished(2000);
    }

    QTemporaryDir dir_;
    QProcess dbus_;
    QProcess ipp_;
    int port_ = 0;
    bool ready_ = false;
};

} // namespace testsupport
