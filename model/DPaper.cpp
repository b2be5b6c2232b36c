#include "model/DPaper.h"

namespace vantrix {

void DPaper::CopyFrom(const DPaper& other) {
    if (&other == this)
        return;
    const int32_t counter = nextElementId;
    *this = other;
    nextElementId = counter;
}

} // namespace vantrix
