#pragma once

#include "barcode/LogFont.h"
#include "canvas/dialogs/ColorButton.h"

#include <QDialog>
#include <QGroupBox>
#include <QObject>
#include <QPixmap>
#include <QStringList>
#include <memory>
#include <optional>

class QCheckBox;
class QImage;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace vantrix {

class CFloatEdit;
class CFloatStepper;
class CPenStyleComboBox;

// The band across the top of an element dialog: white with a bold title and a subtitle, or
// a picture copied unchanged (the text dialogs).
class HeaderBand : public QWidget {
public:
    HeaderBand(const QString& title, const QString& subtitle, QWidget* parent = nullptr);
    HeaderBand(const QPixmap& picture, QWidget* parent = nullptr);
    QString Title() const { return title_; }
    QString Subtitle() const { return subtitle_; }
    bool HasPicture() const { return !picture_.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
    QString subtitle_;
    QPixmap picture_;
};

// The common frame of an element dialog: object name = template id, the caption, a header
// band, the body, and OK ("1", "确定") and Cancel ("2", "取消"). OK runs OnOK, which reads
// the controls back and answers whether the dialog may close.
class ElementDialog : public QDialog {
public:
    ElementDialog(const char* templateId, const QString& caption, QWidget* parent);

    // The OK handler, as the OK button runs it.
    void ClickOK();

protected:
    void SetBand(HeaderBand* band);
    QVBoxLayout* Body() const { return body_; }
    virtual bool OnOK() = 0;

    template <class Values> std::optional<Values> RunFor(const Values& values) {
        if (exec() == QDialog::Accepted)
            return values;
        return std::nullopt;
    }

private:
    QVBoxLayout* outer_;
    QVBoxLayout* body_;
};

// "旋转(R)": 15006 (-360..360, the up-down built in) and the presets 15008 to 15011.
class RotationGroup : public QGroupBox {
public:
    RotationGroup(int rotation, QWidget* parent);
    int Rotation() const;
    QSpinBox* Spin() const { return spin_; }

private:
    QSpinBox* spin_;
};

// A group box holding one widget (colour button, dash list and the like).
QGroupBox* MakeGroup(const QString& title, QWidget* content, QWidget* parent);

// "label [edit][stepper] 毫米": a CFloatEdit named `editId` and its stepper `stepperId`.
struct LengthField {
    CFloatEdit* edit = nullptr;
    CFloatStepper* stepper = nullptr;
    QHBoxLayout* row = nullptr;
    void SetEnabled(bool enabled);
};
LengthField MakeLengthField(const QString& label, const char* editId, const char* stepperId,
                            int value, QWidget* parent, int minimum = 0, bool unitLabel = true);

// A colour button named `id` showing `color` (the high byte of a COLORREF dropped; any
// negative value shows as "none").
CColorButton* MakeColorButton(const char* id, CColorButton::Automatic automatic, int64_t color,
                              QWidget* parent);

// A spin box named `id` for a count or factor from 1 to 100.
QSpinBox* MakeCountSpin(const char* id, int value, QWidget* parent);

// The open-file picker for a picture, read with QImageReader: the picture, or null when the
// pick was cancelled or (after the message "图片加载失败！") the file did not decode.
std::shared_ptr<const QImage> PickPicture(QWidget* parent);

// The dash-style list 14054 with its five items and `dashStyle` selected.
CPenStyleComboBox* MakeDashList(int dashStyle, QWidget* parent);

// The font description 13205 and its picker 13206. The font keeps its height in model
// units; a font never picked goes back exactly as it came.
class FontGroup : public QObject {
public:
    FontGroup(const LogFontW& font, QWidget* dialog);
    QGroupBox* Box() const { return box_; }
    LogFontW Font() const { return font_; }
    QLineEdit* Description() const { return description_; }

private:
    void Pick();

    QWidget* dialog_;
    LogFontW font_;
    QGroupBox* box_;
    QLineEdit* description_;
};

// "数据源" box, the field-name edit and the field picker 14046, plus the dialog's
// dependent boxes; all but the box start disabled.
class DataSourceGroup : public QObject {
public:
    DataSourceGroup(const char* boxId, const char* editId, const QStringList& fieldNames,
                    QWidget* dialog);
    QCheckBox* Box() const { return box_; }
    QLineEdit* Edit() const { return edit_; }
    QPushButton* PickButton() const { return pick_; }
    void AddDependent(QWidget* widget);
    // A bound element: ticks the box, enables the group, shows the name.
    void Init(const QString& fieldName);
    // OK: the field name (empty when not ticked); nothing, after the message, when ticked
    // with an empty edit.
    std::optional<QString> Read() const;

private:
    void SetGroupEnabled(bool enabled);

    QWidget* dialog_;
    QStringList fieldNames_;
    QCheckBox* box_;
    QLineEdit* edit_;
    QPushButton* pick_;
    QList<QWidget*> dependents_;
};

} // namespace vantrix
