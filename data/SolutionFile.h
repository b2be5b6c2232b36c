#pragma once

#include "data/QueryScheme.h"
#include "model/IniFile.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

namespace vantrix {

// The section of the binding; it also stands for "no conditions" in the scheme list.
QString DefaultSchemeName();

// A label's binding: the data set file and the pairs from label data field to data set field
// (a later pair of the same data field replaces an earlier one).
struct SolutionBinding {
    QString dataSet;
    QMap<QString, QString> pairs;
};

// The label's solution file: section "默认方案" holds the binding (read only), every other
// section is one named query scheme.
class SolutionFile {
public:
    explicit SolutionFile(const QString& path) : ini_(path) {}

    const QString& Path() const { return ini_.path(); }
    // The file exists and is not a folder.
    bool Exists() const;

    // Each read takes one version of the file.
    SolutionBinding ReadBinding() const;
    // Every section but "默认方案" (without regard to case), in file order.
    QStringList SchemeNames() const;
    std::vector<ConditionRow> ReadScheme(const QString& name) const;
    // "" when the file reads; otherwise why it was not read (a file far too large, say).
    QString Problem() const { return ini_.Problem(); }

    enum class Save { Ok, TooLong, Failed };
    // Writes Count and the seven keys of every row; a name with blanks at either end, or the
    // binding's section, is refused (Failed) before anything is written. Set values go on one line
    // (an ini value holds one); any value longer than an ini value can be read back is refused
    // before anything is written.
    Save SaveScheme(const QString& name, const std::vector<ConditionRow>& rows) const;
    // False for a name that SaveScheme refuses.
    bool DeleteScheme(const QString& name) const;

    // Counts above this are read as this many: a scheme or binding is never that long.
    static constexpr int kMaxCount = 1000;

private:
    CIniFile ini_;
};

// "条件内容过长（超过259个字符），无法保存！"
QString SchemeValueTooLongMessage();

} // namespace vantrix
