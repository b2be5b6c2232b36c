/*
 * Builds tagged database field values and turns them into the text that print data carries. Each
 * factory sets the tag and fills only the member its tag family reads, leaving the others at their
 * defaults, so the defaulted equality compares whole values. FormatVariantText switches on the tag
 * and hands each family to a helper: 128-bit arithmetic for the 96-bit decimal, a whole count of
 * ten-thousandths for currency, and the locale for currency and dates. ParseDecimalText and
 * DecimalText convert between text and VariantDecimal, keeping every mantissa digit and the scale.
 */
#include "data/db/Variant.h"

#include <cmath>

namespace vantrix {

namespace {

using u128 = unsigned __int128;

// A mantissa must stay below 2^96 to fit the hi32:lo64 pair of VariantDecimal.
constexpr u128 kMantissaLimit = u128(1) << 96;

u128 Mantissa(const VariantDecimal& d) {
    return (u128(d.hi32) << 64) | d.lo64;
}

// Digits come out least significant first and are then appended in reverse. A 128-bit value has at
// most 39 decimal digits, so 48 places are enough.
QString U128Text(u128 v) {
    if (v == 0)
        return QStringLiteral("0");
    char digits[48];
    int n = 0;
    while (v != 0) {
        digits[n++] = char('0' + int(v % 10));
        v /= 10;
    }
    QString out;
    out.reserve(n);
    while (n > 0)
        out.append(QLatin1Char(digits[--n]));
    return out;
}

// "%f" of the value, then trailing zeros and a trailing full stop removed.
QString TrimmedFixed(double v) {
    // Any finite double prints with "%f", whose six decimals are then trimmed.
    if (!std::isfinite(v))
        return QString::number(v).toUpper(); // "INF", "-INF", as spreadsheets show them
    // Example: 2.5 gives "2.500000", then "2.5"; 3.0 gives "3.000000", then "3.", then "3". A
    // value under half a millionth gives "0.000000", which trims to "0".
    QString s = QString::asprintf("%f", v);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

// Currency as a plain number in the locale: no grouping, no trailing zeros.
QString CurrencyText(int64_t tenThousandths, const QLocale& locale) {
    const bool negative = tenThousandths < 0;
    // Negating in unsigned arithmetic also gives the magnitude of the most negative int64, which
    // has no positive int64 counterpart.
    const uint64_t magnitude =
        negative ? uint64_t(0) - uint64_t(tenThousandths) : uint64_t(tenThousandths);
    QString text = QString::number(magnitude / 10000);
    // Example: -12345 ten-thousandths splits into "1" and "2345", giving "-1.2345" with the
    // locale's point and sign; 50000 gives "5" and "0000", which trims away, leaving "5".
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += locale.decimalPoint() + fraction;
    return negative ? locale.negativeSign() + text : text;
}

// The locale's long time format without its time-zone part.
QString TimeFormat(const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // In a Qt time format "t" is the time zone. Removing it can leave doubled or trailing spaces,
    // which simplified() folds.
    format.remove(QLatin1Char('t'));
    return format.simplified();
}

// A date with no time part shows the date only; a time on the zero day (1899-12-30) shows the
// time only, as OLE dates do.
QString DateText(const QDate& date, const QTime& time, const QLocale& locale) {
    // A time that is not valid counts as midnight.
    const QTime clock = time.isValid() ? time : QTime(0, 0);
    const bool noTime = clock == QTime(0, 0);
    // At midnight on the zero day the date is shown, since only a time other than midnight
    // switches to the time-only form.
    if (date == QDate(1899, 12, 30) && !noTime)
        return locale.toString(clock, TimeFormat(locale));
    const QString dateText = locale.toString(date, QLocale::ShortFormat);
    if (noTime)
        return dateText;
    return dateText + QLatin1Char(' ') + locale.toString(clock, TimeFormat(locale));
}

} // namespace

bool ParseDecimalText(const QString& text, VariantDecimal& out) {
    // Example: "-12.50" gives mantissa 1250, scale 2, negative. "", "+", "." and "1.2.3" are
    // refused: the first three have no digit, and a second point is not a digit. On failure out is
    // left as it was.
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    u128 mantissa = 0;
    int scale = 0;
    int digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && !point) {
            point = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        mantissa = mantissa * 10 + u128(c.unicode() - '0');
        // Checked after every digit, so the 128-bit mantissa stays below 2^96 and the next
        // multiply by ten cannot overflow.
        if (mantissa >= kMantissaLimit)
            return false;
        ++digits;
        // Every digit after the point counts toward the scale, trailing zeros included: "1.500"
        // has scale 3.
        if (point && ++scale > VariantDecimal::kMaxScale)
            return false;
    }
    if (digits == 0)
        return false;
    out.negative = negative;
    out.scale = uint8_t(scale);
    out.hi32 = uint32_t(mantissa >> 64);
    out.lo64 = uint64_t(mantissa);
    return true;
}

QString DecimalText(const VariantDecimal& d) {
    // Example: mantissa 5 with scale 3 gives "5", padded to "0005", then "0.005". Mantissa 1234
    // with scale 2 gives "12.34".
    QString text = U128Text(Mantissa(d));
    if (d.scale > 0) {
        // At least one digit before the point, exactly `scale` after it.
        if (text.size() <= d.scale)
            text.prepend(QString(d.scale + 1 - text.size(), QLatin1Char('0')));
        text.insert(text.size() - d.scale, QLatin1Char('.'));
    }
    return d.negative ? QLatin1Char('-') + text : text;
}

Variant Variant::Null() {
    Variant v;
    v.type_ = VT_NULL;
    return v;
}

Variant Variant::Signed(uint16_t type, int64_t value) {
    Variant v;
    v.type_ = type;
    v.signed_ = value;
    return v;
}

Variant Variant::Unsigned(uint16_t type, uint64_t value) {
    Variant v;
    v.type_ = type;
    v.unsigned_ = value;
    return v;
}

Variant Variant::R4(float value) {
    Variant v;
    v.type_ = VT_R4;
    v.real_ = value;
    return v;
}

Variant Variant::R8(double value) {
    Variant v;
    v.type_ = VT_R8;
    v.real_ = value;
    return v;
}

Variant Variant::Currency(int64_t tenThousandths) {
    return Signed(VT_CY, tenThousandths);
}

Variant Variant::DateTime(const QDate& date, const QTime& time) {
    Variant v;
    v.type_ = VT_DATE;
    v.date_ = date;
    v.time_ = time;
    return v;
}

Variant Variant::String(const QString& text) {
    Variant v;
    v.type_ = VT_BSTR;
    v.text_ = text;
    return v;
}

Variant Variant::Bool(bool value) {
    // A true value is stored as -1 and false as 0; BoolValue reads any non-zero as true.
    return Signed(VT_BOOL, value ? -1 : 0);
}

Variant Variant::Decimal(const VariantDecimal& d) {
    Variant v;
    v.type_ = VT_DECIMAL;
    v.decimal_ = d;
    return v;
}

Variant Variant::Bytes(const QByteArray& bytes) {
    Variant v;
    // The array flag is combined with the byte tag, giving tag 8209, so a binary value is not
    // taken for a single VT_UI1 number.
    v.type_ = VT_ARRAY | VT_UI1;
    v.bytes_ = bytes;
    return v;
}

Variant Variant::Tagged(uint16_t type) {
    Variant v;
    v.type_ = type;
    return v;
}

bool FormatVariantText(const Variant& value, QString& text, const QLocale& locale) {
    switch (value.Type()) {
    case VT_EMPTY:
    case VT_NULL:
        text.clear();
        return true;
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
        text = QString::number(value.SignedValue());
        return true;
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8:
        text = QString::number(value.UnsignedValue());
        return true;
    case VT_R4:
    case VT_R8:
        text = TrimmedFixed(value.DoubleValue());
        return true;
    case VT_CY:
        text = CurrencyText(value.CurrencyValue(), locale);
        return true;
    case VT_DATE:
        text = DateText(value.DateValue(), value.TimeValue(), locale);
        return true;
    case VT_BSTR:
        text = value.StringValue();
        return true;
    case VT_BOOL:
        text = value.BoolValue() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return true;
    case VT_DECIMAL:
        text = DecimalText(value.DecimalValue());
        return true;
    // Binary tags print a fixed marker, never their contents.
    case VT_BLOB:
        text = QStringLiteral("[BLOB]");
        return true;
    case VT_STREAM:
        text = QStringLiteral("[STREAM]");
        return true;
    default:
        text = QStringLiteral("Unk type %1/n").arg(value.Type());
        return false;
    }
}

QString VariantText(const Variant& value, const QLocale& locale) {
    QString text;
    // The success flag is dropped: an unknown tag still gives its report text.
    FormatVariantText(value, text, locale);
    return text;
}

} // namespace vantrix
