// The .xls reader on arbitrary bytes: refused with a message or read within the bounds.

#include "fuzz/XlsReadHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::ReadXlsBytes(bytes))
        std::abort();
    return 0;
}
