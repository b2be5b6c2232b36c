#pragma once

#include "canvas/dialogs/BarcodeWizard.h"

#include <memory>

class QPlainTextEdit;

namespace vantrix {

// The working copy of the 2D code wizard, with the defaults of a new code.
struct Barcode2DWizardValues : Barcode2DEditorValues {
    bool printable = true;
    bool formatString = false;
    bool qrAutoExtent = true;
    int rotation = 0;
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false;
    QString text;
    QString dataFieldName;
    std::shared_ptr<const QImage> logo;    // shown: the element's, or the new one
    std::shared_ptr<const QImage> newLogo; // picked in the dialog, for the canvas to take over
};

class LogoFrame;

// "二维码向导" (13380).
class CBarcode2DWizard : public ElementDialog {
public:
    explicit CBarcode2DWizard(const QStringList& fieldNames,
                              const Barcode2DWizardValues& values = {}, QWidget* parent = nullptr);
    const Barcode2DWizardValues& Values() const { return values_; }
    std::optional<Barcode2DWizardValues> Run() { return RunFor(values_); }

    void reject() override;

protected:
    bool OnOK() override;

private:
    void Define();
    void LoadLogo();

    Barcode2DWizardValues values_;
    DataSourceGroup* dataSource_;
    QPlainTextEdit* content_;
    QCheckBox* formatString_;
    QCheckBox* editable_;
    QCheckBox* keyword_;
    QCheckBox* fixedSize_;
    QLineEdit* symbology_;
    LogoFrame* logoFrame_;
    RotationGroup* rotation_;
};

} // namespace vantrix
