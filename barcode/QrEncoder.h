#pragma once

// QR Code (model 2) encoder: bytes in, square module matrix out. Plain C++, no Qt.
#include <cstdint>
#include <vector>

namespace vantrix {

class QrEncoder {
public:
    static constexpr int kMaxVersion = 40;
    static constexpr int kMaxSymbolSize = 4 * kMaxVersion + 17; // 177
    static constexpr int kMaxDataCodewords = 2956;              // version 40-L
    static constexpr int kMaxDataBits = kMaxDataCodewords * 8;  // 23648
    static constexpr int kMaxTotalCodewords = 3706;             // version 40
    static constexpr int kMaxBlockCodewords = 153;

    // Mode indicator values of the segment modes.
    static constexpr int kModeNumeric = 1;
    static constexpr int kModeAlphanumeric = 2;
    static constexpr int kModeByte = 4;

    struct Segment {
        int mode = kModeByte; // kModeNumeric, kModeAlphanumeric or kModeByte
        int length = 0;       // characters (bytes) in the segment
    };

    int level = 0;       // error correction level: 0 L, 1 M, 2 Q, 3 H
    int version = 0;     // version used, 1..40
    int maskPattern = 0; // mask used, 0..7
    int symbolSize = 0;  // modules per side: 4 * version + 17
    // The symbol after a successful EncodeData: modules[x][y], x the column from the left, y the
    // row from the top; 1 dark, 0 light. symbolSize columns of symbolSize entries.
    std::vector<std::vector<unsigned char>> modules;

    // level 0..3; version 0 (smallest that fits) or 1..40 (at least this one); autoExtent: a
    // requested version too small for the data is replaced by the smallest that fits instead of
    // failing; maskPattern -1 (lowest penalty) or 0..7; text NUL-terminated, length by strlen.
    // `reserved` is not used. Returns 1 on success, 0 on failure.
    int EncodeData(int level, int version, bool autoExtent, int maskPattern, const char* text,
                   int reserved);

    // The version EncodeData would choose for these arguments (its data bits are left in the
    // encoder), without building the symbol; 0 when the text does not fit.
    int ChooseVersion(int level, int version, bool autoExtent, const char* text);

    // Penalty score of the current `modules` as used for the automatic mask choice.
    int MaskPenalty() const;

    // The mode segments built by the last EncodeData, in order.
    const std::vector<Segment>& Segments() const { return segments_; }

private:
    bool BuildSegments(const unsigned char* text, int length, int group);
    bool BuildBitStream(const unsigned char* text, int group);
    void AddErrorCorrection(int version, int level);
    void BuildMatrix(int version, int level, int mask);

    std::vector<Segment> segments_;
    std::vector<unsigned char> dataCodewords_; // data codewords (at most kMaxDataCodewords)
    int bitCount_ = 0;
    std::vector<unsigned char> codewords_; // interleaved data and EC codewords
    std::vector<unsigned char> rsWork_;    // EC codewords of every block
    std::vector<unsigned char> grid_;      // working matrix, row-major, flag bits per module
};

} // namespace vantrix
