// Settings and solution file bytes through the ini reader, compared with a plain scan.

#include "fuzz/IniReadHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::ReadIniBytes(bytes))
        std::abort();
    return 0;
}
