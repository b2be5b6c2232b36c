// Journey: a label opened in the designer is printed from its print command; three rows are
// typed into the manual-entry dialog and go twice each to a printer's device file as ZPL II.
#include "JourneySupport.h"

#include <gtest/gtest.h>

using namespace vantrix;
using namespace journey;

namespace {

TEST(Journey, ManualRowsToAPrinterDeviceAsZpl) {
    DevicePort device;
    ASSERT_FALSE(device.path().isEmpty()) << "no pseudo-terminal";
    Designer designer;
    SetPort(device.path(), "LPT");
    ASSERT_NE(designer.frame, nullptr);
    ASSERT_TRUE(OpenPrintJourneyLabel(designer));

    const std::vector<std::vector<QString>> rows{
        {QStringLiteral("苹果 A-1"), QStringLiteral("NO-0001")},
        {QStringLiteral("香蕉 B-2"), QStringLiteral("NO-0002")},
        {QStringLiteral("樱桃_C^3"), QStringLiteral("NO>0003")},
    };
    PrintRun run;
    PrintManualRows(designer, rows, 1, run); // two copies of every row

    EXPECT_EQ(run.port, device.path());
    EXPECT_EQ(run.fieldNames, QStringList({"名称", "编号"}));
    EXPECT_EQ(run.total, "总计：3 张标签");
    EXPECT_EQ(run.copiesTotal, "总计：6 张标签");
    EXPECT_EQ(run.status, "打印完成！总计：6 成功：6 失败：0");
    EXPECT_EQ(run.failed, QStringList());

    const std::vector<ZplLabel> labels = ReadZplLabels(device.WaitFor("^PQ", 6));
    ASSERT_EQ(labels.size(), 6u);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<QString>& row = rows[i / 2];
        EXPECT_TRUE(labels[i].whole) << "a ZPL II label from ^XA to ^XZ";
        EXPECT_EQ(labels[i].code128, QStringList{row[1]});
        EXPECT_EQ(labels[i].qrCodes, QStringList{row[0]});
    }
}

} // namespace

namespace {

// While a run goes on, the designer's print command opens no second print dialog (it would
// hold the run until it closed); the run goes on to its end.
TEST(Journey, NoSecondPrintDialogDuringARun) {
    // Each label answered 100 ms late: the run lasts past the moment the command is given,
    // however fast the machine.
    testsupport::PrinterPeer peer([](int) {
        testsupport::PrinterPeer::Answer answer;
        answer.delayMs = 100;
        return answer;
    });
    Designer designer;
    SetPort("NETWORK1", "NETWORK");
    SetProgramSetting("NETWORK1", "Address", "127.0.0.1");
    SetProgramSetting("NETWORK1", "Port", QString::number(peer.port()));
    ASSERT_TRUE(OpenPrintJourneyLabel(designer));

    int opened = 0, nested = 0;
    bool tried = false;
    QString status;
    testsupport::WhenModal("503", [&](QWidget* w) {
        ++opened;
        auto& dialog = *static_cast<CQVRPreviewStandard*>(w);
        for (int i = 0; i < 4; ++i)
            ClickIncrement(dialog, dialog.copies);
        QTimer::singleShot(60, &dialog, [&] {
            if (!dialog.Running())
                return;
            tried = true;
            // A second dialog, should one open, is counted and closed.
            QTimer closer;
            QObject::connect(&closer, &QTimer::timeout, [&] {
                for (QWidget* top : QApplication::topLevelWidgets())
                    if (top != &dialog && top->objectName() == "503" && top->isVisible()) {
                        ++nested;
                        static_cast<QDialog*>(top)->reject();
                    }
            });
            closer.start(50);
            designer.Command(32802);
        });
        printtest::ClickControl(dialog, CQVRPreviewStandard::kPrint);
        status = dialog.StatusText();
        printtest::ClickControl(dialog, CQVRPreviewStandard::kCancel);
    });
    designer.Command(32802);
    EXPECT_TRUE(tried) << "the command was given during the run";
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(status, "打印完成！总计：5 成功：5 失败：0");
    EXPECT_EQ(peer.jobs().size(), 5u);
}

} // namespace
