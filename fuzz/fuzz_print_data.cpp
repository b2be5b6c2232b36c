#include "fuzz/PrintDataHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::EncodePrintDataOnce(data, size);
    return 0;
}
