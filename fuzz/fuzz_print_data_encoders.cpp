// Untrusted print data bound into a label and printed by the real printer-language encoders.

#include "fuzz/EncoderHarness.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv); // never destroyed, as in the other targets
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::EncodeHostileDataOnce(data, size);
    return 0;
}
