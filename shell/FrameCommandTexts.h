#pragma once

#include <QString>

namespace vantrix {

// The string of a command: the status-bar prompt, a line break and the tooltip. Empty for a
// command without one.
QString CommandString(int id);
// The tooltip part (after the line break), or the whole string when it has none.
QString CommandTooltip(int id);
QString CommandPrompt(int id);

} // namespace vantrix
