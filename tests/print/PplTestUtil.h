#pragma once

// Helpers for the PPLA and PPLB stream tests: split streams into records, cut PCX payloads
// out of them and decode those with netpbm's pcxtoppm.

#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace ppltest {

inline std::string ToString(const std::vector<char>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Splits at CR LF; a trailing part without CR LF is kept as the last line.
inline std::vector<std::string> SplitCrLf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

struct PcxInfo {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};

inline int Le16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8);
}

// Length of the run-length encoded PCX image starting at `at` (header plus the rows its
// header announces), or 0 when the bytes do not hold a complete image.
inline size_t PcxLength(const std::string& s, size_t at, PcxInfo* info = nullptr) {
    if (at + 128 > s.size() || static_cast<uint8_t>(s[at]) != 0x0A)
        return 0;
    const int width = Le16(s, at + 8) - Le16(s, at + 4) + 1;
    const int height = Le16(s, at + 10) - Le16(s, at + 6) + 1;
    const int bytesPerLine = Le16(s, at + 66);
    if (info)
        *info = PcxInfo{width, height, bytesPerLine};
    const int64_t needed = int64_t{height} * bytesPerLine * static_cast<uint8_t>(s[at + 65]);
    int64_t decoded = 0;
    size_t pos = at + 128;
    while (decoded < needed) {
        if (pos >= s.size())
            return 0;
        const auto b = static_cast<uint8_t>(s[pos]);
        if ((b & 0xC0) == 0xC0) {
            if (pos + 1 >= s.size())
                return 0;
            decoded += b & 0x3F;
            pos += 2;
        } else {
            decoded += 1;
            pos += 1;
        }
    }
    return decoded == needed ? pos - at : 0;
}

inline PcxInfo PcxHeader(const std::string& pcx) {
    PcxInfo info;
    PcxLength(pcx, 0, &info);
    return info;
}

// Decodes a PCX with pcxtoppm; a null image when it refuses.
inline QImage DecodePcx(const std::string& pcx) {
    const testsupport::ProcessResult r = testsupport::runProcess(
        "pcxtoppm", {}, QByteArray(pcx.data(), static_cast<qsizetype>(pcx.size())));
    if (r.exitCode != 0)
        return {};
    return QImage::fromData(r.out, "PPM").convertToFormat(QImage::Format_RGB32);
}

inline int CountDark(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++dark;
    return dark;
}

} // namespace ppltest
