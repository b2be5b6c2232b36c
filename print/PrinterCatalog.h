#pragma once

#include "print/SendCancel.h"
#include "print/TaskThread.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace vantrix {

// The printer's default settings the paper dialog imports: which fields are set (the DM_*
// flags below), print quality and Y resolution in dots per inch, paper width and length in
// tenths of a millimetre and the paper-size code.
struct DeviceModeInfo {
    static constexpr uint32_t kPaperSize = 0x00000002;
    static constexpr uint32_t kPaperLength = 0x00000004;
    static constexpr uint32_t kPaperWidth = 0x00000008;
    static constexpr uint32_t kPrintQuality = 0x00000400;
    static constexpr uint32_t kYResolution = 0x00002000;

    uint32_t fields = 0;
    int16_t paperSize = 0;
    int16_t paperLength = 0;
    int16_t paperWidth = 0;
    int16_t printQuality = 0;
    int16_t yResolution = 0;
};

// The limits of every call to the spooler (CUPS), whoever makes it: connecting ends after
// connectMs, each request after callMs of waiting in all.
struct SpoolerLimits {
    int connectMs = 5000;
    int callMs = 20000;
};
SpoolerLimits CurrentSpoolerLimits();
// For tests that wait for a limit.
void SetSpoolerLimits(const SpoolerLimits& limits);

// How a question to the spooler ended.
enum class SpoolerAnswer {
    Answered,
    NotFound, // no such printer
    NoAnswer, // the spooler could not be reached or did not answer within the limits
    Stopped,  // the caller's SendCancel was cancelled
    Refused,  // the spooler wants a user name and password (or refuses this user)
};

// The installed printers of the spooler (its queues and classes), in the order it lists them.
SpoolerAnswer ListInstalledPrinters(QStringList& out, const SendCancel* cancel = nullptr);

// A printer's defaults as the spooler tells them: resolution in dots per inch, media size and
// margins in hundredths of a millimetre; 0 for what it does not tell.
struct PrinterDefaults {
    int dpi = 0; // across; yDpi down the page
    int yDpi = 0;
    int width = 0;
    int length = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
};
SpoolerAnswer ReadPrinterDefaults(const QString& name, PrinterDefaults& out,
                                  const SendCancel* cancel = nullptr);

// The same defaults as a DeviceModeInfo; Answered with no field set when the spooler tells
// neither resolution nor media.
SpoolerAnswer ReadPrinterDeviceMode(const QString& name, DeviceModeInfo& out,
                                    const SendCancel* cancel = nullptr);

// The printer's page of the spooler's web interface: http://<server>:<port>/printers/<name>
// with the name percent-encoded; a local socket server is reached as localhost.
QUrl PrinterWebPage(const QString& name);

// Spooler work for a window, on a thread of its own: the waiter polls it and may stop it or
// let go of it at any time. The work keeps its results in state it shares with the waiter.
class SpoolerTask {
public:
    using Work = std::function<SpoolerAnswer(const SendCancel&)>;
    // After a stop the work gets this long to end; then the wait is over without it.
    static constexpr int kAbandonAfterMs = 1000;
    // How often a waiter should call Poll().
    static constexpr int kPollMs = 25;

    static std::shared_ptr<SpoolerTask> Start(Work work);
    // `stop` is true once the person asked to stop. Gives how the work ended (Stopped for a
    // stopped one, whatever it gave), or nothing while it goes on.
    std::optional<SpoolerAnswer> Poll(bool stop);

    // A finished worker is waited for, thread-exit clean-up included; one that has not
    // finished is left to end on its own.
    ~SpoolerTask();

private:
    SpoolerTask() = default;

    SendCancel cancel_;
    TaskThread worker_;
    std::atomic<bool> finished_{false};
    std::atomic<SpoolerAnswer> answer_{SpoolerAnswer::NoAnswer};
    int64_t startedMs_ = 0;
    int64_t stopMs_ = -1;
};

} // namespace vantrix
