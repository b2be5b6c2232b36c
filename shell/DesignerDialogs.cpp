/*
 * Adds the paper wizard to the canvas's dialog factory and holds one shared factory.
 */
#include "shell/DesignerDialogs.h"

#include "jobs/PaperWizard.h"

namespace vantrix {

std::optional<DPaper> DesignerDialogFactory::PaperWizard(QWidget* parent, bool useEmbeddedCatalog,
                                                         const DPaper& paper) {
    // A cancelled wizard gives nullopt.
    CPaperWizard wizard(useEmbeddedCatalog ? 1 : 0, paper, parent);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return wizard.paper;
}

DialogFactory& DesignerDialogs() {
    static DesignerDialogFactory factory;
    return factory;
}

} // namespace vantrix
