#pragma once

#include <QString>

#include <memory>

class QImage;

namespace vantrix {

class UserPrompt;

// Reads a picture file (PictureFromBytes: a picture too large to decode whole comes reduced
// and keeps the file's bytes); null when it does not load.
std::shared_ptr<const QImage> ReadPictureFile(const QString& path, bool autoTransform);

// Reads a picture file for an image element; null (after telling `prompt`) when it does not load.
std::shared_ptr<const QImage> LoadPicture(const QString& path, UserPrompt& prompt);

} // namespace vantrix
