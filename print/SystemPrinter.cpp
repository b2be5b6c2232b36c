#include "print/SystemPrinter.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cups/cups.h>

namespace vantrix {

namespace {

// Owns the destination list of cupsGetDests2.
struct DestList {
    cups_dest_t* dests = nullptr;
    int count = 0;
    DestList() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests); }
    ~DestList() { cupsFreeDests(count, dests); }
    DestList(const DestList&) = delete;
    DestList& operator=(const DestList&) = delete;
};

} // namespace

bool OpenSystemPrinter(const QString& name, const QSize& fallbackArea, int fallbackDpi,
                       PrinterDevice& out) {
    if (name.isEmpty())
        return false;
    DestList list;
    const QByteArray utf8 = name.toUtf8();
    cups_dest_t* dest = cupsGetDest(utf8.constData(), nullptr, list.count, list.dests);
    if (!dest)
        return false;

    out.name = name;
    out.area = fallbackArea;
    out.dpi = fallbackDpi;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return true;
    int dpi = 0;
    if (ipp_attribute_t* res =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        ipp_res_t units;
        int y = 0;
        int x = ippGetResolution(res, 0, &y, &units);
        dpi = units == IPP_RES_PER_CM ? (x * 254 + 50) / 100 : x;
    }
    cups_size_t media;
    if (dpi > 0 &&
        cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &media)) {
        // Media sizes are in hundredths of a millimetre; the area is what lies inside the margins.
        const int64_t w = static_cast<int64_t>(media.width - media.left - media.right) * dpi / 2540;
        const int64_t h =
            static_cast<int64_t>(media.length - media.top - media.bottom) * dpi / 2540;
        if (w > 0 && h > 0 && w < 100000 && h < 100000) {
            out.area = QSize(static_cast<int>(w), static_cast<int>(h));
            out.dpi = dpi;
        }
    }
    cupsFreeDestInfo(info);
    return true;
}

QRect PlacePageOnDevice(const QSize& page, const QSize& device, bool autoAdaptive) {
    if (!autoAdaptive || page.width() <= 0 || page.height() <= 0)
        return QRect(QPoint(0, 0), page);
    const double s = std::min(static_cast<double>(device.width()) / page.width(),
                              static_cast<double>(device.height()) / page.height());
    const int w = static_cast<int>(page.width() * s);
    const int h = static_cast<int>(page.height() * s);
    return QRect((device.width() - w) / 2, (device.height() - h) / 2, w, h);
}

void DrawPageOnDevice(QPainter& device, const QSize& deviceArea, const QImage& page,
                      bool autoAdaptive) {
    device.drawImage(PlacePageOnDevice(page.size(), deviceArea, autoAdaptive), page);
}

SpoolDocument::SpoolDocument(const PrinterDevice& device) : device_(device) {
    if (device_.dpi <= 0)
        device_.dpi = 203;
    buffer_ = std::make_unique<QBuffer>(&pdf_);
    buffer_->open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(buffer_.get());
    writer_->setResolution(device_.dpi);
    const QSizeF mm(device_.area.width() * 25.4 / device_.dpi,
                    device_.area.height() * 25.4 / device_.dpi);
    writer_->setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer_->setPageMargins(QMarginsF(0, 0, 0, 0));
    writer_->setCreator(QStringLiteral("QVR"));
}

SpoolDocument::~SpoolDocument() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

QPainter* SpoolDocument::StartPage() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(writer_.get());
    } else {
        writer_->newPage();
    }
    ++pages_;
    return painter_.get();
}

void SpoolDocument::EndPage() {}

bool SpoolDocument::Submit(const QString& title) {
    if (!painter_ || pages_ == 0)
        return true; // nothing to print
    painter_->end();
    buffer_->close();

    const QByteArray printer = device_.name.toUtf8();
    const QByteArray titleUtf8 = title.toUtf8();
    int job =
        cupsCreateJob(CUPS_HTTP_DEFAULT, printer.constData(), titleUtf8.constData(), 0, nullptr);
    if (job <= 0)
        return false;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, printer.constData(), job, titleUtf8.constData(),
                          CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return false;
    }
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf_.constData(),
                             static_cast<size_t>(pdf_.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData());
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return false;
    }
    // A document the queue refuses (no filter for PDF, say) would leave an empty job queued.
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, printer.constData()) != IPP_STATUS_OK) {
        cupsCancelJob2(CUPS_HTTP_DEFAULT, printer.constData(), job, 0);
        return false;
    }
    return true;
}

} // namespace vantrix
