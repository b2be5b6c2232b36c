/*
 * Manages the label library on disk. It checks entry names, picks unused child names, moves
 * entries without replacing anything, lists the category folder tree and builds comparison keys
 * for label paths. A key is built in two steps. PathAsOpened folds "." and ".." by text, resolving
 * links only before a ".." step. ResolveExistingPart then makes the deepest existing part
 * canonical and keeps the rest as written. Existence checks use lstat, so a dangling link still
 * counts as taken.
 */
#include "model/LabelLibrary.h"

#include "model/DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace vantrix {

namespace {

std::filesystem::path FsPath(const QString& path) {
    // encodeName gives the local file-name bytes, so std::filesystem sees the same bytes the Qt
    // and POSIX calls use.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// rename(2) that never replaces an existing target.
bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS means the flag or the call is unsupported, and only then is the fallback
    // tried; any other error is returned as failure.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without RENAME_NOREPLACE: check, then rename.
    if (LibraryPathExists(to))
        return false;
    return ::rename(a.constData(), b.constData()) == 0;
}

void ListCategories(const QString& folder, const QString& excludedPath,
                    std::vector<CategoryNode>& out) {
    std::error_code ec;
    std::filesystem::directory_iterator it(FsPath(folder), ec);
    // A missing or unreadable folder simply contributes no children.
    if (ec)
        return;
    for (const auto& entry : it) {
        std::error_code statError;
        // symlink_status does not follow links, so a link to a folder is never listed or descended
        // into.
        if (!std::filesystem::is_directory(entry.symlink_status(statError)))
            continue; // files, and links of every kind: never entered
        const std::string raw = entry.path().filename().string();
        const QString name = QString::fromUtf8(raw);
        // A name whose bytes do not survive the UTF-8 round trip is skipped, because the QString
        // path built from it would not name the same entry; dot-prefixed names are skipped as
        // well.
        if (name.toUtf8() != QByteArray::fromStdString(raw) || name.startsWith(QLatin1Char('.')))
            continue;
        CategoryNode node;
        node.name = name;
        node.path = folder + QLatin1Char('/') + name;
        // Skipping here also leaves out everything below the excluded folder.
        if (!excludedPath.isEmpty() && node.path == excludedPath)
            continue;
        ListCategories(node.path, excludedPath, node.children);
        out.push_back(std::move(node));
    }
}

// `folder` and the relative `tail` below it; the folder alone for an empty tail.
QString JoinPath(const QString& folder, const QString& tail) {
    if (tail.isEmpty())
        return folder;
    return folder.endsWith(QLatin1Char('/')) ? folder + tail : folder + QLatin1Char('/') + tail;
}

// An absolute path without "." or "..": its nearest existing part resolved (links followed),
// what lies below it kept as written. The root always exists.
QString ResolveExistingPart(const QString& path) {
    QString existing = path;
    QString tail;
    for (;;) {
        // canonicalFilePath is empty for a path that does not exist, so each pass moves one
        // trailing name into `tail`. For example, with only "/a" existing, "/a/b/c" gives
        // canonical("/a") joined with "b/c".
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return JoinPath(canonical, tail);
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash < 0)
            return path;
        const QString name = existing.mid(slash + 1);
        tail = tail.isEmpty() ? name : name + QLatin1Char('/') + tail;
        // A slash at index 0 means the parent is the root.
        existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
    }
}

} // namespace

LibraryNameCheck CheckLibraryName(const QString& text) {
    if (text.isEmpty())
        return LibraryNameCheck::Empty;
    static const QString kForbidden = QStringLiteral("\"*/:<>?\\|");
    for (QChar c : text)
        if (kForbidden.contains(c))
            return LibraryNameCheck::ForbiddenChars;
    // Dot-prefixed names are refused, matching ListCategories, which never lists them.
    if (text.startsWith(QLatin1Char('.')))
        return LibraryNameCheck::ForbiddenChars;
    return LibraryNameCheck::Ok;
}

bool LibraryPathExists(const QString& path) {
    struct stat st;
    // lstat does not follow links, so a dangling link still blocks the name.
    return !path.isEmpty() && ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString UniqueChildName(const QString& folder, const QString& name, bool splitExtension) {
    QString path;
    if (!ChildPath(folder, name, path))
        return {};
    if (!LibraryPathExists(path))
        return name;
    // With no dot, or only a leading dot, the whole name is the stem. For example, "Box.zlf" tries
    // "Box (2).zlf", then "Box (3).zlf"; ".zlf" tries ".zlf (2)".
    qsizetype dot = splitExtension ? name.lastIndexOf(QLatin1Char('.')) : -1;
    if (dot <= 0)
        dot = name.size();
    const QString stem = name.left(dot);
    const QString ext = name.mid(dot);
    // After candidates 2 through 9999 are all taken, an empty string is returned.
    for (int n = 2; n < 10000; ++n) {
        const QString candidate = QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext);
        if (!LibraryPathExists(folder + QLatin1Char('/') + candidate))
            return candidate;
    }
    return {};
}

QString RenamedEntryPath(const QString& parentFolder, const QString& text, bool isLabel) {
    QString path;
    if (!ChildPath(parentFolder, isLabel ? text + QStringLiteral(".zlf") : text, path))
        return {};
    return path;
}

LibraryMoveStatus MoveLibraryEntry(const QString& path, const QString& newPath) {
    if (!LibraryPathExists(path))
        return LibraryMoveStatus::SourceMissing;
    if (LibraryPathExists(newPath))
        return LibraryMoveStatus::TargetExists;
    // This refuses a target that is the source itself or lies inside it.
    if (IsSameOrBelow(newPath, path))
        return LibraryMoveStatus::Failed; // a folder into itself
    return RenameNoReplace(path, newPath) ? LibraryMoveStatus::Done : LibraryMoveStatus::Failed;
}

QString FileNameStem(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

bool IsSameOrBelow(const QString& path, const QString& folder) {
    if (folder.isEmpty())
        return false;
    if (path == folder)
        return true;
    // The trailing slash keeps "/lib/ab" from counting as below "/lib/a".
    const QString prefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    return path.startsWith(prefix);
}

QString PathAsOpened(const QString& path) {
    if (path.isEmpty())
        return {};
    // A relative path counts from the working folder; a ".." below it resolves that first.
    QString out = path.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QDir::currentPath();
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Links are resolved before a name is dropped, so ".." leads to the real parent as the
            // OS would. For example, if "/x/l" links to "/y/z", then "/x/l/.." gives "/y".
            out = ResolveExistingPart(out);
            const qsizetype slash = out.lastIndexOf(QLatin1Char('/'));
            // A slash at index 0 or none leaves the root.
            out = slash <= 0 ? QStringLiteral("/") : out.left(slash);
            continue;
        }
        out = JoinPath(out, part);
    }
    return out;
}

QString LabelFileKey(const QString& path) {
    if (path.isEmpty())
        return {};
    return ResolveExistingPart(PathAsOpened(path));
}

QString LabelEntryKey(const QString& path) {
    if (path.isEmpty())
        return {};
    // Only the containing folder is resolved and the last name is kept as written, so a link entry
    // keys to itself rather than to its target.
    const QFileInfo entry(PathAsOpened(path));
    const QString folder = LabelFileKey(entry.absolutePath());
    return JoinPath(folder, entry.fileName());
}

bool IsSameLabelFile(const QString& a, const QString& b) {
    const QString key = LabelFileKey(a);
    // An empty key never matches, so two empty paths are not the same file.
    return !key.isEmpty() && key == LabelFileKey(b);
}

std::vector<CategoryNode> ListCategoryTree(const QString& folder, const QString& excludedPath) {
    std::vector<CategoryNode> out;
    ListCategories(folder, excludedPath, out);
    return out;
}

} // namespace vantrix
