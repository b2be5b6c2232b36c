/*
 * Builds the print-setting dialog's widgets around a PrintSettingModel. The model supplies the
 * label tree and the current label text, and the widget tree mirrors it. Pressing OK hands the
 * current tree item and the template check box to the model, which decides whether the dialog may
 * close. DialogPrintSettingRunner shows the dialog modally and copies the model's result only when
 * it is accepted.
 */
#include "addin/PrintSettingDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vantrix {

namespace {

// Each item stores its node's path and label flag under these roles, so accept can rebuild a
// LabelTreeNode from the item alone.
constexpr int kPathRole = Qt::UserRole;
constexpr int kIsLabelRole = Qt::UserRole + 1;

// Adds the children of `node` under `parent` recursively, keeping the model's order of folders
// first, then labels.
void AddNode(QTreeWidgetItem* parent, const LabelTreeNode& node) {
    for (const LabelTreeNode& child : node.children) {
        auto* item = new QTreeWidgetItem(parent, {child.name});
        item->setData(0, kPathRole, child.path);
        item->setData(0, kIsLabelRole, child.isLabel);
        AddNode(item, child);
    }
}

} // namespace

PrintSettingDialog::PrintSettingDialog(const QString& programDir, const QString& iniPath,
                                       QWidget* parent)
    : QDialog(parent), model_(programDir, iniPath) {
    setObjectName(QStringLiteral("205"));
    setWindowTitle(QStringLiteral("打印设置"));

    auto* group = new QGroupBox(QStringLiteral("打印模板"), this);
    auto* caption = new QLabel(QStringLiteral("当前模板："), group);
    current_ = new QLabel(QStringLiteral("未设置"), group);
    current_->setObjectName(QStringLiteral("209"));
    current_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tree_ = new QTreeWidget(group);
    tree_->setObjectName(QStringLiteral("206"));
    tree_->setHeaderHidden(true);
    tree_->setRootIsDecorated(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* currentRow = new QHBoxLayout;
    currentRow->addWidget(caption);
    currentRow->addWidget(current_, 1);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(currentRow);
    groupLayout->addWidget(tree_, 1);

    auto* refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("207"));
    refresh->setAutoDefault(false);
    templateBox_ = new QCheckBox(QStringLiteral("生成Excel模板"), this);
    templateBox_->setObjectName(QStringLiteral("301"));
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("2"));
    cancel->setAutoDefault(false);

    auto* side = new QVBoxLayout;
    side->addWidget(refresh);
    side->addWidget(templateBox_);
    side->addStretch(1);
    side->addWidget(ok);
    side->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(side);

    // Refresh rebuilds the tree from disk, and OK goes through the overridden accept rather than
    // closing directly.
    connect(refresh, &QPushButton::clicked, this, &PrintSettingDialog::BuildLabelTree);
    connect(ok, &QPushButton::clicked, this, &PrintSettingDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &PrintSettingDialog::reject);

    resize(560, 360);
    // Fills the tree before showing the current label text, and both come from the model.
    BuildLabelTree();
    current_->setText(model_.CurrentLabelText());
}

// Clears and rebuilds the whole tree, then selects and expands the root. A refresh therefore
// always drops the earlier selection.
void PrintSettingDialog::BuildLabelTree() {
    tree_->clear();
    const LabelTreeNode root = model_.BuildLabelTree();
    auto* rootItem = new QTreeWidgetItem(tree_, {root.name});
    rootItem->setData(0, kPathRole, root.path);
    rootItem->setData(0, kIsLabelRole, false);
    AddNode(rootItem, root);
    tree_->setCurrentItem(rootItem);
    rootItem->setExpanded(true);
}

// Copies the current item's stored fields into a node, or passes null when there is no current
// item. The dialog closes only when Confirm returns true; otherwise it stays open after the
// model's message.
void PrintSettingDialog::accept() {
    QTreeWidgetItem* item = tree_->currentItem();
    LabelTreeNode node;
    if (item) {
        node.name = item->text(0);
        node.path = item->data(0, kPathRole).toString();
        node.isLabel = item->data(0, kIsLabelRole).toBool();
    }
    if (model_.Confirm(item ? &node : nullptr, templateBox_->isChecked()))
        QDialog::accept();
}

// Returns false when the dialog is cancelled, and `result` is then left untouched.
bool DialogPrintSettingRunner::Run(const QString& programDir, const QString& iniPath,
                                   PrintSettingResult& result) {
    PrintSettingDialog dialog(programDir, iniPath);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    result = dialog.Model().Result();
    return true;
}

} // namespace vantrix
