#include "fuzz/ZlfParseHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::ParseZlfOnce(data, size);
    return 0;
}
