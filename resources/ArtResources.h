#pragma once

#include <QString>

namespace vantrix {

// Resource paths of the program's art: bitmaps by id and PNG images by id.
QString BitmapResourcePath(unsigned id);
QString PngResourcePath(unsigned id);

} // namespace vantrix
