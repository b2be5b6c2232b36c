// Manual entry and spreadsheet import: rows to JSON, import from files written by xlwt and
// openpyxl, hostile files, the template, and the dialog driven like a user.

#include "data/CDataDlg.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/data/Screenshot.h"
#include "tests/data/SheetFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <json/reader.h>

using namespace vantrix;
using namespace sheetfixtures;

namespace {

Json::Value Parse(const std::string& text) {
    Json::Value v;
    Json::Reader reader;
    EXPECT_TRUE(reader.parse(text, v)) << text;
    return v;
}

Json::Value ParseCompact(const char* text) {
    return Parse(text);
}

QStringList Numbers(const DataPageModel& list) {
    QStringList out;
    for (const auto& row : list.Rows())
        out << row.number;
    return out;
}

TEST(DataPageRows, ToJson) {
    testsupport::ScriptedPrompt prompt;
    {
        SCOPED_TRACE("no fields, three adds");
        DataFormPageModel page;
        page.SetFieldNames({});
        for (int i = 0; i < 3; ++i)
            page.Add();
        EXPECT_EQ(Parse(page.list.GetRowsJson()), ParseCompact(R"([{"#":1},{"#":2},{"#":3}])"));
    }
    {
        SCOPED_TRACE("a repeated field name is one column and one member");
        DataFormPageModel page;
        page.SetFieldNames({"A", QStringLiteral("数量"), "A"});
        EXPECT_EQ(page.list.Names(), (QStringList{"A", QStringLiteral("数量")}));
        ASSERT_EQ(page.editValues.size(), 2);
        page.editValues = {"x", QStringLiteral("三")};
        page.Add();
        EXPECT_EQ(page.editValues, (QStringList{"", ""})) << "添加 empties the edit values";
        page.Add();
        EXPECT_EQ(Parse(page.list.GetRowsJson()),
                  ParseCompact(R"([{"A":"x","数量":"三"},{"A":"","数量":""}])"));
    }
    {
        SCOPED_TRACE("重置 empties the edits and adds no row");
        DataFormPageModel page;
        page.SetFieldNames({"A"});
        page.editValues = {"typed"};
        page.Reset();
        EXPECT_EQ(page.editValues, QStringList{""});
        EXPECT_TRUE(page.list.Rows().empty());
        EXPECT_EQ(QString::fromStdString(page.list.GetRowsJson()).trimmed(), "[]");
    }
    {
        SCOPED_TRACE("delete row 2 of 3, then add");
        DataFormPageModel page;
        page.SetFieldNames({"A"});
        for (int i = 0; i < 3; ++i)
            page.Add();
        prompt.answers = {UserPrompt::Answer::No, UserPrompt::Answer::Yes};
        EXPECT_FALSE(page.list.AskDeleteRow(1));
        EXPECT_TRUE(page.list.AskDeleteRow(1));
        EXPECT_EQ(prompt.messages.mid(prompt.messages.size() - 2),
                  (QStringList{QStringLiteral("您确定删除行[2]吗"),
                               QStringLiteral("您确定删除行[2]吗")}));
        page.Add();
        EXPECT_EQ(Numbers(page.list), (QStringList{"1", "3", "3"}));
        // Without fields the members count positions, whatever "#" shows.
        DataFormPageModel bare;
        bare.SetFieldNames({});
        for (int i = 0; i < 3; ++i)
            bare.Add();
        EXPECT_TRUE(bare.list.AskDeleteRow(0));
        bare.Add();
        EXPECT_EQ(Parse(bare.list.GetRowsJson()), ParseCompact(R"([{"#":1},{"#":2},{"#":3}])"));
    }
}

TEST(DataDlg, OkTakesTheShowingPage) {
    testsupport::ScriptedPrompt prompt;
    CDataDlg dlg({"A"});
    dlg.formModel.editValues = {"1"};
    dlg.formModel.Add();
    auto* tabs = dlg.findChild<QTabWidget*>("14019");
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("手动录入"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("文件导入"));
    tabs->setCurrentIndex(1);
    dlg.accept();
    EXPECT_EQ(QString::fromStdString(dlg.resultText).trimmed(), "[]");
    tabs->setCurrentIndex(0);
    dlg.accept();
    EXPECT_EQ(Parse(dlg.resultText), ParseCompact(R"([{"A":"1"}])"));
}

class SheetImport : public ::testing::Test {
protected:
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    DataFilePageModel page;

    QString Fixture(const char* name, const char* script) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        const auto r = RunPython(script, {path});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        return path;
    }
    QStringList SheetNames() const {
        QStringList out;
        for (const auto& s : page.sheets)
            out << s.name;
        return out;
    }
    QStringList Column(int column) const {
        QStringList out;
        for (const auto& row : page.list.Rows())
            out << row.cells.value(column - 1);
        return out;
    }
};

TEST_F(SheetImport, FixturesOfBothWriters) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.file);
        page = DataFilePageModel();
        page.SetFieldNames({QStringLiteral("数量"), "B", "A", "Missing"});
        prompt.files = {Fixture(c.file, c.script)};
        page.Import();
        EXPECT_EQ(prompt.fileFilters.last(), "Excel (*.xls *.xlsx)");
        EXPECT_EQ(SheetNames(), (QStringList{QStringLiteral("数据"), "Second"}));
        page.ClickSheet(0);
        EXPECT_EQ(Numbers(page.list), (QStringList{"1", "2"}));
        const QString date = VariantText(Variant::DateTime(QDate(2024, 3, 5), QTime(0, 0)));
        const QString stamp = VariantText(Variant::DateTime(QDate(2024, 3, 5), QTime(13, 45, 30)));
        Json::Value expected(Json::arrayValue);
        Json::Value r1, r2;
        r1["A"] = "2";
        r1["B"] = "1.25";
        r1["数量"] = "文本";
        r1["Missing"] = "";
        r2["A"] = date.toStdString();
        r2["B"] = c.boolText;
        r2["数量"] = stamp.toStdString();
        r2["Missing"] = "";
        expected.append(r1);
        expected.append(r2);
        EXPECT_EQ(Parse(page.list.GetRowsJson()), expected);
        EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
    }
}

TEST_F(SheetImport, SheetsThatMatchNothingLeaveTheList) {
    const QString path = Fixture("a.xlsx", kXlsxFixture);
    for (const QStringList& fields : {QStringList{"Other"}, QStringList{"x"}}) {
        SCOPED_TRACE(fields.join(',').toStdString());
        page = DataFilePageModel();
        page.SetFieldNames(fields);
        page.list.AppendRow({"before"});
        prompt.files = {path};
        page.Import();
        page.ClickSheet(0); // headings A, B, 数量
        page.ClickSheet(1); // heading x and no rows
        ASSERT_EQ(page.list.Rows().size(), 1u);
        EXPECT_EQ(page.list.Rows()[0].cells, QStringList{"before"});
    }
}

TEST_F(SheetImport, EachSheetKeepsItsOwnFile) {
    page.SetFieldNames({"A", "x"});
    prompt.files = {Fixture("a.xls", kXlsFixture), Fixture("b.xlsx", kXlsxFixture)};
    page.Import();
    page.Import();
    EXPECT_EQ(SheetNames(),
              (QStringList{QStringLiteral("数据"), "Second", QStringLiteral("数据"), "Second"}));
    page.ClickSheet(0); // the .xls sheet, whose boolean reads as 1
    page.ClickSheet(1); // nothing below "x": unchanged
    EXPECT_EQ(Column(1), (QStringList{"2", VariantText(Variant::DateTime(QDate(2024, 3, 5), {}))}));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
    prompt.files.clear();
    page.Import(); // cancelled
    EXPECT_EQ(page.sheets.size(), 4u);
}

// A stray cell far down makes no million rows: rows holding no value in a matched column are
// no records, wherever they lie.
TEST_F(SheetImport, FarStrayCellsMakeNoEmptyRecords) {
    const char* script = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = 'stray'
ws.append(['品名', '数量'])
ws.append(['苹果', 3])
ws.append(['梨', None])
ws.append([])
ws.append([None, 5])
ws['Z1048576'] = 'far away'
far = wb.create_sheet('far')
far['A1'] = '品名'
far['A1048576'] = '最后'
wb.save(sys.argv[1])
)";
    page.SetFieldNames({QStringLiteral("品名"), QStringLiteral("数量")});
    prompt.files = {Fixture("far.xlsx", script)};
    page.Import();
    page.ClickSheet(0);
    EXPECT_EQ(Column(1), (QStringList{"苹果", "梨", ""}));
    EXPECT_EQ(Column(2), (QStringList{"3", "", "5"}));
    page.ClickSheet(1);
    EXPECT_EQ(Column(1), (QStringList{"最后"}));
    EXPECT_EQ(Numbers(page.list), (QStringList{"1"}));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

// A formula whose result is an empty text is no value: below the three names the 2,996
// blank formulas of either format make no records.
TEST_F(SheetImport, BlankFormulasMakeNoRecords) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    for (const char* kind : {"xls", "xlsx"}) {
        SCOPED_TRACE(kind);
        const auto made =
            RunPythonWithOffice(kBlankFormulaWorkbook, {dir.path(), QString::fromUtf8(kind)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QString file = QStringLiteral("lo/blank.") + QString::fromUtf8(kind);
        page = DataFilePageModel();
        page.SetFieldNames({QStringLiteral("品名"), QStringLiteral("编码")});
        prompt.files = {dir.filePath(file)};
        page.Import();
        page.ClickSheet(0);
        EXPECT_EQ(Column(1), (QStringList{"苹果", "梨", "桃"}));
        EXPECT_EQ(Column(2), (QStringList{"苹果-1", "梨-1", "桃-1"}));
    }
    // The workbook this was found with: "x" over a blank formula, nothing else.
    page = DataFilePageModel();
    page.SetFieldNames({"x"});
    page.list.AppendRow({"before"});
    prompt.files = {
        QStringLiteral(QVR_TEST_DATA_DIR "/xls-corpus/diff-xls-empty-string-formula.xls")};
    page.Import();
    page.ClickSheet(0);
    EXPECT_EQ(Column(1), QStringList{"before"});
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join('\n').toStdString();
}

TEST_F(SheetImport, HostileFilesGiveAMessageAndKeepTheList) {
    const QString xls = Fixture("good.xls", kXlsFixture);
    QFile good(xls);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QString truncated = dir.filePath("truncated.xls");
    const QString corrupt = dir.filePath("corrupt.xlsx");
    for (const auto& [path, data] :
         {std::pair{truncated, bytes.left(bytes.size() / 2)},
          std::pair{corrupt, QByteArray("PK\x03\x04", 4) + QByteArray(200, 'z')}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    page.SetFieldNames({"A"});
    page.list.AppendRow({"before"});
    prompt.files = {truncated, corrupt};
    page.Import();
    page.Import();
    EXPECT_EQ(prompt.messages.size(), 2);
    EXPECT_TRUE(page.sheets.empty());

    // A sheet that goes bad after it was listed: the click reports it.
    const QString later = Fixture("later.xlsx", kXlsxFixture);
    prompt.files = {later};
    page.Import();
    ASSERT_EQ(page.sheets.size(), 2u);
    QFile::remove(later);
    QFile f(later);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.left(100));
    f.close();
    page.ClickSheet(0);
    EXPECT_EQ(prompt.messages.size(), 3);
    ASSERT_EQ(page.list.Rows().size(), 1u);
    EXPECT_EQ(page.list.Rows()[0].cells, QStringList{"before"});
}

TEST_F(SheetImport, Template) {
    page.SetFieldNames({});
    page.WriteTemplate();
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("此标签为静态标签，无需使用模板！")});
    EXPECT_TRUE(prompt.fileFilters.isEmpty());

    page.SetFieldNames({QStringLiteral("品名"), "Code", QStringLiteral("品名")});
    prompt.files = {dir.filePath("tpl")};
    page.WriteTemplate();
    EXPECT_EQ(prompt.fileFilters.last(), "Excel (*.xlsx)");
    const auto r = RunPython(R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(wb.sheetnames, ws.max_row, [c.value for c in ws[1]])
)",
                             {dir.filePath("tpl.xlsx")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), QStringLiteral("['Sheet1'] 1 ['品名', 'Code']"));

    // The dialog asked about "tpl"; the completed tpl.xlsx exists, so the question comes again
    // for it. No and Esc keep the file byte for byte; Yes replaces it.
    QFile written(dir.filePath("tpl.xlsx"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    written.close();
    page.SetFieldNames({"New"});
    for (const UserPrompt::Answer answer :
         {UserPrompt::Answer::No, UserPrompt::Answer::Cancel, UserPrompt::Answer::Yes}) {
        prompt.messages.clear();
        prompt.files = {dir.filePath("tpl")};
        prompt.answers = {answer};
        page.WriteTemplate();
        ASSERT_EQ(prompt.messages.size(), 1);
        EXPECT_TRUE(prompt.messages[0].startsWith("tpl.xlsx")) << prompt.messages[0].toStdString();
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll() == before, answer != UserPrompt::Answer::Yes);
        written.close();
    }
    const auto replaced = RunPython("import sys, openpyxl\n"
                                    "print([c.value for c in openpyxl.load_workbook(sys.argv[1])"
                                    ".worksheets[0][1]])",
                                    {dir.filePath("tpl.xlsx")});
    EXPECT_EQ(QString::fromUtf8(replaced.out).trimmed(), "['New']");

    // Failures keep what was there.
    const QString old = dir.filePath("old.xlsx");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    page.SetFieldNames({QString(40000, 'x')});
    prompt.files = {old};
    prompt.messages.clear();
    page.WriteTemplate();
    EXPECT_EQ(prompt.messages.size(), 1);
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken.xlsx"));
    page.SetFieldNames({"A"});
    prompt.files = {dir.filePath("taken.xlsx")};
    page.WriteTemplate();
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("覆盖文件失败！"));
}

TEST(DataDlgWidget, TypeAddDeleteAndOk) {
    testsupport::ScriptedPrompt prompt;
    QTemporaryDir dir;
    const QString xlsx = dir.filePath("a.xlsx");
    ASSERT_PYTHON(kXlsxFixture, xlsx);

    CDataDlg dlg({"A", "B", QStringLiteral("数量")});
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    dlg.activateWindow();
    auto* form = dlg.findChild<QWidget*>("13450");
    ASSERT_TRUE(form);
    auto* edits = form->findChild<QTableWidget*>("14026");
    auto* list = form->findChild<QTableWidget*>("14020");
    auto* add = form->findChild<QPushButton*>("14027");
    ASSERT_TRUE(edits && list && add);
    ASSERT_EQ(edits->rowCount(), 3);

    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(edits->viewport(), Qt::LeftButton, {},
                          edits->visualItemRect(edits->item(2, 1)).center());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : edits->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        ASSERT_TRUE(editor);
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown,
                            round == 0 ? QStringLiteral("五") : QStringLiteral("6"), {});
        QTest::mouseClick(add, Qt::LeftButton);
    }
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 3)->text(), QStringLiteral("五"));
    EXPECT_EQ(edits->item(2, 1)->text(), "");

    // Double-click the first row: asked, answered Yes, deleted.
    const QPoint firstRow = list->visualItemRect(list->item(0, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    EXPECT_EQ(prompt.messages.last(), QStringLiteral("您确定删除行[1]吗"));
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "2");

    screenshot::Save(&dlg, "CDataDlg-manual");

    // The file page: import, click the first sheet.
    auto* tabs = dlg.findChild<QTabWidget*>("14019");
    tabs->setCurrentIndex(1);
    auto* file = dlg.findChild<QWidget*>("15014");
    prompt.files = {xlsx};
    QTest::mouseClick(file->findChild<QPushButton*>("15034"), Qt::LeftButton);
    auto* sheets = file->findChild<QTableWidget*>("15036");
    ASSERT_EQ(sheets->rowCount(), 2);
    QTest::mouseClick(sheets->viewport(), Qt::LeftButton, {},
                      sheets->visualItemRect(sheets->item(0, 0)).center());
    auto* fileList = file->findChild<QTableWidget*>("14020");
    ASSERT_EQ(fileList->rowCount(), 2);
    EXPECT_EQ(fileList->item(0, 3)->text(), QStringLiteral("文本"));
    screenshot::Save(&dlg, "CDataDlg");

    tabs->setCurrentIndex(0);
    QTest::mouseClick(dlg.findChild<QPushButton*>("1"), Qt::LeftButton);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Parse(dlg.resultText), ParseCompact(R"([{"A":"","B":"","数量":"6"}])"));
}

} // namespace
