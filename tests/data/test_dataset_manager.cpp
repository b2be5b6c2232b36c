/*
 * Tests the data-set manager: DataSetManagerModel lists the DataSet folder beside a DataSource
 * folder and runs preview, add, edit and delete, while CDataSetDlg shows that list in a report
 * view and an icon view. The model opens no dialogs itself; it hands editor and preview requests
 * to a DataSetDialogRunner, which ScriptedRunner replaces to record them, and its questions go
 * through the prompt, which ScriptedPrompt logs and answers from a scripted list. Commands act on
 * model.selection, an index into Rows() where -1 means nothing is selected, so each test sets it
 * before calling a command. Rows are reread from disk by RefreshList and after an editor returns
 * true.
 */
#include "data/DataLinkFile.h"
#include "data/DataSetDlg.h"
#include "data/DataSetFile.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/FileTestSupport.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QMenu>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantrix;
using testsupport::WriteBytes;

namespace {

// Records what the manager asks of the editor and the preview.
struct ScriptedRunner : DataSetDialogRunner {
    // Each editor request is kept so tests can check its path, name, folders and taken names.
    std::vector<DataSetEditorRequest> editors;
    // Returned from RunEditor; true stands for the user's OK, which makes the model reread the
    // folder.
    bool editorResult = false;
    QStringList previews;
    bool RunEditor(const DataSetEditorRequest& request) override {
        editors.push_back(request);
        return editorResult;
    }
    void RunPreview(const QString& connectionString, const QString& sql) override {
        // Connection string and SQL joined with '|' so a single string comparison checks both.
        previews << connectionString + QLatin1Char('|') + sql;
    }
};

// A program folder with DataSource and DataSet beside it.
class DataSetManagerTest : public ::testing::Test {
protected:
    // DataSource and DataSet sit side by side in a temporary folder, with one data-link file that
    // the valid data sets point to.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        sources = dir.filePath(QStringLiteral("DataSource"));
        sets = dir.filePath(QStringLiteral("DataSet"));
        ASSERT_TRUE(QDir().mkpath(sources));
        ASSERT_TRUE(QDir().mkpath(sets));
        udl = sources + QStringLiteral("/Orders.db.udl");
        ASSERT_TRUE(WriteDataLinkFile(udl, QStringLiteral("Driver=SQLite3;Database=/x.db")));
    }
    void AddSet(const QString& fileName, const QByteArray& bytes) {
        ASSERT_TRUE(WriteBytes(sets + QLatin1Char('/') + fileName, bytes));
    }
    // Looks a row up by name, giving -1 when absent, so tests neither rely on list order nor miss
    // a removal.
    int Find(const DataSetManagerModel& model, const QString& name) {
        for (size_t i = 0; i < model.Rows().size(); ++i)
            if (model.Rows()[i].name == name)
                return int(i);
        return -1;
    }

    QTemporaryDir dir;
    QString sources, sets, udl;
    testsupport::ScriptedPrompt prompt;
    ScriptedRunner runner;
};

TEST_F(DataSetManagerTest, PreviewChecksTheFileBeforeOpening) {
    AddSet(QStringLiteral("broken.json"), "{ not json");
    AddSet(QStringLiteral("numbers.json"), "{\"DataSource\":1,\"SQL\":\"SELECT 1\"}");
    AddSet(QStringLiteral("windows.json"),
           "{\"DataSource\":\"C:\\\\QVR\\\\DataSource\\\\Orders.db.udl\",\"SQL\":\"SELECT 1\"}");
    AddSet(QStringLiteral("empty.json"), EncodeDataSetFile(udl, QString(), {}));
    AddSet(QStringLiteral("good.json"), EncodeDataSetFile(udl, QStringLiteral("SELECT *\r\nFROM t"),
                                                          {{QStringLiteral("id"), 3}}));
    // Unparsable files are listed too, so all five files become rows.
    DataSetManagerModel model(sources, sets);
    model.RefreshList();
    ASSERT_EQ(model.Rows().size(), 5u);

    // Each case must stop the preview with one message and no call to RunPreview: broken and
    // numbers share one message, while windows, whose path is not present here, and empty each get
    // their own.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"broken", "数据集配置格式不正确！"},
        {"numbers", "数据集配置格式不正确！"},
        {"windows", "当前数据集所绑定的数据源不存在！"},
        {"empty", "当前数据集的SQL不正确！"},
    };
    for (const auto& c : cases) {
        prompt.messages.clear();
        model.selection = Find(model, QString::fromUtf8(c.name));
        model.OnPreview(runner);
        EXPECT_EQ(prompt.messages, QStringList{QString::fromUtf8(c.message)}) << c.name;
    }
    EXPECT_TRUE(runner.previews.isEmpty());

    prompt.messages.clear();
    model.selection = Find(model, QStringLiteral("good"));
    model.OnPreview(runner);
    EXPECT_TRUE(prompt.messages.isEmpty());
    // The preview gets "File Name=" plus the data-link path, and the SQL with its CRLF kept.
    EXPECT_EQ(runner.previews, QStringList{QStringLiteral("File Name=") + udl +
                                           QStringLiteral("|SELECT *\r\nFROM t")});

    // No selection, and a file that went away since the list was read.
    model.selection = -1;
    model.OnPreview(runner);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选择一个数据集！"));
    ASSERT_TRUE(QFile::remove(sets + QStringLiteral("/good.json")));
    model.selection = Find(model, QStringLiteral("good"));
    // The file went away after the list was read, so the model asks whether to drop the row; No
    // keeps all five rows.
    prompt.answers = {UserPrompt::Answer::No};
    model.OnPreview(runner);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("选中的数据集不存在，是否从列表中移除此项？"));
    EXPECT_EQ(model.Rows().size(), 5u);
    model.OnPreview(runner); // Yes this time
    // The row is dropped without a preview, so the count stays at the single good one.
    EXPECT_EQ(model.Rows().size(), 4u);
    EXPECT_EQ(Find(model, QStringLiteral("good")), -1);
    EXPECT_EQ(runner.previews.size(), 1);
}

// Rows keep the real file path, so edit and delete act on X.JSON with its upper-case extension.
TEST_F(DataSetManagerTest, EditAndDeleteUseTheRealFile) {
    AddSet(QStringLiteral("X.JSON"), EncodeDataSetFile(udl, QStringLiteral("SELECT 1"), {}));
    AddSet(QStringLiteral("b.json"), EncodeDataSetFile(udl, QStringLiteral("SELECT 2"), {}));
    DataSetManagerModel model(sources, sets);
    model.RefreshList();
    ASSERT_EQ(model.Rows().size(), 2u);
    EXPECT_EQ(model.Rows()[0].name, QStringLiteral("X"));
    EXPECT_EQ(model.Rows()[0].dataSourceName, QStringLiteral("Orders.db"));

    // Edit without a selection does nothing, not even a message.
    model.OnEdit(runner);
    EXPECT_TRUE(runner.editors.empty());
    EXPECT_TRUE(prompt.messages.isEmpty());

    model.selection = 0;
    runner.editorResult = true;
    // editorResult is true, so the model rereads the folder after the editor, and c.json shows up
    // as the third row.
    AddSet(QStringLiteral("c.json"), "{}"); // seen only after the editor's OK refreshes the list
    model.OnEdit(runner);
    ASSERT_EQ(runner.editors.size(), 1u);
    const DataSetEditorRequest& request = runner.editors[0];
    EXPECT_EQ(request.path, sets + QStringLiteral("/X.JSON"));
    EXPECT_EQ(request.name, QStringLiteral("X"));
    EXPECT_EQ(request.dataSourceFolder, sources);
    EXPECT_EQ(request.dataSetFolder, sets);
    // taken holds every listed name, including the one being edited, as the list stood before the
    // editor ran.
    EXPECT_EQ(request.taken, QStringList({QStringLiteral("X"), QStringLiteral("b")}));
    EXPECT_EQ(model.Rows().size(), 3u);

    // Add: empty path and name; Cancel leaves the list as it was.
    runner.editorResult = false;
    // The editor returns false, so no reread happens and d.json stays unlisted.
    AddSet(QStringLiteral("d.json"), "{}");
    model.OnAdd(runner);
    ASSERT_EQ(runner.editors.size(), 2u);
    EXPECT_TRUE(runner.editors[1].path.isEmpty());
    EXPECT_TRUE(runner.editors[1].name.isEmpty());
    // The three taken names are X, b and c as now listed, without d.
    EXPECT_EQ(runner.editors[1].taken.size(), 3);
    EXPECT_EQ(model.Rows().size(), 3u);

    // Delete: a refusal keeps everything; Yes removes the file and the row.
    model.selection = Find(model, QStringLiteral("X"));
    prompt.answers = {UserPrompt::Answer::No};
    model.OnDelete();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("您确定要删除数据集【X】？"));
    EXPECT_TRUE(QFile::exists(sets + QStringLiteral("/X.JSON")));
    // This second delete gets no No answer, and it removes both the file and the row.
    model.OnDelete();
    EXPECT_FALSE(QFile::exists(sets + QStringLiteral("/X.JSON")));
    EXPECT_EQ(Find(model, QStringLiteral("X")), -1);

    // A file already gone is just removed from the list; no selection is a message.
    ASSERT_TRUE(QFile::remove(sets + QStringLiteral("/b.json")));
    // Find runs again because removing X shifted the row indices.
    model.selection = Find(model, QStringLiteral("b"));
    model.OnDelete();
    EXPECT_EQ(Find(model, QStringLiteral("b")), -1);
    // After a delete the selection no longer points at a row, so this call gives the no-selection
    // message.
    model.OnDelete();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("请选中一个数据集！"));

    // Edit of a file replaced by a folder asks to remove the row; the disk is left alone.
    ASSERT_TRUE(QFile::remove(sets + QStringLiteral("/c.json")));
    // A folder under the .json name counts as a missing data set: the row goes after the question,
    // the folder stays, and no editor runs.
    ASSERT_TRUE(QDir().mkpath(sets + QStringLiteral("/c.json")));
    model.selection = Find(model, QStringLiteral("c"));
    model.OnEdit(runner);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("选中的数据集不存在，是否从列表中移除此项？"));
    EXPECT_EQ(Find(model, QStringLiteral("c")), -1);
    EXPECT_TRUE(QFileInfo(sets + QStringLiteral("/c.json")).isDir());
    EXPECT_EQ(runner.editors.size(), 2u);
}

TEST_F(DataSetManagerTest, DialogListsTheFolderAndSwitchesViews) {
    AddSet(QStringLiteral("订单.json"),
           EncodeDataSetFile(udl, QStringLiteral("SELECT * FROM 订单"), {}));
    AddSet(QStringLiteral("broken.json"), "[1,2");
    // The dialog takes its folders from QVR_PROGRAM_DIR during construction, so the variable is
    // set only around the constructor.
    setenv("QVR_PROGRAM_DIR", dir.path().toLocal8Bit().constData(), 1);
    CDataSetDlg dialog(nullptr, &runner);
    unsetenv("QVR_PROGRAM_DIR");
    auto* report = dialog.findChild<QTreeView*>(QStringLiteral("15045"));
    auto* icons = dialog.findChild<QListView*>(QStringLiteral("15045.icons"));
    auto* button = dialog.findChild<QToolButton*>(QStringLiteral("15091"));
    ASSERT_TRUE(report && icons && button);
    auto* items = qobject_cast<QStandardItemModel*>(report->model());
    ASSERT_TRUE(items);
    // Three columns show name, source name and SQL; broken sorts first and has an empty source
    // name.
    ASSERT_EQ(items->rowCount(), 2);
    EXPECT_EQ(items->item(0, 0)->text(), QStringLiteral("broken"));
    EXPECT_TRUE(items->item(0, 1)->text().isEmpty());
    EXPECT_EQ(items->item(1, 0)->text(), QStringLiteral("订单"));
    EXPECT_EQ(items->item(1, 1)->text(), QStringLiteral("Orders.db"));
    EXPECT_EQ(items->item(1, 2)->text(), QStringLiteral("SELECT * FROM 订单"));
    EXPECT_EQ(items->horizontalHeaderItem(2)->text(), QStringLiteral("SQL"));

    // Both views share one QStackedWidget whose page tells which view is showing.
    auto* stack = qobject_cast<QStackedWidget*>(report->parentWidget());
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget(), report);
    EXPECT_EQ(button->text(), QStringLiteral("列表"));
    // ChooseView shows the chosen page and puts that view's label on the button.
    dialog.ChooseView(DataSetManagerModel::kIconView);
    EXPECT_EQ(stack->currentWidget(), icons);
    EXPECT_EQ(button->text(), QStringLiteral("图标"));
    dialog.ChooseView(DataSetManagerModel::kReportView);
    EXPECT_EQ(stack->currentWidget(), report);
    EXPECT_EQ(button->text(), QStringLiteral("列表"));
    // The button's face: icons, text left alone.
    button->click();
    EXPECT_EQ(stack->currentWidget(), icons);
    EXPECT_EQ(button->text(), QStringLiteral("列表"));

    // A click on a row selects it for the commands.
    dialog.ChooseView(DataSetManagerModel::kReportView);
    // The dialog must be shown and exposed so that visualRect gives real coordinates for the
    // click.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QRect cell = report->visualRect(items->index(1, 0));
    // A click on row 1 in the report view sets the model's selection through the view.
    QTest::mouseClick(report->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialog.Model().selection, 1);
    // Clicking the 15074 widget runs edit on the selected row, so the editor is asked for 订单.
    QTest::mouseClick(dialog.findChild<QWidget*>(QStringLiteral("15074")), Qt::LeftButton);
    ASSERT_EQ(runner.editors.size(), 1u);
    EXPECT_EQ(runner.editors[0].name, QStringLiteral("订单"));

    // An empty or missing folder is an empty list without a message.
    ASSERT_TRUE(QDir(sets).removeRecursively());
    // Refresh rereads the removed folder: the rows clear and no message appears.
    dialog.Refresh();
    EXPECT_EQ(items->rowCount(), 0);
    EXPECT_TRUE(prompt.messages.isEmpty());
}

} // namespace
