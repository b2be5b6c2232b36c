/*
 * Turns a document's state into per-command enable and check states for the toolbar.
 * ReadUpdateInput takes a snapshot of the document's counters, its canvas's flags and defaults,
 * and its sole selected element, and puts it into an UpdateInput. ComputeCommandStates reads only
 * that snapshot and maps it to a CommandState for each command id it rules on. Callers read first,
 * then compute. Ids missing from the result, and fields left empty, keep their current state.
 */
#include "shell/UpdateRules.h"

#include "canvas/UIBaseCanvas.h"
#include "model/DLabel.h"
#include "model/DWordArt.h"

namespace vantrix {

namespace {

using D = CQVRStandardDoc;

// Gives every id in the group the same enabled value and checks only the one equal to `chosen`, so
// one call sets a whole radio group; a `chosen` outside `ids` leaves all of them unchecked.
void Radio(std::map<int, CommandState>& out, std::initializer_list<int> ids, int chosen,
           std::optional<bool> enabled) {
    for (int id : ids)
        out[id] = CommandState{enabled, id == chosen};
}

} // namespace

std::map<int, CommandState> ComputeCommandStates(const UpdateInput& in) {
    const auto& c = in.counters;
    // With nothing selected, each `!(any && ...)` rule below yields true, so those buttons stay
    // on; they turn off only for a selection that lacks the counted kind.
    const int selected = c[D::kSelected];
    const bool any = selected > 0;
    std::map<int, CommandState> out;

    for (int id : {32814, 32815, 32816})
        out[id].enabled = any;
    out[33817].enabled = in.canPaste;
    out[32805].checked = in.rulersShown;
    out[32806].checked = in.gridShown;
    out[32812].checked = in.formatPainterOn;

    // The text buttons are off while the selection holds no single- or multi-line text.
    const bool textOn = !(any && c[D::kTexts] == 0);
    for (int id : {32850, 32851, 32856, 32857})
        out[id].enabled = textOn;
    // Bold, italic and underline follow the one selected text or word art when there is one, else
    // the canvas defaults; a weight above 699 counts as bold, so 700 checks it and 600 does not.
    const FontFlags font = in.singleFont.value_or(in.defaultFont);
    out[32852] = {textOn, font.weight > 699};
    out[32853] = {textOn, font.italic};
    out[32854] = {textOn, font.underline};
    const TextFlags text = in.singleText.value_or(in.defaultText);
    out[32855] = {textOn, text.inverse};
    // alignH 1 and 2 pick the second and third button and any other value, 0 included, picks the
    // first; e.g. alignH 2 checks 32861 and unchecks 32859 and 32860.
    const int alignH = text.alignH == 1 ? 32860 : text.alignH == 2 ? 32861 : 32859;
    Radio(out, {32859, 32860, 32861}, alignH, textOn);
    // A selection with only single-line texts disables the vertical group, yet the radio still
    // checks the button matching alignV.
    const bool multilineOn = !(any && c[D::kMultilineTexts] == 0);
    const int alignV = text.alignV == 1 ? 32863 : text.alignV == 2 ? 32864 : 32862;
    Radio(out, {32862, 32863, 32864}, alignV, multilineOn);

    const bool lineOn = !(any && c[D::kLineStyled] == 0);
    for (int id : {32867, 32869, 32870})
        out[id].enabled = lineOn;
    // Off when the selection has no line-styled element or when the two counters are equal; e.g. 3
    // and 3 disables it, 2 styled of 3 lines enables it.
    out[32868].enabled = !(any && (c[D::kLineStyled] == 0 || c[D::kLineStyled] == c[D::kLines]));

    for (int id : {32880, 32881, 32891, 32892, 32893, 32894})
        out[id].enabled = any;
    for (int id : {32828, 32829})
        out[id].enabled = selected >= 3;
    // Needs a partial selection: 2 of 5 elements enables these, 5 of 5 does not.
    for (int id : {32906, 32907})
        out[id].enabled = any && selected != c[D::kElements];
    for (int id = 32820; id <= 32827; ++id)
        out[id].enabled = selected >= 2;

    // Tools 3 and 4 share one button; tool 11, like any unlisted tool, finds no entry, so no tool
    // button's checked state is touched then.
    static const std::map<int, int> kToolButtons = {
        {0, 32830}, {1, 32831}, {2, 32838}, {3, 32837}, {4, 32837},  {5, 32833},
        {6, 32832}, {7, 32835}, {8, 32840}, {9, 32839}, {10, 32834}, {12, 32841}};
    if (const auto it = kToolButtons.find(in.tool); it != kToolButtons.end()) {
        for (int id : {32830, 32831, 32832, 32833, 32834, 32835, 32837, 32838, 32839, 32840, 32841})
            out[id].checked = id == it->second;
    }
    out[32952].enabled = true;
    out[32817].enabled = true;
    return out;
}

// The counters are copied into the input's array, so later changes to the document do not reach a
// computed input.
UpdateInput ReadUpdateInput(CQVRStandardDoc& doc) {
    UIBaseCanvas& canvas = doc.Canvas();
    UpdateInput in;
    in.counters = doc.Counters();
    in.rulersShown = canvas.rulersShown;
    in.gridShown = canvas.gridShown;
    in.formatPainterOn = canvas.formatPainterOn;
    in.tool = canvas.tool;
    in.canPaste = canvas.CanPaste();
    in.defaultFont = {canvas.currentFont.lfWeight, canvas.currentFont.lfItalic != 0,
                      canvas.currentFont.lfUnderline != 0};
    in.defaultText = {canvas.currentInverse, canvas.currentHorizontalAlignment,
                      canvas.currentVerticalAlignment};
    // Only a selection of exactly one element fills the optional fields; otherwise
    // ComputeCommandStates falls back to the canvas defaults.
    if (canvas.selectionMap.size() == 1) {
        const DElement* e = canvas.selectionMap.begin()->second;
        const ElementKind kind = e->GetKind();
        if (kind == ElementKind::SingleLineText || kind == ElementKind::MultiLineText) {
            const auto& t = static_cast<const DLabel&>(*e);
            in.singleFont =
                FontFlags{t.font.lfWeight, t.font.lfItalic != 0, t.font.lfUnderline != 0};
            in.singleText = TextFlags{t.inverse, t.horizontalAlignment, t.verticalAlignment};
        } else if (kind == ElementKind::WordArt) {
            const auto& w = static_cast<const DWordArt&>(*e);
            in.singleFont =
                FontFlags{w.font.lfWeight, w.font.lfItalic != 0, w.font.lfUnderline != 0};
        }
    }
    return in;
}

} // namespace vantrix
