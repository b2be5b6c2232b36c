#pragma once

#include "canvas/dialogs/DialogFont.h"
#include "canvas/dialogs/ElementDialog.h"
#include "model/BasicTypes.h"

class QButtonGroup;
class QPlainTextEdit;
class QRadioButton;

namespace vantrix {

class CColorButton;

// What the text dialogs edit, with the defaults of a new text. The font keeps its height in
// model units (a new text gets 12 pt, 423 units).
struct TextDialogValues {
    bool printable = true;
    bool formatString = false;
    bool inverse = false;
    bool autoSize = true;
    bool areaInverse = false;
    bool editableInPreview = false;
    bool keyword = false;
    int horizontalAlignment = 0; // 0 left, 1 centre, 2 right
    int verticalAlignment = 0;   // 0 top, 1 centre, 2 bottom; always 0 for a single line
    int rotation = 0;
    ColorRef textColor = 0;
    int32_t backgroundColor = -1;
    QString text;
    QString dataFieldName;
    LogFontW font = NewElementFont();
};

// The data-source rule of the text dialogs' OK, on values whose text is already read: the
// message that keeps the dialog open, or empty with the field name and the format-string flag
// stored. Not ticked: the name becomes empty and the flag stays as it was.
QString ApplyTextSource(bool sourceTicked, const QString& fieldName, bool formatTicked,
                        TextDialogValues& values);

// The shared body of the single-line and multi-line text dialogs.
class TextDialog : public ElementDialog {
public:
    const TextDialogValues& Values() const { return values_; }
    std::optional<TextDialogValues> Run() { return RunFor(values_); }

protected:
    TextDialog(bool multiline, const QStringList& fieldNames, const TextDialogValues& values,
               QWidget* parent);
    bool OnOK() override;

private:
    void UpdateAlignmentEnabled();
    QString Text() const;

    bool multiline_;
    TextDialogValues values_;
    DataSourceGroup* dataSource_;
    QLineEdit* singleText_ = nullptr;
    QPlainTextEdit* multiText_ = nullptr;
    QCheckBox* autoSize_;
    QCheckBox* notPrinted_;
    QCheckBox* inverse_;
    QCheckBox* areaInverse_;
    QCheckBox* formatString_;
    QCheckBox* editable_;
    QCheckBox* keyword_;
    FontGroup* font_;
    CColorButton* textColor_;
    CColorButton* background_;
    RotationGroup* rotation_;
    QList<QRadioButton*> alignment_; // left, right, centre, then top, bottom, middle
};

// "单行文本向导" (13250).
class CLabelWizard : public TextDialog {
public:
    explicit CLabelWizard(const QStringList& fieldNames, const TextDialogValues& values = {},
                          QWidget* parent = nullptr);
};

// "多行文本向导" (15016).
class CLabelMultiline : public TextDialog {
public:
    explicit CLabelMultiline(const QStringList& fieldNames, const TextDialogValues& values = {},
                             QWidget* parent = nullptr);
};

} // namespace vantrix
