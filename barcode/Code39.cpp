#include "barcode/LinearCodes.h"

#include <array>

namespace vantrix::LinearCodes {

namespace {

constexpr std::u16string_view kUnsupported = u"[Code39] The text contains unsuported chars.";

// Characters by value 0-42.
constexpr std::u16string_view kCode39Chars = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";

// Nine elements (five bars, four spaces), three of them wide; indexed by value.
constexpr std::array<std::u16string_view, 43> kCode39Patterns = {
    u"000110100", u"100100001", u"001100001", u"101100000", u"000110001", // 0-4
    u"100110000", u"001110000", u"000100101", u"100100100", u"001100100", // 5-9
    u"100001001", u"001001001", u"101001000", u"000011001", u"100011000", // A-E
    u"001011000", u"000001101", u"100001100", u"001001100", u"000011100", // F-J
    u"100000011", u"001000011", u"101000010", u"000010011", u"100010010", // K-O
    u"001010010", u"000000111", u"100000110", u"001000110", u"000010110", // P-T
    u"110000001", u"011000001", u"111000000", u"010010001", u"110010000", // U-Y
    u"011010000", u"010000101", u"110000100", u"011000100", u"010101000", // Z - . sp $
    u"010100010", u"010001010", u"000101010",                             // / + %
};

// Full ASCII: the Code 39 characters that stand for code points 0-127.
constexpr std::array<std::u16string_view, 128> kCode39Ascii = {
    u"%U", u"$A", u"$B", u"$C", u"$D", u"$E", u"$F", u"$G", u"$H", u"$I", u"$J", u"$K", u"$L",
    u"$M", u"$N", u"$O", u"$P", u"$Q", u"$R", u"$S", u"$T", u"$U", u"$V", u"$W", u"$X", u"$Y",
    u"$Z", u"%A", u"%B", u"%C", u"%D", u"%E", u" ",  u"/A", u"/B", u"/C", u"/D", u"/E", u"/F",
    u"/G", u"/H", u"/I", u"/J", u"/K", u"/L", u"-",  u".",  u"/O", u"0",  u"1",  u"2",  u"3",
    u"4",  u"5",  u"6",  u"7",  u"8",  u"9",  u"/Z", u"%F", u"%G", u"%H", u"%I", u"%J", u"%V",
    u"A",  u"B",  u"C",  u"D",  u"E",  u"F",  u"G",  u"H",  u"I",  u"J",  u"K",  u"L",  u"M",
    u"N",  u"O",  u"P",  u"Q",  u"R",  u"S",  u"T",  u"U",  u"V",  u"W",  u"X",  u"Y",  u"Z",
    u"%K", u"%L", u"%M", u"%N", u"%O", u"%W", u"+A", u"+B", u"+C", u"+D", u"+E", u"+F", u"+G",
    u"+H", u"+I", u"+J", u"+K", u"+L", u"+M", u"+N", u"+O", u"+P", u"+Q", u"+R", u"+S", u"+T",
    u"+U", u"+V", u"+W", u"+X", u"+Y", u"+Z", u"%P", u"%Q", u"%R", u"%S", u"%T",
};

} // namespace

int Code39CharValue(char16_t c) {
    const auto pos = kCode39Chars.find(c);
    if (pos == std::u16string_view::npos)
        throw EncodeError(kUnsupported);
    return static_cast<int>(pos);
}

Code39Encoder::Code39Encoder() : startStop_(u"010010100"), gap_(u"0") {}

void Code39Encoder::CalcCheckDigit(const std::u16string& text, std::u16string& check) {
    int sum = 0;
    for (char16_t c : text)
        sum = (sum + Code39CharValue(c)) % 43;
    check.assign(1, kCode39Chars[sum]);
}

void Code39Encoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    if (text.empty())
        throw EncodeError(u"[Code39] Invalid text length 0.");
    if (addCheck) {
        std::u16string check;
        CalcCheckDigit(text, check);
        text += check;
    }
    pattern.clear();
    pattern += startStop_;
    for (char16_t c : text) {
        pattern += gap_;
        pattern += kCode39Patterns[Code39CharValue(c)];
    }
    pattern += gap_;
    pattern += startStop_;
}

void Code39ExtEncoder::Encode(std::u16string& text, std::u16string& pattern, bool addCheck) {
    std::u16string mapped;
    mapped.reserve(text.size() * 2);
    for (char16_t c : text) {
        if (c >= kCode39Ascii.size())
            throw EncodeError(kUnsupported);
        mapped += kCode39Ascii[c];
    }
    Code39Encoder::Encode(mapped, pattern, addCheck);
    if (addCheck && !mapped.empty())
        text += mapped.back();
}

} // namespace vantrix::LinearCodes
