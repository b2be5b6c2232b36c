#pragma once

#include "data/sheets/SheetCell.h"

#include <QString>

namespace vantrix {

// Number format codes of spreadsheet files (sections, digit placeholders, dates and times,
// literals) applied the way the spreadsheet program shows a cell, in the Chinese (PRC)
// conventions of the program: "." and ",", month and weekday names, 上午/下午.

// The code of a built-in number format id of .xls and .xlsx files; "General" for an id that
// has none.
QString BuiltInFormatCode(int id);

// The text a cell holding `value` shows under `code`; an empty code is General. Serial days
// count from 1899-12-30 (from 1904-01-01 when `date1904`).
QString FormatNumber(double value, const QString& code, bool date1904 = false);

// A number or date cell under its own format, in its file's date system. A date cell shows the
// serial its file gave; a date made otherwise takes its serial back from its date and time
// (1900 system, whose first 60 days count the non-existent 1900-02-29).
QString FormatNumberCell(const SheetCell& cell);

// General: up to 15 significant digits, fixed or in exponent form as the size asks.
QString GeneralNumberText(double value);

} // namespace vantrix
