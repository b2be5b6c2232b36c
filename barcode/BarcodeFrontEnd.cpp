/*
 * Turns a symbology name, a text and drawing settings into a barcode path, size or bitmap. A table
 * of 1D symbologies, looked up by name without regard to case, gives each its allowed characters,
 * length limit, sample text, drawing family and encoder. EncodeBars looks a name up, checks the
 * settings, runs the encoder and picks the text to show; the path and bitmap entry points both
 * start from it and then hand the pattern to the BarcodeDrawing routines. 2D names go straight to
 * the QR, PDF417 and Data Matrix builders, and RenderPathToBitmap rasterizes a finished path.
 */
#include "barcode/BarcodeFrontEnd.h"

#include "barcode/BarcodeDrawing.h"
#include "barcode/LinearCodes.h"
#include "barcode/ParityRaster.h"

#include <QPainter>
#include <string>

namespace vantrix {

// Same names and order as the kSymbologies rows; lookups go through that table, not this array.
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

// The indices matter: Is2DName is called with 0 for QR, 1 for PDF417 and 2 for Data Matrix.
const char16_t* const Barcode2DNames[kBarcode2DNameCount] = {u"QR Code", u"PDF 417",
                                                             u"Data Matrix"};

namespace {

// Character classes that InCharset tests one UTF-16 unit at a time.
enum class Charset { Codabar, Code11, Code39, Ascii127, Ascii95, Ascii32To127, Digits };

using Family = BarFamily;

// Runs the symbology's encoder with add-check; false when it refuses the text.
using EncodeFn = bool (*)(std::u16string& text, std::u16string& pattern);

// Any exception from the encoder counts as a refusal. The text is passed by reference, so the
// encoder may rewrite it, and EncodeBars shows that rewritten text for the EAN and UPC families.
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
    // Returned by GetBarcodeSampleText for this symbology.
    const char16_t* sample;
    Family family;
    EncodeFn encode;
};

// Each maxLength is the digit count before the check digit, e.g. 12 for EAN 13; 0 leaves length to
// the encoder.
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

// Linear case-insensitive scan, so "code 128 a" finds the "Code 128 A" row; null for an empty or
// unknown name.
const Symbology* FindSymbology(const QString& name) {
    if (name.isEmpty())
        return nullptr;
    for (const Symbology& s : kSymbologies)
        if (name.compare(QString::fromUtf16(s.name), Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

// Ascii95 has only an upper bound, so control characters 0-31 pass; 'a' (97) fails Ascii95 but
// passes Ascii127 and Ascii32To127.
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
    // Reached only for a value outside the enum.
    return false;
}

bool Is2DName(const QString& name, int index) {
    return name.compare(QString::fromUtf16(Barcode2DNames[index]), Qt::CaseInsensitive) == 0;
}

// A 1D text through its symbology's encoder: the pattern, and the text the drawing shows
// (the encoder's with a check digit for EAN/UPC, else the given one).
struct EncodedBars {
    Family family = Family::Module;
    QString pattern;
    QString shown;
};

// Shared first step of BuildBarcodePath and RenderBarcodeBitmap; on false, out may be partly
// unchanged and must not be used.
bool EncodeBars(EncodedBars& out, const QString& symbology, const QString& text, int moduleWidth,
                int barHeight, float wideRatio) {
    const Symbology* s = FindSymbology(symbology);
    if (!s)
        return false;
    // Settings are checked before encoding; the drawing checks them again with the extent.
    if (moduleWidth < 1 || moduleWidth > kMaxModuleWidth)
        return false;
    // PostNet drawings take the module width alone, so its bar height is not checked.
    if (s->family != Family::PostNet && (barHeight < 1 || barHeight > kMaxBarcodeExtent))
        return false;
    // Written as a negated range test so that a NaN ratio is refused too.
    if (s->family == Family::WideNarrow && !(wideRatio >= 1.0f && wideRatio <= kMaxBarcodeExtent))
        return false;

    // A working copy, because the encoder may change the text it is given.
    std::u16string working = text.toStdU16String();
    std::u16string pattern;
    if (!s->encode(working, pattern) || pattern.empty())
        return false;
    out.family = s->family;
    out.pattern = QString::fromStdU16String(pattern);
    const bool eanFamily = s->family == Family::EAN8 || s->family == Family::EAN13 ||
                           s->family == Family::UPCA || s->family == Family::UPCE;
    out.shown = eanFamily ? QString::fromStdU16String(working) : text;
    return true;
}

} // namespace

// An empty name gives an empty string; any other unknown name gives "123456".
QString GetBarcodeSampleText(const QString& symbology) {
    if (symbology.isEmpty())
        return QString();
    const Symbology* s = FindSymbology(symbology);
    return QString::fromUtf16(s ? s->sample : u"123456");
}

// An unknown name is accepted, since there is no rule to check it against. Length is counted in
// UTF-16 units: 13 digits for EAN 13 fails the limit of 12.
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

// Unlike IsValidBarcodeText, an unknown name refuses every character. The caller supplies the
// current length, so an EAN 8 text already 7 long takes no more digits.
bool IsValidBarcodeChar(const QString& symbology, int currentLength, char16_t ch) {
    const Symbology* s = FindSymbology(symbology);
    if (!s)
        return false;
    if (s->maxLength > 0 && currentLength >= s->maxLength)
        return false;
    return InCharset(s->charset, ch);
}

// Drops Cc control characters (tab, newline, carriage return) and the Unicode line and paragraph
// separators; every other character is kept in order.
QString WithoutControlChars(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph)
            kept += c;
    }
    return kept;
}

// Returns false with path and size unchanged when the name is unknown, a setting is out of range,
// the encoder refuses the text or the drawing refuses its settings.
bool BuildBarcodePath(QPainterPath& path, QSize& size, const QString& symbology,
                      const QString& text, int moduleWidth, int barHeight, int textAlignment,
                      bool showText, bool textAbove, float wideRatio, const LogFontW* font) {
    EncodedBars bars;
    if (!EncodeBars(bars, symbology, text, moduleWidth, barHeight, wideRatio))
        return false;
    // Draw into a scratch path so that a refusal leaves the caller's path as it was.
    QPainterPath built;
    QSize builtSize;
    if (!BuildBars(built, builtSize, bars.family, bars.shown, bars.pattern, moduleWidth, barHeight,
                   textAlignment, showText, textAbove, font, wideRatio))
        return false;
    path.swap(built);
    // Size is set only together with the swapped path, so both always describe the same drawing.
    size = builtSize;
    return true;
}

// Unknown names give zero margins.
QMargins BarcodeSideDigitModules(const QString& symbology) {
    const Symbology* s = FindSymbology(symbology);
    return s ? SideDigitModules(s->family) : QMargins();
}

// Bypasses the path and draws the bars straight into a bitmap; a null image covers both encoding
// failures and drawing refusals.
QImage RenderBarcodeBitmap(const QString& symbology, const QString& text, int moduleWidth,
                           int barHeight, int textAlignment, bool showText, bool textAbove,
                           float wideRatio, const LogFontW* font, uint32_t fillArgb,
                           uint32_t backgroundArgb) {
    EncodedBars bars;
    if (!EncodeBars(bars, symbology, text, moduleWidth, barHeight, wideRatio))
        return QImage();
    return RenderBarsToBitmap(bars.family, bars.shown, bars.pattern, moduleWidth, barHeight,
                              textAlignment, showText, textAbove, font, wideRatio, fillArgb,
                              backgroundArgb);
}

// 2D names are matched without regard to case; anything else, including 1D names, gives false
// without calling a builder.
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

bool Barcode2DSize(QSize& size, const QString& symbology, const QString& text, int moduleWidth,
                   int moduleHeight, int qrErrorLevel, int qrVersion, bool qrAutoExtent) {
    // QR size comes from the version without drawing; the other symbols have to be built.
    if (Is2DName(symbology, 0))
        return QRCodeSize(size, text, moduleWidth, moduleHeight, qrErrorLevel, qrVersion,
                          qrAutoExtent);
    // Throwaway path; mask -1 is passed because only the resulting size is kept.
    QPainterPath path;
    return BuildBarcode2DPath(path, size, symbology, text, moduleWidth, moduleHeight, qrErrorLevel,
                              qrVersion, qrAutoExtent, -1);
}

// The int argument is ignored. Sizes that are empty or exceed kMaxBarcodeExtent on either side
// give a null image before any allocation.
QImage RenderPathToBitmap(const QPainterPath& path, const QSize& size, int /*reserved*/,
                          uint32_t fillArgb, uint32_t backgroundArgb) {
    if (size.width() <= 0 || size.height() <= 0 || size.width() > kMaxBarcodeExtent ||
        size.height() > kMaxBarcodeExtent)
        return QImage();
    // Paths with another fill rule go through QPainter with antialiasing off, so the fill lands on
    // whole pixels like the ParityRaster route.
    if (path.fillRule() != Qt::OddEvenFill) {
        QImage image(size, QImage::Format_ARGB32);
        // Allocation can fail for a large size, which gives a null image.
        if (image.isNull())
            return QImage();
        // Background first, so that pixels outside the path keep backgroundArgb.
        image.fill(backgroundArgb);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillPath(path, QBrush(QColor::fromRgba(fillArgb)));
        return image;
    }
    // Qt's aliased rasterizer slows down sharply with many subpaths, and a barcode path is
    // mostly whole-dot rectangles: see ParityRaster.
    ParityRaster raster(fillArgb, backgroundArgb);
    raster.AddPath(path);
    return raster.Finish(size);
}

} // namespace vantrix
