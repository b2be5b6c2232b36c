/*
 * Drives the proof-print wizard end to end. Each test points the application ini at a local
 * PrinterPeer, which records and answers network jobs. It then builds a CPrintWizard over the
 * fixture's one-text-element label, presses the print button and checks the prompts, the dialog
 * result and the bytes received. Expected bytes come from encoding the same label, parsing it with
 * ZLFParser and encoding a job with the same sample data, so any difference shows the wizard sent
 * something else. ScriptedPrompt collects the messages shown and supplies chosen files from its
 * files list, so no real dialog appears.
 */
#include "jobs/PrintWizard.h"
#include "jobs/SettingsFile.h"
#include "model/DLabel.h"
#include "model/IniFile.h"
#include "model/LabelFile.h"
#include "print/Ports.h"
#include "print/ZLFContext.h"
#include "tests/common/PrinterPeer.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"
#include "tests/jobs/JobsTestSupport.h"

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <json/reader.h>

using namespace vantrix;
using jobstest::Child;

namespace {

// A network printer whose job i is answered with statuses[i] (0 when the list is shorter).
testsupport::PrinterPeer::Script Statuses(std::vector<int32_t> statuses) {
    // The script gets the zero-based job index. For example, Statuses({0, 7, 0}) answers the
    // second job with 7 and the error text, while Statuses({}) answers every job with 0 and "OK".
    return [statuses = std::move(statuses)](int job) {
        const int32_t status = job < static_cast<int>(statuses.size()) ? statuses[job] : 0;
        return testsupport::PrinterPeer::Answer{status, status == 0 ? "OK" : "缺纸"};
    };
}

class ProofPrint : public ::testing::Test {
protected:
    // Fixture label: 5000 by 3000 at 203 dpi in ZPLII, with one single-line text element under id
    // 1. Tests change paper columns or rows before building a dialog, because Expected and the
    // wizard both read this paper.
    void SetUp() override {
        paper.labelWidth = 5000;
        paper.labelHeight = 3000;
        paper.dpi = 203;
        paper.labelId = QStringLiteral("CCCCCCCC-1111-2222-3333-444444444444");
        paper.printerLanguage = QStringLiteral("ZPLII");
        auto text = std::make_unique<DLabelSingleline>(&paper);
        text->SetId(1);
        text->text = QStringLiteral("QVR 样张");
        text->SetRect(Rect{200, 200, 3200, 1000});
        elements[1] = std::move(text);
    }
    // Writes the application ini so DEFAULT selects section P1 as a network port at the loopback
    // address and the peer's port. PortErrors shows the wizard reads exactly these keys.
    void UseNetworkPort(int port) {
        const CIniFile ini(GetAppIniPath());
        ini.WriteString("DEFAULT", "PrintPort", "P1");
        ini.WriteString("DEFAULT", "PrintPortType", "NETWORK");
        ini.WriteString("P1", "Address", "127.0.0.1");
        ini.WriteInt("P1", "Port", port);
    }
    // What the print context sends for one proof, from an independent parser.
    QByteArray Expected(bool stamp) {
        std::vector<char> label;
        EncodeZLFLabel(&paper, elements, label);
        ZLFParser parser;
        EXPECT_EQ(parser.Parse(label.data(), static_cast<int>(label.size())), 0);
        // For a default paper ProofSampleData is empty, as the sheet-of-six test checks, and empty
        // data is passed as nullptr. A 2 by 3 sheet gives six empty records instead.
        const std::string data = ProofSampleData(paper);
        std::vector<char> out;
        // The stamp flag is the only input the tests vary. ThreeStampedProofs checks that true and
        // false give different bytes, so comparing against Expected(true) really sees the stamp.
        EXPECT_EQ(parser.EncodePrintJob(true, 1, data.empty() ? nullptr : data.c_str(), out, stamp),
                  0);
        return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
    }
    void Press(CPrintWizard& dlg) {
        // Clicks the print button, found by "1". In these tests the click returns only after the
        // whole run, including any waits between proofs.
        QTest::mouseClick(Child<QPushButton>(&dlg, "1"), Qt::LeftButton);
    }

    jobstest::ProgramDir dir;
    DPaper paper;
    ElementMap elements;
};

// Renderer handed to the wizard for image output. It writes a plain 200 by 120 white PNG into png
// and returns whether the encoding succeeded.
bool RenderPng(QByteArray& png) {
    QImage image(200, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    return image.save(&buffer, "PNG");
}

} // namespace

TEST_F(ProofPrint, ThreeStampedProofsOneSecondApart) {
    testsupport::ScriptedPrompt prompt;
    testsupport::PrinterPeer printer(Statuses({}));
    UseNetworkPort(printer.port());
    CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
    dlg.show();
    // The port name P1 written by UseNetworkPort is shown, and the radio found by "13265" starts
    // checked.
    EXPECT_EQ(Child<QLabel>(&dlg, "13271")->text(), "P1");
    EXPECT_TRUE(Child<QRadioButton>(&dlg, "13265")->isChecked());
    Child<QSpinBox>(&dlg, "13234")->setValue(3);
    QElapsedTimer t;
    t.start();
    Press(dlg);
    // Three proofs with two one-second gaps between them take at least 2 × 1000 = 2000 ms.
    EXPECT_GE(t.elapsed(), 2000);
    EXPECT_EQ(prompt.messages, QStringList{"打印成功！"});
    EXPECT_NE(dlg.result(), QDialog::Accepted); // "打印后关闭" is off: the dialog stays
    const auto jobs = printer.jobs();
    ASSERT_EQ(jobs.size(), 3u);
    const QByteArray stamped = Expected(true);
    ASSERT_NE(stamped, Expected(false));
    for (const QByteArray& job : jobs)
        EXPECT_EQ(job, stamped);
}

// While proofs go out, a second click on 打印 (or Enter) sends no more, and 关闭 stops them after
// the proof being sent and closes the dialog.
TEST_F(ProofPrint, SecondClickAddsNothingAndCloseStops) {
    // during runs from a 300 ms timer. proofs is the job count the peer must end with, and the
    // dialog must still be visible exactly when all three went out.
    struct Case {
        const char* name;
        std::function<void(CPrintWizard&)> during; // at 300 ms, after the first proof
        size_t proofs;
        int result;
        QStringList messages;
    };
    const std::vector<Case> cases{
        {"打印 again",
         [](CPrintWizard& dlg) {
             QPushButton* print = Child<QPushButton>(&dlg, "1");
             EXPECT_FALSE(print->isEnabled());
             screenshot::Save(&dlg, "proof_print_sending");
             QTest::mouseClick(print, Qt::LeftButton);
             QTest::keyClick(&dlg, Qt::Key_Return);
         },
         3,
         QDialog::Rejected,
         {"打印成功！"}},
        {"关闭",
         [](CPrintWizard& dlg) {
             QPushButton* close = Child<QPushButton>(&dlg, "2");
             EXPECT_TRUE(close->isEnabled());
             QTest::mouseClick(close, Qt::LeftButton);
         },
         1,
         QDialog::Rejected,
         {}},
        {"Esc",
         [](CPrintWizard& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); },
         1,
         QDialog::Rejected,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScriptedPrompt prompt;
        testsupport::PrinterPeer printer(Statuses({}));
        UseNetworkPort(printer.port());
        // The trailing 3 asks for three proofs, as the three jobs of the first case show, which
        // leaves time to act between proofs.
        CPrintWizard dlg(1, "样张", paper, elements, &RenderPng, 3);
        dlg.show();
        bool ran = false;
        // The timer fires inside Press because the wizard keeps processing events while it waits
        // between proofs, and ran proves this happened. 300 ms falls after the first proof and
        // before the second.
        QTimer::singleShot(300, &dlg, [&] {
            EXPECT_TRUE(dlg.Printing());
            EXPECT_EQ(printer.jobs().size(), 1u);
            c.during(dlg);
            ran = true;
        });
        Press(dlg);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(dlg.Printing());
        EXPECT_EQ(printer.jobs().size(), c.proofs);
        EXPECT_EQ(prompt.messages, c.messages);
        EXPECT_EQ(dlg.isVisible(), c.proofs == 3u);
        EXPECT_EQ(dlg.result(), c.result);
        // After each of the three endings the print button is enabled again.
        EXPECT_TRUE(Child<QPushButton>(&dlg, "1")->isEnabled());
    }
}

TEST_F(ProofPrint, AFailedSecondProofSendsNoThird) {
    testsupport::ScriptedPrompt prompt;
    // The peer fails job 1 with status 7 and its text. The wizard shows that text and stops, so
    // only two jobs arrive.
    testsupport::PrinterPeer printer(Statuses({0, 7, 0}));
    UseNetworkPort(printer.port());
    CPrintWizard dlg(1, "样张", paper, elements, &RenderPng, 3);
    dlg.show();
    Press(dlg);
    EXPECT_EQ(prompt.messages, QStringList{"缺纸"});
    EXPECT_EQ(printer.jobs().size(), 2u);
}

TEST_F(ProofPrint, SheetOfSixSendsSixEmptyRecordsAndClosesWhenAsked) {
    testsupport::ScriptedPrompt prompt;
    // On a 2 by 3 sheet the sample data must be a JSON array of six empty objects, one per label,
    // while a default DPaper gets an empty string.
    paper.columns = 2;
    paper.rows = 3;
    Json::Value sample;
    ASSERT_TRUE(Json::Reader().parse(ProofSampleData(paper), sample));
    ASSERT_TRUE(sample.isArray());
    ASSERT_EQ(sample.size(), 6u);
    for (const Json::Value& record : sample)
        EXPECT_TRUE(record.isObject() && record.empty());
    DPaper single;
    EXPECT_EQ(ProofSampleData(single), "");

    testsupport::PrinterPeer printer(Statuses({}));
    UseNetworkPort(printer.port());
    CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
    dlg.show();
    // With the close box checked, success closes the dialog as Accepted and shows no success
    // message.
    Child<QCheckBox>(&dlg, "13231")->setChecked(true);
    Press(dlg);
    EXPECT_TRUE(prompt.messages.isEmpty());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    ASSERT_EQ(printer.jobs().size(), 1u);
    EXPECT_EQ(printer.jobs()[0], Expected(true));
}

TEST_F(ProofPrint, PortErrors) {
    testsupport::ScriptedPrompt prompt;
    {
        CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
        Press(dlg);
    }
    const CIniFile ini(GetAppIniPath());
    ini.WriteString("DEFAULT", "PrintPort", "P1");
    // The type is written in lower case, which the settings reader treats as no valid port, so
    // this gives the second message.
    ini.WriteString("DEFAULT", "PrintPortType", "network");
    {
        CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
        dlg.show();
        Press(dlg);
    }
    EXPECT_EQ(prompt.messages, (QStringList{"请设置打印端口！", "打印端口不正确！"}));
}

TEST_F(ProofPrint, FileOutputEqualsPrintToFileAndChoicesAreKept) {
    testsupport::ScriptedPrompt prompt;
    paper.columns = 2;
    // Stored print type 1 preselects the radio found by "13266", which is checked but not visible.
    // The output then goes to the file the prompt returns.
    SettingsFile().WriteProofPrintOptions(1, false);
    const QString path = dir.file("proof.prn");
    prompt.files = {path};
    {
        CPrintWizard dlg(1, "样张", paper, elements, &RenderPng, 2);
        dlg.show();
        EXPECT_TRUE(Child<QRadioButton>(&dlg, "13266")->isChecked());
        EXPECT_FALSE(Child<QRadioButton>(&dlg, "13266")->isVisible());
        Press(dlg);
    }
    EXPECT_EQ(prompt.messages, QStringList{"打印成功！"});
    EXPECT_EQ(prompt.fileFilters, QStringList{"文件 (*.prn)"});

    std::vector<char> label;
    EncodeZLFLabel(&paper, elements, label);
    ZLFContext& context = ZLFContext::Instance();
    ASSERT_EQ(context.Load(label.data(), static_cast<int>(label.size())), 0);
    const QString direct = dir.file("direct.prn");
    const std::string data = ProofSampleData(paper);
    // Reference bytes: the shared ZLFContext loads the same label and prints to a file with the
    // same sample data. The trailing 2 matches the 2 passed to the wizard.
    ASSERT_EQ(context.PrintToFile(0, direct, data.c_str(), 0, 2), 0);
    QFile a(path), b(direct);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    const QByteArray bytes = a.readAll();
    EXPECT_FALSE(bytes.isEmpty());
    EXPECT_EQ(bytes, b.readAll());

    // The image choice and the close box come back next time.
    prompt.files = {dir.file("样张.png")};
    {
        CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
        dlg.show();
        Child<QRadioButton>(&dlg, "13267")->click();
        Child<QCheckBox>(&dlg, "13231")->setChecked(true);
        Press(dlg);
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    EXPECT_EQ(prompt.fileFilters.last(), "PNG (*.png)");
    QImageReader reader(dir.file("样张.png"));
    EXPECT_EQ(reader.format(), "png");
    EXPECT_FALSE(reader.read().isNull());
    // Constructed without show, because only its restored choices are read here. It is shown later
    // for the unwritable-file case.
    CPrintWizard again(1, "样张", paper, elements, &RenderPng);
    EXPECT_TRUE(Child<QRadioButton>(&again, "13267")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(&again, "13231")->isChecked());

    // A renderer that fails, and a file that cannot be written.
    CPrintWizard failing(1, "样张", paper, elements, [](QByteArray&) { return false; });
    failing.show();
    Press(failing);
    EXPECT_EQ(prompt.messages.last(), "生成图片失败！");
    // A path under folders that do not exist makes writing the PNG fail, which has its own
    // message.
    prompt.files = {dir.file("no/such/folder/x.png")};
    again.show();
    Press(again);
    EXPECT_EQ(prompt.messages.last(), "打印到图片失败！");
}

TEST_F(ProofPrint, Screenshot) {
    const CIniFile ini(GetAppIniPath());
    // A port name with no type, only so the screenshot has a port to show.
    ini.WriteString("DEFAULT", "PrintPort", "qvr-a4");
    CPrintWizard dlg(1, "样张", paper, elements, &RenderPng);
    dlg.show();
    screenshot::Save(&dlg, "proof_print");
}
