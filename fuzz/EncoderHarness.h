#pragma once

// Untrusted bytes through the real printer-language encoders and the page renderer, shared by
// the fuzz targets and the corpus regression tests.

#include "fuzz/PrintDataHarness.h"
#include "print/ZLFParser.h"

#include <QImage>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace fuzzharness {

inline constexpr const char* kPrinterLanguages[] = {"ZPLII", "PPLA", "PPLB"};

// Occurrences of `needle` in the bytes.
inline size_t CountOf(const std::vector<char>& bytes, std::string_view needle) {
    const std::string_view all(bytes.data(), bytes.size());
    size_t n = 0;
    for (size_t at = all.find(needle); at != std::string_view::npos;
         at = all.find(needle, at + needle.size()))
        ++n;
    return n;
}

// Parses a label and prints it, with its designed values, in every printer language and as a
// page bitmap (colour and one bit per pixel).
inline void EncodeZlfOnce(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(INT_MAX))
        return;
    vantrix::ZLFParser parser;
    if (parser.Parse(reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0)
        return;
    // A page beyond what a printer takes only spends the run's time in the rasteriser.
    const int64_t columns = std::max(parser.paper.columns, 1);
    const int64_t rows = std::max(parser.paper.rows, 1);
    if (columns * rows > 16)
        return;
    std::vector<char> out;
    for (const char* language : kPrinterLanguages) {
        parser.paper.printerLanguage = QString::fromLatin1(language);
        parser.EncodePrintJob(true, 2, nullptr, out, true);
    }
    QImage page;
    for (bool singleColor : {false, true})
        parser.RenderPage(true, nullptr, singleColor, false, page);
}

// Hostile print data through the real encoders over a label with every element kind bound.
// A ZPL page must hold its own two formats and no more: data that starts or ends a format
// would let a value inject printer commands.
inline void EncodeHostileDataOnce(const uint8_t* data, size_t size) {
    static vantrix::ZLFParser parsers[2];
    static const bool loaded = [] {
        const QByteArray one = BoundLabel(1), two = BoundLabel(2);
        return parsers[0].Parse(one.constData(), static_cast<int>(one.size())) == 0 &&
               parsers[1].Parse(two.constData(), static_cast<int>(two.size())) == 0;
    }();
    if (!loaded)
        __builtin_trap();
    const std::string json(reinterpret_cast<const char*>(data), size); // NUL-terminated copy
    std::vector<char> out;
    for (vantrix::ZLFParser& parser : parsers) {
        for (const char* language : kPrinterLanguages) {
            parser.paper.printerLanguage = QString::fromLatin1(language);
            out.clear();
            if (parser.EncodePrintJob(true, 1, json.c_str(), out, false) != 0)
                continue;
            if (language == kPrinterLanguages[0] &&
                (CountOf(out, "^XA") != 2 || CountOf(out, "^XZ") != 2))
                std::abort();
        }
    }
}

} // namespace fuzzharness
