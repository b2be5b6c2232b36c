#pragma once

#include "data/RowForms.h"

#include <QDialog>

class QLineEdit;
class QTableWidget;
class QVBoxLayout;

namespace vantrix {

// "编辑打印数据" (15203): the content area above "确定" and "取消" at the bottom right. The
// content is built when the dialog is first shown, from what the caller filled in.
class RowFormDialogBase : public QDialog {
public:
    explicit RowFormDialogBase(QWidget* parent);

protected:
    void showEvent(QShowEvent* event) override;
    virtual QWidget* BuildContent() = 0;
    virtual void ApplyEdits() = 0;

private:
    QVBoxLayout* layout_;
    bool built_ = false;
};

// One record: a name and an edit per field, in the caller's order. After Accepted `values`
// holds the edited texts; after Rejected it is unchanged.
class CDataFormDlg : public RowFormDialogBase {
public:
    explicit CDataFormDlg(QWidget* parent = nullptr) : RowFormDialogBase(parent) {}
    FieldTexts values;

protected:
    QWidget* BuildContent() override;
    void ApplyEdits() override;

private:
    std::vector<QLineEdit*> edits_;
};

// All records: one table row per record with a read-only "行号" column, one column per field of
// the first record.
class CDataListDlg : public RowFormDialogBase {
public:
    explicit CDataListDlg(QWidget* parent = nullptr) : RowFormDialogBase(parent) {}
    std::vector<FieldTexts> rows;

protected:
    QWidget* BuildContent() override;
    void ApplyEdits() override;

private:
    QTableWidget* table_ = nullptr;
    DataListGrid grid_;
};

} // namespace vantrix
