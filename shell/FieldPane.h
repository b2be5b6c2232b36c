#pragma once

#include "canvas/DataBindingItem.h"

#include <QDockWidget>
#include <QString>

#include <functional>
#include <vector>

class QToolBar;
class QTreeWidget;

namespace vantrix {

// One row of the field pane: the bound element, its binding kind, its picture (kind - 1,
// plus 4 for the key field) and the field name.
struct FieldPaneRow {
    int elementId = 0;
    int kind = 0;
    int picture = 0;
    QString fieldName;
};

// The rows of the field pane and its sample record, without widgets.
class FieldPaneModel {
public:
    void Refresh(const DataBindingList& items);
    const std::vector<FieldPaneRow>& Rows() const { return rows_; }
    // One member per field name, "示例数据 n" with the number of the last row holding it,
    // as styled JSON (members in byte order of their UTF-8 names, plain UTF-8).
    QString SampleDataText() const;

private:
    std::vector<FieldPaneRow> rows_;
};

// Pane "数据件": toolbar 171 with the sample-record button (138) over the field list (191).
// The bindings are borrowed; the frame sets how a row's element is selected.
class CDataSourceWnd : public QDockWidget {
public:
    static constexpr int kPictureWidth = 32;

    explicit CDataSourceWnd(const DataBindingList* bindings, QWidget* parent = nullptr);

    void SetBindings(const DataBindingList* bindings) { bindings_ = bindings; }
    // Called by the document after each data-source change.
    void RefreshFieldList();
    // Command 138: the sample record in the data-source format dialog.
    void OnSampleData();
    // Double-click on a row: selects its element in the active label.
    void OnFieldDblClk();
    void SetSelectElement(std::function<void(int)> select) { selectElement_ = std::move(select); }

    const FieldPaneModel& Model() const { return model_; }
    QTreeWidget* FieldList() const { return list_; }

private:
    const DataBindingList* bindings_;
    FieldPaneModel model_;
    QToolBar* toolBar_;
    QTreeWidget* list_;
    std::vector<QIcon> pictures_;
    std::function<void(int)> selectElement_;
};

// The eight pictures of bitmap 428, 32 pixels wide each, red transparent.
std::vector<QIcon> LoadPictureStrip(unsigned bitmapId, int cellWidth, QRgb transparent);

} // namespace vantrix
