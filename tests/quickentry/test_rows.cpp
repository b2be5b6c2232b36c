/*
 * Tests the rows logic without the form. Field lists are parsed into headings with a printable
 * flag. BuildPrintRows turns a print command, a sheet, the selection areas and the current cell
 * into a JSON payload or a message. The file also covers text search, selection areas and
 * clipboard text. Payloads are compared through PythonCanonicalJson, whose key order the expected
 * strings follow. Tests count rows from 1 with row 1 as the heading row, while sheet positions and
 * areas are zero-based, so helpers subtract one.
 */
#include "quickentry/QuickEntryRows.h"
#include "tests/quickentry/QuickEntryTestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vantrix;

namespace {

// One parse case: a label for the trace, the raw field list, the headings expected, and whether
// the list counts as printable.
struct HeadingCase {
    const char* name;
    const char* fieldList;
    QStringList headings;
    bool printable;
};

// A JSON array keeps only its string elements, exactly as written, spaces included. Only an empty
// array is not printable. Text that is not JSON is split at commas, with each piece trimmed and
// its quotes dropped, so "品名, 数量 ,\"x\"" gives 品名, 数量, x. Other JSON such as an object becomes one
// name with its quotes dropped, and empty text gives one empty heading.
TEST(QuickEntryHeadings, FromFieldList) {
    const HeadingCase cases[] = {
        {"empty array", "[]", {}, false},
        {"empty array with blanks", "[ \n ]", {}, false},
        {"designer's multi-line list",
         "[\n   \"品名\",\n   \"数量\",\n   \"$打印份数$\"\n]\n",
         {"品名", "数量", "$打印份数$"},
         true},
        {"one line", R"(["品名","数量","$打印份数$"])", {"品名", "数量", "$打印份数$"}, true},
        {"one name", R"([ "  条码 " ])", {"  条码 "}, true},
        {"comma, quote and brackets stay in their name",
         R"(["a,b", "say \"hi\"", "[x]", "y]"])",
         {"a,b", "say \"hi\"", "[x]", "y]"},
         true},
        {"empty string element", R"(["a","","c"])", {"a", "", "c"}, true},
        {"only string elements", R"(["a",1,null,"b"])", {"a", "b"}, true},
        {"not JSON: split at commas", "品名, 数量 ,\"x\"", {"品名", "数量", "x"}, true},
        {"not JSON: broken array", "[\"a\",\"b\"", {"a", "b"}, true},
        {"not JSON: one name", "  \t单个\n", {"单个"}, true},
        {"not JSON: empty piece", "a,,c", {"a", "", "c"}, true},
        {"not an array", R"({"a":1})", {"{a:1}"}, true},
        {"empty text", "", {""}, true},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldListHeadings h = HeadingsFromFieldList(QString::fromUtf8(c.fieldList));
        EXPECT_EQ(h.headings, c.headings);
        EXPECT_EQ(h.printable, c.printable);
    }
}

// Rows in the Part's numbering (1 = heading row) over a fixture; row 6 is blank (blanks only).
const std::vector<QStringList> kFixture = {
    {"品名", "数量", "$打印份数$"}, // 1
    {"苹果", "3", "1"},             // 2
    {"梨", "", "2"},                // 3
    {"桃子", "5", ""},              // 4
    {"香蕉", "6", "1"},             // 5
    {"  ", "", "\t"},               // 6
    {"橙", "7", "1"},               // 7
    {"葡萄", "8", "1"},             // 8
    {"西瓜 \"大\"", "9", "1"},      // 9
};

// The object each fixture row must give, written out by hand.
std::string RowJson(int row) {
    // Index 0 is unused because Part rows start at 1. Index 10 is the all-empty object that any
    // row past the sheet gives, such as row 40 or rows 50 to 52. Keys are in sorted order,
    // matching PythonCanonicalJson.
    static const char* objects[] = {
        nullptr,
        R"({"$打印份数$":"$打印份数$","品名":"品名","数量":"数量"})",
        R"({"$打印份数$":"1","品名":"苹果","数量":"3"})",
        R"({"$打印份数$":"2","品名":"梨","数量":""})",
        R"({"$打印份数$":"","品名":"桃子","数量":"5"})",
        R"({"$打印份数$":"1","品名":"香蕉","数量":"6"})",
        R"({"$打印份数$":"\t","品名":"  ","数量":""})",
        R"({"$打印份数$":"1","品名":"橙","数量":"7"})",
        R"({"$打印份数$":"1","品名":"葡萄","数量":"8"})",
        R"({"$打印份数$":"1","品名":"西瓜 \"大\"","数量":"9"})",
        R"({"$打印份数$":"","品名":"","数量":""})",
    };
    return objects[row];
}

// A size above 1 means an object already follows the "[", so only later objects get a leading
// comma. For example, Rows({3, 4}) gives "[" + RowJson(3) + "," + RowJson(4) + "]".
std::string Rows(std::initializer_list<int> rows) {
    std::string out = "[";
    for (int row : rows) {
        if (out.size() > 1)
            out += ',';
        out += RowJson(row);
    }
    return out + "]";
}

// An area over Part rows `top`..`bottom` in the first column.
SheetArea RowArea(int top, int bottom) {
    // Fields run top, left, bottom, right, and Part rows become zero-based: RowArea(3, 5) is {2,
    // 0, 4, 0}.
    return {top - 1, 0, bottom - 1, 0};
}

// An empty `expected` means nothing may be sent, and an empty `message` means no message may be
// given.
struct RowCase {
    const char* name;
    PrintCommand command;
    std::vector<SheetArea> areas;
    int currentRow;       // Part numbering
    std::string expected; // payload, or empty when nothing is sent
    const char* message = "";
};

// ThisRow follows the current cell, not the area: a current cell in row 1 gives the heading
// message even with row 3 selected. AllRows runs from row 2 and stops before row 6, whose cells
// hold only blanks. SelectedAreas sends each area's top row in the order the areas were made.
// RowRange sends every row from the lowest top to the highest bottom of the areas and the current
// cell.
TEST(QuickEntryRows, CommandsOnFixture) {
    const QuickSheet sheet = qetest::SheetOf(kFixture);
    const RowCase cases[] = {
        {"this row: heading row alone",
         PrintCommand::ThisRow,
         {RowArea(1, 1)},
         1,
         "",
         kMsgHeadingRow},
        {"this row: current cell in the heading row",
         PrintCommand::ThisRow,
         {RowArea(3, 3)},
         1,
         "",
         kMsgHeadingRow},
        {"this row: rows 3-5 send row 3", PrintCommand::ThisRow, {RowArea(3, 5)}, 3, Rows({3})},
        {"this row: a blank row is sent as it is",
         PrintCommand::ThisRow,
         {RowArea(6, 6)},
         6,
         Rows({6})},
        {"this row: below the sheet", PrintCommand::ThisRow, {RowArea(40, 40)}, 40, Rows({10})},
        {"all rows stop at the blank row",
         PrintCommand::AllRows,
         {RowArea(8, 8)},
         8,
         Rows({2, 3, 4, 5})},
        {"selected: three areas in their order",
         PrintCommand::SelectedAreas,
         {RowArea(8, 9), RowArea(3, 3), RowArea(5, 7)},
         5,
         Rows({8, 3, 5})},
        {"selected: the heading row and a blank row",
         PrintCommand::SelectedAreas,
         {RowArea(1, 1), RowArea(6, 6), RowArea(50, 52)},
         1,
         Rows({1, 6, 10})},
        {"range: areas 3-4 and 8-9 send 3 to 9",
         PrintCommand::RowRange,
         {RowArea(3, 4), RowArea(8, 9)},
         8,
         Rows({3, 4, 5, 6, 7, 8, 9})},
        {"range: the current cell widens the range",
         PrintCommand::RowRange,
         {RowArea(4, 4)},
         2,
         Rows({2, 3, 4})},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRowsResult r =
            BuildPrintRows(c.command, sheet, c.areas, {c.currentRow - 1, 0}, true);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.send, !c.expected.empty());
        if (!r.send)
            continue;
        // The payload must be compact JSON with non-ASCII text left as raw UTF-8.
        EXPECT_EQ(r.payload.find("\\u"), std::string::npos) << "non-ASCII escaped";
        EXPECT_EQ(r.payload.find('\n'), std::string::npos) << "not compact";
        EXPECT_EQ(qetest::PythonCanonicalJson(r.payload), c.expected);
    }
}

// Row 1 of each sheet holds the headings. The area and the current cell are both on Part row 2,
// and AllRows starts there.
TEST(QuickEntryRows, HeadingRules) {
    struct Case {
        const char* name;
        std::vector<QStringList> rows;
        PrintCommand command;
        std::string expected;
    };
    const Case cases[] = {
        {"second row blank sends []",
         {{"a", "b"}, {" ", ""}, {"x", "y"}},
         PrintCommand::AllRows,
         "[]"},
        {"no heading in use sends []", {{"", "b"}, {"x", "y"}}, PrintCommand::AllRows, "[]"},
        {"equal headings keep the right-most value",
         {{"a", "b", "a"}, {"1", "2", "3"}},
         PrintCommand::AllRows,
         R"([{"a":"3","b":"2"}])"},
        {"a heading of blanks is in use; an empty one ends them",
         {{"a", " ", "c", "", "e"}, {"1", "2", "3", "4", "5"}},
         PrintCommand::AllRows,
         R"([{" ":"2","a":"1","c":"3"}])"},
        {"a value under a blank heading keeps the row",
         {{"a", " "}, {"", "x"}, {"", ""}},
         PrintCommand::AllRows,
         R"([{" ":"x","a":""}])"},
        {"the same object for every row",
         {{"a", "b"}, {"1", ""}, {"", "2"}},
         PrintCommand::AllRows,
         R"([{"a":"1","b":""},{"a":"","b":"2"}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRowsResult r =
            BuildPrintRows(c.command, qetest::SheetOf(c.rows), {{1, 0, 1, 0}}, {1, 0}, true);
        ASSERT_TRUE(r.send);
        EXPECT_EQ(qetest::PythonCanonicalJson(r.payload), c.expected);
    }
}

// An empty field list stops every command silently; the heading-row message still comes first.
TEST(QuickEntryRows, EmptyFieldListSendsNothing) {
    const QuickSheet sheet = qetest::SheetOf(kFixture);
    for (PrintCommand command : {PrintCommand::ThisRow, PrintCommand::AllRows,
                                 PrintCommand::SelectedAreas, PrintCommand::RowRange}) {
        // With an unprintable field list nothing is sent and no message is given, whatever the
        // command and areas.
        const PrintRowsResult r = BuildPrintRows(command, sheet, {RowArea(2, 3)}, {1, 0}, false);
        EXPECT_FALSE(r.send);
        EXPECT_TRUE(r.message.isEmpty());
    }
    // The heading-row check comes before the field-list check, so its message is still given.
    const PrintRowsResult heading =
        BuildPrintRows(PrintCommand::ThisRow, sheet, {RowArea(1, 1)}, {0, 0}, false);
    EXPECT_EQ(heading.message, QString::fromUtf8(kMsgHeadingRow));
}

// Rows of any length go out whole, and names and values keep characters JSON must escape.
TEST(QuickEntryRows, LongRowsAndEscapes) {
    // 6000 characters of text check that a long cell is sent whole and not cut short.
    const QString longText(6000, QChar(u'长'));
    const QuickSheet sheet =
        qetest::SheetOf({{"a.b", "x\\y", "名\"称"}, {longText, "\n", QString(QChar(u'\x01'))}});
    // AllRows needs no areas; it starts from the current row, which is Part row 2.
    const PrintRowsResult r = BuildPrintRows(PrintCommand::AllRows, sheet, {}, {1, 0}, true);
    ASSERT_TRUE(r.send);
    const std::string expected = "[{\"a.b\":\"" + longText.toStdString() +
                                 "\",\"x\\\\y\":\"\\n\",\"名\\\"称\":\"\\u0001\"}]";
    EXPECT_EQ(qetest::PythonCanonicalJson(r.payload), expected);
}

// FindNext searches row by row from the cell after the current one and matches parts of cells.
// From {1, 2}, the "1" in that cell is skipped and the next one is at {4, 2}. From {8, 0} the
// search wraps round to 桃子 at {3, 0}. A text found only in the current cell is found again after a
// full round, and no match gives an empty result.
TEST(QuickEntrySheet, FindAndSelectionAreas) {
    const QuickSheet sheet = qetest::SheetOf(kFixture);
    // Row by row after the current cell, wrapping round, case-insensitively.
    EXPECT_EQ(sheet.FindNext(QStringLiteral("1"), {1, 2}), (CellPos{4, 2}));
    EXPECT_EQ(sheet.FindNext(QStringLiteral("桃"), {8, 0}), (CellPos{3, 0}));
    EXPECT_EQ(sheet.FindNext(QStringLiteral("苹果"), {1, 0}), (CellPos{1, 0}));
    EXPECT_FALSE(sheet.FindNext(QStringLiteral("无"), {0, 0}));
    QuickSheet latin = qetest::SheetOf({{"Abc"}});
    EXPECT_EQ(latin.FindNext(QStringLiteral("aB"), {0, 0}), (CellPos{0, 0}));

    // A new SelectionAreas holds the single area {0, 0, 0, 0}. Start begins a fresh area and
    // ExtendTo moves the corner of the last area, keeping the area ordered, so {7, 1} extended to
    // {4, 3} gives {4, 1, 7, 3}. Add begins another area, and StartSpan appends the given span.
    SelectionAreas areas;
    EXPECT_EQ(areas.Areas(), (std::vector<SheetArea>{{0, 0, 0, 0}}));
    areas.Start({7, 1});
    areas.ExtendTo({4, 3});
    areas.Add({2, 0});
    areas.ExtendTo({3, 0});
    areas.StartSpan({9, 0}, {9, 51}, true);
    EXPECT_EQ(areas.Areas(), (std::vector<SheetArea>{{4, 1, 7, 3}, {2, 0, 3, 0}, {9, 0, 9, 51}}));
    // BoundingArea covers every area and also the given cell, so {12, 60} pushes the bottom and
    // right out.
    EXPECT_EQ(BoundingArea(areas.Areas(), {12, 60}), (SheetArea{2, 0, 12, 60}));
}

} // namespace

namespace {

// Python's csv module in its tab-separated spreadsheet dialect writes the clipboard form:
// tabs between cells, a cell holding a tab, a line end or a quote in quotes with its quotes
// doubled. argv: the rows as JSON. Prints the text written as a JSON string.
const char* kCsvWriter = R"(
import sys, csv, io, json
out = io.StringIO()
csv.writer(out, dialect='excel-tab', lineterminator='\n').writerows(json.loads(sys.argv[1]))
sys.stdout.write(json.dumps(out.getvalue()))
)";

// Turns UTF-8 literals into one row of cells.
QStringList Cells(std::initializer_list<const char*> cells) {
    QStringList out;
    for (const char* cell : cells)
        out << QString::fromUtf8(cell);
    return out;
}

} // namespace

// Each case goes to Python's csv writer as JSON rows. The text that comes back is compared with
// ClipboardText, and both texts must parse back into the same rows.
TEST(QuickEntrySheet, ClipboardFormAsSpreadsheetsWriteIt) {
    const std::vector<std::vector<QStringList>> cases = {
        {Cells({"a", "b"}), Cells({"c", "d"})},
        {Cells({"line1\nline2", "x"}), Cells({"", "after"})},
        {Cells({"tab\there", "say \"hi\"", "\"quoted\""})},
        {Cells({"名称", "", "尾"}), Cells({"\r\n", "a\"b\nc"})},
    };
    for (const auto& rows : cases) {
        QJsonArray json;
        for (const QStringList& row : rows)
            json.append(QJsonArray::fromStringList(row));
        const QString rowsJson =
            QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
        SCOPED_TRACE(rowsJson.toStdString());
        const auto r = sheetfixtures::RunPython(kCsvWriter, {rowsJson});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        // The script prints a bare JSON string, so it is wrapped in an array for QJsonDocument to
        // parse.
        const QString written = QJsonDocument::fromJson("[" + r.out + "]").array()[0].toString();
        // Ours leaves out the last line end, which a paste takes either way.
        EXPECT_EQ(ClipboardText(rows) + u'\n', written);
        EXPECT_EQ(RowsFromClipboardText(written), rows);
        EXPECT_EQ(RowsFromClipboardText(ClipboardText(rows)), rows);
    }
    // Line ends of every system, kept as they are inside a quoted cell; a quote inside an
    // unquoted cell is a plain character.
    struct ParseCase {
        const char* text;
        std::vector<QStringList> rows;
    } parsed[] = {
        {"a\tb\r\nc\td\r\n", {Cells({"a", "b"}), Cells({"c", "d"})}},
        {"a\rb", {Cells({"a"}), Cells({"b"})}},
        {"5\" disk\t\"x\r\ny\"\r\n", {Cells({"5\" disk", "x\r\ny"})}},
        {"a\t\n\nb", {Cells({"a", ""}), Cells({""}), Cells({"b"})}},
        {"", {}},
    };
    // Cases: CRLF and lone CR both end a row, a trailing tab gives an empty last cell, an empty
    // line gives one empty cell, and empty text gives no rows.
    for (const ParseCase& c : parsed) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RowsFromClipboardText(QString::fromUtf8(c.text)), c.rows);
    }
}
