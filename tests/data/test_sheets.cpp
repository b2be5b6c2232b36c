// Spreadsheet files written by independent writers (xlwt, openpyxl, LibreOffice, Python's
// zipfile for hand-made packages) read back through our readers and compared with xlrd; our
// template read back by openpyxl.

#include "data/DataPages.h"
#include "data/sheets/SheetDates.h"
#include "data/sheets/SheetFiles.h"
#include "data/sheets/XlsReader.h"
#include "data/sheets/XlsxReader.h"
#include "tests/data/DisplayOracle.h"
#include "tests/data/SheetFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vantrix;
using namespace sheetfixtures;

namespace {

QStringList RowTexts(const std::vector<SheetCell>& row) {
    QStringList out;
    for (const SheetCell& cell : row)
        out << VariantText(SheetCellVariant(cell));
    return out;
}

QString DateText(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    return VariantText(Variant::DateTime(QDate(y, m, d), QTime(h, mi, s)));
}

// A package made by hand with zipfile. argv: path, case name.
const char* kHandMade = R"(
import sys, zipfile, struct
path, case = sys.argv[1], sys.argv[2]
ct = '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>'
rootrels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
  '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="book/wb.xml"/>'
  '</Relationships>')
wb = ('<x:workbook xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
  'xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
  '<x:workbookPr date1904="%s"/><x:sheets>'
  '<x:sheet name="第一" sheetId="7" rel:id="rA"/><x:sheet name="Sheet 2" sheetId="1" rel:id="rB"/>'
  '</x:sheets></x:workbook>') % ('1' if case == 'date1904' else '0')
wbrels = ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
  '<Relationship Id="rB" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/book/s2.xml"/>'
  '<Relationship Id="rA" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="sheets/../sheets/one.xml"/>'
  '<Relationship Id="rS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="strings.xml"/>'
  '<Relationship Id="rT" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="st.xml"/>'
  '</Relationships>')
sst = ('<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
  '<si><t>品名</t></si>'
  '<si><r><rPr><b/></rPr><t xml:space="preserve">Rich </t></r><r><t>text</t></r><rPh><t>ignored</t></rPh></si>'
  '<si><t xml:space="preserve">  spaced  </t></si>'
  '<si><t>a_x000D_b</t></si></sst>')
styles = ('<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
  '<numFmts count="2"><numFmt numFmtId="164" formatCode="yyyy/m/d"/><numFmt numFmtId="165" formatCode="&quot;day&quot;0.00"/></numFmts>'
  '<cellXfs count="5"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/><xf numFmtId="21"/></cellXfs></styleSheet>')
one = ('<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
  '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="C1" t="s"><v>1</v></c><c t="inlineStr"><is><t>内联</t></is></c></row>'
  '<row r="3"><c r="A3" t="s"><v>2</v></c><c r="B3" s="1"><v>45356</v></c><c r="C3" s="2"><v>3.5</v></c>'
  '<c r="D3" s="4"><v>0.75</v></c><c r="E3" t="b"><v>0</v></c><c r="F3" t="str"><v>=x</v></c>'
  '<c r="G3" t="e"><v>#DIV/0!</v></c><c r="H3" s="3"/><c r="I3" t="s"><v>3</v></c></row>'
  '</sheetData></worksheet>')
two = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row><c><v>-7</v></c></row></sheetData></worksheet>'
if case == 'farrow': two = two.replace('<row>', '<row r="1048577">')
if case == 'farcol': two = two.replace('<c>', '<c r="XFE1">')
if case == 'badref': two = two.replace('<c>', '<c r="1A">')
if case == 'badxml': two = two.replace('</sheetData>', '')
if case == 'huge': wbrels = wbrels.replace('/book/s2.xml', 'big.xml')
if case == 'badstring': two = two.replace('<c>', '<c t="s">').replace('-7', '99')
parts = [('[Content_Types].xml', ct), ('_rels/.rels', rootrels), ('book/wb.xml', wb),
         ('book/_rels/wb.xml.rels', wbrels), ('book/strings.xml', sst), ('book/st.xml', styles),
         ('book/sheets/one.xml', one), ('book/s2.xml', two)]
with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
    for name, text in parts: z.writestr(name, text.encode('utf-8'))
    if case == 'huge':
        z.writestr('book/big.xml', b'\0' * (80 << 20))
if case == 'lying':
    # Both headers of the second sheet claim 10 bytes; it inflates to more.
    data = bytearray(open(path, 'rb').read())
    name = b'book/s2.xml'
    i = 0
    while True:
        i = data.find(name, i + 1)
        if i < 0: break
        if data[i-30:i-26] == b'PK\x03\x04': struct.pack_into('<I', data, i - 30 + 22, 10)
        if data[i-46:i-42] == b'PK\x01\x02': struct.pack_into('<I', data, i - 46 + 24, 10)
    open(path, 'wb').write(bytes(data))
)";

class SheetFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(SheetFiles, FixturesOfBothFormatsReadAsWritten) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.file);
        const QString path = Path(QString::fromUtf8(c.file));
        ASSERT_PYTHON(c.script, path);
        QStringList names;
        QString error;
        ASSERT_TRUE(ReadSheetNames(path, names, error)) << error.toStdString();
        EXPECT_EQ(names, (QStringList{QStringLiteral("数据"), QStringLiteral("Second")}));
        SheetRows rows;
        ASSERT_TRUE(ReadSheet(path, QStringLiteral("数据"), rows, error)) << error.toStdString();
        const Grid grid = Dense(rows);
        ASSERT_EQ(grid.size(), 3u);
        EXPECT_EQ(RowTexts(grid[0]), (QStringList{"A", "B", QStringLiteral("数量")}));
        EXPECT_EQ(RowTexts(grid[1]), (QStringList{"2", "1.25", QStringLiteral("文本")}));
        EXPECT_EQ(grid[2][0].kind, SheetCell::Kind::Date);
        EXPECT_EQ(RowTexts(grid[2]),
                  (QStringList{DateText(2024, 3, 5), QString::fromUtf8(c.boolText),
                               DateText(2024, 3, 5, 13, 45, 30)}));
        EXPECT_FALSE(ReadSheet(path, QStringLiteral("Sheet1"), rows, error));
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(SheetFiles, HandMadePackageFollowsRelationshipsStringsAndStyles) {
    const QString path = Path("hand.xlsx");
    ASSERT_PYTHON(kHandMade, path, "plain");
    XlsxWorkbook book;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString error;
    ASSERT_TRUE(book.Open(file.readAll(), error)) << error.toStdString();
    EXPECT_EQ(book.SheetNames(), (QStringList{QStringLiteral("第一"), "Sheet 2"}));

    SheetRows rows;
    ASSERT_TRUE(book.ReadSheet(0, rows, error)) << error.toStdString();
    Grid grid = Dense(rows);
    ASSERT_EQ(grid.size(), 3u);
    EXPECT_EQ(RowTexts(grid[0]),
              (QStringList{QStringLiteral("品名"), "", "Rich text", QStringLiteral("内联")}));
    EXPECT_TRUE(grid[1].empty());
    EXPECT_EQ(RowTexts(grid[2]),
              (QStringList{"  spaced  ", DateText(2024, 3, 5), "3.5",
                           VariantText(Variant::DateTime(QDate(1899, 12, 30), QTime(18, 0))),
                           "FALSE", "=x", "#DIV/0!", "", "a\rb"}));

    ASSERT_TRUE(book.ReadSheet(1, rows, error));
    ASSERT_EQ(Dense(rows).size(), 1u);
    EXPECT_EQ(RowTexts(Dense(rows)[0]), QStringList{"-7"});

    // The 1904 date system counts from 1904-01-01.
    ASSERT_PYTHON(kHandMade, path, "date1904");
    ASSERT_TRUE(ReadSheet(path, QStringLiteral("第一"), rows, error)) << error.toStdString();
    EXPECT_EQ(VariantText(SheetCellVariant(Dense(rows)[2][1])), DateText(2028, 3, 6));
}

TEST_F(SheetFiles, HostileFilesGiveAMessage) {
    const QString xls = Path("good.xls");
    ASSERT_PYTHON(kXlsFixture, xls);
    QFile good(xls);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    struct Case {
        const char* name;
        QByteArray bytes;     // written as is when not empty
        const char* handMade; // else a hand-made package of this case
    };
    const Case cases[] = {
        {"truncated.xls", bytes.left(bytes.size() / 2), nullptr},
        {"header-only.xls", bytes.left(512), nullptr},
        {"corrupt.xlsx", QByteArray("PK\x03\x04", 4) + QByteArray(300, '\x5a'), nullptr},
        {"text.xlsx", QByteArray("A,B\n1,2\n"), nullptr},
        {"huge.xlsx", {}, "huge"},
        {"lying.xlsx", {}, "lying"},
        {"farrow.xlsx", {}, "farrow"},
        {"farcol.xlsx", {}, "farcol"},
        {"badref.xlsx", {}, "badref"},
        {"badxml.xlsx", {}, "badxml"},
        {"badstring.xlsx", {}, "badstring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromUtf8(c.name));
        if (c.handMade) {
            ASSERT_PYTHON(kHandMade, path, QString::fromUtf8(c.handMade));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QStringList names;
        QString error;
        SheetRows rows = KeptRows();
        const bool listed = ReadSheetNames(path, names, error);
        if (listed) {
            EXPECT_FALSE(ReadSheet(path, names.last(), rows, error));
        }
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(rows.size(), 1u) << "rows replaced on failure";
    }
    QString error;
    QStringList names;
    EXPECT_FALSE(ReadSheetNames(Path("missing.xlsx"), names, error));
    EXPECT_TRUE(error.contains("missing.xlsx"));
}

// Rows end with the last row holding a value: an empty text far down is no value.
TEST_F(SheetFiles, EmptyTextsFarDownMakeNoRows) {
    const char* write = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = 'h'
ws['A2'] = 1
ws['B2'] = ''
ws['B1048576'] = ''
wb.save(sys.argv[1])
)";
    const QString path = Path("empty-far.xlsx");
    const auto r = RunPython(write, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    SheetRows rows;
    QString error;
    ASSERT_TRUE(ReadSheet(path, "Sheet", rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (SheetRow{1, {{0, SheetCell::Num(1)}}}));
}

TEST_F(SheetFiles, HeadingWorkbookReadsBackInOpenpyxl) {
    const char* check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(wb.sheetnames, ws.max_row, ws.max_column)
print('|'.join(str(c.value) for c in ws[1]))
)";
    const QString path = Path("template.xlsx");
    const QStringList headings{"Name", QStringLiteral("数量"), QStringLiteral("$打印份数$"), "B"};
    QString error;
    ASSERT_EQ(WriteHeadingWorkbook(path, headings, error), HeadingWriteResult::Ok)
        << error.toStdString();
    const auto r = RunPython(check, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("['Sheet1'] 1 4\nName|数量|$打印份数$|B\n"));
    QStringList names;
    SheetRows rows;
    ASSERT_TRUE(ReadSheet(path, "Sheet1", rows, error));
    ASSERT_EQ(Dense(rows).size(), 1u);
    EXPECT_EQ(RowTexts(Dense(rows)[0]), headings);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files) == QStringList{"template.xlsx"})
        << "no temporary file left beside the target";
}

TEST_F(SheetFiles, FailedWriteKeepsTheOldFile) {
    const QString path = Path("old.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    QString error;
    // A cell text longer than a sheet allows fails while the workbook is built.
    EXPECT_EQ(WriteHeadingWorkbook(path, {QString(40000, 'x')}, error),
              HeadingWriteResult::BuildFailed);
    EXPECT_FALSE(error.isEmpty());
    // So does a number format holding a character no workbook holds, naming its cell.
    for (const QString& code : {QStringLiteral("0.0\x01"), QStringLiteral("0") + QChar(0xD800),
                                QStringLiteral("0") + QChar(0xFFFF)}) {
        error.clear();
        const std::vector<SheetWriteCell> cells{{0, 0, QStringLiteral("A")},
                                                {3, 1, SheetCell::Kind::Number, 1.5, code}};
        EXPECT_EQ(WriteWorkbook(path, QStringLiteral("S"), cells, false, error),
                  SheetWriteResult::BuildFailed);
        EXPECT_TRUE(error.contains(QStringLiteral("B4"))) << error.toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    // A folder in the way cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.xlsx"));
    EXPECT_EQ(WriteHeadingWorkbook(Path("folder.xlsx"), {"A"}, error),
              HeadingWriteResult::ReplaceFailed);
    EXPECT_TRUE(QFileInfo(Path("folder.xlsx")).isDir());
}

// A date code of 134 bytes whose 127th byte falls inside a character.
const char kLongChineseCode[] =
    R"([$-804]yyyy"年"m"月"d"日""（这是一个很长的中文格式说明文字，用于测试格式代码的长度限制问题）" aaaa)";
// A quoted note longer than 127 bytes, ahead of the number part of a code.
const std::string kLongNote =
    R"("Amount due on the customer's account statement, rounded to the )"
    R"(cent and shown in the local currency of the issuing branch office: ")";

// Numbers, dates and booleans written as values under their formats, read back by openpyxl:
// its value and type, the format code it reports and the stored format id. A date's serial
// is taken in the workbook's own day count, so openpyxl finds the same date in both.
TEST_F(SheetFiles, WorkbookKeepsValuesTypesAndFormats) {
    const char* check = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
print(wb.epoch.year)
for row in ws.iter_rows():
    for c in row:
        if c.value is not None:
            print(c.coordinate, type(c.value).__name__, repr(c.value), c.number_format,
                  c._style.numFmtId if c.has_style else 0)
)";
    using K = SheetCell::Kind;
    struct Case {
        K kind;
        double number; // a date: days from 1899-12-30, taken into the workbook's count
        std::string format;
        std::string openpyxl; // type, value, format code, format id
    };
    const Case cases[] = {
        {K::Number, 1234567, "#,##0,", "int 1234567 #,##0, 164"},
        {K::Number, 0.12345, "0.00%", "float 0.12345 0.00% 10"},
        {K::Number, 6222021234567891, "0", "int 6222021234567891 0 1"},
        // 16 digits do not say this one.
        {K::Number, 0.1 + 0.2, "", "float 0.30000000000000004 General 0"},
        {K::Number, -1.5e300, "0.00E+00", "float -1.5e+300 0.00E+00 11"},
        // A code is stored as it reads, also the Chinese form of a built-in one.
        {K::Date, 45356, "yyyy-m-d", "datetime datetime.datetime(2024, 3, 5, 0, 0) yyyy-m-d 165"},
        {K::Date, 45356.573263888889, "yyyy\"年\"m\"月\"d\"日\" hh:mm:ss",
         "datetime datetime.datetime(2024, 3, 5, 13, 45, 30) yyyy\"年\"m\"月\"d\"日\" "
         "hh:mm:ss 166"},
        // A date without a format gets a date format.
        {K::Date, 45356.5, "", "datetime datetime.datetime(2024, 3, 5, 12, 0) yyyy-m-d h:mm 167"},
        {K::Bool, 1, "", "bool True General 0"},
        // No workbook holds it: its text in its place.
        {K::Number, std::numeric_limits<double>::infinity(), "0.00", "str '#NUM!' General 0"},
        // Codes longer than the writing library keeps (127 bytes) go out whole: one cut inside
        // a character, two alike in their first 127 bytes.
        {K::Date, 45356.5, kLongChineseCode,
         "datetime datetime.datetime(2024, 3, 5, 12, 0) " + std::string(kLongChineseCode) + " 168"},
        {K::Number, 1234.5, kLongNote + "#,##0.00", "float 1234.5 " + kLongNote + "#,##0.00 169"},
        {K::Number, 1234.5, kLongNote + "0.000", "float 1234.5 " + kLongNote + "0.000 170"},
    };
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904" : "1900");
        std::vector<SheetWriteCell> cells{{0, 0, QStringLiteral("文本")}};
        QStringList want{date1904 ? "1904" : "1899", "A1 str '文本' General 0"};
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            double number = c.number;
            if (c.kind == K::Date) {
                SheetCell date;
                ASSERT_TRUE(DateFromSerial(c.number, false, date));
                number = SerialFromDate(date.date, date.time, date1904);
            }
            cells.emplace_back(int(i) + 1, 0, c.kind, number, QString::fromStdString(c.format));
            want << QStringLiteral("A%1 %2").arg(i + 2).arg(QString::fromStdString(c.openpyxl));
        }
        const QString path = Path(date1904 ? "d1904.xlsx" : "d1900.xlsx");
        QString error;
        ASSERT_EQ(WriteWorkbook(path, QStringLiteral("S"), cells, date1904, error),
                  SheetWriteResult::Ok)
            << error.toStdString();
        const auto r = RunPython(check, {path});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out.trimmed().toStdString(), want.join(u'\n').toStdString());
    }
}

// Every first-sheet name, column A text and column B number format code of each workbook as
// xlrd and openpyxl give them back, each text as the hex of its UTF-16 units (so NULs and lone
// surrogates come through). argv: workbooks.
const char* kReadStrings = R"(
import sys, json, openpyxl, xlrd
def units(text):
    return text.encode('utf-16-le', 'surrogatepass').hex()
out = []
for path in sys.argv[1:]:
    book = xlrd.open_workbook(path)
    sheet = book.sheet_by_index(0)
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    rows = range(1, ws.max_row + 1)
    out.append({
        'xlrd': [units(book.sheet_names()[0])] +
                [units(sheet.cell_value(r, 0)) for r in range(sheet.nrows)],
        'openpyxl': [units(ws.title)] + [units(ws.cell(r, 1).value or '') for r in rows],
        'xlrdCodes': sorted(units(f.format_str) for k, f in book.format_map.items() if k >= 164),
        'openpyxlCodes': [units(ws.cell(r, 2).number_format) for r in rows
                          if ws.cell(r, 2).value is not None]})
print(json.dumps(out))
)";

QString FromUnits(const QJsonValue& hex) {
    const QByteArray bytes = QByteArray::fromHex(hex.toString().toLatin1());
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

QStringList FromUnits(const QJsonArray& array) {
    QStringList out;
    for (const QJsonValue& hex : array)
        out << FromUnits(hex);
    return out;
}

// A text as openpyxl 3.0 reads it: it leaves the "_xHHHH_" escape of a character XML cannot
// carry in the text.
QString AsOpenpyxlReadsIt(const QString& text) {
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
            out += QStringLiteral("_x%1_")
                       .arg(uint(c), 4, 16, QChar(u'0'))
                       .toUpper()
                       .replace(QStringLiteral("_X"), QStringLiteral("_x"));
        else
            out += ch;
    }
    return out;
}

// Texts, sheet names and number format codes as programs store them, written and read back
// by our reader, xlrd and openpyxl: a character XML cannot carry goes in the format's escape,
// a "_xHHHH_" in the text stays itself, a tab or line end in a name or code stays.
TEST_F(SheetFiles, WrittenStringsReadBackInEveryReader) {
    const QString ffff(QChar(0xFFFF)), fffe(QChar(0xFFFE));
    const struct {
        QString text;
        bool openpyxlKeeps = true; // openpyxl 3.0 also takes "_x005F_" alone for "_"
    } texts[] = {
        {QStringLiteral("_x0041_ and _x005f_x0041_")},
        {QStringLiteral("_x005F_"), false},
        {QStringLiteral("_x0x41_ _X0041_ _x 41 _ _x+041_ _x41_")}, // no escapes
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {QStringLiteral("c\x01"
                        "d\x1F")},
        {QStringLiteral("e\rf\r\ng\nh\ti")},
        {QStringLiteral("ff ") + ffff + QStringLiteral(" fe ") + fffe},
        {QStringLiteral("emoji 😀 𠀀")},
        {QStringLiteral(" &<>\"' ")},
        {QStringLiteral("QvrEscapedText1")},
        {QStringLiteral("QvrEscapedText1 more")},
        {QStringLiteral("c\x01"
                        "d\x1F")}, // the same text again
        {QString(kMaxCellTextLength, QChar(0xFFFF))},
    };
    const QStringList codes{QStringLiteral("0\"a\tb\""), QStringLiteral("0\"a\rb\""),
                            QStringLiteral("0\"a\nb\""), QStringLiteral("0\"a\r\nb\" 0.00")};
    std::vector<SheetWriteCell> cells;
    for (size_t i = 0; i < std::size(texts); ++i)
        cells.emplace_back(int(i), 0, texts[i].text);
    for (qsizetype i = 0; i < codes.size(); ++i)
        cells.emplace_back(int(i), 1, SheetCell::Kind::Number, 3, codes[i]);
    // The sheet names each workbook has: the first one holds the cells above.
    const QStringList names{QStringLiteral("S\tx😀"),
                            QStringLiteral("a\rb"),
                            QStringLiteral("a\nb"),
                            QString(kMaxSheetNameLength, u'表'),
                            QStringLiteral("😀").repeated(15) + u'x',
                            QStringLiteral("History"),
                            QStringLiteral("a_x41_b")};
    QStringList paths;
    for (qsizetype n = 0; n < names.size(); ++n) {
        paths << Path(QStringLiteral("strings-%1.xlsx").arg(n));
        const std::vector<SheetWriteCell> one{{0, 0, QStringLiteral("x")}};
        QString error;
        ASSERT_EQ(WriteWorkbook(paths[n], names[n], n == 0 ? cells : one, false, error),
                  SheetWriteResult::Ok)
            << names[n].toStdString() << ": " << error.toStdString();
    }

    // Our reader.
    QString error;
    for (qsizetype n = 0; n < names.size(); ++n) {
        QStringList read;
        ASSERT_TRUE(ReadSheetNames(paths[n], read, error)) << error.toStdString();
        EXPECT_EQ(read, QStringList{names[n]});
    }
    SheetRows rows;
    ASSERT_TRUE(ReadSheet(paths[0], names[0], rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), std::size(texts));
    for (size_t i = 0; i < std::size(texts); ++i) {
        ASSERT_NE(rows[i].Find(0), nullptr);
        EXPECT_EQ(rows[i].Find(0)->text, texts[i].text) << i;
        if (i < size_t(codes.size())) {
            ASSERT_NE(rows[i].Find(1), nullptr);
            EXPECT_EQ(rows[i].Find(1)->format.code(), codes[qsizetype(i)]);
        }
    }

    // xlrd and openpyxl.
    const auto r = RunPython(kReadStrings, paths);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray books = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(books.size(), names.size());
    for (qsizetype n = 0; n < names.size(); ++n) {
        SCOPED_TRACE(names[n].toStdString());
        const QStringList xlrd = FromUnits(books[n]["xlrd"].toArray());
        const QStringList openpyxl = FromUnits(books[n]["openpyxl"].toArray());
        ASSERT_FALSE(xlrd.isEmpty());
        ASSERT_FALSE(openpyxl.isEmpty());
        EXPECT_EQ(xlrd[0], names[n]);
        EXPECT_EQ(openpyxl[0], names[n]);
    }
    const QStringList xlrd = FromUnits(books[0]["xlrd"].toArray()).mid(1);
    const QStringList openpyxl = FromUnits(books[0]["openpyxl"].toArray()).mid(1);
    ASSERT_EQ(xlrd.size(), qsizetype(std::size(texts)));
    ASSERT_EQ(openpyxl.size(), qsizetype(std::size(texts)));
    for (size_t i = 0; i < std::size(texts); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(xlrd[qsizetype(i)], texts[i].text);
        if (texts[i].openpyxlKeeps) {
            EXPECT_EQ(openpyxl[qsizetype(i)], AsOpenpyxlReadsIt(texts[i].text));
        }
    }
    EXPECT_EQ(FromUnits(books[0]["openpyxlCodes"].toArray()), codes);
    QStringList sorted = codes;
    sorted.sort();
    EXPECT_EQ(FromUnits(books[0]["xlrdCodes"].toArray()), sorted);
}

// `text` with each character outside printable ASCII as \uHHHH, for messages.
std::string Shown(const QString& text) {
    std::string out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x20 && c < 0x7F)
            out += char(c);
        else
            out += "\\u" +
                   QString::number(uint(c), 16).toUpper().rightJustified(4, u'0').toStdString();
    }
    return out;
}

// A text as LibreOffice keeps it: in a text with a line feed, each carriage return (alone or
// before a line feed) becomes a line feed.
QString AsLibreOfficeKeepsIt(QString text) {
    if (text.contains(u'\n'))
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return text;
}

// Texts holding what reads like a "_xHHHH_" escape, whole or nearly (upper and lower hex, three
// and five digits, "_x" alone, doubled "_"), next to every character the export writes
// otherwise than as itself: the characters XML cannot carry, "_", the carriage return and the
// markup characters; the tab and line feed beside them. A table of each look-alike before and
// after each such character, and texts drawn at random from the same pieces.
std::vector<QString> EscapeLookAlikeTexts() {
    const QStringList lookAlikes{
        QStringLiteral("_x1A2B"),  QStringLiteral("_x1a2b"),  QStringLiteral("_xFFFF"),
        QStringLiteral("_x001D"),  QStringLiteral("_x005F"),  QStringLiteral("_x005f"),
        QStringLiteral("_x1A2"),   QStringLiteral("_x1A2B3"), QStringLiteral("_x"),
        QStringLiteral("_x4"),     QStringLiteral("_x1F"),    QStringLiteral("_x00D"),
        QStringLiteral("__x1A2B"), QStringLiteral("_x1A2B_"), QStringLiteral("x1A2B_"),
        QStringLiteral("_"),       QStringLiteral("__"),
    };
    QStringList written; // each character the export writes otherwise than as itself
    for (char16_t c = 0; c < 0x20; ++c)
        written << QString(QChar(c));
    for (const char16_t c : {u'\uFFFE', u'\uFFFF', u'_', u'&', u'<', u'>', u'"', u'\''})
        written << QString(QChar(c));

    std::vector<QString> texts{QStringLiteral("LOT_x1A2B\x1D"
                                              "21ABC"),
                               QStringLiteral("A_xFFFF") + QChar(0xFFFF)};
    for (const QString& like : lookAlikes) {
        for (const QString& c : written) {
            texts.push_back(like + c);
            texts.push_back(QStringLiteral("LOT") + like + c + QStringLiteral("21ABC"));
            texts.push_back(c + like);
            texts.push_back(like + c + like + c);
        }
    }
    QStringList pieces = lookAlikes + written;
    pieces << QStringLiteral("x") << QStringLiteral("X") << QStringLiteral("0")
           << QStringLiteral("1A") << QStringLiteral("2b") << QStringLiteral("FFF")
           << QStringLiteral("5F") << QStringLiteral("D") << QStringLiteral("中");
    std::mt19937 random(74);
    for (int n = 0; n < 800; ++n) {
        QString text;
        for (int k = std::uniform_int_distribution<int>(1, 14)(random); k > 0; --k)
            text += pieces[std::uniform_int_distribution<qsizetype>(0, pieces.size() - 1)(random)];
        texts.push_back(text);
    }
    return texts;
}

// Every such text exported and read back gives the text itself: by our reader and xlrd, which
// undo the escapes; by LibreOffice, which also takes "_x" with fewer than four digits and "_"
// for a character; and by openpyxl 3.0, which leaves the escapes of the characters XML cannot
// carry as they are and drops every "x005F_" it finds (so it cannot give back a text that reads
// with one).
TEST_F(SheetFiles, EscapeLookAlikesReadBackAsThemselves) {
    const std::vector<QString> texts = EscapeLookAlikeTexts();
    std::vector<SheetWriteCell> cells;
    for (size_t i = 0; i < texts.size(); ++i)
        cells.emplace_back(int(i), 0, texts[i]);
    const QString path = Path(QStringLiteral("look-alikes.xlsx"));
    QString error;
    ASSERT_EQ(WriteWorkbook(path, QStringLiteral("S"), cells, false, error), SheetWriteResult::Ok)
        << error.toStdString();

    SheetRows rows;
    ASSERT_TRUE(ReadSheet(path, QStringLiteral("S"), rows, error)) << error.toStdString();
    const auto r = RunPython(kReadStrings, {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray books = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(books.size(), 1);
    const QStringList xlrd = FromUnits(books[0]["xlrd"].toArray()).mid(1);
    const QStringList openpyxl = FromUnits(books[0]["openpyxl"].toArray()).mid(1);
    const ShownRows shown = LibreOfficeShows(dir.path(), {path})[QFileInfo(path).fileName()];
    ASSERT_EQ(rows.size(), texts.size());
    ASSERT_EQ(shown.size(), texts.size());
    ASSERT_EQ(xlrd.size(), qsizetype(texts.size()));
    ASSERT_EQ(openpyxl.size(), qsizetype(texts.size()));

    std::vector<std::string> wrong;
    const auto check = [&](const char* reader, const QString& text, const QString& want,
                           const QString& got) {
        if (got != want)
            wrong.push_back(std::string(reader) + " read " + Shown(text) + " as " + Shown(got));
    };
    for (size_t i = 0; i < texts.size(); ++i) {
        const SheetCell* cell = rows[i].Find(0);
        check("ours", texts[i], texts[i], cell ? cell->text : QStringLiteral("(no cell)"));
        check("xlrd", texts[i], texts[i], xlrd[qsizetype(i)]);
        const QString openpyxlView = AsOpenpyxlReadsIt(texts[i]);
        if (!openpyxlView.contains(QLatin1String("x005F_")))
            check("openpyxl", texts[i], openpyxlView, openpyxl[qsizetype(i)]);
        check("LibreOffice", texts[i], AsLibreOfficeKeepsIt(texts[i]), shown[i].value(0));
    }
    if (!wrong.empty()) {
        std::string some; // the first few are enough to see the fault
        for (size_t i = 0; i < std::min<size_t>(wrong.size(), 12); ++i)
            some += wrong[i] + '\n';
        ADD_FAILURE() << wrong.size() << " texts read back as others, among them:\n" << some;
    }
}

// What no workbook holds so that programs read it back is refused with the sheet or the cell
// named, and the file it would have replaced keeps its bytes.
TEST_F(SheetFiles, StringsNoWorkbookHoldsAreRefused) {
    const QString path = Path("old.xlsx");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old contents");
    }
    const auto refused = [&](const QString& sheet, const std::vector<SheetWriteCell>& cells,
                             const QString& named) {
        QString error;
        EXPECT_EQ(WriteWorkbook(path, sheet, cells, false, error), SheetWriteResult::BuildFailed);
        EXPECT_TRUE(error.contains(named)) << error.toStdString();
    };
    const struct {
        QString name;
        QString shown; // as the message shows it
    } names[] = {
        {QString(), QStringLiteral("工作表“”的名称为空")},
        {QString(kMaxSheetNameLength + 1, u'a'), QStringLiteral("超过了 31 个字符")},
        {QStringLiteral("😀").repeated(16), QStringLiteral("超过了 31 个字符")}, // 32 UTF-16 units
        {QStringLiteral("a[b"), QStringLiteral("含有“[”")},
        {QStringLiteral("a]b"), QStringLiteral("含有“]”")},
        {QStringLiteral("a:b"), QStringLiteral("含有“:”")},
        {QStringLiteral("a*b"), QStringLiteral("含有“*”")},
        {QStringLiteral("a?b"), QStringLiteral("含有“?”")},
        {QStringLiteral("a/b"), QStringLiteral("含有“/”")},
        {QStringLiteral("a\\b"), QStringLiteral("含有“\\”")},
        {QStringLiteral("'a"), QStringLiteral("以单引号开头或结尾")},
        {QStringLiteral("a'"), QStringLiteral("以单引号开头或结尾")},
        {QStringLiteral("S\x01heet"),
         QStringLiteral("工作表“S<U+0001>heet”的名称含有工作簿无法保存")},
        {QStringLiteral("S") + QChar(0), QStringLiteral("“S<U+0000>”")},
        {QStringLiteral("S") + QChar(0xFFFF), QStringLiteral("“S<U+FFFF>”")},
        {QStringLiteral("S") + QChar(0xD83D), QStringLiteral("“S<U+D83D>”")},
        {QStringLiteral("S_x0041_"), QStringLiteral("“S_x0041_”的名称含有“_x”")},
    };
    const std::vector<SheetWriteCell> plain{{0, 0, QStringLiteral("A")}};
    for (const auto& c : names) {
        SCOPED_TRACE(c.name.toStdString());
        refused(c.name, plain, c.shown);
    }
    for (const QString& text :
         {QStringLiteral("a") + QChar(0xD800) + u'b', QStringLiteral("a") + QChar(0xDC00),
          QStringLiteral("a") + QChar(0xD83D)}) {
        refused(QStringLiteral("S"), {{0, 0, QStringLiteral("A")}, {2, 3, text}},
                QStringLiteral("单元格 D3 的内容含有不成对的代理字符"));
        // Also as the text of a number no workbook holds.
        refused(
            QStringLiteral("S"),
            {{1, 1, SheetCell::Kind::Number, std::numeric_limits<double>::infinity(), {}, text}},
            QStringLiteral("单元格 B2 "));
    }
    refused(QStringLiteral("S"),
            {{4, 0, SheetCell::Kind::Number, 3, QStringLiteral("0\"_x0041_\"")}},
            QStringLiteral("单元格 A5 的数字格式含有“_x0041_”"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old contents"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.xlsx"});
}

// A workbook that counts its days from 1904 says so when read, also when no cell shows it.
TEST_F(SheetFiles, ReadersTellTheDateSystemOfAWorkbookOfTexts) {
    const char* write = R"(
import sys, openpyxl, xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904
for date1904, xlsx, xls in ((True, sys.argv[1], sys.argv[2]), (False, sys.argv[3], sys.argv[4])):
    wb = openpyxl.Workbook()
    if date1904: wb.epoch = CALENDAR_MAC_1904
    wb.active['A1'] = 'text'
    wb.save(xlsx)
    book = xlwt.Workbook(); book.dates_1904 = date1904
    book.add_sheet('Sheet').write(0, 0, 'text')
    book.save(xls)
)";
    const QStringList paths{Path("t1904.xlsx"), Path("t1904.xls"), Path("t1900.xlsx"),
                            Path("t1900.xls")};
    ASSERT_PYTHON(write, paths[0], paths[1], paths[2], paths[3]);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i].toStdString());
        QStringList names;
        SheetRows rows;
        bool date1904 = i >= 2;
        QString error;
        ASSERT_TRUE(ReadSheetNames(paths[i], names, error)) << error.toStdString();
        ASSERT_TRUE(ReadSheet(paths[i], names.first(), rows, error, &date1904))
            << error.toStdString();
        EXPECT_EQ(date1904, i < 2);
        EXPECT_EQ(rows.size(), 1u);
    }
}

// A serial day number and its date and time are one value: each way back gives the other,
// in both day counts; 1900's non-existent 1900-02-29 (serial 60) reads as 1900-03-01.
TEST(SheetDatesTest, SerialsAndDatesTurnIntoEachOther) {
    const struct {
        double serial;
        bool date1904;
        QDate date;
        QTime time;
    } cases[] = {
        {0, false, {1899, 12, 30}, {0, 0}},
        {0.75, false, {1899, 12, 30}, {18, 0}},
        {1, false, {1900, 1, 1}, {0, 0}},
        {59.5, false, {1900, 2, 28}, {12, 0}},
        {61, false, {1900, 3, 1}, {0, 0}},
        {45356 + 49530 / 86400.0, false, {2024, 3, 5}, {13, 45, 30}},
        {2958465 + 86399 / 86400.0, false, {9999, 12, 31}, {23, 59, 59}},
        {0, true, {1904, 1, 1}, {0, 0}},
        {1.5, true, {1904, 1, 2}, {12, 0}},
        {43894, true, {2024, 3, 5}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        SheetCell cell;
        ASSERT_TRUE(DateFromSerial(c.serial, c.date1904, cell));
        EXPECT_EQ(cell.date, c.date);
        EXPECT_EQ(cell.time, c.time);
        EXPECT_EQ(cell.date1904, c.date1904);
        EXPECT_EQ(SerialFromDate(c.date, c.time, c.date1904), c.serial);
    }
    SheetCell cell;
    ASSERT_TRUE(DateFromSerial(60, false, cell));
    EXPECT_EQ(cell.date, QDate(1900, 3, 1));
}

} // namespace

// Formulas written by openpyxl, calculated and saved as .xls by LibreOffice, read back by xlrd
// as JSON rows of [type, value] (xlrd's cell types; errors as their texts). argv: folder.
const char* kFormulaWorkbook = R"(
import sys, os, json, subprocess, openpyxl, xlrd
folder = sys.argv[1]
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '公式'
ws.append(['和', '文本', '行', '真', '错', '日期', '长文本', '比较'])
ws.append(['=1+2', '="abc"&"def"', '=ROW()*100', '=TRUE()', '=NA()', '=DATE(2024,3,5)+0.5',
           '=REPT("长x",5000)', '=1>2'])
ws['F2'].number_format = 'YYYY-MM-DD HH:MM'
ws.append(['=1/0', '=""', '=3.14159265*2', None, None, None, None, '=A2&"件"'])
wb.save(os.path.join(folder, 'f.xlsx'))
subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'profile'),
                '--headless', '--convert-to', 'xls', '--outdir', folder,
                os.path.join(folder, 'f.xlsx')], check=True, capture_output=True, timeout=220)
book = xlrd.open_workbook(os.path.join(folder, 'f.xls'))
sheet = book.sheet_by_index(0)
rows = []
for r in range(sheet.nrows):
    row = []
    for c in sheet.row(r):
        if c.ctype == xlrd.XL_CELL_ERROR:
            row.append([c.ctype, xlrd.error_text_from_code[c.value]])
        elif c.ctype == xlrd.XL_CELL_DATE:
            row.append([c.ctype, list(xlrd.xldate_as_tuple(c.value, book.datemode))])
        else:
            row.append([c.ctype, c.value])
    rows.append(row)
print(json.dumps({'sheets': book.sheet_names(), 'rows': rows}))
)";

TEST_F(SheetFiles, XlsFormulaResultsReadAsXlrdReadsThem) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    const auto made = RunPythonWithOffice(kFormulaWorkbook, {dir.path()});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QJsonObject oracle = QJsonDocument::fromJson(made.out).object();
    const QString path = Path("f.xls");

    QStringList names;
    QString error;
    ASSERT_TRUE(ReadSheetNames(path, names, error)) << error.toStdString();
    EXPECT_EQ(QJsonArray::fromStringList(names), oracle["sheets"].toArray());
    SheetRows rows;
    ASSERT_TRUE(ReadSheet(path, names.first(), rows, error)) << error.toStdString();
    const QJsonArray expected = oracle["rows"].toArray();
    const Grid grid = Dense(rows);
    ASSERT_EQ(grid.size(), size_t(expected.size()));
    int formulas = 0;
    for (qsizetype r = 0; r < expected.size(); ++r) {
        const QJsonArray want = expected[r].toArray();
        for (qsizetype c = 0; c < want.size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            const int type = want[c].toArray()[0].toInt();
            const QJsonValue value = want[c].toArray()[1];
            const SheetCell cell = size_t(c) < grid[r].size() ? grid[r][c] : SheetCell{};
            formulas += r > 0 && type != 0;
            switch (type) {
            case 0: // empty
                EXPECT_EQ(cell.kind, SheetCell::Kind::Empty);
                break;
            case 1: // text; an empty one (="") is no value
                EXPECT_EQ(cell, value.toString().isEmpty() ? SheetCell{}
                                                           : SheetCell::Txt(value.toString()));
                break;
            case 5: // error, as its text
                EXPECT_EQ(cell, SheetCell::Txt(value.toString()));
                break;
            case 2:
                EXPECT_EQ(cell, SheetCell::Num(value.toDouble()));
                break;
            case 3: {
                const QJsonArray t = value.toArray();
                EXPECT_EQ(cell,
                          SheetCell::DateTime(QDate(t[0].toInt(), t[1].toInt(), t[2].toInt()),
                                              QTime(t[3].toInt(), t[4].toInt(), t[5].toInt())));
                break;
            }
            case 4:
                EXPECT_EQ(cell, SheetCell::Boolean(value.toInt() != 0));
                break;
            default:
                ADD_FAILURE() << "xlrd cell type " << type;
            }
        }
    }
    EXPECT_GE(formulas, 12) << "the oracle lost the formula results";
    // Booleans and the long text (continued over several records) as a person sees them.
    EXPECT_EQ(RowTexts(grid[1]).mid(3, 2), (QStringList{"TRUE", "#N/A"}));
    EXPECT_EQ(grid[1][6].text.size(), 10000);
}

// A sheet is judged by the values it holds: one far cell is one value, not 65536 × 256 cells.
// argv: path, rows each holding one cell in the last column.
const char* kFarCells = R"(
import sys, xlwt
wb = xlwt.Workbook()
ws = wb.add_sheet('S')
ws.write(0, 0, 'A')
for r in range(int(sys.argv[2])):
    ws.write(65535 - r, 255, r)
wb.save(sys.argv[1])
)";

TEST_F(SheetFiles, XlsSheetIsJudgedByTheValuesItHolds) {
    const QString far = Path("far.xls");
    ASSERT_PYTHON(kFarCells, far, QStringLiteral("1"));
    SheetRows rows;
    QString error;
    ASSERT_TRUE(ReadSheet(far, QStringLiteral("S"), rows, error)) << error.toStdString();
    EXPECT_EQ(rows,
              (SheetRows{{0, {{0, SheetCell::Txt("A")}}}, {65535, {{255, SheetCell::Num(0)}}}}));
}

// Every value of a sheet with its place, as an independent reader reads it: xlrd for .xls,
// openpyxl for .xlsx. A cell holding an empty text is no value. Numbers as Python's repr.
// argv: path. Prints {"sheets": [...], "values": [[row, column, kind, value], ...]}.
const char* kValuesOracle = R"(
import sys, json
path = sys.argv[1]
values = []
if path.endswith('.xls'):
    import xlrd
    book = xlrd.open_workbook(path)
    names = book.sheet_names()
    sheet = book.sheet_by_index(0)
    for r in range(sheet.nrows):
        for c, kind in enumerate(sheet.row_types(r)):
            if kind in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                continue
            cell = sheet.cell(r, c)
            if cell.ctype == xlrd.XL_CELL_TEXT and cell.value != '':
                values.append([r, c, 's', cell.value])
            elif cell.ctype == xlrd.XL_CELL_NUMBER:
                values.append([r, c, 'n', repr(float(cell.value))])
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                values.append([r, c, 'b', bool(cell.value)])
            elif cell.ctype == xlrd.XL_CELL_ERROR:
                values.append([r, c, 's', xlrd.error_text_from_code[cell.value]])
else:
    import openpyxl
    book = openpyxl.load_workbook(path)
    names = book.sheetnames
    # The cells the sheet stores, without iter_rows' empty ones up to column XFD.
    for (row, column), cell in sorted(book.worksheets[0]._cells.items()):
        v = cell.value
        if isinstance(v, bool):
            values.append([row - 1, column - 1, 'b', v])
        elif isinstance(v, (int, float)):
            values.append([row - 1, column - 1, 'n', repr(float(v))])
        elif isinstance(v, str) and v != '':
            values.append([row - 1, column - 1, 's', v])
print(json.dumps({'sheets': names, 'values': values}))
)";

double PythonNumber(const QString& repr) {
    if (repr == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (repr == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return repr.toDouble();
}

// Wide and sparse sheets, empty-text formulas, a leading U+FEFF and a number past the largest
// double, from files that once went wrong: read with the same values in the same places as
// xlrd and openpyxl read them.
TEST_F(SheetFiles, FilesThatOnceWentWrongReadAsXlrdAndOpenpyxlReadThem) {
    struct Case {
        const char* file;
        qsizetype values; // how many the oracle must see, so that it cannot see none
    } cases[] = {
        {"xls-corpus/limit-sparse-16000-values-col-IV.xls", 16000},
        {"xls-corpus/diff-xls-empty-string-formula.xls", 1},
        {"xlsx-corpus/limit-sparse-245-values-col-XFD.xlsx", 245},
        {"xlsx-corpus/diff-xlsx-bom-and-overflow.xlsx", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = QStringLiteral(QVR_TEST_DATA_DIR "/") + QString::fromUtf8(c.file);
        const auto made = RunPython(kValuesOracle, {path});
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
        const QJsonObject oracle = QJsonDocument::fromJson(made.out).object();
        const QJsonArray want = oracle["values"].toArray();
        EXPECT_EQ(want.size(), c.values);

        QStringList names;
        QString error;
        ASSERT_TRUE(ReadSheetNames(path, names, error)) << error.toStdString();
        EXPECT_EQ(QJsonArray::fromStringList(names), oracle["sheets"].toArray());
        SheetRows rows;
        ASSERT_TRUE(ReadSheet(path, names.first(), rows, error)) << error.toStdString();
        qsizetype at = 0;
        for (const SheetRow& row : rows) {
            for (const SheetValue& value : row.values) {
                ASSERT_LT(at, want.size()) << "more values than the oracle reads";
                const QJsonArray w = want[at++].toArray();
                SCOPED_TRACE(testing::Message() << "row " << row.row << " column " << value.column);
                EXPECT_EQ(row.row, w[0].toInt());
                EXPECT_EQ(value.column, w[1].toInt());
                const QString kind = w[2].toString();
                if (kind == QLatin1String("n"))
                    EXPECT_EQ(value.cell, SheetCell::Num(PythonNumber(w[3].toString())));
                else if (kind == QLatin1String("b"))
                    EXPECT_EQ(value.cell, SheetCell::Boolean(w[3].toBool()));
                else
                    EXPECT_EQ(value.cell, SheetCell::Txt(w[3].toString()));
            }
        }
        EXPECT_EQ(at, want.size()) << "fewer values than the oracle reads";
    }
}

// A leading U+FEFF is part of a sheet name and of a shared or inline text.
TEST_F(SheetFiles, XlsxKeepsALeadingByteOrderMark) {
    const QString path = Path("bom.xlsx");
    ASSERT_PYTHON(R"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '\ufeff名'
ws['A1'] = '\ufeffshared'
wb.save(sys.argv[1])
back = openpyxl.load_workbook(sys.argv[1])
assert back.sheetnames == ['\ufeff名'] and back.active['A1'].value == '\ufeffshared'
)",
                  path);
    const QString bom(QChar(char16_t(0xFEFF)));
    QStringList names;
    QString error;
    ASSERT_TRUE(ReadSheetNames(path, names, error)) << error.toStdString();
    EXPECT_EQ(names, QStringList{bom + QStringLiteral("名")});
    SheetRows rows;
    ASSERT_TRUE(ReadSheet(path, bom + QStringLiteral("名"), rows, error)) << error.toStdString();
    EXPECT_EQ(rows, (SheetRows{{0, {{0, SheetCell::Txt(bom + "shared")}}}}));
}

// Cells given out of order and twice are held in sheet order, the last value given for a
// cell winning; empty texts are no values; a place beyond the sheet is refused.
TEST(SheetRowsBuilderTest, HoldsValuesInSheetOrderOnce) {
    SheetRowsBuilder builder;
    EXPECT_TRUE(builder.Put(5, 2, SheetCell::Num(1)));
    EXPECT_TRUE(builder.Put(0, 16383, SheetCell::Txt("far")));
    EXPECT_TRUE(builder.Put(5, 0, SheetCell::Txt("first")));
    EXPECT_TRUE(builder.Put(5, 2, SheetCell::Num(2)));
    EXPECT_TRUE(builder.Put(7, 1, SheetCell::Txt(QString())));
    EXPECT_TRUE(builder.Put(8, 1, SheetCell{}));
    EXPECT_FALSE(builder.Put(0, SheetLimits::kMaxColumns, SheetCell::Num(3)));
    EXPECT_FALSE(builder.Put(SheetLimits::kMaxRows, 0, SheetCell::Num(3)));
    const SheetRows rows = builder.Take();
    EXPECT_EQ(rows, (SheetRows{{0, {{16383, SheetCell::Txt("far")}}},
                               {5, {{0, SheetCell::Txt("first")}, {2, SheetCell::Num(2)}}}}));
    EXPECT_EQ(rows[1].Find(2), &rows[1].values[1].cell);
    EXPECT_EQ(rows[1].Find(1), nullptr);
}

// Whatever order a file gives its cells in, the rows come out as a reference map of the last
// value given per cell holds them: row by row, column by column, backwards, interleaved.
TEST(SheetRowsBuilderTest, AnyOrderGivesTheSameRows) {
    struct Put {
        int row, column;
        double value;
    };
    const auto grid = [](bool rowsBackwards, bool columnsBackwards, bool columnMajor) {
        std::vector<Put> puts;
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < 5; ++b) {
                int row = columnMajor ? b * 2 : a * 3, column = columnMajor ? a : b * 4;
                if (rowsBackwards)
                    row = 20 - row;
                if (columnsBackwards)
                    column = 30 - column;
                puts.push_back({row, column, double(row * 100 + column)});
            }
        return puts;
    };
    std::vector<Put> interleaved = grid(false, false, false);
    // Later values for cells already given, and rows revisited after later rows.
    interleaved.push_back({3, 4, -1});
    interleaved.push_back({0, 0, -2});
    interleaved.push_back({12, 2, -3});
    interleaved.push_back({3, 4, -4});
    interleaved.push_back({1, 7, -5});
    const struct Case {
        const char* name;
        std::vector<Put> puts;
    } cases[] = {
        {"row by row", grid(false, false, false)},
        {"rows backwards", grid(true, false, false)},
        {"columns backwards", grid(false, true, false)},
        {"column by column", grid(false, false, true)},
        {"column by column, rows backwards", grid(true, true, true)},
        {"revisited", interleaved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<int, std::map<int, double>> want;
        SheetRowsBuilder builder;
        for (const Put& put : c.puts) {
            ASSERT_TRUE(builder.Put(put.row, put.column, SheetCell::Num(put.value)));
            want[put.row][put.column] = put.value;
        }
        SheetRows expected;
        for (const auto& [row, values] : want) {
            expected.push_back({row, {}});
            for (const auto& [column, value] : values)
                expected.back().values.push_back({column, SheetCell::Num(value)});
        }
        EXPECT_EQ(builder.Take(), expected);
        EXPECT_EQ(builder.Take(), SheetRows{}) << "the builder is empty after Take";
    }
}

// The value cap counts values: one past it is refused, a value of a cell already given
// counts as well, and a builder taken empty starts counting again.
TEST(SheetRowsBuilderTest, RefusesTheValuePastTheCap) {
    SheetRowsBuilder builder;
    const int columns = 200;
    for (int64_t i = 0; i + 1 < SheetLimits::kMaxCells; ++i)
        ASSERT_TRUE(builder.Put(i / columns, i % columns, SheetCell::Num(1)));
    EXPECT_TRUE(builder.Put(0, 0, SheetCell::Num(2)));
    EXPECT_FALSE(builder.Put(SheetLimits::kMaxCells / columns + 1, 0, SheetCell::Num(3)));
    const SheetRows rows = builder.Take();
    ASSERT_EQ(rows.size(), size_t(SheetLimits::kMaxCells / columns));
    EXPECT_EQ(rows.front().values.front().cell, SheetCell::Num(2));
    EXPECT_EQ(rows.back().values.size(), size_t(columns - 1));
    EXPECT_TRUE(builder.Put(0, 0, SheetCell::Num(4)));
}

// Anything but a regular file chosen as a workbook is refused at once with the message for a
// file that is no workbook: a FIFO without a writer once blocked the reader for ever. A link
// to a workbook still reads.
TEST_F(SheetFiles, NonRegularFilesAreRefusedWithoutWaiting) {
    const QString fifo = Path("pipe.xlsx");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString fifoLink = Path("pipe-link.xls");
    ASSERT_TRUE(QFile::link(fifo, fifoLink));
    const QString folder = Path("folder.xlsx");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString xls = Path("good.xls");
    ASSERT_PYTHON(kXlsFixture, xls);
    const QString xlsLink = Path("good-link.xls");
    ASSERT_TRUE(QFile::link(xls, xlsLink));

    // Should a read wait on the FIFO after all, a writer comes and goes so that the test ends.
    std::atomic<bool> done{false}, released{false};
    std::thread watchdog([&] {
        for (int tenths = 0; !done; ++tenths) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (tenths < 600)
                continue;
            released = true;
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    for (const QString& path : {fifo, fifoLink, folder, QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        const QString refused = QStringLiteral("文件不是Excel工作簿（*.xls、*.xlsx）：") + path;
        QStringList names{QStringLiteral("kept")};
        QString error;
        EXPECT_FALSE(ReadSheetNames(path, names, error));
        EXPECT_EQ(error, refused);
        EXPECT_EQ(names, QStringList{QStringLiteral("kept")});
        SheetRows rows = KeptRows();
        error.clear();
        EXPECT_FALSE(ReadSheet(path, QStringLiteral("Sheet1"), rows, error));
        EXPECT_EQ(error, refused);
        EXPECT_EQ(rows, KeptRows());
        error.clear();
        EXPECT_FALSE(ReadXlsSheetNames(path, names, error));
        EXPECT_EQ(error, refused);
    }
    done = true;
    watchdog.join();
    EXPECT_FALSE(released) << "a read waited on the FIFO";

    QStringList names;
    QString error;
    ASSERT_TRUE(ReadSheetNames(xlsLink, names, error)) << error.toStdString();
    ASSERT_FALSE(names.isEmpty());
    SheetRows viaLink, direct;
    ASSERT_TRUE(ReadSheet(xlsLink, names.first(), viaLink, error)) << error.toStdString();
    ASSERT_TRUE(ReadSheet(xls, names.first(), direct, error)) << error.toStdString();
    EXPECT_FALSE(direct.empty());
    EXPECT_EQ(viaLink, direct);
}

// A style sheet of many number formats and many styles: every cell gets the code of its own
// style's format and is a date exactly when openpyxl reads it as one. The formats are listed
// backwards and the styles point into them scattered, as a file may have them.
TEST_F(SheetFiles, ManyStylesGiveEachCellItsFormat) {
    const char* write = R"(
import sys, zipfile, json, openpyxl
path, n = sys.argv[1], 30000
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
def code(i):
    return 'yyyy-mm-dd "w%d"' % i if i % 1000 == 7 else '0.' + '0' * (1 + i % 5) + '"n%d"' % i
fmts = ''.join('<numFmt numFmtId="%d" formatCode="%s"/>' % (164 + i, code(i).replace('"', '&quot;'))
               for i in reversed(range(n)))
ids = [164 + (j * 7919) % n for j in range(n)] + [0, 2, 10, 20]
xfs = ''.join('<xf numFmtId="%d"/>' % i for i in ids)
styles = f'<styleSheet {NS}><numFmts count="{n}">{fmts}</numFmts><cellXfs count="{len(ids)}">{xfs}</cellXfs></styleSheet>'
used = [0, 1, n // 2, n - 1] + [j for j in range(n) if ids[j] - 164 in (7, 5007)] + [n, n + 1, n + 2, n + 3]
cells = ''.join('<c r="%s1" s="%d"><v>45356.25</v></c>' % (openpyxl.utils.get_column_letter(k + 1), s)
                for k, s in enumerate(used))
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
ML = 'application/vnd.openxmlformats-officedocument.spreadsheetml.'
z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
           '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
           f'<Override PartName="/xl/workbook.xml" ContentType="{ML}sheet.main+xml"/>'
           f'<Override PartName="/xl/worksheets/sheet1.xml" ContentType="{ML}worksheet+xml"/>'
           f'<Override PartName="/xl/styles.xml" ContentType="{ML}styles+xml"/></Types>')
OD = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
z.writestr('_rels/.rels', f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{OD}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
z.writestr('xl/workbook.xml', f'<workbook {NS} xmlns:r="{OD}"><sheets><sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
z.writestr('xl/_rels/workbook.xml.rels', f'<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="{OD}/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId3" Type="{OD}/styles" Target="styles.xml"/></Relationships>')
z.writestr('xl/worksheets/sheet1.xml', f'<worksheet {NS}><sheetData><row r="1">{cells}</row></sheetData></worksheet>')
z.writestr('xl/styles.xml', styles)
z.close()
ws = openpyxl.load_workbook(path).active
print(json.dumps([[c.number_format, c.is_date] for c in ws[1]]))
)";
    const QString path = Path("styles.xlsx");
    const auto made = RunPython(write, {path});
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    const QJsonArray want = QJsonDocument::fromJson(made.out).array();
    ASSERT_EQ(want.size(), 10);
    SheetRows rows;
    QString error;
    ASSERT_TRUE(ReadSheet(path, QStringLiteral("S"), rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), 1u);
    ASSERT_EQ(rows[0].values.size(), size_t(want.size()));
    int dates = 0;
    for (const SheetValue& value : rows[0].values) {
        const QJsonArray w = want[value.column].toArray();
        SCOPED_TRACE(w[0].toString().toStdString());
        const QString code = w[0].toString();
        EXPECT_EQ(value.cell.format.code().toStdString(),
                  code == QLatin1String("General") ? std::string() : code.toStdString());
        EXPECT_EQ(value.cell.kind == SheetCell::Kind::Date, w[1].toBool());
        dates += w[1].toBool();
    }
    EXPECT_EQ(dates, 3) << "two dates of the file's own and one built-in";
}

TEST_F(SheetFiles, XlsFilesTheReaderCannotTakeAreNamed) {
    const QString xls = Path("good.xls");
    ASSERT_PYTHON(kXlsFixture, xls);
    QFile good(xls);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    const QByteArray workbookName = QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16);
    ASSERT_GE(bytes.indexOf(workbookName), 0);
    // An Excel 5 file keeps its workbook in a "Book" stream.
    QByteArray book = bytes;
    const qsizetype entry = book.indexOf(workbookName);
    book.replace(entry, 16, QByteArray("B\0o\0o\0k\0\0\0\0\0\0\0\0\0", 16));
    book[entry + 64] = 10; // the name's length in bytes with its terminator
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"excel5.xls", book, "BIFF5"},
        {"xls-stack-overread.xls", {}, "不是有效的Excel工作簿"},
        {"xls-leak.xls", {}, "不是有效的Excel工作簿"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString path = QStringLiteral(QVR_TEST_DATA_DIR "/xls-corpus/") + c.name;
        if (!c.bytes.isEmpty()) {
            path = Path(c.name);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QStringList names;
        QString error;
        SheetRows rows = KeptRows();
        if (ReadSheetNames(path, names, error)) {
            // A file that opens must give its sheets or say why not.
            for (const QString& name : names) {
                if (!ReadSheet(path, name, rows, error)) {
                    EXPECT_FALSE(error.isEmpty());
                }
            }
            EXPECT_FALSE(c.says) << "opened";
            continue;
        }
        EXPECT_TRUE(names.isEmpty());
        ASSERT_FALSE(error.isEmpty());
        if (c.says) {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        }
    }
}

TEST_F(SheetFiles, Xls1904DatesReadAsWritten) {
    const QString path = Path("d1904.xls");
    ASSERT_PYTHON(R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(); wb.dates_1904 = True
ws = wb.add_sheet('S')
ws.write(0, 0, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
ws.write(0, 1, datetime.datetime(1999, 12, 31, 23, 59, 59), xlwt.easyxf(num_format_str='[h]:mm:ss'))
ws.write(0, 2, 35063.5, xlwt.easyxf(num_format_str='0.00'))
wb.save(sys.argv[1])
)",
                  path);
    SheetRows rows;
    QString error;
    ASSERT_TRUE(ReadSheet(path, QStringLiteral("S"), rows, error)) << error.toStdString();
    ASSERT_EQ(Dense(rows).size(), 1u);
    EXPECT_EQ(Dense(rows)[0],
              (std::vector<SheetCell>{SheetCell::DateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                      SheetCell::DateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
                                      SheetCell::Num(35063.5)}));
}

// In the 1904 date system the serials run four years past 9999-12-31; they are dates all the
// same, the ones LibreOffice shows.
TEST_F(SheetFiles, Xls1904DatesPastTheYear9999AreTheDatesLibreOfficeShows) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString path =
        QStringLiteral(QVR_TEST_DATA_DIR "/xls-corpus/diff-xls-1904-beyond-9999.xls");
    const auto shown = RunPythonWithOffice(kLibreOfficeCsv, {path, dir.path()});
    ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
    const QStringList lines = QString::fromUtf8(shown.out).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines, (QStringList{"9999-12-31", "10000-01-01", "10004-01-01"}));
    SheetRows rows;
    QString error;
    ASSERT_TRUE(ReadSheet(path, QStringLiteral("S"), rows, error)) << error.toStdString();
    ASSERT_EQ(rows.size(), size_t(lines.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        const SheetCell* cell = rows[r].Find(0);
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->kind, SheetCell::Kind::Date);
        // The cell's format is YYYY-MM-DD.
        EXPECT_EQ(cell->date.toString(QStringLiteral("yyyy-MM-dd")), lines[int(r)]);
        EXPECT_EQ(cell->time, QTime(0, 0));
    }
}

// A small workbook costs small memory: a 5.6 KB .xls reads in a process of its own whose
// address space is held to 600,000 KB (the whole bound for a workbook is 256 MiB).
TEST_F(SheetFiles, SmallWorkbookReadsUnderATightMemoryLimit) {
    const QString path =
        QStringLiteral(QVR_TEST_DATA_DIR "/xls-corpus/diff-xls-empty-string-formula.xls");
    if (qEnvironmentVariableIsSet("QVR_MEMORY_LIMIT_CHILD")) {
        SheetRows rows;
        QString error;
        ASSERT_TRUE(ReadSheet(path, QStringLiteral("S"), rows, error)) << error.toStdString();
        EXPECT_EQ(rows, (SheetRows{{0, {{0, SheetCell::Txt("x")}}}}));
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    const auto run = testsupport::runProcess(
        "env", {"QVR_MEMORY_LIMIT_CHILD=1", "sh", "-c", "ulimit -v 600000 && exec \"$0\" \"$1\"",
                QCoreApplication::applicationFilePath(),
                "--gtest_filter=SheetFiles.SmallWorkbookReadsUnderATightMemoryLimit"});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("[  PASSED  ] 1 test")) << run.out.toStdString();
}
