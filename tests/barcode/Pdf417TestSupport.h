#pragma once

// Helpers shared by the PDF417 tests: bitmap to module grid, decoding with zxing-cpp.
#include "barcode/Pdf417.h"
#include "tests/common/ZxingOracle.h"

#include <string>
#include <vector>

namespace pdf417test {

// Module grid of an encoded symbol, each bitmap row repeated `rowModules` times.
inline std::vector<std::vector<bool>> SymbolGrid(const vantrix::Pdf417Params& p,
                                                 int rowModules = 3) {
    const int bytesPerRow = (p.moduleColumns - 1) / 8 + 1;
    const bool inverted = (p.options & vantrix::kPdf417InvertBitmap) != 0;
    std::vector<std::vector<bool>> grid;
    for (int r = 0; r < p.rowCount; ++r) {
        std::vector<bool> row(static_cast<size_t>(p.moduleColumns));
        for (int c = 0; c < p.moduleColumns; ++c) {
            const bool bit =
                (p.bitmap[static_cast<size_t>(r * bytesPerRow + c / 8)] >> (7 - c % 8)) & 1;
            row[static_cast<size_t>(c)] = bit != inverted;
        }
        for (int k = 0; k < rowModules; ++k)
            grid.push_back(row);
    }
    return grid;
}

inline testsupport::Decoded DecodeGrid(const std::vector<std::vector<bool>>& grid) {
    return testsupport::DecodeImage(testsupport::GridToImage(grid, 2, 2), "PDF417");
}

inline testsupport::Decoded DecodeSymbol(const vantrix::Pdf417Params& p) {
    return DecodeGrid(SymbolGrid(p));
}

// Encodes raw codewords (data[0] is the length descriptor) in a fixed grid at level 0 when
// the grid leaves exactly two codewords for error correction.
inline vantrix::Pdf417Params RawSymbol(const std::vector<int>& data, int columns, int rows) {
    vantrix::Pdf417Params p{};
    for (size_t i = 0; i < data.size(); ++i)
        p.codewords[i] = data[i];
    p.codewordCount = static_cast<int>(data.size());
    p.options =
        vantrix::kPdf417RawCodewords | vantrix::kPdf417FixedRectangle | vantrix::kPdf417UseEccLevel;
    p.dataColumns = columns;
    p.rowCount = rows;
    vantrix::PaintPdf417(p);
    return p;
}

// The six bytes that byte compaction (924) turns into the five codewords `group`.
inline std::string GroupBytes(const std::vector<int>& group) {
    uint64_t value = 0;
    for (int cw : group)
        value = value * 900 + static_cast<uint64_t>(cw);
    std::string bytes(6, '\0');
    for (int k = 5; k >= 0; --k) {
        bytes[static_cast<size_t>(k)] = static_cast<char>(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

} // namespace pdf417test
