#pragma once

#include <QString>
#include <optional>

namespace vantrix {

// The kinds of output port the print dialogs can use.
enum class PortKind { Lpt, Com, Usb, Network, Local };

// The port a print goes to, with the arguments of its kind.
struct PrintPortChoice {
    PortKind kind = PortKind::Local;
    // LPT and COM: the port name (LPT1, COM1 or a device path; the print context maps it to
    // its device). LOCAL: the printer queue name.
    QString name;
    // COM: rate, data bits, parity (0 none .. 4 space) and stop bits (0 one, 1 one and a
    // half, 2 two).
    int rate = 9600;
    int byteSize = 8;
    int parity = 0;
    int stopBits = 0;
    // USB: the device path.
    QString usbPath;
    // NETWORK: dotted IPv4 address and TCP port.
    QString address;
    int port = 0;
    // LOCAL: scale to the printer's paper, print in black and white.
    bool autoAdaptive = false;
    bool singleColor = false;
};

// Typed access to the settings ini beside the program: the section DEFAULT with the
// printing and auto-save options, and one section per port that is not a system printer.
// Nothing is cached; every call reads or writes the file anew, and a missing file or key
// gives the default.
class SettingsFile {
public:
    // The program's settings file (GetAppIniPath).
    SettingsFile();
    explicit SettingsFile(const QString& path);

    const QString& path() const { return path_; }

    QString PrintPort() const;
    QString PrintPortType() const;
    bool AutoAdaptive() const;
    bool SingleColor() const;
    // Seconds between items, 0 to 10; a stored value outside that range gives 1.
    int PrintInterval() const;
    bool AutoClose() const;
    // Only the stored value 1 turns it on.
    bool PrintDefaultValue() const;
    bool UniqueKey() const;
    // 0 printer, 1 file, 2 image; every other stored value gives 0.
    int PrintType() const;
    bool PrintedClose() const;
    bool AutoSave() const;
    // Minutes as stored (default 3); the auto-save reader applies its own range.
    int AutoSaveTime() const;
    // The cloud label storage: host name of the service (empty: the cloud commands are off),
    // its TCP port (default 9843, 1 to 65535) and an optional extra CA file in PEM form that
    // is trusted beside the system's certificate authorities.
    QString CloudHost() const;
    int CloudPort() const;
    QString CloudCaFile() const;

    // The quick-print options, written together in this order before the first page is
    // sent; the interval is held within 0 to 10. Write failures are not reported.
    void WriteQuickPrintOptions(int interval, bool autoClose, bool printDefaultValue,
                                bool uniqueKey) const;
    // A system printer chosen in the print settings dialog: PrintPort, PrintPortType
    // "LOCAL", AutoAdaptive and SingleColor.
    void WriteLocalPrinter(const QString& printerName, bool autoAdaptive, bool singleColor) const;
    // The proof-print dialog's choices.
    void WriteProofPrintOptions(int printType, bool printedClose) const;
    void WriteAutoSave(bool on, int minutes) const;

    // The port of a print: PrintPort with the port type (compared with case) and the keys of
    // the port's own section, each with its default. None when PrintPort is empty or the
    // type is missing or not one of LPT, COM, USB, NETWORK and LOCAL.
    std::optional<PrintPortChoice> ResolvePort() const;

private:
    int ReadDefaultInt(const QString& key, int defaultValue) const;
    QString ReadDefaultString(const QString& key) const;
    void WriteDefaultInt(const QString& key, int value) const;

    QString path_;
};

} // namespace vantrix
