#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace vantrix {

// The folders beside the program. All are composed from GetProgramDir(), so
// QVR_PROGRAM_DIR moves them together and a build tree is a working program folder.
QString GetDataRootDir();   // program folder + "/Files"
QString GetUserLabelsDir(); // data root + "/UserLabels"
QString GetSysLabelsDir();  // data root + "/SysLabels"
QString GetMyPresetsDir();  // SysLabels + "/我的预置", the one preset folder the user writes to
QString GetSrvLabelsDir();  // data root + "/SrvLabels", labels fetched from the cloud
QString GetSysFontsDir();   // data root + "/SysFonts"
QString GetUserImagesDir(); // data root + "/UserImages"
QString GetLogsDir();       // data root + "/Logs", one print log per label id
QString GetDataSourceDir(); // program folder + "/DataSource"
QString GetDataSetDir();    // program folder + "/DataSet"
QString GetSolutionDir();   // program folder + "/Solution"

// Makes path a usable folder, one level only: a folder (or a link to one) is used as
// it is; a regular file, a link to a file or a dangling link is removed (the link
// itself, never its target) and a folder made in its place; a missing path is created
// when its parent exists. Anything else (FIFO, socket, device) and every failed step
// give false.
bool EnsureFolder(const QString& path);

// Order of the label library lists: Chinese collation (pinyin for Han characters);
// names that collate equal are ordered by code point, so distinct names never tie.
// The process locale is left alone.
bool CollatedLess(const QString& a, const QString& b);

// folder + "/" + name when name is one path component, false and an empty path
// otherwise ("", ".", "..", a name holding "/" or NUL). Touches no file.
bool ChildPath(const QString& folder, const QString& name, QString& path);

// One entry of a label folder: the name on disk and the name shown for it (a label
// without its ".zlf").
struct LabelFolderEntry {
    QString fileName;
    QString displayName;
};

struct LabelFolderListing {
    std::vector<LabelFolderEntry> folders; // sub-folders, not starting with "."
    std::vector<LabelFolderEntry> labels;  // files ending in ".zlf", any letter case
};

// Lists folder for the label tree, each group in CollatedLess order of the shown
// names. Links to folders are neither listed nor entered (no loops); a link to a label
// file is a label. Names that are not valid UTF-8 are left out. False, with an empty
// listing, when folder is missing or not a folder.
bool ListLabelFolder(const QString& folder, LabelFolderListing& listing);

// Removes a label file or a category folder tree. A missing path gives false; a file or
// link is removed as itself. In a folder every entry is handled in directory order:
// sub-folders recursively (names starting with "." are left in place), everything else
// after beforeRemoveFile(its path) is called; the first failure stops with false. Links
// are never followed: they are removed as links. Finally the folder itself is removed
// and the result of that is returned.
bool RemoveLabelFolder(const QString& path,
                       const std::function<void(const QString&)>& beforeRemoveFile = {});

} // namespace vantrix
