#pragma once

#include "quickentry/QuickSheet.h"
#include "tests/data/SheetFixtures.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <string>

namespace qetest {

// Reads the bytes as strict UTF-8 JSON with Python and writes them back in one canonical
// form (sorted keys, no blanks, non-ASCII as itself); fails on a NUL or on bad UTF-8.
inline std::string PythonCanonicalJson(const std::string& bytes) {
    static const char* script = R"(
import sys, json
data = sys.stdin.buffer.read()
assert b'\0' not in data, 'NUL in payload'
value = json.loads(data.decode('utf-8', 'strict'))
sys.stdout.buffer.write(json.dumps(value, ensure_ascii=False, sort_keys=True,
                                   separators=(',', ':')).encode('utf-8'))
)";
    const auto r = testsupport::runProcess(sheetfixtures::Python(),
                                           {QStringLiteral("-c"), QString::fromUtf8(script)},
                                           QByteArray::fromStdString(bytes));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString() << "\npayload: " << bytes;
    return r.out.toStdString();
}

// A sheet from rows of cell texts (row 0 first).
inline vantrix::QuickSheet SheetOf(const std::vector<QStringList>& rows) {
    vantrix::QuickSheet sheet;
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            sheet.SetText(int(r), int(c), rows[r][c]);
    return sheet;
}

} // namespace qetest
