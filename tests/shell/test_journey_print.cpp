// Journey: a label opened in the designer is printed from its print command; three rows are
// typed into the manual-entry dialog and go twice each to a printer's device file as ZPL II.
#include "JourneySupport.h"

#include <gtest/gtest.h>

using namespace vantrix;
using namespace journey;

namespace {

TEST(Journey, ManualRowsToAPrinterDeviceAsZpl) {
    PtyDevice device;
    ASSERT_TRUE(device.ready()) << "no pseudo-terminal";
    Designer designer;
    const QString labelPath = designer.folder.path("Files/UserLabels/货架标签.zlf");
    shelltest::WriteBytes(labelPath, JourneyLabel());
    designer.Set("DEFAULT", "PrintPort", device.path());
    designer.Set("DEFAULT", "PrintPortType", "LPT");
    designer.Set("DEFAULT", "PrintInterval", "0");
    ASSERT_TRUE(designer.Start());
    ASSERT_TRUE(designer.OpenLabel(labelPath));

    const std::vector<std::vector<QString>> rows{
        {QStringLiteral("苹果 A-1"), QStringLiteral("NO-0001")},
        {QStringLiteral("香蕉 B-2"), QStringLiteral("NO-0002")},
        {QStringLiteral("樱桃_C^3"), QStringLiteral("NO>0003")},
    };
    QStringList fieldNames;
    QString loaded, copies, printed, port;
    QStringList failed;
    designer.modals.Expect("503", [&](QWidget* w) {
        auto& dialog = *static_cast<CQVRPreviewStandard*>(w);
        port = dialog.PortText();
        // "设置数据源" opens the manual-entry dialog.
        designer.modals.Expect("13448", [&](QWidget* data) {
            auto* edits = Find<QTableWidget>(data, "14026");
            for (int r = 0; r < edits->rowCount(); ++r)
                fieldNames << edits->item(r, 0)->text();
            TypeManualRows(data, rows);
        });
        ClickDrawn(dialog, CQVRPreviewStandard::kSetDataSource);
        loaded = dialog.TotalText();
        ClickIncrement(dialog, dialog.copies); // two copies of every row
        copies = dialog.TotalText();
        ClickDrawn(dialog, CQVRPreviewStandard::kPrint);
        printed = dialog.StatusText();
        failed = FailedItems(dialog);
        ClickDrawn(dialog, CQVRPreviewStandard::kCancel);
    });
    designer.Command(32802);
    EXPECT_TRUE(designer.modals.Pending().isEmpty());
    EXPECT_EQ(designer.prompt.messages, QStringList()) << "no message box on the way";

    EXPECT_EQ(port, device.path());
    EXPECT_EQ(fieldNames, QStringList({"名称", "编号"}));
    EXPECT_EQ(loaded, "总计：3 张标签");
    EXPECT_EQ(copies, "总计：6 张标签");
    EXPECT_EQ(printed, "打印完成！总计：6 成功：6 失败：0");
    EXPECT_EQ(failed, QStringList());

    const std::vector<ZplLabel> labels = ReadZplLabels(device.WaitForLabels(6));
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
