#pragma once

#include "canvas/dialogs/ElementDialog.h"

#include <QImage>

class QComboBox;
class QLabel;
class QListWidget;
class QTabWidget;

namespace vantrix {

// The fixed content of the 2D preview, a web address of 18 characters.
extern const char kBarcode2DSample[];

// What the 2D code property editor edits, with the defaults of a new code.
struct Barcode2DEditorValues {
    bool printAsGraphic = false;
    QString symbology = QStringLiteral("QR Code");
    int moduleWidth = 3;  // dots
    int moduleHeight = 3; // dots
    int qrErrorLevel = 1; // 0 L, 1 M, 2 Q, 3 H
    int qrVersion = 0;    // 0 automatic, 1..40
    int qrMask = -1;      // -1 automatic, 0..7
};

// "编辑二维码" (13378) with the pages "基本" (13379) and "细节" (15005).
class CBarcode2DEditor : public ElementDialog {
public:
    explicit CBarcode2DEditor(const Barcode2DEditorValues& values, QWidget* parent = nullptr);
    const Barcode2DEditorValues& Values() const { return values_; }
    std::optional<Barcode2DEditorValues> Run() { return RunFor(values_); }

    void UpdatePreview();
    const QImage& PreviewImage() const { return preview_; }

protected:
    bool OnOK() override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildDetailPage();
    void EnableFactorFields(const QString& symbology);
    void EnableDetailFields(const QString& symbology);
    void Store(int& field, int value);

    Barcode2DEditorValues values_;
    QImage preview_;
    QTabWidget* tabs_;
    QListWidget* list_;
    QCheckBox* asGraphic_;
    QLabel* previewLabel_;
    QSpinBox* moduleHeight_;
    QSpinBox* moduleWidth_;
    QComboBox* version_;
    QComboBox* level_;
    QComboBox* mask_;
};

} // namespace vantrix
