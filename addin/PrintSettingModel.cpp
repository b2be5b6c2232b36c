/*
 * Backs the print-setting dialog without widgets. It lists the label folders under the program's
 * Files/UserLabels as a tree and shows the label stored in the add-in's ini file. On confirmation
 * it checks the pick, stores it in the ini file and, when a template is wanted, reads the label's
 * field names. ReadLabelFieldNames reads the label file, checks its ZLF header and parses the JSON
 * array of names that follows the header.
 */
#include "addin/PrintSettingModel.h"

#include "addin/AddinPrompt.h"
#include "model/DataFolders.h"
#include "model/Encoding.h"
#include "model/IniFile.h"
#include "model/LabelFile.h"
#include "model/ZLFFormat.h"

#include <QFileInfo>
#include <cstring>
#include <json/reader.h>

namespace vantrix {

namespace {

const QString kRootName = QStringLiteral("我的标签");

} // namespace

// Returns the label's field names with the copies field added at the end unless the label already
// lists it. A label with an empty data key yields only that field. For example, a stored
// ["name","code"] gives name, code and then the copies field.
FieldNameStatus ReadLabelFieldNames(const QString& labelPath, QStringList& names) {
    names.clear();
    QByteArray bytes;
    if (!ReadLabelFile(labelPath, bytes))
        return FieldNameStatus::ReadFailed;

    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    const auto size = static_cast<size_t>(bytes.size());
    ZLFHeader header;
    switch (ReadZLFHeader(data, size, header)) {
    case ZLFStatus::Ok:
        break;
    case ZLFStatus::IncompatibleVersion:
        return FieldNameStatus::Incompatible;
    case ZLFStatus::Corrupt:
        return FieldNameStatus::Corrupt;
    }
    const QString copies = QString::fromUtf16(kCopiesFieldName);
    if (header.dataKeyLength < 1) {
        names << copies;
        return FieldNameStatus::Ok;
    }
    const ByteReader bounds(data, size);
    // The stored key must lie wholly inside the file after the header; otherwise the status is
    // Corrupt.
    if (!bounds.HasRange(zlf::kHeaderSize, static_cast<uint64_t>(header.dataKeyLength)))
        return FieldNameStatus::Corrupt;

    // The text ends at its NUL inside the stored length.
    const char* begin = bytes.constData() + zlf::kHeaderSize;
    const auto stored = static_cast<size_t>(header.dataKeyLength);
    const void* nul = std::memchr(begin, 0, stored);
    const char* end = nul ? static_cast<const char*>(nul) : begin + stored;

    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    bool parsed = false;
    try {
        // The reader throws when nesting exceeds its stack limit.
        parsed = reader->parse(begin, end, &root, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    // Anything but a non-empty JSON array is BadJson. A non-string element gives ReadFailed and
    // leaves the names read so far in `names`.
    if (!parsed || !root.isArray() || root.empty())
        return FieldNameStatus::BadJson;
    for (const Json::Value& element : root) {
        if (!element.isString())
            return FieldNameStatus::ReadFailed;
        names << Utf8StringToWide(element.asString());
    }
    if (!names.contains(copies))
        names << copies;
    return FieldNameStatus::Ok;
}

PrintSettingModel::PrintSettingModel(const QString& programDir, const QString& iniPath)
    : labelsRoot_(programDir + QStringLiteral("/Files/UserLabels")), iniPath_(iniPath) {}

LabelTreeNode PrintSettingModel::BuildLabelTree() const {
    // The root node is never a label, and its path is the labels folder itself.
    LabelTreeNode root{kRootName, labelsRoot_, false, {}};
    FillFolder(root);
    return root;
}

// Works depth-first. Subfolders come first, each filled recursively, then the folder's labels, all
// in listing order. A folder that cannot be listed stays without children.
void PrintSettingModel::FillFolder(LabelTreeNode& node) const {
    LabelFolderListing listing;
    if (!ListLabelFolder(node.path, listing))
        return;
    for (const LabelFolderEntry& entry : listing.folders) {
        LabelTreeNode folder{
            entry.displayName, node.path + QLatin1Char('/') + entry.fileName, false, {}};
        FillFolder(folder);
        node.children.push_back(std::move(folder));
    }
    for (const LabelFolderEntry& entry : listing.labels)
        node.children.push_back(
            {entry.displayName, node.path + QLatin1Char('/') + entry.fileName, true, {}});
}

// Shows the stored path with the labels folder replaced by the tree's root name and each '/'
// turned into '>'. For example, <labels folder>/A/b reads as root name>A>b. Without an ini file
// the text says the label is not set.
QString PrintSettingModel::CurrentLabelText() const {
    if (!QFileInfo(iniPath_).isFile())
        return QStringLiteral("未设置");
    QString label;
    CIniFile(iniPath_).ReadString(QString::fromUtf16(kAddinIniSection),
                                  QString::fromUtf16(kAddinIniLabelKey), label);
    label.replace(labelsRoot_, kRootName);
    label.replace(QLatin1Char('/'), QLatin1Char('>'));
    return label;
}

// A folder pick or no pick each get a message and keep the dialog open. A label pick is written to
// the ini file before any field reading, so it stays saved even when reading fails afterwards.
// ReadFailed shows its message but still returns true, so the dialog closes with whatever names
// were read.
bool PrintSettingModel::Confirm(const LabelTreeNode* selected, bool templateWanted) {
    AddinPrompt& prompt = GetAddinPrompt();
    if (selected && !selected->isLabel) {
        prompt.Message(QStringLiteral("请选择叶子节点！"));
        return false;
    }
    if (!selected || selected->path.isEmpty()) {
        prompt.Message(QStringLiteral("请选择一个标签！"));
        return false;
    }
    // Resets the result so that no names or flag from an earlier confirm remain.
    result_ = {};
    result_.chosenLabel = selected->path;
    CIniFile(iniPath_).WriteString(QString::fromUtf16(kAddinIniSection),
                                   QString::fromUtf16(kAddinIniLabelKey), result_.chosenLabel);
    result_.templateWanted = templateWanted;
    if (!templateWanted)
        return true;

    switch (ReadLabelFieldNames(result_.chosenLabel, result_.fieldNames)) {
    case FieldNameStatus::Ok:
        return true;
    case FieldNameStatus::Corrupt:
        prompt.Message(QStringLiteral("标签文件已损坏！"));
        return false;
    case FieldNameStatus::Incompatible:
        prompt.Message(QStringLiteral("标签版本不兼容！"));
        return false;
    case FieldNameStatus::BadJson:
        prompt.Message(QStringLiteral("数据源格式不正确！"));
        return false;
    case FieldNameStatus::ReadFailed:
        prompt.Message(QStringLiteral("读取失败"));
        return true;
    }
    return true;
}

} // namespace vantrix
