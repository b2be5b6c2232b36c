#pragma once

#include "model/DElement.h"
#include "model/DPath.h"
#include "model/ZLFFormat.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace vantrix {

// Replaces `out` with the complete ZLF label of `paper` and `elements` (ascending id order;
// the selection rectangle is not stored). Returns 1; it cannot fail.
int EncodeZLFLabel(const DPaper* paper, const ElementMap& elements, std::vector<char>& out);

// Reads a ZLF label. On Ok the file's elements are appended to `elements` under new ids
// taken from `paper`, and with `loadPaper` the paper takes the file's settings (not its
// element id counter). Pictures and icon paths created for the elements are appended to
// `images` and `paths`. A refused buffer returns its status (show ZLFStatusText) and leaves
// paper, elements, images and paths exactly as they were; a record or array that does not
// fit inside the buffer refuses the whole file.
ZLFStatus DecodeZLFLabel(const char* data, size_t size, DPaper* paper, ElementMap& elements,
                         std::vector<std::shared_ptr<const QImage>>& images,
                         std::vector<std::shared_ptr<const PathPointList>>& paths, bool loadPaper);

// Far above any label with its pictures (kept as PNG): a larger file is not read.
inline constexpr qint64 kMaxLabelFileBytes = qint64(256) << 20;

// The bytes of the label file at `path`: a regular file of at most kMaxLabelFileBytes. A
// device, a FIFO or a folder is refused without being read or waited on.
bool ReadLabelFile(const QString& path, QByteArray& bytes);

// Copies a label file giving the copy a fresh label id. False when the source cannot be
// read or fails the header checks, or the target cannot be written; the target is written
// through a temporary file, so a failed copy leaves no partial file.
bool CopyLabelFileWithNewId(const QString& sourcePath, const QString& targetPath);

// The label id of a label file; false when the file cannot be read or fails the header
// checks.
bool ReadLabelIdFromFile(const QString& path, QString& id);

} // namespace vantrix
