#pragma once

// Test-only printers: each draws a printer-language stream as its printer places the commands
// (graphics, bars, boxes and the native Code 128 and QR Code fields, whose modules come from
// zint), one pixel a dot, black on white. A page can be drawn with room beyond its right and
// bottom edges, so that anything printed past the page shows. Also the comparison of two
// drawings up to the small differences between rasterisers.

#include "model/DElement.h"
#include "model/DPaper.h"
#include "tests/common/SameDrawing.h"
#include "tests/common/ZintOracle.h"
#include "tests/print/PplTestUtil.h"
#include "tests/print/test_zpl_reader.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace printertest {

struct Printout {
    QImage page;
    std::vector<int> origins;             // every place a command names, x then y
    std::vector<std::string> nativeCodes; // every native code field or record
};

// Black on white, one pixel per dot, with `overhang` dots beyond the right and bottom edges.
inline QImage WhitePage(int width, int height, int overhang = 0) {
    QImage page(std::max(width, 1) + overhang, std::max(height, 1) + overhang,
                QImage::Format_Grayscale8);
    page.fill(255);
    return page;
}

inline void FillBar(QImage& page, int x, int y, int w, int h) {
    QPainter p(&page);
    p.fillRect(QRect(x, y, w, h), Qt::black);
}

// A one-bit image (bit set = black) drawn with its top-left dot at (x, y).
inline void Blit(QImage& page, int x, int y, const std::function<bool(int, int)>& dot, int w,
                 int h) {
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px)
            if (dot(px, py) && page.rect().contains(x + px, y + py))
                page.scanLine(y + py)[x + px] = 0;
}

inline void BlitImage(QImage& page, int x, int y, const QImage& image) {
    Blit(
        page, x, y, [&image](int px, int py) { return qGray(image.pixel(px, py)) < 128; },
        image.width(), image.height());
}

inline int Number(const QString& text) {
    return text.toInt();
}

// Modules `moduleWidth` dots wide; a single row stands `rowHeight` dots high, the rows of a
// matrix `moduleWidth` each. Null for no modules.
inline QImage SymbolImage(const std::vector<std::string>& rows, int moduleWidth, int rowHeight) {
    if (rows.empty() || rows[0].empty() || moduleWidth < 1)
        return {};
    const int h = rows.size() == 1 ? rowHeight : moduleWidth;
    QImage image(static_cast<int>(rows[0].size()) * moduleWidth, static_cast<int>(rows.size()) * h,
                 QImage::Format_Grayscale8);
    image.fill(255);
    QPainter p(&image);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '1')
                p.fillRect(static_cast<int>(c) * moduleWidth, static_cast<int>(r) * h, moduleWidth,
                           h, Qt::black);
    return image;
}

// `symbol` turned clockwise by `degrees` (a multiple of 90) about `pivot`, its top-left corner
// lying `corner` away from the pivot before the turn.
inline void BlitTurned(QImage& page, const QImage& symbol, QPoint pivot, QPoint corner,
                       int degrees) {
    degrees = ((degrees % 360) + 360) % 360;
    const QRect upright(corner, symbol.size());
    auto turn = [degrees](QPoint p) {
        switch (degrees) {
        case 90:
            return QPoint(-p.y(), p.x());
        case 180:
            return -p;
        case 270:
            return QPoint(p.y(), -p.x());
        default:
            return p;
        }
    };
    const QPoint a = turn(upright.topLeft()),
                 b = turn(upright.topLeft() + QPoint(upright.width(), upright.height()));
    const QPoint topLeft(std::min(a.x(), b.x()), std::min(a.y(), b.y()));
    BlitImage(page, pivot.x() + topLeft.x(), pivot.y() + topLeft.y(),
              symbol.transformed(QTransform().rotate(degrees)));
}

// The UPC-E a ZPL printer makes of "^B9" data: exactly 10 digits, a manufacturer's and a
// product code, zeros suppressed by the printer's four rules; number system 0. Empty when the
// data holds no UPC-E.
inline QString ZplUpceSymbol(const QString& data) {
    static const QRegularExpression tenDigits(QStringLiteral("^\\d{10}$"));
    if (!tenDigits.match(data).hasMatch())
        return {};
    const QString m = data.left(5), p = data.mid(5);
    QString six;
    if ((m.endsWith(u"000") || m.endsWith(u"100") || m.endsWith(u"200")) && p.startsWith(u"00"))
        six = m.left(2) + p.mid(2) + m[2];
    else if (m.endsWith(u"00") && p.startsWith(u"000"))
        six = m.left(3) + p.mid(3) + u'3';
    else if (m.endsWith(u'0') && p.startsWith(u"0000"))
        six = m.left(4) + p.mid(4) + u'4';
    else if (p.startsWith(u"0000") && p[4] >= u'5')
        six = m + p[4];
    return six.isEmpty() ? QString() : u'0' + six;
}

// A ZPL printer: "^PW"/"^LL" page, recalled graphics, "^GB" boxes, and "^BC", "^BE", "^BU" and
// "^B9" fields at their "^FO" (the turned bars' top-left corner; the digits EAN and UPC set
// beside the bars lie outside it), bars only. A field origin outside 0..32000 is not valid ZPL;
// the printer's default for it, 0, is used.
inline Printout DrawZpl(const std::string& stream, int overhang = 0) {
    Printout out;
    const QString s = QString::fromUtf8(stream.data(), static_cast<qsizetype>(stream.size()));
    const auto pw = QRegularExpression(QStringLiteral("\\^PW(\\d+)")).match(s);
    const auto ll = QRegularExpression(QStringLiteral("\\^LL(\\d+)")).match(s);
    out.page = WhitePage(Number(pw.captured(1)), Number(ll.captured(1)), overhang);
    auto it = QRegularExpression(QStringLiteral("\\^FO(-?\\d+),(-?\\d+)")).globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out.origins.push_back(Number(m.captured(1)));
        out.origins.push_back(Number(m.captured(2)));
    }
    for (const zpltest::Graphic& g : zpltest::ReadGraphics(stream)) {
        EXPECT_TRUE(g.ok) << g.error;
        if (g.ok)
            Blit(
                out.page, std::max(g.x, 0), std::max(g.y, 0),
                [&g](int px, int py) { return g.Dot(px, py); }, g.Width(), g.Height());
    }
    auto boxes = QRegularExpression(
                     QStringLiteral("\\^FO(-?\\d+),(-?\\d+)\\^GB(\\d+),(\\d+),(\\d+)[^\\^]*\\^FS"))
                     .globalMatch(s);
    while (boxes.hasNext()) {
        const auto m = boxes.next();
        const int x = std::max(Number(m.captured(1)), 0), y = std::max(Number(m.captured(2)), 0);
        const int t = Number(m.captured(5));
        const int w = std::max(Number(m.captured(3)), t), h = std::max(Number(m.captured(4)), t);
        FillBar(out.page, x, y, w, t);
        FillBar(out.page, x, y + h - t, w, t);
        FillBar(out.page, x, y, t, h);
        FillBar(out.page, x + w - t, y, t, h);
    }
    auto codes = QRegularExpression(QStringLiteral("\\^FO(-?\\d+),(-?\\d+)(\\^BY(\\d+))?\\^B([^"
                                                   "Y])([NRIB])?,?(\\d*)[^\\^]*\\^FD([^\\^]*)"))
                     .globalMatch(s);
    while (codes.hasNext()) {
        const auto m = codes.next();
        out.nativeCodes.push_back(m.captured(0).toStdString());
        const int symbology = m.captured(5) == u"C"   ? BARCODE_CODE128
                              : m.captured(5) == u"E" ? BARCODE_EANX
                              : m.captured(5) == u"U" ? BARCODE_UPCA
                              : m.captured(5) == u"9" ? BARCODE_UPCE
                                                      : 0;
        if (symbology == 0)
            continue;
        // Code 128 data, after the start code a field may begin with.
        QString data = m.captured(8);
        if (symbology == BARCODE_CODE128 && data.startsWith(u'>'))
            data = data.mid(2);
        if (symbology == BARCODE_UPCE) {
            data = ZplUpceSymbol(data);
            if (data.isEmpty())
                continue;
        }
        const QImage symbol = SymbolImage(testsupport::ZintRows(symbology, data.toStdString()),
                                          Number(m.captured(4)), Number(m.captured(7)));
        const int degrees = QStringLiteral("NRIB").indexOf(m.captured(6)) * 90;
        BlitImage(out.page, std::max(Number(m.captured(1)), 0), std::max(Number(m.captured(2)), 0),
                  symbol.transformed(QTransform().rotate(std::max(degrees, 0))));
    }
    return out;
}

inline QImage DecodedPcx(const std::string& pcx) {
    const QImage image = ppltest::DecodePcx(pcx);
    EXPECT_FALSE(image.isNull()) << "pcxtoppm refused a graphic";
    return image;
}

// A PPLB printer: "q" width and "Q" height, "GG" graphics from their "GM" downloads, "LO" bars,
// "X" boxes and "B" Code 128 fields (bars only) turned clockwise about their origin, in dots
// from the top-left corner.
// The page is `sheet` when given (the set-up names one label of a sheet).
inline Printout DrawPplb(const std::string& stream, int overhang = 0, QSize sheet = {}) {
    Printout out;
    const QString s = QString::fromLatin1(stream.data(), static_cast<qsizetype>(stream.size()));
    const auto q = QRegularExpression(QStringLiteral("\\nq(\\d+)\\r")).match(s);
    const auto height = QRegularExpression(QStringLiteral("\\nQ(\\d+),")).match(s);
    out.page = sheet.isValid()
                   ? WhitePage(sheet.width(), sheet.height(), overhang)
                   : WhitePage(Number(q.captured(1)), Number(height.captured(1)), overhang);
    std::map<std::string, QImage> images;
    size_t pos = 0, body = 0;
    while ((pos = stream.find("GM\"", pos)) != std::string::npos) {
        const size_t quote = stream.find('"', pos + 3);
        const size_t newline = stream.find('\n', quote);
        const std::string name = stream.substr(pos + 3, quote - pos - 3);
        const size_t size = std::stoul(stream.substr(quote + 1, newline - quote - 1));
        images[name] = DecodedPcx(stream.substr(newline + 1, size));
        pos = body = newline + 1 + size;
    }
    // The records follow the downloads, whose bytes are no lines.
    for (const std::string& line : ppltest::SplitCrLf(stream.substr(body))) {
        const QString l = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
        const auto gg =
            QRegularExpression(QStringLiteral("^GG(-?\\d+),(-?\\d+),\"(.*)\"$")).match(l);
        const auto lo =
            QRegularExpression(QStringLiteral("^LO(-?\\d+),(-?\\d+),(\\d+),(\\d+)$")).match(l);
        const auto x =
            QRegularExpression(QStringLiteral("^X(-?\\d+),(-?\\d+),(\\d+),(-?\\d+),(-?\\d+)$"))
                .match(l);
        const auto code = QRegularExpression(QStringLiteral("^B(-?\\d+),(-?\\d+),([0-3]),([^,]+),("
                                                            "\\d+),\\d+,(\\d+),[BN],,\"(.*)\"$"))
                              .match(l);
        if (gg.hasMatch()) {
            out.origins.push_back(Number(gg.captured(1)));
            out.origins.push_back(Number(gg.captured(2)));
            BlitImage(out.page, Number(gg.captured(1)), Number(gg.captured(2)),
                      images[gg.captured(3).toStdString()]);
        } else if (lo.hasMatch()) {
            out.origins.push_back(Number(lo.captured(1)));
            out.origins.push_back(Number(lo.captured(2)));
            FillBar(out.page, Number(lo.captured(1)), Number(lo.captured(2)),
                    Number(lo.captured(3)), Number(lo.captured(4)));
        } else if (x.hasMatch()) {
            // A box: its sides `t` thick inside the rectangle.
            const int left = Number(x.captured(1)), top = Number(x.captured(2));
            const int t = Number(x.captured(3)), right = Number(x.captured(4)),
                      bottom = Number(x.captured(5));
            out.origins.insert(out.origins.end(), {left, top});
            FillBar(out.page, left, top, right - left, t);
            FillBar(out.page, left, bottom - t, right - left, t);
            FillBar(out.page, left, top, t, bottom - top);
            FillBar(out.page, right - t, top, t, bottom - top);
        } else if (code.hasMatch()) {
            out.nativeCodes.push_back(line);
            const QPoint origin(Number(code.captured(1)), Number(code.captured(2)));
            out.origins.insert(out.origins.end(), {origin.x(), origin.y()});
            const QString type = code.captured(4);
            if (!type.startsWith(u'1'))
                continue;
            const QImage symbol = SymbolImage(
                testsupport::ZintRows(type == u"1B" ? BARCODE_CODE128B : BARCODE_CODE128,
                                      code.captured(7).toStdString()),
                Number(code.captured(5)), Number(code.captured(6)));
            BlitTurned(out.page, symbol, origin, QPoint(0, 0), Number(code.captured(3)) * 90);
        } else if (l.startsWith('b')) {
            out.nativeCodes.push_back(line);
        }
    }
    return out;
}

// A PPLA printer in metric mode at 254 DPI (a tenth of a millimetre is one dot): "1Y" graphics
// from their "IAP" downloads, "1X..l" bars and "1X..b" boxes, rows counted from the bottom of the
// page; Code 128 records ("e", "E"; bars only) and QR Code records ("W1d") turned clockwise
// about their place, the record's lower-left corner.
inline Printout DrawPpla(const std::string& stream, int pageWidth, int pageHeight,
                         int overhang = 0) {
    Printout out;
    out.page = WhitePage(pageWidth, pageHeight, overhang);
    std::map<std::string, QImage> images;
    size_t pos = 0, body = 0;
    while ((pos = stream.find("\x02IAP", pos)) != std::string::npos) {
        const size_t cr = stream.find('\r', pos);
        const std::string name = stream.substr(pos + 4, cr - pos - 4);
        const size_t length = ppltest::PcxLength(stream, cr + 1);
        EXPECT_GT(length, 0u) << name;
        images[name] = DecodedPcx(stream.substr(cr + 1, length));
        pos = body = cr + 1 + length;
    }
    const QRegularExpression field(QStringLiteral("^1([XY])11000(.{4})(.{4})(.*)$"));
    const QRegularExpression barcode(
        QStringLiteral("^([1-4])([A-Za-z])0([0-9A-O])(\\d{3})(\\d{4})(\\d{4})(.*)$"));
    const QRegularExpression qr(
        QStringLiteral("^([1-4])W1d([1-9A-P])[1-9A-P](\\d{3})(\\d{4})(\\d{4})(.*)$"));
    for (const std::string& line : ppltest::SplitCrLf(stream.substr(body))) {
        const QString l = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        const auto m = field.match(l);
        const auto code = barcode.match(l);
        const auto square = qr.match(l);
        if (m.hasMatch()) {
            bool rowOk = false, columnOk = false;
            const int row = m.captured(2).toInt(&rowOk), column = m.captured(3).toInt(&columnOk);
            EXPECT_TRUE(rowOk && columnOk && row >= 0 && column >= 0) << "bad place in " << line;
            out.origins.push_back(rowOk ? row : -1);
            out.origins.push_back(columnOk ? column : -1);
            if (m.captured(1) == u"Y") {
                const QImage& image = images[m.captured(4).toStdString()];
                BlitImage(out.page, column, pageHeight - row - image.height(), image);
            } else if (m.captured(4).startsWith('l')) {
                const int w = m.captured(4).mid(1, 4).toInt(), h = m.captured(4).mid(5, 4).toInt();
                FillBar(out.page, column, pageHeight - row - h, w, h);
            } else if (m.captured(4).startsWith('b')) {
                // A box: width, height and two thicknesses, its sides inside the rectangle.
                const QString f = m.captured(4);
                const int w = f.mid(1, 4).toInt(), h = f.mid(5, 4).toInt(), t = f.mid(9, 4).toInt();
                const int top = pageHeight - row - h;
                FillBar(out.page, column, top, w, t);
                FillBar(out.page, column, top + h - t, w, t);
                FillBar(out.page, column, top, t, h);
                FillBar(out.page, column + w - t, top, t, h);
            }
        } else if (code.hasMatch() || square.hasMatch()) {
            out.nativeCodes.push_back(line);
            const auto& r = code.hasMatch() ? code : square;
            const int rowField = code.hasMatch() ? 5 : 4;
            const int row = r.captured(rowField).toInt(), column = r.captured(rowField + 1).toInt();
            out.origins.insert(out.origins.end(), {row, column});
            const std::string data = r.captured(rowField + 2).toStdString();
            QImage symbol;
            if (square.hasMatch()) {
                const QChar c = square.captured(2)[0];
                const int module = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
                symbol = SymbolImage(testsupport::ZintRows(BARCODE_QRCODE, data), module, module);
            } else if (code.captured(2).toLower() == u"e") {
                const QChar c = code.captured(3)[0];
                const int narrow = c.isDigit() ? c.digitValue() : c.unicode() - 'A' + 10;
                symbol = SymbolImage(testsupport::ZintRows(BARCODE_CODE128, data), narrow,
                                     code.captured(4).toInt());
            }
            if (!symbol.isNull())
                BlitTurned(out.page, symbol, QPoint(column, pageHeight - row),
                           QPoint(0, -symbol.height()), (r.captured(1).toInt() - 1) * 90);
        } else if (!line.empty() && line[0] >= '2' && line[0] <= '4') {
            ADD_FAILURE() << "a turned record the printer drawing does not know: " << line;
        }
    }
    return out;
}

// What the canvas shows of a label at zoom 1 (one pixel a dot), the paper's own clip.
inline QImage CanvasDrawing(const vantrix::DPaper& paper, const vantrix::ElementMap& elements) {
    const double s = paper.dpi / 2540.0;
    QImage image(static_cast<int>(std::lround(paper.labelWidth * s)),
                 static_cast<int>(std::lround(paper.labelHeight * s)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    for (const auto& [id, element] : elements)
        element->Draw(g, false, static_cast<float>(s));
    return image;
}

using testsupport::BlackBounds;
using testsupport::Blacks;
using testsupport::ExpectSameDrawing;
using testsupport::NearShare;

} // namespace printertest
