#pragma once

#include "canvas/dialogs/Barcode2DEditor.h"
#include "canvas/dialogs/BarcodeEditor.h"

namespace vantrix {

class CBarcodeEdit;

// How the wizards' define buttons open the property editors. The default runs the real
// editors; the program's dialog factory or a test may install its own. Nothing on Cancel.
class BarcodeEditorOpener {
public:
    virtual ~BarcodeEditorOpener() = default;
    virtual std::optional<BarcodeEditorValues> EditBarcode(QWidget* parent,
                                                           const BarcodeEditorValues& values);
    virtual std::optional<Barcode2DEditorValues> EditBarcode2D(QWidget* parent,
                                                               const Barcode2DEditorValues& values);
};

BarcodeEditorOpener& BarcodeEditors();
void SetBarcodeEditors(BarcodeEditorOpener* opener); // null restores the real editors

// The working copy of the 1D barcode wizard, with the defaults of a new barcode (set `dpi`
// to the paper's).
struct BarcodeWizardValues : BarcodeEditorValues {
    bool printable = true;
    uint8_t reservedFlag = 0;
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false;
    int rotation = 0;
    QString dataFieldName;
    QString text;
};

// The message that refuses `text` for `symbology` at OK (the length rules of the fixed-length
// symbologies and what the symbology cannot encode with `values`' settings), or empty.
QString BarcodeContentError(const BarcodeEditorValues& values, const QString& text);

// "一维码向导" (13251).
class CBarcodeWizard : public ElementDialog {
public:
    explicit CBarcodeWizard(const QStringList& fieldNames, const BarcodeWizardValues& values = {},
                            QWidget* parent = nullptr);
    const BarcodeWizardValues& Values() const { return values_; }
    std::optional<BarcodeWizardValues> Run() { return RunFor(values_); }

protected:
    bool OnOK() override;

private:
    void Define();

    BarcodeWizardValues values_;
    DataSourceGroup* dataSource_;
    CBarcodeEdit* content_;
    QCheckBox* editable_;
    QCheckBox* keyword_;
    QCheckBox* fixedSize_;
    QLineEdit* symbology_;
    RotationGroup* rotation_;
};

// The three preview/keyword/fixed-size boxes of both wizards.
struct WizardOptionBoxes {
    QCheckBox* editable;
    QCheckBox* keyword;
    QCheckBox* fixedSize;
};
WizardOptionBoxes MakeWizardOptionBoxes(bool editable, bool keyword, bool fixedSize,
                                        QWidget* parent);

// "条码数据(B)" of both wizards: the data-source row, the content edit, the option boxes in a
// row; `dependents` follow the "数据源" box, which is ticked when `fieldName` is not empty.
void LayOutWizardData(QGroupBox* data, DataSourceGroup& source, QWidget* content,
                      const QList<QCheckBox*>& options, const QList<QWidget*>& dependents,
                      const QString& fieldName);

// The "数据源" check for OK: the field name (empty when not ticked), or nothing after the
// balloon on the empty edit.
std::optional<QString> ReadWizardSource(const DataSourceGroup& source);

// "条码类型(T)": the symbology name, shown only, and the define button `defineId`.
QGroupBox* MakeSymbologyGroup(const QString& symbology, const char* defineId, QLineEdit*& shown,
                              QPushButton*& define, QWidget* parent);

} // namespace vantrix
