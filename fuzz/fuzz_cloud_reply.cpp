// A cloud storage reply judged for every request, never a crash.

#include "fuzz/CloudReplyHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::JudgeReplyBytes(bytes))
        std::abort();
    return 0;
}
