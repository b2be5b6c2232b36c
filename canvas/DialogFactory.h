/*
 * Declares the interface the canvas opens its element dialogs through, with one pure virtual
 * method for each dialog, and the implementation that runs the widget dialogs. Each method takes
 * the host window and the values to show, and returns the edited values, or nullopt when nothing
 * is to be applied. Because the canvas sees only the interface, a test can stand in a factory that
 * answers from a script without any window appearing. The shape editors share one values type, and
 * the barcode wizard gets its resolution as a separate argument.
 */
#pragma once

#include "barcode/LogFont.h"
#include "canvas/dialogs/Barcode2DWizard.h"
#include "canvas/dialogs/BarcodeWizard.h"
#include "canvas/dialogs/ShapeEditors.h"
#include "canvas/dialogs/TableDialogs.h"
#include "canvas/dialogs/TextDialogs.h"
#include "canvas/dialogs/WordArtDialogs.h"
#include "model/DPaper.h"

#include <QImage>
#include <QStringList>
#include <memory>
#include <optional>

// Only pointers to QWidget are used, so a forward declaration is enough.
class QWidget;

namespace vantrix {

// One call per element dialog the canvas opens: the constructor's values in, the dialog's
// result fields out, nothing on Cancel. The program uses WidgetDialogFactory; tests script
// the answers. `parent` is the canvas's host window (may be null).
class DialogFactory {
public:
    // Virtual, so a factory deleted through a DialogFactory pointer runs its own destructor.
    virtual ~DialogFactory() = default;

    // For each method an empty result means Cancel, and the caller must keep its element as it
    // was.
    virtual std::optional<TableWizardValues> TableWizard(QWidget* parent,
                                                         const TableWizardValues& values) = 0;
    virtual std::optional<TableEditorValues> TableEditor(QWidget* parent,
                                                         const TableEditorValues& values) = 0;
    // The single-line (CLabelWizard) or multi-line (CLabelMultiline) text dialog.
    virtual std::optional<TextDialogValues> TextDialog(QWidget* parent, bool multiline,
                                                       const QStringList& fieldNames,
                                                       const TextDialogValues& values) = 0;
    // Word art takes no field names, unlike the plain text dialog.
    virtual std::optional<WordArtDialogValues> WordArtWizard(QWidget* parent,
                                                             const WordArtDialogValues& values) = 0;
    virtual std::optional<LineEditorValues> LineEditor(QWidget* parent,
                                                       const LineEditorValues& values) = 0;
    // Box, ellipse and diamond share ShapeEditorValues, so one scripted value can answer all
    // three.
    virtual std::optional<ShapeEditorValues> BoxEditor(QWidget* parent,
                                                       const ShapeEditorValues& values) = 0;
    virtual std::optional<ShapeEditorValues> EllipseEditor(QWidget* parent,
                                                           const ShapeEditorValues& values) = 0;
    virtual std::optional<ShapeEditorValues> DiamondEditor(QWidget* parent,
                                                           const ShapeEditorValues& values) = 0;
    // The field names are passed alongside the values, not inside them.
    virtual std::optional<ImageEditorValues> ImageEditor(QWidget* parent,
                                                         const QStringList& fieldNames,
                                                         const ImageEditorValues& values) = 0;
    virtual std::optional<PathEditorValues> PathEditor(QWidget* parent,
                                                       const PathEditorValues& values) = 0;
    // The dpi is separate from the values; WidgetDialogFactory writes it into values.dpi, so the
    // argument wins over whatever the values carry.
    virtual std::optional<BarcodeWizardValues> BarcodeWizard(QWidget* parent,
                                                             const QStringList& fieldNames, int dpi,
                                                             const BarcodeWizardValues& values) = 0;
    // The 2D wizard takes field names but no dpi.
    virtual std::optional<Barcode2DWizardValues>
    Barcode2DWizard(QWidget* parent, const QStringList& fieldNames,
                    const Barcode2DWizardValues& values) = 0;
    // The label paper set-up dialog on a copy of the paper; the flag goes to its printer
    // model list.
    virtual std::optional<DPaper> PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                              const DPaper& paper) = 0;
};

// Runs the real dialogs. The paper dialog lives in a higher layer: here it answers Cancel,
// and the designer installs a factory that runs it.
class WidgetDialogFactory : public DialogFactory {
public:
    // Each override forwards to one dialog class and returns its Run result.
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
    std::optional<BarcodeWizardValues> BarcodeWizard(QWidget* parent, const QStringList& fieldNames,
                                                     int dpi,
                                                     const BarcodeWizardValues& values) override;
    std::optional<Barcode2DWizardValues>
    Barcode2DWizard(QWidget* parent, const QStringList& fieldNames,
                    const Barcode2DWizardValues& values) override;
    // Always nullopt here; the interface leaves a real paper dialog to another factory.
    std::optional<DPaper> PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                      const DPaper& paper) override;
};

} // namespace vantrix
