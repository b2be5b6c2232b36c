#pragma once

// PDF417 encoder: bytes in, codewords and a one-bit-per-module row bitmap out. Plain C++, no Qt.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vantrix {

// Bits of Pdf417Params::options.
enum Pdf417Option : int {
    kPdf417FixedRectangle = 0x01, // keep dataColumns x rowCount when the codewords fit
    kPdf417FixedColumns = 0x02,   // keep dataColumns, compute the rows
    kPdf417FixedRows = 0x04,      // keep rowCount, compute the columns
    kPdf417UseEccLevel = 0x10,    // take eccLevel from the caller
    kPdf417RawCodewords = 0x40,   // codewords/codewordCount are given; text is not read
    kPdf417InvertBitmap = 0x80,   // a 0 bit is a bar
};

// Values of Pdf417Params::errorCode.
enum Pdf417Error : int {
    kPdf417Ok = 0,
    kPdf417DataTooLong = 1,      // text longer than 5420 bytes or too many codewords
    kPdf417InvalidCodewords = 2, // raw codewords: bad count, count != codewords[0], bad value
};

inline constexpr int kPdf417MaxCodewords = 928;
inline constexpr int kPdf417MaxTextLength = 5420;
inline constexpr int kPdf417MinColumns = 1;
inline constexpr int kPdf417MaxColumns = 30;
inline constexpr int kPdf417MinRows = 3;
inline constexpr int kPdf417MaxRows = 90;

// A run of the text encoded in one compaction mode: 'T' text, 'N' numeric, 'B' byte.
struct Pdf417Segment {
    char type = 'T';
    int start = 0; // offset of the first byte
    int end = 0;   // offset after the last byte
};

using Pdf417SegmentList = std::vector<Pdf417Segment>;

// Zero-initialise (value-initialise), fill the inputs, call PaintPdf417 once, read the outputs.
struct Pdf417Params {
    // Output: rowCount rows of (moduleColumns - 1) / 8 + 1 bytes, modules left to right from
    // the most significant bit; a 1 bit is a bar unless kPdf417InvertBitmap is set. Empty after
    // an error.
    std::vector<unsigned char> bitmap;
    int bitmapSize = 0;    // out: bytes of bitmap
    int moduleColumns = 0; // out: 17 * dataColumns + 69
    int rowCount = 0;      // in/out: 3..90
    int dataColumns = 0;   // in/out: 1..30
    // in (raw mode) / out: [0] is the length descriptor, then data, padding, error correction.
    std::array<int, kPdf417MaxCodewords> codewords{};
    int codewordCount = 0;      // in (raw mode) / out
    int eccLevel = 0;           // in (with kPdf417UseEccLevel) / out: 0..8
    const char* text = nullptr; // in: bytes to encode (null counts as empty)
    int textLength = 0;         // in: byte count; negative = up to the NUL
    int options = 0;            // in: Pdf417Option bits
    float aspectRatio = 0.0f;   // in: wanted ratio used to choose the columns (written back)
    float rowHeight = 0.0f;     // in: row height in module widths, used with aspectRatio
    int errorCode = kPdf417Ok;  // out: Pdf417Error
    int bitPosition = 0;        // working: current bit in bitmap
    int codewordPosition = 0;   // working: next free entry of codewords
    Pdf417SegmentList segments; // working: the text's segments
};

// Encodes p.text (or p.codewords in raw mode) into a symbol; see Pdf417Params.
void PaintPdf417(Pdf417Params& p);

// Drops the segments still in the list and releases its storage.
void ClearPdf417Segments(Pdf417SegmentList& segments);

// Cuts `text` into compaction segments (replacing the list's contents).
void SplitPdf417Segments(std::string_view text, Pdf417SegmentList& segments);

// Bar-space patterns of the codewords 0..928 in the clusters 0, 3 and 6 (index 0, 1, 2): the
// 17 modules of a pattern as bits 16..0, bit 16 the leftmost module (always a bar).
using Pdf417ClusterTable = std::array<std::array<uint32_t, 929>, 3>;
const Pdf417ClusterTable& Pdf417CodewordPatterns();

inline constexpr uint32_t kPdf417StartPattern = 0x1fea8; // 17 modules: 81111113
inline constexpr uint32_t kPdf417StopPattern = 0x3fa29;  // 18 modules: 711311121

} // namespace vantrix
