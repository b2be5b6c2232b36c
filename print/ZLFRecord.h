#pragma once

#include "barcode/LogFont.h"
#include "model/ByteIO.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace vantrix {

// Reads one element record of a ZLF label: fields at offsets from the record start, and the
// bytes that follow the fixed part. Every read is checked against the whole label buffer; a read
// outside it clears ok() for good and yields zero or empty values.
class RecordReader {
public:
    RecordReader(const uint8_t* data, size_t size, uint64_t recordOffset)
        : reader_(data, size), base_(recordOffset) {}

    bool ok() const { return reader_.ok(); }
    // Bytes from the record start to the end of the furthest field read.
    uint64_t extent() const { return extent_; }
    // True when the record's fixed part of `size` bytes lies inside the buffer.
    bool HasFixedPart(uint64_t size) const { return reader_.HasRange(base_, size); }
    // Marks the record as unreadable (a count that is out of range).
    void Fail() { reader_.Seek(UINT64_MAX); }

    uint8_t U8(uint64_t offset);
    int16_t I16(uint64_t offset);
    int32_t I32(uint64_t offset);
    float F32(uint64_t offset);
    bool Flag(uint64_t offset) { return U8(offset) != 0; }
    LogFontW Font(uint64_t offset);
    // A fixed-width UTF-8 field, up to its first NUL.
    QString FixedText(uint64_t offset, uint64_t width);
    // `count` bytes starting at `offset` from the record start.
    QByteArray Bytes(uint64_t offset, int64_t count);
    // A trailing text of `count` bytes (its NUL included), UTF-8 to its first NUL.
    QString Text(uint64_t offset, int64_t count);

private:
    bool SeekTo(uint64_t offset, uint64_t length);

    ByteReader reader_;
    uint64_t base_;
    uint64_t extent_ = 0;
};

} // namespace vantrix
