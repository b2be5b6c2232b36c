// Number and date cells read from .xlsx (openpyxl, and a hand-made package for every built-in
// format id) and .xls (xlwt), in both date systems, show the text LibreOffice Calc shows for
// them in zh_CN.UTF-8.

#include "data/sheets/NumberFormat.h"
#include "data/sheets/SheetFiles.h"
#include "fuzz/NumberFormatHarness.h"
#include "tests/data/DisplayOracle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

using namespace vantrix;
using namespace sheetfixtures;

namespace {

// The same table of (format code, value) as formats-x.xlsx and formats.xls, the built-in ids
// 0 to 58 over five values as builtin.xlsx. argv: folder.
const char* kFormatBooks = R"(
import sys, os, zipfile, openpyxl, xlwt
from openpyxl.utils.datetime import CALENDAR_MAC_1904
folder = sys.argv[1]
general = [100000, 1000000, 0.0001, 1/3, 0.1 + 0.2, 123456789012, 1e20, -5.5, 1e-10,
           1.2345678901234567e19, 1234567890.123, 0.000123456789, 0.000025, 1e15, 1e16, 1e-5,
           1.5e-7, 9.9e-10, 1.5e-9, 1.23456789012e-5, 1.234567890123e-5, 1.2345678901e-7,
           1.23456789e-8, 2.0**53, 9e15, 9.1e15, 1234567890123456.8, 999999999999999.9,
           0.99999999999999994, 1e100, 5e-324, -1e-10, -1e20, 1e-5 / 7, 1e14 / 7, 100 / 7, 2.0]
cases = [('General', v) for v in general] + [
    ('000000', 123), ('0.00', 2), ('0.00', 3.14159), ('0.00', -0.001), ('0.00', 1.005),
    ('0.00', 2.675), ('0%', 0.15), ('0.00%', 0.12345), ('0.0%', -0.0004), ('#,##0', 1234567),
    ('#,##0.00', 1234.5), ('#,##0', -1234567.6), ('#,##0.00', -0.001), ('0.00E+00', 12345),
    ('0.0E+0', 0.00012), ('##0.0E+0', 12345), ('0.00E+00', 0), ('@', 123), ('@', 0.5),
    ('@', 100000), ('yyyy-mm-dd', 45356), ('yyyy/m/d h:mm', 45356.5), ('h:mm:ss', 0.75),
    ('[h]:mm:ss', 1.5), ('mm:ss.0', 0.0001), ('h:mm AM/PM', 0.75), ('yyyy"年"m"月"d"日"', 45356),
    ('mmm d, yyyy', 45356), ('dddd', 45356), ('ddd', 45356), ('mmmm', 45356), ('yy-m-d', 45356),
    ('d-mmm-yy', 45356), ('m/d/yy', 45356), ('mm/dd/yyyy', 45356),
    ('yyyy-mm-dd hh:mm:ss', 45356.5678), ('h:mm:ss', 1234.5678), ('[h]:mm:ss', 1234.5678),
    ('h:mm:ss.00', 0.99999), ('[mm]:ss', 0.1), ('[ss]', 1.5), ('[h]:mm', -0.5),
    ('yyyy-mm-dd', -1), ('yyyy-mm-dd', 1), ('yyyy-mm-dd', 61), ('0.0_);(0.0)', -3.25),
    ('0.0_)', 3.25), ('#,##0;[Red]-#,##0', -42), ('"$"#,##0.00', 1234.5),
    ('0.00;-0.00;"zero"', 0), ('0.00;(0.00)', -1.5), ('[>=100]"big"0;[<0]"neg"0;"mid"0', -5),
    ('[>=100]"big"0;"rest"0', 150), ('[<100]"small";"big"', 50), ('# ?/?', 1.25),
    ('# ??/??', 3.14159), ('# ?/?', 5), ('# ?/?', 0), ('# ?/?', -0.25), ('?/?', 2.5),
    ('# ?/8', 1.3), ('0', 2.5), ('0', -2.5), ('0', 0.5), ('0', -0.4), ('#', 0), ('0.###', 1.5),
    ('#.##', 0.5), ('00.00', 3.14159), ('0.00', 1e20), ('#,##0.00', 1e20),
    ('0', 1234567890123456789), ('0000', -12), ('000-0000', 1234567),
    ('[$-804]yyyy"年"m"月"', 45356), ('[$€-407]#,##0.00', 5), ('#,##0,', 1234567),
    ('0.0,,', 123456789), ('0.00\\%', 5), ('\\#0', 5), ('General" pcs"', -5),
    ('_ * #,##0_ ;_ * -#,##0_ ;_ * "-"_ ;_ @_ ', 0), ('ss.00', 0.000123),
    ('h:mm:ss.000', 0.123456789)]

wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'f'
book = xlwt.Workbook(encoding='utf-8'); sheet = book.add_sheet('f')
for r, (code, value) in enumerate(cases):
    ws.cell(r + 1, 1, code)
    ws.cell(r + 1, 2, value).number_format = code
    sheet.write(r, 0, code)
    sheet.write(r, 1, value, xlwt.easyxf(num_format_str=code))
wb.save(os.path.join(folder, 'formats-x.xlsx'))
book.save(os.path.join(folder, 'formats.xls'))

# Elapsed times, sections and date parts that must see the file's own number, Chinese codes,
# written-out denominators, long numbers and exponents of zero: each in a 1900 and a 1904
# workbook, as serial numbers.
hms = (18 * 3600 + 10 * 60 + 5) / 86400
kinds = [
    ('[h]:mm', 1.5), ('[h]:mm', 60.5), ('[h]:mm', 0.5), ('[h]:mm:ss', 1000.75), ('[mm]:ss', 60.5),
    ('[ss]', 61.25), ('[h]"小时"', 100.75), ('[<1]h:mm;0.00', 0.5), ('[<1]h:mm;0.00', 5),
    ('[>=1]yyyy-mm-dd;0.000', 0.25), ('[>=1]yyyy-mm-dd;0.000', 2), ('yyyy-mm-dd h:mm', 61.75),
    ('d', 1000), ('yyyy-mm-dd aaaa', 45356), ('m月d日(aaa)', 45366), ('aaa', 45360),
    ('AAAA', 45360), ('yyyy-mm-dd hh:mm', -1.25), ('yyyy-mm-dd', -1e-9), ('yyyy-mm-dd', 3e6)] + [
    ('[DBNum1]0', v) for v in (0, 10, 12, 101, 1010, 1234, 10001, 100100, 100010000, 200000001,
                               12345678, -1234, 6222021234567891)] + [
    ('[DBNum2]0', v) for v in (0, 110, 1234, 10001, 100010000, -1234)] + [
    ('[DBNum1]0.00', -0.5), ('[DBNum1]General', 12.5), ('[DBNum2]0.00', 1234.56),
    ('[DBNum1]#,##0', 1234567), ('[DBNum1]0%', 0.5), ('[DBNum1]"第"0"号"', 7),
    ('[DBNum1]# ?/?', 1.5), ('[DBNum1]000', 5), ('[DBNum1]0;[DBNum2]0', -5),
    ('[DBNum2]General', 1234), ('[DBNum1]yyyy"年"m"月"d"日"', 45356),
    ('[DBNum2]yyyy"年"m"月"d"日"', 45356), ('[DBNum1]m"月"d"日"', 45641),
    ('[DBNum1]yyyy-mm-dd', 45356), ('[DBNum1]h"时"m"分"s"秒"', hms), ('[DBNum2]h:mm:ss', hms),
    ('[DBNum1][h]:mm', 1.5), ('[DBNum1]yy"年"', 45356), ('[DBNum1]yyyy"年"m"月"d"日" aaaa', 45356),
    ('[$-F800]dddd\\,\\ mmmm\\ dd\\,\\ yyyy', 45000), ('[$-F800]dddd, mmmm dd, yyyy', 45356),
    ('[$-F400]h:mm:ss\\ AM/PM', 0.75), ('[$-F400]h:mm:ss AM/PM', 45000.37855),
    ('# ?/10', 100.5), ('# ??/100', 100.5), ('# ?/20', 0.3), ('# ?/8', 2), ('# ?/100', 3),
    ('0/4', 0.125), ('?/2', 1.25), ('?/10', 0.15), ('# ?/10', -3.75), ('?/10', 3),
    ('# ?/4', 2.9), ('# ?/16', 0.3)] + [
    (code, 6222021234567891) for code in ('0', '#', '#,##0', '0_ ', '000000000000000000', '0.00',
                                          '@')] + [
    ('0', 9007199254740991), ('0', 2.0**53), ('0', 12345678901234567), ('0', -6222021234567891),
    ('@', 1e16), ('@', 1e-10), ('@', 1 / 3), ('@', 123456789012345678), ('#E+0', 0),
    ('#.#E+0', 0), ('#.#E+0', 1), ('##0.0E+0', 0), ('#E+0', 123), ('0%', 1.005), ('0%', 0.285),
    ('0%', 0.125), ('0.0%', 0.00105)]
for epoch in (1900, 1904):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'k'
    if epoch == 1904:
        wb.epoch = CALENDAR_MAC_1904
    book = xlwt.Workbook(encoding='utf-8'); sheet = book.add_sheet('k')
    book.dates_1904 = epoch == 1904
    for r, (code, value) in enumerate(kinds):
        ws.cell(r + 1, 1, code)
        ws.cell(r + 1, 2, value).number_format = code
        sheet.write(r, 0, code)
        sheet.write(r, 1, value, xlwt.easyxf(num_format_str=code))
    wb.save(os.path.join(folder, 'kinds-%d-x.xlsx' % epoch))
    book.save(os.path.join(folder, 'kinds-%d.xls' % epoch))

# Built-in ids as an .xlsx writer other than openpyxl stores them: numFmtId without numFmt.
ids = range(59)
values = [1234.5678, -1234.5678, 45356.75, 0.5, 0]
rels = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
parts = {
    '[Content_Types].xml': '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
    '_rels/.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % rels,
    'xl/workbook.xml': '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="%s"><sheets><sheet name="ids" sheetId="1" r:id="rId1"/></sheets></workbook>' % rels,
    'xl/_rels/workbook.xml.rels': '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="%s/styles" Target="styles.xml"/></Relationships>' % (rels, rels),
    'xl/styles.xml': '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<fonts count="1"><font/></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders>'
        '<cellStyleXfs count="1"><xf/></cellStyleXfs><cellXfs>%s</cellXfs></styleSheet>'
        % ''.join('<xf numFmtId="%d" applyNumberFormat="1"/>' % i for i in ids),
    'xl/worksheets/sheet1.xml': '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>%s</sheetData></worksheet>'
        % ''.join('<row r="%d"><c r="A%d" t="inlineStr"><is><t>id %d</t></is></c>%s</row>'
                  % (r + 1, r + 1, i, ''.join('<c r="%s%d" s="%d"><v>%r</v></c>' % ('BCDEF'[k], r + 1, i, v)
                                              for k, v in enumerate(values)))
                  for r, i in enumerate(ids)),
}
with zipfile.ZipFile(os.path.join(folder, 'builtin.xlsx'), 'w') as z:
    for name, text in parts.items():
        z.writestr(name, text)

# Date-times as openpyxl writes them, with 16 significant digits (a hair off the second), and
# with all 17: every minute of a day, odd seconds over years, parts of a second, values just
# under a second and just under midnight at every size of serial. A row per code, up to 60
# values after it.
import datetime, re
from openpyxl.utils.datetime import to_excel
start = datetime.datetime(2024, 3, 5)
minutes = [start + datetime.timedelta(minutes=m) for m in range(1440)]
odd = [datetime.datetime(2000, 1, 1) + datetime.timedelta(seconds=7 + 1234567 * i)
       for i in range(480)]
split = [start + datetime.timedelta(hours=13, microseconds=7000 * i + 5000) for i in range(143)]
sizes = (0, 5, 1000, 9999, 10000, 24107, 25569, 26569, 45356, 100000, 1000000)
under_midnight = [d + 1 - s / 86400 for d in sizes
                  for s in (1e-6, 4e-6, 1e-4, 4e-4, 6e-4, 0.004, 0.006, 0.04, 0.06, 0.4, 0.6)]
under_second = [d + (43200 - s) / 86400 for d in sizes for s in (2e-7, 2e-6, 2e-5, 2e-4, 2e-3)]
table = [('yyyy-mm-dd hh:mm', minutes)] + [
    (code, odd) for code in ('hh:mm:ss', 'h:mm:ss', 'mm:ss', 'yyyy-mm-dd hh:mm:ss',
                             'h:mm:ss AM/PM', 'yyyy/m/d h:mm')] + [
    (code, split) for code in ('hh:mm:ss.00', 'ss.0', 'mm:ss.000', 'yyyy-mm-dd hh:mm:ss.000')] + [
    (code, under_midnight) for code in ('yyyy-mm-dd', 'd', 'aaaa', 'yyyy-mm-dd hh:mm',
                                        'yyyy-mm-dd hh:mm:ss', 'yyyy-mm-dd hh:mm:ss.00',
                                        'hh:mm:ss', 'hh:mm:ss.000', 'h:mm AM/PM', 'm/d h AM/PM')] + [
    (code, under_second) for code in ('hh:mm:ss', 'yyyy-mm-dd hh:mm:ss')]
for epoch in (1900, 1904):
    for digits in (16, 17):
        wb = openpyxl.Workbook(); ws = wb.active; ws.title = 't'
        if epoch == 1904:
            wb.epoch = CALENDAR_MAC_1904
        serials = {}
        r = 0
        for code, values in table:
            for at in range(0, len(values), 60):
                r += 1
                ws.cell(r, 1, code)
                for c, value in enumerate(values[at:at + 60], start=2):
                    ws.cell(r, c, value).number_format = code
                    serials[ws.cell(r, c).coordinate] = (
                        to_excel(value, wb.epoch) if isinstance(value, datetime.datetime) else value)
        path = os.path.join(folder, 'datetimes-%d-%d.xlsx' % (epoch, digits))
        wb.save(path)
        if digits == 17:
            with zipfile.ZipFile(path) as z:
                package = {name: z.read(name) for name in z.namelist()}
            sheet = 'xl/worksheets/sheet1.xml'
            package[sheet] = re.sub(
                rb'(<c r=\x22([A-Z]+[0-9]+)\x22[^>]*>)<v>[^<]*</v>',
                lambda m: m.group(1) + b'<v>%r</v>' % serials[m.group(2).decode()]
                if m.group(2).decode() in serials else m.group(0), package[sheet])
            with zipfile.ZipFile(path, 'w') as z:
                for name, data in package.items():
                    z.writestr(name, data)
)";

QString Shown(const SheetCell& cell) {
    switch (cell.kind) {
    case SheetCell::Kind::Number:
    case SheetCell::Kind::Date:
        return FormatNumberCell(cell);
    case SheetCell::Kind::Text:
        return cell.text;
    default:
        return {};
    }
}

// Inputs that once showed other texts than LibreOffice, by folder and file.
const char* const kFindings[][2] = {
    {"xlsx-corpus", "nf-disagreements.xlsx"},
    {"xlsx-corpus", "nf-16-digit-numbers.xlsx"},
    {"xls-corpus", "nf-16-digit-numbers.xls"},
    {"xlsx-corpus", "nf-1904-elapsed-hours.xlsx"},
    {"xls-corpus", "nf-1904-elapsed-hours.xls"},
    {"xlsx-corpus", "nf-1904-mixed-sections.xlsx"},
    {"xlsx-corpus", "nf-fraction-fixed-denominators.xlsx"},
    {"xlsx-corpus", "nf-openpyxl-datetimes.xlsx"},
};

// Rows of nf-disagreements.xlsx, by their description, where LibreOffice reads the code
// otherwise than spreadsheets do or the code is too rare to matter.
const char* const kLeftToLibreOffice[] = {
    "%% scaling",
    "several integer digits before E",
    "negative in [<0] section",
    "上午/下午 keyword",
    "era g/e",
    "text section on numbers",
    "dangling point",
    "dangling point zero",
    "0 0/0 whole",
    "5-digit fraction",
    "[h] beyond LO range",
};

TEST(NumberFormat, CellsShowWhatLibreOfficeShows) {
    if (!testsupport::haveProgram(QStringLiteral("soffice")))
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_PYTHON(kFormatBooks, dir.path());
    QStringList books{
        dir.filePath("formats-x.xlsx"),         dir.filePath("formats.xls"),
        dir.filePath("builtin.xlsx"),           dir.filePath("kinds-1900-x.xlsx"),
        dir.filePath("kinds-1904-x.xlsx"),      dir.filePath("kinds-1900.xls"),
        dir.filePath("kinds-1904.xls"),         dir.filePath("datetimes-1900-16.xlsx"),
        dir.filePath("datetimes-1900-17.xlsx"), dir.filePath("datetimes-1904-16.xlsx"),
        dir.filePath("datetimes-1904-17.xlsx")};
    // LibreOffice names its output after the file's stem: copies with stems of their own.
    for (const auto& [folder, name] : kFindings) {
        const QString file = QString::fromUtf8(name);
        const QString copy = dir.filePath(file.section(u'.', 0, 0) + u'-' + file.section(u'.', 1) +
                                          u'.' + file.section(u'.', 1));
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(QVR_TEST_DATA_DIR "/%1/%2").arg(QString::fromUtf8(folder), file), copy));
        books << copy;
    }
    const auto shown = LibreOfficeShows(dir.path(), books);
    for (const QString& book : books) {
        SCOPED_TRACE(book.toStdString());
        QStringList names;
        SheetRows rows;
        QString error;
        ASSERT_TRUE(ReadSheetNames(book, names, error)) << error.toStdString();
        ASSERT_TRUE(ReadSheet(book, names.first(), rows, error)) << error.toStdString();
        const ShownRows& want = shown.at(QFileInfo(book).fileName());
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(size_t(rows.back().row) + 1, want.size()) << "the oracle lost the table";
        for (const SheetRow& row : rows) {
            const size_t r = size_t(row.row);
            QStringList got;
            for (const SheetValue& value : row.values) {
                while (got.size() < value.column)
                    got.append(QString());
                got.append(Shown(value.cell));
            }
            // The oracle's rows run as far as the longest one.
            while (got.size() < want[r].size() && want[r][got.size()].isEmpty())
                got.append(QString());
            ASSERT_EQ(got.size(), want[r].size()) << "row " << r + 1;
            if (std::any_of(
                    std::begin(kLeftToLibreOffice), std::end(kLeftToLibreOffice),
                    [&](const char* kind) { return got.contains(QString::fromUtf8(kind)); }))
                continue;
            for (const SheetValue& value : row.values) {
                if (value.cell.kind != SheetCell::Kind::Number &&
                    value.cell.kind != SheetCell::Kind::Date)
                    continue;
                const qsizetype c = value.column;
                EXPECT_EQ(got[c].toStdString(), want[r][c].toStdString())
                    << value.cell.format.code().toStdString() << " in row " << r + 1 << ", column "
                    << c + 1;
            }
        }
    }
}

// Codes and values no sensible workbook holds still give a text at once: dates beyond any
// calendar show the number, a fraction searches at most five denominator digits, numbers that
// overflow under a format show as the overflow.
TEST(NumberFormat, HostileCodesAndValuesStayBounded) {
    const struct {
        const char* code;
        double value;
        const char* shown; // nullptr: any text
    } cases[] = {
        {"yyyy-mm-dd", 1e300, "1E+300"},
        {"[h]:mm:ss", -1e300, "-1E+300"},
        {"yyyy-mm-dd", 2958466, "10000-01-01"},
        {"0%", 1e307, "INF"},
        {"?/?", 1e14, "100000000000000/1"},
        {"# ?/?", 1e20, "1E+020"},
        {"0.00E+00", 5e-324, "4.94E-324"},
        {"\"unterminated", 1, "unterminated"},
        {"[Red", 1, nullptr},
        {"0.00\\", 1, "1.00"},
        {"_", 1, nullptr},
        {"*", 1, nullptr},
        {";;;;;", -1, ""},
        {"", 12, "12"},
        {"0E+", 12, nullptr},
        {",,,", 12, nullptr},
        {"@@", 12, "1212"},
        {"[$-F800]dddd, mmmm dd, yyyy", 45356, "2024年3月5日　星期二"},
        {"General", std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString text = FormatNumber(c.value, QString::fromUtf8(c.code));
        if (c.shown) {
            EXPECT_EQ(text.toStdString(), c.shown);
        }
        EXPECT_LT(text.size(), 400);
    }
    // Ten denominator digits: the closest fraction with at most five.
    const QString fraction = FormatNumber(0.123456789, QStringLiteral("?/??????????"));
    const QStringList parts = fraction.trimmed().split(u'/');
    ASSERT_EQ(parts.size(), 2) << fraction.toStdString();
    EXPECT_LE(parts[1].trimmed().toLongLong(), 99999);
    EXPECT_NEAR(parts[0].toDouble() / parts[1].trimmed().toDouble(), 0.123456789, 2e-9);
}

// Every file of the formatter's fuzzing corpus (seeds and inputs that once failed).
TEST(NumberFormat, CorpusGivesBoundedTexts) {
    const QDir dir(QStringLiteral(QVR_TEST_DATA_DIR "/numfmt-corpus"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    EXPECT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(fuzzharness::FormatNumberBytes(file.readAll()));
    }
}

} // namespace
