// The quick-print dialog: options read at start, the label and data loaders, the data
// buttons and the row forms, driven through the drawn controls.
#include "PrintDialogTestSupport.h"

#include "canvas/ui/UIControls.h"
#include "canvas/ui/UIHostWidget.h"
#include "jobs/UIBasePrint.h"

#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace vantrix;
using namespace printtest;

namespace {

class QuickPrint : public ::testing::Test {
protected:
    // Builds the job from the given data and a generated label, then runs OnInitDialog by hand
    // before show. The dialog only loads the label, data and options in that call, and the tests
    // read the results straight after Open.
    std::unique_ptr<CQVRPreviewStandard> Open(const std::string& data, int kind = 1,
                                              const LabelLayout& layout = {}) {
        job.kind = kind;
        job.labelBytes = MakeLabel(layout);
        job.printData = data;
        auto dlg = std::make_unique<CQVRPreviewStandard>(&job, nullptr, &dialogs);
        dlg->OnInitDialog();
        dlg->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        return dlg;
    }

    ProgramFolder folder;
    PrintJobRecord job;
    ScriptedDialogs dialogs;
};

TEST_F(QuickPrint, OptionsFromTheSettingsFile) {
    struct Case {
        const char* printDefault;
        const char* autoClose;
        const char* interval;
        const char* unique;
        bool printDefaultOn, autoCloseOn;
        int intervalValue;
        bool uniqueOn;
    };
    // Reading the cases: "2", "1" and "-1" turn AutoClose and UniqueKey on, but PrintDefaultValue
    // only for "1". PrintInterval keeps 0 and 10 but turns 30 and -1 into 1.
    const Case cases[] = {
        {"2", "2", "30", "2", false, true, 1, true},
        {"1", "0", "0", "0", true, false, 0, false},
        {"", "", "10", "", false, false, 10, false},
        {"1", "-1", "-1", "1", true, true, 1, true},
    };
    for (const Case& c : cases) {
        folder.Set("DEFAULT", "PrintDefaultValue", c.printDefault);
        folder.Set("DEFAULT", "AutoClose", c.autoClose);
        folder.Set("DEFAULT", "PrintInterval", c.interval);
        folder.Set("DEFAULT", "UniqueKey", c.unique);
        folder.Set("DEFAULT", "PrintPort", "COM3");
        // Each pass opens a new dialog, so each row of options is read fresh from the settings
        // just written.
        auto dlg = Open(R"([{"name":"a"}])");
        SCOPED_TRACE(c.interval);
        EXPECT_EQ(dlg->printDefaultBox->IsChecked(), c.printDefaultOn);
        EXPECT_EQ(dlg->list->printDefaultValues, c.printDefaultOn);
        EXPECT_EQ(dlg->autoCloseBox->IsChecked(), c.autoCloseOn);
        EXPECT_EQ(dlg->interval->value, c.intervalValue);
        EXPECT_EQ(dlg->uniqueKeyBox->IsChecked(), c.uniqueOn);
        EXPECT_EQ(dlg->PortText(), "COM3");
    }
}

TEST_F(QuickPrint, KindAndLabelDecideTheButtons) {
    {
        // Kind 0 hides the data-source and filter buttons and shows batch edit and the unique-key
        // box.
        auto dlg = Open(R"([{"name":"a"}])", 0);
        EXPECT_FALSE(dlg->dataSourceButton->visible);
        EXPECT_TRUE(dlg->batchEditButton->visible);
        EXPECT_TRUE(dlg->uniqueKeyBox->visible);
        EXPECT_TRUE(dlg->uniqueKeyLabel->visible);
        EXPECT_FALSE(dlg->filterButton->visible);
        EXPECT_TRUE(dlg->Root()->enabled);
    }
    {
        LabelLayout layout;
        layout.keyText = false;
        layout.editable = false;
        // A label without key text and not editable: batch edit and the unique-key box hide, and
        // with kind 1 the data-source button shows.
        auto dlg = Open(R"([{"name":"a"}])", 1, layout);
        EXPECT_TRUE(dlg->dataSourceButton->visible);
        EXPECT_FALSE(dlg->batchEditButton->visible);
        EXPECT_FALSE(dlg->uniqueKeyBox->visible);
    }
    {
        job.kind = 1;
        // Bytes that do not parse as a label: the root control and the print button are disabled.
        job.labelBytes = QByteArray("not a label");
        CQVRPreviewStandard dlg(&job, nullptr, &dialogs);
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.StatusText(), "载入标签文件失败！");
        EXPECT_FALSE(dlg.Root()->enabled);
        EXPECT_FALSE(dlg.printButton->enabled);
        // Esc still closes it.
        dlg.show();
        // The key goes to the drawn host, which still passes Esc on, so the dialog rejects and
        // hides.
        QTest::keyClick(dlg.Host(), Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_FALSE(dlg.isVisible());
    }
}

TEST_F(QuickPrint, PrintDataLoader) {
    struct Case {
        std::string data;
        const char* status;
        const char* total;
        bool printEnabled;
        int64_t items;
    };
    // A single object and broken JSON both count as a format error with an unknown total. "[]" and
    // "null" both count as empty with a total of 0. Only a non-empty array enables printing.
    const Case cases[] = {
        {R"([{"name":"a"},{"name":"b"}])", "打印数据加载成功！", "总计：2 张标签", true, 2},
        {R"({"name":"a"})", "打印数据格式不正确！", "总计：未知", false, 0},
        {"[{", "打印数据格式不正确！", "总计：未知", false, 0},
        {"[]", "打印数据不能为空！", "总计：0 张标签", false, 0},
        {"null", "打印数据不能为空！", "总计：0 张标签", false, 0},
    };
    for (const Case& c : cases) {
        auto dlg = Open(c.data);
        SCOPED_TRACE(c.data);
        EXPECT_EQ(dlg->StatusText(), QString::fromUtf8(c.status));
        EXPECT_EQ(dlg->TotalText(), QString::fromUtf8(c.total));
        EXPECT_EQ(dlg->printButton->enabled, c.printEnabled);
        EXPECT_EQ(dlg->list->ItemCount(), c.items);
    }
    // A refused load keeps the pages already there.
    auto dlg = Open(R"([{"name":"a"},{"name":"b"}])");
    // -1 marks the refused load, and the two pages from the first load stay.
    EXPECT_EQ(dlg->LoadPrintData("7"), -1);
    EXPECT_EQ(dlg->list->pages.size(), 2u);
    // No job data: nothing loaded, nothing said beyond the label.
    auto empty = Open("");
    EXPECT_EQ(empty->StatusText(), "载入标签文件成功！");
    EXPECT_EQ(empty->TotalText(), "总计：未知");
}

TEST_F(QuickPrint, CopiesMultiplyTheItems) {
    auto dlg = Open(R"([{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"}])");
    // 4 rows × 3 copies = 12 items. RaiseValueChanged is needed because setting value alone does
    // not recount.
    dlg->copies->value = 3;
    dlg->copies->RaiseValueChanged();
    EXPECT_EQ(dlg->TotalText(), "总计：12 张标签");
    EXPECT_EQ(dlg->list->ItemCount(), 12);
    // Typing through the drawn up-down: its increment box.
    ClickControl(*dlg, CQVRPreviewStandard::kPrint); // nothing printed: no port set
    // The folder has no PrintPort, so the print click stops at the missing-port message.
    EXPECT_EQ(dlg->StatusText(), "请设置打印端口！");
}

TEST_F(QuickPrint, SchemeDialogAtStart) {
    // An empty ini named after kLabelId under Solution is enough to make the dialog open the
    // solution dialog during initialisation.
    QDir(folder.path()).mkpath("Solution");
    QFile ini(folder.path() + "/Solution/" + kLabelId + ".ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.close();
    // Cancelled: the job's own data.
    auto cancelled = Open(R"([{"name":"job"}])");
    EXPECT_EQ(dialogs.calls, QStringList{"solution"});
    EXPECT_EQ(dialogs.solutionPath, ini.fileName());
    EXPECT_TRUE(cancelled->filterButton->visible);
    std::string text;
    ASSERT_EQ(cancelled->list->pages.size(), 1u);
    GetMemberText(cancelled->list->pages[0].data, 0, "name", text);
    EXPECT_EQ(text, "job");
    // OK: its rows.
    dialogs.solutionRows = R"([{"name":"s1"},{"name":"s2"},{"name":"s3"}])";
    // The same fixture is reused, so calls now holds two "solution" entries. Only the page count
    // is checked.
    auto chosen = Open(R"([{"name":"job"}])");
    EXPECT_EQ(chosen->list->pages.size(), 3u);
    // The filter button runs it again.
    dialogs.solutionRows = R"([{"name":"again"}])";
    ClickControl(*chosen, CQVRPreviewStandard::kFilterDataSet);
    EXPECT_EQ(chosen->list->pages.size(), 1u);
}

TEST_F(QuickPrint, DataSourceButtonLoadsTheManualRows) {
    LabelLayout layout;
    layout.code128 = true;
    auto dlg = Open(R"([{"name":"a"}])", 1, layout);
    dialogs.dataSourceRows = R"([{"name":"m1"},{"name":"m2"}])";
    ClickControl(*dlg, CQVRPreviewStandard::kSetDataSource);
    // The code128 layout adds a code field, and the data-source dialog is offered both field names
    // in label order.
    EXPECT_EQ(dialogs.fieldNames, QStringList({"name", "code"}));
    EXPECT_EQ(dlg->TotalText(), "总计：2 张标签");
}

TEST_F(QuickPrint, RowFormAndBatchListEditThePages) {
    auto dlg = Open(R"([{"name":"a"},{"name":"b"}])");
    dlg->copies->value = 2;
    dlg->copies->RaiseValueChanged();
    // A double click on the fourth thumbnail (page 1, copy 1).
    dialogs.rowForm = [](FieldTexts& values) {
        // The form gets the fields of page 1 ("b"), not of a copy. Editing them changes that
        // page's data.
        EXPECT_EQ(values, FieldTexts({{"name", "b"}}));
        values[0].second = "B!";
        return true;
    };
    UIBasePrint* list = dlg->list;
    // Scrolls by three item heights. With offset = -3h, y = top + 3h - 3h + 20 = top + 20, which
    // is 20 px into the fourth item, now at the top.
    list->offset = -3 * int64_t{list->itemHeight};
    list->Layout();
    const Rect r = list->HostRect();
    const int y = r.top + static_cast<int>(3 * int64_t{list->itemHeight} + list->offset) + 20;
    QTest::mouseDClick(dlg->Host(), Qt::LeftButton, {}, QPoint(r.left + 50, y));
    ASSERT_TRUE(dialogs.calls.contains("rowform"));
    std::string text;
    GetMemberText(dlg->list->pages[1].data, 0, "name", text);
    EXPECT_EQ(text, "B!");

    dialogs.rowList = [](std::vector<FieldTexts>& rows) {
        // The batch list gets one row per page (2), not one per item (4).
        EXPECT_EQ(rows.size(), 2u);
        rows[0][0].second = "A!";
        return true;
    };
    ClickControl(*dlg, CQVRPreviewStandard::kBatchEdit);
    GetMemberText(dlg->list->pages[0].data, 0, "name", text);
    EXPECT_EQ(text, "A!");
    // Cancel ends the dialog.
    ClickControl(*dlg, CQVRPreviewStandard::kCancel);
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
}

TEST_F(QuickPrint, PrintDefaultBoxSetsTheList) {
    auto dlg = Open(R"([{"name":"a"}])");
    EXPECT_FALSE(dlg->list->printDefaultValues);
    const Rect r = dlg->printDefaultBox->HostRect();
    // A click 5 px inside the drawn box toggles it, and the list follows the box.
    QTest::mouseClick(dlg->Host(), Qt::LeftButton, {}, QPoint(r.left + 5, r.top + 5));
    EXPECT_TRUE(dlg->printDefaultBox->IsChecked());
    EXPECT_TRUE(dlg->list->printDefaultValues);
}

} // namespace
