#pragma once

// One-dimensional symbology encoders: text in, bar pattern out. Plain C++, no Qt.
//
// Patterns are strings of u'1' and u'0':
// - module notation: one character per module, '1' dark;
// - element notation: alternating bar, space, bar ... starting with a bar, '1' wide and
//   '0' narrow.
// Refusals are thrown as LinearCodes::EncodeError carrying the message text; no other
// exception leaves an encoder (apart from std::bad_alloc).

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace vantrix::LinearCodes {

// A refused text. message() is the exact refusal text; what() gives it as ASCII/UTF-8.
class EncodeError : public std::exception {
public:
    explicit EncodeError(std::u16string_view message);
    const std::u16string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return narrow_.c_str(); }

private:
    std::u16string message_;
    std::string narrow_;
};

// Encoders are plain local objects; the base has no virtual destructor and cannot be
// deleted through a base pointer.
class BarcodeEncoder {
public:
    // Computes the check characters of `text` into `check`. Encoders without a check
    // character leave `check` untouched.
    virtual void CalcCheckDigit(const std::u16string& text, std::u16string& check);
    // With `addCheck`, appends the CalcCheckDigit result to `text` first; then clears
    // `pattern` and writes the whole symbol into it.
    virtual void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) = 0;

protected:
    BarcodeEncoder() = default;
    BarcodeEncoder(const BarcodeEncoder&) = default;
    BarcodeEncoder& operator=(const BarcodeEncoder&) = default;
    ~BarcodeEncoder() = default;
};

// ---- Codabar, Code 11, Code 39, Code 93 -------------------------------------------------

// Element notation. Start A, stop B, no check character.
class CodabarEncoder final : public BarcodeEncoder {
public:
    CodabarEncoder();
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

private:
    const std::u16string gap_;
    const std::u16string start_;
    const std::u16string stop_;
};

// Module notation. C always; K as well for texts of 9 or more characters.
class Code11Encoder final : public BarcodeEncoder {
public:
    Code11Encoder();
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

private:
    const std::u16string gap_;
    const std::u16string startStop_;
};

// Code 39 value of a character (0-9, A-Z, - . space $ / + %: 0-42); throws otherwise.
int Code39CharValue(char16_t c);

// Element notation. Modulo 43 check character.
class Code39Encoder : public BarcodeEncoder {
public:
    Code39Encoder();
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

protected:
    const std::u16string startStop_;
    const std::u16string gap_;
};

// Full ASCII (0-127) through the Code 39 shift pairs; the check character is computed over
// the mapped text and appended to the caller's text too.
class Code39ExtEncoder final : public Code39Encoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// Code 93 values: 0-42 as Code 39, and the shift characters ($) 43, (%) 44, (/) 45, (+) 46
// written as U+00B9, U+00B2, U+00B3, U+00A3. Code93CharValue throws on other characters,
// Code93ValueChar on values outside 0-46.
int Code93CharValue(char16_t c);
char16_t Code93ValueChar(int value);
// Full ASCII mapping for Code 93 Extended (shift characters in their text form); the four
// shift characters pass through; 128 and above are refused.
std::u16string MapCode93Extended(const std::u16string& text);

// Module notation. Check characters C and K.
class Code93Encoder : public BarcodeEncoder {
public:
    Code93Encoder();
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

protected:
    const std::u16string startStop_;
    const std::u16string termination_;
};

// Full ASCII through MapCode93Extended; the caller's text is left as it was.
class Code93ExtEncoder final : public Code93Encoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// ---- Code 128 -----------------------------------------------------------------------------

// Full-width marks of the automatic encoder: U+FF08/U+FF09 show as '(' and ')' and are not
// encoded; U+FF1A encodes FNC1 and is not shown.
constexpr char16_t kCode128OpenMark = u'\uFF08';
constexpr char16_t kCode128CloseMark = u'\uFF09';
constexpr char16_t kCode128Fnc1Mark = u'\uFF1A';

// Module notation, automatic sets A/B/C; the check symbol is always included. Encode
// replaces the caller's text with its display form.
class Code128Encoder : public BarcodeEncoder {
public:
    Code128Encoder();
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
    // Value in set A: 0-31 -> code + 64, 32-95 -> code - 32, U+FF1A -> 102 (FNC1).
    virtual int IsInSetA(char16_t c);
    // Value in set B: 32-127 -> code - 32, U+FF1A -> 102 (FNC1).
    virtual int IsInSetB(char16_t c);

protected:
    // Appends the symbol of `value` and adds it to the running checksum.
    void AppendValue(std::u16string& pattern, int value, int& checksum, int& weight) const;
    // Appends the check symbol, the stop pattern and the termination bar.
    void AppendEnd(std::u16string& pattern, int checksum) const;

    const std::u16string termination_;
};

// Set A only; code point 128 encodes FNC1.
class Code128AEncoder final : public Code128Encoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// Set B only; code point 128 encodes FNC1.
class Code128BEncoder final : public Code128Encoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// Automatic sets, switching to C at every digit pair.
class Code128CEncoder final : public Code128Encoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// ---- EAN / UPC ----------------------------------------------------------------------------

// Appends `code` with '1' and '0' exchanged (L code from R code).
void AppendInvertedPattern(std::u16string& pattern, std::u16string_view code);
// Appends `code` back to front (G code from R code).
void AppendReversedPattern(std::u16string& pattern, std::u16string_view code);
// Decimal value of `count` (1-49) characters of `text` at `index`, read like the C
// runtime's atoi: optional blanks and sign, then leading digits; 0 when there are none.
// Characters past the end of the text are not read.
int SubstringToInt(const std::u16string& text, std::size_t index, std::size_t count);
// UPC-E message (number system, six digits, optional check digit) to the UPC-A message
// (11 digits, plus the check digit when given).
std::u16string ExpandUPCEToUPCA(const std::u16string& upce);

// Module notation. The check digit: weights 3, 1, 3 ... from the rightmost digit.
class EANEncoder : public BarcodeEncoder {
public:
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
};

// 7 digits (8 without add-check); 67 modules.
class EAN8Encoder final : public EANEncoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// 12 digits (13 without add-check); 95 modules.
class EAN13Encoder final : public EANEncoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// 11 digits (12 without add-check); 95 modules.
class UPCAEncoder final : public EANEncoder {
public:
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// Number system 0 or 1 and six digits (plus the check digit without add-check); 51 modules.
class UPCEEncoder final : public EANEncoder {
public:
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// ---- 2 of 5, MSI Plessey, PostNet ---------------------------------------------------------

// Element notation; the digit flags on the bars, every space narrow. Check digit: weights
// 3, 1, 3 ... from the leftmost digit.
class Standard2of5Encoder : public BarcodeEncoder {
public:
    Standard2of5Encoder();
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

protected:
    Standard2of5Encoder(std::u16string start, std::u16string stop);

    const std::u16string start_;
    const std::u16string stop_;
};

// Element notation, digit pairs interleaved; with an odd count the last digit is dropped.
class Interleaved2of5Encoder final : public Standard2of5Encoder {
public:
    Interleaved2of5Encoder();
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

// Module notation, MSI modulo 10 check digit.
class MSIPlesseyEncoder final : public BarcodeEncoder {
public:
    MSIPlesseyEncoder();
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;

private:
    const std::u16string start_;
    const std::u16string stop_;
};

// One character per bar: '1' tall, '0' short; frame bars at both ends.
class PostNetEncoder final : public BarcodeEncoder {
public:
    void CalcCheckDigit(const std::u16string& text, std::u16string& check) override;
    void Encode(std::u16string& text, std::u16string& pattern, bool addCheck) override;
};

} // namespace vantrix::LinearCodes
