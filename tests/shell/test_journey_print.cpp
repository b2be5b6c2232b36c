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
