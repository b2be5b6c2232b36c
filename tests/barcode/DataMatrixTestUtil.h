#pragma once

// Helpers shared by the Data Matrix tests: encode, draw and decode with zxing-cpp.
#include "barcode/DataMatrix.h"
#include "tests/common/TestSupport.h"
#include "tests/common/ZxingOracle.h"

#include <QString>
#include <QTemporaryDir>

#include <optional>
#include <string>
#include <vector>

namespace dmtest {

struct Symbol {
    std::vector<unsigned char> grid; // row 0 at the bottom
    int width = 0;
    int height = 0;
    int dataLength = 0;
    int capacity = 0;
    int eccLength = 0;
    std::optional<std::string> encoding;
};

// Encodes `data` at the requested size (0 x 0: automatic); `modes` empty plans the modes.
inline Symbol Encode(const std::string& data, int width = 0, int height = 0,
                     std::optional<std::string> modes = std::nullopt) {
    Symbol s;
    s.width = width;
    s.height = height;
    s.encoding = std::move(modes);
    s.grid =
        vantrix::EncodeDataMatrix(&s.width, &s.height, &s.encoding, static_cast<int>(data.size()),
                                  reinterpret_cast<const unsigned char*>(data.data()),
                                  &s.dataLength, &s.capacity, &s.eccLength);
    return s;
}

// The grid as rows from the top of the symbol, as the test oracles draw it.
inline std::vector<std::vector<bool>> TopDown(const Symbol& s) {
    std::vector<std::vector<bool>> rows(s.height, std::vector<bool>(s.width));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            rows[s.height - 1 - y][x] = s.grid[static_cast<size_t>(y) * s.width + x] != 0;
    return rows;
}

// Decoded bytes, or nullopt when zxing-cpp finds no Data Matrix symbol.
inline std::optional<std::string> DecodeWithZxing(const Symbol& s, int scale = 4) {
    const testsupport::Decoded d =
        testsupport::DecodeImage(testsupport::GridToImage(TopDown(s), scale), "DataMatrix");
    if (!d.ok)
        return std::nullopt;
    return d.bytes;
}

// Runs dmtxread on a PNG of the symbol with `args` before the file name; its standard output,
// or nullopt when it fails.
inline std::optional<std::string> RunDmtxread(const Symbol& s, const QStringList& args) {
    // dmtxread's edge detection misses some small symbols drawn at 4 pixels a module.
    const int scale = s.width <= 64 ? 8 : 4;
    QTemporaryDir dir;
    const QString file = dir.filePath("symbol.png");
    if (!dir.isValid() || !testsupport::GridToImage(TopDown(s), scale, 4).save(file))
        return std::nullopt;
    const auto r = testsupport::runProcess(
        "dmtxread", QStringList(args)
                        << "-N1"
                        << "-m"
                        << "30000" << QString("-s%1x%2").arg(s.height).arg(s.width) << file);
    if (r.exitCode != 0)
        return std::nullopt;
    return r.out.toStdString();
}

// zxing-cpp 1.4 reads 144x144 symbols only with the error correction blocks rotated as some
// older writers place them, not in the block order of ISO/IEC 16022; dmtxread reads that size.
inline bool ZxingReadsSize(const Symbol& s) {
    return s.width != 144;
}

// Decoded bytes from zxing-cpp, or from dmtxread for the sizes zxing-cpp cannot read.
inline std::optional<std::string> Decode(const Symbol& s) {
    if (ZxingReadsSize(s))
        return DecodeWithZxing(s, s.width > 100 ? 3 : 4);
    return RunDmtxread(s, {});
}

} // namespace dmtest
