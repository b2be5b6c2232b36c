#pragma once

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

} // namespace sheetfixtures
