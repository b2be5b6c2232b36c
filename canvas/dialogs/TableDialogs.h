#pragma once

#include "canvas/dialogs/ElementDialog.h"
#include "model/BasicTypes.h"

namespace vantrix {

class CColorButton;
class CPenStyleComboBox;

// The line settings and rotation that both table dialogs show beside their sizes.
struct TableStyle {
    CColorButton* line = nullptr;
    CColorButton* fill = nullptr;
    CPenStyleComboBox* dash = nullptr;
    RotationGroup* rotation = nullptr;

    // Creates the controls and lays out `sizes` with the rotation below it and the colours
    // and dash list beside.
    void Build(QGroupBox* sizes, int rotationValue, ColorRef lineColor, int32_t fillColor,
               int dashStyle, QWidget* dialog, QVBoxLayout* body);
    void Read(int& rotationValue, ColorRef& lineColor, int32_t& fillColor, int& dashStyle) const;
};

// The paper's length left for a table: 2.00 mm less, never below 0.
int TableAvailableLength(int paperLength);
// total / count for equal cells; a count below 1 (a damaged table) divides by 1.
int TableCellLength(int64_t total, int count);

// What the table wizard edits: the paper size in, the new table out.
struct TableWizardValues {
    int paperWidth = 0;
    int paperHeight = 0;
    int rotation = 0;
    int penWidth = 20;
    int rows = 2;
    int columns = 3;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
    int columnWidth = 0; // every column
    int rowHeight = 0;   // every row
};

// "表格" (15017): sets up a new table.
class CTableWizard : public ElementDialog {
public:
    explicit CTableWizard(const TableWizardValues& values, QWidget* parent = nullptr);
    const TableWizardValues& Values() const { return values_; }
    std::optional<TableWizardValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    TableWizardValues values_;
    int availableWidth_;
    int availableHeight_;
    LengthField pen_;
    QSpinBox* rows_;
    QSpinBox* columns_;
    LengthField columnWidth_;
    LengthField rowHeight_;
    TableStyle style_;
};

// What the table editor edits: the table's paper and sizes in, line settings in and out,
// and the batch cell size out.
struct TableEditorValues {
    int paperWidth = 0;
    int paperHeight = 0;
    int rows = 0;
    int columns = 0;
    int64_t totalWidth = 0;  // sum of the column widths
    int64_t totalHeight = 0; // sum of the row heights
    int rotation = 0;
    int penWidth = 0;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
    bool batch = false;
    int cellWidth = 0;
    int cellHeight = 0;
};

// "表格" (13258): line style and rotation of a table, and one size for all its cells.
class CTableEditor : public ElementDialog {
public:
    explicit CTableEditor(const TableEditorValues& values, QWidget* parent = nullptr);
    const TableEditorValues& Values() const { return values_; }
    std::optional<TableEditorValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    void Divide(int64_t width, int64_t height);

    TableEditorValues values_;
    LengthField pen_;
    QCheckBox* batch_;
    LengthField cellWidth_;
    LengthField cellHeight_;
    QPushButton* byPaper_;
    QPushButton* byTable_;
    TableStyle style_;
};

} // namespace vantrix
