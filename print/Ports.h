#pragma once

#include "print/SendCancel.h"

#include <QByteArray>
#include <QString>
#include <list>
#include <utility>

namespace vantrix {

// Outcome of delivering one page: 0 and "打印成功！" on success, else a negative code and the
// user-facing message (the network port passes on the printer's own status and text).
struct PortResult {
    int code = 0;
    QString message;
    // Whether a failed page may still have reached the printer.
    SendOutcome outcome = SendOutcome::Printed;
};

// Serial settings in the Windows DCB encoding.
enum ComParity {
    kParityNone = 0,
    kParityOdd = 1,
    kParityEven = 2,
    kParityMark = 3,
    kParitySpace = 4
};
enum ComStopBits { kOneStopBit = 0, kOneAndHalfStopBits = 1, kTwoStopBits = 2 };

// Time limits of the network port, so that a silent printer cannot freeze the program.
// Every port also ends its waits at once when the caller's SendCancel is cancelled.
struct NetworkTimeouts {
    int connectMs = 5000;
    int sendMs = 15000; // each wait for the printer to take more bytes
    int replyMs = 30000;
    int sendTotalMs = 120000; // the whole send, however slowly the printer reads
};

// The device file of a port name: "LPT1" -> /dev/lp0, "COM1" -> /dev/ttyS0; an absolute
// path below /dev/ is taken as it stands. Empty for anything else.
QString LptDevicePath(const QString& portName);
QString ComDevicePath(const QString& portName);

// How long a device port (file, LPT, COM, USB) waits in all for the device to take a page.
constexpr int kDeviceWriteTimeoutMs = 30000;

// Writes the bytes unchanged to a file, created or truncated. -62 when it cannot be
// opened, written completely or closed.
PortResult WriteBytesToFile(const QString& path, const QByteArray& bytes,
                            const SendCancel* cancel = nullptr);

// Parallel port: an existing device only. -72 cannot open, -73 write failed or incomplete.
PortResult WriteBytesToLpt(const QString& portName, const QByteArray& bytes,
                           const SendCancel* cancel = nullptr);

// Serial port: -72 cannot open, -73 baud rate not one of 1200..38400 (14400 included),
// -74 settings refused (1.5 stop bits among them), -75 write failed or incomplete.
PortResult WriteBytesToCom(const QString& portName, int baudRate, int byteSize, int parity,
                           int stopBits, const QByteArray& bytes,
                           const SendCancel* cancel = nullptr);

// The 8-byte header sent before the page data.
QByteArray NetworkPrintHeader(uint16_t command, uint32_t length);
constexpr uint16_t kNetworkPrintCommand = 10000;
constexpr uint16_t kNetworkProbeCommand = 10001;
constexpr int kNetworkReplySize = 104;

// TCP printer: header, data, then a 104-byte reply whose status and text become the result.
// -84 not a dotted IPv4 address or bad port, -85 cannot connect, -86/-87 sending the header
// or the data failed, -88 no complete reply. A non-zero status counts as not printed.
PortResult SendToNetworkPrinter(const QString& address, int port, const QByteArray& bytes,
                                const NetworkTimeouts& timeouts = {},
                                const SendCancel* cancel = nullptr);

// USB printer device (/dev/usb/lpN): opened only when it exists and is a character device.
// -92 cannot open, -93 write failed or incomplete.
PortResult WriteBytesToUsb(const QString& devicePath, const QByteArray& bytes,
                           const SendCancel* cancel = nullptr);

using DeviceList = std::list<std::pair<QString, QString>>;

// Device nodes of one udev subsystem with their descriptions, appended to out.
bool EnumDeviceInterfaces(const char* subsystem, DeviceList& out);
// The present USB printer devices (device path, description); out is emptied first.
bool EnumUsbPrintDevices(DeviceList& out);

} // namespace vantrix
