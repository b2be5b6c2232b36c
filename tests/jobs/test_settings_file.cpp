/*
 * Tests SettingsFile against an ini in a temporary program folder, found through QVR_PROGRAM_DIR,
 * which SetUp sets. Each case writes raw ini text, builds a SettingsFile and checks how options
 * and ports are read. It also checks that the writers store values those readers return and leave
 * other sections intact. A SettingsFile reads the file on each call: after WithFile or a writer,
 * the same object returns the new values.
 */
#include "jobs/SettingsFile.h"
#include "model/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vantrix;

namespace {

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // The variable must be set before any SettingsFile or GetAppIniPath call, because both
        // take the program folder from it.
        qputenv("QVR_PROGRAM_DIR", dir_.path().toLocal8Bit());
    }
    // Unset so the folder chosen here does not carry over into later tests.
    void TearDown() override { qunsetenv("QVR_PROGRAM_DIR"); }

    // A settings file holding exactly `text`.
    SettingsFile WithFile(const char* text) {
        // Truncate replaces any file an earlier case in the same test left behind.
        QFile file(GetAppIniPath());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        return SettingsFile();
    }

    QByteArray FileText() const {
        QFile file(GetAppIniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(Settings, AFreshInstallationHasTheDefaults) {
    const SettingsFile settings;
    // The path is the program folder plus the executable's file name plus ".ini".
    EXPECT_EQ(settings.path(), dir_.path() + QLatin1Char('/') +
                                   QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                   QStringLiteral(".ini"));
    EXPECT_EQ(settings.PrintInterval(), 1);
    EXPECT_FALSE(settings.AutoClose());
    EXPECT_FALSE(settings.PrintDefaultValue());
    EXPECT_FALSE(settings.UniqueKey());
    EXPECT_TRUE(settings.PrintPort().isEmpty());
    EXPECT_TRUE(settings.PrintPortType().isEmpty());
    EXPECT_FALSE(settings.AutoAdaptive());
    EXPECT_FALSE(settings.SingleColor());
    EXPECT_TRUE(settings.AutoSave());
    EXPECT_EQ(settings.AutoSaveTime(), 3);
    EXPECT_EQ(settings.PrintType(), 0);
    EXPECT_FALSE(settings.PrintedClose());
    EXPECT_FALSE(settings.ResolvePort().has_value());
    // Default values come back without the file being created.
    EXPECT_FALSE(QFile::exists(settings.path())); // reading creates nothing
}

TEST_F(Settings, StoredOptionsAreReadByTheirOwnRules) {
    struct Case {
        const char* file;
        int interval;
        bool autoClose;
        bool printDefault;
        bool uniqueKey;
        int printType;
    } cases[] = {
        {"[DEFAULT]\nPrintInterval=25\n", 1, false, false, false, 0},
        {"[DEFAULT]\nPrintInterval=-1\n", 1, false, false, false, 0},
        {"[DEFAULT]\nPrintInterval=0\n", 0, false, false, false, 0},
        {"[DEFAULT]\nPrintInterval=10\nPrintType=1\n", 10, false, false, false, 1},
        {"[DEFAULT]\nPrintInterval=abc\nPrintType=2\n", 0, false, false, false, 2},
        {"[DEFAULT]\nPrintDefaultValue=2\nAutoClose=2\nUniqueKey=2\nPrintType=3\n", 1, true, false,
         true, 0},
        {"[default]\nprintdefaultvalue=1\nautoclose=1\nuniquekey=-1\nPrintType=-2\n", 1, true, true,
         true, 0},
        {"[Other]\nPrintInterval=5\nAutoClose=1\n", 1, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const SettingsFile settings = WithFile(c.file);
        EXPECT_EQ(settings.PrintInterval(), c.interval) << c.file;
        EXPECT_EQ(settings.AutoClose(), c.autoClose) << c.file;
        EXPECT_EQ(settings.PrintDefaultValue(), c.printDefault) << c.file;
        EXPECT_EQ(settings.UniqueKey(), c.uniqueKey) << c.file;
        EXPECT_EQ(settings.PrintType(), c.printType) << c.file;
    }
}

TEST_F(Settings, PortsResolveByTheirTypeAndSection) {
    // No port chosen, a type in the wrong case, an unknown or missing type: nothing prints.
    for (const char* none :
         {"[DEFAULT]\nPrintPortType=LPT\n", "[DEFAULT]\nPrintPort=Office\nPrintPortType=local\n",
          "[DEFAULT]\nPrintPort=LPT1\nPrintPortType=PAR\n", "[DEFAULT]\nPrintPort=LPT1\n",
          "[DEFAULT]\nPrintPort=LPT1\nPrintPortType=\n"}) {
        // Each of these yields no port: a type without a port, a lower-case type, an unknown type,
        // a missing type and an empty type.
        EXPECT_FALSE(WithFile(none).ResolvePort().has_value()) << none;
    }

    auto port = WithFile("[DEFAULT]\nPrintPort=LPT1\nPrintPortType=LPT\n").ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Lpt);
    EXPECT_EQ(port->name, QStringLiteral("LPT1"));

    // A COM port with no section of its own gets 9600, 8, 0 and 0.
    port = WithFile("[DEFAULT]\nPrintPort=COM1\nPrintPortType=COM\n").ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Com);
    EXPECT_EQ(port->name, QStringLiteral("COM1"));
    EXPECT_EQ(port->rate, 9600);
    EXPECT_EQ(port->byteSize, 8);
    EXPECT_EQ(port->parity, 0);
    EXPECT_EQ(port->stopBits, 0);

    // The [com2] section is found for port COM2 although its case differs.
    port = WithFile("[DEFAULT]\nPrintPort=COM2\nPrintPortType=COM\n[com2]\nRate=19200\n"
                    "ByteSize=7\nParity=2\nStopBits=2\n")
               .ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->rate, 19200);
    EXPECT_EQ(port->byteSize, 7);
    EXPECT_EQ(port->parity, 2);
    EXPECT_EQ(port->stopBits, 2);

    port = WithFile("[DEFAULT]\nPrintPort=USB001\nPrintPortType=USB\n[USB001]\n"
                    "Path=/dev/usb/lp0\n")
               .ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Usb);
    EXPECT_EQ(port->usbPath, QStringLiteral("/dev/usb/lp0"));

    port = WithFile("[DEFAULT]\nPrintPort=NET1\nPrintPortType=NETWORK\n[NET1]\n"
                    "Address=192.168.1.20\nPort=9100\n")
               .ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Network);
    EXPECT_EQ(port->address, QStringLiteral("192.168.1.20"));
    EXPECT_EQ(port->port, 9100);

    // A network port with no section still resolves, with an empty address and port 0.
    port = WithFile("[DEFAULT]\nPrintPort=NET1\nPrintPortType=NETWORK\n").ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Network);
    EXPECT_TRUE(port->address.isEmpty());
    EXPECT_EQ(port->port, 0);

    // For LOCAL, AutoAdaptive and SingleColor come from DEFAULT.
    port = WithFile("[DEFAULT]\nPrintPort=Office Laser\nPrintPortType=LOCAL\nAutoAdaptive=1\n"
                    "SingleColor=0\n")
               .ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Local);
    EXPECT_EQ(port->name, QStringLiteral("Office Laser"));
    EXPECT_TRUE(port->autoAdaptive);
    EXPECT_FALSE(port->singleColor);
}

TEST_F(Settings, WritersStoreWhatTheReadersRead) {
    const SettingsFile settings = WithFile("[DEFAULT]\nPrintInterval=25\nAutoSave=0\n"
                                           "[COM1]\nRate=4800\n");
    EXPECT_EQ(settings.PrintInterval(), 1);
    // The interval read as 1 is written back as 1. The other arguments, in order, are AutoClose,
    // PrintDefaultValue and UniqueKey.
    settings.WriteQuickPrintOptions(settings.PrintInterval(), true, false, true);
    EXPECT_EQ(settings.PrintInterval(), 1); // written back as 1
    EXPECT_TRUE(settings.AutoClose());
    EXPECT_FALSE(settings.PrintDefaultValue());
    EXPECT_TRUE(settings.UniqueKey());
    // Worked case: 25 is written but reads back as 10, so the writer caps it. The reader alone
    // would have turned 25 into 1.
    settings.WriteQuickPrintOptions(25, false, true, false);
    EXPECT_EQ(settings.PrintInterval(), 10);
    EXPECT_TRUE(settings.PrintDefaultValue());

    settings.WriteLocalPrinter(QStringLiteral("办公室打印机"), false, true);
    auto port = settings.ResolvePort();
    ASSERT_TRUE(port);
    EXPECT_EQ(port->kind, PortKind::Local);
    EXPECT_EQ(port->name, QStringLiteral("办公室打印机"));
    EXPECT_FALSE(port->autoAdaptive);
    EXPECT_TRUE(port->singleColor);

    settings.WriteProofPrintOptions(2, true);
    EXPECT_EQ(settings.PrintType(), 2);
    EXPECT_TRUE(settings.PrintedClose());
    settings.WriteAutoSave(true, 15);
    EXPECT_TRUE(settings.AutoSave());
    EXPECT_EQ(settings.AutoSaveTime(), 15);

    // The four quick-print options keep their order; other sections stay as they were.
    const QString text = QString::fromUtf8(FileText());
    const qsizetype interval = text.indexOf(QStringLiteral("PrintInterval=10"));
    const qsizetype autoClose = text.indexOf(QStringLiteral("AutoClose=0"));
    const qsizetype printDefault = text.indexOf(QStringLiteral("PrintDefaultValue=1"));
    const qsizetype unique = text.indexOf(QStringLiteral("UniqueKey=0"));
    EXPECT_GE(interval, 0);
    EXPECT_LT(interval, autoClose);
    EXPECT_LT(autoClose, printDefault);
    EXPECT_LT(printDefault, unique);
    // The untouched [COM1] section survives, and lines are written with CRLF endings.
    EXPECT_TRUE(text.contains(QStringLiteral("[COM1]\r\nRate=4800"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("PrintPortType=LOCAL")));
    // The rewritten file has no UTF-8 byte-order mark at the start.
    EXPECT_FALSE(FileText().startsWith("\xEF\xBB\xBF"));
}
