#include "model/DAction.h"

#include "model/DBarcode.h"

namespace vantrix {

void DAction::TakeSnapshot(const DPaper& source, const ElementMap& map) {
    paper.CopyFrom(source);
    elements.clear();
    elements.reserve(map.size());
    for (const auto& [id, element] : map) {
        if (!element || element->GetKind() == ElementKind::Select)
            continue;
        if (auto copy = element->Clone())
            elements.push_back(std::move(copy));
    }
}

void DAction::Restore(DPaper& target, ElementMap& map) const {
    map.clear();
    target.CopyFrom(paper);
    for (const auto& element : elements) {
        std::unique_ptr<DElement> copy = element->Clone();
        if (!copy)
            continue;
        if (auto* barcode = dynamic_cast<DBarcode*>(copy.get()))
            barcode->RebuildPath();
        const int32_t id = copy->GetId();
        map[id] = std::move(copy);
    }
}

} // namespace vantrix
