/*
 * Builds the two table dialogs: a wizard that sizes a new table and an editor that restyles an
 * existing one. Each constructor fills its own size group and hands it to TableStyle::Build, which
 * puts it beside the shared line colour, fill, dash and rotation controls. OnOK pulls those shared
 * controls back through TableStyle::Read and the size fields directly. Equal cell sizes come from
 * TableCellLength, which divides either the usable paper length from TableAvailableLength or, in
 * the editor, the table's current totals.
 */
#include "canvas/dialogs/TableDialogs.h"

#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/FloatEdit.h"
#include "canvas/dialogs/PenStyleComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace vantrix {

void TableStyle::Build(QGroupBox* sizes, int rotationValue, ColorRef lineColor, int32_t fillColor,
                       int dashStyle, QWidget* dialog, QVBoxLayout* body) {
    // The line colour offers no automatic choice, while the fill offers a no-colour choice. The
    // string ids are object names for the created buttons.
    line = MakeColorButton("13218", CColorButton::Automatic::None, lineColor, dialog);
    fill = MakeColorButton("13219", CColorButton::Automatic::NoColor, fillColor, dialog);
    dash = MakeDashList(dashStyle, dialog);
    rotation = new RotationGroup(rotationValue, dialog);
    // The size group and the rotation are stacked on the left, and the three style groups are
    // stacked on the right. The stretch at the end keeps the right-hand groups at the top of the
    // column.
    auto* left = new QVBoxLayout;
    left->addWidget(sizes);
    left->addWidget(rotation);
    auto* right = new QVBoxLayout;
    right->addWidget(MakeGroup(QStringLiteral("边框颜色(C)"), line, dialog));
    right->addWidget(MakeGroup(QStringLiteral("填充颜色(F)"), fill, dialog));
    right->addWidget(MakeGroup(QStringLiteral("边框样式(B)"), dash, dialog));
    right->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left);
    row->addLayout(right);
    body->addLayout(row);
}

void TableStyle::Read(int& rotationValue, ColorRef& lineColor, int32_t& fillColor,
                      int& dashStyle) const {
    // The colour buttons give back a wider value than ColorRef, so the line colour is cast down.
    // The fill keeps the int32_t value unchanged.
    rotationValue = rotation->Rotation();
    lineColor = static_cast<ColorRef>(line->GetColor());
    fillColor = fill->GetColor();
    dashStyle = dash->GetDashStyle();
}

// Subtracts 200 and floors the result at zero. A paper of 2100 leaves 1900, and a paper of 150
// leaves 0 instead of -50.
int TableAvailableLength(int paperLength) {
    return std::max(paperLength - 200, 0);
}

int TableCellLength(int64_t total, int count) {
    // Integer division truncates, so 1900 over 3 columns gives 633. A count of 0 or less divides
    // by 1 and returns the whole total. The clamp keeps a very large int64_t total, such as a
    // summed table width, inside int.
    return static_cast<int>(std::clamp<int64_t>(total / std::max(count, 1), INT32_MIN, INT32_MAX));
}

CTableWizard::CTableWizard(const TableWizardValues& values, QWidget* parent)
    : ElementDialog("15017", QStringLiteral("表格"), parent), values_(values),
      availableWidth_(TableAvailableLength(values.paperWidth)),
      availableHeight_(TableAvailableLength(values.paperHeight)) {
    SetBand(new HeaderBand(QStringLiteral("表格对象"), QStringLiteral("定义表格对象的内容和样式。"),
                           this));
    // Any incoming column width or row height is replaced by an equal share of the paper. For
    // example, a paper 2100 wide with 3 columns gives (2100 - 200) / 3 = 633.
    values_.columnWidth = TableCellLength(availableWidth_, values_.columns);
    values_.rowHeight = TableCellLength(availableHeight_, values_.rows);

    auto* sizes = new QGroupBox(QStringLiteral("尺寸(S)"), this);
    auto* sizeLayout = new QVBoxLayout(sizes);
    pen_ = MakeLengthField(QStringLiteral("厚度(T)："), "13213", "13223", values_.penWidth, sizes);
    sizeLayout->addLayout(pen_.row);
    rows_ = MakeCountSpin("14105", values_.rows, sizes);
    columns_ = MakeCountSpin("14106", values_.columns, sizes);
    auto* counts = new QHBoxLayout;
    counts->addWidget(new QLabel(QStringLiteral("行(R)："), sizes));
    counts->addWidget(rows_);
    counts->addSpacing(12);
    counts->addWidget(new QLabel(QStringLiteral("列(C)："), sizes));
    counts->addWidget(columns_);
    counts->addStretch(1);
    sizeLayout->addLayout(counts);
    columnWidth_ =
        MakeLengthField(QStringLiteral("列宽(W)："), "14107", "14111", values_.columnWidth, sizes);
    rowHeight_ =
        MakeLengthField(QStringLiteral("行高(H)："), "14108", "14112", values_.rowHeight, sizes);
    sizeLayout->addLayout(columnWidth_.row);
    sizeLayout->addLayout(rowHeight_.row);

    style_.Build(sizes, values_.rotation, values_.lineColor, values_.fillColor, values_.dashStyle,
                 this, Body());

    // A new count proposes an equal share of the paper at once; a typed size stays until
    // the count changes again.
    connect(columns_, &QSpinBox::valueChanged, this, [this](int n) {
        // The stored count is the last one that proposed a size. A value equal to it proposes
        // nothing, so a width the user typed is kept.
        if (n == values_.columns)
            return;
        values_.columns = n;
        // The proposal goes into the edit field rather than into values_, so OnOK reads it exactly
        // like a typed width.
        columnWidth_.edit->SetValue(TableCellLength(availableWidth_, n));
    });
    connect(rows_, &QSpinBox::valueChanged, this, [this](int n) {
        if (n == values_.rows)
            return;
        values_.rows = n;
        rowHeight_.edit->SetValue(TableCellLength(availableHeight_, n));
    });
}

// Nothing is validated here, so OK always closes the dialog with whatever the controls hold.
bool CTableWizard::OnOK() {
    style_.Read(values_.rotation, values_.lineColor, values_.fillColor, values_.dashStyle);
    values_.penWidth = pen_.edit->GetValue();
    values_.rows = rows_->value();
    values_.columns = columns_->value();
    values_.columnWidth = columnWidth_.edit->GetValue();
    values_.rowHeight = rowHeight_.edit->GetValue();
    return true;
}

CTableEditor::CTableEditor(const TableEditorValues& values, QWidget* parent)
    : ElementDialog("13258", QStringLiteral("表格"), parent), values_(values) {
    SetBand(new HeaderBand(QStringLiteral("表格对象"), QStringLiteral("定义表格对象的内容和样式。"),
                           this));
    // Negative totals are floored at zero so that dividing by table size never proposes a negative
    // cell.
    values_.totalWidth = std::max<int64_t>(values_.totalWidth, 0);
    values_.totalHeight = std::max<int64_t>(values_.totalHeight, 0);
    // Batch sizing always starts unticked, whatever value was passed in, and its fields start
    // disabled.
    values_.batch = false;

    auto* sizes = new QGroupBox(QStringLiteral("尺寸(S)"), this);
    auto* sizeLayout = new QVBoxLayout(sizes);
    pen_ = MakeLengthField(QStringLiteral("厚度(T)："), "13213", "13223", values_.penWidth, sizes);
    sizeLayout->addLayout(pen_.row);
    batch_ = new QCheckBox(QStringLiteral("批量设置单元格大小"), sizes);
    batch_->setObjectName(QStringLiteral("15039"));
    sizeLayout->addWidget(batch_);
    cellWidth_ = MakeLengthField(QStringLiteral("宽度(W)："), "14107", "14111", 0, sizes);
    cellHeight_ = MakeLengthField(QStringLiteral("高度(H)："), "14108", "14112", 0, sizes);
    sizeLayout->addLayout(cellWidth_.row);
    sizeLayout->addLayout(cellHeight_.row);
    byPaper_ = new QPushButton(QStringLiteral("按纸张大小均分"), sizes);
    byPaper_->setObjectName(QStringLiteral("15040"));
    byTable_ = new QPushButton(QStringLiteral("按表格大小均分"), sizes);
    byTable_->setObjectName(QStringLiteral("15041"));
    // Without this, a focused divide button would become the dialog's default and Enter would
    // press it instead of OK.
    byPaper_->setAutoDefault(false);
    byTable_->setAutoDefault(false);
    auto* divide = new QHBoxLayout;
    divide->addWidget(byPaper_);
    divide->addWidget(byTable_);
    divide->addStretch(1);
    sizeLayout->addLayout(divide);

    style_.Build(sizes, values_.rotation, values_.lineColor, values_.fillColor, values_.dashStyle,
                 this, Body());

    // Fills the cell fields from the paper before the user has touched them. For example, a paper
    // of 2100 by 2970 with 3 columns and 2 rows gives 633 by 1385.
    Divide(TableAvailableLength(values_.paperWidth), TableAvailableLength(values_.paperHeight));
    auto setBatchEnabled = [this](bool on) {
        cellWidth_.SetEnabled(on);
        cellHeight_.SetEnabled(on);
        byPaper_->setEnabled(on);
        byTable_->setEnabled(on);
    };
    setBatchEnabled(false);
    // QCheckBox::clicked fires only on user action and passes the new checked state straight to
    // the lambda.
    connect(batch_, &QCheckBox::clicked, this, setBatchEnabled);
    connect(byPaper_, &QPushButton::clicked, this, [this] {
        Divide(TableAvailableLength(values_.paperWidth), TableAvailableLength(values_.paperHeight));
    });
    connect(byTable_, &QPushButton::clicked, this,
            [this] { Divide(values_.totalWidth, values_.totalHeight); });
}

void CTableEditor::Divide(int64_t width, int64_t height) {
    // Uses the incoming row and column counts, which this dialog never changes.
    cellWidth_.edit->SetValue(TableCellLength(width, values_.columns));
    cellHeight_.edit->SetValue(TableCellLength(height, values_.rows));
}

bool CTableEditor::OnOK() {
    values_.batch = batch_->isChecked();
    style_.Read(values_.rotation, values_.lineColor, values_.fillColor, values_.dashStyle);
    values_.penWidth = pen_.edit->GetValue();
    // When batch is off, cellWidth and cellHeight keep whatever values came in.
    if (values_.batch) {
        values_.cellWidth = cellWidth_.edit->GetValue();
        values_.cellHeight = cellHeight_.edit->GetValue();
    }
    return true;
}

} // namespace vantrix
