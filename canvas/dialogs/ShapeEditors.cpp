/*
 * Defines the editor dialogs for lines, shapes, pictures and symbols. Each dialog copies the
 * values it is given into values_ and builds its controls from that copy, using the ElementDialog
 * helpers. Each OnOK then writes the controls back into values_. Picture loading is the one
 * exception: the image editor stores a loaded picture into values_ as soon as the picture is
 * picked. The rectangle, ellipse and diamond dialogs share ShapeEditor and differ only in template
 * id, captions and whether a corner radius is edited.
 */
#include "canvas/dialogs/ShapeEditors.h"

#include "canvas/dialogs/ColorButton.h"
#include "canvas/dialogs/FloatEdit.h"
#include "canvas/dialogs/PenStyleComboBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrix {

CLineEditor::CLineEditor(const LineEditorValues& values, QWidget* parent)
    : ElementDialog("13257", QStringLiteral("直线"), parent), values_(values) {
    SetBand(new HeaderBand(QStringLiteral("直线对象"), QStringLiteral("定义直线对象的内容和样式。"),
                           this));
    auto* sizes = new QGroupBox(QStringLiteral("尺寸(S)"), this);
    // The thickness field is parented to the size box. Its row is placed by the layout created on
    // the next line.
    pen_ = MakeLengthField(QStringLiteral("厚度(T)："), "13213", "13223", values_.penWidth, sizes);
    (new QVBoxLayout(sizes))->addLayout(pen_.row);
    color_ = MakeColorButton("13218", CColorButton::Automatic::Default, values_.lineColor, this);
    dash_ = MakeDashList(values_.dashStyle, this);
    auto* grid = new QGridLayout;
    grid->addWidget(sizes, 0, 0, 1, 2);
    grid->addWidget(MakeGroup(QStringLiteral("颜色(C)"), color_, this), 1, 0);
    grid->addWidget(MakeGroup(QStringLiteral("边框样式(B)"), dash_, this), 1, 1);
    Body()->addLayout(grid);
}

// OnOK does no validation and always closes. Pen width is read back from the edit text, so a value
// typed outside the field's range is kept as typed.
bool CLineEditor::OnOK() {
    values_.penWidth = pen_.edit->GetValue();
    values_.lineColor = static_cast<ColorRef>(color_->GetColor());
    values_.dashStyle = dash_->GetDashStyle();
    return true;
}

ShapeEditor::ShapeEditor(const char* templateId, const QString& caption, const QString& title,
                         bool cornerRadius, const ShapeEditorValues& values, QWidget* parent)
    : ElementDialog(templateId, caption, parent), values_(values), hasRadius_(cornerRadius) {
    SetBand(new HeaderBand(title, QStringLiteral("定义%1的内容和样式。").arg(title), this));
    auto* sizes = new QGroupBox(QStringLiteral("尺寸(S)"), this);
    auto* sizeLayout = new QVBoxLayout(sizes);
    pen_ = MakeLengthField(QStringLiteral("厚度(T)："), "13213", "13223", values_.penWidth, sizes);
    sizeLayout->addLayout(pen_.row);
    // The radius field exists only when the shape has corners. Without corners radius_ keeps null
    // pointers, which OnOK never touches.
    if (hasRadius_) {
        radius_ = MakeLengthField(QStringLiteral("半径(R)："), "14052", "14053",
                                  values_.cornerRadius, sizes);
        sizeLayout->addLayout(radius_.row);
    }
    line_ = MakeColorButton("13218", CColorButton::Automatic::None, values_.lineColor, this);
    fill_ = MakeColorButton("13219", CColorButton::Automatic::NoColor, values_.fillColor, this);
    dash_ = MakeDashList(values_.dashStyle, this);
    rotation_ = new RotationGroup(values_.rotation, this);
    auto* grid = new QGridLayout;
    grid->addWidget(sizes, 0, 0);
    grid->addWidget(rotation_, 0, 1);
    grid->addWidget(MakeGroup(QStringLiteral("边框颜色(B)"), line_, this), 1, 0);
    grid->addWidget(MakeGroup(QStringLiteral("填充颜色(F)"), fill_, this), 1, 1);
    grid->addWidget(MakeGroup(QStringLiteral("边框样式(B)"), dash_, this), 2, 0);
    Body()->addLayout(grid);
}

bool ShapeEditor::OnOK() {
    values_.rotation = rotation_->Rotation();
    values_.penWidth = pen_.edit->GetValue();
    if (hasRadius_)
        values_.cornerRadius = radius_.edit->GetValue();
    values_.lineColor = static_cast<ColorRef>(line_->GetColor());
    values_.fillColor = fill_->GetColor();
    values_.dashStyle = dash_->GetDashStyle();
    return true;
}

CBoxEditor::CBoxEditor(const ShapeEditorValues& values, QWidget* parent)
    : ShapeEditor("13255", QStringLiteral("矩形向导"), QStringLiteral("矩形对象"), true, values,
                  parent) {}

CEllipseEditor::CEllipseEditor(const ShapeEditorValues& values, QWidget* parent)
    : ShapeEditor("13256", QStringLiteral("椭圆"), QStringLiteral("椭圆对象"), false, values,
                  parent) {}

CDiamondEditor::CDiamondEditor(const ShapeEditorValues& values, QWidget* parent)
    : ShapeEditor("14040", QStringLiteral("菱形"), QStringLiteral("椭圆对象"), false, values,
                  parent) {}

// The new picture, stretched into 150 x 150 pixels.
class PicturePreview : public QWidget {
public:
    explicit PicturePreview(QWidget* parent) : QWidget(parent) { setFixedSize(150, 150); }
    void SetPicture(std::shared_ptr<const QImage> picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!picture_)
            return;
        QPainter painter(this);
        // Smooth filtering softens the scaling, since most pictures are shrunk or stretched to
        // fit.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), *picture_);
    }

private:
    std::shared_ptr<const QImage> picture_;
};

CImageEditor::CImageEditor(const QStringList& fieldNames, const ImageEditorValues& values,
                           QWidget* parent)
    : ElementDialog("13261", QStringLiteral("图片向导"), parent), values_(values) {
    SetBand(
        new HeaderBand(QStringLiteral("图片对象"), QStringLiteral("定义图片对象数据源。"), this));
    // newPicture is cleared first, so it holds a picture only when one is loaded during this run
    // of the dialog.
    values_.newPicture.reset();
    auto* source = new QGroupBox(QStringLiteral("数据源(S)"), this);
    // The source group box is the group's parent widget, so the field picker opens over that box.
    dataSource_ = new DataSourceGroup("13220", "13222", fieldNames, source);
    auto* sourceLayout = new QHBoxLayout(source);
    sourceLayout->addWidget(dataSource_->Box());
    sourceLayout->addWidget(dataSource_->Edit(), 1);
    sourceLayout->addWidget(dataSource_->PickButton());
    // Init runs after the group's widgets exist. An empty field name leaves the group unticked and
    // disabled.
    dataSource_->Init(values_.dataFieldName);
    Body()->addWidget(source);

    auto* optionsBox = new QGroupBox(QStringLiteral("选项(O)"), this);
    notPrinted_ = new QCheckBox(QStringLiteral("不打印"), optionsBox);
    notPrinted_->setObjectName(QStringLiteral("13210"));
    notPrinted_->setChecked(values_.notPrinted);
    (new QHBoxLayout(optionsBox))->addWidget(notPrinted_);
    rotation_ = new RotationGroup(values_.rotation, this);
    auto* load = new QPushButton(QStringLiteral("选择新图片"), this);
    load->setObjectName(QStringLiteral("13257"));
    load->setAutoDefault(false);
    // The load button is not auto-default, so Enter still goes to OK rather than opening the file
    // picker.
    connect(load, &QPushButton::clicked, this, [this] { LoadPicture(); });
    preview_ = new PicturePreview(this);

    auto* left = new QVBoxLayout;
    left->addWidget(rotation_);
    left->addWidget(optionsBox);
    left->addWidget(load, 0, Qt::AlignLeft);
    left->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addLayout(left, 1);
    row->addWidget(preview_, 0, Qt::AlignTop);
    Body()->addLayout(row);
}

void CImageEditor::LoadPicture() {
    auto picture = PickPicture(this);
    // A cancelled or failed load keeps any earlier picture and the preview unchanged.
    if (!picture)
        return;
    // The picture is stored at once, not in OnOK. Only this dialog's copy of the values is changed
    // here.
    values_.newPicture = std::move(picture);
    preview_->SetPicture(values_.newPicture);
}

bool CImageEditor::OnOK() {
    auto name = dataSource_->Read();
    // A ticked source with an empty name keeps the dialog open. values_ is left unchanged, because
    // the return comes before any assignment.
    if (!name)
        return false;
    values_.dataFieldName = *name;
    values_.rotation = rotation_->Rotation();
    values_.notPrinted = notPrinted_->isChecked();
    return true;
}

CPathEditor::CPathEditor(const PathEditorValues& values, QWidget* parent)
    : ElementDialog("13016", QStringLiteral("符号向导"), parent), values_(values) {
    SetBand(new HeaderBand(QStringLiteral("符号对象"), QStringLiteral("定义符号对象的内容和样式。"),
                           this));
    // The first colour button, named "13218", supplies fillColor, and the second supplies
    // backgroundColor.
    glyph_ = MakeColorButton("13218", CColorButton::Automatic::None, values_.fillColor, this);
    background_ =
        MakeColorButton("13219", CColorButton::Automatic::NoColor, values_.backgroundColor, this);
    rotation_ = new RotationGroup(values_.rotation, this);
    auto* grid = new QGridLayout;
    grid->addWidget(MakeGroup(QStringLiteral("边框颜色(B)"), glyph_, this), 0, 0);
    grid->addWidget(MakeGroup(QStringLiteral("填充颜色(F)"), background_, this), 0, 1);
    // The rotation group spans both columns, under the two colour boxes.
    grid->addWidget(rotation_, 1, 0, 1, 2);
    Body()->addLayout(grid);
}

bool CPathEditor::OnOK() {
    values_.rotation = rotation_->Rotation();
    values_.fillColor = static_cast<ColorRef>(glyph_->GetColor());
    values_.backgroundColor = background_->GetColor();
    return true;
}

} // namespace vantrix
