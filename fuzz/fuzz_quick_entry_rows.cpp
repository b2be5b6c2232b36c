// The quick-entry field list and cell texts through every print command, never a crash.

#include "fuzz/QuickEntryRowsHarness.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (!fuzzharness::BuildQuickEntryRows(bytes))
        std::abort();
    return 0;
}
