#pragma once

#include "canvas/dialogs/ElementDialog.h"

#include <QImage>
#include <QPainterPath>

class QButtonGroup;
class QComboBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QRadioButton;
class QTabWidget;

namespace vantrix {

// The size step 9, regular, Arial: the text font of a new barcode.
LogFontW NewBarcodeFont();

// What the barcode property editor edits, with the defaults of a new barcode.
struct BarcodeEditorValues {
    int dpi = 203; // the paper's, read only
    QString symbology = QStringLiteral("Code 128");
    bool printAsGraphic = false;
    int narrowBarWidth = 2; // dots
    int barHeight = 500;    // 1/100 mm
    float ratio = 2.0f;     // 2.0 or 3.0
    bool showText = true;
    bool textAbove = false;
    bool customFont = false;
    int textAlignment = 1;            // 0 left, 1 centre, 2 right, 3 spread
    LogFontW font = NewBarcodeFont(); // lfHeight is the size step 7..20
    bool includeCheckDigit = true;
    bool autoCheckDigit = true;
};

// The preview picture of both barcode editors: the drawing enlarged by the largest whole
// factor that fits `area`, black on 0xFFD4D0C8. A null image when the drawing has no extent
// or does not fit at all.
QImage BarcodePreviewImage(const QPainterPath& path, const QSize& drawing, const QSize& area);

// The frame both barcode editors share: "条码类型：" over the flat list 13209 (the item equal
// to `symbology`, exactly, selected) on the left, the tabs over the fixed-size preview 14104 on
// the right, and 13262 "以图形方式打印条码(P)" below.
struct BarcodeEditorFrame {
    QListWidget* list;
    QCheckBox* asGraphic;
    QLabel* preview;
};
BarcodeEditorFrame LayOutBarcodeEditor(QVBoxLayout* body, QTabWidget* tabs,
                                       const char16_t* const* names, int count,
                                       const QString& symbology, bool printAsGraphic,
                                       QWidget* dialog);

// "编辑条码" (13254) with the pages "基本" (13375), "文字" (13376) and "校验" (13377).
class CBarcodeEditor : public ElementDialog {
public:
    explicit CBarcodeEditor(const BarcodeEditorValues& values, QWidget* parent = nullptr);
    const BarcodeEditorValues& Values() const { return values_; }
    std::optional<BarcodeEditorValues> Run() { return RunFor(values_); }

    // Redraws the preview from the working values.
    void UpdatePreview();
    const QImage& PreviewImage() const { return preview_; }

protected:
    bool OnOK() override;

private:
    QWidget* BuildGeneralPage();
    QWidget* BuildTextPage();
    QWidget* BuildCheckPage();
    void OnSymbologyChanged();
    void OnPositionClicked(int position);
    void EnableRatio();
    void EnableTextOptions();
    void ReadTextOptions(BarcodeEditorValues& v) const;

    BarcodeEditorValues values_;
    QImage preview_;
    QTabWidget* tabs_;
    QListWidget* list_;
    QCheckBox* asGraphic_;
    QLabel* previewLabel_;
    // General page.
    CFloatEdit* barHeight_;
    QSpinBox* narrow_;
    QComboBox* ratio_;
    // Text page.
    QRadioButton* noText_;
    QRadioButton* below_;
    QRadioButton* above_;
    QList<QRadioButton*> alignments_; // centre, spread, left, right
    QCheckBox* customFont_;
    QFontComboBox* face_;
    QComboBox* size_;
    QComboBox* style_;
    // Check page.
    QCheckBox* include_;
    QRadioButton* autoCheck_;
    QRadioButton* manualCheck_;
};

} // namespace vantrix
