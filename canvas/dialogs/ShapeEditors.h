#pragma once

#include "canvas/dialogs/ElementDialog.h"
#include "model/BasicTypes.h"

#include <QImage>
#include <memory>

namespace vantrix {

class CColorButton;
class CPenStyleComboBox;

// What the line editor edits.
struct LineEditorValues {
    int penWidth = 0;
    ColorRef lineColor = 0;
    int dashStyle = 0;
};

// "直线" (13257): pen width, colour and dash style of a line; no rotation.
class CLineEditor : public ElementDialog {
public:
    explicit CLineEditor(const LineEditorValues& values, QWidget* parent = nullptr);
    const LineEditorValues& Values() const { return values_; }
    std::optional<LineEditorValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    LineEditorValues values_;
    LengthField pen_;
    CColorButton* color_;
    CPenStyleComboBox* dash_;
};

// What the rectangle, ellipse and diamond editors edit (the corner radius only for the
// rectangle).
struct ShapeEditorValues {
    int rotation = 0;
    int penWidth = 0;
    int cornerRadius = 0;
    ColorRef lineColor = 0;
    int32_t fillColor = -1;
    int dashStyle = 0;
};

// The shared body of the rectangle, ellipse and diamond editors.
class ShapeEditor : public ElementDialog {
public:
    const ShapeEditorValues& Values() const { return values_; }
    std::optional<ShapeEditorValues> Run() { return RunFor(values_); }

protected:
    ShapeEditor(const char* templateId, const QString& caption, const QString& title,
                bool cornerRadius, const ShapeEditorValues& values, QWidget* parent);
    bool OnOK() override;

private:
    ShapeEditorValues values_;
    bool hasRadius_;
    LengthField pen_;
    LengthField radius_;
    CColorButton* line_;
    CColorButton* fill_;
    CPenStyleComboBox* dash_;
    RotationGroup* rotation_;
};

// "矩形向导" (13255).
class CBoxEditor : public ShapeEditor {
public:
    explicit CBoxEditor(const ShapeEditorValues& values, QWidget* parent = nullptr);
};

// "椭圆" (13256).
class CEllipseEditor : public ShapeEditor {
public:
    explicit CEllipseEditor(const ShapeEditorValues& values, QWidget* parent = nullptr);
};

// "菱形" (14040): the ellipse editor's body under its own template and caption.
class CDiamondEditor : public ShapeEditor {
public:
    explicit CDiamondEditor(const ShapeEditorValues& values, QWidget* parent = nullptr);
};

// What the picture editor edits. A picture loaded in the dialog is held here until the
// canvas takes it; the element's current picture is not shown or changed.
struct ImageEditorValues {
    QString dataFieldName;
    int rotation = 0;
    bool notPrinted = false;
    std::shared_ptr<const QImage> newPicture;
};

class PicturePreview;

// "图片向导" (13261): data source, rotation and print flag of a picture, and a new picture.
class CImageEditor : public ElementDialog {
public:
    CImageEditor(const QStringList& fieldNames, const ImageEditorValues& values,
                 QWidget* parent = nullptr);
    const ImageEditorValues& Values() const { return values_; }
    std::optional<ImageEditorValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    void LoadPicture();

    ImageEditorValues values_;
    DataSourceGroup* dataSource_;
    QCheckBox* notPrinted_;
    RotationGroup* rotation_;
    PicturePreview* preview_;
};

// What the symbol editor edits.
struct PathEditorValues {
    int rotation = 0;
    ColorRef fillColor = 0;       // the glyph colour
    int32_t backgroundColor = -1; // -1 = none
};

// "符号向导" (13016).
class CPathEditor : public ElementDialog {
public:
    explicit CPathEditor(const PathEditorValues& values, QWidget* parent = nullptr);
    const PathEditorValues& Values() const { return values_; }
    std::optional<PathEditorValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    PathEditorValues values_;
    CColorButton* glyph_;
    CColorButton* background_;
    RotationGroup* rotation_;
};

} // namespace vantrix
