#pragma once

// Shared pieces of the preview and quick-entry journeys: a printer port the test reads, the
// label they print and the barcode fields of its ZPL stream, and the built programs started
// as second processes with their modal windows answered by the driver plugin.

#include "ShellTestSupport.h"
#include "tests/model/ZlfSamples.h"

#include "canvas/ui/UIControl.h"
#include "jobs/QuickPrintDlg.h"
#include "model/DBarcode.h"
#include "model/DLabel.h"
#include "model/IniFile.h"
#include "model/LabelFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace journey {

using namespace vantrix;

// A printer port the test can read: a pseudo-terminal in raw mode. The designer writes to
// its device file (/dev/pts/N) as to a parallel port; a thread keeps every byte.
class DevicePort {
public:
    DevicePort() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            return;
        char name[128] = {};
        if (::ptsname_r(master_, name, sizeof name) != 0)
            return;
        // Held open, so the device keeps its raw mode and the master never sees a hang-up
        // between the designer's writes.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw{};
        if (slave_ < 0 || ::tcgetattr(slave_, &raw) != 0)
            return;
        ::cfmakeraw(&raw);
        if (::tcsetattr(slave_, TCSANOW, &raw) != 0)
            return;
        path_ = QString::fromLocal8Bit(name);
        reader_ = std::thread([this] { Read(); });
    }
    ~DevicePort() {
        stop_ = true;
        if (reader_.joinable())
            reader_.join();
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
    }
    DevicePort(const DevicePort&) = delete;
    DevicePort& operator=(const DevicePort&) = delete;

    // Empty when no pseudo-terminal could be made.
    QString path() const { return path_; }
    QByteArray bytes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return bytes_;
    }
    // The bytes once `marker` has arrived `count` times, or after 10 s.
    QByteArray WaitFor(const QByteArray& marker, int count) const {
        const QDeadlineTimer deadline(10000);
        while (bytes().count(marker) < count && !deadline.hasExpired())
            QThread::msleep(10);
        return bytes();
    }
    // The settings file's choices that print to this port: no pause between labels, and the
    // quick-print window closes after the run.
    void SelectIn(const QString& iniPath) const {
        CIniFile ini(iniPath);
        ini.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("PrintPort"), path_);
        ini.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("PrintPortType"),
                        QStringLiteral("LPT"));
        ini.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("PrintInterval"),
                        QStringLiteral("0"));
        ini.WriteString(QStringLiteral("DEFAULT"), QStringLiteral("AutoClose"),
                        QStringLiteral("1"));
    }

private:
    void Read() {
        char buffer[4096];
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard<std::mutex> lock(mutex_);
                bytes_.append(buffer, n);
            }
        }
    }

    int master_ = -1;
    int slave_ = -1;
    QString path_;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QByteArray bytes_;
};

// The journeys' label, ZPL II at 203 dpi: a text and a QR Code bound to "名称" and a Code 128
// bound to "编号", both symbols sent as the printer's own barcode fields.
inline QByteArray JourneyLabel() {
    DPaper paper;
    paper.labelWidth = 6000;
    paper.labelHeight = 4000;
    paper.dpi = 203;
    paper.backgroundColor = 0xFFFFFF;
    paper.printerLanguage = QStringLiteral("ZPLII");
    paper.labelId = QStringLiteral("4A0D6E21-7C3B-4F5A-9E12-3B8C5D6E7F80");
    ElementMap elements;
    auto add = [&elements](std::unique_ptr<DElement> e) { elements[e->GetId()] = std::move(e); };
    auto text = std::make_unique<DLabelSingleline>(&paper);
    text->SetText(QStringLiteral("品名"));
    text->SetRect(Rect{300, 200, 3300, 800});
    text->dataFieldName = QStringLiteral("名称");
    add(std::move(text));
    auto code = std::make_unique<DBarcode>(&paper);
    code->SetProperties(QStringLiteral("A-0000"), QStringLiteral("Code 128"), 2, 1000, 1, 2.0f,
                        false, true, false, false, false, nullptr);
    code->x = 300;
    code->y = 1000;
    code->dataFieldName = QStringLiteral("编号");
    add(std::move(code));
    auto qr = std::make_unique<DBarcode2D>(&paper);
    qr->SetProperties(QStringLiteral("样品"), QStringLiteral("QR Code"), 4, 4, 0, -1, 1, true);
    qr->x = 4200;
    qr->y = 1000;
    qr->dataFieldName = QStringLiteral("名称");
    add(std::move(qr));
    return zlfsamples::Encode(paper, elements);
}

// The barcode fields of a ZPL stream, label by label: the field data after "^FD" of each
// Code 128 ("^BC") and QR Code ("^BQ"), with "^FH_" escapes undone and the symbol's own
// data prefix (">:" start codes, "MA," for a QR Code) removed.
struct LabelFields {
    QStringList code128;
    QStringList qr;
    QList<int> copies; // "^PQn" of each label
};

inline LabelFields ReadLabelFields(const QByteArray& stream) {
    LabelFields fields;
    qsizetype at = 0;
    for (;;) {
        const qsizetype fd = stream.indexOf("^FD", at);
        const qsizetype pq = stream.indexOf("^PQ", at);
        if (pq >= 0 && (fd < 0 || pq < fd)) {
            fields.copies << stream.mid(pq + 3, stream.indexOf(',', pq) - pq - 3).toInt();
            at = pq + 3;
            continue;
        }
        if (fd < 0)
            break;
        const qsizetype end = stream.indexOf("^FS", fd);
        if (end < 0)
            break;
        QByteArray data = stream.mid(fd + 3, end - fd - 3);
        const qsizetype fieldStart = stream.lastIndexOf("^FO", fd);
        const QByteArray field = stream.mid(fieldStart, fd - fieldStart);
        if (field.endsWith("^FH_")) {
            QByteArray plain;
            for (qsizetype i = 0; i < data.size(); ++i) {
                if (data[i] == '_' && i + 2 < data.size()) {
                    plain.append(static_cast<char>(data.mid(i + 1, 2).toInt(nullptr, 16)));
                    i += 2;
                } else {
                    plain.append(data[i]);
                }
            }
            data = plain;
        }
        if (field.contains("^BC")) {
            if (data.startsWith('>') && data.size() >= 2)
                data.remove(0, 2);
            fields.code128 << QString::fromUtf8(data);
        } else if (field.contains("^BQ")) {
            fields.qr << QString::fromUtf8(data.mid(data.indexOf(',') + 1));
        }
        at = end + 3;
    }
    return fields;
}

// The centre of the quick-print window's print button in its drawn host, where a person
// clicks it.
inline QPoint PrintButtonCentre() {
    PrintJobRecord job;
    CQVRPreviewStandard dialog(&job);
    const Rect r = dialog.FindControl(CQVRPreviewStandard::kPrint)->HostRect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A folder tree for programs the test starts: a program folder with its Files tree, a
// temporary folder and XDG folders, all below one temporary folder.
struct ChildFolders {
    QTemporaryDir root;
    ChildFolders() {
        for (const char* sub :
             {"program/Files/UserLabels", "program/Files/SysLabels", "program/Files/SrvLabels",
              "program/Files/Logs", "tmp", "xdg/config", "xdg/data", "xdg/cache", "xdg/runtime"})
            QDir(root.path()).mkpath(QLatin1String(sub));
        QFile::setPermissions(path("xdg/runtime"), QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner);
    }
    QString path(const QString& relative) const { return root.path() + "/" + relative; }
    QString program() const { return path("program"); }
    QString temp() const { return path("tmp"); }
    QString driverLog() const { return path("driver.log"); }

    // The environment of a program started by the test: these folders, the offscreen
    // platform and nothing of the test's own program folder.
    QProcessEnvironment Environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QVR_PROGRAM_DIR", program());
        env.insert("TMPDIR", temp());
        env.insert("XDG_CONFIG_HOME", path("xdg/config"));
        env.insert("XDG_DATA_HOME", path("xdg/data"));
        env.insert("XDG_CACHE_HOME", path("xdg/cache"));
        env.insert("XDG_RUNTIME_DIR", path("xdg/runtime"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // ... plus the driver plugin that answers the designer's modal windows.
    QProcessEnvironment DriverEnvironment(QPoint click) const {
        QProcessEnvironment env = Environment();
        for (const auto& [name, value] : DriverVariables(click))
            env.insert(name, value);
        return env;
    }
    std::vector<std::pair<QString, QString>> DriverVariables(QPoint click) const {
        return {{"QT_PLUGIN_PATH", QStringLiteral(QVR_TEST_PLUGIN_DIR)},
                {"QT_QPA_GENERIC_PLUGINS", "qvrmodaldriver"},
                {"QVR_DRIVER_LOG", driverLog()},
                {"QVR_DRIVER_CLICK", QStringLiteral("%1,%2").arg(click.x()).arg(click.y())}};
    }
    // What the driver saw, one event a line.
    QStringList DriverEvents() const {
        QFile file(driverLog());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

// Puts this process itself into the folders (program folder, temporary and XDG folders)
// while it lives, as a designer started there would run.
class InFolders {
public:
    explicit InFolders(const ChildFolders& folders) {
        const QProcessEnvironment env = folders.Environment();
        for (const char* name : {"QVR_PROGRAM_DIR", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                 "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            saved_.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
            qputenv(name, env.value(QLatin1String(name)).toLocal8Bit());
        }
    }
    ~InFolders() {
        for (const Saved& s : saved_) {
            if (s.wasSet)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }

private:
    struct Saved {
        const char* name;
        bool wasSet;
        QByteArray value;
    };
    std::vector<Saved> saved_;
};

// The built designer.
inline QString BuiltDesigner() {
    return QStringLiteral(QVR_BUILT_PROGRAM_DIR "/QVRStandard");
}

} // namespace journey
