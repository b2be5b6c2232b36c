#pragma once

// Helpers shared by the QR Code encoder tests.
#include "barcode/QrEncoder.h"
#include "tests/common/ZxingOracle.h"

#include <string>
#include <vector>

namespace qrtest {

// grid[row][col] view of the encoder's modules[x][y].
inline std::vector<std::vector<bool>> ToGrid(const vantrix::QrEncoder& qr) {
    std::vector<std::vector<bool>> grid(static_cast<size_t>(qr.symbolSize),
                                        std::vector<bool>(static_cast<size_t>(qr.symbolSize)));
    for (int y = 0; y < qr.symbolSize; ++y)
        for (int x = 0; x < qr.symbolSize; ++x)
            grid[y][x] = qr.modules.at(x).at(y) != 0;
    return grid;
}

// Decoded raw bytes of the symbol, or nullopt-like empty result with ok = false.
inline testsupport::Decoded Decode(const vantrix::QrEncoder& qr, int scale = 3) {
    return testsupport::DecodeImage(testsupport::GridToImage(ToGrid(qr), scale, 4), "QRCode", 0);
}

// Bytes that fall into every mode: digit runs, upper-case runs, lower case and bytes >= 0x80.
inline std::string MixedContent(size_t length) {
    static const std::string pattern = "31415926535 HELLO WORLD/ qr\xE4\xB8\xAD\xE6\x96\x87 "
                                       "8979 $%*+-.: label\x80\xFF 0042";
    std::string s;
    while (s.size() < length)
        s += pattern;
    s.resize(length);
    return s;
}

// Bytes that are neither digits nor alphanumeric characters.
inline std::string ByteContent(size_t length, unsigned seed = 1) {
    std::string s(length, 'a');
    unsigned x = seed * 2654435761u + 12345u;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        const unsigned r = (x >> 16) % 36;
        c = r < 26 ? static_cast<char>('a' + r) : static_cast<char>(0x80 + (x >> 8) % 128);
    }
    return s;
}

} // namespace qrtest
