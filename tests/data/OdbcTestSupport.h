#pragma once

#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>

namespace testsupport {

// The SQLite3 ODBC driver library of this machine, found where Debian's multiarch layout or a
// plain layout puts it.
inline QString FindSqliteOdbcDriver() {
    QStringList folders{QStringLiteral("/usr/lib/odbc"), QStringLiteral("/usr/lib64/odbc"),
                        QStringLiteral("/usr/local/lib/odbc"), QStringLiteral("/usr/lib"),
                        QStringLiteral("/usr/lib64")};
    const QStringList multiarch =
        QDir(QStringLiteral("/usr/lib")).entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs);
    for (const QString& triplet : multiarch)
        folders.prepend(QStringLiteral("/usr/lib/%1/odbc").arg(triplet));
    for (const QString& folder : folders) {
        const QString path = folder + QStringLiteral("/libsqlite3odbc.so");
        if (QFile::exists(path))
            return path;
    }
    return {};
}

// PostgreSQL's ODBC driver library (package odbc-postgresql), found beside the SQLite one or in
// the other usual folders.
inline QString FindPostgresOdbcDriver() {
    const QString sqlite = FindSqliteOdbcDriver();
    QStringList folders{QFileInfo(sqlite).absolutePath(), QStringLiteral("/usr/lib/odbc"),
                        QStringLiteral("/usr/lib64/odbc"), QStringLiteral("/usr/lib64"),
                        QStringLiteral("/usr/local/lib/odbc")};
    for (const QString& folder : folders)
        if (QFile::exists(folder + QStringLiteral("/psqlodbcw.so")))
            return folder + QStringLiteral("/psqlodbcw.so");
    return {};
}

// A private ODBC set-up: the SQLite3 driver registered under the name "SQLite3" in a temporary
// odbcinst.ini, and an empty odbc.ini, both found through ODBCSYSINI and ODBCINI. Set up once
// per test program, before the first ODBC call.
class OdbcSandbox {
public:
    bool Init(QString& error) {
        if (!dir_.isValid()) {
            error = QStringLiteral("no temporary folder");
            return false;
        }
        const QString driver = FindSqliteOdbcDriver();
        if (driver.isEmpty()) {
            error = QStringLiteral("libsqlite3odbc.so not found (package libsqliteodbc)");
            return false;
        }
        QFile inst(dir_.filePath(QStringLiteral("odbcinst.ini")));
        if (!inst.open(QIODevice::WriteOnly))
            return false;
        inst.write(QStringLiteral("[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=%1\n"
                                  "Setup=%1\nUsageCount=1\n")
                       .arg(driver)
                       .toUtf8());
        inst.close();
        QFile ini(dir_.filePath(QStringLiteral("odbc.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        ini.write("[TestDsn]\nDriver=SQLite3\nDescription=test data source\n");
        ini.close();
        setenv("ODBCSYSINI", dir_.path().toLocal8Bit().constData(), 1);
        setenv("ODBCINI", dir_.filePath(QStringLiteral("odbc.ini")).toLocal8Bit().constData(), 1);
        return true;
    }

    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Creates an SQLite database with the sqlite3 program (an independent writer).
    bool CreateDatabase(const QString& path, const QByteArray& sql, QString& error) const {
        const ProcessResult r = runProcess(QStringLiteral("sqlite3"), {path}, sql);
        if (r.exitCode != 0)
            error = QString::fromUtf8(r.err);
        return r.exitCode == 0;
    }

private:
    QTemporaryDir dir_;
};

} // namespace testsupport
