#pragma once

#include "barcode/LogFont.h"
#include "model/ByteIO.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrix {

class DPaper;

// Layout of a ZLF label: 208-byte header with the paper block, optional data-key text,
// element table of N 8-byte entries, then the element records.
namespace zlf {

constexpr size_t kHeaderSize = 208;
constexpr int32_t kVersion = 6;
constexpr size_t kPaperBlockOffset = 12;
constexpr size_t kLabelIdOffset = 72;
constexpr size_t kTextFieldSize = 50;     // label id, printer language, names
constexpr size_t kTextDataNameSize = 52;  // data field name of the text record
constexpr size_t kImageDataNameSize = 72; // data field name of the picture record
constexpr size_t kElementCountOffset = 172;
constexpr size_t kDataKeyLengthOffset = 176;
constexpr size_t kTableEntrySize = 8;
constexpr size_t kLogFontSize = 92;
constexpr size_t kPathPointSize = 12;
constexpr size_t kTableCellSize = 12;

// Fixed record sizes by record type.
constexpr size_t kLineRecordSize = 56;
constexpr size_t kShapeRecordSize = 60; // ellipse, box, diamond
constexpr size_t kTableRecordSize = 60;
constexpr size_t kImageRecordSize = 100;
constexpr size_t kTextRecordSize = 212;
constexpr size_t kBarcodeRecordSize = 260;
constexpr size_t kBarcode2DRecordSize = 172;
constexpr size_t kPathRecordSize = 56;
constexpr size_t kWordArtRecordSize = 156;

// Limits of the reader: a file with more is refused as broken.
constexpr int64_t kMaxElements = 1000000;
constexpr int64_t kMaxTableRowsOrColumns = 10000;
// Ranges the paper dialog allows, kept as they stand on reading; a value outside its range
// reads as the default (module sizes use 1..kMaxModuleSize of DBarcode.h).
constexpr int32_t kMinDpi = 1;
constexpr int32_t kMaxDpi = 10000;
constexpr int32_t kMaxPaperRowsOrColumns = 1000;

} // namespace zlf

// Record type of the element table (not the element kind).
enum class ZLFElementType : uint32_t {
    Line = 1,
    Ellipse = 2,
    Box = 3,
    Diamond = 4,
    Table = 5,
    Image = 6,
    Text = 7,
    Barcode = 8,
    Barcode2D = 9,
    Path = 10,
    WordArt = 11,
};

// Outcome of reading a label buffer; the caller shows ZLFStatusText for a refusal.
enum class ZLFStatus {
    Ok,
    Corrupt,             // "标签文件已损坏！"
    IncompatibleVersion, // "标签版本不兼容！"
};

// The message for a refused buffer; empty for Ok.
QString ZLFStatusText(ZLFStatus status);

// Header fields that every reader checks first.
struct ZLFHeader {
    uint32_t totalSize = 0;
    int32_t version = 0;
    int32_t elementCount = 0;
    int32_t dataKeyLength = 0;
};

// Checks the 208-byte header against a buffer of `size` bytes: length, tag, total size
// and version (below 6 is IncompatibleVersion; above 6 is read as 6).
ZLFStatus ReadZLFHeader(const uint8_t* data, size_t size, ZLFHeader& header);

// Number of leading bytes of `utf8` that fit in `maxBytes` without splitting a character.
size_t Utf8PrefixLength(const std::string& utf8, size_t maxBytes);

// A fixed-width text field: at most fieldSize - 1 bytes of UTF-8, cut at a character
// boundary, zero-filled.
void WriteFixedText(ByteWriter& w, const QString& text, size_t fieldSize);
// A fixed-width field up to its first NUL (or the whole field when it has none).
QString ReadFixedText(ByteReader& r, size_t fieldSize);

void WriteLogFont(ByteWriter& w, const LogFontW& font);
LogFontW ReadLogFont(ByteReader& r);

// The height stored for a text or word-art font: a negative (character) height becomes
// the positive height of the font's character cell; other heights are kept.
int32_t StoredFontHeight(const LogFontW& font);

// The 196-byte paper block for `paper` with the given element count and data-key length.
void WritePaperBlock(ByteWriter& w, const DPaper& paper, int32_t elementCount,
                     int32_t dataKeyLength);
// The paper settings of a checked header (the element id counter is not touched). The DPI
// is brought into its valid range.
void ReadPaperBlock(const uint8_t* header, DPaper& paper);

} // namespace vantrix
