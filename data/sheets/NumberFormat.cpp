/*
 * Turns a number into the text a spreadsheet number-format code shows, using the Chinese (PRC)
 * forms of dates, weekdays and numerals. FormatNumber splits the code into sections at ";" and
 * ParseSection turns each into tokens and flags. The value's sign and any conditions then choose a
 * section, and FormatSection sends it to FormatDate, to FormatNumeric, or to the text-only path.
 * Rounding works on decimal digit strings from Significant and FixedDigits rather than on doubles,
 * so results keep 15 significant digits and round half away from zero. SectionText gathers
 * literals and number runs so that [DBNum1] and [DBNum2] turn only the shown number into Chinese
 * numerals.
 */
#include "data/sheets/NumberFormat.h"

#include "data/sheets/SheetDates.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vantrix {

namespace {

// A number as its significant digits: 0.d1d2d3... × 10^(exponent + 1), trailing zeros
// removed. Zero has no digits.
struct Decimal {
    // Example: 1234.5 is digits "12345" with exponent 3, since its first digit stands for 10^3.
    QString digits;
    int exponent = 0;
};

// The largest denominator a fraction looks for (five placeholders).
constexpr int64_t kMostDenominator = 99999;
// A fixed denominator built from its digits stops growing at 10^15, so the int64 cannot overflow
// however long the written denominator is.
constexpr int64_t kMostFixedDenominator = 1000000000000000; // 10^15
// FormatSection shows a date section's value as a plain number when its magnitude reaches this.
constexpr double kMostDateSerial = 1e7;
// Whole numbers below 2^53 are exact in a double: they keep every digit.
constexpr double kExactIntegers = 9007199254740992.0;

// Example: 1234.5 prints as "1.23450000000000e+03", which gives digits "123450000000000", trimmed
// to "12345", and exponent 3. A subnormal value takes its shortest form, which may have no point,
// as "5e-324". The std::max keeps the digit count from going negative when the "e" follows the
// first character.
Decimal Significant(double a, int count = 15) {
    Decimal d;
    if (a == 0)
        return d;
    // A subnormal number has fewer digits of its own than 15.
    const QString e =
        QString::number(a, 'e',
                        a < std::numeric_limits<double>::min() ? QLocale::FloatingPointShortest
                                                               : count - 1); // d.ddde+XX
    const qsizetype mark = e.indexOf(u'e');
    d.digits = e.left(1) + e.mid(2, std::max<qsizetype>(0, mark - 2));
    d.exponent = e.mid(mark + 1).toInt();
    while (d.digits.endsWith(u'0'))
        d.digits.chop(1);
    return d;
}

// `a` (not negative) rounded half away from zero to `decimals` places after `significant`
// digits: the integer digits without leading zeros and exactly `decimals` fraction digits.
void FixedDigits(double a, int decimals, QString& integer, QString& fraction,
                 int significant = 15) {
    // Whole numbers from 10^15 up to 2^53 keep all their digits instead of being cut to 15:
    // 1234567890123456 stays as written.
    if (a >= 1e15 && a < kExactIntegers && a == std::floor(a)) {
        integer = QString::number(qint64(a));
        fraction = QString(decimals, u'0');
        return;
    }
    const Decimal d = Significant(a, significant);
    QString digits = d.digits;
    int point = d.exponent + 1; // digits before the decimal point
    // keep is how many significant digits survive. Example: 0.0456 to 2 places has digits "456"
    // and point -1, so keep is 1; the next digit 5 rounds "4" up to "5", and the padding below
    // makes fraction "05".
    const int keep = point + decimals;
    // keep below zero means the value lies under half of the last place: 0.0004 to 2 places gives
    // fraction "00".
    if (keep < 0 || digits.isEmpty()) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits[keep] >= u'5';
        digits.truncate(keep);
        // The carry runs left through nines. Example: 9.995 to 2 places keeps "999", which all
        // turn to 0; a 1 is then prepended and point grows to 2, giving integer "10" and fraction
        // "00". With keep 0, as for 0.005 to 2 places, the loop runs no step and the 1 is
        // prepended at once, giving "01".
        if (up) {
            int i = keep - 1;
            for (; i >= 0 && digits[i] == u'9'; --i)
                digits[i] = u'0';
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                digits.prepend(u'1');
                ++point;
            }
        }
    }
    // Place the digits around the point.
    if (point <= 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    }
    if (digits.size() < point + decimals)
        digits += QString(point + decimals - digits.size(), u'0');
    integer = digits.left(point);
    fraction = digits.mid(point, decimals);
    // Leading zeros go, so a value under 1 has an empty integer part and each caller decides
    // whether to show a 0.
    qsizetype lead = 0;
    while (lead < integer.size() && integer[lead] == u'0')
        ++lead;
    integer = integer.mid(lead);
}

// Only the magnitude is written; callers add the sign. -5 with minimum 2 gives "05".
QString ExponentDigits(int exponent, int minimum) {
    return QString::number(std::abs(exponent)).rightJustified(minimum, u'0');
}

// For date and time kinds, count is the length of the letter run as written: "yyyy" is Year with
// count 4.
struct Token {
    enum Kind {
        Literal,
        Digit, // text: 0 # ?
        Point,
        Comma,
        Percent,
        Exponent, // text: "E+" as written
        Slash,
        General,
        At,
        Year,
        Month,
        Day,
        Hour,
        Minute,
        Second,
        SubSecond,   // count: digits
        AmPm,        // count: 5 for AM/PM, 3 for A/P
        Elapsed,     // text: h, m or s
        Denominator, // text: the digits of a fixed denominator
    };
    Kind kind = Literal;
    QString text;
    int count = 0;
};

// The flags are derived from the tokens once tokenizing ends; condition and limit come from a
// bracket such as [>=100].
struct Section {
    std::vector<Token> tokens;
    QString condition; // <, <=, >, >=, =, <>; empty without one
    double limit = 0;
    bool date = false;
    bool numeric = false; // digits or General
    bool text = false;    // a text placeholder
    bool ampm = false;
    int native = 0; // [DBNum1] Chinese numerals, [DBNum2] their financial forms
    enum System { Own, LongDate, Time } system = Own; // [$-F800], [$-F400]
};

// Counts a run of one letter without letter case; the letter passed is lower case.
int RunOf(const QString& s, qsizetype i, char16_t letter) {
    int n = 0;
    while (i + n < s.size() && s[i + n].toLower() == QChar(letter))
        ++n;
    return n;
}

// Adjacent literals merge into one token, so searches for the nearest token that is not a literal
// step over a single token.
void AddLiteral(std::vector<Token>& tokens, const QString& text) {
    if (!tokens.empty() && tokens.back().kind == Token::Literal)
        tokens.back().text += text;
    else
        tokens.push_back({Token::Literal, text, 0});
}

// Reads the section code once. Each case that uses more than one character leaves i on the last of
// them, for the loop's ++i to step past.
Section ParseSection(const QString& s) {
    Section sec;
    auto& t = sec.tokens;
    const auto lastTimeOrSecond = [&]() -> const Token* {
        for (auto it = t.rbegin(); it != t.rend(); ++it)
            if (it->kind != Token::Literal)
                return &*it;
        return nullptr;
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const char16_t lower = c.toLower().unicode();
        switch (c.unicode()) {
        case u'"': {
            // A quote with no closing quote runs to the end of the section.
            qsizetype close = s.indexOf(u'"', i + 1);
            if (close < 0)
                close = s.size();
            AddLiteral(t, s.mid(i + 1, close - i - 1));
            i = close;
            continue;
        }
        case u'\\':
            if (i + 1 < s.size())
                AddLiteral(t, s.mid(++i, 1));
            continue;
        // "_x" shows a space in place of the width of x, and x itself is skipped: "_)" gives " ".
        case u'_':
            AddLiteral(t, QStringLiteral(" "));
            ++i;
            continue;
        case u'*':
            ++i; // a fill character: nothing to show in a text
            continue;
        // An unclosed bracket runs to the end of the section.
        case u'[': {
            qsizetype close = s.indexOf(u']', i + 1);
            if (close < 0)
                close = s.size();
            const QString inside = s.mid(i + 1, close - i - 1);
            i = close;
            // [h], [mm], [ss] and the like: one letter repeated. Its run length is kept for zero
            // padding of the elapsed count.
            if (!inside.isEmpty() && QStringView(u"hHmMsS").contains(inside[0]) &&
                RunOf(inside, 0, inside[0].toLower().unicode()) == inside.size()) {
                t.push_back({Token::Elapsed, inside.left(1).toLower(), int(inside.size())});
            } else if (inside.startsWith(u'$')) {
                // In [$symbol-code] the text before the first "-" is shown as a literal, and the
                // part after it picks the system forms. [$-F800] has no symbol.
                const QString symbol = inside.mid(1).section(u'-', 0, 0);
                if (!symbol.isEmpty())
                    AddLiteral(t, symbol);
                // The system's own long date and time formats.
                const QString locale = inside.section(u'-', 1);
                if (locale.compare(QLatin1String("F800"), Qt::CaseInsensitive) == 0)
                    sec.system = Section::LongDate;
                else if (locale.compare(QLatin1String("F400"), Qt::CaseInsensitive) == 0)
                    sec.system = Section::Time;
            } else if (inside.compare(QLatin1String("DBNum1"), Qt::CaseInsensitive) == 0) {
                sec.native = 1;
            } else if (inside.compare(QLatin1String("DBNum2"), Qt::CaseInsensitive) == 0) {
                sec.native = 2;
            } else if (!inside.isEmpty() && QStringView(u"<>=").contains(inside[0])) {
                qsizetype n = 1;
                while (n < inside.size() && QStringView(u"<>=").contains(inside[n]))
                    ++n;
                bool ok = false;
                const double limit = inside.mid(n).trimmed().toDouble(&ok);
                if (ok) {
                    sec.condition = inside.left(n);
                    sec.limit = limit;
                }
            }
            continue; // colours and the like show nothing
        }
        case u'0':
        case u'#':
        case u'?':
            t.push_back({Token::Digit, QString(c), 0});
            continue;
        case u'.': {
            const Token* last = lastTimeOrSecond();
            const bool afterSeconds =
                last && (last->kind == Token::Second ||
                         (last->kind == Token::Elapsed && last->text == QLatin1String("s")));
            // A point followed by zeros after a seconds token is a part of a second. "ss.000"
            // gives SubSecond with count 3, and "ss.0000" also gives count 3 while all four zeros
            // are consumed.
            if (afterSeconds && i + 1 < s.size() && s[i + 1] == u'0') {
                const int zeros = RunOf(s, i + 1, u'0');
                t.push_back({Token::SubSecond, {}, std::min(zeros, 3)});
                i += zeros;
            } else {
                t.push_back({Token::Point, {}, 0});
            }
            continue;
        }
        case u',':
            t.push_back({Token::Comma, {}, 0});
            continue;
        case u'%':
            t.push_back({Token::Percent, {}, 0});
            continue;
        case u'/':
            // A slash after a digit placeholder is a fraction bar. Anywhere else it is shown as
            // written: in "m/d" the m is a Month token, so the slash is a literal.
            if (!t.empty() && t.back().kind == Token::Digit) {
                t.push_back({Token::Slash, {}, 0});
                // A denominator written out (?/8, # ?/10): its zeros are no placeholders.
                if (i + 1 < s.size() && s[i + 1] >= u'1' && s[i + 1] <= u'9') {
                    qsizetype end = i + 1;
                    while (end < s.size() && s[end] >= u'0' && s[end] <= u'9')
                        ++end;
                    t.push_back({Token::Denominator, s.mid(i + 1, end - i - 1), 0});
                    i = end - 1;
                }
            } else {
                AddLiteral(t, QStringLiteral("/"));
            }
            continue;
        case u'@':
            t.push_back({Token::At, {}, 0});
            continue;
        default:
            break;
        }
        // Matched without letter case at any position, before the single letters below can take
        // its characters.
        if (s.mid(i, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            t.push_back({Token::General, {}, 0});
            i += 6;
            continue;
        }
        // "e" is an exponent only when a sign follows; otherwise it falls through to the literal
        // at the end.
        if (lower == u'e' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            t.push_back({Token::Exponent, s.mid(i, 2), 0});
            ++i;
            continue;
        }
        // AM/PM and A/P are tested before the weekday and date letters, which would otherwise take
        // their "a", "m" and "p".
        if (s.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
            t.push_back({Token::AmPm, {}, 5});
            i += 4;
            continue;
        }
        if (s.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
            t.push_back({Token::AmPm, {}, 3});
            i += 2;
            continue;
        }
        // Weekdays: aaa short, aaaa long.
        if (lower == u'a' && RunOf(s, i, u'a') >= 3) {
            const int n = std::min(RunOf(s, i, u'a'), 4);
            t.push_back({Token::Day, {}, n});
            i += n - 1;
            continue;
        }
        // Indexed by the letter's position in "ymdhs". "m" always starts as Month; the pass below
        // decides whether it means minutes.
        const Token::Kind dateKinds[] = {Token::Year, Token::Month, Token::Day, Token::Hour,
                                         Token::Second};
        const qsizetype letter = QStringView(u"ymdhs").indexOf(QChar(lower));
        if (letter >= 0) {
            const int n = RunOf(s, i, lower);
            t.push_back({dateKinds[letter], {}, n});
            i += n - 1;
            continue;
        }
        AddLiteral(t, QString(c));
    }

    for (const Token& token : t) {
        // Depends on the enum order: every kind from Year through Elapsed is a date or time part.
        sec.date = sec.date || (token.kind >= Token::Year && token.kind <= Token::Elapsed);
        sec.numeric = sec.numeric || token.kind == Token::Digit || token.kind == Token::General;
        sec.text = sec.text || token.kind == Token::At;
        sec.ampm = sec.ampm || token.kind == Token::AmPm;
    }
    if (sec.date) {
        // "m" is minutes after hours or before seconds.
        for (size_t i = 0; i < t.size(); ++i) {
            if (t[i].kind != Token::Month || t[i].count > 2)
                continue;
            const Token* before = nullptr;
            for (size_t j = i; j-- > 0;)
                if (t[j].kind != Token::Literal) {
                    before = &t[j];
                    break;
                }
            const Token* after = nullptr;
            for (size_t j = i + 1; j < t.size(); ++j)
                if (t[j].kind != Token::Literal) {
                    after = &t[j];
                    break;
                }
            const bool afterHour =
                before && (before->kind == Token::Hour ||
                           (before->kind == Token::Elapsed && before->text == QLatin1String("h")));
            const bool beforeSecond =
                after && (after->kind == Token::Second ||
                          (after->kind == Token::Elapsed && after->text == QLatin1String("s")));
            if (afterHour || beforeSecond)
                t[i].kind = Token::Minute;
        }
        // A date section is never numeric, so digit placeholders in it are shown as written by
        // FormatDate.
        sec.numeric = false;
    }
    return sec;
}

// Sections split at ";" outside quotes, escapes and brackets.
std::vector<Section> ParseSections(const QString& code) {
    std::vector<Section> sections;
    qsizetype start = 0;
    // Quoted and bracketed spans, and the character after "\", "_" or "*", are skipped so that a
    // ";" inside them stays in its section: "\"a;b\"" is one section. An empty code gives one
    // empty section, and a trailing ";" adds an empty last section.
    for (qsizetype i = 0;; ++i) {
        if (i >= code.size()) {
            sections.push_back(ParseSection(code.mid(start)));
            return sections;
        }
        const QChar c = code[i];
        if (c == u'"' || c == u'[') {
            const qsizetype close = code.indexOf(c == u'"' ? u'"' : u']', i + 1);
            i = close < 0 ? code.size() : close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
        } else if (c == u';') {
            sections.push_back(ParseSection(code.mid(start, i - start)));
            start = i + 1;
        }
    }
}

// A section without a condition holds for every value.
bool Holds(const Section& s, double v) {
    const QString& op = s.condition;
    if (op == QLatin1String("<"))
        return v < s.limit;
    if (op == QLatin1String("<="))
        return v <= s.limit;
    if (op == QLatin1String(">"))
        return v > s.limit;
    if (op == QLatin1String(">="))
        return v >= s.limit;
    if (op == QLatin1String("="))
        return v == s.limit;
    if (op == QLatin1String("<>"))
        return v != s.limit;
    return true;
}

// The digits of an integer part, right-aligned on the placeholders `marks` (0 # ?): the
// text for each placeholder; the first one takes the digits beyond the placeholders.
std::vector<QString> PlaceRight(const QString& digits, const std::vector<QChar>& marks) {
    std::vector<QString> out(marks.size());
    const qsizetype n = qsizetype(marks.size());
    for (qsizetype j = n - 1; j >= 0; --j) {
        const qsizetype fromRight = n - 1 - j;
        if (fromRight < digits.size())
            out[size_t(j)] = digits[digits.size() - 1 - fromRight];
        else if (marks[size_t(j)] == u'0')
            out[size_t(j)] = QStringLiteral("0");
        else if (marks[size_t(j)] == u'?')
            out[size_t(j)] = QStringLiteral(" ");
    }
    if (n > 0 && digits.size() > n)
        out[0].prepend(digits.left(digits.size() - n));
    return out;
}

// Fraction digits on placeholders from the left; trailing zeros on # vanish, on ? blank.
std::vector<QString> PlaceLeft(const QString& digits, const std::vector<QChar>& marks) {
    // Missing digits count as "0" before the trim. Example: fraction "50" on marks 0 # gives "5"
    // and ""; on ? ? it gives "5" and " ". The trim stops at the first 0 placeholder or non-zero
    // digit from the right.
    std::vector<QString> out(marks.size());
    for (size_t j = 0; j < marks.size(); ++j)
        out[j] = j < size_t(digits.size()) ? QString(digits[qsizetype(j)]) : QStringLiteral("0");
    for (size_t j = marks.size(); j-- > 0;) {
        if (marks[j] == u'0' || out[j] != QLatin1String("0"))
            break;
        out[j] = marks[j] == u'?' ? QStringLiteral(" ") : QString();
    }
    return out;
}

// Example: "1234567" gives "1,234,567".
QString Grouped(const QString& digits) {
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// Chinese numerals of [DBNum1] and [DBNum2]: digits, the units ten, hundred and thousand,
// the decimal point and the minus sign.
struct NativeForms {
    const char16_t* digits;
    const char16_t* units;
    const char16_t* point;
    const char16_t* minus;
};
// The first row serves [DBNum1], the second the financial forms of [DBNum2]; each digit string is
// indexed by the digit's value.
const NativeForms kNativeForms[] = {{u"〇一二三四五六七八九", u"十百千", u"．", u"－"},
                                    {u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟", u"点", u"负"}};

// Any value other than 2 takes the first row.
const NativeForms& Forms(int native) {
    return kNativeForms[native == 2 ? 1 : 0];
}

// Decimal digits read as a Chinese number: 1010 as 一千〇一十, 100010000 as 一亿〇一万. Groups
// of four digits take 万, 亿, 兆, 万兆 and so on; a run of zeros inside reads as one zero.
// `plainTen` drops the one of 10 to 19 (十五), as months and days read.
QString NativeCardinal(QStringView digits, int native, bool plainTen = false) {
    const NativeForms& f = Forms(native);
    qsizetype lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    digits = digits.mid(lead);
    if (digits.isEmpty())
        return QString(QChar(f.digits[0]));
    static const char16_t* const kGroupUnits[] = {u"", u"万", u"亿"};
    QString out;
    bool zeroPending = false, groupHolds = false;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype place = n - 1 - i;
        const int d = digits[i].unicode() - u'0';
        if (d == 0) {
            zeroPending = true;
        } else {
            if (zeroPending)
                out += QChar(f.digits[0]);
            zeroPending = false;
            // Only a two-digit number starting with 1 loses that 1: 15 gives 十五, while 115 keeps
            // 一百一十五.
            if (!(plainTen && n == 2 && i == 0 && d == 1))
                out += QChar(f.digits[d]);
            if (place % 4 > 0)
                out += QChar(f.units[place % 4 - 1]);
            groupHolds = true;
        }
        if (place % 4 == 0 && place > 0 && groupHolds) {
            const qsizetype group = place / 4;
            // Group units cycle through none, 万 and 亿, with one 兆 added for every three groups:
            // group 3 is 兆 and group 4 is 万兆.
            out += QString::fromUtf16(kGroupUnits[group % 3]) + QString(group / 3, QChar(u'兆'));
            groupHolds = false;
        }
    }
    return out;
}

// A run of shown number text in Chinese numerals: whole digits as a number, digits after the
// point one by one; group separators vanish.
QString NativeNumber(QStringView text, int native) {
    const NativeForms& f = Forms(native);
    QString out;
    bool afterPoint = false;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            QString digits;
            for (; i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || text[i] == u',');
                 ++i)
                if (text[i] != u',')
                    digits += text[i];
            if (afterPoint) {
                for (QChar d : digits)
                    out += QChar(f.digits[d.unicode() - u'0']);
            } else {
                out += NativeCardinal(digits, native);
            }
            continue;
        }
        if (c == u'.') {
            out += QString::fromUtf16(f.point);
            afterPoint = true;
        } else if (c == u'-') {
            out += QString::fromUtf16(f.minus);
        } else {
            afterPoint = afterPoint && c != u'/' && c != u' ';
            out += c;
        }
        ++i;
    }
    return out;
}

// The text of a section: literals as written, the shown number between them in Chinese
// numerals under [DBNum1] and [DBNum2].
class SectionText {
public:
    explicit SectionText(int native) : native_(native) {}
    void Literal(const QString& text) {
        Flush();
        out_ += text;
    }
    void Number(const QString& text) { run_ += text; }
    QString Take() {
        Flush();
        return out_;
    }

private:
    void Flush() {
        out_ += native_ ? NativeNumber(run_, native_) : run_;
        run_.clear();
    }
    int native_;
    QString out_, run_;
};

// A number under a text placeholder: up to 15 significant digits with no exponent below
// 10^15 (at most 20 decimals), above it the exponent form with all 15 digits.
QString TextPlaceholderNumber(double value) {
    if (!std::isfinite(value) || value == 0)
        return GeneralNumberText(value);
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(value);
    const Decimal d = Significant(a);
    if (d.exponent > 15 || (d.exponent == 15 && d.digits != QLatin1String("1"))) {
        const QString digits = d.digits.leftJustified(15, u'0');
        return sign + digits.left(1) + u'.' + digits.mid(1) + QStringLiteral("E+") +
               ExponentDigits(d.exponent, 2);
    }
    QString integer, fraction;
    // 14 minus the exponent leaves 15 significant digits in all: exponent -3 gives 17 decimals.
    // The clamp keeps the count between 0 and 20.
    FixedDigits(a, std::clamp(14 - d.exponent, 0, 20), integer, fraction);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (integer.isEmpty() && fraction.isEmpty())
        return QStringLiteral("0");
    return sign + (integer.isEmpty() ? QStringLiteral("0") : integer) +
           (fraction.isEmpty() ? QString() : u'.' + fraction);
}

// A number section for a value that is not negative; `zero` tells whether it shows as zero.
QString FormatNumeric(const Section& sec, double a, bool& zero) {
    const auto& t = sec.tokens;
    zero = false;
    // With General, only the literals and the General text are shown; other placeholders in the
    // section are ignored.
    if (std::any_of(t.begin(), t.end(), [](const Token& k) { return k.kind == Token::General; })) {
        SectionText out(sec.native);
        for (const Token& k : t)
            if (k.kind == Token::General)
                out.Number(GeneralNumberText(a));
            else if (k.kind == Token::Literal)
                out.Literal(k.text);
        zero = a == 0;
        return out.Take();
    }
    const size_t n = t.size();
    size_t point = n, exponent = n, slash = n;
    for (size_t i = 0; i < n; ++i) {
        // Only a point before any exponent counts as the decimal point.
        if (t[i].kind == Token::Point && point == n && exponent == n)
            point = i;
        else if (t[i].kind == Token::Exponent && exponent == n)
            exponent = i;
        else if (t[i].kind == Token::Slash && slash == n)
            slash = i;
    }
    const size_t mantissaEnd = std::min(exponent, n);
    const size_t intEnd = std::min(point, mantissaEnd);
    const auto digitBetween = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (t[i].kind == Token::Digit)
                return true;
        return false;
    };
    // Commas: grouping between integer digits, scaling after the last digit of a part.
    enum CommaUse { Shown, Group, Scale };
    std::vector<CommaUse> commas(n, Shown);
    bool grouping = false;
    int scale = 0, percent = 0;
    for (size_t i = 0; i < n; ++i) {
        if (t[i].kind == Token::Percent)
            ++percent;
        if (t[i].kind != Token::Comma)
            continue;
        const size_t partEnd = i < intEnd ? intEnd : mantissaEnd;
        if (!digitBetween(0, i) || i >= mantissaEnd)
            continue;
        if (digitBetween(i + 1, partEnd)) {
            if (i < intEnd) {
                commas[i] = Group;
                grouping = true;
            }
        } else {
            commas[i] = Scale;
            ++scale;
        }
    }
    // Each % multiplies by 100, so "0%%" multiplies by 10000.
    for (int i = 0; i < percent; ++i)
        a *= 100;
    for (int i = 0; i < scale; ++i)
        a /= 1000;
    // Scaling can overflow to infinity, which then shows as General.
    if (!std::isfinite(a))
        return GeneralNumberText(a);

    std::vector<QString> shown(n);
    // The digits right before the slash are the numerator; digits earlier than those form the
    // whole part. In "# ?/?" the # is the whole part and the ? before the slash the numerator.
    if (slash < n) {
        // Fraction: [integer] numerator/denominator.
        size_t numFirst = slash;
        while (numFirst > 0 && t[numFirst - 1].kind == Token::Digit)
            --numFirst;
        std::vector<size_t> intIdx, numIdx, denIdx;
        for (size_t i = 0; i < numFirst; ++i)
            if (t[i].kind == Token::Digit)
                intIdx.push_back(i);
        for (size_t i = numFirst; i < slash; ++i)
            numIdx.push_back(i);
        int64_t maxDen = 0, fixedDen = 0;
        size_t i = slash + 1;
        for (; i < n && t[i].kind == Token::Digit; ++i) {
            denIdx.push_back(i);
            maxDen = std::min<int64_t>(maxDen * 10 + 9, kMostDenominator);
        }
        const size_t fixedAt = denIdx.empty() && i < n && t[i].kind == Token::Denominator ? i : n;
        if (fixedAt < n)
            for (QChar digit : t[fixedAt].text)
                fixedDen = std::min<int64_t>(fixedDen * 10 + (digit.unicode() - u'0'),
                                             kMostFixedDenominator);
        // A bar with neither placeholders nor a number after it looks for denominators up to 9.
        if (maxDen == 0 && fixedDen == 0)
            maxDen = 9;
        // Beyond 15 digits no fraction part is left to show.
        if (!(a < 1e15) || (intIdx.empty() && !(a * double(std::max(maxDen, fixedDen)) < 9e18)))
            return GeneralNumberText(a);
        // Without whole-part placeholders the fraction takes everything: 1.25 on "?/?" gives 5/4.
        double whole = intIdx.empty() ? 0 : std::floor(a);
        const double part = a - whole;
        int64_t bestN = 0, bestD = 1;
        if (fixedDen > 0) {
            // Halves round down: 1/8 in quarters is 0/4.
            bestD = fixedDen;
            // ceil of x - 0.5 rounds halves down: 0.125 in quarters is 0.5, giving 0/4, while
            // 0.375 is 1.5, giving 1/4.
            bestN = int64_t(std::ceil(part * double(fixedDen) - 0.5));
        } else {
            double bestErr = part + 1;
            for (int64_t d = 1; d <= maxDen; ++d) {
                const int64_t num = std::llround(part * double(d));
                const double err = std::fabs(part - double(num) / double(d));
                if (err < bestErr - 1e-12) {
                    bestErr = err;
                    bestN = num;
                    bestD = d;
                }
            }
        }
        // A fraction that rounds to a whole carries into the whole part: 2.99 on "# ?/?" finds 1/1
        // and shows 3 with the fraction's room blank.
        if (!intIdx.empty() && bestN == bestD) {
            whole += 1;
            bestN = 0;
        }
        const QString wholeDigits = whole > 0 ? QString::number(whole, 'f', 0) : QString();
        std::vector<QChar> marks;
        for (size_t k : intIdx)
            marks.push_back(t[k].text[0]);
        std::vector<QString> placed = PlaceRight(wholeDigits, marks);
        // A value of zero shows a 0 in the last whole placeholder even when it is a #.
        if (!intIdx.empty() && whole == 0 && bestN == 0 && placed[intIdx.size() - 1].isEmpty())
            placed[intIdx.size() - 1] = QStringLiteral("0");
        for (size_t k = 0; k < intIdx.size(); ++k)
            shown[intIdx[k]] = placed[k];
        zero = whole == 0 && bestN == 0;
        if (bestN == 0 && !intIdx.empty()) {
            // No fraction part: the fraction's room stays blank.
            size_t last = denIdx.empty() ? slash + 1 : denIdx.back() + 1;
            for (size_t k = numFirst; k < last && k < n; ++k) {
                const int width = t[k].kind == Token::Literal ? int(t[k].text.size()) : 1;
                shown[k] = QString(width, u' ');
            }
            // A fixed denominator is left out.
            SectionText out(sec.native);
            for (size_t k = 0; k < n; ++k)
                if ((k < numFirst || k >= last) && t[k].kind == Token::Literal)
                    out.Literal(t[k].text);
                else
                    out.Number(shown[k]);
            return out.Take();
        }
        marks.clear();
        for (size_t k : numIdx)
            marks.push_back(t[k].text[0]);
        placed = PlaceRight(QString::number(bestN), marks);
        for (size_t k = 0; k < numIdx.size(); ++k)
            shown[numIdx[k]] = placed[k];
        const QString den = QString::number(bestD);
        for (size_t k = 0; k < denIdx.size(); ++k) {
            const QChar mark = t[denIdx[k]].text[0];
            shown[denIdx[k]] = qsizetype(k) < den.size() ? QString(den[qsizetype(k)])
                               : mark == u'?'            ? QStringLiteral(" ")
                               : mark == u'0'            ? QStringLiteral("0")
                                                         : QString();
        }
        if (!denIdx.empty() && den.size() > qsizetype(denIdx.size()))
            shown[denIdx.back()] += den.mid(qsizetype(denIdx.size()));
        if (fixedAt < n)
            shown[fixedAt] = den;
        shown[slash] = QStringLiteral("/");
    } else {
        std::vector<size_t> intIdx, fracIdx, expIdx;
        for (size_t i = 0; i < n; ++i) {
            if (t[i].kind != Token::Digit)
                continue;
            if (i < intEnd)
                intIdx.push_back(i);
            else if (i < mantissaEnd)
                fracIdx.push_back(i);
            else
                expIdx.push_back(i);
        }
        const int decimals = int(fracIdx.size());
        QString integer, fraction;
        int exp10 = 0;
        if (exponent < n) {
            // The exponent step is the number of whole-part placeholders. With more than one and
            // any #, the exponent is a multiple of that step: 12345 on "##0.0E+0" gets exponent 3
            // and mantissa 12.345, giving "12.3E+3". On "0.00E+00" the exponent equals the first
            // digit's power, giving "1.23E+04".
            const int width = std::max<int>(1, int(intIdx.size()));
            const bool engineering =
                intIdx.size() > 1 && std::any_of(intIdx.begin(), intIdx.end(),
                                                 [&](size_t k) { return t[k].text[0] == u'#'; });
            if (a != 0) {
                int e = Significant(a).exponent;
                // The second attempt handles rounding into a new digit: 9.996 on "0.00E+00" first
                // rounds to "10.00". That is too wide, so the exponent rises to 1 and 0.9996
                // rounds to "1.00", giving "1.00E+01".
                for (int attempt = 0; attempt < 2; ++attempt) {
                    exp10 =
                        engineering ? int(std::floor(double(e) / width)) * width : e - (width - 1);
                    // In two steps, so that 10^-exp10 stays a normal number.
                    const double mantissa = exp10 < -300 ? a * 1e300 / std::pow(10.0, exp10 + 300)
                                                         : a / std::pow(10.0, exp10);
                    FixedDigits(mantissa, decimals, integer, fraction);
                    if (integer.size() <= width)
                        break;
                    ++e; // rounding reached the next power of ten
                }
            } else {
                FixedDigits(0, decimals, integer, fraction);
                if (!intIdx.empty())
                    integer = QStringLiteral("0"); // a mantissa shows a digit
            }
        } else {
            // A percentage rounds the product as it is: 1.005 is 100%.
            FixedDigits(a, decimals, integer, fraction, percent > 0 ? 17 : 15);
        }
        // A value that shows as all zeros is reported as zero, so FormatSection adds no minus:
        // -0.001 on "0.00" gives "0.00".
        zero = integer.isEmpty() &&
               std::all_of(fraction.begin(), fraction.end(), [](QChar c) { return c == u'0'; });
        std::vector<QChar> marks;
        for (size_t k : intIdx)
            marks.push_back(t[k].text[0]);
        // All integer digits go to the first placeholder, the others stay empty, and zeros pad up
        // to the leftmost 0 placeholder: 12 on "0,000" is padded to "0012" and gives "0,012".
        if (grouping) {
            // Zero padding up to the leftmost 0 placeholder, then separators.
            int pad = 0;
            for (size_t k = 0; k < marks.size(); ++k)
                if (marks[k] == u'0') {
                    pad = int(marks.size() - k);
                    break;
                }
            const QString digits = integer.rightJustified(pad, u'0');
            if (!intIdx.empty())
                shown[intIdx.front()] = Grouped(digits);
        } else {
            const std::vector<QString> placed = PlaceRight(integer, marks);
            for (size_t k = 0; k < intIdx.size(); ++k)
                shown[intIdx[k]] = placed[k];
            // With no integer placeholder the integer digits are written before the point: 3.5 on
            // ".00" gives "3.50".
            if (intIdx.empty() && !integer.isEmpty() && point < n)
                shown[point] = integer; // digits before the point have no placeholder
        }
        marks.clear();
        for (size_t k : fracIdx)
            marks.push_back(t[k].text[0]);
        const std::vector<QString> placedFraction = PlaceLeft(fraction, marks);
        for (size_t k = 0; k < fracIdx.size(); ++k)
            shown[fracIdx[k]] = placedFraction[k];
        // A mantissa whose # decimals show nothing has no point either.
        const bool bareMantissa = exponent < n && !fracIdx.empty() &&
                                  std::all_of(placedFraction.begin(), placedFraction.end(),
                                              [](const QString& digit) { return digit.isEmpty(); });
        if (point < n && !bareMantissa)
            shown[point] += u'.';
        if (exponent < n) {
            const QString& e = t[exponent].text;
            // A negative exponent always shows "-". "E+" adds "+" to the others, while "E-" leaves
            // them unsigned. The exponent has at least as many digits as there are 0 placeholders
            // after it, and at least one.
            const QString sign = exp10 < 0      ? QStringLiteral("-")
                                 : e[1] == u'+' ? QStringLiteral("+")
                                                : QString();
            int minimum = 0;
            for (size_t k : expIdx)
                minimum += t[k].text[0] == u'0' ? 1 : 0;
            shown[exponent] = e.left(1) + sign + ExponentDigits(exp10, std::max(minimum, 1));
            for (size_t k : expIdx)
                shown[k].clear();
        }
    }
    // Chinese numerals leave a number in exponent form as it is.
    SectionText out(exponent < n ? 0 : sec.native);
    for (size_t i = 0; i < n; ++i) {
        switch (t[i].kind) {
        case Token::Literal:
            out.Literal(t[i].text);
            break;
        case Token::Percent:
            out.Number(QStringLiteral("%"));
            break;
        case Token::Comma:
            if (commas[i] == Shown)
                out.Number(QStringLiteral(","));
            break;
        case Token::At:
            // A text placeholder in a number section shows the value, already scaled, in its own
            // form.
            out.Number(TextPlaceholderNumber(a));
            break;
        default:
            out.Number(shown[i]);
        }
    }
    return out.Take();
}

// Month names one to twelve: mmmm writes the whole name with 月, and mmmmm its first character, so
// November gives 十.
const char16_t* const kChineseNumerals[] = {u"一", u"二", u"三", u"四", u"五",   u"六",
                                            u"七", u"八", u"九", u"十", u"十一", u"十二"};
// Monday first, to match QDate::dayOfWeek, where Monday is 1.
const char16_t* const kWeekdays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

QString Two(int64_t v) {
    return QString::number(v).rightJustified(2, u'0');
}

// `a` (not negative) rounded half away from zero to `decimals` places from its 15 significant
// digits.
double RoundedTo(double a, int decimals) {
    QString integer, fraction;
    FixedDigits(a, decimals, integer, fraction);
    return (integer.isEmpty() ? QStringLiteral("0") : integer)
        .append(u'.')
        .append(fraction)
        .toDouble();
}

// The decimals of a second a serial holds: of its 15 significant digits the whole days take
// theirs and the seconds of a day five; nanoseconds at most.
int ClockDecimals(double serial) {
    int decimals = 10;
    for (double whole = 1; whole <= std::fabs(serial) && decimals > 0; whole *= 10)
        --decimals;
    return std::min(decimals, 9);
}

// unit is 10 to the power of the most sub-second digits any token shows. Elapsed sections count
// the whole serial as time and keep its sign. Clock sections split the serial into days and the
// seconds of the day.
QString FormatDate(const Section& sec, double serial, bool date1904) {
    int digits = 0;
    bool elapsed = false, datePart = false, clockPart = false;
    for (const Token& k : sec.tokens) {
        if (k.kind == Token::SubSecond)
            digits = std::max(digits, k.count);
        elapsed = elapsed || k.kind == Token::Elapsed;
        datePart = datePart || (k.kind >= Token::Year && k.kind <= Token::Day);
        clockPart = clockPart || (k.kind >= Token::Hour && k.kind <= Token::AmPm);
    }
    int64_t unit = 1; // parts of a second shown
    for (int i = 0; i < digits; ++i)
        unit *= 10;
    int64_t seconds = 0, sub = 0;
    QString sign;
    double days = std::floor(serial);
    if (elapsed) {
        // Elapsed time rounds to the shown precision and keeps its sign.
        const double total = std::fabs(serial) * 86400.0 * double(unit);
        const int64_t units = std::llround(total);
        seconds = units / unit;
        sub = units % unit;
        // The minus is shown only when something remains after rounding, so a tiny negative value
        // shows a plain zero time.
        if (serial < 0 && units > 0)
            sign = QStringLiteral("-");
    } else {
        // Clock time: the seconds of the day to the decimals the serial holds, so that a time
        // written a hair under a second is that second; then whole seconds are cut. With a
        // date the spreadsheet program counts those decimals on days from 1970-01-01.
        const double raw = (serial - days) * 86400.0;
        // 25569 is the serial of 1970-01-01, and 24107 its serial in the 1904 system. A serial of
        // 45000.5 with a date counts as 19431.5 and keeps 5 decimals, while a time alone of 0.5
        // keeps 9.
        const double counted = datePart ? serial - (date1904 ? 24107.0 : 25569.0) : serial;
        double clock = RoundedTo(raw, ClockDecimals(counted));
        // A date whose time shows as midnight, or a date alone within half a millisecond of
        // it, is the next day.
        const double scale = clockPart ? double(unit) : 1000.0;
        // With seconds shown to whole units, 86399.6 seconds rounds to 86400 and the date moves to
        // the next day at midnight. With only a date, 86399.9996 seconds rounds up in milliseconds
        // and moves the day, while 86399.9 does not.
        if (datePart && std::round(raw * scale) >= 86400.0 * scale) {
            days += 1;
            clock = 0;
        }
        // Without a date part, a clock rounded to a full day shows as midnight.
        if (clock >= 86400.0)
            clock = 0;
        seconds = int64_t(clock);
        // Shown parts of a second round, but not up into the next second.
        QString carry, fraction;
        FixedDigits(clock - double(seconds), digits, carry, fraction);
        // When the shown part of a second rounds into the next second, it stays at its largest
        // value: 59.9996 seconds on ".000" shows 999 thousandths.
        sub = carry.isEmpty() ? fraction.toLongLong() : unit - 1;
    }
    // Serials count days from 1899-12-30; the 1904 system starts 1462 days later.
    const QDate date = QDate(1899, 12, 30).addDays(int64_t(days) + (date1904 ? 1462 : 0));
    const int64_t hour = elapsed ? seconds / 3600 % 24 : seconds / 3600;
    const int64_t minute = seconds / 60 % 60;
    const int64_t second = seconds % 60;
    // Under [DBNum1] and [DBNum2] years read digit by digit, the other parts as numbers.
    const auto digitByDigit = [&](QString text) {
        for (QChar& d : text)
            if (sec.native && d >= u'0' && d <= u'9')
                d = QChar(Forms(sec.native).digits[d.unicode() - u'0']);
        return text;
    };
    // Under native numerals the value reads as a number, with plainTen for months and days: 15
    // gives 十五.
    const auto count = [&](int64_t v, const QString& shown, bool plainTen = false) {
        return sec.native ? NativeCardinal(QString::number(v), sec.native, plainTen) : shown;
    };
    QString out = sign;
    for (const Token& k : sec.tokens) {
        switch (k.kind) {
        case Token::Literal:
            out += k.text;
            break;
        case Token::Year:
            out +=
                digitByDigit(k.count <= 2 ? Two(std::abs(date.year()) % 100)
                                          : QString::number(date.year()).rightJustified(4, u'0'));
            break;
        case Token::Month:
            // mmm shows the month number with 月, for example 3月.
            if (k.count <= 2)
                out +=
                    count(date.month(),
                          k.count == 1 ? QString::number(date.month()) : Two(date.month()), true);
            else if (k.count == 3)
                out += QString::number(date.month()) + u'月';
            else if (k.count == 4)
                out += QString::fromUtf16(kChineseNumerals[date.month() - 1]) + u'月';
            else
                out += QString::fromUtf16(kChineseNumerals[date.month() - 1]).left(1);
            break;
        case Token::Day:
            // ddd and aaa show the weekday's numeral alone; dddd and aaaa add 星期 before it.
            if (k.count <= 2)
                out += count(date.day(),
                             k.count == 1 ? QString::number(date.day()) : Two(date.day()), true);
            else if (k.count == 3)
                out += QString::fromUtf16(kWeekdays[date.dayOfWeek() - 1]);
            else
                out += QStringLiteral("星期") + QString::fromUtf16(kWeekdays[date.dayOfWeek() - 1]);
            break;
        case Token::Hour: {
            int64_t h = hour;
            // In 12-hour form hour 0 shows as 12 and 13 as 1; the AM/PM token still reads the
            // 24-hour value.
            if (sec.ampm)
                h = h % 12 == 0 ? 12 : h % 12;
            out += count(h, k.count >= 2 ? Two(h) : QString::number(h));
            break;
        }
        case Token::Minute:
            out += count(minute, k.count >= 2 ? Two(minute) : QString::number(minute));
            break;
        case Token::Second:
            out += count(second, k.count >= 2 ? Two(second) : QString::number(second));
            break;
        case Token::SubSecond:
            // sub holds digits places; each token takes its own first count of them: sub 250 at 3
            // places gives ".2" on ".0".
            out += u'.' +
                   digitByDigit(QString::number(sub).rightJustified(digits, u'0').left(k.count));
            break;
        case Token::AmPm:
            if (k.count == 5)
                out += hour < 12 ? u"上午" : u"下午";
            else
                out += hour < 12 ? u"a" : u"p";
            break;
        case Token::Elapsed: {
            // [h], [m] and [s] give total hours, minutes or seconds, padded to the bracket's
            // letter count: [hh] pads to two digits.
            const int64_t v = k.text == QLatin1String("h")   ? seconds / 3600
                              : k.text == QLatin1String("m") ? seconds / 60
                                                             : seconds;
            out += count(v, QString::number(v).rightJustified(k.count, u'0'));
            break;
        }
        case Token::Point:
            out += u'.';
            break;
        case Token::Comma:
            out += u',';
            break;
        case Token::Percent:
            out += u'%';
            break;
        // Placeholders and written denominators in a date section are shown as their characters.
        case Token::Digit:
        case Token::Denominator:
            out += k.text;
            break;
        default:
            break;
        }
    }
    return out;
}

// The system's long date ([$-F800]) and time ([$-F400]) in Chinese (PRC).
const Section& SystemSection(Section::System system) {
    static const Section longDate = ParseSection(QString::fromUtf16(u"yyyy年m月d日\u3000aaaa"));
    static const Section time = ParseSection(QStringLiteral("hh:mm:ss"));
    return system == Section::LongDate ? longDate : time;
}

QString FormatSection(const Section& sec, double value, bool date1904, bool showSign) {
    if (sec.date) {
        // Dates from year 1 to about 29000; a number beyond shows as itself.
        if (!(std::fabs(value) < kMostDateSerial))
            return GeneralNumberText(value);
        return FormatDate(sec.system == Section::Own ? sec : SystemSection(sec.system), value,
                          date1904);
    }
    if (!sec.numeric) {
        // Text only, or a text placeholder standing for the number.
        SectionText out(sec.native);
        for (const Token& k : sec.tokens)
            if (k.kind == Token::Literal)
                out.Literal(k.text);
            else if (k.kind == Token::At)
                out.Number(TextPlaceholderNumber(value));
        return out.Take();
    }
    bool zero = false;
    const QString text = FormatNumeric(sec, std::fabs(value), zero);
    // The minus is added only when the caller asks, the value is negative and it does not show as
    // zero; [DBNum1] and [DBNum2] use their own minus form.
    if (!showSign || !(value < 0) || zero)
        return text;
    return (sec.native ? QString::fromUtf16(Forms(sec.native).minus) : QStringLiteral("-")) + text;
}

} // namespace

// Rules, below 10^15: exponents of -4 and up are fixed; -9 to -5 are fixed when all digits fit in
// 16 decimals; the rest take the exponent form. Example: 0.00001234 needs 8 decimals and stays
// fixed, while 1.23456789012345e-5 needs 19 and shows "1.23456789012345E-05".
QString GeneralNumberText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (value == 0)
        return QStringLiteral("0");
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const double a = std::fabs(value);
    if (std::isinf(a))
        return sign + QStringLiteral("INF");
    // Whole numbers up to 2^53 show every digit; other large numbers take the exponent form.
    if (a >= 1e15 && a < kExactIntegers && a == std::floor(a))
        return sign + QString::number(qint64(a));
    const Decimal d = Significant(a);
    const int nd = int(d.digits.size());
    const int e = d.exponent;
    bool fixed;
    if (a >= 1e15)
        fixed = false;
    else if (e >= -4)
        fixed = true;
    else
        fixed = e >= -9 && nd - 1 - e <= 16;
    if (fixed) {
        QString integer, fraction;
        // All significant digits go after the point: 123.45 has 5 digits and exponent 2, so 2
        // decimals.
        FixedDigits(a, std::max(0, nd - 1 - e), integer, fraction);
        while (fraction.endsWith(u'0'))
            fraction.chop(1);
        return sign + (integer.isEmpty() ? QStringLiteral("0") : integer) +
               (fraction.isEmpty() ? QString() : u'.' + fraction);
    }
    // The mantissa's 15 digits may round past the largest number.
    const QString mantissa = d.digits.left(1) + (nd > 1 ? u'.' + d.digits.mid(1) : QString());
    // Example: the largest double rounds to 1.79769313486232e308, which is past the largest value
    // and shows as INF.
    if (std::isinf((mantissa + u'e' + QString::number(e)).toDouble()))
        return sign + QStringLiteral("INF");
    // Negative exponents show at least two digits and others at least three: 1e20 gives "1E+020".
    return sign + mantissa + u'E' + (e < 0 ? u'-' : u'+') + ExponentDigits(e, e < 0 ? 2 : 3);
}

// An id the table lacks, 0 included, gives "General".
QString BuiltInFormatCode(int id) {
    // The Chinese (PRC) forms of the locale-dependent ids (currency, dates, East Asian).
    static const struct {
        int id;
        const char16_t* code;
    } kCodes[] = {
        {1, u"0"},
        {2, u"0.00"},
        {3, u"#,##0"},
        {4, u"#,##0.00"},
        {5, u"\"￥\"#,##0;\"￥\"-#,##0"},
        {6, u"\"￥\"#,##0;[Red]\"￥\"-#,##0"},
        {7, u"\"￥\"#,##0.00;\"￥\"-#,##0.00"},
        {8, u"\"￥\"#,##0.00;[Red]\"￥\"-#,##0.00"},
        {9, u"0%"},
        {10, u"0.00%"},
        {11, u"0.00E+00"},
        {12, u"# ?/?"},
        {13, u"# ?\?/?\?"},
        {14, u"yyyy-m-d"},
        {15, u"d-mmm-yy"},
        {16, u"d-mmm"},
        {17, u"mmm-yy"},
        {18, u"h:mm AM/PM"},
        {19, u"h:mm:ss AM/PM"},
        {20, u"h:mm"},
        {21, u"h:mm:ss"},
        {22, u"yyyy-m-d h:mm"},
        {23, u"\"$\"#,##0_);(\"$\"#,##0)"},
        {24, u"\"$\"#,##0_);[Red](\"$\"#,##0)"},
        {25, u"\"$\"#,##0.00_);(\"$\"#,##0.00)"},
        {26, u"\"$\"#,##0.00_);[Red](\"$\"#,##0.00)"},
        {27, u"yyyy\"年\"m\"月\""},
        {28, u"m\"月\"d\"日\""},
        {29, u"m\"月\"d\"日\""},
        {30, u"m-d-yy"},
        {31, u"yyyy\"年\"m\"月\"d\"日\""},
        {32, u"h\"时\"mm\"分\""},
        {33, u"h\"时\"mm\"分\"ss\"秒\""},
        {34, u"AM/PMh\"时\"mm\"分\""},
        {35, u"AM/PMh\"时\"mm\"分\"ss\"秒\""},
        {36, u"yyyy\"年\"m\"月\""},
        {37, u"#,##0"},
        {38, u"#,##0;[Red]-#,##0"},
        {39, u"#,##0.00"},
        {40, u"#,##0.00;[Red]-#,##0.00"},
        {41, u"_ * #,##0_ ;_ * -#,##0_ ;_ * \"-\"_ ;_ @_ "},
        {42, u"_ \"￥\"* #,##0_ ;_ \"￥\"* -#,##0_ ;_ \"￥\"* \"-\"_ ;_ @_ "},
        {43, u"_ * #,##0.00_ ;_ * -#,##0.00_ ;_ * \"-\"??_ ;_ @_ "},
        {44, u"_ \"￥\"* #,##0.00_ ;_ \"￥\"* -#,##0.00_ ;_ \"￥\"* \"-\"??_ ;_ @_ "},
        {45, u"mm:ss"},
        {46, u"[h]:mm:ss"},
        {47, u"mm:ss.0"},
        {48, u"##0.0E+0"},
        {49, u"@"},
        {50, u"yyyy\"年\"m\"月\""},
        {51, u"m\"月\"d\"日\""},
        {52, u"yyyy\"年\"m\"月\""},
        {53, u"m\"月\"d\"日\""},
        {54, u"m\"月\"d\"日\""},
        {55, u"AM/PMh\"时\"mm\"分\""},
        {56, u"AM/PMh\"时\"mm\"分\"ss\"秒\""},
        {57, u"yyyy\"年\"m\"月\""},
        {58, u"m\"月\"d\"日\""},
    };
    for (const auto& c : kCodes)
        if (c.id == id)
            return QString::fromUtf16(c.code);
    return QStringLiteral("General");
}

QString FormatNumber(double value, const QString& code, bool date1904) {
    // Infinity and NaN never reach a section.
    if (!std::isfinite(value))
        return GeneralNumberText(value);
    std::vector<Section> sections =
        ParseSections(code.isEmpty() ? QStringLiteral("General") : code);
    // A text section does not take numbers, unless it is the only one.
    if (sections.size() > 1 && sections.back().text && !sections.back().numeric &&
        !sections.back().date)
        sections.pop_back();
    // Rules with conditions: the first section takes a value its condition holds for, with its
    // sign. When the second has a condition, it takes the magnitude if that holds, and else a
    // third section or General takes it. Without one, the second takes the rest. Example:
    // "[<100]0;0.00" shows 50 as "50" and 150 as "150.00".
    const bool conditional = !sections[0].condition.isEmpty() ||
                             (sections.size() > 1 && !sections[1].condition.isEmpty());
    if (conditional) {
        if (Holds(sections[0], value))
            return FormatSection(sections[0], value, date1904, true);
        if (sections.size() > 1 && !sections[1].condition.isEmpty()) {
            if (Holds(sections[1], value))
                return FormatSection(sections[1], std::fabs(value), date1904, false);
            if (sections.size() > 2)
                return FormatSection(sections[2], std::fabs(value), date1904, false);
            return GeneralNumberText(value);
        }
        if (sections.size() > 1)
            return FormatSection(sections[1], std::fabs(value), date1904, false);
        return GeneralNumberText(value);
    }
    // Without conditions, one section shows every value, with a minus for negatives. Positives
    // take the first, zero takes the first when there are two sections, negatives take the second,
    // and zero otherwise takes the third.
    if (sections.size() == 1 || (value > 0) || (value == 0 && sections.size() == 2))
        return FormatSection(sections[0], value, date1904, true);
    if (value < 0)
        return FormatSection(sections[1], sections[1].date ? value : std::fabs(value), date1904,
                             false);
    return FormatSection(sections[2], value, date1904, false);
}

QString FormatNumberCell(const SheetCell& cell) {
    if (cell.kind != SheetCell::Kind::Date)
        return FormatNumber(cell.number, cell.format, cell.date1904);
    // The file's own serial, when the cell came from one.
    if (HoldsFileSerial(cell))
        return FormatNumber(cell.number, cell.format, cell.date1904);
    // A date becomes a 1900-system serial: 1900-01-01 is 2 days after 1899-12-30 and becomes
    // serial 1, while 1900-03-01 is 61 days after and stays 61.
    int64_t days = QDate(1899, 12, 30).daysTo(cell.date);
    if (days >= 2 && days <= 60)
        --days;
    // The time adds its fraction of a day: 12:00 adds 43200000 ms, giving .5.
    const int ms = cell.time.isValid() ? cell.time.msecsSinceStartOfDay() : 0;
    return FormatNumber(double(days) + double(ms) / 86400000.0, cell.format);
}

} // namespace vantrix
