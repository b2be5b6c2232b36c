#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrix {

// Bounded little-endian reader over a byte buffer it does not own. Every read checks the
// remaining length; a failed read sets a sticky error flag, returns zero and moves nothing.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const QByteArray& bytes)
        : data_(reinterpret_cast<const uint8_t*>(bytes.constData())),
          size_(static_cast<size_t>(bytes.size())) {}

    bool ok() const { return ok_; }
    size_t position() const { return pos_; }
    size_t size() const { return size_; }
    size_t remaining() const { return size_ - pos_; }
    const uint8_t* data() const { return data_; }

    // True when [offset, offset + length) lies inside the buffer (64-bit arithmetic).
    bool HasRange(uint64_t offset, uint64_t length) const {
        return offset <= size_ && length <= size_ - offset;
    }
    bool Seek(uint64_t offset);
    bool Skip(uint64_t count);

    uint8_t ReadU8();
    uint16_t ReadU16();
    uint32_t ReadU32();
    uint64_t ReadU64();
    int8_t ReadI8() { return static_cast<int8_t>(ReadU8()); }
    int16_t ReadI16() { return static_cast<int16_t>(ReadU16()); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadU32()); }
    int64_t ReadI64() { return static_cast<int64_t>(ReadU64()); }
    double ReadF64();
    float ReadF32();
    // Copies `count` bytes into out; on failure out is left untouched.
    bool ReadBytes(void* out, size_t count);
    QByteArray ReadByteArray(size_t count);

private:
    bool take(size_t count);

    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Little-endian writer appending to a growing QByteArray.
class ByteWriter {
public:
    const QByteArray& bytes() const { return bytes_; }
    QByteArray take() { return std::move(bytes_); }
    size_t size() const { return static_cast<size_t>(bytes_.size()); }

    void WriteU8(uint8_t v) { bytes_.append(static_cast<char>(v)); }
    void WriteU16(uint16_t v);
    void WriteU32(uint32_t v);
    void WriteU64(uint64_t v);
    void WriteI8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
    void WriteI16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteI32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteI64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
    void WriteF64(double v);
    void WriteF32(float v);
    void WriteBytes(const void* data, size_t count);
    void WriteBytes(const QByteArray& data) { bytes_.append(data); }
    void WriteZeros(size_t count) { bytes_.append(static_cast<qsizetype>(count), '\0'); }
    // Overwrites 4 bytes at `offset` (already written), for sizes known only at the end.
    void PatchU32(size_t offset, uint32_t v);

private:
    QByteArray bytes_;
};

} // namespace vantrix
