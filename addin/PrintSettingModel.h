#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace vantrix {

// Section and key of the add-in's ini file that hold the chosen label.
inline constexpr char16_t kAddinIniSection[] = u"QVRStandardAddin";
inline constexpr char16_t kAddinIniLabelKey[] = u"LabelPath";
// The copies column every template ends with.
inline constexpr char16_t kCopiesFieldName[] = u"$打印份数$";

// One item of the label tree: the root, a folder or a label file.
struct LabelTreeNode {
    QString name;
    QString path;
    bool isLabel = false;
    std::vector<LabelTreeNode> children;
};

// Outcome of reading a label's data-field names for the template.
enum class FieldNameStatus {
    Ok,
    Corrupt,      // "标签文件已损坏！"
    Incompatible, // "标签版本不兼容！"
    BadJson,      // "数据源格式不正确！"
    ReadFailed,   // "读取失败"; the names read so far are kept
};

// The label's data-field names followed by "$打印份数$" (unless they hold it already), read
// without going past the end of the file.
FieldNameStatus ReadLabelFieldNames(const QString& labelPath, QStringList& names);

// What the print-setting dialog hands back when it is confirmed.
struct PrintSettingResult {
    QString chosenLabel;
    bool templateWanted = false;
    QStringList fieldNames;
};

// The print-setting dialog without widgets: the label tree below the program folder's user
// labels, the current-label text and the confirmation rules.
class PrintSettingModel {
public:
    PrintSettingModel(const QString& programDir, const QString& iniPath);

    const QString& LabelsRoot() const { return labelsRoot_; }
    const QString& IniPath() const { return iniPath_; }

    // "我的标签" with the folders and ".zlf" files below the labels root, in the label
    // library's order; links to folders are not entered.
    LabelTreeNode BuildLabelTree() const;
    // The stored label as "我的标签>folder>name.zlf"; "未设置" without an ini file.
    QString CurrentLabelText() const;

    // "确定" with `selected` (null when nothing is selected). Messages go to the add-in's
    // sink. True when the dialog closes as confirmed; Result() then holds the choice.
    bool Confirm(const LabelTreeNode* selected, bool templateWanted);
    const PrintSettingResult& Result() const { return result_; }

private:
    void FillFolder(LabelTreeNode& node) const;

    QString labelsRoot_;
    QString iniPath_;
    PrintSettingResult result_;
};

} // namespace vantrix
