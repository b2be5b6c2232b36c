/*
 * CloudTestServer makes two CAs and one server certificate with openssl in a temporary folder. It
 * then runs the Python server script with the certificate, its key, a plan file and a log file,
 * and reads the port from the first line the script prints. Answer rewrites the whole plan file on
 * each call for the script to read. Requests parses the log file, one JSON object per line. The
 * destructor kills the script if it is still running.
 */
#pragma once

#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The TLS stand-in of the cloud service (tests/shell/data/cloud_server.py) with a CA and
// certificates made by openssl in a temporary folder.
class CloudTestServer {
public:
    enum class Certificate { Good, OtherCa, OtherHost };

    // Makes the certificates and starts the server; false (with a test failure) otherwise.
    bool Start(Certificate certificate = Certificate::Good) {
        if (!dir_.isValid())
            return Fail("no temporary folder");
        // Both CAs are made whatever the choice, so ca.pem always exists for caFile.
        if (!MakeCa("ca") || !MakeCa("otherca"))
            return false;
        const char* ca = certificate == Certificate::OtherCa ? "otherca" : "ca";
        const char* san = certificate == Certificate::OtherHost ? "DNS:other.example"
                                                                : "IP:127.0.0.1,DNS:localhost";
        if (!MakeServerCertificate(ca, san))
            return false;
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments({QStringLiteral(QVR_TEST_DATA_DIR "/cloud_server.py"),
                               Path("srv.pem"), Path("srv.key"), Path("plan.json"),
                               Path("log.jsonl")});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (!process_.waitForStarted(10000))
            return Fail("server did not start");
        // Waits until a whole line is there; each wait gets up to 20 seconds, and a timeout fails
        // with the script's error output.
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(20000))
                return Fail("server printed no port: " + process_.readAllStandardError());
        }
        port_ = process_.readLine().trimmed().toInt();
        // A line that is not a number gives 0 from toInt. Fail returns false, so the expression is
        // true only for a positive port.
        return port_ > 0 || Fail("bad port");
    }

    ~CloudTestServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    int port() const { return port_; }
    QString caFile() const { return Path("ca.pem"); }

    // The answer to requests for `path`.
    void Answer(const QString& path, int status, const QByteArray& body,
                const QString& mode = QStringLiteral("normal")) {
        // The body goes in as hex so that any bytes fit in JSON. Entries for other paths stay in
        // the plan, and the same path replaces its old entry.
        plan_[path] = QJsonObject{
            {"status", status}, {"body_hex", QString::fromLatin1(body.toHex())}, {"mode", mode}};
        QFile file(Path("plan.json"));
        // A failed assertion here ends only this call and leaves the plan file unwritten.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(plan_).toJson());
    }

    // The requests received so far, oldest first.
    QJsonArray Requests() const {
        QJsonArray requests;
        QFile file(Path("log.jsonl"));
        // With no log yet, the result is an empty array.
        if (!file.open(QIODevice::ReadOnly))
            return requests;
        // Blank lines are skipped; a line that does not parse as JSON gives an empty object.
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                requests.append(QJsonDocument::fromJson(line).object());
        return requests;
    }

private:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Records a failure with `why` and returns false, so bool helpers can end with `return
    // Fail(...)`.
    bool Fail(const QByteArray& why) {
        ADD_FAILURE() << why.constData();
        return false;
    }

    bool Openssl(const QStringList& args) {
        const auto r = testsupport::runProcess(QStringLiteral("openssl"), args);
        // On a non-zero exit the failure shows the arguments and openssl's error output.
        return r.exitCode == 0 || Fail("openssl " + args.join(' ').toUtf8() + ": " + r.err);
    }

    // Makes a self-signed P-256 CA, valid two days, whose critical extensions mark it as a CA
    // allowed to sign certificates.
    bool MakeCa(const QString& name) {
        return Openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", Path(name + ".key"), "-out", Path(name + ".pem"),
                        "-days", "2", "-subj", "/CN=QVR test " + name, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"});
    }

    // The extension file gives the chosen subject names, marks the certificate as not a CA and
    // limits it to server use. A request signed by the chosen CA follows; the && skips signing
    // when the request fails.
    bool MakeServerCertificate(const QString& ca, const QString& san) {
        QFile ext(Path("srv.ext"));
        if (!ext.open(QIODevice::WriteOnly))
            return Fail("no ext file");
        ext.write("subjectAltName=" + san.toLatin1() +
                  "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
        ext.close();
        return Openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-keyout", Path("srv.key"), "-out", Path("srv.csr"), "-subj",
                        "/CN=127.0.0.1"}) &&
               Openssl({"x509", "-req", "-in", Path("srv.csr"), "-CA", Path(ca + ".pem"), "-CAkey",
                        Path(ca + ".key"), "-CAcreateserial", "-out", Path("srv.pem"), "-days", "2",
                        "-extfile", Path("srv.ext")});
    }

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QJsonObject plan_;
};
