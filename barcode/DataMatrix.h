#pragma once

// Data Matrix ECC 200 encoder (ISO/IEC 16022): byte string in, module grid out. No Qt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrix {

// One ECC 200 symbol size. Region rows/columns count the data regions of the symbol.
struct DataMatrixSize {
    int rows;
    int columns;
    int regionRows;
    int regionColumns;
    uint16_t dataCodewords;
    int dataBlockSize;
    int eccBlockSize;
};

// The 24 square sizes from 10x10 to 144x144, then the rectangles 8x18 to 16x48.
extern const std::array<DataMatrixSize, 30> kDataMatrixSizes;

// Encodes `length` bytes of `data` as a Data Matrix symbol.
//
// width, height (in/out, may be null): 0 or null asks for the smallest square size that holds
//   the data; otherwise columns and rows of one of kDataMatrixSizes. On success they receive
//   the size used.
// encoding (in/out): one mode letter per data byte (A ASCII, C C40, T Text, X X12, E EDIFACT,
//   B Base 256; either case). When `encoding` is null or holds no string, a mode string is
//   planned with PlanDataMatrixEncoding; a non-null `encoding` receives the planned string on
//   success.
// dataLength: data codewords before padding; capacity: data codewords of the size;
// eccLength: error correction codewords. Null output pointers are skipped.
//
// Returns width x height bytes, row by row, with row 0 the BOTTOM row of the symbol and x
// growing to the right; 1 = dark, 0 = light. An empty vector means failure; the reason is
// written to standard error.
std::vector<unsigned char> EncodeDataMatrix(int* width, int* height,
                                            std::optional<std::string>* encoding, int length,
                                            const unsigned char* data, int* dataLength,
                                            int* capacity, int* eccLength);

// Plans the cheapest mode string (one letter of "ACTXEB" per byte) for `data`. An empty input
// gives an empty string; more than 3116 bytes give nullopt. `codewordCount` (may be null)
// receives the planned number of data codewords. `exactEnd` allows the end-of-symbol
// shortcuts that only hold when the data fills the symbol exactly.
std::optional<std::string> PlanDataMatrixEncoding(int length, const unsigned char* data,
                                                  int* codewordCount, bool exactEnd);

enum class DataMatrixFit {
    Fits,   // codewords holds exactly `capacity` data codewords, padding included
    NoRoom, // the data needs more than `capacity` codewords
    Error,  // the mode string or the data cannot be encoded; a message went to standard error
};

// Encodes `data` by the mode string into exactly `capacity` data codewords, padding included.
// `dataLength` (may be null) receives the count before padding.
DataMatrixFit EncodeDataMatrixCodewords(std::vector<unsigned char>& codewords, int capacity,
                                        std::string_view encoding, int length,
                                        const unsigned char* data, int* dataLength);

// Appends the interleaved Reed-Solomon codewords of `size` to its data codewords.
void ComputeDataMatrixEcc(std::vector<unsigned char>& codewords, const DataMatrixSize& size);

} // namespace vantrix
