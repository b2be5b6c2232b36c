#pragma once

#include <QIcon>

namespace vantrix {

// The picture of a data set or query scheme in the data lists: a small grid sheet, 32 and 16
// pixels.
QIcon DataListIcon();

} // namespace vantrix
