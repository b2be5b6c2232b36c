#pragma once

#include "model/DElement.h"
#include "model/DPaper.h"

#include <memory>
#include <vector>

namespace vantrix {

// One undo snapshot: the paper's settings and copies of every element (same ids). Copies
// share pictures and paths with the originals, never duplicate them.
class DAction {
public:
    DAction() = default;
    DAction(int32_t position, int32_t actionCode) : position(position), actionCode(actionCode) {}
    virtual ~DAction() = default;
    DAction(const DAction&) = delete;
    DAction& operator=(const DAction&) = delete;

    // Fills an empty snapshot from the paper's settings and copies of the elements.
    void TakeSnapshot(const DPaper& paper, const ElementMap& elements);
    // Replaces the elements and the paper's settings by fresh copies of the snapshot's; the
    // paper's element id counter is kept, and the snapshot can be restored again.
    void Restore(DPaper& paper, ElementMap& elements) const;

    int32_t position = 0;
    int32_t actionCode = 0; // 0 new, 1 opened, 2 add, 3 property, 4 move, 5 resize, 6 delete
    DPaper paper;
    std::vector<std::unique_ptr<DElement>> elements;
};

} // namespace vantrix
