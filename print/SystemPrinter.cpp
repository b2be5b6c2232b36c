#include "print/SystemPrinter.h"

#include "print/SpoolerConnection.h"

#include <QBuffer>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace vantrix {

namespace {

// A job request for the queue at `uri`, from this user.
ipp_t* JobRequest(ipp_op_t op, const std::string& uri, int job) {
    ipp_t* request = ippNewRequest(op);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    if (job > 0)
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    return request;
}

bool Successful(ipp_t* response) {
    return response && ippGetStatusCode(response) < IPP_STATUS_REDIRECTION_OTHER_SITE;
}

// Takes a job back on a fresh connection with a short limit; true when the spooler did.
bool CancelSpooledJob(const std::string& uri, int job) {
    SpoolerConnection cancelConnection(nullptr, 2000);
    ipp_t* response = cancelConnection.Request(JobRequest(IPP_OP_CANCEL_JOB, uri, job));
    const bool cancelled = Successful(response);
    ippDelete(response);
    return cancelled;
}

} // namespace

SpoolerAnswer OpenSystemPrinter(const QString& name, const QSize& fallbackArea, int fallbackDpi,
                                PrinterDevice& out, const SendCancel* cancel) {
    PrinterDefaults defaults;
    const SpoolerAnswer answer = ReadPrinterDefaults(name, defaults, cancel);
    if (answer != SpoolerAnswer::Answered)
        return answer;
    out.name = name;
    out.area = fallbackArea;
    out.dpi = fallbackDpi;
    if (defaults.dpi > 0) {
        // The area is what lies inside the margins.
        const int64_t w = static_cast<int64_t>(defaults.width - defaults.left - defaults.right) *
                          defaults.dpi / 2540;
        const int64_t h = static_cast<int64_t>(defaults.length - defaults.top - defaults.bottom) *
                          defaults.dpi / 2540;
        if (w > 0 && h > 0 && w < 100000 && h < 100000) {
            out.area = QSize(static_cast<int>(w), static_cast<int>(h));
            out.dpi = defaults.dpi;
        }
    }
    return answer;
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

bool SpoolDocument::Submit(const QString& title, const SendCancel* cancel, SendOutcome* outcome) {
    SendOutcome ignored;
    SendOutcome& result = outcome ? *outcome : ignored;
    result = SendOutcome::NotSent;
    refused_ = false;
    if (!painter_ || pages_ == 0) {
        result = SendOutcome::Printed;
        return true; // nothing to print
    }
    painter_->end();
    buffer_->close();

    // Nothing leaves once the send is cancelled; a job made from here on may print.
    if (cancel && !cancel->BeginOutput())
        return false;
    // The requests are made here rather than by libcups's job calls: those look the queue up
    // through connections of their own, which have no limit the program sets.
    std::string uri;
    if (!SpoolerConnection::PrinterUri(device_.name, uri))
        return false;
    SpoolerConnection spooler(cancel);
    if (!spooler.Usable())
        return false;
    ipp_t* create = JobRequest(IPP_OP_CREATE_JOB, uri, 0);
    ippAddString(create, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr,
                 title.toUtf8().constData());
    ipp_t* created = spooler.Request(create);
    const int job = Successful(created)
                        ? ippGetInteger(ippFindAttribute(created, "job-id", IPP_TAG_INTEGER), 0)
                        : 0;
    refused_ = job <= 0 && spooler.Refused(created);
    ippDelete(created);
    // A job made without its document prints nothing.
    if (job <= 0)
        return false;
    // Anything that goes wrong from here takes the job back; the page may still print only
    // when the spooler does not confirm that. A document turned away for want of a password
    // never joined the job, which then prints nothing.
    auto takeBack = [&](ipp_t* answer) {
        refused_ = spooler.Refused(answer);
        const bool cancelled = CancelSpooledJob(uri, job);
        result = cancelled || refused_ ? SendOutcome::NotSent : SendOutcome::Unknown;
        return false;
    };
    ipp_t* send = JobRequest(IPP_OP_SEND_DOCUMENT, uri, job);
    ippAddString(send, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 CUPS_FORMAT_PDF);
    ippAddBoolean(send, IPP_TAG_OPERATION, "last-document", 1);
    spooler.StartCall();
    const bool started =
        spooler.Usable() &&
        cupsSendRequest(spooler.get(), send, "/", CUPS_LENGTH_VARIABLE) == HTTP_STATUS_CONTINUE;
    ippDelete(send);
    if (!started)
        return takeBack(nullptr);
    spooler.StartCall();
    if (!spooler.Usable() ||
        cupsWriteRequestData(spooler.get(), pdf_.constData(), static_cast<size_t>(pdf_.size())) !=
            HTTP_STATUS_CONTINUE)
        return takeBack(nullptr);
    // Printed only once the spooler says it took the document: a queue that refuses it (no
    // filter for PDF, say) would otherwise leave an empty job queued.
    spooler.StartCall();
    ipp_t* answer = spooler.Usable() ? cupsGetResponse(spooler.get(), "/") : nullptr;
    if (!Successful(answer)) {
        takeBack(answer);
        ippDelete(answer);
        return false;
    }
    ippDelete(answer);
    result = SendOutcome::Printed;
    return true;
}

} // namespace vantrix
