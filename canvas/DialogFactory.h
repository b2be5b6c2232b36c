#pragma once

#include "barcode/LogFont.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "canvas/dialogs/TableDialogs.h"
#include "canvas/dialogs/TextDialogs.h"
#include "canvas/dialogs/WordArtDialogs.h"
#include "model/DBarcode.h"
#include "model/DPaper.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace vantrix {

// What the 1D barcode wizard edits, with the defaults of a new barcode.
struct BarcodeDialogValues {
    bool printable = true;
    uint8_t reservedFlag = 0;
    bool showText = true;
    bool textAbove = false;
    bool autoCheckDigit = false;
    bool includeCheckDigit = false;
    bool customFont = false;
    bool printAsGraphic = false;
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false;
    int narrowBarWidth = 2; // dots
    int barHeight = 1000;   // 1/100 mm
    int rotation = 0;
    int textAlignment = 1; // 0 left, 1 centre, 2 right, 3 spread
    float ratio = 2.0f;
    QString symbology = QStringLiteral("Code 128");
    QString dataFieldName;
    QString text;
    LogFontW font = DBarcode::DefaultFont();
};

// What the 2D code wizard edits. A logo loaded in the wizard comes back in newLogo; the
// canvas takes it into its picture list.
struct Barcode2DDialogValues {
    bool printable = true;
    bool formatString = false;
    bool printAsGraphic = false;
    bool editableInPreview = false;
    bool keyword = false;
    bool fixedSize = false;
    int rotation = 0;
    QString dataFieldName;
    QString text;
    QString symbology = QStringLiteral("QR Code");
    int moduleWidth = 4;
    int moduleHeight = 4;
    int qrVersion = 0;    // 0 automatic
    int qrMask = -1;      // -1 automatic
    int qrErrorLevel = 1; // 0 L, 1 M, 2 Q, 3 H
    bool qrAutoExtent = true;
    std::shared_ptr<const QImage> logo; // the current logo, shown only
    std::shared_ptr<const QImage> newLogo;
};

// One call per element dialog the canvas opens: the constructor's values in, the dialog's
// result fields out, nothing on Cancel. The program uses WidgetDialogFactory; tests script
// the answers. `parent` is the canvas's host window (may be null).
class DialogFactory {
public:
    virtual ~DialogFactory() = default;

    virtual std::optional<TableWizardValues> TableWizard(QWidget* parent,
                                                         const TableWizardValues& values) = 0;
    virtual std::optional<TableEditorValues> TableEditor(QWidget* parent,
                                                         const TableEditorValues& values) = 0;
    // The single-line (CLabelWizard) or multi-line (CLabelMultiline) text dialog.
    virtual std::optional<TextDialogValues> TextDialog(QWidget* parent, bool multiline,
                                                       const QStringList& fieldNames,
                                                       const TextDialogValues& values) = 0;
    virtual std::optional<WordArtDialogValues> WordArtWizard(QWidget* parent,
                                                             const WordArtDialogValues& values) = 0;
    virtual std::optional<LineEditorValues> LineEditor(QWidget* parent,
                                                       const LineEditorValues& values) = 0;
    virtual std::optional<ShapeEditorValues> BoxEditor(QWidget* parent,
                                                       const ShapeEditorValues& values) = 0;
    virtual std::optional<ShapeEditorValues> EllipseEditor(QWidget* parent,
                                                           const ShapeEditorValues& values) = 0;
    virtual std::optional<ShapeEditorValues> DiamondEditor(QWidget* parent,
                                                           const ShapeEditorValues& values) = 0;
    virtual std::optional<ImageEditorValues> ImageEditor(QWidget* parent,
                                                         const QStringList& fieldNames,
                                                         const ImageEditorValues& values) = 0;
    virtual std::optional<PathEditorValues> PathEditor(QWidget* parent,
                                                       const PathEditorValues& values) = 0;
    virtual std::optional<BarcodeDialogValues> BarcodeWizard(QWidget* parent,
                                                             const QStringList& fieldNames, int dpi,
                                                             const BarcodeDialogValues& values) = 0;
    virtual std::optional<Barcode2DDialogValues>
    Barcode2DWizard(QWidget* parent, const QStringList& fieldNames,
                    const Barcode2DDialogValues& values) = 0;
    // The label paper set-up dialog on a copy of the paper; the flag goes to its printer
    // model list.
    virtual std::optional<DPaper> PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                              const DPaper& paper) = 0;
};

// Runs the real dialogs. The barcode wizards and the paper dialog are not in this library
// yet: they answer Cancel.
class WidgetDialogFactory : public DialogFactory {
public:
    std::optional<TableWizardValues> TableWizard(QWidget* parent,
                                                 const TableWizardValues& values) override;
    std::optional<TableEditorValues> TableEditor(QWidget* parent,
                                                 const TableEditorValues& values) override;
    std::optional<TextDialogValues> TextDialog(QWidget* parent, bool multiline,
                                               const QStringList& fieldNames,
                                               const TextDialogValues& values) override;
    std::optional<WordArtDialogValues> WordArtWizard(QWidget* parent,
                                                     const WordArtDialogValues& values) override;
    std::optional<LineEditorValues> LineEditor(QWidget* parent,
                                               const LineEditorValues& values) override;
    std::optional<ShapeEditorValues> BoxEditor(QWidget* parent,
                                               const ShapeEditorValues& values) override;
    std::optional<ShapeEditorValues> EllipseEditor(QWidget* parent,
                                                   const ShapeEditorValues& values) override;
    std::optional<ShapeEditorValues> DiamondEditor(QWidget* parent,
                                                   const ShapeEditorValues& values) override;
    std::optional<ImageEditorValues> ImageEditor(QWidget* parent, const QStringList& fieldNames,
                                                 const ImageEditorValues& values) override;
    std::optional<PathEditorValues> PathEditor(QWidget* parent,
                                               const PathEditorValues& values) override;
    std::optional<BarcodeDialogValues> BarcodeWizard(QWidget* parent, const QStringList& fieldNames,
                                                     int dpi,
                                                     const BarcodeDialogValues& values) override;
    std::optional<Barcode2DDialogValues>
    Barcode2DWizard(QWidget* parent, const QStringList& fieldNames,
                    const Barcode2DDialogValues& values) override;
    std::optional<DPaper> PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                      const DPaper& paper) override;
};

} // namespace vantrix
