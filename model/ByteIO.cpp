#include "model/ByteIO.h"

#include <cstring>

namespace vantrix {

bool ByteReader::take(size_t count) {
    if (!ok_ || count > size_ - pos_) {
        ok_ = false;
        return false;
    }
    return true;
}

bool ByteReader::Seek(uint64_t offset) {
    if (!ok_ || offset > size_) {
        ok_ = false;
        return false;
    }
    pos_ = static_cast<size_t>(offset);
    return true;
}

bool ByteReader::Skip(uint64_t count) {
    if (!ok_ || count > size_ - pos_) {
        ok_ = false;
        return false;
    }
    pos_ += static_cast<size_t>(count);
    return true;
}

uint8_t ByteReader::ReadU8() {
    if (!take(1))
        return 0;
    return data_[pos_++];
}

uint16_t ByteReader::ReadU16() {
    if (!take(2))
        return 0;
    uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
}

uint32_t ByteReader::ReadU32() {
    if (!take(4))
        return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 4;
    return v;
}

uint64_t ByteReader::ReadU64() {
    if (!take(8))
        return 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += 8;
    return v;
}

double ByteReader::ReadF64() {
    uint64_t bits = ReadU64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

float ByteReader::ReadF32() {
    uint32_t bits = ReadU32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

bool ByteReader::ReadBytes(void* out, size_t count) {
    if (!take(count))
        return false;
    if (count)
        std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
}

QByteArray ByteReader::ReadByteArray(size_t count) {
    if (!take(count))
        return {};
    QByteArray out(reinterpret_cast<const char*>(data_ + pos_), static_cast<qsizetype>(count));
    pos_ += count;
    return out;
}

void ByteWriter::WriteU16(uint16_t v) {
    WriteU8(static_cast<uint8_t>(v));
    WriteU8(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::WriteU32(uint32_t v) {
    for (int i = 0; i < 4; ++i)
        WriteU8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteU64(uint64_t v) {
    for (int i = 0; i < 8; ++i)
        WriteU8(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteF64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU64(bits);
}

void ByteWriter::WriteF32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    WriteU32(bits);
}

void ByteWriter::WriteBytes(const void* data, size_t count) {
    bytes_.append(static_cast<const char*>(data), static_cast<qsizetype>(count));
}

void ByteWriter::PatchU32(size_t offset, uint32_t v) {
    if (offset + 4 > size())
        return;
    for (int i = 0; i < 4; ++i)
        bytes_[static_cast<qsizetype>(offset + i)] = static_cast<char>(v >> (8 * i));
}

} // namespace vantrix
