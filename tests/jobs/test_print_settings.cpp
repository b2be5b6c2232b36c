/*
 * Tests the printer-settings dialog, the paper wizard and the printer-choice dialog against a real
 * CUPS spooler that forwards to an IPP Everywhere printer. The suite starts both once, adds the
 * queue "qvr-a4" with lpadmin and waits until the spooler reports that queue's print quality. Each
 * test then gets a fresh program folder, so the INI file is absent until a dialog saves. The tests
 * check which queues are listed and which one is selected, which keys are written, the refresh and
 * properties buttons, the A4/300 dpi import, and they save screenshots.
 */
#include "jobs/PaperWizard.h"
#include "jobs/PrintSetting.h"
#include "model/IniFile.h"
#include "print/PrinterCatalog.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"
#include "tests/jobs/IppEvePrinter.h"
#include "tests/jobs/JobsTestSupport.h"
#include "tests/print/CupsTestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QThread>
#include <QTreeWidget>
#include <memory>

using namespace vantrix;
using jobstest::Child;
using jobstest::ShowListed;

namespace {

// Printer attributes for the IPP printer: A4 is the default medium and 300 dpi the only
// resolution, which the paper import test expects to get back.
constexpr const char* kAttributes =
    "ATTR keyword media-default iso_a4_210x297mm\n"
    "ATTR keyword media-supported iso_a4_210x297mm,na_letter_8.5x11in\n"
    "ATTR resolution printer-resolution-default 300dpi\n"
    "ATTR resolution printer-resolution-supported 300dpi\n"
    "ATTR resolution pwg-raster-document-resolution-supported 300dpi\n";

// Catches the URLs the program asks the desktop to open (setSource is a slot taking a URL).
class UrlCatcher : public QTextBrowser {
public:
    QList<QUrl> urls;

protected:
    // setSource hands its URL here; recording it instead of loading it means no page is ever
    // fetched.
    void doSetSource(const QUrl& url, QTextDocument::ResourceType) override { urls << url; }
};

// Runs lpadmin against the test spooler named by CUPS_SERVER, with its output forwarded to the
// test log; it succeeds only on a normal exit with code 0 within 60 s.
bool Lpadmin(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start("/usr/sbin/lpadmin", QStringList{"-h", qEnvironmentVariable("CUPS_SERVER")} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Texts of one column in row order, so they can be compared directly with the order
// ListInstalledPrinters returns.
QStringList Rows(QTreeWidget* list, int column) {
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

// One spooler for the whole program (the CUPS library keeps its first server), with the
// raw test queue and "qvr-a4" on an IPP Everywhere printer.
class PrintSettings : public ::testing::Test {
protected:
    // The queue is added only when both servers are ready; otherwise queued_ stays false and SetUp
    // fails each test with a message instead of crashing.
    static void SetUpTestSuite() {
        printer_ = std::make_unique<testsupport::IppEvePrinter>(kAttributes);
        cups_ = std::make_unique<testsupport::CupsTestServer>();
        // The test spooler's backends are its own: add the IPP one beside them.
        const QString backends = QFileInfo(cups_->output()).absolutePath() + "/bin/backend";
        // An "everywhere" queue sends to an ipp: URI, so the test spooler needs the IPP backend in
        // its own backend folder.
        QFile::link("/usr/lib/cups/backend/ipp", backends + "/ipp");
        // This file lies next to the spooler output and is the testfile: device of the queue added
        // in the refresh test.
        second_ = QFileInfo(cups_->output()).absolutePath() + "/second.bin";
        if (printer_->ready() && cups_->ready())
            queued_ = Lpadmin({"-p", "qvr-a4", "-E", "-v", printer_->uri(), "-m", "everywhere",
                               "-o", "media-default=iso_a4_210x297mm"});
        // A new queue answers with its defaults only once the spooler has settled it.
        DeviceModeInfo dm;
        // Polls every 100 ms for at most 20 s until the queue answers with a print quality; after
        // the timeout the tests that read defaults may fail.
        QElapsedTimer t;
        t.start();
        while (queued_ &&
               (ReadPrinterDeviceMode("qvr-a4", dm) != SpoolerAnswer::Answered ||
                !(dm.fields & DeviceModeInfo::kPrintQuality)) &&
               t.elapsed() < 20000)
            QThread::msleep(100);
    }
    // The spooler is stopped before the printer it forwards to.
    static void TearDownTestSuite() {
        cups_.reset();
        printer_.reset();
    }
    void SetUp() override {
        ASSERT_TRUE(printer_->ready()) << "ippeveprinter did not start";
        ASSERT_TRUE(cups_->ready()) << "cupsd did not start";
        ASSERT_TRUE(queued_) << "lpadmin -m everywhere failed";
    }
    // v starts empty, so a key that was never written reads as an empty string.
    static QString Read(const char* key) {
        QString v;
        CIniFile(GetAppIniPath()).ReadString("DEFAULT", key, v);
        return v;
    }

    // Per-test program folder; the tests rely on it starting without an INI file.
    jobstest::ProgramDir dir_;
    static std::unique_ptr<testsupport::IppEvePrinter> printer_;
    static std::unique_ptr<testsupport::CupsTestServer> cups_;
    static bool queued_;
    static QString second_; // device file of the queue added later
};

std::unique_ptr<testsupport::IppEvePrinter> PrintSettings::printer_;
std::unique_ptr<testsupport::CupsTestServer> PrintSettings::cups_;
bool PrintSettings::queued_ = false;
QString PrintSettings::second_;

} // namespace

TEST_F(PrintSettings, ListsQueuesSelectsTheCurrentOneAndWritesFourKeys) {
    testsupport::ScriptedPrompt prompt;
    QStringList installed;
    ASSERT_EQ(ListInstalledPrinters(installed), SpoolerAnswer::Answered);
    ASSERT_TRUE(installed.contains("qvr-a4")) << installed.join(",").toStdString();

    {
        // A name that matches no queue leaves the list without a selection, so OK only prompts and
        // writes nothing.
        CPrintSetting dlg(1, "no-such-printer");
        ASSERT_TRUE(ShowListed(dlg));
        EXPECT_EQ(dlg.page()->ListNote(), QString());
        auto* list = Child<QTreeWidget>(&dlg, "13012");
        EXPECT_EQ(Rows(list, 0), installed);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        for (const QString& state : Rows(list, 2))
            EXPECT_EQ(state, "禁用");
        EXPECT_EQ(Rows(list, 1), QStringList(installed.size(), "LOCAL"));
        QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
        EXPECT_EQ(prompt.messages, QStringList{"请选择一个打印机！"});
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_FALSE(QFile::exists(GetAppIniPath()));
    }
    {
        // The current name matches regardless of case: "QVR-A4" selects the row "qvr-a4".
        CPrintSetting dlg(1, "QVR-A4");
        ASSERT_TRUE(ShowListed(dlg));
        auto* list = Child<QTreeWidget>(&dlg, "13012");
        ASSERT_EQ(list->selectedItems().size(), 1);
        EXPECT_EQ(list->selectedItems().first()->text(0), "qvr-a4");
        Child<QCheckBox>(&dlg, "13014")->setChecked(true);
        // Button "2" closes without saving, even with the box checked.
        QTest::mouseClick(Child<QPushButton>(&dlg, "2"), Qt::LeftButton);
        EXPECT_FALSE(QFile::exists(GetAppIniPath()));
    }
    CPrintSetting dlg(1, "qvr-a4");
    ASSERT_TRUE(ShowListed(dlg));
    // Only the queue given as current shows "启用"; the first block saw "禁用" on every row.
    EXPECT_EQ(Rows(Child<QTreeWidget>(&dlg, "13012"), 2)[installed.indexOf("qvr-a4")], "启用");
    Child<QCheckBox>(&dlg, "13014")->setChecked(true);
    QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.portName(), "qvr-a4");
    EXPECT_EQ(Read("PrintPort"), "qvr-a4");
    EXPECT_EQ(Read("PrintPortType"), "LOCAL");
    // The box checked above comes back as AutoAdaptive "1"; SingleColor stays "0".
    EXPECT_EQ(Read("AutoAdaptive"), "1");
    EXPECT_EQ(Read("SingleColor"), "0");

    // The next dialog shows the stored options.
    CPrintSetting next(1, "qvr-a4");
    EXPECT_TRUE(Child<QCheckBox>(&next, "13014")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(&next, "15044")->isChecked());
}

TEST_F(PrintSettings, RefreshShowsANewQueueAndPropertiesOpenItsPage) {
    testsupport::ScriptedPrompt prompt;
    CPrintSetting dlg(1, "qvr-a4");
    ASSERT_TRUE(ShowListed(dlg));
    auto* list = Child<QTreeWidget>(&dlg, "13012");
    ASSERT_FALSE(Rows(list, 0).contains("qvr second"));
    ASSERT_TRUE(Lpadmin({"-p", "qvr_second", "-E", "-v", "testfile:" + second_, "-m", "raw"}));
    // Refreshing lists the queue added after the dialog opened and keeps the existing selection.
    QTest::mouseClick(Child<QPushButton>(&dlg, "13015"), Qt::LeftButton);
    EXPECT_TRUE(Rows(list, 0).contains("qvr_second"));
    ASSERT_EQ(list->selectedItems().size(), 1);
    EXPECT_EQ(list->selectedItems().first()->text(0), "qvr-a4");

    UrlCatcher catcher;
    // http URLs go to the catcher's setSource slot, so pressing properties opens no browser.
    QDesktopServices::setUrlHandler("http", &catcher, "setSource");
    auto* properties = Child<QPushButton>(&dlg, "13013");
    EXPECT_FALSE(properties->toolTip().isEmpty());
    QTest::mouseClick(properties, Qt::LeftButton);
    list->clearSelection();
    // Because the selection was cleared, this click records nothing, which leaves exactly one URL.
    QTest::mouseClick(properties, Qt::LeftButton); // nothing without a selection
    QDesktopServices::unsetUrlHandler("http");
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0], QUrl("http://localhost:631/printers/qvr-a4"));
    // The queue name is encoded as a single path segment: the space becomes %20 and the slash %2F.
    EXPECT_EQ(PrinterWebPage("a b/c").toString(QUrl::FullyEncoded),
              "http://localhost:631/printers/a%20b%2Fc");
    // Removes the added queue so that the shared spooler lists only qvr-a4 again for later tests.
    EXPECT_TRUE(Lpadmin({"-x", "qvr_second"}));
}

TEST_F(PrintSettings, PaperImportTakesTheQueuesA4At300Dpi) {
    testsupport::ScriptedPrompt prompt;
    DeviceModeInfo dm;
    ASSERT_EQ(ReadPrinterDeviceMode("qvr-a4", dm), SpoolerAnswer::Answered);
    // The device mode holds paper sizes in tenths of a millimetre: A4 is 210 × 297 mm, which gives
    // 2100 × 2970.
    EXPECT_EQ(dm.paperWidth, 2100);
    EXPECT_EQ(dm.paperLength, 2970);
    EXPECT_EQ(dm.printQuality, 300);
    EXPECT_EQ(ReadPrinterDeviceMode("no-such-printer", dm), SpoolerAnswer::NotFound);

    CPaperWizard wizard(1);
    wizard.show();
    // Replaces the interactive chooser with the real dialog driven to pick qvr-a4; the import
    // counts only when that dialog was accepted.
    wizard.SetPrinterChooser([](QWidget* parent, DeviceModeInfo& out) {
        CDevModeDlg choice(parent);
        EXPECT_TRUE(ShowListed(choice));
        auto* box = Child<QComboBox>(&choice, "15232");
        box->setCurrentIndex(box->findText("qvr-a4"));
        QTest::mouseClick(Child<QPushButton>(&choice, "1"), Qt::LeftButton);
        out = choice.deviceMode();
        return choice.result() == QDialog::Accepted;
    });
    QTest::mouseClick(Child<QPushButton>(&wizard, "15230"), Qt::LeftButton);
    // 2100 tenths are shown as "210.00" mm, with two decimals.
    EXPECT_EQ(Child<QLineEdit>(&wizard, "14107")->text(), "210.00");
    EXPECT_EQ(Child<QLineEdit>(&wizard, "14108")->text(), "297.00");
    EXPECT_EQ(Child<QLineEdit>(&wizard, "13218")->text(), "300");
    EXPECT_TRUE(prompt.messages.isEmpty());

    CDevModeDlg none;
    ASSERT_TRUE(ShowListed(none));
    // Index -1 leaves no printer chosen, so OK answers with the prompt instead of accepting.
    Child<QComboBox>(&none, "15232")->setCurrentIndex(-1);
    QTest::mouseClick(Child<QPushButton>(&none, "1"), Qt::LeftButton);
    EXPECT_EQ(prompt.messages, QStringList{"请选择一个打印机！"});
}

TEST_F(PrintSettings, Screenshots) {
    CPrintSetting dlg(1, "qvr-a4");
    ASSERT_TRUE(ShowListed(dlg));
    screenshot::Save(&dlg, "print_settings");
    CDevModeDlg choice;
    ASSERT_TRUE(ShowListed(choice));
    screenshot::Save(&choice, "printer_choice");
}
