#include "model/DataFolders.h"

#include "model/IniFile.h"

#include <QCollator>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace vantrix {

namespace fs = std::filesystem;

namespace {

fs::path toNativePath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return fs::path(std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

QString fromNativePath(const fs::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
}

// The name as text, or false when its bytes are not valid UTF-8 (a QString path could
// not name that file again).
bool decodeName(const std::string& bytes, QString& name) {
    const QByteArray raw = QByteArray::fromStdString(bytes);
    name = QString::fromUtf8(raw);
    return name.toUtf8() == raw;
}

bool isLabelFileName(const QString& name) {
    return name.size() >= 4 && name.endsWith(QLatin1String(".zlf"), Qt::CaseInsensitive);
}

QString dataRootChild(const char16_t* name) {
    return GetDataRootDir() + QLatin1Char('/') + QString::fromUtf16(name);
}

QString programChild(const char16_t* name) {
    return GetProgramDir() + QLatin1Char('/') + QString::fromUtf16(name);
}

QString withoutTrailingSlashes(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool removeFolderTree(const fs::path& folder,
                      const std::function<void(const QString&)>& beforeRemoveFile) {
    // Collect first: the folder is changed while its entries are handled.
    std::vector<fs::path> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        entries.push_back(it->path());
    if (ec)
        return false;
    for (const fs::path& entry : entries) {
        const fs::file_status status = fs::symlink_status(entry, ec);
        if (ec)
            return false;
        if (fs::is_directory(status)) {
            if (entry.filename().native().starts_with('.'))
                continue;
            if (!removeFolderTree(entry, beforeRemoveFile))
                return false;
            continue;
        }
        if (beforeRemoveFile)
            beforeRemoveFile(fromNativePath(entry));
        if (!fs::remove(entry, ec) || ec)
            return false;
    }
    return fs::remove(folder, ec) && !ec;
}

} // namespace

QString GetDataRootDir() {
    return GetProgramDir() + QStringLiteral("/Files");
}
QString GetUserLabelsDir() {
    return dataRootChild(u"UserLabels");
}
QString GetSysLabelsDir() {
    return dataRootChild(u"SysLabels");
}
QString GetMyPresetsDir() {
    return GetSysLabelsDir() + QLatin1Char('/') + QString::fromUtf16(u"我的预置");
}
QString GetSrvLabelsDir() {
    return dataRootChild(u"SrvLabels");
}
QString GetSysFontsDir() {
    return dataRootChild(u"SysFonts");
}
QString GetUserImagesDir() {
    return dataRootChild(u"UserImages");
}
QString GetLogsDir() {
    return dataRootChild(u"Logs");
}
QString GetDataSourceDir() {
    return programChild(u"DataSource");
}
QString GetDataSetDir() {
    return programChild(u"DataSet");
}
QString GetSolutionDir() {
    return programChild(u"Solution");
}

bool EnsureFolder(const QString& path) {
    if (path.isEmpty())
        return false;
    const fs::path target = toNativePath(path);
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (ec && status.type() != fs::file_type::not_found)
        return false;
    switch (status.type()) {
    case fs::file_type::directory:
        return true;
    case fs::file_type::symlink:
        if (fs::is_directory(fs::status(target, ec)) && !ec)
            return true;
        [[fallthrough]]; // a link to a file, or a dangling one: replace the link itself
    case fs::file_type::regular:
        ec.clear();
        if (!fs::remove(target, ec) || ec)
            return false;
        break;
    case fs::file_type::not_found:
        break;
    default:
        return false;
    }
    ec.clear();
    fs::create_directory(target, ec);
    if (ec)
        return false;
    return fs::is_directory(fs::symlink_status(target, ec)) && !ec;
}

bool CollatedLess(const QString& a, const QString& b) {
    thread_local const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    const int order = collator.compare(a, b);
    if (order != 0)
        return order < 0;
    const QList<uint> ua = a.toUcs4();
    const QList<uint> ub = b.toUcs4();
    if (ua != ub)
        return ua < ub;
    return a < b;
}

bool ChildPath(const QString& folder, const QString& name, QString& path) {
    path.clear();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0')))
        return false;
    path = folder + QLatin1Char('/') + name;
    return true;
}

bool ListLabelFolder(const QString& folder, LabelFolderListing& listing) {
    listing = {};
    if (folder.isEmpty())
        return false;
    const fs::path dir = toNativePath(folder);
    std::error_code ec;
    if (!fs::is_directory(fs::status(dir, ec)) || ec)
        return false;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        QString name;
        if (!decodeName(it->path().filename().native(), name))
            continue;
        std::error_code entryError;
        const fs::file_status own = it->symlink_status(entryError);
        if (entryError)
            continue;
        if (fs::is_directory(own)) {
            if (!name.startsWith(QLatin1Char('.')))
                listing.folders.push_back({name, name});
            continue;
        }
        // Links to folders are skipped: entering them could loop or leave the library.
        const bool isFile = fs::is_symlink(own)
                                ? fs::is_regular_file(it->status(entryError)) && !entryError
                                : fs::is_regular_file(own);
        if (isFile && isLabelFileName(name))
            listing.labels.push_back({name, name.chopped(4)});
    }
    const auto byShownName = [](const LabelFolderEntry& x, const LabelFolderEntry& y) {
        if (x.displayName != y.displayName)
            return CollatedLess(x.displayName, y.displayName);
        return CollatedLess(x.fileName, y.fileName);
    };
    std::sort(listing.folders.begin(), listing.folders.end(), byShownName);
    std::sort(listing.labels.begin(), listing.labels.end(), byShownName);
    return true;
}

bool RemoveLabelFolder(const QString& path,
                       const std::function<void(const QString&)>& beforeRemoveFile) {
    if (path.isEmpty())
        return false;
    const fs::path target = toNativePath(withoutTrailingSlashes(path));
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(target, ec);
    if (ec || !fs::exists(status))
        return false;
    if (!fs::is_directory(status))
        return fs::remove(target, ec) && !ec;
    return removeFolderTree(target, beforeRemoveFile);
}

} // namespace vantrix
