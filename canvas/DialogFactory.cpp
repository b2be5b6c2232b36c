/*
 * Each method builds the matching dialog on the stack with a copy of the values and the parent,
 * runs it and returns Run's optional as it is. The dialog is destroyed when the method returns, so
 * the values come back by value. TextDialog chooses between two dialogs, BarcodeWizard writes the
 * resolution into a copy of the values, and PaperWizard never shows a dialog.
 */
#include "canvas/DialogFactory.h"

namespace vantrix {

std::optional<TableWizardValues> WidgetDialogFactory::TableWizard(QWidget* parent,
                                                                  const TableWizardValues& values) {
    // The dialog is a temporary; its result is moved out before it is destroyed.
    return CTableWizard(values, parent).Run();
}

std::optional<TableEditorValues> WidgetDialogFactory::TableEditor(QWidget* parent,
                                                                  const TableEditorValues& values) {
    return CTableEditor(values, parent).Run();
}

// The field names go to the dialog unchanged, as they do for the image and barcode dialogs.
std::optional<TextDialogValues> WidgetDialogFactory::TextDialog(QWidget* parent, bool multiline,
                                                                const QStringList& fieldNames,
                                                                const TextDialogValues& values) {
    // The flag alone chooses the dialog; both take the same values type.
    if (multiline)
        return CLabelMultiline(fieldNames, values, parent).Run();
    return CLabelWizard(fieldNames, values, parent).Run();
}

std::optional<WordArtDialogValues>
WidgetDialogFactory::WordArtWizard(QWidget* parent, const WordArtDialogValues& values) {
    return CLabelArtWizard(values, parent).Run();
}

std::optional<LineEditorValues> WidgetDialogFactory::LineEditor(QWidget* parent,
                                                                const LineEditorValues& values) {
    return CLineEditor(values, parent).Run();
}

std::optional<ShapeEditorValues> WidgetDialogFactory::BoxEditor(QWidget* parent,
                                                                const ShapeEditorValues& values) {
    return CBoxEditor(values, parent).Run();
}

std::optional<ShapeEditorValues>
WidgetDialogFactory::EllipseEditor(QWidget* parent, const ShapeEditorValues& values) {
    return CEllipseEditor(values, parent).Run();
}

std::optional<ShapeEditorValues>
WidgetDialogFactory::DiamondEditor(QWidget* parent, const ShapeEditorValues& values) {
    return CDiamondEditor(values, parent).Run();
}

std::optional<ImageEditorValues> WidgetDialogFactory::ImageEditor(QWidget* parent,
                                                                  const QStringList& fieldNames,
                                                                  const ImageEditorValues& values) {
    return CImageEditor(fieldNames, values, parent).Run();
}

std::optional<PathEditorValues> WidgetDialogFactory::PathEditor(QWidget* parent,
                                                                const PathEditorValues& values) {
    return CPathEditor(values, parent).Run();
}

std::optional<BarcodeWizardValues>
WidgetDialogFactory::BarcodeWizard(QWidget* parent, const QStringList& fieldNames, int dpi,
                                   const BarcodeWizardValues& values) {
    // The values are const, so the dpi is set on a copy; the argument overrides any dpi the
    // caller's values held.
    BarcodeWizardValues in = values;
    in.dpi = dpi;
    return CBarcodeWizard(fieldNames, in, parent).Run();
}

std::optional<Barcode2DWizardValues>
WidgetDialogFactory::Barcode2DWizard(QWidget* parent, const QStringList& fieldNames,
                                     const Barcode2DWizardValues& values) {
    return CBarcode2DWizard(fieldNames, values, parent).Run();
}

// The arguments are unnamed and ignored; nullopt is what callers take as Cancel.
std::optional<DPaper> WidgetDialogFactory::PaperWizard(QWidget*, bool, const DPaper&) {
    return std::nullopt;
}

} // namespace vantrix
