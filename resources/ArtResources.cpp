/*
 * Maps a numeric art id to its Qt resource path under :/bmp or :/png.
 */
#include "resources/ArtResources.h"

namespace vantrix {

QString BitmapResourcePath(unsigned id) {
    return QStringLiteral(":/bmp/%1").arg(id);
}

QString PngResourcePath(unsigned id) {
    return QStringLiteral(":/png/%1").arg(id);
}

} // namespace vantrix
