#pragma once

// Test-only reader of ZPL streams: the "~DG" graphic downloads (hexadecimal rows with the
// compressed-ASCII repeat letters) with the field that recalls each, and the command names.

#include <QImage>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zpltest {

struct Graphic {
    bool ok = false;
    std::string error;
    std::string name;
    int totalBytes = 0;
    int bytesPerRow = 0;
    std::vector<uint8_t> bytes; // rows top to bottom, bit 1 prints, leftmost pixel in bit 7
    int x = 0, y = 0;           // from the recall field
    bool recallHasBy = false;   // "^BY1,,10" between "^FO" and "^XG"
    size_t start = 0, end = 0;  // the download and its recall in the stream

    int Width() const { return bytesPerRow * 8; }
    int Height() const { return bytesPerRow ? totalBytes / bytesPerRow : 0; }
    bool Dot(int px, int py) const {
        return (bytes[static_cast<size_t>(py) * bytesPerRow + px / 8] >> (7 - px % 8)) & 1;
    }
    // Black dots on white.
    QImage ToImage() const {
        QImage image(Width(), Height(), QImage::Format_Grayscale8);
        for (int py = 0; py < Height(); ++py) {
            uchar* line = image.scanLine(py);
            for (int px = 0; px < Width(); ++px)
                line[px] = Dot(px, py) ? 0 : 255;
        }
        return image;
    }
};

inline int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Expands repeat letters: "G".."Y" add 1..19, "g".."z" add 20..400, then a digit.
inline bool ExpandHex(std::string_view text, std::string& hex, std::string& error) {
    long count = 0;
    for (char c : text) {
        if (c >= 'G' && c <= 'Y') {
            count += c - 'G' + 1;
        } else if (c >= 'g' && c <= 'z') {
            count += (c - 'g' + 1) * 20L;
        } else if (HexValue(c) >= 0) {
            hex.append(static_cast<size_t>(count > 0 ? count : 1), c);
            count = 0;
        } else {
            error = std::string("unexpected character '") + c + "' in graphic data";
            return false;
        }
    }
    if (count != 0) {
        error = "repeat count without a digit";
        return false;
    }
    return true;
}

inline bool ReadInt(std::string_view s, size_t& pos, int& value) {
    size_t begin = pos;
    bool negative = false;
    if (pos < s.size() && s[pos] == '-') {
        negative = true;
        ++pos;
    }
    long v = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9' && v < 100000000)
        v = v * 10 + (s[pos++] - '0');
    if (pos == begin + (negative ? 1 : 0))
        return false;
    value = static_cast<int>(negative ? -v : v);
    return true;
}

inline bool Expect(std::string_view s, size_t& pos, std::string_view literal) {
    if (s.substr(pos, literal.size()) != literal)
        return false;
    pos += literal.size();
    return true;
}

// Every "~DGR:" download in `stream`, with its recall field.
inline std::vector<Graphic> ReadGraphics(std::string_view stream) {
    std::vector<Graphic> graphics;
    size_t pos = 0;
    while ((pos = stream.find("~DGR:", pos)) != std::string_view::npos) {
        Graphic g;
        g.start = pos;
        pos += 5;
        const size_t comma = stream.find(',', pos);
        if (comma == std::string_view::npos) {
            g.error = "no name";
            graphics.push_back(g);
            break;
        }
        g.name = std::string(stream.substr(pos, comma - pos));
        pos = comma + 1;
        if (!ReadInt(stream, pos, g.totalBytes) || !Expect(stream, pos, ",") ||
            !ReadInt(stream, pos, g.bytesPerRow) || !Expect(stream, pos, ",")) {
            g.error = "bad sizes";
            graphics.push_back(g);
            continue;
        }
        const size_t dataEnd = stream.find_first_of("^~", pos);
        const std::string_view data =
            stream.substr(pos, (dataEnd == std::string_view::npos ? stream.size() : dataEnd) - pos);
        pos += data.size();
        std::string hex;
        if (!ExpandHex(data, hex, g.error)) {
            graphics.push_back(g);
            continue;
        }
        if (g.bytesPerRow <= 0 || g.totalBytes % g.bytesPerRow != 0 ||
            hex.size() != static_cast<size_t>(g.totalBytes) * 2) {
            g.error = "data length " + std::to_string(hex.size()) + " digits for " +
                      std::to_string(g.totalBytes) + " bytes";
            graphics.push_back(g);
            continue;
        }
        for (size_t i = 0; i < hex.size(); i += 2)
            g.bytes.push_back(static_cast<uint8_t>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
        if (!Expect(stream, pos, "^FO") || !ReadInt(stream, pos, g.x) ||
            !Expect(stream, pos, ",") || !ReadInt(stream, pos, g.y)) {
            g.error = "no recall field";
            graphics.push_back(g);
            continue;
        }
        g.recallHasBy = Expect(stream, pos, "^BY1,,10");
        if (!Expect(stream, pos, "^XGR:" + g.name + ",1,1^FS\r\n")) {
            g.error = "bad recall field";
            graphics.push_back(g);
            continue;
        }
        g.end = pos;
        g.ok = true;
        graphics.push_back(g);
    }
    return graphics;
}

// Command names ("^FO", "~DG" ...) in order; data between commands is skipped.
inline std::vector<std::string> CommandNames(std::string_view stream) {
    std::vector<std::string> names;
    for (size_t i = 0; i < stream.size(); ++i) {
        if ((stream[i] == '^' || stream[i] == '~') && i + 2 < stream.size())
            names.push_back(std::string(stream.substr(i, 3)));
    }
    return names;
}

// Undoes "_" plus two hexadecimal digits.
inline std::string UnescapeFieldHex(std::string_view data) {
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] == '_' && i + 2 < data.size() && HexValue(data[i + 1]) >= 0 &&
            HexValue(data[i + 2]) >= 0) {
            out.push_back(static_cast<char>(HexValue(data[i + 1]) * 16 + HexValue(data[i + 2])));
            i += 2;
        } else {
            out.push_back(data[i]);
        }
    }
    return out;
}

// The characters a ZPL printer reads from the first "^BC" field of `stream` in mode N, following
// the ZPL II Code 128 invocation table: "^FH_" hex first, then ">" plus one character invokes a
// value ("><" 62, ">0" 30, ">=" 94, ">1" 95, ">2".. ">8" 96..102, ">9" ">:" ">;" start A, B,
// C); any other character is its own value in the current subset (B when no start code). Values
// are read back as subset A or B characters; FNC, SHIFT and subset C are reported as errors, as
// no data written here should produce them.
struct Code128Reading {
    bool ok = false;
    std::string error;
    char start = 'B';
    std::string text;
};

inline Code128Reading ReadCode128Field(std::string_view stream) {
    Code128Reading r;
    const size_t bc = stream.find("^BC");
    if (bc == std::string_view::npos) {
        r.error = "no ^BC";
        return r;
    }
    size_t fd = stream.find("^FD", bc);
    const size_t fs = stream.find("^FS", bc);
    if (fd == std::string_view::npos || fs == std::string_view::npos || fs < fd) {
        r.error = "no ^FD..^FS";
        return r;
    }
    const bool hex = stream.substr(bc, fd - bc).find("^FH_") != std::string_view::npos;
    const std::string_view raw = stream.substr(fd + 3, fs - fd - 3);
    const std::string data = hex ? UnescapeFieldHex(raw) : std::string(raw);
    char subset = 'B';
    auto fromValue = [&](int v) -> bool {
        if (v < 0 || v > 95)
            return false;
        if (subset == 'A' && v >= 64)
            r.text.push_back(static_cast<char>(v - 64));
        else
            r.text.push_back(static_cast<char>(v + 32));
        return true;
    };
    for (size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c != '>') {
            const auto byte = static_cast<unsigned char>(c);
            const int v = byte >= 32 ? byte - 32 : byte + 64;
            if (byte > 127 || (subset == 'B' && byte < 32) || (subset == 'A' && byte >= 96)) {
                r.error = std::string("character outside subset ") + subset;
                return r;
            }
            fromValue(v);
            continue;
        }
        if (i + 1 >= data.size()) {
            r.error = "'>' at the end of the data";
            return r;
        }
        const char code = data[++i];
        static const std::string_view kValues = "<0=1";
        if (code == '<' || code == '0' || code == '=' || code == '1') {
            const int values[] = {62, 30, 94, 95};
            fromValue(values[kValues.find(code)]);
        } else if ((code == '9' || code == ':' || code == ';') && i == 1) {
            subset = r.start = code == '9' ? 'A' : code == ':' ? 'B' : 'C';
            if (subset == 'C') {
                r.error = "subset C";
                return r;
            }
        } else {
            r.error = std::string("invocation >") + code;
            return r;
        }
    }
    r.ok = true;
    return r;
}

// The bytes a ZPL printer encodes from the first "^BX" field of quality 200 in `stream`: "^FH_"
// hex first, then the field's escapes: "~dNNN" is the byte NNN (three decimal digits); any
// other "~" sequence (control characters, FNC1, structured append, ECI...) is an error here,
// as no data written by the encoder should produce one.
struct DataMatrixReading {
    bool ok = false;
    std::string error;
    std::string text;
};

inline DataMatrixReading ReadDataMatrixField(std::string_view stream) {
    DataMatrixReading r;
    const size_t bx = stream.find("^BX");
    const size_t fd = stream.find("^FD", bx);
    const size_t fs = stream.find("^FS", bx);
    if (bx == std::string_view::npos || fd == std::string_view::npos ||
        fs == std::string_view::npos || fs < fd) {
        r.error = "no ^BX field";
        return r;
    }
    if (stream.substr(bx, fd - bx).find(",200") == std::string_view::npos) {
        r.error = "not quality 200";
        return r;
    }
    const bool hex = stream.substr(bx, fd - bx).find("^FH_") != std::string_view::npos;
    const std::string_view raw = stream.substr(fd + 3, fs - fd - 3);
    const std::string data = hex ? UnescapeFieldHex(raw) : std::string(raw);
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '~') {
            r.text.push_back(data[i]);
            continue;
        }
        if (i + 4 < data.size() && data[i + 1] == 'd' &&
            std::isdigit(static_cast<unsigned char>(data[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(data[i + 3])) &&
            std::isdigit(static_cast<unsigned char>(data[i + 4]))) {
            const int value = std::stoi(data.substr(i + 2, 3));
            if (value > 255) {
                r.error = "~d above 255";
                return r;
            }
            r.text.push_back(static_cast<char>(value));
            i += 4;
            continue;
        }
        r.error = "escape ~" + data.substr(i + 1, 1);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace zpltest
