#pragma once

#include <json/value.h>
#include <string>

namespace vantrix {

// Same layout as Json::StyledWriter (three-space indent, " : ", short arrays on one line,
// trailing newline) but strings stay plain UTF-8; only quotes, backslashes and control
// characters are escaped.
std::string WriteStyledJson(const Json::Value& root);

// The same document on one line without any white space between tokens and without a trailing
// newline; strings are written as WriteStyledJson writes them.
std::string WriteCompactJson(const Json::Value& root);

} // namespace vantrix
