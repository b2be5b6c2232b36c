#pragma once

#include "canvas/DialogFactory.h"

namespace vantrix {

// The element dialogs of the design canvas, with the paper dialog, which lives in a layer
// the canvas cannot reach.
class DesignerDialogFactory : public WidgetDialogFactory {
public:
    std::optional<DPaper> PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                      const DPaper& paper) override;
};

// The factory every label window's canvas uses.
DialogFactory& DesignerDialogs();

} // namespace vantrix
