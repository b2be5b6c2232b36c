#pragma once

// A font record for the barcode text tests.
#include "barcode/LogFont.h"

namespace fonttest {

inline vantrix::LogFontW Font(const char16_t* face, int step = 9, int weight = vantrix::FW_NORMAL,
                              bool italic = false, bool underline = false, bool strikeOut = false) {
    vantrix::LogFontW f;
    f.lfHeight = step;
    f.lfWeight = weight;
    f.lfItalic = italic;
    f.lfUnderline = underline;
    f.lfStrikeOut = strikeOut;
    f.setFaceName(face);
    return f;
}

} // namespace fonttest
