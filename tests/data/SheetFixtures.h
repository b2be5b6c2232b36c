#pragma once

#include "data/sheets/SheetCell.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace sheetfixtures {

// The Debian python3 with python3-xlwt and python3-openpyxl; a python3 earlier on PATH
// (pyenv) may lack them.
inline QString Python() {
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// Runs a Python script with `args` as sys.argv[1:]; fails the test with its error output.
inline testsupport::ProcessResult RunPython(const char* script, const QStringList& args = {}) {
    QStringList all{QStringLiteral("-c"), QString::fromUtf8(script)};
    all << args;
    return testsupport::runProcess(Python(), all);
}

// The same for a script that runs LibreOffice, whose first start in a new profile takes tens
// of seconds on a busy machine: waits up to four minutes (the script bounds soffice itself).
inline testsupport::ProcessResult RunPythonWithOffice(const char* script,
                                                      const QStringList& args = {}) {
    QStringList all{QStringLiteral("-c"), QString::fromUtf8(script)};
    all << args;
    return testsupport::runProcess(Python(), all, {}, 240000);
}

#define ASSERT_PYTHON(script, ...)                                                                 \
    do {                                                                                           \
        const auto _r = sheetfixtures::RunPython(script, {__VA_ARGS__});                           \
        ASSERT_EQ(_r.exitCode, 0) << _r.err.toStdString();                                         \
    } while (0)

// A workbook with the sheets "数据" and "Second": headings A, B, 数量 over 2.0, 1.25, a text,
// a date, a boolean and a date-time. argv: path.
inline const char* kXlsFixture = R"(
import sys, datetime, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('数据')
for c, h in enumerate(['A', 'B', '数量']): ws.write(0, c, h)
ws.write(1, 0, 2.0); ws.write(1, 1, 1.25); ws.write(1, 2, '文本')
ws.write(2, 0, datetime.date(2024, 3, 5), xlwt.easyxf(num_format_str='YYYY-MM-DD'))
ws.write(2, 1, True)
ws.write(2, 2, datetime.datetime(2024, 3, 5, 13, 45, 30), xlwt.easyxf(num_format_str='YYYY-MM-DD HH:MM:SS'))
wb.add_sheet('Second').write(0, 0, 'x')
wb.save(sys.argv[1])
)";

inline const char* kXlsxFixture = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '数据'
ws.append(['A', 'B', '数量'])
ws.append([2.0, 1.25, '文本'])
ws.append([datetime.date(2024, 3, 5), True, datetime.datetime(2024, 3, 5, 13, 45, 30)])
wb.create_sheet('Second')['A1'] = 'x'
wb.save(sys.argv[1])
)";

// Both fixtures with the text their boolean cell reads as (the same for both formats).
struct FixtureCase {
    const char* file;
    const char* script;
    const char* boolText;
};
inline const FixtureCase kFixtureCases[] = {{"a.xls", kXlsFixture, "TRUE"},
                                            {"a.xlsx", kXlsxFixture, "TRUE"}};

// Three names under the headings 品名 and 编码, and 编码 as =IF(A2="","",A2&"-1") down to
// row 3000, calculated and saved by LibreOffice as lo/blank.<kind> (rows 5 to 3000 hold
// formulas whose result is an empty text). argv: folder, kind (xls or xlsx).
inline const char* kBlankFormulaWorkbook = R"(
import sys, os, subprocess, openpyxl
folder, kind = sys.argv[1], sys.argv[2]
source = os.path.join(folder, 'blank.xlsx')
if not os.path.exists(source):
    wb = openpyxl.Workbook(); ws = wb.active; ws.title = '货品'
    ws.append(['品名', '编码'])
    for r, name in enumerate(['苹果', '梨', '桃'], start=2): ws.cell(r, 1, name)
    for r in range(2, 3001): ws.cell(r, 2, '=IF(A%d="","",A%d&"-1")' % (r, r))
    wb.save(source)
subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'profile'),
                '--headless', '--convert-to', kind, '--outdir', os.path.join(folder, 'lo'),
                source], check=True, capture_output=True, timeout=200)
)";

// The text LibreOffice shows for each cell of the first sheet (its CSV export, UTF-8).
// argv: workbook, scratch folder.
inline const char* kLibreOfficeCsv = R"(
import sys, os, subprocess
path, folder = sys.argv[1], sys.argv[2]
subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'profile'),
                '--headless', '--convert-to', 'csv:Text - txt - csv (StarCalc):44,34,76',
                '--outdir', folder, path], check=True, capture_output=True, timeout=200)
name = os.path.splitext(os.path.basename(path))[0] + '.csv'
sys.stdout.write(open(os.path.join(folder, name), encoding='utf-8').read())
)";

// A sheet laid out as xlrd lays it out: rows from the first one to the last holding a value,
// each row from column A to its last value, empty cells in the gaps.
using Grid = std::vector<std::vector<vantrix::SheetCell>>;
inline Grid Dense(const vantrix::SheetRows& rows) {
    Grid grid(rows.empty() ? 0 : size_t(rows.back().row) + 1);
    for (const vantrix::SheetRow& row : rows) {
        auto& cells = grid[size_t(row.row)];
        cells.resize(size_t(row.values.back().column) + 1);
        for (const vantrix::SheetValue& value : row.values)
            cells[size_t(value.column)] = value.cell;
    }
    return grid;
}

// Rows a failed read must leave as they were.
inline vantrix::SheetRows KeptRows() {
    return {{0, {{0, vantrix::SheetCell::Txt(QStringLiteral("kept"))}}}};
}

} // namespace sheetfixtures
