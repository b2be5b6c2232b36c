#include "print/ZLFRecord.h"

#include <algorithm>
#include <cstring>

namespace vantrix {

bool RecordReader::SeekTo(uint64_t offset, uint64_t length) {
    if (!reader_.ok())
        return false;
    // base_ and offset are below 2^33 in every caller; the sum cannot wrap.
    uint64_t at = base_ + offset;
    if (at < base_ || !reader_.HasRange(at, length)) {
        Fail();
        return false;
    }
    extent_ = std::max(extent_, offset + length);
    return reader_.Seek(at);
}

uint8_t RecordReader::U8(uint64_t offset) {
    return SeekTo(offset, 1) ? reader_.ReadU8() : 0;
}

int16_t RecordReader::I16(uint64_t offset) {
    return SeekTo(offset, 2) ? reader_.ReadI16() : 0;
}

int32_t RecordReader::I32(uint64_t offset) {
    return SeekTo(offset, 4) ? reader_.ReadI32() : 0;
}

float RecordReader::F32(uint64_t offset) {
    return SeekTo(offset, 4) ? reader_.ReadF32() : 0.0f;
}

LogFontW RecordReader::Font(uint64_t offset) {
    uint8_t bytes[92] = {};
    if (SeekTo(offset, sizeof bytes))
        reader_.ReadBytes(bytes, sizeof bytes);
    return LogFontW::fromBytes(bytes);
}

QString RecordReader::FixedText(uint64_t offset, uint64_t width) {
    if (!SeekTo(offset, width))
        return {};
    const char* start = reinterpret_cast<const char*>(reader_.data() + reader_.position());
    const void* nul = std::memchr(start, 0, width);
    size_t length = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : width;
    return QString::fromUtf8(start, static_cast<qsizetype>(length));
}

QByteArray RecordReader::Bytes(uint64_t offset, int64_t count) {
    if (count < 0) {
        Fail();
        return {};
    }
    if (count == 0 || !SeekTo(offset, static_cast<uint64_t>(count)))
        return {};
    return reader_.ReadByteArray(static_cast<size_t>(count));
}

QString RecordReader::Text(uint64_t offset, int64_t count) {
    if (count < 0) {
        Fail();
        return {};
    }
    if (count == 0 || !SeekTo(offset, static_cast<uint64_t>(count)))
        return {};
    return FixedText(offset, static_cast<uint64_t>(count));
}

} // namespace vantrix
