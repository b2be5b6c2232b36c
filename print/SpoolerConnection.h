#pragma once

// A connection of our own to the spooler, for the print library's own use: libcups's implicit
// connection has no limit the program sets, and some of its calls open further connections of
// their own (the default printer's lookup among them), so every request goes through here.
#include "print/PrinterCatalog.h"
#include "print/SendCancel.h"

#include <chrono>
#include <cups/cups.h>
#include <string>

namespace vantrix {

class SpoolerConnection {
public:
    // Connects to the spooler (cupsServer) within the connect limit; a cancel ends the
    // connect at once. A spooler that asks this thread for a password gets none: nothing
    // prompts on, or waits for, a terminal.
    SpoolerConnection(const SendCancel* cancel, int callLimitMs);
    explicit SpoolerConnection(const SendCancel* cancel)
        : SpoolerConnection(cancel, CurrentSpoolerLimits().callMs) {}
    ~SpoolerConnection();
    SpoolerConnection(const SpoolerConnection&) = delete;
    SpoolerConnection& operator=(const SpoolerConnection&) = delete;

    http_t* get() const { return http_; }
    // Each call gets the whole limit.
    void StartCall() { start_ = std::chrono::steady_clock::now(); }
    bool Usable() const { return http_ && !(cancel_ && cancel_->Cancelled()); }
    // How a call that gave nothing ended: the person stopped it, the spooler wanted a user
    // name and password, or it did not answer.
    SpoolerAnswer Failed() const {
        if (cancel_ && cancel_->Cancelled())
            return SpoolerAnswer::Stopped;
        return Refused(nullptr) ? SpoolerAnswer::Refused : SpoolerAnswer::NoAnswer;
    }
    // Whether the spooler turned the last call away for want of a user name and password, or
    // for the user it came from; `response` is what that call gave.
    bool Refused(ipp_t* response) const;

    // Sends one IPP request (freed here) and gives the spooler's response, or nothing when
    // it did not answer in time or the call was stopped.
    ipp_t* Request(ipp_t* request);

    // The address a request names a queue by; false for a name that makes none.
    static bool PrinterUri(const QString& name, std::string& uri);

private:
    static int KeepWaiting(http_t*, void* data);

    const SendCancel* cancel_;
    int limitMs_;
    http_t* http_ = nullptr;
    std::chrono::steady_clock::time_point start_;
};

} // namespace vantrix
