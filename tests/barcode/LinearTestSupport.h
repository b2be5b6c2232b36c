#pragma once

// Bitmaps of linear bar patterns for the zxing oracle, and small text helpers.
#include "barcode/LinearCodes.h"

#include <QImage>
#include <ZXing/ReadBarcode.h>
#include <string>

namespace lineartest {

constexpr int kQuietModules = 10;
constexpr int kPixelsPerModule = 3;

// Module notation to a row of modules.
inline std::string ModulesFromModulePattern(const std::u16string& pattern) {
    std::string m;
    for (char16_t c : pattern)
        m += c == u'1' ? '1' : '0';
    return m;
}

// Element notation to a row of modules: narrow 1, wide 3; bars at even positions.
inline std::string ModulesFromElementPattern(const std::u16string& pattern) {
    std::string m;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        m.append(pattern[i] == u'1' ? 3 : 1, i % 2 == 0 ? '1' : '0');
    return m;
}

// One row of modules to a bitmap with a quiet zone of kQuietModules on each side.
inline QImage ModulesToImage(const std::string& modules, int height = 60) {
    const int width = (static_cast<int>(modules.size()) + 2 * kQuietModules) * kPixelsPerModule;
    QImage img(width, height + 20, QImage::Format_Grayscale8);
    img.fill(255);
    for (int y = 10; y < height + 10; ++y) {
        uchar* line = img.scanLine(y);
        for (std::size_t i = 0; i < modules.size(); ++i)
            if (modules[i] == '1')
                for (int p = 0; p < kPixelsPerModule; ++p)
                    line[(kQuietModules + static_cast<int>(i)) * kPixelsPerModule + p] = 0;
    }
    return img;
}

struct Reading {
    bool ok = false;
    std::string format;
    std::string text;
    std::string symbologyIdentifier;
};

// zxing-cpp read of a bitmap, restricted to `formats`, with the check options set.
inline Reading Read(const QImage& image, const std::string& formats, bool code39Extended = false,
                    bool code39Check = false, bool codabarStartEnd = false) {
    QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    hints.setTryHarder(true);
    hints.setTryCode39ExtendedMode(code39Extended);
    hints.setValidateCode39CheckSum(code39Check);
    hints.setReturnCodabarStartEnd(codabarStartEnd);
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    Reading r;
    r.ok = result.isValid();
    if (r.ok) {
        r.format = ZXing::ToString(result.format());
        const auto& bytes = result.bytes();
        r.text.assign(bytes.begin(), bytes.end());
        r.symbologyIdentifier = result.symbologyIdentifier();
    }
    return r;
}

inline std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

inline std::string Narrow(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace lineartest
