#pragma once

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <cstdint>

namespace vantrix {

// Type tags of a field value, numbered as OLE variants are, so stored numbers keep their meaning.
enum VarType : uint16_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_ARRAY = 0x2000,
};

// A fixed-point decimal: value = (negative ? -1 : 1) * mantissa / 10^scale, with a 96-bit
// mantissa (hi32:lo64). Values read from a database have a scale of 0 to 28.
struct VariantDecimal {
    bool negative = false;
    uint8_t scale = 0;
    uint32_t hi32 = 0;
    uint64_t lo64 = 0;

    static constexpr uint8_t kMaxScale = 28;
    bool operator==(const VariantDecimal&) const = default;
};

// Parses "[+-]digits[.digits]" into a decimal; false when the text has another form, the
// scale exceeds 28 or the mantissa needs more than 96 bits.
bool ParseDecimalText(const QString& text, VariantDecimal& out);

// A database field value with its type tag. Numbers keep the width of their tag; dates keep
// the calendar date and clock time as read; binary data is tagged VT_ARRAY | VT_UI1 (8209).
class Variant {
public:
    Variant() = default;

    static Variant Null();
    static Variant I1(int8_t v) { return Signed(VT_I1, v); }
    static Variant I2(int16_t v) { return Signed(VT_I2, v); }
    static Variant I4(int32_t v) { return Signed(VT_I4, v); }
    static Variant Int(int32_t v) { return Signed(VT_INT, v); }
    static Variant I8(int64_t v) { return Signed(VT_I8, v); }
    static Variant UI1(uint8_t v) { return Unsigned(VT_UI1, v); }
    static Variant UI2(uint16_t v) { return Unsigned(VT_UI2, v); }
    static Variant UI4(uint32_t v) { return Unsigned(VT_UI4, v); }
    static Variant UInt(uint32_t v) { return Unsigned(VT_UINT, v); }
    static Variant UI8(uint64_t v) { return Unsigned(VT_UI8, v); }
    static Variant R4(float v);
    static Variant R8(double v);
    // A currency amount in ten-thousandths.
    static Variant Currency(int64_t tenThousandths);
    static Variant DateTime(const QDate& date, const QTime& time);
    static Variant String(const QString& text);
    // Any non-zero value is true; stored as -1 or 0 like an OLE boolean.
    static Variant Bool(bool v);
    static Variant Decimal(const VariantDecimal& d);
    static Variant Bytes(const QByteArray& bytes);
    // A value of any other tag (the formatter reports it as unknown).
    static Variant Tagged(uint16_t type);

    uint16_t Type() const { return type_; }
    bool IsNull() const { return type_ == VT_NULL; }
    bool IsEmpty() const { return type_ == VT_EMPTY; }

    // The value for its own tag family; other tags give 0 / empty.
    int64_t SignedValue() const { return signed_; }
    uint64_t UnsignedValue() const { return unsigned_; }
    double DoubleValue() const { return real_; }
    int64_t CurrencyValue() const { return signed_; }
    bool BoolValue() const { return signed_ != 0; }
    const QString& StringValue() const { return text_; }
    const QByteArray& BytesValue() const { return bytes_; }
    const VariantDecimal& DecimalValue() const { return decimal_; }
    const QDate& DateValue() const { return date_; }
    const QTime& TimeValue() const { return time_; }

    bool operator==(const Variant&) const = default;

private:
    static Variant Signed(uint16_t type, int64_t v);
    static Variant Unsigned(uint16_t type, uint64_t v);

    uint16_t type_ = VT_EMPTY;
    int64_t signed_ = 0;
    uint64_t unsigned_ = 0;
    double real_ = 0;
    QString text_;
    QByteArray bytes_;
    VariantDecimal decimal_;
    QDate date_;
    QTime time_;
};

// The text that print data carries for a field value. Returns false for a tag it does not
// handle; the text is then "Unk type <tag>/n" and callers use it all the same. Currency and
// dates are written for `locale`.
bool FormatVariantText(const Variant& value, QString& text,
                       const QLocale& locale = QLocale::system());
// Shorthand for callers that need only the text.
QString VariantText(const Variant& value, const QLocale& locale = QLocale::system());

// The 96-bit decimal as text, all mantissa bits used.
QString DecimalText(const VariantDecimal& d);

} // namespace vantrix
