#pragma once

// What LibreOffice Calc shows in each cell of a workbook's first sheet, in the program's locale
// zh_CN.UTF-8: the workbooks are converted to CSV with "save cell contents as shown". The
// locale is compiled into the test's own folder, so the machine's locale set-up does not matter.

#include "tests/data/SheetFixtures.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <map>
#include <vector>

namespace sheetfixtures {

// argv: folder, workbook paths (their CSV files are named after the name without extension,
// so those must differ). Prints {file name: rows of cell texts}.
inline const char* kDisplayOracle = R"(
import sys, os, csv, json, subprocess
folder, books = sys.argv[1], sys.argv[2:]
stems = [os.path.splitext(os.path.basename(b))[0] for b in books]
assert len(set(stems)) == len(stems), 'each workbook needs a name of its own: ' + ' '.join(books)
locales = os.path.join(folder, 'locales')
os.makedirs(locales, exist_ok=True)
subprocess.run(['localedef', '-i', 'zh_CN', '-f', 'UTF-8', os.path.join(locales, 'zh_CN.UTF-8')],
               check=True, capture_output=True)
env = dict(os.environ, LOCPATH=locales, LANG='zh_CN.UTF-8', LC_ALL='zh_CN.UTF-8')
out = os.path.join(folder, 'shown')
subprocess.run(['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'profile'),
                '--headless', '--convert-to',
                'csv:Text - txt - csv (StarCalc):44,34,76,1,,,false,true,true',
                '--outdir', out] + books, env=env, check=True, capture_output=True, timeout=220)
shown = {}
for book in books:
    name = os.path.basename(book)
    with open(os.path.join(out, os.path.splitext(name)[0] + '.csv'), encoding='utf-8',
              newline='') as f:
        shown[name] = [row for row in csv.reader(f)]
print(json.dumps(shown, ensure_ascii=False))
)";

using ShownRows = std::vector<QStringList>;

// The rows LibreOffice shows for each workbook, by file name; fails the test when the
// conversion fails.
inline std::map<QString, ShownRows> LibreOfficeShows(const QString& folder,
                                                     const QStringList& books) {
    std::map<QString, ShownRows> shown;
    const auto r = RunPythonWithOffice(kDisplayOracle, QStringList{folder} + books);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject all = QJsonDocument::fromJson(r.out).object();
    for (const QString& book : books) {
        ShownRows rows;
        for (const QJsonValue& row : all[QFileInfo(book).fileName()].toArray()) {
            QStringList cells;
            for (const QJsonValue& cell : row.toArray())
                cells << cell.toString();
            rows.push_back(cells);
        }
        shown[QFileInfo(book).fileName()] = rows;
    }
    return shown;
}

} // namespace sheetfixtures
