#pragma once

#include "data/sheets/SheetCell.h"

#include <QString>

namespace vantrix {

// Built-in number formats that show dates or times (27-36 and 50-58 are the East Asian
// date formats).
bool IsBuiltInDateFormat(int id);

// A format code shows a date or time when a date or time code appears outside quoted text,
// escapes and bracketed colours or conditions.
bool IsDateFormatCode(const QString& code);

// A serial day number as a date cell; false for a number no date has. Days count from
// 1899-12-30 (1904-01-01 in the 1904 system); the 1900 system counts the non-existent
// 1900-02-29, so its first 60 days are one day late. The cell keeps `serial` and the system.
bool DateFromSerial(double serial, bool date1904, SheetCell& cell);

// The serial day number of a date and time, the inverse of DateFromSerial (an invalid time
// is midnight).
double SerialFromDate(const QDate& date, const QTime& time, bool date1904);

// Whether a date cell holds the serial day number its file gave it: it was read from that
// number and still names the date and time the number gives.
bool HoldsFileSerial(const SheetCell& cell);

} // namespace vantrix
