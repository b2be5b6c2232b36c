#include "print/PrinterCatalog.h"

#include <algorithm>
#include <cups/cups.h>

namespace vantrix {

namespace {

struct Dests {
    cups_dest_t* list = nullptr;
    int count = 0;
    Dests() { count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list); }
    ~Dests() { cupsFreeDests(count, list); }
    Dests(const Dests&) = delete;
    Dests& operator=(const Dests&) = delete;
};

int16_t ClampShort(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, 0, INT16_MAX));
}

// Resolution and default media of one destination.
void ReadDestDefaults(cups_dest_t* dest, DeviceModeInfo& out) {
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return;
    if (ipp_attribute_t* res =
            cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        int x = ippGetResolution(res, 0, &y, &units);
        if (units == IPP_RES_PER_CM) {
            x = (x * 254 + 50) / 100;
            y = (y * 254 + 50) / 100;
        }
        if (x > 0) {
            out.printQuality = ClampShort(x);
            out.fields |= DeviceModeInfo::kPrintQuality;
        }
        if (y > 0) {
            out.yResolution = ClampShort(y);
            out.fields |= DeviceModeInfo::kYResolution;
        }
    }
    cups_size_t media;
    if (cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &media) &&
        media.width > 0 && media.length > 0) {
        // Hundredths of a millimetre to tenths, rounded.
        out.paperWidth = ClampShort((static_cast<int64_t>(media.width) + 5) / 10);
        out.paperLength = ClampShort((static_cast<int64_t>(media.length) + 5) / 10);
        out.fields |= DeviceModeInfo::kPaperWidth | DeviceModeInfo::kPaperLength;
    }
    cupsFreeDestInfo(info);
}

} // namespace

QStringList ListInstalledPrinters() {
    Dests dests;
    QStringList names;
    for (int i = 0; i < dests.count; ++i)
        if (!dests.list[i].instance) // instances are option sets of a queue, not printers
            names << QString::fromUtf8(dests.list[i].name);
    return names;
}

bool ReadPrinterDeviceMode(const QString& name, DeviceModeInfo& out) {
    out = DeviceModeInfo();
    if (name.isEmpty())
        return false;
    Dests dests;
    const QByteArray utf8 = name.toUtf8();
    cups_dest_t* dest = cupsGetDest(utf8.constData(), nullptr, dests.count, dests.list);
    if (!dest)
        return false;
    ReadDestDefaults(dest, out);
    return out.fields != 0;
}

QUrl PrinterWebPage(const QString& name) {
    QString host = QString::fromUtf8(cupsServer());
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("localhost");
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    url.setPort(ippPort());
    url.setPath(QStringLiteral("/printers/") + QString::fromLatin1(QUrl::toPercentEncoding(name)),
                QUrl::StrictMode);
    return url;
}

} // namespace vantrix
