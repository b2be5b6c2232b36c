/*
 * Reads and writes the fixed parts of a ZLF label buffer: the header check, fixed-width UTF-8 text
 * fields, the raw font bytes and the paper block. ReadZLFHeader vets a buffer before
 * ReadPaperBlock reads the paper settings straight from the same header bytes. WritePaperBlock
 * writes the fields in the order ReadPaperBlock reads them, then the element count, the data-key
 * length and zero padding. Written text fields keep at least one zero byte, so ReadFixedText finds
 * their end inside the field.
 */
#include "model/ZLFFormat.h"

#include "barcode/Rounding.h"
#include "model/DLabel.h"
#include "model/DPaper.h"
#include "model/Encoding.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vantrix {

QString ZLFStatusText(ZLFStatus status) {
    switch (status) {
    case ZLFStatus::Ok:
        return {};
    case ZLFStatus::Corrupt:
        return QStringLiteral("标签文件已损坏！");
    case ZLFStatus::IncompatibleVersion:
        return QStringLiteral("标签版本不兼容！");
    }
    return {};
}

ZLFStatus ReadZLFHeader(const uint8_t* data, size_t size, ZLFHeader& header) {
    if (!data || size < zlf::kHeaderSize)
        return ZLFStatus::Corrupt;
    ByteReader r(data, zlf::kHeaderSize);
    // Only the first three bytes form the tag; the Seek(4) below skips byte 3 unchecked.
    if (data[0] != 'Z' || data[1] != 'L' || data[2] != 'F')
        return ZLFStatus::Corrupt;
    r.Seek(4);
    ZLFHeader h;
    h.totalSize = r.ReadU32();
    h.version = r.ReadI32();
    // The stored total must match the buffer exactly, so a truncated or padded buffer is Corrupt.
    if (static_cast<uint64_t>(h.totalSize) != static_cast<uint64_t>(size))
        return ZLFStatus::Corrupt;
    if (h.version < zlf::kVersion)
        return ZLFStatus::IncompatibleVersion;
    // The paper block between the two reads is skipped here; ReadPaperBlock reads it from the
    // header.
    r.Seek(zlf::kElementCountOffset);
    h.elementCount = r.ReadI32();
    h.dataKeyLength = r.ReadI32();
    header = h;
    return ZLFStatus::Ok;
}

size_t Utf8PrefixLength(const std::string& utf8, size_t maxBytes) {
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // Here utf8[maxBytes] exists because the string is longer. Example: "aé" is 61 C3 A9; with
    // maxBytes 2, byte A9 is a continuation, so n steps back to 1 and only "a" is kept.
    size_t n = maxBytes;
    // Step back over continuation bytes to the start of the character that would be split.
    while (n > 0 && (static_cast<uint8_t>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void WriteFixedText(ByteWriter& w, const QString& text, size_t fieldSize) {
    const std::string utf8 = WideStringToUtf8(text);
    // One byte is held back for the terminating zero. WriteZeros pads the rest, so the field
    // always takes exactly fieldSize bytes.
    const size_t n = Utf8PrefixLength(utf8, fieldSize - 1);
    w.WriteBytes(utf8.data(), n);
    w.WriteZeros(fieldSize - n);
}

QString ReadFixedText(ByteReader& r, size_t fieldSize) {
    std::vector<char> field(fieldSize);
    if (!r.ReadBytes(field.data(), fieldSize))
        return {};
    const auto end = std::find(field.begin(), field.end(), '\0');
    QString out;
    Utf8ToWide(field.data(), static_cast<int>(end - field.begin()), out);
    return out;
}

void WriteLogFont(ByteWriter& w, const LogFontW& font) {
    uint8_t bytes[zlf::kLogFontSize];
    font.toBytes(bytes);
    w.WriteBytes(bytes, sizeof bytes);
}

LogFontW ReadLogFont(ByteReader& r) {
    uint8_t bytes[zlf::kLogFontSize] = {};
    r.ReadBytes(bytes, sizeof bytes);
    return LogFontW::fromBytes(bytes);
}

int32_t StoredFontHeight(const LogFontW& font) {
    if (font.lfHeight >= 0)
        return font.lfHeight;
    // A character height is the em size; the cell adds the internal leading.
    QFont qfont;
    double unitsPerPixel = 0;
    // A font that cannot be built stores the character height's magnitude. It is negated in 64
    // bits so that INT32_MIN saturates instead of overflowing.
    if (!MakeTextFont(font, 1.0, qfont, unitsPerPixel))
        return SaturateToInt32(-static_cast<int64_t>(font.lfHeight));
    const QFontMetricsF metrics(qfont);
    // This is the cell height per em taken from the reference-size metrics. For example, lfHeight
    // -20 with a ratio of 1.2 gives a cell of 24, which is stored.
    const double cellPerEm = (metrics.ascent() + metrics.descent()) / kReferencePixelSize;
    const double cell = -static_cast<double>(font.lfHeight) * cellPerEm;
    if (!std::isfinite(cell) || cell >= 2147483647.0)
        return SaturateToInt32(-static_cast<int64_t>(font.lfHeight));
    return RoundHalfAwayFromZero(cell);
}

void WritePaperBlock(ByteWriter& w, const DPaper& paper, int32_t elementCount,
                     int32_t dataKeyLength) {
    // 14 four-byte fields, then 2 two-byte offsets, take 60 bytes. With the 12-byte prefix, the
    // label id starts at 72 (kLabelIdOffset). The two 50-byte texts end at 172
    // (kElementCountOffset), and 8 + 28 more bytes complete the 196-byte block and the 208-byte
    // header.
    w.WriteI32(paper.leftMargin);
    w.WriteI32(paper.topMargin);
    w.WriteI32(paper.rightMargin);
    w.WriteI32(paper.bottomMargin);
    w.WriteI32(paper.labelWidth);
    w.WriteI32(paper.labelHeight);
    w.WriteI32(paper.rows);
    w.WriteI32(paper.columns);
    w.WriteI32(paper.rowGap);
    w.WriteI32(paper.columnGap);
    w.WriteI32(paper.dpi);
    w.WriteI32(paper.backgroundColor);
    w.WriteI32(paper.cornerRadius);
    w.WriteI32(paper.backgroundPattern);
    w.WriteI16(paper.horizontalOffset);
    w.WriteI16(paper.verticalOffset);
    WriteFixedText(w, paper.labelId, zlf::kTextFieldSize);
    WriteFixedText(w, paper.printerLanguage, zlf::kTextFieldSize);
    w.WriteI32(elementCount);
    w.WriteI32(dataKeyLength);
    w.WriteZeros(28);
}

void ReadPaperBlock(const uint8_t* header, DPaper& paper) {
    ByteReader r(header, zlf::kHeaderSize);
    r.Seek(zlf::kPaperBlockOffset);
    paper.leftMargin = r.ReadI32();
    paper.topMargin = r.ReadI32();
    paper.rightMargin = r.ReadI32();
    paper.bottomMargin = r.ReadI32();
    paper.labelWidth = r.ReadI32();
    paper.labelHeight = r.ReadI32();
    // Only rows, columns and dpi are range-checked; a value outside its range takes the fallback.
    // Margins, sizes, gaps and offsets are read as they stand.
    auto inRange = [](int32_t v, int32_t low, int32_t high, int32_t fallback) {
        return v >= low && v <= high ? v : fallback;
    };
    paper.rows = inRange(r.ReadI32(), 1, zlf::kMaxPaperRowsOrColumns, 1);
    paper.columns = inRange(r.ReadI32(), 1, zlf::kMaxPaperRowsOrColumns, 1);
    paper.rowGap = r.ReadI32();
    paper.columnGap = r.ReadI32();
    paper.dpi = inRange(r.ReadI32(), zlf::kMinDpi, zlf::kMaxDpi, DPaper::kDefaultDpi);
    paper.backgroundColor = r.ReadI32();
    paper.cornerRadius = r.ReadI32();
    paper.backgroundPattern = r.ReadI32();
    paper.horizontalOffset = r.ReadI16();
    paper.verticalOffset = r.ReadI16();
    paper.labelId = ReadFixedText(r, zlf::kTextFieldSize);
    paper.printerLanguage = ReadFixedText(r, zlf::kTextFieldSize);
}

} // namespace vantrix
