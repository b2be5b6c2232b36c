#pragma once

#include "print/PrinterCatalog.h"
#include "print/SendCancel.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>

class QBuffer;
class QPainter;
class QPdfWriter;

namespace vantrix {

// An installed printer of the system spooler (CUPS) as the page renderer sees it: the
// printable area in device pixels and the device resolution.
struct PrinterDevice {
    QString name;
    QSize area;  // printable width and height in device pixels
    int dpi = 0; // 0 when the spooler does not tell
};

// Asks the spooler for the printer's default media and resolution, within the spooler's
// limits (CurrentSpoolerLimits) and until `cancel` is cancelled; `out` is set when the spooler
// answered. A printer that tells neither gets an area of `fallbackArea` pixels at
// `fallbackDpi`.
SpoolerAnswer OpenSystemPrinter(const QString& name, const QSize& fallbackArea, int fallbackDpi,
                                PrinterDevice& out, const SendCancel* cancel = nullptr);

// Where a page bitmap of `page` dots lands on a device of `device` pixels: with autoAdaptive
// scaled by min(device.w / page.w, device.h / page.h), centred, aspect kept, each value
// truncated; without it at (0, 0) one pixel per dot.
QRect PlacePageOnDevice(const QSize& page, const QSize& device, bool autoAdaptive);

// Draws a page bitmap on a device surface at PlacePageOnDevice.
void DrawPageOnDevice(QPainter& device, const QSize& deviceArea, const QImage& page,
                      bool autoAdaptive);

// One spooler document: pages are drawn into a PDF at the device resolution, and the whole
// document goes to the printer's queue when it is finished. Nothing reaches the printer if
// it is abandoned.
class SpoolDocument {
public:
    explicit SpoolDocument(const PrinterDevice& device);
    ~SpoolDocument();
    SpoolDocument(const SpoolDocument&) = delete;
    SpoolDocument& operator=(const SpoolDocument&) = delete;

    // Starts a page and returns the painter of the device surface (area() pixels).
    QPainter* StartPage();
    void EndPage();
    // Sends the document to the queue; false when the spooler refuses it, does not answer in
    // time or the send is cancelled. A job left half sent is cancelled; `outcome` says
    // whether the page may still print.
    bool Submit(const QString& title, const SendCancel* cancel = nullptr,
                SendOutcome* outcome = nullptr);
    // After a failed Submit: the spooler wanted a user name and password for the job.
    bool AuthenticationRefused() const { return refused_; }
    const QSize& area() const { return device_.area; }

private:
    PrinterDevice device_;
    QByteArray pdf_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QPdfWriter> writer_;
    std::unique_ptr<QPainter> painter_;
    int pages_ = 0;
    bool refused_ = false;
};

} // namespace vantrix
