#pragma once

// A throw-away PostgreSQL server for the database tests.
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

namespace testsupport {

// The folder of the server programs (initdb, postgres, pg_isready, psql).
inline QString PostgresBinDir() {
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("postgres"));
    if (!onPath.isEmpty())
        return QFileInfo(QFileInfo(onPath).canonicalFilePath()).absolutePath();
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    return versions.isEmpty() ? QString()
                              : QStringLiteral("/usr/lib/postgresql/%1/bin").arg(versions[0]);
}

// A throw-away server: initdb and postgres run as the user postgres (postgres refuses root),
// listening only on a socket in a folder that user owns.
class PostgresServer {
public:
    bool Start(QString& error) {
        bin_ = PostgresBinDir();
        if (bin_.isEmpty() || !dir_.isValid()) {
            error = QStringLiteral("no PostgreSQL server programs (package postgresql)");
            return false;
        }
        if (runProcess(QStringLiteral("chown"), {QStringLiteral("postgres:postgres"), dir_.path()})
                .exitCode != 0) {
            error = QStringLiteral("cannot give the folder to the user postgres");
            return false;
        }
        const auto init = AsPostgres(
            QStringLiteral("initdb"),
            {QStringLiteral("-D"), Data(), QStringLiteral("-A"), QStringLiteral("trust"),
             QStringLiteral("-U"), QStringLiteral("postgres"), QStringLiteral("-E"),
             QStringLiteral("UTF8"), QStringLiteral("--locale=C"), QStringLiteral("--no-sync")});
        if (init.exitCode != 0) {
            error = QString::fromLocal8Bit(init.err);
            return false;
        }
        server_.setProcessChannelMode(QProcess::MergedChannels);
        server_.start(QStringLiteral("runuser"),
                      {QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                       bin_ + QStringLiteral("/postgres"), QStringLiteral("-D"), Data(),
                       QStringLiteral("-k"), dir_.path(), QStringLiteral("-c"),
                       QStringLiteral("listen_addresses="), QStringLiteral("-c"),
                       QStringLiteral("fsync=off")});
        if (!server_.waitForStarted()) {
            error = server_.errorString();
            return false;
        }
        for (int i = 0; i < 600; ++i) {
            if (runProcess(bin_ + QStringLiteral("/pg_isready"),
                           {QStringLiteral("-h"), dir_.path(), QStringLiteral("-U"),
                            QStringLiteral("postgres")})
                    .exitCode == 0)
                return true;
            if (server_.state() == QProcess::NotRunning)
                break;
            QThread::msleep(50);
        }
        error = QStringLiteral("the server did not start: ") +
                QString::fromLocal8Bit(server_.readAll());
        return false;
    }

    ~PostgresServer() { Stop(); }

    void Stop() {
        if (server_.state() == QProcess::NotRunning)
            return;
        // SIGINT to the postmaster is the fast shutdown; its pid is the pid file's first line.
        QFile pidFile(Data() + QStringLiteral("/postmaster.pid"));
        bool ok = false;
        const qint64 pid =
            pidFile.open(QIODevice::ReadOnly) ? pidFile.readLine().trimmed().toLongLong(&ok) : 0;
        if (ok && pid > 0)
            kill(pid_t(pid), SIGINT);
        else
            server_.terminate();
        if (!server_.waitForFinished(30000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    QString SocketDir() const { return dir_.path(); }
    // The server's Unix socket (the default port).
    QString SocketPath() const { return dir_.filePath(QStringLiteral(".s.PGSQL.5432")); }

    ProcessResult Psql(const QString& sql) const {
        return runProcess(bin_ + QStringLiteral("/psql"),
                          {QStringLiteral("-h"), dir_.path(), QStringLiteral("-U"),
                           QStringLiteral("postgres"), QStringLiteral("-d"),
                           QStringLiteral("postgres"), QStringLiteral("-v"),
                           QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-c"), sql});
    }

private:
    QString Data() const { return dir_.filePath(QStringLiteral("data")); }
    ProcessResult AsPostgres(const QString& program, QStringList args) const {
        args.prepend(bin_ + QLatin1Char('/') + program);
        args = QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--")} +
               args;
        return runProcess(QStringLiteral("runuser"), args);
    }

    QTemporaryDir dir_;
    QString bin_;
    QProcess server_;
};

} // namespace testsupport
