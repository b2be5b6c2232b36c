#pragma once

#include "addin/AddinManagerModel.h"

#include <QDialog>

class QVBoxLayout;
class QLabel;

namespace vantrix {

// "插件管理": the tabs "预置插件" (the add-in list) and "RFID插件" (a notice).
class AddinManagerDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddinManagerDialog(const QString& designerPath, QWidget* parent = nullptr);

    AddinManagerModel& Model() { return model_; }
    // Shows the model's rows again (after a refresh of the model).
    void ShowRows();
    // Esc, the close box: stops what has not started; while an install or removal runs the
    // page stays open until it has ended.
    void reject() override;

private:
    // The buttons' texts and states and the footer, from the model.
    void ShowState();

    AddinManagerModel model_;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QLabel* footer_ = nullptr;
    size_t shownRows_ = 0;
};

} // namespace vantrix
