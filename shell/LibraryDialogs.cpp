/*
 * Provides the dialogs for saving a label and for naming a copied label, plus the category picker
 * they share. Each dialog keeps its folder, name and result path in a model with no widgets. The
 * category dialog builds its tree from BuildCategoryItems and returns the chosen folder with a
 * "parent>child" display text. The save dialog starts from the remembered category and can replace
 * it through Categories(). Both dialogs check names with CheckNewLabelName, which sets the result
 * path only when it accepts. Categories() and CopyNames() return a dialog-backed instance unless a
 * replacement has been installed with the matching setter.
 */
#include "shell/LibraryDialogs.h"

#include "canvas/UserPrompt.h"
#include "data/NameEntry.h"
#include "model/DataFolders.h"
#include "shell/FieldPane.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace vantrix {

namespace {

// Dialog units to pixels for the dialogs' 9-point font.
QRect Du(int x, int y, int w, int h) {
    // Both axes scale down by integer division, so Du(7, 7, 188, 142) gives x 49/4 = 12, y 105/8 =
    // 13, width 1316/4 = 329 and height 2130/8 = 266 pixels.
    auto px = [](int v) { return v * 7 / 4; };
    auto py = [](int v) { return v * 15 / 8; };
    return QRect(px(x), py(y), px(w), py(h));
}

// The object name carries the button's id ("1" OK, "2" cancel and so on), so findChild can locate
// the button by that id.
QPushButton* Button(QWidget* parent, const QString& text, const char* id, QRect at) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    button->setGeometry(at);
    return button;
}

// Puts a proposed name into a name edit as it is: the edit's filter is for typing only.
void ProposeName(QLineEdit* edit, const QString& text) {
    // The same validator object goes back on afterwards, so typing stays filtered once the
    // proposed text is in place.
    const QValidator* validator = edit->validator();
    edit->setValidator(nullptr);
    edit->setText(text);
    edit->setValidator(validator);
}

// Copies the folder tree depth first and keeps each level's order. Every copied item gets value 0,
// so only the preset entry added by BuildCategoryItems carries 1.
void AddCategoryNodes(const std::vector<CategoryNode>& nodes, std::vector<CategoryItem>& out) {
    for (const CategoryNode& node : nodes) {
        CategoryItem item{node.name, node.path, 0, {}};
        AddCategoryNodes(node.children, item.children);
        out.push_back(std::move(item));
    }
}

class DialogCategoryChooser : public CategoryChooser {
public:
    // Runs a modal CClassTreeStandard. chosen is written only on OK; a cancel leaves it untouched.
    bool Choose(const QString& path, bool exclusion, SaveCategory& chosen) override {
        CClassTreeStandard dialog(path, exclusion);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        chosen = {dialog.FolderPath(), dialog.DisplayText()};
        return true;
    }
};

class DialogCopyNameAsker : public CopyNameAsker {
public:
    // Gives the path that the copy dialog accepted, or nothing when the dialog was cancelled.
    std::optional<QString> Ask(const QString& folder, const QString& fileName) override {
        CCopyDlg dialog(folder, fileName);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.ResultPath();
    }
};

// Installed replacements, not owned here. While one is null, its accessor below falls back to its
// dialog-backed instance.
CategoryChooser* g_categories = nullptr;
CopyNameAsker* g_copyNames = nullptr;

} // namespace

// One instance for the whole program, created on first use with both strings empty.
SaveCategory& RememberedSaveCategory() {
    static SaveCategory remembered;
    return remembered;
}

// The static dialog chooser lives as long as the program. An installed chooser takes its place
// until SetCategories(nullptr).
CategoryChooser& Categories() {
    static DialogCategoryChooser dialog;
    return g_categories ? *g_categories : dialog;
}
void SetCategories(CategoryChooser* chooser) {
    g_categories = chooser;
}

CopyNameAsker& CopyNames() {
    static DialogCopyNameAsker dialog;
    return g_copyNames ? *g_copyNames : dialog;
}
void SetCopyNames(CopyNameAsker* asker) {
    g_copyNames = asker;
}

std::vector<CategoryItem> BuildCategoryItems(const QString& path, bool exclusion) {
    std::vector<CategoryItem> top;
    const QString userLabels = GetUserLabelsDir();
    CategoryItem mine{QStringLiteral("我的标签"), userLabels, 0, {}};
    // path is handed to the listing only when exclusion is on; otherwise every sub-folder is
    // listed.
    AddCategoryNodes(ListCategoryTree(userLabels, exclusion ? path : QString()), mine.children);
    top.push_back(std::move(mine));
    // The presets entry gets no path, so the dialog shows it but cannot accept it. Its one child
    // points at the my-presets folder and carries value 1.
    if (QFileInfo(GetSysLabelsDir()).isDir()) {
        CategoryItem presets{QStringLiteral("预置标签"), {}, 0, {}};
        presets.children.push_back({QStringLiteral("我的预置"), GetMyPresetsDir(), 1, {}});
        top.push_back(std::move(presets));
    }
    return top;
}

// folderPath_ starts as the given path, which FillCategories also uses as the exclusion path. It
// is overwritten only when a category is confirmed.
CClassTreeStandard::CClassTreeStandard(const QString& path, bool exclusion, QWidget* parent)
    : QDialog(parent), exclusion_(exclusion), icons_(LoadPictureStrip(178, 16, qRgb(255, 0, 255))),
      folderPath_(path) {
    setObjectName(QStringLiteral("472"));
    setWindowTitle(QStringLiteral("请选择所属类别"));
    setFixedSize(Du(0, 0, 203, 186).size());
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("1000"));
    tree_->setHeaderHidden(true);
    tree_->setGeometry(Du(7, 7, 188, 142));
    tree_->setIconSize(QSize(16, 16));
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { ConfirmCategory(); });
    auto* ok = Button(this, QStringLiteral("确定"), "1", Du(92, 165, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { ConfirmCategory(); });
    connect(Button(this, QStringLiteral("取消"), "2", Du(146, 165, 50, 14)), &QPushButton::clicked,
            this, &QDialog::reject);
    FillCategories();
}

void CClassTreeStandard::addItems(QTreeWidgetItem* parent, const std::vector<CategoryItem>& items) {
    const std::vector<QIcon>& icons = icons_;
    for (const CategoryItem& entry : items) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, entry.text);
        item->setData(0, Qt::UserRole, entry.value);
        // Every item gets the first picture of the strip, provided the strip loaded at all.
        if (!icons.empty())
            item->setIcon(0, icons[0]);
        // Items without a path stay out of itemPaths_, which is how ConfirmCategory tells them
        // apart.
        if (!entry.path.isEmpty())
            itemPaths_.insert(item, entry.path);
        addItems(item, entry.children);
        // Only top-level items are expanded, after their children are added; deeper levels start
        // collapsed.
        if (!parent)
            item->setExpanded(true);
    }
}

void CClassTreeStandard::FillCategories() {
    // The map is cleared before the tree so that no pointer to a deleted item survives into the
    // new fill.
    itemPaths_.clear();
    tree_->clear();
    addItems(nullptr, BuildCategoryItems(folderPath_, exclusion_));
}

void CClassTreeStandard::ConfirmCategory() {
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) {
        Prompt().Message(QStringLiteral("请选择所属分类！"));
        return;
    }
    // A selected item with no folder, such as the presets entry, neither warns nor closes the
    // dialog.
    const auto it = itemPaths_.constFind(item);
    if (it == itemPaths_.constEnd())
        return;
    QString text = item->text(0);
    // Walks up to the root, putting each ancestor in front: "B" under "A" under the user root
    // becomes "我的标签>A>B".
    for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        text = up->text(0) + QLatin1Char('>') + text;
    itemValue_ = item->data(0, Qt::UserRole).toInt();
    displayText_ = text;
    folderPath_ = *it;
    accept();
}

void LabelEditorModel::Init(const SaveCategory& remembered) {
    // The user labels root is used instead when the remembered folder was never set or has since
    // stopped being a folder.
    if (remembered.folder.isEmpty() || !QFileInfo(remembered.folder).isDir()) {
        displayText = QStringLiteral("我的标签");
        folder = GetUserLabelsDir();
    } else {
        displayText = remembered.displayText;
        folder = remembered.folder;
    }
}

NewLabelName CheckNewLabelName(const QString& folder, const QString& text, QString& path) {
    if (text.isEmpty())
        return NewLabelName::Empty;
    QString candidate;
    // A name that ChildPath cannot place inside folder counts as taken, the same as an existing
    // file. path stays unchanged on every refusal.
    if (!ChildPath(folder, text + QStringLiteral(".zlf"), candidate) ||
        LibraryPathExists(candidate))
        return NewLabelName::Taken;
    path = candidate;
    return NewLabelName::Accepted;
}

LabelEditorModel::Verdict LabelEditorModel::Check(const QString& text) {
    // name is updated only for an accepted text, so a refused attempt leaves the previous name in
    // the model.
    const Verdict verdict = CheckNewLabelName(folder, text, resultPath);
    if (verdict == Verdict::Accepted)
        name = text;
    return verdict;
}

CLabelEditor::CLabelEditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("474"));
    setWindowTitle(QStringLiteral("保存标签"));
    setFixedSize(Du(0, 0, 316, 185).size());
    auto* group = new QGroupBox(QStringLiteral("属性(P)"), this);
    group->setGeometry(Du(37, 50, 243, 87));
    auto* categoryLabel = new QLabel(QStringLiteral("类别："), this);
    categoryLabel->setGeometry(Du(50, 73, 34, 10));
    category_ = new QLineEdit(this);
    category_->setObjectName(QStringLiteral("1001"));
    category_->setReadOnly(true);
    category_->setGeometry(Du(86, 71, 129, 14));
    connect(Button(this, QStringLiteral("选择..."), "1002", Du(219, 71, 48, 14)),
            &QPushButton::clicked, this, [this] { OnChooseCategory(); });
    auto* nameLabel = new QLabel(QStringLiteral("名称："), this);
    nameLabel->setGeometry(Du(49, 98, 34, 10));
    name_ = new CFileNameEdit(this);
    name_->setObjectName(QStringLiteral("1003"));
    name_->setGeometry(Du(85, 96, 182, 14));
    auto* ok = Button(this, QStringLiteral("确定"), "1", Du(205, 164, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(Button(this, QStringLiteral("取消"), "2", Du(259, 164, 50, 14)), &QPushButton::clicked,
            this, &QDialog::reject);
}

// The preset name is proposed before the category is initialised. Both steps run from exec(), so
// Model().name must be set before exec() for the name to appear.
void CLabelEditor::OnInitDialog() {
    if (!model_.name.isEmpty())
        ProposeName(name_, model_.name);
    model_.Init(RememberedSaveCategory());
    category_->setText(model_.displayText);
}

void CLabelEditor::OnChooseCategory() {
    SaveCategory chosen;
    // The current folder is the starting path and exclusion is off, so every user category is
    // offered. On cancel, the model and the edit keep their values.
    if (!Categories().Choose(model_.folder, false, chosen))
        return;
    model_.folder = chosen.folder;
    model_.displayText = chosen.displayText;
    category_->setText(chosen.displayText);
}

void CLabelEditor::OnOK() {
    // An empty or taken name shows a message and keeps the dialog open for another try. Only an
    // accepted name closes it, and by then resultPath is already set.
    switch (model_.Check(name_->text())) {
    case LabelEditorModel::Verdict::Empty:
        Prompt().Message(QStringLiteral("请输入名称！"));
        return;
    case LabelEditorModel::Verdict::Taken:
        Prompt().Message(QStringLiteral("名称重复！"));
        return;
    case LabelEditorModel::Verdict::Accepted:
        accept();
        return;
    }
}

int CLabelEditor::exec() {
    // Fills the fields from the model just before the modal loop, after callers have had the
    // chance to set the model.
    OnInitDialog();
    return QDialog::exec();
}

void CLabelEditor::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    // Paints a white band 59 pixels high across the top of the dialog, then a bold title and a
    // plain subtitle on it in 14-pixel Arial.
    p.fillRect(0, 0, width(), 59, Qt::white);
    QFont title(QStringLiteral("Arial"));
    title.setPixelSize(14);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::black);
    p.drawText(QRect(20, 10, width() - 20, 18), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("标签属性"));
    title.setBold(false);
    p.setFont(title);
    p.drawText(QRect(40, 30, width() - 40, 18), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("设置标签类别和名称。"));
}

std::optional<SaveLabelChoice> LabelEditorRunner::Run(const QString& presetName, QWidget* parent) {
    CLabelEditor dialog(parent);
    // The preset name goes into the model so that OnInitDialog proposes it in the name edit.
    dialog.Model().name = presetName;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const LabelEditorModel& m = dialog.Model();
    // resultPath is the full path of the new file, set by the check that accepted the name.
    return SaveLabelChoice{m.folder, m.name, m.resultPath};
}

CopyDialogModel::Verdict CopyDialogModel::Check(const QString& text) {
    // Applies the same rule as the save dialog but stores no name, since the copy needs only
    // resultPath.
    return CheckNewLabelName(folder, text, resultPath);
}

CCopyDlg::CCopyDlg(const QString& folder, const QString& fileName, QWidget* parent)
    : QDialog(parent) {
    model_.folder = folder;
    model_.fileName = fileName;
    setObjectName(QStringLiteral("504"));
    setWindowTitle(QStringLiteral("复制标签"));
    setFixedSize(Du(0, 0, 284, 39).size());
    name_ = new CFileNameEdit(this);
    name_->setObjectName(QStringLiteral("1005"));
    name_->setGeometry(Du(7, 12, 217, 14));
    auto* ok = Button(this, QStringLiteral("确定"), "1", Du(227, 12, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
}

void CCopyDlg::OnInitDialog() {
    // Proposes the stem of the copied file's name; with no file name the edit starts empty.
    if (!model_.fileName.isEmpty())
        ProposeName(name_, FileNameStem(model_.fileName));
}

void CCopyDlg::OnOK() {
    // A refusal shows a balloon at the name edit instead of a message box, and the dialog stays
    // open.
    switch (model_.Check(name_->text())) {
    case CopyDialogModel::Verdict::Empty:
        Prompt().Balloon(name_, QStringLiteral("请输入标签名称！"));
        return;
    case CopyDialogModel::Verdict::Taken:
        Prompt().Balloon(name_, QStringLiteral("标签名称重复！"));
        return;
    case CopyDialogModel::Verdict::Accepted:
        accept();
        return;
    }
}

int CCopyDlg::exec() {
    OnInitDialog();
    return QDialog::exec();
}

} // namespace vantrix
