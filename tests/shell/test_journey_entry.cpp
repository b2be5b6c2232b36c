// Rows chosen outside the designer print through it: the quick-entry form of the built
// libQVRDataPrint.so run from the designer's main window as the program starts it, and the rows
// selected in a LibreOffice Calc sheet sent by the add-in to the designer's preview mode. Both
// print to a device port the test reads.
#include "EntryJourneySupport.h"
#include "FrameTestSupport.h"
#include "tests/addin/LibreOfficeSupport.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WhenModal.h"
#include "tests/jobs/PrintDialogTestSupport.h"
#include "tests/quickentry/FormDriver.h"

#include "shell/DesignerApp.h"
#include "shell/QuickEntryLibrary.h"

#include <QAction>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace vantrix;
using namespace journey;
using printtest::ClickControl;
using testsupport::WhenModal;

namespace {

void Press(QWidget* form, const char* name) {
    auto* button = form->findChild<QPushButton*>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The sheet column (1 = A) whose heading is `heading`; 0 when there is none.
int ColumnOf(QTableView* sheet, const QString& heading) {
    for (int column = 1; column <= 8; ++column)
        if (qetest::Cell(sheet, 1, column) == heading)
            return column;
    return 0;
}

TEST(EntryJourney, QuickEntryRowsPrintThroughTheDesigner) {
    ChildFolders folders;
    InFolders inFolders(folders);
    frametest::TempSettings settings;
    shelltest::RecordingPrompt prompt;
    shelltest::FakeClock clock;
    shelltest::ProgramPrintDialog printDialog;
    DevicePort port;
    ASSERT_FALSE(port.path().isEmpty()) << "no pseudo-terminal";
    port.SelectIn(GetAppIniPath());
    const QString label = folders.program() + "/Files/UserLabels/价签.zlf";
    shelltest::WriteBytes(label, JourneyLabel());
    // The library lies in the program folder, as installed.
    ASSERT_TRUE(QFile::copy(QVR_BUILT_PROGRAM_DIR "/libQVRDataPrint.so",
                            folders.program() + "/libQVRDataPrint.so"));

    // The program's start: the welcome picture (closed at once here), the main window with
    // the label open, and the quick-entry library bound.
    WhenModal(QStringLiteral("500"), [](QWidget* welcome) { welcome->close(); });
    CQVRStandardApp app;
    ASSERT_TRUE(app.InitInstance({"open", label}));
    auto* frame = dynamic_cast<CMainFrameStandard*>(app.MainWindow());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->ActiveView(), nullptr);
    EXPECT_TRUE(QuickEntry().IsLoaded());

    QStringList headings;
    QString endText;
    WhenModal(QStringLiteral("FrmLabelTool"), [&](QWidget* form) {
        auto* sheet = form->findChild<QTableView*>(QStringLiteral("cxSpreadBook"));
        ASSERT_NE(sheet, nullptr);
        for (int column = 1; !qetest::Cell(sheet, 1, column).isEmpty(); ++column)
            headings << qetest::Cell(sheet, 1, column);
        const int number = ColumnOf(sheet, "编号");
        const int name = ColumnOf(sheet, "名称");
        const int copies = ColumnOf(sheet, "$打印份数$");
        ASSERT_TRUE(number && name && copies) << headings.join(',').toStdString();
        const std::vector<std::array<const char*, 3>> rows = {{"Q-201", "苹果", "1"},
                                                              {"Q-202", "香梨", "1"},
                                                              {"Q-203", "红枣", "3"},
                                                              {"Q-204", "核桃", "1"}};
        for (size_t r = 0; r < rows.size(); ++r) {
            auto* model = sheet->model();
            const int row = static_cast<int>(r) + 1;
            model->setData(model->index(row, number - 1), rows[r][0]);
            model->setData(model->index(row, name - 1), rows[r][1]);
            model->setData(model->index(row, copies - 1), rows[r][2]);
        }
        // Rows 3 and 4 of the sheet, the second with Ctrl.
        qetest::Click(sheet, 3, name);
        qetest::Click(sheet, 4, number, Qt::ControlModifier);
        WhenModal(QStringLiteral("打印预览"), [&](QWidget* window) {
            auto* dialog = static_cast<CQVRPreviewStandard*>(window);
            EXPECT_EQ(dialog->TotalText(), "总计：2 张标签");
            ClickControl(*dialog, CQVRPreviewStandard::kPrint);
            endText = dialog->StatusText();
            EXPECT_FALSE(dialog->isVisible()) << "closes after the run";
        });
        Press(form, "Button2"); // 选择打印
        Press(form, "btnClose");
    });
    frame->Action(32952)->trigger(); // 快速录入
    app.ExitInstance();

    // The form offered the label's fields, and the two chosen rows were printed.
    EXPECT_TRUE(headings.contains("编号") && headings.contains("名称"));
    EXPECT_EQ(endText, "打印完成！总计：2 成功：2 失败：0");
    const LabelFields fields = ReadLabelFields(port.WaitFor("^XZ", 4));
    EXPECT_EQ(fields.code128, (QStringList{"Q-202", "Q-203"}));
    EXPECT_EQ(fields.qr, (QStringList{"香梨", "红枣"}));
    EXPECT_EQ(fields.copies, (QList<int>{1, 3}));
    EXPECT_EQ(prompt.messages, QStringList{});
}

// The designer in the add-in's program folder: runs the built one with the modal driver and
// records its exit status as calls/<n>.status, then calls/<n>.done.
void WriteDesignerWrapper(const ChildFolders& folders) {
    QByteArray script = "#!/bin/sh\n"
                        "calls=\"$(dirname \"$0\")/calls\"\n"
                        "mkdir -p \"$calls\"\n"
                        "n=$(ls \"$calls\" | grep -c '\\.done$')\n";
    for (const auto& [name, value] : folders.DriverVariables(PrintButtonCentre()))
        script += "export " + name.toUtf8() + "='" + value.toUtf8() + "'\n";
    script += "'" + BuiltDesigner().toUtf8() +
              "' \"$@\"\n"
              "echo $? > \"$calls/$n.status\"\n"
              "touch \"$calls/$n.done\"\n";
    const QString path = folders.program() + "/QVRStandard";
    shelltest::WriteBytes(path, script);
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(EntryJourney, SelectedCalcRowsPrintThroughTheAddin) {
    const QString oxt = QVR_BUILT_PROGRAM_DIR "/QVRStandardAddin.oxt";
    ASSERT_TRUE(QFileInfo::exists(oxt)) << oxt.toStdString();
    ASSERT_TRUE(testsupport::haveProgram("soffice"));
    ASSERT_TRUE(testsupport::haveProgram("unopkg"));

    ChildFolders folders;
    DevicePort port;
    ASSERT_FALSE(port.path().isEmpty()) << "no pseudo-terminal";
    port.SelectIn(folders.program() + "/QVRStandard.ini");
    const QString label = folders.program() + "/Files/UserLabels/价签.zlf";
    shelltest::WriteBytes(label, JourneyLabel());
    CIniFile(folders.program() + "/QVRStandardAddin.ini")
        .WriteString("QVRStandardAddin", "LabelPath", label);
    WriteDesignerWrapper(folders);

    addintest::LibreOfficeProfile profile;
    const auto added = testsupport::runProcess("unopkg", profile.UnopkgArgs("add", {oxt}));
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString() << added.out.toStdString();

    const QString pipe = QStringLiteral("qvrjourney%1").arg(QCoreApplication::applicationPid());
    // The package was added by hand, so its glue finds the helper on the PATH.
    QProcessEnvironment env = folders.Environment();
    env.insert("PATH", QStringLiteral(QVR_BUILT_PROGRAM_DIR ":") + env.value("PATH"));
    QProcess soffice;
    soffice.setProcessEnvironment(env);
    soffice.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    soffice.start("soffice", QStringList{"--headless", "--invisible", "--norestore", "--nologo",
                                         "--nodefault", "--accept=pipe,name=" + pipe + ";urp;"} +
                                 profile.EnvArgs());
    ASSERT_TRUE(soffice.waitForStarted(20000));

    // Headings, four rows, and a selection of A3 and B5:B5 (rows 3 and 5: C-302, C-304).
    const QJsonObject sheet{
        {"cells", QJsonArray{QJsonArray{"编号", "名称"}, QJsonArray{"C-301", "苹果"},
                             QJsonArray{"C-302", "香梨"}, QJsonArray{"C-303", "红枣"},
                             QJsonArray{"C-304", "核桃"}}},
        {"select", QJsonArray{QJsonArray{2, 0, 2, 0}, QJsonArray{4, 1, 4, 1}}}};
    QProcess client;
    client.setProcessEnvironment(folders.Environment());
    client.start(addintest::UnoPython(),
                 {QString(QVR_TEST_DATA_DIR "/calc_print_select.py"), pipe,
                  folders.program() + "/calls",
                  QString::fromUtf8(QJsonDocument(sheet).toJson(QJsonDocument::Compact))});
    const bool clientDone = client.waitForFinished(120000);
    if (!clientDone)
        client.kill();
    // The client ends soffice; make sure it is gone either way.
    if (!soffice.waitForFinished(30000)) {
        addintest::KillProcessTree(soffice.processId());
        soffice.waitForFinished(10000);
    }
    ASSERT_TRUE(clientDone);
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();

    // One designer run in preview mode: it printed the two rows and ended well.
    EXPECT_EQ(shelltest::ReadBytes(folders.program() + "/calls/0.status").trimmed(), "0");
    EXPECT_FALSE(QFileInfo::exists(folders.program() + "/calls/1.done"));
    EXPECT_EQ(folders.DriverEvents(), QStringList{"dialog 打印预览"});
    const LabelFields fields = ReadLabelFields(port.WaitFor("^XZ", 4));
    EXPECT_EQ(fields.code128, (QStringList{"C-302", "C-304"}));
    EXPECT_EQ(fields.qr, (QStringList{"香梨", "核桃"}));
    // The print-data file the add-in made is gone from the temporary folder.
    QStringList left;
    for (QDirIterator it(folders.temp(), {"ZLF*"}, QDir::Files); it.hasNext();)
        left << it.next();
    EXPECT_EQ(left, QStringList{});
}

} // namespace
