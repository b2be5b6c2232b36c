#include "barcode/LinearCodes.h"

#include <array>

namespace vantrix::LinearCodes {

namespace {

constexpr int kStartA = 103;
constexpr int kStartB = 104;
constexpr int kStartC = 105;
constexpr int kCodeC = 99;
constexpr int kCodeB = 100;
constexpr int kCodeA = 101;
constexpr int kFnc1 = 102;

enum class CodeSet { A, B, C };

// Bar and space widths (bar first) of the symbols 0-105.
constexpr std::array<const char*, 106> kCode128Widths = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212",
    "221213", "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221",
    "223211", "221132", "221231", "213212", "223112", "312131", "311222", "321122", "321221",
    "312212", "322112", "322211", "212123", "212321", "232121", "111323", "131123", "131321",
    "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331", "132131",
    "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131",
    "311123", "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111",
    "111224", "111422", "121124", "121421", "141122", "141221", "112214", "112412", "122114",
    "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111", "111242",
    "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232",
};

using Module11 = std::array<char16_t, 11>;

constexpr std::array<Module11, 106> MakeCode128Modules() {
    std::array<Module11, 106> out{};
    for (std::size_t v = 0; v < kCode128Widths.size(); ++v) {
        std::size_t m = 0;
        for (int e = 0; e < 6; ++e) {
            const int w = kCode128Widths[v][e] - '0';
            for (int k = 0; k < w && m < 11; ++k)
                out[v][m++] = (e % 2 == 0) ? u'1' : u'0';
        }
    }
    return out;
}

constexpr std::array<Module11, 106> kCode128Modules = MakeCode128Modules();

constexpr std::u16string_view kStopPattern = u"11000111010";

void AppendSymbol(std::u16string& pattern, int value) {
    const Module11& m = kCode128Modules[static_cast<std::size_t>(value)];
    pattern.append(m.data(), m.size());
}

bool IsDigitAt(const std::u16string& s, int i) {
    return i >= 0 && i < static_cast<int>(s.size()) && s[i] >= u'0' && s[i] <= u'9';
}

} // namespace

Code128Encoder::Code128Encoder() : termination_(u"11") {}

int Code128Encoder::IsInSetA(char16_t c) {
    if (c < 32)
        return c + 64;
    if (c < 96)
        return c - 32;
    if (c == kCode128Fnc1Mark)
        return kFnc1;
    throw EncodeError(u"[Code128A] The text contains not suported chars.");
}

int Code128Encoder::IsInSetB(char16_t c) {
    if (c >= 32 && c <= 127)
        return c - 32;
    if (c == kCode128Fnc1Mark)
        return kFnc1;
    throw EncodeError(u"[Code128B] The text contains not suported chars.");
}

void Code128Encoder::AppendValue(std::u16string& pattern, int value, int& checksum,
                                 int& weight) const {
    AppendSymbol(pattern, value);
    checksum = (checksum + value * weight) % 103;
    ++weight;
}

void Code128Encoder::AppendEnd(std::u16string& pattern, int checksum) const {
    AppendSymbol(pattern, checksum % 103);
    pattern += kStopPattern;
    pattern += termination_;
}

void Code128Encoder::Encode(std::u16string& text, std::u16string& pattern, bool) {
    std::u16string data;
    std::u16string display;
    data.reserve(text.size());
    display.reserve(text.size());
    for (char16_t c : text) {
        if (c == kCode128OpenMark) {
            display += u'(';
        } else if (c == kCode128CloseMark) {
            display += u')';
        } else if (c == kCode128Fnc1Mark) {
            data += c;
        } else {
            data += c;
            display += c;
        }
    }
    if (data.empty())
        throw EncodeError(u"[Code128] Invalid text length 0.");

    const int r = static_cast<int>(data.size());
    auto fourDigits = [&](int j) {
        return IsDigitAt(data, j) && IsDigitAt(data, j + 1) && IsDigitAt(data, j + 2) &&
               IsDigitAt(data, j + 3);
    };

    CodeSet set;
    int start;
    if (r >= 2 && IsDigitAt(data, 0) && IsDigitAt(data, 1)) {
        set = CodeSet::C;
        start = kStartC;
    } else if (data[0] > 31) {
        set = CodeSet::B;
        start = kStartB;
    } else {
        set = CodeSet::A;
        start = kStartA;
    }

    pattern.clear();
    int checksum = start;
    int weight = 1;
    AppendSymbol(pattern, start);
    for (int j = 0; j < r; ++j) {
        const char16_t c = data[j];
        switch (set) {
        case CodeSet::A:
            if (j < r - 3 && fourDigits(j)) {
                AppendValue(pattern, kCodeC, checksum, weight);
                set = CodeSet::C;
                AppendValue(pattern, SubstringToInt(data, j, 2), checksum, weight);
                ++j;
            } else if (c >= 96) {
                AppendValue(pattern, kCodeB, checksum, weight);
                set = CodeSet::B;
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            } else {
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            }
            break;
        case CodeSet::B:
            if (j < r - 3 && fourDigits(j)) {
                AppendValue(pattern, kCodeC, checksum, weight);
                set = CodeSet::C;
                AppendValue(pattern, SubstringToInt(data, j, 2), checksum, weight);
                ++j;
            } else if (c < 32) {
                AppendValue(pattern, kCodeA, checksum, weight);
                set = CodeSet::A;
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            } else {
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            }
            break;
        case CodeSet::C:
            if (j < r - 1 && IsDigitAt(data, j) && IsDigitAt(data, j + 1)) {
                AppendValue(pattern, SubstringToInt(data, j, 2), checksum, weight);
                ++j;
            } else if (c == kCode128Fnc1Mark) {
                AppendValue(pattern, kFnc1, checksum, weight);
            } else if (c > 31) {
                AppendValue(pattern, kCodeB, checksum, weight);
                set = CodeSet::B;
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            } else {
                AppendValue(pattern, kCodeA, checksum, weight);
                set = CodeSet::A;
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            }
            break;
        }
    }
    AppendEnd(pattern, checksum);
    text = display;
}

void Code128AEncoder::Encode(std::u16string& text, std::u16string& pattern, bool) {
    if (text.empty())
        throw EncodeError(u"[Code128A] Invalid text length.");
    pattern.clear();
    int checksum = kStartA;
    int weight = 1;
    AppendSymbol(pattern, kStartA);
    for (char16_t c : text) {
        int value;
        if (c < 32)
            value = c + 64;
        else if (c < 96)
            value = c - 32;
        else if (c == 128)
            value = kFnc1;
        else
            throw EncodeError(u"[Code128A] The text contains not suported chars.");
        AppendValue(pattern, value, checksum, weight);
    }
    AppendEnd(pattern, checksum);
}

void Code128BEncoder::Encode(std::u16string& text, std::u16string& pattern, bool) {
    if (text.empty())
        throw EncodeError(u"[Code128B] Invalid text length.");
    pattern.clear();
    int checksum = kStartB;
    int weight = 1;
    AppendSymbol(pattern, kStartB);
    for (char16_t c : text) {
        int value;
        if (c >= 32 && c <= 127)
            value = c - 32;
        else if (c == 128)
            value = kFnc1;
        else
            throw EncodeError(u"[Code128B] The text contains not suported chars.");
        AppendValue(pattern, value, checksum, weight);
    }
    AppendEnd(pattern, checksum);
}

void Code128CEncoder::Encode(std::u16string& text, std::u16string& pattern, bool) {
    if (text.empty())
        throw EncodeError(u"[Code128] Invalid text length 0.");
    const int n = static_cast<int>(text.size());
    CodeSet set;
    int start;
    if (n >= 2 && IsDigitAt(text, 0) && IsDigitAt(text, 1)) {
        set = CodeSet::C;
        start = kStartC;
    } else if (text[0] > 31) {
        set = CodeSet::B;
        start = kStartB;
    } else {
        set = CodeSet::A;
        start = kStartA;
    }
    pattern.clear();
    int checksum = start;
    int weight = 1;
    AppendSymbol(pattern, start);
    for (int i = 0; i < n; ++i) {
        if (i < n - 1 && IsDigitAt(text, i) && IsDigitAt(text, i + 1)) {
            if (set != CodeSet::C) {
                AppendValue(pattern, kCodeC, checksum, weight);
                set = CodeSet::C;
            }
            AppendValue(pattern, SubstringToInt(text, i, 2), checksum, weight);
            ++i;
            continue;
        }
        const char16_t c = text[i];
        switch (set) {
        case CodeSet::A:
            if (c > 95) {
                AppendValue(pattern, kCodeB, checksum, weight);
                set = CodeSet::B;
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            } else {
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            }
            break;
        case CodeSet::B:
            if (c > 31) {
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            } else {
                AppendValue(pattern, kCodeA, checksum, weight);
                set = CodeSet::A;
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            }
            break;
        case CodeSet::C:
            if (c > 31) {
                AppendValue(pattern, kCodeB, checksum, weight);
                set = CodeSet::B;
                AppendValue(pattern, IsInSetB(c), checksum, weight);
            } else {
                AppendValue(pattern, kCodeA, checksum, weight);
                set = CodeSet::A;
                AppendValue(pattern, IsInSetA(c), checksum, weight);
            }
            break;
        }
    }
    AppendEnd(pattern, checksum);
}

} // namespace vantrix::LinearCodes
