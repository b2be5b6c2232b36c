#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstdint>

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

// The installed printers of the spooler (CUPS destinations), in the order it lists them.
QStringList ListInstalledPrinters();

// Reads the printer's default resolution and media into a DeviceModeInfo. False when the
// printer is unknown or the spooler tells neither.
bool ReadPrinterDeviceMode(const QString& name, DeviceModeInfo& out);

// The printer's page of the spooler's web interface: http://<server>:<port>/printers/<name>
// with the name percent-encoded; a local socket server is reached as localhost.
QUrl PrinterWebPage(const QString& name);

} // namespace vantrix
