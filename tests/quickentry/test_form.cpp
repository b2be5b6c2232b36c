#include "quickentry/SheetView.h"
#include "quickentry/TFrmLabelTool.h"
#include "tests/common/ScriptedPrompt.h"
#include "tests/common/TestSupport.h"
#include "tests/common/WhenModal.h"
#include "tests/data/DisplayOracle.h"
#include "tests/data/Screenshot.h"
#include "tests/data/WorkbookReaders.h"
#include "tests/quickentry/FormDriver.h"
#include "tests/quickentry/QuickEntryTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace vantrix;
using qetest::Cell;
using qetest::Click;

namespace {

const char* kFieldList = "[\n   \"品名\",\n   \"数量\",\n   \"$打印份数$\"\n]\n";

// Rows 2 to 9 below the headings; row 6 holds blanks only.
const std::vector<std::vector<const char*>> kRows = {
    {"苹果", "3", "1"}, {"梨", "", "2"},  {"桃子", "5", ""},  {"香蕉", "6", "1"},
    {"  ", "", ""},     {"橙", "7", "1"}, {"葡萄", "8", "1"}, {"西瓜", "9", "1"},
};

// The object each row gives ("$打印份数$", "品名", "数量" in Python's key order).
std::string Rows(std::initializer_list<int> rows) {
    std::string out = "[";
    for (int row : rows) {
        const auto& cells = kRows[size_t(row - 2)];
        if (out.size() > 1)
            out += ',';
        out += std::string(R"({"$打印份数$":")") + cells[2] + R"(","品名":")" + cells[0] +
               R"(","数量":")" + cells[1] + "\"}";
    }
    return out + "]";
}

class QuickEntryForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        host.context = &recorder;
        host.deliverRows = &qetest::RowRecorder::Deliver;
        form = std::make_unique<TFrmLabelTool>();
        form->SetHost(&host);
        form->MyFDataSource = QString::fromUtf8(kFieldList);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        view = form->findChild<QTableView*>(QStringLiteral("cxSpreadBook"));
        ASSERT_NE(view, nullptr);
    }

    void Press(const char* button) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    // The last payload sent, in Python's canonical form; empty when nothing new was sent.
    std::string Sent() {
        if (recorder.payloads.size() == seen)
            return {};
        seen = recorder.payloads.size();
        EXPECT_EQ(recorder.dataWords.back(), 1u);
        return qetest::PythonCanonicalJson(recorder.payloads.back());
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    QTemporaryDir dir;
    testsupport::ScriptedPrompt prompt;
    qetest::RowRecorder recorder;
    QvrQuickEntryHost host{};
    std::unique_ptr<TFrmLabelTool> form;
    QTableView* view = nullptr;
    size_t seen = 0;
};

TEST_F(QuickEntryForm, LayoutAndHeadings) {
    EXPECT_EQ(form->objectName(), QStringLiteral("FrmLabelTool"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("快速打印工具"));
    EXPECT_EQ(form->size(), QSize(1001, 668));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    const std::pair<const char*, const char*> buttons[] = {
        {"btnInport", "导入Excel"},  {"btnOutPut", "导出Excel"}, {"btnPrintOne", "打印本行"},
        {"btnPrintAll", "打印本页"}, {"Button2", "选择打印"},    {"Button3", "范围段打印"},
        {"btnClose", "退出"}};
    int left = -1;
    for (const auto& [name, caption] : buttons) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
        EXPECT_TRUE(b->isVisible());
        EXPECT_GT(b->x(), left) << "buttons left to right";
        left = b->x();
    }
    auto* hint = form->findChild<QLabel*>(QStringLiteral("Label1"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(), QStringLiteral("提示：搜索功能用Ctrl+F"));
    auto* preview = form->findChild<QCheckBox*>(QStringLiteral("chPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isChecked());
    EXPECT_FALSE(preview->isVisible());

    EXPECT_EQ(Cell(view, 1, 1), QStringLiteral("品名"));
    EXPECT_EQ(Cell(view, 1, 2), QStringLiteral("数量"));
    EXPECT_EQ(Cell(view, 1, 3), QStringLiteral("$打印份数$"));
    EXPECT_EQ(Cell(view, 1, 4), QString());
    EXPECT_EQ(form->FieldCount, 3);
    EXPECT_EQ(view->model()->headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
    // Writing the headings is not an undo step.
    EXPECT_EQ(form->SheetModel().UndoStack().count(), 0);

    // Escape does not close the form; "退出" does.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    Press("btnClose");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), QDialog::Rejected);
}

TEST_F(QuickEntryForm, PrintCommandsFollowTheMouse) {
    qetest::Fill(view, 2, kRows);

    // Three areas made with Ctrl, the last one dragged: one row per area, in their order.
    Click(view, 8);
    Click(view, 3, 2, Qt::ControlModifier);
    qetest::Drag(view, 5, 7, 1, Qt::ControlModifier);
    EXPECT_EQ(static_cast<SheetView*>(view)->Areas(),
              (std::vector<SheetArea>{{7, 0, 7, 0}, {2, 1, 2, 1}, {4, 0, 6, 0}}));
    Press("Button2");
    EXPECT_EQ(Sent(), Rows({8, 3, 5}));

    // Areas over rows 3-4 and 8-9: the range covers 3 to 9, the blank row 6 included.
    qetest::Drag(view, 3, 4);
    qetest::Drag(view, 8, 9, 2, Qt::ControlModifier);
    Press("Button3");
    EXPECT_EQ(Sent(), Rows({3, 4, 5, 6, 7, 8, 9}));

    // Shift stretches the area from its anchor; "打印本行" takes the top row.
    Click(view, 5, 2);
    Click(view, 3, 1, Qt::ShiftModifier);
    Press("btnPrintOne");
    EXPECT_EQ(Sent(), Rows({3}));

    // A row header selects the whole row.
    QTest::mouseClick(view->verticalHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(5, view->rowViewportPosition(3) + 5));
    Press("btnPrintOne");
    EXPECT_EQ(Sent(), Rows({4}));

    // "打印本页" stops at the blank row 6.
    Press("btnPrintAll");
    EXPECT_EQ(Sent(), Rows({2, 3, 4, 5}));

    // The heading row: a message and nothing sent.
    Click(view, 1, 2);
    Press("btnPrintOne");
    EXPECT_EQ(Sent(), "");
    EXPECT_EQ(prompt.messages, QStringList{QStringLiteral("请选择非标题的行记录打印！")});
    // The other commands accept the heading row.
    Press("Button2");
    EXPECT_EQ(Sent(), R"([{"$打印份数$":"$打印份数$","品名":"品名","数量":"数量"}])");

    // The payload bytes are exactly the JSON text: raw UTF-8, no escapes, no NUL.
    std::string raw;
    for (const std::string& payload : recorder.payloads)
        raw += payload;
    EXPECT_NE(raw.find("苹果"), std::string::npos);
    EXPECT_EQ(raw.find("\\u"), std::string::npos);
    EXPECT_EQ(raw.find('\0'), std::string::npos);
}

TEST_F(QuickEntryForm, EmptyFieldListAndNullHost) {
    TFrmLabelTool empty;
    empty.MyFDataSource = QStringLiteral("[]");
    empty.SetHost(&host);
    empty.show();
    auto* sheet = empty.findChild<QTableView*>(QStringLiteral("cxSpreadBook"));
    EXPECT_EQ(Cell(sheet, 1, 1), QString());
    qetest::Fill(sheet, 1, {{"a"}, {"1"}});
    Click(sheet, 2);
    for (const char* name : {"btnPrintOne", "btnPrintAll", "Button2", "Button3"})
        QTest::mouseClick(empty.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    EXPECT_TRUE(recorder.payloads.empty());
    EXPECT_TRUE(prompt.messages.isEmpty());

    // Without a receiver the commands run and nothing is sent.
    form->SetHost(nullptr);
    qetest::Fill(view, 2, kRows);
    Click(view, 2);
    Press("btnPrintAll");
    QvrQuickEntryHost noCallback{nullptr, &recorder, nullptr};
    form->SetHost(&noCallback);
    Press("btnPrintOne");
    EXPECT_TRUE(recorder.payloads.empty());
    EXPECT_TRUE(prompt.messages.isEmpty());
}

TEST_F(QuickEntryForm, TypingUndoDeleteAndFind) {
    // Type into B2 through the cell editor; a print command commits the open edit.
    Click(view, 2, 1);
    qetest::Type(view, QStringLiteral("梨"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor && view->isAncestorOf(editor));
    qetest::Type(editor, QStringLiteral("子"));
    Press("btnPrintOne");
    EXPECT_EQ(Sent(), R"([{"$打印份数$":"","品名":"梨子","数量":""}])");
    EXPECT_EQ(Cell(view, 2, 1), QStringLiteral("梨子"));

    // Enter ends an edit and moves down.
    Click(view, 2, 2);
    QTest::keyClicks(view, QStringLiteral("4"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the editor closes through a queued call
    EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("4"));
    EXPECT_EQ(static_cast<SheetView*>(view)->Current(), (CellPos{2, 1}));

    // Undo and redo from the form's keys.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(view, 2, 2), QString());
    QTest::keyClick(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("4"));

    // Delete clears the selected cells in one undo step; the headings can be cleared too.
    Click(view, 1, 1);
    qetest::Drag(view, 2, 2, 2, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(Cell(view, 1, 1), QString());
    EXPECT_EQ(Cell(view, 2, 2), QString());
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Cell(view, 1, 1), QStringLiteral("品名"));
    EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("4"));

    // Ctrl+F opens the find bar; Enter goes to the next cell holding the text.
    qetest::Fill(view, 5, {{"x"}, {"", "梨园"}});
    Click(view, 3, 3);
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    auto* find = form->findChild<QLineEdit*>(QStringLiteral("findText"));
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isVisible());
    EXPECT_TRUE(find->hasFocus());
    qetest::Type(find, QStringLiteral("梨"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(static_cast<SheetView*>(view)->Current(), (CellPos{5, 1}));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(static_cast<SheetView*>(view)->Current(), (CellPos{1, 0}));
    EXPECT_TRUE(form->isVisible()) << "Enter in the find bar must not press a button";
    find->setText(QStringLiteral("没有"));
    QTest::keyClick(find, Qt::Key_Return);
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("findResult"))->text(),
              QStringLiteral("找不到“没有”"));
    QTest::keyClick(find, Qt::Key_Escape);
    EXPECT_FALSE(find->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(recorder.payloads.size() == 1);
}

TEST_F(QuickEntryForm, ImportShowsFieldValueTexts) {
    for (const auto& fixture : sheetfixtures::kFixtureCases) {
        SCOPED_TRACE(fixture.file);
        const QString path = Path(fixture.file);
        ASSERT_PYTHON(fixture.script, path);
        prompt.files.push_back(path);
        Press("btnInport");
        EXPECT_EQ(prompt.fileFilters.last(), QStringLiteral("Microsoft Excel (*.xls *.xlsx)"));
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        // The first sheet replaces everything, the heading row included.
        EXPECT_EQ(form->SheetModel().Sheet().Name(), QStringLiteral("数据"));
        const QStringList row1{Cell(view, 1, 1), Cell(view, 1, 2), Cell(view, 1, 3),
                               Cell(view, 1, 4)};
        EXPECT_EQ(row1, (QStringList{"A", "B", "数量", ""}));
        EXPECT_EQ(Cell(view, 2, 1), QStringLiteral("2"));
        EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("1.25"));
        EXPECT_EQ(Cell(view, 2, 3), QStringLiteral("文本"));
        // Dates under their own formats (YYYY-MM-DD and YYYY-MM-DD HH:MM:SS in both files).
        EXPECT_EQ(Cell(view, 3, 1), QStringLiteral("2024-03-05"));
        EXPECT_EQ(Cell(view, 3, 2), QString::fromUtf8(fixture.boolText));
        EXPECT_EQ(Cell(view, 3, 3), QStringLiteral("2024-03-05 13:45:30"));

        // Printing uses the imported headings.
        Click(view, 2);
        Press("btnPrintOne");
        EXPECT_EQ(Sent(), R"([{"A":"2","B":"1.25","数量":"文本"}])");

        // A truncated copy: a message, and the sheet stays as it was.
        QFile whole(path);
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        const QString broken = Path("broken.bin");
        QFile cut(broken);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() / 2));
        cut.close();
        const QuickSheet before = form->SheetModel().Sheet();
        prompt.files.push_back(broken);
        Press("btnInport");
        EXPECT_EQ(prompt.messages.size(), 1);
        EXPECT_EQ(form->SheetModel().Sheet(), before);
        prompt.messages.clear();

        // The import is one undo step back to the headings.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(Cell(view, 1, 1), QStringLiteral("品名"));
        EXPECT_EQ(form->SheetModel().Sheet().Name(), QStringLiteral("Sheet1"));
    }
}

// Reads a workbook with openpyxl: the sheet names, then every stored cell as (row, column,
// value type, value).
std::string ReadBack(const QString& path) {
    const char* script = R"(
import sys, json, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
out = {'sheets': wb.sheetnames, 'cells': []}
for row in wb.worksheets[0].iter_rows():
    for c in row:
        if c.value is not None:
            out['cells'].append([c.row, c.column, type(c.value).__name__, c.value])
sys.stdout.write(json.dumps(out, ensure_ascii=False, sort_keys=True, separators=(',', ':'),
                            default=str))
)";
    const auto r = sheetfixtures::RunPython(script, {path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.toStdString();
}

TEST_F(QuickEntryForm, ExportWritesTheSheet) {
    qetest::Fill(view, 2, {{"苹果", "2.50", "1"}, {"", "", ""}, {"=1+1", "", "x"}});
    const QString path = Path("导出.xlsx");
    prompt.files.push_back(path);
    Press("btnOutPut");
    EXPECT_EQ(prompt.fileFilters.last(), QStringLiteral("Microsoft Excel (*.xlsx)"));
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
    const std::string expected =
        R"({"cells":[[1,1,"str","品名"],[1,2,"str","数量"],[1,3,"str","$打印份数$"],)"
        R"([2,1,"str","苹果"],[2,2,"str","2.50"],[2,3,"str","1"],[4,1,"str","=1+1"],)"
        R"([4,3,"str","x"]],"sheets":["Sheet1"]})";
    EXPECT_EQ(ReadBack(path), expected);

    // A name without the extension gets it; an existing file of that name is only replaced
    // after the question.
    QFile old(Path("book.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    prompt.files.push_back(Path("book"));
    prompt.answers.push_back(UserPrompt::Answer::No);
    Press("btnOutPut");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].endsWith(QStringLiteral("book.xlsx 已存在。\n要替换它吗？")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    old.close();
    // Enter on the real question keeps the file too.
    prompt.files.push_back(Path("book"));
    SetPrompt(nullptr);
    testsupport::WhenModal("QMessageBox", [](QWidget* box) {
        box->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        EXPECT_FALSE(box->isVisible());
        if (box->isVisible())
            box->close();
    });
    Press("btnOutPut");
    SetPrompt(&prompt);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    old.close();
    prompt.files.push_back(Path("book"));
    prompt.answers.push_back(UserPrompt::Answer::Yes);
    Press("btnOutPut");
    EXPECT_EQ(ReadBack(Path("book.xlsx")), expected);

    // A failed export says so and leaves what is in the way.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xlsx")));
    prompt.messages.clear();
    prompt.files.push_back(Path("folder.xlsx"));
    Press("btnOutPut");
    EXPECT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(QFileInfo(Path("folder.xlsx")).isDir());
    // An imported sheet is exported under its own name.
    ASSERT_PYTHON(sheetfixtures::kXlsxFixture, Path("in.xlsx"));
    prompt.files.push_back(Path("in.xlsx"));
    Press("btnInport");
    prompt.files.push_back(Path("again.xlsx"));
    Press("btnOutPut");
    EXPECT_NE(ReadBack(Path("again.xlsx")).find(R"("sheets":["数据"])"), std::string::npos);
}

// Defines write(cases, title, heading, date1904): a sheet `title` headed 格式 and `heading`
// holding each case's format code and its value under that code, saved as .xlsx by openpyxl
// (argv[1]) and as .xls by xlwt (argv[2]), their days counted from 1904 when `date1904`.
const char* kWriteFormatTable = R"(
import sys, datetime, openpyxl, xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904
def write(cases, title, heading, date1904):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = title
    if date1904: wb.epoch = CALENDAR_MAC_1904
    ws.append(['格式', heading])
    book = xlwt.Workbook(encoding='utf-8'); book.dates_1904 = date1904
    sheet = book.add_sheet(title)
    sheet.write(0, 0, '格式'); sheet.write(0, 1, heading)
    for r, (code, value) in enumerate(cases, start=1):
        ws.cell(r + 1, 1, code)
        ws.cell(r + 1, 2, value).number_format = code
        sheet.write(r, 0, code)
        sheet.write(r, 1, value, xlwt.easyxf(num_format_str=code))
    wb.save(sys.argv[1])
    book.save(sys.argv[2])
)";

// Every cell of the first sheet of an exported workbook against the same cell of a reference
// workbook, both read by openpyxl: type, value and format code. Numbers compare to 16 digits,
// what openpyxl keeps when it writes the reference; with `serials`, dates and times compare as
// the numbers stored for them, not as the milliseconds openpyxl turns them into. Empty when
// they agree.
std::string CellsDiffer(const QString& exported, const QString& reference, bool serials = false) {
    const char* script = R"(
import sys, openpyxl
if sys.argv[3] == 'serials':
    import openpyxl.worksheet._reader as reader
    reader.from_excel = lambda value, *args, **kwargs: value
def cells(path):
    out = {}
    for row in openpyxl.load_workbook(path).worksheets[0].iter_rows():
        for c in row:
            if c.value is not None:
                v = float('%.16g' % c.value) if type(c.value) in (int, float) else c.value
                out[c.coordinate] = (type(c.value).__name__, v, c.number_format)
    return out
got, want = cells(sys.argv[1]), cells(sys.argv[2])
for k in sorted(set(got) | set(want)):
    if got.get(k) != want.get(k):
        print(k, 'got', got.get(k), 'want', want.get(k))
)";
    const auto r = sheetfixtures::RunPython(
        script, {exported, reference, serials ? QStringLiteral("serials") : QStringLiteral("")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.toStdString();
}

// Numbers arrive as the text the spreadsheet shows for them under their number formats: the
// form's cells and the print data of "打印本页" hold LibreOffice's displayed text of the same
// workbook, for .xlsx (openpyxl) and .xls (xlwt). The export writes the values back, which
// LibreOffice then shows alike.
TEST_F(QuickEntryForm, NumbersArriveAsTheSheetShowsThem) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string write = std::string(kWriteFormatTable) + R"(
write([('General', 100000), ('General', 1000000), ('General', 0.0001), ('General', 1 / 3),
       ('General', 0.1 + 0.2), ('General', 1E-07), ('General', 3.14159265),
       ('General', 123456.7890123), ('General', -0.000123456789), ('General', 1.5E+300),
       ('General', 2.0), ('000000', 123), ('0%', 0.15), ('0.00', 2), ('#,##0.00', 1234.5),
       ('0.00E+00', 12345), ('@', 100000), ('yyyy-mm-dd', datetime.date(2024, 3, 5)),
       ('h:mm:ss', datetime.time(13, 45, 30)), ('yyyy"年"m"月"d"日"', datetime.date(2024, 3, 5)),
       ('yyyy-mm-dd hh:mm', datetime.datetime(2024, 3, 5, 1, 0)),
       ('yyyy-mm-dd hh:mm:ss', datetime.datetime(2024, 3, 5, 13, 45, 32))],
      'n', '显示', False)
)";
    const QStringList books{Path("numbers-x.xlsx"), Path("numbers.xls")};
    ASSERT_PYTHON(write.c_str(), books[0], books[1]);
    const auto shown = sheetfixtures::LibreOfficeShows(dir.path(), books);
    QStringList exported;
    for (const QString& book : books) {
        SCOPED_TRACE(book.toStdString());
        const sheetfixtures::ShownRows& want = shown.at(QFileInfo(book).fileName());
        ASSERT_EQ(want.size(), 23u) << "the oracle lost the table";
        prompt.files.push_back(book);
        Press("btnInport");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        QJsonArray rows;
        for (size_t r = 0; r < want.size(); ++r) {
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ(Cell(view, int(r) + 1, c + 1).toStdString(), want[r][c].toStdString())
                    << want[r][0].toStdString() << " in row " << r + 1;
            if (r > 0)
                rows.append(QJsonObject{{want[0][0], want[r][0]}, {want[0][1], want[r][1]}});
        }
        Click(view, 2);
        Press("btnPrintAll");
        EXPECT_EQ(Sent(), qetest::PythonCanonicalJson(QJsonDocument(rows).toJson().toStdString()));

        // The export gives back the values under their formats, as openpyxl reads the
        // .xlsx of the same table.
        const QString out = Path("out-") + QFileInfo(book).fileName() + ".xlsx";
        prompt.files.push_back(out);
        Press("btnOutPut");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        EXPECT_EQ(CellsDiffer(out, books[0]), "");
        exported << out;
    }
    // LibreOffice shows each export as it shows the workbook it came from.
    const auto shownOut = sheetfixtures::LibreOfficeShows(dir.path(), exported);
    for (qsizetype i = 0; i < books.size(); ++i)
        EXPECT_EQ(shownOut.at(QFileInfo(exported[i]).fileName()),
                  shown.at(QFileInfo(books[i]).fileName()))
            << exported[i].toStdString();
}

// The sheet's cells as lines "B2 2024-03-05".
std::string ShownTexts(const QuickSheet& sheet) {
    QStringList lines;
    for (const auto& [row, columns] : sheet.Rows())
        for (const auto& [column, text] : columns)
            lines << SheetCellName(row, column) + u' ' + text;
    return lines.join(u'\n').toStdString();
}

// A 1904 workbook, .xlsx (openpyxl) and .xls (xlwt), exported: the same dates, elapsed times
// and numbers under the same formats (a value whose format shows nothing too), and imported
// again the same texts. A cell the person types over goes out as the text typed, its
// neighbours as they were; undo brings the value back.
TEST_F(QuickEntryForm, ExportGivesBackTheValuesOfA1904Workbook) {
    const std::string write = std::string(kWriteFormatTable) + R"(
write([('yyyy-mm-dd', datetime.date(2024, 3, 5)),
       ('yyyy-mm-dd hh:mm:ss', datetime.datetime(1999, 12, 31, 23, 59, 59)),
       ('h:mm', datetime.time(18, 0)), ('[h]:mm', 1.5), ('#,##0,', 1234567),
       ('0.00%', 0.12345), ('0', 6222021234567891), ('0;-0;;@', 0), ('General', True),
       ('General', '文本')],
      '日期', '值', True)
)";
    const QString reference = Path("v1904.xlsx");
    ASSERT_PYTHON(write.c_str(), reference, Path("v1904.xls"));
    for (const QString& book : {reference, Path("v1904.xls")}) {
        SCOPED_TRACE(book.toStdString());
        prompt.files.push_back(book);
        Press("btnInport");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        const QuickSheet imported = form->SheetModel().Sheet();
        EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("2024-03-05"));
        EXPECT_EQ(Cell(view, 9, 2), QString()) << "the zero's format shows nothing";
        const QString out = Path("out-") + QFileInfo(book).fileName() + ".xlsx";
        prompt.files.push_back(out);
        Press("btnOutPut");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        EXPECT_EQ(CellsDiffer(out, reference), "");
        prompt.files.push_back(out);
        Press("btnInport");
        EXPECT_EQ(ShownTexts(form->SheetModel().Sheet()), ShownTexts(imported));
    }

    // Typed over B6 ("1,235"), typed into C2, the hidden zero in B9 deleted.
    Click(view, 6, 2);
    qetest::Type(view, QStringLiteral("1"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2.5"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    Click(view, 2, 3);
    qetest::Type(view, QStringLiteral("新"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    Click(view, 9, 2);
    QTest::keyClick(view, Qt::Key_Delete);
    const QString typed = Path("typed.xlsx");
    prompt.files.push_back(typed);
    Press("btnOutPut");
    EXPECT_EQ(CellsDiffer(typed, reference),
              "B6 got ('str', '12.5', 'General') want ('int', 1234567.0, '#,##0,')\n"
              "B9 got None want ('int', 0.0, '0;-0;;@')\n"
              "C2 got ('str', '新', 'General') want None\n");
    view->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    prompt.files.push_back(typed);
    Press("btnOutPut");
    EXPECT_EQ(CellsDiffer(typed, reference), "");
}

// Each workbook imported and exported over itself (an .xls beside it, as .xlsx) reads in
// openpyxl as the workbook it came from, number for number, and LibreOffice shows it alike:
// number format codes longer than 127 bytes, Chinese and ASCII, stay whole; durations past 60
// days, serial 60 of a 1900 workbook and a time between milliseconds keep their numbers.
TEST_F(QuickEntryForm, ExportOverTheImportedWorkbookKeepsItsCodesAndNumbers) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string write = std::string(kWriteFormatTable) + R"(
note = ('"Amount due on the customer\'s account statement, rounded to the cent and shown in '
        'the local currency of the issuing branch office: "')
write([('[h]:mm:ss', 60.5), ('[h]:mm', 75.25), ('yyyy-mm-dd', 60), ('yyyy-mm-dd', 61),
       ('yyyy-mm-dd hh:mm:ss', 45000.123456789), (note + '#,##0.00', 1234.5),
       (note + '0.000', 1234.5)], '值', '值', False)
)";
    const QString codes =
        QStringLiteral(QVR_TEST_DATA_DIR "/sheets/export-format-code-134-bytes.xlsx");
    const QString values = Path("values.xlsx");
    ASSERT_PYTHON(write.c_str(), values, Path("values.xls"));
    QStringList exported;
    for (const auto& [original, reference] :
         {std::pair{codes, codes}, {values, values}, {Path("values.xls"), values}}) {
        SCOPED_TRACE(original.toStdString());
        QString over = Path("over-") + QFileInfo(original).fileName();
        ASSERT_TRUE(QFile::copy(original, over));
        prompt.files.push_back(over);
        Press("btnInport");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        if (!over.endsWith(QLatin1String(".xlsx")))
            over += QLatin1String(".xlsx");
        prompt.files.push_back(over);
        Press("btnOutPut");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        EXPECT_EQ(CellsDiffer(over, reference, true), "");
        exported << over;
    }
    EXPECT_EQ(Cell(view, 2, 2), QStringLiteral("1452:00:00"));
    const auto shown =
        sheetfixtures::LibreOfficeShows(dir.path(), QStringList{codes, values} + exported);
    const auto lines = [&shown](const QString& book) {
        QStringList out;
        for (const QStringList& row : shown.at(QFileInfo(book).fileName()))
            out << row.join(u',');
        return out.join(u'\n').toStdString();
    };
    ASSERT_EQ(shown.at(QStringLiteral("values.xlsx")).size(), 8u) << "the oracle lost the table";
    EXPECT_EQ(shown.at(QStringLiteral("values.xlsx"))[1][1], QStringLiteral("1452:00:00"));
    for (qsizetype i = 0; i < exported.size(); ++i)
        EXPECT_EQ(lines(exported[i]), lines(i == 0 ? codes : values)) << exported[i].toStdString();
}

// An export that cannot be written whole (a number format holding a control character, which
// no workbook can) names the cell and leaves the workbook it would have replaced as it was.
TEST_F(QuickEntryForm, ExportThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
    const char* write = R"(
import sys, xlwt
book = xlwt.Workbook(encoding='utf-8'); sheet = book.add_sheet('值')
sheet.write(0, 0, '值')
sheet.write(1, 0, 1.5, xlwt.easyxf(num_format_str='0.00'))
sheet.write(2, 0, 2.5, xlwt.easyxf(num_format_str='0.0\x01'))
book.save(sys.argv[1])
)";
    ASSERT_PYTHON(write, Path("in.xls"));
    const QString existing = Path("导出.xlsx");
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(QVR_TEST_DATA_DIR "/sheets/export-format-code-134-bytes.xlsx"), existing));
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    prompt.files.push_back(Path("in.xls"));
    Press("btnInport");
    ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
    prompt.files.push_back(existing);
    Press("btnOutPut");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("单元格 A3 ")))
        << prompt.messages[0].toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

// Workbooks as common programs store them, argv: folder. common.xls (xlwt): a tab in the
// sheet name, texts with control characters, line ends, a "_xHHHH_" of their own and emoji
// (no NUL or lone carriage return, which LibreOffice's .xls import turns into "?" and a line
// feed). common.xlsx (openpyxl): an emoji in the sheet name, line ends, blanks at the ends,
// markup characters, a 16-digit number. lone.xlsx: openpyxl's workbook with a text holding a
// lone surrogate in A2, as the format's escape "_xD800_" writes it.
const char* kCommonValueWorkbooks = R"(
import sys, os, zipfile, openpyxl, xlwt
folder = sys.argv[1]
texts = ['k', 'c\x01d\x1f', 'g\r\nh', '_x0041_ _x005f_x0041_', 'QvrEscapedText1', 'emoji 😀 𠀀',
         'tab\tx']
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('数据\t表')
for r, text in enumerate(texts):
    sheet.write(r, 0, text)
sheet.write(0, 1, 3.5)
book.save(os.path.join(folder, 'common.xls'))
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '表😀'
for r, text in enumerate(['k', 'a\r\nb', ' lead and trail ', '&<>"\'', 'emoji 😀', 'e\rf'],
                         start=1):
    ws.cell(r, 1, text)
ws.cell(1, 2, 6222021234567891).number_format = '0'
wb.save(os.path.join(folder, 'common.xlsx'))
ws['A2'] = 'LONE'
wb.save(os.path.join(folder, 'lone-in.xlsx'))
with zipfile.ZipFile(os.path.join(folder, 'lone-in.xlsx')) as src, \
     zipfile.ZipFile(os.path.join(folder, 'lone.xlsx'), 'w') as out:
    for item in src.infolist():
        data = src.read(item.filename)
        if item.filename == 'xl/worksheets/sheet1.xml':
            assert b'>LONE<' in data
            data = data.replace(b'>LONE<', b'>a_xD800_b<')
        out.writestr(item, data)
)";

// Each workbook imported and exported over a copy of an existing workbook: openpyxl, xlrd
// and one LibreOffice run read the export as the workbook it came from (sheet name, texts,
// number format codes, stored numbers, date system), and our reader gives the form the same
// texts again. A 1904 workbook whose dates are all negative serials stays 1904, a tab in a
// short format code stays a tab. What no workbook holds (a control character in the sheet
// name, a lone surrogate in a text) is refused with the sheet or cell named, and the
// workbook in the way keeps its bytes.
TEST_F(QuickEntryForm, ExportGivesBackEveryStringOrRefusesIt) {
    ASSERT_PYTHON(kCommonValueWorkbooks, dir.path());
    const QString fixtures = QStringLiteral(QVR_TEST_DATA_DIR "/sheets/");
    const struct {
        QString book;
        QString refusal; // part of the message; empty when the export is written
    } cases[] = {
        {fixtures + "export-sheet-name-control.xls",
         QStringLiteral("工作表“S<U+0001>heet”的名称含有工作簿无法保存的字符，无法导出。")},
        {fixtures + "export-text-uffff.xls", {}},
        {fixtures + "export-1904-negative-and-tab.xlsx", {}},
        {Path("common.xls"), {}},
        {Path("common.xlsx"), {}},
        {Path("lone.xlsx"), QStringLiteral("单元格 A2 的内容含有不成对的代理字符")},
    };
    const QString existing =
        QStringLiteral(QVR_TEST_DATA_DIR "/sheets/export-format-code-134-bytes.xlsx");
    QFile old(existing);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray oldBytes = old.readAll();
    sheetfixtures::WorkbookPairs written;
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.book.toStdString());
        prompt.messages.clear();
        prompt.files.push_back(c.book);
        Press("btnInport");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        const QuickSheet imported = form->SheetModel().Sheet();
        const QString over = Path("over-") + QString::number(++n) + ".xlsx";
        ASSERT_TRUE(QFile::copy(existing, over));
        prompt.files.push_back(over);
        Press("btnOutPut");
        if (!c.refusal.isEmpty()) {
            ASSERT_EQ(prompt.messages.size(), 1);
            EXPECT_TRUE(prompt.messages[0].contains(c.refusal)) << prompt.messages[0].toStdString();
            QFile kept(over);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), oldBytes);
            continue;
        }
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        written.emplace_back(c.book, over);
        prompt.files.push_back(over);
        Press("btnInport");
        EXPECT_EQ(form->SheetModel().Sheet(), imported);
    }
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("over-*")}, QDir::Files).size(), n)
        << "no temporary file left";
    ASSERT_EQ(written.size(), 4u);
    EXPECT_EQ(sheetfixtures::ReadersDiffer(written), "");
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    EXPECT_EQ(sheetfixtures::LibreOfficeDiffers(dir.path(), written), "");
}

// One value at the last row of a sheet is one cell, not a million rows.
TEST_F(QuickEntryForm, AFarCellImportsAsOneCell) {
    const char* write = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = '品名'
ws['A1048576'] = '最后'
wb.save(sys.argv[1])
)";
    ASSERT_PYTHON(write, Path("far.xlsx"));
    prompt.files.push_back(Path("far.xlsx"));
    Press("btnInport");
    ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
    EXPECT_EQ(form->SheetModel().Sheet().Rows().size(), 2u);
    EXPECT_EQ(Cell(view, 1048576, 1), QStringLiteral("最后"));
    // "打印本页" stops at the blank second row.
    Click(view, 1);
    Press("btnPrintAll");
    EXPECT_EQ(Sent(), "[]");
}

// A text longer than a cell holds is refused with the cell's name, never cut; an existing
// file stays as it was.
TEST_F(QuickEntryForm, ExportRefusesATextLongerThanACell) {
    // Pasted into B7: one character over the limit.
    QApplication::clipboard()->setText(QString(32768, u'x'));
    Click(view, 7, 2);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(Cell(view, 7, 2).size(), 32768);
    QFile old(Path("old.xlsx"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    old.close();
    prompt.files.push_back(Path("old.xlsx"));
    Press("btnOutPut");
    ASSERT_EQ(prompt.messages.size(), 1);
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("单元格 B7 ")))
        << prompt.messages[0].toStdString();
    EXPECT_TRUE(prompt.messages[0].contains(QStringLiteral("32767")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old contents"));
    old.close();

    // At the limit the text goes out whole.
    QApplication::clipboard()->setText(QString(32767, u'y'));
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    prompt.messages.clear();
    prompt.files.push_back(Path("limit.xlsx"));
    Press("btnOutPut");
    EXPECT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
    const auto r = sheetfixtures::RunPython(
        "import sys, openpyxl\nprint(openpyxl.load_workbook(sys.argv[1]).active['B7'].value == "
        "'y' * 32767)",
        {Path("limit.xlsx")});
    EXPECT_EQ(r.out.trimmed(), QByteArray("True")) << r.err.toStdString();
}

// A formula whose result is an empty text is no value: the 2,996 blank formulas below three
// names make no rows, from .xls as from .xlsx.
TEST_F(QuickEntryForm, BlankFormulasImportAsNoRows) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    for (const char* kind : {"xls", "xlsx"}) {
        SCOPED_TRACE(kind);
        const auto made = sheetfixtures::RunPythonWithOffice(sheetfixtures::kBlankFormulaWorkbook,
                                                             {dir.path(), QString::fromUtf8(kind)});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        prompt.files.push_back(dir.filePath(QStringLiteral("lo/blank.") + QString::fromUtf8(kind)));
        Press("btnInport");
        ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
        EXPECT_EQ(form->SheetModel().Sheet().RowCount(), 4);
        EXPECT_EQ(Cell(view, 4, 2), QStringLiteral("桃-1"));
        // "打印本页" sends the three rows.
        Click(view, 2);
        Press("btnPrintAll");
        EXPECT_EQ(Sent(), R"([{"品名":"苹果","编码":"苹果-1"},{"品名":"梨","编码":"梨-1"},)"
                          R"({"品名":"桃","编码":"桃-1"}])");
    }
}

// A leading U+FEFF and a number past the largest double show as LibreOffice shows them.
TEST_F(QuickEntryForm, ByteOrderMarkAndOverflowShowAsLibreOfficeShowsThem) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString path =
        QStringLiteral(QVR_TEST_DATA_DIR "/sheets/diff-xlsx-bom-and-overflow.xlsx");
    const auto shown =
        sheetfixtures::RunPythonWithOffice(sheetfixtures::kLibreOfficeCsv, {path, dir.path()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    // Decoded keeping a leading U+FEFF, which QString::fromUtf8 drops.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QStringList cells = QString(utf8(shown.out)).trimmed().split(u',');
    ASSERT_EQ(cells.size(), 3) << shown.out.toStdString();
    EXPECT_TRUE(cells[0].startsWith(QChar(char16_t(0xFEFF)))) << "the oracle lost the mark";
    prompt.files.push_back(path);
    Press("btnInport");
    ASSERT_TRUE(prompt.messages.isEmpty()) << prompt.messages.join(u'\n').toStdString();
    EXPECT_EQ((QStringList{Cell(view, 1, 1), Cell(view, 1, 2), Cell(view, 1, 3)}), cells);
}

// Runs a program of the X server's (xdotool, xclip) while this program's event loop runs, so
// that the form can answer the clipboard and take the input; gives its standard output.
QByteArray RunWithEvents(const QString& program, const QStringList& args,
                         const QByteArray& input = {}) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted()) << program.toStdString() << " missing";
    if (!input.isEmpty() || args.contains(QStringLiteral("-i"))) {
        process.write(input);
        process.closeWriteChannel();
    }
    EXPECT_TRUE(
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QTest::qWait(50); // the events it caused
    return process.readAllStandardOutput();
}

// The X server's pointer clicks the middle of a sheet cell (row 1 is the heading row).
void RealClick(QTableView* view, int row, int column) {
    const QRect cell = view->visualRect(view->model()->index(row - 1, column - 1));
    const QPoint at = view->viewport()->mapToGlobal(cell.center());
    RunWithEvents(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void RealKeys(const char* keys) {
    RunWithEvents(QStringLiteral("xdotool"), {QStringLiteral("key"), QString::fromLatin1(keys)});
}

// Ctrl+C and Ctrl+V on a real X server with the real clipboard, read and filled by xclip as
// another program would: a multi-line cell travels as one quoted cell, and a spreadsheet's
// quoted cells paste in place without their quotes.
TEST_F(QuickEntryForm, CopyAndPasteKeepMultiLineCellsOnTheRealClipboard) {
    if (!testsupport::InXvfbChild()) {
        const auto run = testsupport::RunSelfUnderXvfb(
            QStringLiteral("QuickEntryForm.CopyAndPasteKeepMultiLineCellsOnTheRealClipboard"));
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test")) << run.out.toStdString();
        return;
    }
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    qetest::Fill(view, 2, {{"line1\nline2", "b"}});
    RealClick(view, 2, 1);
    RealKeys("ctrl+c");
    const QByteArray copied =
        RunWithEvents(QStringLiteral("xclip"), {QStringLiteral("-selection"),
                                                QStringLiteral("clipboard"), QStringLiteral("-o")});
    EXPECT_EQ(copied, QByteArray("\"line1\nline2\""));
    RealClick(view, 5, 1);
    RealKeys("ctrl+v");
    EXPECT_EQ(Cell(view, 5, 1), QStringLiteral("line1\nline2"));
    EXPECT_EQ(Cell(view, 6, 1), QString());
    EXPECT_EQ(form->SheetModel().Sheet().RowCount(), 5);

    // As a spreadsheet puts it on the clipboard: a quoted multi-line cell and doubled quotes.
    RunWithEvents(QStringLiteral("xclip"),
                  {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-i")},
                  QStringLiteral("名\t\"多\n行\"\t\"say \"\"hi\"\"\"\n下\t一\t行\n").toUtf8());
    RealClick(view, 8, 1);
    RealKeys("ctrl+v");
    const QStringList pasted{Cell(view, 8, 1), Cell(view, 8, 2), Cell(view, 8, 3), Cell(view, 9, 1),
                             Cell(view, 9, 2), Cell(view, 9, 3), Cell(view, 10, 1)};
    EXPECT_EQ(pasted, (QStringList{"名", "多\n行", "say \"hi\"", "下", "一", "行", ""}));
    EXPECT_EQ(form->SheetModel().Sheet().RowCount(), 9);
}

// Under Xvfb: QVR_SCREENSHOT_DIR=... QT_QPA_PLATFORM=xcb xvfb-run -a <this test>.
TEST_F(QuickEntryForm, Screenshot) {
    qetest::Fill(view, 2, kRows);
    qetest::Fill(view, 1, {{"品名", "数量", "$打印份数$", "规格型号", "生产日期"}});
    qetest::Fill(view, 2, {{"苹果", "3", "1", "500g/袋", "2024-03-05"}});
    Click(view, 3);
    qetest::Drag(view, 7, 9, 2, Qt::ControlModifier);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(form->findChild<QWidget*>(QStringLiteral("findBar"))->isVisible());
    qetest::Type(form->findChild<QLineEdit*>(QStringLiteral("findText")), QStringLiteral("桃子"));
    screenshot::Save(form.get(), QStringLiteral("quickentry_form"));
}

} // namespace
