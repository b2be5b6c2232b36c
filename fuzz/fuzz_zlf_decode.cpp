// DecodeZLFLabel on arbitrary bytes; what it reads must save and read back (a barcode
// whose text starts with a NUL reads as empty and is dropped the next time).

#include "model/LabelFile.h"

#include <QGuiApplication>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: tearing Qt down from an exit handler crashes after its own globals.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vantrix;
    DPaper paper;
    ElementMap elements;
    std::vector<std::shared_ptr<const QImage>> images;
    std::vector<std::shared_ptr<const PathPointList>> paths;
    const ZLFStatus status = DecodeZLFLabel(reinterpret_cast<const char*>(data), size, &paper,
                                            elements, images, paths, true);
    if (status != ZLFStatus::Ok) {
        if (!elements.empty() || paper.nextElementId != 0)
            std::abort();
        return 0;
    }
    std::vector<char> out;
    EncodeZLFLabel(&paper, elements, out);
    DPaper again;
    ElementMap back;
    if (DecodeZLFLabel(out.data(), out.size(), &again, back, images, paths, true) !=
            ZLFStatus::Ok ||
        back.size() > elements.size())
        std::abort();
    return 0;
}
