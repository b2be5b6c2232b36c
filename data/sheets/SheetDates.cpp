/*
 * Converts spreadsheet serial day numbers to date cells and back, and tells which built-in ids and
 * format codes show dates. DateFromSerial and SerialFromDate apply the same offsets: 1462 days for
 * the 1904 system, and one day for the first 60 days of the 1900 system. HoldsFileSerial relies on
 * that round trip to tell whether a date cell still names the serial it was read from.
 */
#include "data/sheets/SheetDates.h"

#include <cmath>

namespace vantrix {

bool IsBuiltInDateFormat(int id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

bool IsDateFormatCode(const QString& code) {
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = code[i].unicode();
        switch (c) {
        // Quoted literal text is skipped whole; an unclosed quote means the code shows no date.
        case u'"': {
            const qsizetype close = code.indexOf(u'"', i + 1);
            if (close < 0)
                return false;
            i = close;
            break;
        }
        // Each of these makes the next character literal, padding or fill, so that character is
        // skipped.
        case u'\\':
        case u'_':
        case u'*':
            ++i;
            break;
        case u'[': {
            const qsizetype close = code.indexOf(u']', i + 1);
            if (close < 0)
                return false;
            // Elapsed times [h], [mm], [ss].
            bool elapsed = close > i + 1;
            // Every bracketed character must be h, m or s: "[Red]" fails at "R", and "[]" starts
            // out false.
            for (qsizetype j = i + 1; j < close; ++j)
                elapsed = elapsed && QStringView(u"hHmMsS").contains(code[j]);
            if (elapsed)
                return true;
            i = close;
            break;
        }
        default:
            if (QStringView(u"dDmMyYhHsS").contains(code[i]))
                return true;
            // Weekdays aaa and aaaa; a lone "a" is the A/P of a time or a literal.
            if ((c == u'a' || c == u'A') && i + 2 < n && code[i + 1].toLower() == u'a' &&
                code[i + 2].toLower() == u'a')
                return true;
        }
    }
    return false;
}

bool DateFromSerial(double serial, bool date1904, SheetCell& cell) {
    // Written negated so that NaN also fails.
    if (!(serial >= 0 && serial < 2958466)) // up to 9999-12-31
        return false;
    double days = std::floor(serial);
    int64_t ms = std::llround((serial - days) * 86400000.0);
    // Rounding can reach a whole day: a fraction just under 1 gives 86400000 ms, which becomes
    // midnight of the next day.
    if (ms >= 86400000) {
        days += 1;
        ms -= 86400000;
    }
    if (date1904)
        days += 1462;
    else if (days >= 1 && days < 61)
        days += 1;
    cell = SheetCell::DateTime(QDate(1899, 12, 30).addDays(int64_t(days)),
                               QTime::fromMSecsSinceStartOfDay(int(ms)));
    cell.number = serial;
    cell.date1904 = date1904;
    return true;
}

double SerialFromDate(const QDate& date, const QTime& time, bool date1904) {
    int64_t days = QDate(1899, 12, 30).daysTo(date);
    if (date1904)
        days -= 1462;
    else if (days >= 2 && days <= 60)
        --days;
    const int ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return double(days) + double(ms) / 86400000.0;
}

bool HoldsFileSerial(const SheetCell& cell) {
    SheetCell fromSerial;
    return cell.kind == SheetCell::Kind::Date &&
           DateFromSerial(cell.number, cell.date1904, fromSerial) && fromSerial.date == cell.date &&
           fromSerial.time == cell.time;
}

} // namespace vantrix
