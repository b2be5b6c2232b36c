// Prints one digest line per printed page of every label and print data file given, in every
// printer language and as page bitmaps: a speed-up must leave every line as it was.
//   print_bytes_dump <label or print data files...> > digests.txt

#include "barcode/DataMatrix.h"
#include "barcode/Pdf417.h"
#include "bench/FullLabel.h"
#include "bench/ReferenceLabel.h"
#include "fuzz/PrintDataHarness.h"
#include "print/ZLFParser.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace {

// Prints one line: the name, the label and the SHA-1 of the bytes in 40 hex digits.
void Print(const QString& name, const char* what, QByteArrayView bytes) {
    std::printf("%s %s %s\n", qPrintable(name), what,
                QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().constData());
}

// Writes eight lines: a print job for each of three languages, with the stamp flag off and on,
// then two page renders. The language set on parser.paper stays set to the last one after the
// call.
void PrintPages(vantrix::ZLFParser& parser, const QString& name, const char* json) {
    std::vector<char> out;
    for (const char* language : {"ZPLII", "PPLA", "PPLB"}) {
        parser.paper.printerLanguage = QString::fromLatin1(language);
        for (bool stamp : {false, true}) {
            // Cleared before each job, so each digest covers that job's bytes only.
            out.clear();
            const int rc = parser.EncodePrintJob(true, 2, json, out, stamp);
            // The return code is part of the line, so a changed code shows even when the bytes are
            // the same, e.g. "PPLA+stamp rc0".
            const QByteArray what =
                QByteArray(language) + (stamp ? "+stamp rc" : " rc") + QByteArray::number(rc);
            Print(name, what.constData(), QByteArrayView(out.data(), qsizetype(out.size())));
        }
    }
    for (bool single : {false, true}) {
        QImage page;
        // The flag picks between the "page1" and "page" renders, and both are digested.
        const int rc = parser.RenderPage(true, json, single, true, page);
        const QByteArray what =
            QByteArray(single ? "page1" : "page") + " rc" + QByteArray::number(rc);
        // Pixels only: the padding at the end of each row is never written.
        QByteArray pixels;
        // Bits per row rounded up to whole bytes: 801 pixels at depth 1 give 101 bytes, while the
        // scan line is padded to 104, and those three bytes are left out.
        const qsizetype rowBytes = (qsizetype(page.width()) * page.depth() + 7) / 8;
        for (int y = 0; y < page.height(); ++y)
            pixels.append(reinterpret_cast<const char*>(page.constScanLine(y)), rowBytes);
        Print(name, what.constData(), pixels);
    }
}

// Deterministic test strings over a few alphabets, each favouring another compaction mode.
std::string Sample(int alphabet, int length, uint32_t seed) {
    // Alphabets 0 to 5; any higher number draws arbitrary bytes, NUL included.
    static const char* const kAlphabets[] = {
        "0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ",
        "abcdefghijklmnopqrstuvwxyz0123456789 ",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 *>\r",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_",
        "Item 1000: Qty=12, Lot A-7b; ship to Rm 5 (east). abc XYZ 0815",
    };
    std::string text;
    // A seeded linear congruential generator with no library random source, so the same arguments
    // give the same string on every run and platform.
    uint32_t state = seed * 2654435761u + 12345u;
    for (int i = 0; i < length; ++i) {
        state = state * 1664525u + 1013904223u;
        if (alphabet >= 6) {
            text += char((state >> 24) & 0xff); // any byte
        } else {
            const char* chars = kAlphabets[alphabet];
            // Bits 16 and up, reduced modulo the alphabet length: alphabet 0 has 10 characters, so
            // this is (state >> 16) % 10.
            text += chars[(state >> 16) % std::strlen(chars)];
        }
    }
    return text;
}

void PrintBytes(const QString& name, const char* what, const void* data, size_t size) {
    Print(name, what, QByteArrayView(static_cast<const char*>(data), qsizetype(size)));
}

// Writes '|' before each number so neighbouring fields stay apart: 12 then 3 give "|12|3", not
// "123".
void AppendField(std::string& out, int value) {
    out += '|';
    out += std::to_string(value);
}

// The width and height go in by pointer and come back as chosen; the digest covers the grid bytes,
// five numbers read back and the mode string ("-" when there is none).
void PrintDataMatrix(const QString& name, const std::string& text, const char* modes, int width,
                     int height) {
    int w = width, h = height, dataLength = 0, capacity = 0, ecc = 0;
    std::optional<std::string> encoding;
    // With no modes the optional stays empty; otherwise the one mode letter is repeated once per
    // text byte.
    if (modes)
        encoding = std::string(text.size(), *modes);
    const auto grid = vantrix::EncodeDataMatrix(&w, &h, &encoding, int(text.size()),
                                                reinterpret_cast<const unsigned char*>(text.data()),
                                                &dataLength, &capacity, &ecc);
    std::string all(grid.begin(), grid.end());
    for (int value : {w, h, dataLength, capacity, ecc})
        AppendField(all, value);
    all += '|';
    all += encoding.value_or("-");
    PrintBytes(name, "datamatrix", all.data(), all.size());
}

// The digest covers the bitmap, the codewords and the parameters as PaintPdf417 left them, so a
// changed row, column or error result shows.
void PrintPdf417(const QString& name, const std::string& text, int options, int columns, int rows,
                 int ecc) {
    vantrix::Pdf417Params p{};
    p.text = text.data();
    p.textLength = int(text.size());
    p.options = options;
    p.dataColumns = columns;
    p.rowCount = rows;
    p.eccLevel = ecc;
    p.aspectRatio = 0.5f;
    p.rowHeight = 3.0f;
    vantrix::PaintPdf417(p);
    std::string all(p.bitmap.begin(), p.bitmap.end());
    // The count is also capped at the array size, so no more codewords are read than the array
    // holds.
    for (int i = 0; i < p.codewordCount && i < vantrix::kPdf417MaxCodewords; ++i)
        AppendField(all, p.codewords[size_t(i)]);
    for (int value :
         {p.bitmapSize, p.moduleColumns, p.rowCount, p.dataColumns, p.eccLevel, p.errorCode})
        AppendField(all, value);
    PrintBytes(name, "pdf417", all.data(), all.size());
}

// Symbols over many lengths, alphabets, mode strings and sizes.
void PrintSymbols() {
    // Lengths step by 1 up to 59, then by 37 (60, 97 and so on up to 578): 75 lengths for each of
    // the 7 alphabets.
    for (int alphabet = 0; alphabet < 7; ++alphabet)
        for (int length = 0; length <= 600; length += (length < 60 ? 1 : 37)) {
            // The seed differs for each alphabet and length pair, so no two pairs share a text.
            const std::string text = Sample(alphabet, length, uint32_t(alphabet * 1000 + length));
            const QString name = QStringLiteral("sym-%1-%2").arg(alphabet).arg(length);
            PrintDataMatrix(name, text, nullptr, 0, 0);
            // Each mode letter is forced over the whole text, one digest per letter.
            for (const char* modes : {"A", "C", "T", "X", "E", "B"})
                PrintDataMatrix(name + QLatin1String(modes), text, modes, 0, 0);
            PrintPdf417(name, text, vantrix::kPdf417InvertBitmap, 0, 0, 0);
            PrintPdf417(name + QStringLiteral("-plain"), text, 0, 0, 0, 0);
            // Short texts try all nine levels 0 to 8, longer ones only 0, 4 and 8; the columns
            // come from the length, e.g. length 97 gives 1 + 7 = 8.
            for (int ecc = 0; ecc <= 8; ecc += (length < 20 ? 1 : 4))
                PrintPdf417(name + QStringLiteral("-ecc%1").arg(ecc), text,
                            vantrix::kPdf417UseEccLevel | vantrix::kPdf417FixedColumns,
                            1 + length % 30, 0, ecc);
            // Rows come from the length: 97 gives 3 + 9 = 12 rows.
            PrintPdf417(name + QStringLiteral("-rows"), text, vantrix::kPdf417FixedRows, 0,
                        3 + length % 88, 0);
            PrintPdf417(name + QStringLiteral("-rect"), text, vantrix::kPdf417FixedRectangle,
                        1 + length % 30, 3 + length % 88, 0);
        }
    // For each size: lengths 1, 5, the capacity minus one and the full capacity; max(length, 0)
    // keeps a zero capacity from asking for length -1.
    for (const vantrix::DataMatrixSize& size : vantrix::kDataMatrixSizes)
        for (int length : {1, 5, int(size.dataCodewords) - 1, int(size.dataCodewords)}) {
            const std::string text = Sample(5, std::max(length, 0), uint32_t(size.rows));
            PrintDataMatrix(
                QStringLiteral("size-%1x%2-%3").arg(size.columns).arg(size.rows).arg(length), text,
                nullptr, size.columns, size.rows);
            const std::string digits = Sample(0, std::max(length, 0), uint32_t(size.columns));
            PrintDataMatrix(
                QStringLiteral("size-%1x%2-%3d").arg(size.columns).arg(size.rows).arg(length),
                digits, "A", size.columns, size.rows);
        }
}

// The full 100 x 150 mm label and text graphics of other shapes, as ZPL and PCX.
void PrintRasterLabels() {
    {
        // The full label is rendered twice and converted with the flag on for ZPL and off for PCX.
        std::string zpl;
        vantrix::AppendZplGraphic(vantrix::ConvertToMonochrome(benchlabel::RenderFullLabel(), true),
                                  "TEMP.GRF", zpl);
        PrintBytes(QStringLiteral("full-label"), "zpl", zpl.data(), zpl.size());
        std::vector<char> pcx;
        vantrix::AppendPcxImage(vantrix::ConvertToMonochrome(benchlabel::RenderFullLabel(), false),
                                pcx);
        PrintBytes(QStringLiteral("full-label"), "pcx", pcx.data(), pcx.size());
    }
    const QString text = benchlabel::FullLabelText();
    int n = 0;
    // 3 heights, 9 alignments and 8 flag sets give 216 texts; n counts them and sets the rotation
    // to 0, 90, 180, 270 in turn.
    for (int height : {12, 46, 90})
        for (int align = 0; align < 9; ++align)
            for (int flags = 0; flags < 8; ++flags) {
                const int rotation = (n % 4) * 90;
                const QString name = QStringLiteral("text-%1").arg(n++);
                const vantrix::LogFontW font = benchlabel::FullLabelFont(height);
                // The box grows with the font: height 46 gives 338 by 330.
                const int width = 200 + height * 3, boxHeight = 100 + height * 5;
                std::string zpl;
                // The offset starts non-zero, and its value after the call goes into the digest.
                QPoint offset(3, 4);
                // The alignment is split into two values (align % 3 and align / 3) and the flags
                // into three bits; the fourth flag is on only at height 46 with bit 4 set.
                const bool ok = vantrix::TextToZplGraphic(
                    text, font, width, boxHeight, align % 3, align / 3, flags & 1, flags & 2,
                    flags & 4, (flags & 4) && height == 46, rotation, "T.GRF", zpl, &offset);
                for (int value : {int(ok), offset.x(), offset.y()})
                    AppendField(zpl, value);
                PrintBytes(name, "zpl", zpl.data(), zpl.size());
                std::vector<char> pcx;
                QPoint pcxOffset(5, 6);
                QSize size;
                const bool pcxOk = vantrix::TextToPcx(
                    text, font, width, boxHeight, align % 3, align / 3, flags & 1, flags & 2,
                    flags & 4, (flags & 4) && height == 46, rotation, pcx, &pcxOffset, &size);
                // The success flag, offset and size are appended to the PCX bytes so they are part
                // of the same digest.
                const std::string tail = (pcxOk ? "|ok|" : "|no|") + std::to_string(pcxOffset.x()) +
                                         "," + std::to_string(pcxOffset.y()) + "," +
                                         std::to_string(size.width()) + "," +
                                         std::to_string(size.height());
                pcx.insert(pcx.end(), tail.begin(), tail.end());
                PrintBytes(name, "pcx", pcx.data(), pcx.size());
            }
}

} // namespace

// Lines come out in a fixed order: symbols, raster texts, the reference label for ten records
// (bound and unbound), then the files in command-line order.
int main(int argc, char** argv) {
    // Always offscreen, whatever the environment says.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PrintSymbols();
    PrintRasterLabels();
    vantrix::ZLFParser bound;
    // A parser holding a label that takes record data; files that are not labels are printed
    // through it.
    const QByteArray boundLabel = fuzzharness::BoundLabel(2);
    bound.Parse(boundLabel.constData(), int(boundLabel.size()));
    for (bool unbound : {false, true}) {
        vantrix::ZLFParser reference;
        const QByteArray label = benchlabel::ReferenceLabel(true, unbound);
        reference.Parse(label.constData(), int(label.size()));
        // The first ten records, eight lines each.
        for (int i = 0; i < 10; ++i)
            PrintPages(reference,
                       QStringLiteral("reference%1-%2").arg(unbound ? "-unbound" : "").arg(i),
                       benchlabel::Records()[size_t(i)].c_str());
    }
    for (int i = 1; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        // A file that cannot be opened gives no line at all.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        const QString name = QFileInfo(file).fileName();
        vantrix::ZLFParser parser;
        // A file that parses into at least one element is printed as a label with no record data;
        // a file that fails but does not start with "ZLF" is treated as record data for the bound
        // label; a "ZLF" file that fails gives no line.
        if (parser.Parse(bytes.constData(), int(bytes.size())) == 0 && !parser.elements.empty())
            PrintPages(parser, name, nullptr);
        else if (!bytes.startsWith("ZLF"))
            PrintPages(bound, name, QByteArray(bytes).append('\0').constData());
    }
    return 0;
}
