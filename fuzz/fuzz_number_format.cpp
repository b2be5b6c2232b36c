// The number formatter on arbitrary codes and values: a bounded text, never a crash or a hang.

#include "fuzz/NumberFormatHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::FormatNumberBytes(bytes))
        std::abort();
    return 0;
}
