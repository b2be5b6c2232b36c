#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace vantrix {

// Binding kinds of a data-bound element; a numbering of its own, not a design kind.
enum DataBindingKind : int32_t {
    kBindText = 1,
    kBindImage = 2,
    kBindBarcode1D = 3,
    kBindCode2D = 4,
};

// One data-bound element of the open label, rebuilt on every data-source change.
struct DataBindingItem {
    int32_t elementId = 0;
    int32_t kind = 0;     // DataBindingKind
    bool keyword = false; // the element is the label's key field; never set for a picture
    QString fieldName;    // never empty
};

// The bound elements of the active label, in element-id order.
using DataBindingList = std::vector<DataBindingItem>;

} // namespace vantrix
