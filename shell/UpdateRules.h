#pragma once

#include "shell/LabelDocument.h"

#include <array>
#include <map>
#include <optional>

namespace vantrix {

class UIBaseCanvas;

// Font flags of the one selected text or word art, or the canvas's defaults for new texts.
struct FontFlags {
    int weight = 400;
    bool italic = false;
    bool underline = false;
};

// Text flags of the one selected text, or the canvas's defaults.
struct TextFlags {
    bool inverse = false;
    int alignH = 0;
    int alignV = 0;
};

// Everything the update rules look at.
struct UpdateInput {
    std::array<int, CQVRStandardDoc::kCounterCount> counters{};
    bool rulersShown = false;
    bool gridShown = false;
    bool formatPainterOn = false;
    int tool = 0;
    bool canPaste = false;
    std::optional<FontFlags> singleFont; // exactly one text or word art selected
    std::optional<TextFlags> singleText; // exactly one text selected
    FontFlags defaultFont;
    TextFlags defaultText;
};

// The state a rule gives a button; an empty field leaves that part as it is.
struct CommandState {
    std::optional<bool> enabled;
    std::optional<bool> checked;
    friend bool operator==(const CommandState&, const CommandState&) = default;
};

// The enabling, checking and radio rules of the document's toolbar commands, by command id.
std::map<int, CommandState> ComputeCommandStates(const UpdateInput& in);

// The input read from a document: its counters and its canvas's flags, defaults and the one
// selected element.
UpdateInput ReadUpdateInput(CQVRStandardDoc& doc);

} // namespace vantrix
