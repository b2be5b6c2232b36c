#pragma once

#include "data/DataPages.h"

#include <QDialog>
#include <QWidget>
#include <string>

class QTabWidget;
class QTableWidget;

namespace vantrix {

// Manual-entry page ("手动录入", 13450): edit list 14026, "添加" 14027, "重置" 14025 and the
// data list 14020.
class CDataFormPage : public QWidget {
public:
    CDataFormPage(DataFormPageModel& model, QWidget* parent = nullptr);
    void Refresh();

private:
    DataFormPageModel& model_;
    QTableWidget* edits_;
    QTableWidget* list_;
    bool filling_ = false;
};

// Spreadsheet page ("文件导入", 15014): "从Excel导入" 15034, "生成Excel模板" 15035, the sheet
// list 15036 and the data list 14020.
class CDataFilePage : public QWidget {
public:
    CDataFilePage(DataFilePageModel& model, QWidget* parent = nullptr);
    void Refresh();

private:
    DataFilePageModel& model_;
    QTableWidget* sheets_;
    QTableWidget* list_;
};

// "打印数据设置" (13448): the two pages in the tab control 14019. The caller fills the field
// names, runs the dialog and on Accepted takes `resultText` (UTF-8 JSON print data).
class CDataDlg : public QDialog {
public:
    explicit CDataDlg(const QStringList& fieldNames, QWidget* parent = nullptr);

    std::string resultText;
    DataFormPageModel formModel;
    DataFilePageModel fileModel;

    void accept() override;

private:
    QTabWidget* tabs_;
};

} // namespace vantrix
