#pragma once

// One run of the label parser over untrusted bytes, shared by the fuzz target and the corpus
// regression test.

#include "print/Placeholders.h"
#include "print/ZLFParser.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace fuzzharness {

inline void ParseZlfOnce(const uint8_t* data, size_t size) {
    if (size > static_cast<size_t>(INT_MAX))
        return;
    vantrix::ZLFParser parser;
    if (parser.Parse(reinterpret_cast<const char*>(data), static_cast<int>(size)) != 0)
        return;
    const Json::Value record;
    for (auto& element : parser.elements) {
        vantrix::Rect r;
        element->GetBounds(r);
        element->GetOriginalBounds(r);
        element->Offset(INT_MAX, INT_MIN);
        element->Offset(-INT_MAX, INT_MIN);
        if (element->GetType() == vantrix::kTypeLabel) {
            auto& text = static_cast<vantrix::KLabel&>(*element);
            if (vantrix::HasPlaceholders(text.designedText))
                vantrix::ReplacePlaceholders(text.designedText, text.dataKey, record, text.text);
        }
    }
    QString key;
    parser.GetKeyField(key);
}

} // namespace fuzzharness
