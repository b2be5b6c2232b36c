/*
 * Declares the dialog for picking a print label from the label tree and asking for a template.
 * Also declares the runner that shows the dialog modally and returns the model's result after OK.
 */
#pragma once

#include "addin/AddinCommands.h"
#include "addin/PrintSettingModel.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantrix {

// "打印设置": the label tree (206), "刷新" (207), "生成Excel模板" (301) and the current label
// (209).
class PrintSettingDialog : public QDialog {
    Q_OBJECT
public:
    PrintSettingDialog(const QString& programDir, const QString& iniPath,
                       QWidget* parent = nullptr);

    const PrintSettingModel& Model() const { return model_; }

    // Asks the model to confirm the current item and closes only when it agrees.
    void accept() override;

private:
    // Also the slot of the refresh button.
    void BuildLabelTree();

    PrintSettingModel model_;
    QTreeWidget* tree_ = nullptr;
    QCheckBox* templateBox_ = nullptr;
    QLabel* current_ = nullptr;
};

// Runs the dialog modally.
class DialogPrintSettingRunner : public PrintSettingRunner {
public:
    bool Run(const QString& programDir, const QString& iniPath,
             PrintSettingResult& result) override;
};

} // namespace vantrix
