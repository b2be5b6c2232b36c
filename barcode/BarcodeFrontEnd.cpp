#include "barcode/BarcodeFrontEnd.h"

#include "barcode/BarcodeDrawing.h"
#include "barcode/LinearCodes.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace vantrix {

const char16_t* const BarcodeNames[kBarcodeNameCount] = {
    u"Codabar",
    u"Code 11",
    u"Code 39",
    u"Code 39 Extended",
    u"Code 93",
    u"Code 93 Extended",
    u"Code 128",
    u"Code 128 A",
    u"Code 128 B",
    u"Code 128 C",
    u"EAN 8",
    u"EAN 13",
    u"Interleaved 2 of 5",
    u"Standard 2 of 5",
    u"Plessey",
    u"UPC A",
    u"UPC E",
    u"Postnet",
};

const char16_t* const Barcode2DNames[kBarcode2DNameCount] = {u"QR Code", u"PDF 417",
                                                             u"Data Matrix"};

namespace {

enum class Charset { Codabar, Code11, Code39, Ascii127, Ascii95, Ascii32To127, Digits };

enum class Family { Module, WideNarrow, EAN8, EAN13, UPCA, UPCE, PostNet };

// Runs the symbology's encoder with add-check; false when it refuses the text.
using EncodeFn = bool (*)(std::u16string& text, std::u16string& pattern);

template <class Encoder> bool RunEncoder(std::u16string& text, std::u16string& pattern) {
    try {
        Encoder encoder;
        encoder.Encode(text, pattern, true);
    } catch (...) {
        return false;
    }
    return true;
}

struct Symbology {
    const char16_t* name;
    Charset charset;
    int maxLength; // 0 = any
    const char16_t* sample;
    Family family;
    EncodeFn encode;
};

const Symbology kSymbologies[kBarcodeNameCount] = {
    {u"Codabar", Charset::Codabar, 0, u"123", Family::WideNarrow,
     &RunEncoder<LinearCodes::CodabarEncoder>},
    {u"Code 11", Charset::Code11, 0, u"0123456", Family::Module,
     &RunEncoder<LinearCodes::Code11Encoder>},
    {u"Code 39", Charset::Code39, 0, u"0123456", Family::WideNarrow,
     &RunEncoder<LinearCodes::Code39Encoder>},
    {u"Code 39 Extended", Charset::Ascii127, 0, u"0123456", Family::WideNarrow,
     &RunEncoder<LinearCodes::Code39ExtEncoder>},
    {u"Code 93", Charset::Code39, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code93Encoder>},
    {u"Code 93 Extended", Charset::Ascii127, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code93ExtEncoder>},
    {u"Code 128", Charset::Ascii127, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code128Encoder>},
    {u"Code 128 A", Charset::Ascii95, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code128AEncoder>},
    {u"Code 128 B", Charset::Ascii32To127, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code128BEncoder>},
    {u"Code 128 C", Charset::Digits, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::Code128CEncoder>},
    {u"EAN 8", Charset::Digits, 7, u"1234567", Family::EAN8, &RunEncoder<LinearCodes::EAN8Encoder>},
    {u"EAN 13", Charset::Digits, 12, u"123456789012", Family::EAN13,
     &RunEncoder<LinearCodes::EAN13Encoder>},
    {u"Interleaved 2 of 5", Charset::Digits, 0, u"123456", Family::WideNarrow,
     &RunEncoder<LinearCodes::Interleaved2of5Encoder>},
    {u"Standard 2 of 5", Charset::Digits, 0, u"123456", Family::WideNarrow,
     &RunEncoder<LinearCodes::Standard2of5Encoder>},
    {u"Plessey", Charset::Digits, 0, u"123456", Family::Module,
     &RunEncoder<LinearCodes::MSIPlesseyEncoder>},
    {u"UPC A", Charset::Digits, 11, u"01234567890", Family::UPCA,
     &RunEncoder<LinearCodes::UPCAEncoder>},
    {u"UPC E", Charset::Digits, 7, u"0123456", Family::UPCE, &RunEncoder<LinearCodes::UPCEEncoder>},
    {u"Postnet", Charset::Digits, 0, u"123456", Family::PostNet,
     &RunEncoder<LinearCodes::PostNetEncoder>},
};

const Symbology* FindSymbology(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (const Symbology& s : kSymbologies)
        if (name.compare(QString::fromUtf16(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

bool InCharset(Charset set, char16_t c) {
    const bool digit = c >= u'0' && c <= u'9';
    const bool upper = c >= u'A' && c <= u'Z';
    switch (set) {
    case Charset::Codabar:
        return digit || c == u'-' || c == u'$' || c == u':' || c == u'/' || c == u'.' || c == u'+';
    case Charset::Code11:
        return digit || c == u'-';
    case Charset::Code39:
        return digit || upper || c == u' ' || c == u'-' || c == u'.' || c == u'$' || c == u'/' ||
               c == u'+' || c == u'%';
    case Charset::Ascii127:
        return c <= 127;
    case Charset::Ascii95:
        return c <= 95;
    case Charset::Ascii32To127:
        return c >= 32 && c <= 127;
    case Charset::Digits:
        return digit;
    }
    return false;
}

// A subpath [begin, end) that is an axis-aligned rectangle on whole dots, as addRect makes.
struct WholeRect {
    bool valid = false;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

WholeRect AsWholeRect(const QPainterPath& path, int begin, int end) {
    WholeRect r;
    if (end - begin != 5)
        return r;
    QPointF p[5];
    for (int k = 0; k < 5; ++k) {
        const QPainterPath::Element& e = path.elementAt(begin + k);
        if (k > 0 && !e.isLineTo())
            return r;
        p[k] = QPointF(e.x, e.y);
        if (!(std::fabs(e.x) <= 1e9 && std::fabs(e.y) <= 1e9) || e.x != double(int64_t(e.x)) ||
            e.y != double(int64_t(e.y)))
            return r;
    }
    if (p[4] != p[0])
        return r;
    const bool horizontalFirst = p[1].y() == p[0].y() && p[2].x() == p[1].x() &&
                                 p[3].y() == p[2].y() && p[0].x() == p[3].x();
    const bool verticalFirst = p[1].x() == p[0].x() && p[2].y() == p[1].y() &&
                               p[3].x() == p[2].x() && p[0].y() == p[3].y();
    if (!horizontalFirst && !verticalFirst)
        return r;
    r.x0 = int(std::min(p[0].x(), p[2].x()));
    r.x1 = int(std::max(p[0].x(), p[2].x()));
    r.y0 = int(std::min(p[0].y(), p[2].y()));
    r.y1 = int(std::max(p[0].y(), p[2].y()));
    r.valid = true;
    return r;
}

// Source-over of a solid colour on an opaque or translucent background, unpremultiplied.
QRgb BlendOver(QRgb fill, QRgb background) {
    const int fa = qAlpha(fill), ba = qAlpha(background);
    if (fa == 255 || ba == 0)
        return fill;
    if (fa == 0)
        return background;
    const double sa = fa / 255.0, da = ba / 255.0 * (1 - sa);
    const double oa = sa + da;
    auto channel = [&](int s, int d) { return int(std::lround((s * sa + d * da) / oa)); };
    return qRgba(channel(qRed(fill), qRed(background)), channel(qGreen(fill), qGreen(background)),
                 channel(qBlue(fill), qBlue(background)), int(std::lround(oa * 255)));
}

// Copies the subpath [begin, end) of `from` into `to`.
void AppendSubpath(QPainterPath& to, const QPainterPath& from, int begin, int end) {
    for (int k = begin; k < end; ++k) {
        const QPainterPath::Element& e = from.elementAt(k);
        if (e.isMoveTo()) {
            to.moveTo(e.x, e.y);
        } else if (e.isLineTo()) {
            to.lineTo(e.x, e.y);
        } else if (e.isCurveTo() && k + 2 < end) {
            const QPainterPath::Element& c2 = from.elementAt(k + 1);
            const QPainterPath::Element& ep = from.elementAt(k + 2);
            to.cubicTo(e.x, e.y, c2.x, c2.y, ep.x, ep.y);
            k += 2;
        }
    }
}

bool Is2DName(const QString& name, int index) {
    return name.compare(QString::fromUtf16(Barcode2DNames[index]), Qt::CaseInsensitive) == 0;
}

} // namespace

QString GetBarcodeSampleText(const QString& symbology) {
    if (symbology.isEmpty())
        return QString();
    const Symbology* s = FindSymbology(symbology);
    return QString::fromUtf16(s ? s->sample : u"123456");
}

bool IsValidBarcodeText(const QString& symbology, const QString& text) {
    if (symbology.isEmpty() || text.isEmpty())
        return false;
    const Symbology* s = FindSymbology(symbology);
    if (!s)
        return true;
    if (s->maxLength > 0 && text.size() > s->maxLength)
        return false;
    for (QChar c : text)
        if (!InCharset(s->charset, c.unicode()))
            return false;
    return true;
}

bool IsValidBarcodeChar(const QString& symbology, int currentLength, char16_t ch) {
    const Symbology* s = FindSymbology(symbology);
    if (!s)
        return false;
    if (s->maxLength > 0 && currentLength >= s->maxLength)
        return false;
    return InCharset(s->charset, ch);
}

bool BuildBarcodePath(QPainterPath& path, QSize& size, const QString& symbology,
                      const QString& text, int moduleWidth, int barHeight, int textAlignment,
                      bool showText, bool textAbove, float wideRatio, const LogFontW* font) {
    const Symbology* s = FindSymbology(symbology);
    if (!s)
        return false;
    // Settings are checked before encoding; the drawing checks them again with the extent.
    if (moduleWidth < 1 || moduleWidth > kMaxModuleWidth)
        return false;
    if (s->family != Family::PostNet && (barHeight < 1 || barHeight > kMaxBarcodeExtent))
        return false;
    if (s->family == Family::WideNarrow && !(wideRatio >= 1.0f && wideRatio <= kMaxBarcodeExtent))
        return false;

    std::u16string working = text.toStdU16String();
    std::u16string pattern;
    if (!s->encode(working, pattern) || pattern.empty())
        return false;
    const QString bars = QString::fromStdU16String(pattern);
    const QString shown = QString::fromStdU16String(working);

    // Draw into a scratch path so that a refusal leaves the caller's path as it was.
    QPainterPath built;
    QSize builtSize;
    bool ok = false;
    switch (s->family) {
    case Family::Module:
        ok = BuildModuleBars(built, builtSize, text, bars, moduleWidth, barHeight, textAlignment,
                             showText, textAbove, font);
        break;
    case Family::WideNarrow:
        ok = BuildWideNarrowBars(built, builtSize, text, bars, moduleWidth, barHeight,
                                 textAlignment, showText, textAbove, font, wideRatio);
        break;
    case Family::EAN8:
        ok = BuildEAN8Bars(built, builtSize, shown, bars, moduleWidth, barHeight, showText, font);
        break;
    case Family::EAN13:
        ok = BuildEAN13Bars(built, builtSize, shown, bars, moduleWidth, barHeight, showText, font);
        break;
    case Family::UPCA:
        ok = BuildUPCABars(built, builtSize, shown, bars, moduleWidth, barHeight, showText, font);
        break;
    case Family::UPCE:
        ok = BuildUPCEBars(built, builtSize, shown, bars, moduleWidth, barHeight, showText, font);
        break;
    case Family::PostNet:
        ok = BuildPostNetBars(built, builtSize, bars, moduleWidth);
        break;
    }
    if (!ok)
        return false;
    path.swap(built);
    size = builtSize;
    return true;
}

bool BuildBarcode2DPath(QPainterPath& path, QSize& size, const QString& symbology,
                        const QString& text, int moduleWidth, int moduleHeight, int qrErrorLevel,
                        int qrVersion, bool qrAutoExtent, int qrMask) {
    if (Is2DName(symbology, 0))
        return BuildQRCodeModules(path, size, text, moduleWidth, moduleHeight, qrErrorLevel,
                                  qrVersion, qrAutoExtent, qrMask);
    if (Is2DName(symbology, 1))
        return BuildPDF417Modules(path, size, text, moduleWidth, moduleHeight);
    if (Is2DName(symbology, 2))
        return BuildDataMatrixModules(path, size, text, moduleWidth, moduleHeight);
    return false;
}

QImage RenderPathToBitmap(const QPainterPath& path, const QSize& size, int /*reserved*/,
                          uint32_t fillArgb, uint32_t backgroundArgb) {
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxBarcodeExtent ||
        size.height() > kMaxBarcodeExtent)
        return QImage();
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return QImage();
    image.fill(backgroundArgb);
    if (path.fillRule() != Qt::OddEvenFill) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, QBrush(QColor::fromRgba(fillArgb)));
        return image;
    }

    // Qt's aliased rasterizer slows down sharply with many subpaths, and a barcode path is
    // mostly whole-dot rectangles. Even-odd coverage is kept in the image itself: starting
    // from the uniform background, every covering subpath toggles a pixel between the
    // background and the ink colour. Rectangles are toggled here; the other subpaths (glyphs,
    // decorations) are rasterized by QPainter into a mask first.
    const int w = size.width(), h = size.height();
    const QRgb background = backgroundArgb;
    const QRgb ink = BlendOver(fillArgb, backgroundArgb);
    const QRgb flip = background ^ ink;
    uchar* const bits = image.bits(); // detaches once; scanLine() would check every call
    const qsizetype stride = image.bytesPerLine();
    auto line = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
    // Even-odd coverage is a parity, so the other subpaths may be rasterized in small groups
    // (Qt's time grows much faster than the number of subpaths in one fill).
    constexpr int kSubpathsPerGroup = 8;
    std::vector<QPainterPath> groups;
    int inGroup = kSubpathsPerGroup;
    std::vector<WholeRect> rects;
    const int count = path.elementCount();
    for (int i = 0; i < count;) {
        int end = i + 1;
        while (end < count && !path.elementAt(end).isMoveTo())
            ++end;
        WholeRect r = AsWholeRect(path, i, end);
        if (r.valid) {
            r.x0 = std::clamp(r.x0, 0, w), r.x1 = std::clamp(r.x1, 0, w);
            r.y0 = std::clamp(r.y0, 0, h), r.y1 = std::clamp(r.y1, 0, h);
            if (r.x0 < r.x1 && r.y0 < r.y1)
                rects.push_back(r);
        } else {
            if (inGroup == kSubpathsPerGroup) {
                groups.emplace_back();
                groups.back().setFillRule(Qt::OddEvenFill);
                inGroup = 0;
            }
            AppendSubpath(groups.back(), path, i, end);
            ++inGroup;
        }
        i = end;
    }

    // Rows between two consecutive rectangle edges are alike: draw the first, copy it.
    std::vector<int> edges;
    edges.reserve(rects.size() * 2);
    for (const WholeRect& r : rects) {
        edges.push_back(r.y0);
        edges.push_back(r.y1);
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::sort(rects.begin(), rects.end(),
              [](const WholeRect& a, const WholeRect& b) { return a.y0 < b.y0; });
    std::vector<const WholeRect*> active;
    size_t next = 0;
    for (size_t k = 0; k + 1 < edges.size(); ++k) {
        const int top = edges[k], bottom = edges[k + 1];
        std::erase_if(active, [top](const WholeRect* r) { return r->y1 <= top; });
        while (next < rects.size() && rects[next].y0 <= top)
            active.push_back(&rects[next++]);
        if (active.empty())
            continue;
        QRgb* first = line(top);
        for (const WholeRect* r : active)
            for (int x = r->x0; x < r->x1; ++x)
                first[x] ^= flip;
        for (int y = top + 1; y < bottom; ++y)
            std::memcpy(line(y), first, size_t(w) * sizeof(QRgb));
    }
    for (const QPainterPath& group : groups) {
        const QRect area =
            group.controlPointRect().toAlignedRect().adjusted(-1, -1, 1, 1) & QRect(0, 0, w, h);
        if (area.isEmpty())
            continue;
        QImage mask(area.size(), QImage::Format_Grayscale8);
        if (mask.isNull())
            return QImage();
        mask.fill(0);
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(-area.x(), -area.y());
        painter.fillPath(group, QBrush(Qt::white));
        painter.end();
        for (int y = 0; y < area.height(); ++y) {
            const uchar* src = mask.constScanLine(y);
            QRgb* row = line(y + area.y()) + area.x();
            for (int x = 0; x < area.width(); ++x)
                if (src[x])
                    row[x] ^= flip;
        }
    }
    return image;
}

} // namespace vantrix
