// The enabling, checking and radio rules of the toolbar commands on counter fixtures.
#include "shell/UpdateRules.h"

#include <gtest/gtest.h>

using namespace vantrix;
using D = CQVRStandardDoc;

namespace {

// A selection described by counters: (counter, value) pairs.
UpdateInput Counters(std::initializer_list<std::pair<int, int>> values, int elements = 10) {
    UpdateInput in;
    for (const auto& [counter, value] : values)
        in.counters[static_cast<size_t>(counter)] = value;
    in.counters[D::kElements] = elements;
    return in;
}

// Uses at(), which throws std::out_of_range for a command with no rule, so every id named in a
// case must have an entry in the table. The result is the optional enabled value, so an unset
// value fails both the true and the false expectation.
std::optional<bool> Enabled(const UpdateInput& in, int id) {
    return ComputeCommandStates(in).at(id).enabled;
}

} // namespace

TEST(UpdateRules, SelectionTable) {
    struct Case {
        const char* name;
        UpdateInput in;
        std::vector<int> on, off;
    };
    // Each case names the ids expected enabled and the ids expected disabled; an id in neither
    // list is not checked for that case. With the default of 10 elements, "nothing selected" means
    // none of 10 are selected, while "all selected" passes 4 so that kSelected equals kElements.
    const Case cases[] = {
        {"nothing selected",
         Counters({}),
         {32850, 32851, 32852, 32856, 32857, 32859, 32862, 32867, 32868, 32869, 32870},
         {32814, 32815, 32816, 32880, 32891, 32894, 32906, 32907, 32820, 32827, 32828}},
        {"only word art",
         Counters({{D::kWordArts, 1}, {D::kSelected, 1}}),
         {32814, 32880, 32906},
         {32852, 32853, 32854, 32855, 32850, 32851, 32856, 32857, 32859, 32862, 32867, 32868}},
        {"two selected",
         Counters({{D::kBoxes, 2}, {D::kLineStyled, 2}, {D::kSelected, 2}}),
         {32820, 32821, 32822, 32823, 32824, 32825, 32826, 32827, 32867, 32868},
         {32828, 32829, 32850}},
        {"three selected",
         Counters({{D::kBoxes, 1}, {D::kTexts, 2}, {D::kLineStyled, 1}, {D::kSelected, 3}}),
         {32828, 32829, 32820, 32850, 32852},
         {32862, 32863}},
        {"all selected",
         Counters({{D::kBoxes, 4}, {D::kLineStyled, 4}, {D::kSelected, 4}}, 4),
         {32814, 32891},
         {32906, 32907}},
        {"lines only",
         Counters({{D::kLines, 2}, {D::kLineStyled, 2}, {D::kSelected, 2}}),
         {32867, 32869, 32870},
         {32868}},
        {"a line and a box",
         Counters({{D::kLines, 1}, {D::kBoxes, 1}, {D::kLineStyled, 2}, {D::kSelected, 2}}),
         {32867, 32868},
         {}},
        {"an image",
         Counters({{D::kImages, 1}, {D::kSelected, 1}}),
         {32814},
         {32867, 32868, 32869, 32870}},
        {"a multi-line text",
         Counters({{D::kTexts, 1}, {D::kMultilineTexts, 1}, {D::kSelected, 1}}),
         {32862, 32863, 32864, 32859},
         {}},
    };
    // The case name and the id are streamed into each failure so that one table row can be told
    // from another.
    for (const Case& c : cases) {
        for (int id : c.on)
            EXPECT_EQ(Enabled(c.in, id), true) << c.name << " " << id;
        for (int id : c.off)
            EXPECT_EQ(Enabled(c.in, id), false) << c.name << " " << id;
    }
}

TEST(UpdateRules, PasteFlagsAndChecks) {
    UpdateInput in = Counters({});
    // Before any flag is set, 33817 is disabled. The three flags are then set together, so this
    // test does not tell which flag drives which state.
    EXPECT_EQ(ComputeCommandStates(in).at(33817).enabled, false);
    in.canPaste = true;
    in.rulersShown = true;
    in.formatPainterOn = true;
    const auto states = ComputeCommandStates(in);
    EXPECT_EQ(states.at(33817).enabled, true);
    EXPECT_EQ(states.at(32805).checked, true);
    EXPECT_EQ(states.at(32806).checked, false);
    EXPECT_EQ(states.at(32812).checked, true);
    EXPECT_EQ(states.at(32952).enabled, true);
    EXPECT_EQ(states.at(32817).enabled, true);
    // The commands without a rule are not in the table: they stay as they are.
    EXPECT_EQ(states.count(32807), 0u);
    EXPECT_EQ(states.count(32800), 0u);
}

TEST(UpdateRules, ToolRadio) {
    // Tools 3 and 4 both map to 32837, and tool 11 has no pair; it is tested after the loop. For
    // each tool, every one of the 11 buttons must be checked exactly when it is that tool's
    // button.
    const std::pair<int, int> tools[] = {{0, 32830}, {1, 32831}, {2, 32838},  {3, 32837},
                                         {4, 32837}, {5, 32833}, {6, 32832},  {7, 32835},
                                         {8, 32840}, {9, 32839}, {10, 32834}, {12, 32841}};
    const int buttons[] = {32830, 32831, 32832, 32833, 32834, 32835,
                           32837, 32838, 32839, 32840, 32841};
    for (const auto& [tool, button] : tools) {
        UpdateInput in = Counters({});
        in.tool = tool;
        const auto states = ComputeCommandStates(in);
        for (int id : buttons)
            EXPECT_EQ(states.at(id).checked, id == button) << "tool " << tool << " id " << id;
    }
    UpdateInput in = Counters({});
    // For a tool with no button, each button may either be missing from the table or be present
    // with no checked value; both count as unchecked.
    in.tool = 11;
    const auto states = ComputeCommandStates(in);
    for (int id : buttons)
        EXPECT_FALSE(states.count(id) && states.at(id).checked.has_value()) << id;
}

TEST(UpdateRules, FontAndAlignmentFromTheSingleTextOrDefaults) {
    UpdateInput in = Counters({{D::kTexts, 1}, {D::kSelected, 1}});
    // The defaults and the single-text flags differ in every field, so the expectations below show
    // that one selected text takes precedence over the defaults.
    in.defaultFont = {700, true, true};
    in.defaultText = {true, 2, 2};
    // A weight of 699 sits just below the 700 of the default, which tests the exact threshold.
    in.singleFont = FontFlags{699, false, true};
    in.singleText = TextFlags{false, 7, 1};
    auto states = ComputeCommandStates(in);
    EXPECT_EQ(states.at(32852).checked, false); // 699 is not bold
    EXPECT_EQ(states.at(32853).checked, false);
    EXPECT_EQ(states.at(32854).checked, true);
    EXPECT_EQ(states.at(32855).checked, false);
    EXPECT_EQ(states.at(32859).checked, true); // any other value: left
    EXPECT_EQ(states.at(32861).checked, false);
    EXPECT_EQ(states.at(32863).checked, true);

    // Nothing selected: the defaults for new texts.
    in = Counters({});
    // The third font flag is now false, where it was true above, so 32854 flips to unchecked.
    in.defaultFont = {700, true, false};
    in.defaultText = {true, 2, 2};
    states = ComputeCommandStates(in);
    EXPECT_EQ(states.at(32852).checked, true);
    EXPECT_EQ(states.at(32853).checked, true);
    EXPECT_EQ(states.at(32854).checked, false);
    EXPECT_EQ(states.at(32855).checked, true);
    EXPECT_EQ(states.at(32861).checked, true);
    EXPECT_EQ(states.at(32864).checked, true);
    EXPECT_EQ(states.at(32862).checked, false);
}
