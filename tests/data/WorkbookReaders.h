#pragma once

// An exported workbook against the workbook it came from, as other programs read them: its
// first sheet's name, the date system, every cell's type and stored value (dates as their
// serials), the number format codes, and in LibreOffice the text each value shows.

#include "tests/data/SheetFixtures.h"

#include <QStringList>
#include <string>
#include <utility>
#include <vector>

namespace sheetfixtures {

// argv: original, export, original, export, ... Prints one line per difference, nothing when
// openpyxl and xlrd read each export as the workbook it came from. xlrd reads .xls and .xlsx
// but gives the number format of a cell for .xls only; it tells dates from numbers by it.
// openpyxl reads .xlsx only, so an .xls original stands for it as xlrd reads it, with each
// character XML cannot carry as openpyxl 3.0 gives it back: as its "_xHHHH_" escape, which it
// leaves in a text as it is.
inline const char* kReadersAgree = R"(
import sys, re, difflib, openpyxl, xlrd
import openpyxl.worksheet._reader as reader
from openpyxl.utils import get_column_letter
from openpyxl.utils.datetime import CALENDAR_MAC_1904
reader.from_excel = lambda value, *args, **kwargs: value  # dates as their stored serials
unholdable = re.compile('[\x00-\x08\x0b\x0c\x0e-\x1f\ufffe\uffff]')

def xlrd_view(path, cell_codes=False, as_openpyxl=False):
    xls = not path.lower().endswith('.xlsx')
    book = xlrd.open_workbook(path, formatting_info=xls)
    sheet = book.sheet_by_index(0)
    lines = ['sheet %r' % sheet.name, 'date1904 %r' % (book.datemode == 1)]
    kinds = {xlrd.XL_CELL_TEXT: 's', xlrd.XL_CELL_NUMBER: 'n', xlrd.XL_CELL_DATE: 'd',
             xlrd.XL_CELL_BOOLEAN: 'b', xlrd.XL_CELL_ERROR: 'e'}
    for r in range(sheet.nrows):
        for c in range(sheet.ncols):
            cell = sheet.cell(r, c)
            if cell.ctype not in kinds:
                continue
            line = '%s%d %s ' % (get_column_letter(c + 1), r + 1, kinds[cell.ctype])
            code = None
            if xls:
                code = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
            if cell.ctype == xlrd.XL_CELL_TEXT:
                text = cell.value
                if as_openpyxl:
                    text = unholdable.sub(lambda m: '_x%04X_' % ord(m.group()), text)
                line += repr(text)
            elif cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
                line += repr(float(cell.value)) + (' %r' % code if cell_codes else '')
            elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                line += repr(bool(cell.value))
            else:
                line += repr(cell.value)
            lines.append(line)
    return lines

def openpyxl_view(path):
    book = openpyxl.load_workbook(path)
    sheet = book.worksheets[0]
    lines = ['sheet %r' % sheet.title, 'date1904 %r' % (book.epoch == CALENDAR_MAC_1904)]
    for row in sheet.iter_rows():
        for c in row:
            v = c.value
            if v is None:
                continue
            if isinstance(v, bool):
                lines.append('%s b %r' % (c.coordinate, v))
            elif isinstance(v, (int, float)):
                kind = 'd' if c.is_date else 'n'
                lines.append('%s %s %r %r' % (c.coordinate, kind, float(v), c.number_format))
            elif isinstance(v, str):
                lines.append('%s s %r' % (c.coordinate, v))
            else:
                lines.append('%s ? %r' % (c.coordinate, v))
    return lines

def compare(name, want, got):
    assert len(want) > 3, 'nothing read from the original: %r' % want
    for line in difflib.unified_diff(want, got, lineterm='', n=0):
        if not line.startswith(('---', '+++', '@@')):
            print(name, line)

pairs = sys.argv[1:]
for original, exported in zip(pairs[::2], pairs[1::2]):
    compare(exported + ' xlrd', xlrd_view(original), xlrd_view(exported))
    want = (openpyxl_view(original) if original.lower().endswith('.xlsx')
            else xlrd_view(original, cell_codes=True, as_openpyxl=True))
    compare(exported + ' openpyxl', want, openpyxl_view(exported))
)";

// argv: scratch folder, original, export, original, export, ... One LibreOffice, driven over
// UNO, opens every workbook; prints one line per difference between an export and the
// workbook it came from, nothing when they agree. Text cells give their text, value cells
// their number, LibreOffice's format code for them and the text it shows.
inline const char* kLibreOfficeAgrees = R"(
import sys, os, time, signal, difflib, subprocess, uno
from com.sun.star.beans import PropertyValue
folder, pairs = sys.argv[1], sys.argv[2:]
pipe = 'qvr_workbook_oracle_%d' % os.getpid()
office = subprocess.Popen(
    ['soffice', '-env:UserInstallation=file://' + os.path.join(folder, 'uno-profile'),
     '--headless', '--invisible', '--nologo', '--norestore',
     '--accept=pipe,name=%s;urp;' % pipe],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)

def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p

def column(c):
    name = ''
    c += 1
    while c:
        c, rest = divmod(c - 1, 26)
        name = chr(65 + rest) + name
    return name

def view(desktop, path):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), '_blank',
                                       0, (prop('Hidden', True), prop('ReadOnly', True)))
    assert doc is not None, 'LibreOffice cannot open ' + path
    try:
        sheet = doc.Sheets.getByIndex(0)
        lines = ['sheet %r' % sheet.Name, 'date1904 %r' % (doc.NullDate.Year == 1904)]
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        end = cursor.RangeAddress
        formats = doc.NumberFormats
        for r in range(end.EndRow + 1):
            for c in range(end.EndColumn + 1):
                cell = sheet.getCellByPosition(c, r)
                kind = cell.Type.value
                at = '%s%d' % (column(c), r + 1)
                if kind == 'TEXT':
                    lines.append('%s s %r' % (at, cell.String))
                elif kind == 'VALUE':
                    code = formats.getByKey(cell.NumberFormat).FormatString
                    lines.append('%s n %r %r shown %r' % (at, cell.Value, code, cell.String))
                elif kind != 'EMPTY':
                    lines.append('%s %s %r' % (at, kind, cell.String))
        return lines
    finally:
        doc.close(True)

desktop = None
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext(
        'com.sun.star.bridge.UnoUrlResolver', local)
    deadline = time.time() + 180
    while True:
        try:
            ctx = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
            break
        except Exception:
            if time.time() > deadline or office.poll() is not None:
                raise
            time.sleep(0.2)
    desktop = ctx.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', ctx)
    for original, exported in zip(pairs[::2], pairs[1::2]):
        want, got = view(desktop, original), view(desktop, exported)
        assert len(want) > 2, 'nothing read from ' + original
        for line in difflib.unified_diff(want, got, lineterm='', n=0):
            if not line.startswith(('---', '+++', '@@')):
                print(exported, 'LibreOffice', line)
finally:
    try:
        if desktop is not None:
            desktop.terminate()
    except Exception:
        pass  # the bridge goes away with soffice
    try:
        office.wait(timeout=30)
    except subprocess.TimeoutExpired:
        os.killpg(office.pid, signal.SIGKILL)
)";

using WorkbookPairs = std::vector<std::pair<QString, QString>>; // original, export

inline QStringList PairArgs(const WorkbookPairs& pairs) {
    QStringList args;
    for (const auto& [original, exported] : pairs)
        args << original << exported;
    return args;
}

// The differences openpyxl and xlrd find between each export and its original; empty when
// there are none.
inline std::string ReadersDiffer(const WorkbookPairs& pairs) {
    const auto r = RunPython(kReadersAgree, PairArgs(pairs));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.toStdString();
}

// The same as LibreOffice reads them, in one run for all pairs.
inline std::string LibreOfficeDiffers(const QString& folder, const WorkbookPairs& pairs) {
    const auto r = RunPythonWithOffice(kLibreOfficeAgrees, QStringList{folder} + PairArgs(pairs));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out.toStdString();
}

} // namespace sheetfixtures
