#pragma once

#include <QString>

#include <vector>

namespace vantrix {

// Rename, move, copy and free names of the label library, without widgets. Paths are
// compared exactly (only the ".zlf" ending ignores letter case) and links are never entered,
// except by the label file keys below, which say whether two paths are one file.

// A name typed for a label or category: the edit's nine refused characters (" * / : < > ?
// \ |), and a leading "." (such a name would vanish from the tree).
enum class LibraryNameCheck { Empty, ForbiddenChars, Ok };
LibraryNameCheck CheckLibraryName(const QString& text);

// True when path names something on disk, a dangling link included.
bool LibraryPathExists(const QString& path);

// A name free in folder: name itself, else "stem (2)ext", "stem (3)ext", ... where ext is
// the part from the last "." when splitExtension is set ("a (2).png", "新建类别 (2)").
// Empty when name is not one path component or no free name is found.
QString UniqueChildName(const QString& folder, const QString& name, bool splitExtension);

// The path a rename gives: parent + "/" + text, with ".zlf" for a label; empty when text is
// not one path component.
QString RenamedEntryPath(const QString& parentFolder, const QString& text, bool isLabel);

enum class LibraryMoveStatus { SourceMissing, TargetExists, Failed, Done };

// Renames or moves a label file or category folder to newPath; never replaces anything.
LibraryMoveStatus MoveLibraryEntry(const QString& path, const QString& newPath);

// The label's file name without its extension: the part before the last "." ("a.b.zlf"
// gives "a.b"), the whole name when it has no ".".
QString FileNameStem(const QString& fileName);

// True when path is folder or lies below it, by whole path components.
bool IsSameOrBelow(const QString& path, const QString& folder);

// The absolute path that names what the system opens for path: "." dropped, and each ".."
// applied only after the folder before it is resolved as the system resolves it (links
// followed), since "link/.." is the link target's parent, not the folder holding the link.
// Every other part is kept as written, so a path through a linked folder or to a linked file
// keeps that link. A missing part before a ".." is kept below its nearest existing folder.
// Empty for an empty path.
QString PathAsOpened(const QString& path);

// The file a label path stands for, as the key by which open labels are found: absolute,
// links followed and "." and ".." resolved. A path that does not exist (any more) keeps its
// missing tail below the nearest folder that does, so a renamed label is still found by its
// old path. Letter case counts, as it does for the file system. Empty for an empty path.
QString LabelFileKey(const QString& path);

// The key of the entry at path itself: its folder resolved as LabelFileKey resolves it, its
// own name kept even when it is a link. Deleting a link removes this entry, not the file the
// link names.
QString LabelEntryKey(const QString& path);

// True when a and b name the same label file (equal keys, neither empty).
bool IsSameLabelFile(const QString& a, const QString& b);

// The categories below a folder for the category dialog: sub-folders not starting with ".",
// in the order the file system lists them, links to folders left out. A folder whose path
// equals excludedPath is left out with its sub-tree.
struct CategoryNode {
    QString name;
    QString path;
    std::vector<CategoryNode> children;
};
std::vector<CategoryNode> ListCategoryTree(const QString& folder, const QString& excludedPath);

} // namespace vantrix
