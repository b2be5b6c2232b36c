// Data set file bytes through the parser and back, never a crash.

#include "fuzz/DataSetHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::ReadDataSetBytes(bytes))
        std::abort();
    return 0;
}
