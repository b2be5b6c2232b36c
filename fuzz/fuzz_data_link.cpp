// Data-link file bytes through the line rules and the masking, never a crash.

#include "fuzz/DataLinkHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::ReadDataLinkBytes(bytes))
        std::abort();
    return 0;
}
