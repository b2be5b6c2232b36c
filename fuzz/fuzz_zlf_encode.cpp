// A label file of untrusted bytes printed in every printer language and drawn as a page.

#include "fuzz/EncoderHarness.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down from an exit handler crashes after its own globals.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzharness::EncodeZlfOnce(data, size);
    return 0;
}
