/*
 * Typed reads and writes of the program's ini settings, each going through a fresh CIniFile on the
 * stored path. General options live in the DEFAULT section. Getters fall back to a default or map
 * out-of-range stored values onto one, and writers store flags as 1 or 0. ResolvePort joins
 * PrintPort and PrintPortType from DEFAULT with the keys of a section named after the port itself.
 */
#include "jobs/SettingsFile.h"

#include "model/IniFile.h"

#include <algorithm>

namespace vantrix {

namespace {

// Section for every general option; port-specific keys are read from a section named by the port
// instead.
const QString kDefaultSection = QStringLiteral("DEFAULT");
// Upper bound used both when PrintInterval is read and when it is written, so a written value
// always reads back unchanged.
constexpr int kMaxPrintInterval = 10;
constexpr int kDefaultCloudPort = 9843;

} // namespace

SettingsFile::SettingsFile() : path_(GetAppIniPath()) {}

SettingsFile::SettingsFile(const QString& path) : path_(path) {}

// A new CIniFile is built on each call, so nothing is kept between reads.
int SettingsFile::ReadDefaultInt(const QString& key, int defaultValue) const {
    return CIniFile(path_).ReadInt(kDefaultSection, key, defaultValue);
}

QString SettingsFile::ReadDefaultString(const QString& key) const {
    // The result is whatever ReadString leaves here; it starts empty.
    QString value;
    CIniFile(path_).ReadString(kDefaultSection, key, value);
    return value;
}

void SettingsFile::WriteDefaultInt(const QString& key, int value) const {
    CIniFile(path_).WriteInt(kDefaultSection, key, value);
}

QString SettingsFile::PrintPort() const {
    return ReadDefaultString(QStringLiteral("PrintPort"));
}

QString SettingsFile::PrintPortType() const {
    return ReadDefaultString(QStringLiteral("PrintPortType"));
}

bool SettingsFile::AutoAdaptive() const {
    return ReadDefaultInt(QStringLiteral("AutoAdaptive"), 0) != 0;
}

bool SettingsFile::SingleColor() const {
    return ReadDefaultInt(QStringLiteral("SingleColor"), 0) != 0;
}

int SettingsFile::PrintInterval() const {
    const int value = ReadDefaultInt(QStringLiteral("PrintInterval"), 1);
    // Example: a stored 11 or -1 gives 1, while a stored 0 stays 0.
    return value >= 0 && value <= kMaxPrintInterval ? value : 1;
}

QString SettingsFile::CloudHost() const {
    return ReadDefaultString(QStringLiteral("CloudHost")).trimmed();
}

int SettingsFile::CloudPort() const {
    const int value = ReadDefaultInt(QStringLiteral("CloudPort"), kDefaultCloudPort);
    // Example: a stored 0 or 70000 gives 9843.
    return value >= 1 && value <= 65535 ? value : kDefaultCloudPort;
}

QString SettingsFile::CloudCaFile() const {
    return ReadDefaultString(QStringLiteral("CloudCaFile")).trimmed();
}

bool SettingsFile::AutoClose() const {
    return ReadDefaultInt(QStringLiteral("AutoClose"), 0) != 0;
}

bool SettingsFile::PrintDefaultValue() const {
    // Only exactly 1 counts as on, so a stored 2 gives false, unlike the other flags, which treat
    // any non-zero value as on.
    return ReadDefaultInt(QStringLiteral("PrintDefaultValue"), 0) == 1;
}

bool SettingsFile::UniqueKey() const {
    return ReadDefaultInt(QStringLiteral("UniqueKey"), 0) != 0;
}

int SettingsFile::PrintType() const {
    const int value = ReadDefaultInt(QStringLiteral("PrintType"), 0);
    // Example: a stored 3 gives 0.
    return value == 1 || value == 2 ? value : 0;
}

bool SettingsFile::PrintedClose() const {
    return ReadDefaultInt(QStringLiteral("PrintedClose"), 0) != 0;
}

bool SettingsFile::AutoSave() const {
    return ReadDefaultInt(QStringLiteral("AutoSave"), 1) != 0;
}

int SettingsFile::AutoSaveTime() const {
    // No range check is applied here.
    return ReadDefaultInt(QStringLiteral("AutoSaveTime"), 3);
}

void SettingsFile::WriteQuickPrintOptions(int interval, bool autoClose, bool printDefaultValue,
                                          bool uniqueKey) const {
    // Clamped to the range PrintInterval accepts: 15 is stored as 10 and -3 as 0.
    WriteDefaultInt(QStringLiteral("PrintInterval"), std::clamp(interval, 0, kMaxPrintInterval));
    WriteDefaultInt(QStringLiteral("AutoClose"), autoClose ? 1 : 0);
    WriteDefaultInt(QStringLiteral("PrintDefaultValue"), printDefaultValue ? 1 : 0);
    WriteDefaultInt(QStringLiteral("UniqueKey"), uniqueKey ? 1 : 0);
}

void SettingsFile::WriteLocalPrinter(const QString& printerName, bool autoAdaptive,
                                     bool singleColor) const {
    // The strings go through this CIniFile, while the ints go through WriteDefaultInt, which opens
    // its own.
    const CIniFile ini(path_);
    ini.WriteString(kDefaultSection, QStringLiteral("PrintPort"), printerName);
    ini.WriteString(kDefaultSection, QStringLiteral("PrintPortType"), QStringLiteral("LOCAL"));
    WriteDefaultInt(QStringLiteral("AutoAdaptive"), autoAdaptive ? 1 : 0);
    WriteDefaultInt(QStringLiteral("SingleColor"), singleColor ? 1 : 0);
}

void SettingsFile::WriteProofPrintOptions(int printType, bool printedClose) const {
    // Written unchecked; PrintType reads back any value other than 1 or 2 as 0.
    WriteDefaultInt(QStringLiteral("PrintType"), printType);
    WriteDefaultInt(QStringLiteral("PrintedClose"), printedClose ? 1 : 0);
}

void SettingsFile::WriteAutoSave(bool on, int minutes) const {
    WriteDefaultInt(QStringLiteral("AutoSave"), on ? 1 : 0);
    WriteDefaultInt(QStringLiteral("AutoSaveTime"), minutes);
}

std::optional<PrintPortChoice> SettingsFile::ResolvePort() const {
    PrintPortChoice choice;
    choice.name = PrintPort();
    // With no port name there is no port, whatever the type says.
    if (choice.name.isEmpty())
        return std::nullopt;
    const QString type = PrintPortType();
    const CIniFile ini(path_);
    // The port's own section is named after the port, e.g. port "COM1" reads Rate from section
    // COM1.
    const QString& section = choice.name;
    // Comparisons are case-sensitive, so a type of "com" falls through to nullopt.
    if (type == QLatin1String("LPT")) {
        choice.kind = PortKind::Lpt;
    } else if (type == QLatin1String("COM")) {
        choice.kind = PortKind::Com;
        // These defaults match the struct's own defaults.
        choice.rate = ini.ReadInt(section, QStringLiteral("Rate"), 9600);
        choice.byteSize = ini.ReadInt(section, QStringLiteral("ByteSize"), 8);
        choice.parity = ini.ReadInt(section, QStringLiteral("Parity"), 0);
        choice.stopBits = ini.ReadInt(section, QStringLiteral("StopBits"), 0);
    } else if (type == QLatin1String("USB")) {
        choice.kind = PortKind::Usb;
        ini.ReadString(section, QStringLiteral("Path"), choice.usbPath);
    } else if (type == QLatin1String("NETWORK")) {
        choice.kind = PortKind::Network;
        ini.ReadString(section, QStringLiteral("Address"), choice.address);
        choice.port = ini.ReadInt(section, QStringLiteral("Port"), 0);
    } else if (type == QLatin1String("LOCAL")) {
        choice.kind = PortKind::Local;
        // LOCAL takes its flags from DEFAULT, not from the port's section.
        choice.autoAdaptive = AutoAdaptive();
        choice.singleColor = SingleColor();
    } else {
        return std::nullopt;
    }
    return choice;
}

} // namespace vantrix
