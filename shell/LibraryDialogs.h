#pragma once

#include "model/LabelLibrary.h"
#include "shell/ShellServices.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QString>

#include <optional>
#include <vector>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrix {

class CFileNameEdit;

// The save category remembered by "新建标签" of the user label pane: a folder and the
// category's text ("我的标签>A>B"); empty at start.
struct SaveCategory {
    QString folder;
    QString displayText;
};
SaveCategory& RememberedSaveCategory();

// One item of the category dialog's tree.
struct CategoryItem {
    QString text;
    QString path;  // empty for "预置标签", which cannot be chosen
    int value = 0; // 0 a user category, 1 "我的预置"
    std::vector<CategoryItem> children;
};

// The categories offered by the category dialog: "我的标签" over UserLabels with its
// sub-folders (file-system order; with the exclusion flag the folder equal to path is left
// out with its sub-tree), then, when SysLabels is a folder, "预置标签" with "我的预置".
std::vector<CategoryItem> BuildCategoryItems(const QString& path, bool exclusion);

// Dialog 472 "请选择所属类别": tree 1000, "确定" (1), "取消" (2).
class CClassTreeStandard : public QDialog {
public:
    CClassTreeStandard(const QString& path, bool exclusion, QWidget* parent = nullptr);

    void FillCategories();
    // OK and double-click: chooses the selected item when it has a folder.
    void ConfirmCategory();

    QTreeWidget* Tree() const { return tree_; }
    const QString& FolderPath() const { return folderPath_; }
    const QString& DisplayText() const { return displayText_; }
    int ItemValue() const { return itemValue_; }

private:
    void addItems(QTreeWidgetItem* parent, const std::vector<CategoryItem>& items);

    QTreeWidget* tree_;
    QHash<QTreeWidgetItem*, QString> itemPaths_;
    bool exclusion_;
    std::vector<QIcon> icons_;
    int itemValue_ = 0;
    QString folderPath_;
    QString displayText_;
};

// Runs the category dialog; the program's runner shows it, tests script it.
class CategoryChooser {
public:
    virtual ~CategoryChooser() = default;
    // True with the chosen folder and its text on OK.
    virtual bool Choose(const QString& path, bool exclusion, SaveCategory& chosen) = 0;
};
CategoryChooser& Categories();
void SetCategories(CategoryChooser* chooser); // null restores the dialog

// A typed label name for a new file in folder: refused when empty or when folder + "/" +
// text + ".zlf" exists (letter case as the file system decides); path is set on acceptance.
enum class NewLabelName { Accepted, Empty, Taken };
NewLabelName CheckNewLabelName(const QString& folder, const QString& text, QString& path);

// The rules of the save dialog, without widgets.
class LabelEditorModel {
public:
    using Verdict = NewLabelName;

    // The remembered category when its folder still exists, else "我的标签" over UserLabels.
    void Init(const SaveCategory& remembered);
    // folder + "/" + text + ".zlf", refused when empty or taken.
    Verdict Check(const QString& text);

    QString folder;
    QString displayText;
    QString name;
    QString resultPath;
};

// Dialog 474 "保存标签": category 1001 (read-only), "选择..." 1002, name 1003, 1 and 2.
class CLabelEditor : public QDialog {
public:
    explicit CLabelEditor(QWidget* parent = nullptr);

    LabelEditorModel& Model() { return model_; }
    void OnInitDialog();
    void OnChooseCategory();
    void OnOK();
    int exec() override;

    QLineEdit* CategoryEdit() const { return category_; }
    CFileNameEdit* NameEdit() const { return name_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LabelEditorModel model_;
    QLineEdit* category_;
    CFileNameEdit* name_;
};

// The document's save-label question, answered by CLabelEditor.
class LabelEditorRunner : public SaveLabelRunner {
public:
    std::optional<SaveLabelChoice> Run(const QString& presetName, QWidget* parent) override;
};

// The rules of the copy dialog, without widgets.
class CopyDialogModel {
public:
    using Verdict = NewLabelName;
    Verdict Check(const QString& text);

    QString folder;
    QString fileName;
    QString resultPath;
};

// Dialog 504 "复制标签": name 1005 and "确定" (1); Escape and the close box cancel.
class CCopyDlg : public QDialog {
public:
    CCopyDlg(const QString& folder, const QString& fileName, QWidget* parent = nullptr);

    CopyDialogModel& Model() { return model_; }
    void OnInitDialog();
    void OnOK();
    int exec() override;

    CFileNameEdit* NameEdit() const { return name_; }
    const QString& ResultPath() const { return model_.resultPath; }

private:
    CopyDialogModel model_;
    CFileNameEdit* name_;
};

// Asks for another name when a copied label collides; the program's runner shows CCopyDlg.
class CopyNameAsker {
public:
    virtual ~CopyNameAsker() = default;
    virtual std::optional<QString> Ask(const QString& folder, const QString& fileName) = 0;
};
CopyNameAsker& CopyNames();
void SetCopyNames(CopyNameAsker* asker); // null restores the dialog

} // namespace vantrix
