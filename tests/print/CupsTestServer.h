#pragma once

// A private cupsd for tests: its own configuration in a temporary folder, a Unix socket
// (and, when asked, a port on 127.0.0.1), and one raw queue whose backend appends each job
// to a file.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <cups/cups.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

class CupsTestServer {
public:
    static constexpr const char* kQueue = "QVRTest";

    // With `loopbackPort` the spooler also listens on a free TCP port of 127.0.0.1, where a
    // client's user is not known from the socket's peer credentials, and its list of printers
    // needs a user name and password too.
    explicit CupsTestServer(bool loopbackPort = false) {
        const QString root = dir_.path();
        if (loopbackPort)
            port_ = FreePort();
        for (const char* sub : {"etc", "spool", "cache", "state", "log", "run", "bin/backend"})
            QDir(root).mkpath(sub);
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                        QFile::ExeOther);
        for (const QString& entry :
             QDir("/usr/lib/cups").entryList(QDir::NoDotAndDotDot | QDir::AllEntries))
            if (entry != "backend")
                QFile::link("/usr/lib/cups/" + entry, root + "/bin/" + entry);
        socket_ = root + "/run/cups.sock";
        output_ = root + "/printed.bin";
        // The password policies let only this user make, fill and cancel jobs (or do
        // anything at all): known on the socket, asked for a password on a TCP port.
        const QByteArray user = cupsUser();
        const QByteArray passwordLimit =
            "    AuthType Basic\n    Require user " + user + "\n    Order deny,allow\n  </Limit>\n";
        write(root + "/etc/cupsd.conf",
              "Listen " + socket_.toUtf8() +
                  (port_ > 0 ? "\nListen 127.0.0.1:" + QByteArray::number(port_) : QByteArray()) +
                  "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                  "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                  "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                  "<Policy password>\n  <Limit Create-Job Print-Job Send-Document Cancel-Job>\n" +
                  passwordLimit +
                  "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                  "<Policy password-all>\n  <Limit All>\n" +
                  passwordLimit + "</Policy>\n" +
                  (port_ > 0 ? "DefaultPolicy password-list\n<Policy password-list>\n"
                               "  <Limit CUPS-Get-Printers>\n" +
                                   passwordLimit +
                                   "  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                             : QByteArray()));
        const QByteArray r = root.toUtf8();
        write(root + "/etc/cups-files.conf",
              "ServerRoot " + r + "/etc\nRequestRoot " + r + "/spool\nCacheDir " + r +
                  "/cache\nStateDir " + r + "/state\nTempDir " + r + "/spool\nServerBin " + r +
                  "/bin\nDataDir /usr/share/cups\nSystemGroup lpadmin root\nAccessLog " + r +
                  "/log/access_log\nErrorLog " + r + "/log/error_log\nPageLog " + r +
                  "/log/page_log\n");
        const QString backend = root + "/bin/backend/testfile";
        write(backend,
              "#!/bin/sh\n"
              "if [ $# -eq 0 ]; then echo 'direct testfile \"Unknown\" \"Test file\"'; exit 0; fi\n"
              "out=\"${DEVICE_URI#testfile:}\"\n"
              "if [ -n \"$6\" ]; then cat \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n"
              "echo done >> \"$out.jobs\"\n");
        QFile::setPermissions(backend, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        cupsd_.setProgram("/usr/sbin/cupsd");
        cupsd_.setArguments(
            {"-f", "-c", root + "/etc/cupsd.conf", "-s", root + "/etc/cups-files.conf"});
        cupsd_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cupsd_.start();
        if (!cupsd_.waitForStarted(10000))
            return;
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(socket_) && t.elapsed() < 15000)
            QThread::msleep(50);
        qputenv("CUPS_SERVER", socket_.toUtf8());
        // The library keeps the first server it was told of: a later server of the same
        // process must be named to it.
        cupsSetServer(socket_.toUtf8().constData());
        QProcess lpadmin;
        lpadmin.start("/usr/sbin/lpadmin", {"-h", socket_, "-p", kQueue, "-v",
                                            "testfile:" + output_, "-E", "-m", "raw"});
        ready_ = lpadmin.waitForFinished(20000) && lpadmin.exitCode() == 0;
    }

    ~CupsTestServer() {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000))
            cupsd_.kill();
        cupsd_.waitForFinished(2000);
    }

    bool ready() const { return ready_; }
    // The spooler's address on 127.0.0.1, when it listens there.
    QString loopback() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // The cupsd process, for tests that stop it.
    qint64 pid() const { return cupsd_.processId(); }
    const QString& socket() const { return socket_; }

    // A second queue whose driver takes only a type nothing converts to: a PDF document is
    // refused when it is sent.
    bool AddQueueWithoutPdfFilter(const QString& name) {
        const QString ppd = dir_.path() + "/nopdf.ppd";
        write(ppd, "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
                   "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
                   "*PCFileName: \"NOPDF.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(NoPdf)\"\n"
                   "*ModelName: \"NoPdf\"\n*ShortNickName: \"NoPdf\"\n*NickName: \"NoPdf\"\n"
                   "*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: False\n"
                   "*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
                   "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
                   "*cupsFilter2: \"application/x-qvr-only application/vnd.cups-raw 0 -\"\n"
                   "*OpenUI *PageSize: PickOne\n*DefaultPageSize: Letter\n"
                   "*PageSize Letter: \"\"\n*CloseUI: *PageSize\n"
                   "*DefaultImageableArea: Letter\n*ImageableArea Letter: \"0 0 612 792\"\n"
                   "*DefaultPaperDimension: Letter\n*PaperDimension Letter: \"612 792\"\n");
        QProcess lpadmin;
        lpadmin.start("/usr/sbin/lpadmin", {"-h", socket_, "-p", name, "-v",
                                            "testfile:" + output_ + ".nopdf", "-E", "-P", ppd});
        return lpadmin.waitForFinished(20000) && lpadmin.exitCode() == 0;
    }

    // A raw queue, writing where the first one does, that asks for a user name and password
    // to make, fill or cancel a job; with `everything`, for any question about it too.
    bool AddPasswordQueue(const QString& name, bool everything) {
        QProcess lpadmin;
        lpadmin.start(
            "/usr/sbin/lpadmin",
            {"-h", socket_, "-p", name, "-v", "testfile:" + output_, "-E", "-m", "raw", "-o",
             everything ? "printer-op-policy=password-all" : "printer-op-policy=password"});
        return lpadmin.waitForFinished(20000) && lpadmin.exitCode() == 0;
    }

    // The ids of the jobs not completed yet (pending, held, processing), as lpstat lists them.
    QStringList OpenJobs() const {
        QProcess lpstat;
        lpstat.start("/usr/bin/lpstat", {"-h", socket_, "-o"});
        lpstat.waitForFinished(20000);
        QStringList ids;
        for (const QByteArray& line : lpstat.readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                ids << QString::fromUtf8(line.split(' ').first());
        return ids;
    }
    const QString& output() const { return output_; }

    // Waits until `jobs` jobs have reached the backend; returns what they wrote.
    QByteArray waitForJobs(int jobs, int timeoutMs = 20000) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            QFile marks(output_ + ".jobs");
            if (marks.open(QIODevice::ReadOnly) && marks.readAll().count("done") >= jobs)
                break;
            QThread::msleep(50);
        }
        QFile f(output_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    static int FreePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), len) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
        if (fd >= 0)
            ::close(fd);
        return port;
    }
    static void write(const QString& path, const QByteArray& text) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
    }

    QTemporaryDir dir_;
    QString socket_;
    QString output_;
    QProcess cupsd_;
    int port_ = 0;
    bool ready_ = false;
};

} // namespace testsupport
