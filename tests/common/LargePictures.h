#pragma once

// Pictures as a label made elsewhere holds them: one-bit PNGs that Qt saves in a few KB even
// at 8000 pixels a side, but decodes whole only under its allocation limit (it counts 32 bits
// a pixel, so about 5,800 pixels a side).

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <algorithm>
#include <map>

namespace testsupport {

// White, with a black square over the middle half (from side / 4 to 3 * side / 4). Made
// once per side and test program.
inline const QByteArray& SquarePng(int side) {
    static std::map<int, QByteArray> made;
    QByteArray& png = made[side];
    if (png.isEmpty()) {
        QImage image(side, side, QImage::Format_Mono);
        image.setColor(0, qRgb(255, 255, 255));
        image.setColor(1, qRgb(0, 0, 0));
        image.fill(0);
        const int bytes = side / 8;
        for (int y = side / 4; y < 3 * side / 4; ++y) {
            uchar* line = image.scanLine(y);
            for (int b = bytes / 4; b < 3 * bytes / 4; ++b)
                line[b] = 0xFF;
        }
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    return png;
}

// A one-bit BMP (white, black square over the middle half, rows bottom up) as its format
// lays it out: a 62-byte header and palette, then rows padded to four bytes.
inline QByteArray SquareBmp(int width, int height) {
    const int stride = (width + 31) / 32 * 4;
    QByteArray bmp(62 + stride * height, '\0');
    auto put = [&bmp](int at, quint32 v, int size) {
        for (int i = 0; i < size; ++i)
            bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<quint32>(bmp.size()), 4);
    put(10, 62, 4);
    put(14, 40, 4);
    put(18, static_cast<quint32>(width), 4);
    put(22, static_cast<quint32>(height), 4);
    put(26, 1, 2);
    put(28, 1, 2);
    put(34, static_cast<quint32>(stride * height), 4);
    put(46, 2, 4);
    put(54, 0xFFFFFF, 4); // colour 0 white, colour 1 black
    for (int y = height / 4; y < 3 * height / 4; ++y)
        for (int b = width / 32; b < 3 * width / 32; ++b)
            bmp[62 + y * stride + b] = '\xFF';
    return bmp;
}

// A GIF of one white colour, coded as an LZW coder codes a run: each code one pixel longer
// than the last, a clear code before the table fills.
inline QByteArray PlainGif(int width, int height) {
    QByteArray gif("GIF89a");
    auto put16 = [&gif](int v) {
        gif.append(static_cast<char>(v & 0xFF));
        gif.append(static_cast<char>(v >> 8));
    };
    put16(width);
    put16(height);
    gif.append(QByteArray::fromHex("800000FFFFFF000000"));
    gif.append(',');
    for (int v : {0, 0, width, height})
        put16(v);
    gif.append('\0');
    const int minimum = 2, clear = 4, end = 5, first = 6;
    QByteArray data;
    quint64 bits = 0;
    int count = 0;
    auto emit = [&](int code, int width) {
        bits |= quint64(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            data.append(static_cast<char>(bits & 0xFF));
    };
    // A reader widens its codes once its table reaches the next power of two.
    auto widthOf = [&](qint64 j) {
        if (j == 0)
            return minimum + 1;
        int w = minimum + 1;
        while ((qint64(1) << w) <= first + j - 1 && w < 12)
            ++w;
        return w;
    };
    emit(clear, minimum + 1);
    qint64 left = qint64(width) * height, j = 0;
    while (left > 0) {
        if (first + j - 1 >= 4000) {
            emit(clear, widthOf(j));
            j = 0;
        }
        const qint64 take = std::min<qint64>(j + 1, left);
        emit(take == 1 ? 0 : static_cast<int>(first + take - 2), widthOf(j));
        left -= take;
        ++j;
    }
    emit(end, widthOf(j));
    if (count > 0)
        data.append(static_cast<char>(bits & 0xFF));
    gif.append(static_cast<char>(minimum));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        gif.append(static_cast<char>(block.size()));
        gif.append(block);
    }
    gif.append(QByteArray("\0;", 2));
    return gif;
}

// A 64 x 64 grey JPEG as Qt writes it, progressive or baseline, whose frame header then
// claims `side` x `side` pixels.
inline QByteArray ForgedJpeg(bool progressive, int side) {
    QImage grey(64, 64, QImage::Format_Grayscale8);
    grey.fill(128);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(grey))
        return {};
    for (qsizetype i = 2; i + 9 < jpeg.size();) {
        const auto marker = static_cast<uchar>(jpeg[i + 1]);
        const int length = static_cast<uchar>(jpeg[i + 2]) << 8 | static_cast<uchar>(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            for (qsizetype at : {i + 5, i + 7}) {
                jpeg[at] = static_cast<char>(side >> 8);
                jpeg[at + 1] = static_cast<char>(side & 0xFF);
            }
            return jpeg;
        }
        i += 2 + length;
    }
    return {};
}

} // namespace testsupport
