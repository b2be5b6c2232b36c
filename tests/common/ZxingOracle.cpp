#include "tests/common/ZxingOracle.h"

#include <QPainter>
#include <ZXing/ReadBarcode.h>

namespace testsupport {

Decoded DecodeImage(const QImage& image, const std::string& formats, int quietZone) {
    QImage gray(image.width() + 2 * quietZone, image.height() + 2 * quietZone,
                QImage::Format_Grayscale8);
    gray.fill(255);
    {
        QImage source = image.convertToFormat(QImage::Format_ARGB32);
        QImage flattened(source.size(), QImage::Format_ARGB32);
        flattened.fill(Qt::white);
        QPainter p(&flattened);
        p.drawImage(0, 0, source);
        p.end();
        QPainter g(&gray);
        g.drawImage(quietZone, quietZone, flattened.convertToFormat(QImage::Format_Grayscale8));
    }
    ZXing::DecodeHints hints;
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    if (!formats.empty())
        hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
    ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                          static_cast<int>(gray.bytesPerLine()));
    ZXing::Result result = ZXing::ReadBarcode(view, hints);
    Decoded d;
    d.ok = result.isValid();
    if (d.ok) {
        d.format = ZXing::ToString(result.format());
        d.text = result.text();
        const auto& b = result.bytes();
        d.bytes.assign(b.begin(), b.end());
    }
    return d;
}

QImage GridToImage(const std::vector<std::vector<bool>>& grid, int scale, int quietModules) {
    const int rows = static_cast<int>(grid.size());
    const int cols = rows ? static_cast<int>(grid[0].size()) : 0;
    QImage img((cols + 2 * quietModules) * scale, (rows + 2 * quietModules) * scale,
               QImage::Format_Grayscale8);
    img.fill(255);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < static_cast<int>(grid[r].size()); ++c)
            if (grid[r][c])
                for (int y = 0; y < scale; ++y) {
                    uchar* line = img.scanLine((r + quietModules) * scale + y);
                    for (int x = 0; x < scale; ++x)
                        line[(c + quietModules) * scale + x] = 0;
                }
    return img;
}

} // namespace testsupport
