#pragma once

#include "data/db/DatabaseTask.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace vantrix {

class DbWaitLine;

// The preview's rules without widgets: runs one query and keeps the first rows of its result
// as texts.
class DataSetPreviewModel {
public:
    static constexpr int kDefaultRows = 200;
    static constexpr int kMaxRows = 10000;

    DataSetPreviewModel(const QString& connectionString, const QString& sql)
        : connectionString_(connectionString), sql_(sql) {}

    // The row limit for the text of the limit field: 0, empty or not a number give 1, 10000
    // or more give 10000.
    static int RowLimit(const QString& text);

    // Runs the query (through `runner`) and replaces the columns and rows, at most
    // RowLimit(limitText) of them. A failure shows the database's description, an overrun
    // the limit; either, or a stop, keeps the previous result.
    bool FillRows(const QString& limitText);

    DbRunner runner = WaitForDatabase;

    // "#" and the field names; empty when the result had no row or no column.
    const QStringList& Columns() const { return columns_; }
    // Each row: its 1-based number, then one text per field.
    const std::vector<QStringList>& Rows() const { return rows_; }

private:
    QString connectionString_;
    QString sql_;
    QStringList columns_;
    std::vector<QStringList> rows_;
};

// Dialog 15055 "数据集预览": the limit field 15205, the highest limit 15206, "刷新" (13008) and
// the grid 14020. It can be maximised; the grid keeps its margins.
class CDataSetPreviewDlg : public QDialog {
public:
    CDataSetPreviewDlg(const QString& connectionString, const QString& sql,
                       QWidget* parent = nullptr);

    DataSetPreviewModel& Model() { return model_; }
    // Lays out the grid and fills it; exec() calls it.
    void OnInitDialog();
    int exec() override;
    void FillRows();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutGrid();
    void ShowRows();

    DataSetPreviewModel model_;
    DbWaitLine* wait_ = nullptr;
    QLineEdit* limit_;
    QTableWidget* grid_;
};

} // namespace vantrix
