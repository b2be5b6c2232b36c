#pragma once

// Test-only wrapper around zint, used as an independent encoder.
#include <string>
#include <vector>
#include <zint.h>

namespace testsupport {

// The rows of dark ('1') and light ('0') modules zint encodes for `data` (option_2 as zint
// takes it); empty when zint refuses.
inline std::vector<std::string> ZintRows(int symbology, const std::string& data, int option2 = 0) {
    zint_symbol* s = ZBarcode_Create();
    s->symbology = symbology;
    s->option_2 = option2;
    std::vector<std::string> rows;
    if (ZBarcode_Encode(s, reinterpret_cast<const unsigned char*>(data.data()),
                        static_cast<int>(data.size())) < ZINT_ERROR) {
        for (int r = 0; r < s->rows; ++r) {
            std::string row;
            for (int c = 0; c < s->width; ++c)
                row += ((s->encoded_data[r][c / 8] >> (c % 8)) & 1) ? '1' : '0';
            rows.push_back(row);
        }
    }
    ZBarcode_Delete(s);
    return rows;
}

} // namespace testsupport
